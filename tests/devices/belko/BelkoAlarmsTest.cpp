// The Belko's alarm tables and alarm element over the project's Belko interface files and the real
// alarm lists: the entries built from the tables' enumerations, what the element reads of each
// entry and channel, how it raises, clears, renames and regroups alarms, and how alarms move with
// the device's Pontal.

#include "BelkoPontalStandIn.h"
#include "BelkoWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/FileSave.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/BelkoChannels.h"
#include "mib/EditableMibObject.h"
#include "mib/readers/BinMibSpecWriter.h"
#include "mib/readers/MibSpecSource.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Counts the batches of the global alarm list and the notified activations.
class TBatchCounter : public IAlarmNotifier {
public:
    TBatchCounter() : FPrevious(SetAlarmNotifier(this)) {}
    ~TBatchCounter() override { SetAlarmNotifier(FPrevious); }
    void BeginUpdate() override { ++Batches; }
    void EndUpdate() override {}
    void AlarmActivated(TAlarm& a) override { Activated << a.GetDescription(); }
    void AlarmChanged(TAlarm&) override {}
    void AlarmRemoved(TAlarm& a) override { RemovedNotes << a.Note(); }

    int Batches = 0;
    QStringList Activated;
    QStringList RemovedNotes;

private:
    IAlarmNotifier* FPrevious;
};

class BelkoAlarms : public BelkoWorld {
protected:
    void SetUp() override
    {
        BelkoWorld::SetUp();
        FreeGlobalAlarmList();
        FPreviousList = SetAlarmList(&GetGlobalAlarmList());
    }
    void TearDown() override
    {
        Pontal.Device.AlarmList->Clear();
        SetAlarmList(FPreviousList);
        FreeGlobalAlarmList();
        BelkoWorld::TearDown();
    }
    // Every entry and channel read, none raising an alarm: slave 2 absent, the external inputs and
    // analogue inputs fitted.
    TTestBelko& MakeQuiet(int version = 6)
    {
        TTestBelko& rps = Make(version);
        for (int k = 1; k <= 3; ++k)
            Object(QStringLiteral("ci-Slave-%1-Present").arg(k)).SetIntegerValue(k == 2 ? 0 : 20);
        // The presence as the first configuration poll reads it: an absent slave's entries have no
        // objects of its table.
        rps.AlarmElement->Config1Changed();
        for (int t = btSystem; t <= btSlave3; ++t) {
            const auto table = static_cast<TBelkoAlarmTable>(t);
            for (int i = 0; i < rps.AlarmElement->GetTableCount(table); ++i) {
                TBelkoAlarmState& entry = rps.AlarmElement->GetTableState(table, i);
                EXPECT_EQ(entry.LedMapping != nullptr, t != btSlave2) << t << " " << i;
                if (entry.LedMapping)
                    entry.LedMapping->SetIntegerValue(50);
                if (entry.Active)
                    entry.Active->SetBooleanValue(false);
            }
        }
        for (const char* infix : {"", "s1", "s2", "s3"}) {
            for (int n = 1; n <= 3; ++n) {
                Object(QStringLiteral("cdi%1-LED-Mapping").arg(QLatin1String(infix)), n).SetIntegerValue(50);
                Object(QStringLiteral("cdi%1-Alpha-Label").arg(QLatin1String(infix)), n).SetStringValue(QStringLiteral("In %1").arg(n));
            }
        }
        if (version < 5)
            return rps;
        for (int n = 1; n <= 2; ++n) {
            Object("cdiet-Status", n).SetIntegerValue(20);
            Object("cdiet-LED-Mapping", n).SetIntegerValue(50);
            Object("cdiet-Alpha-Label", n).SetStringValue(QStringLiteral("Door %1").arg(n));
            Object("redt-Value", n).SetIntegerValue(31);
            Object("caie-Status", n).SetIntegerValue(20);
            Object("caie-Alpha-Label", n).SetStringValue(QStringLiteral("Room %1").arg(n));
            Object("caie-Threshold-High", n).SetRealValue(50.0f);
            Object("caie-Threshold-Low", n).SetRealValue(10.0f);
            Object("caie-High-LED-Mapping", n).SetIntegerValue(50);
            Object("caie-Low-LED-Mapping", n).SetIntegerValue(50);
        }
        return rps;
    }
    TSystemAlarm* Own(int id) const { return Rps->AlarmElement->OwnAlarms->FindSystemAlarm(id); }
    TBelkoAlarmElement& Element() const { return *Rps->AlarmElement; }

    // The alarms of the last case gone, before the next case's device replaces the device.
    void FreshAlarmList()
    {
        SetAlarmList(FPreviousList);
        FreeGlobalAlarmList();
        SetAlarmList(&GetGlobalAlarmList());
    }

    TBelkoPontalStandIn Pontal{500};

private:
    IAlarmList* FPreviousList = nullptr;
};

TEST_F(BelkoAlarms, EachTableHasAnEntryPerEnumerationValueWithItsObjects)
{
    MakeQuiet();
    TBelkoAlarmElement& element = Element();
    for (int t = btSystem; t <= btSlave3; ++t)
        EXPECT_EQ(element.GetTableCount(static_cast<TBelkoAlarmTable>(t)), 22) << t;
    const TBelkoAlarmState& mains = element.GetTableState(btSystem, 9);
    EXPECT_EQ(mains.Number, 10);
    EXPECT_EQ(mains.Name(), "Mains Fail");
    EXPECT_EQ(mains.LedMapping, &Object("cat-LED-Mapping", 10));
    EXPECT_EQ(mains.RelayMapping2, &Object("cat-Relay-Mapping-2", 10));
    EXPECT_EQ(element.Collection->GetPresentObject(btSystem), nullptr);
    EXPECT_EQ(element.Collection->GetPresentObject(btMaster), nullptr);
    // The thresholds of the entries that have one.
    struct TCase {
        TBelkoAlarmTable Table;
        int Number;
        const char* Threshold;
    };
    for (const TCase& c : {TCase{btSystem, 1, "ca-Low-Float-Threshold"}, TCase{btSystem, 5, "ca-High-Current-Threshold"},
                           TCase{btSystem, 6, nullptr}, TCase{btMaster, 18, "cam-Batt-Temp-Threshold"},
                           TCase{btMaster, 17, nullptr}, TCase{btSlave2, 22, "cas2-Low-AC-Volts-Threshold"},
                           TCase{btSlave3, 17, "cas3-High-Volts-Threshold"}}) {
        EXPECT_EQ(element.Collection->GetThreshold(c.Table, c.Number - 1), c.Threshold ? &Object(c.Threshold) : nullptr)
            << c.Table << " " << c.Number;
    }
    EXPECT_EQ(element.Collection->GetPresentObject(btSlave1), &Object("ci-Slave-1-Present"));
}

// An enumeration that skips a number still gives that number its entry, without a name, so that
// the entries after it keep their alarm numbers.
TEST_F(BelkoAlarms, ANumberTheEnumerationSkipsKeepsItsPlaceWithoutAName)
{
    QFile source(FixturesPath("interface-sources/Belko-MIB-6.xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray xml = source.readAll();
    ASSERT_TRUE(xml.contains("<Value value=\"3\" id=\"high-float\"/>"));
    xml.replace("<Value value=\"3\" id=\"high-float\"/>", "");
    const QString gapped = Dir() + QStringLiteral("/gapped.xml");
    SaveFile(gapped, xml);
    TMibSpec spec;
    TMibSpecSource::Read(spec, gapped);
    SaveFile(Dir() + QStringLiteral("/Belko-MIB-6.bin"), WriteBinMibSpec(spec));

    MakeQuiet();
    // 21 values: the 21st entry is the 21st number.
    ASSERT_EQ(Element().GetTableCount(btSystem), 21);
    EXPECT_EQ(Element().GetTableState(btSystem, 1).Name(), "Low Load");
    EXPECT_EQ(Element().GetTableState(btSystem, 2).Name(), "");
    EXPECT_EQ(Element().GetTableState(btSystem, 2).Number, 3);
    EXPECT_EQ(Element().GetTableState(btSystem, 3).Name(), "High Load");
    EXPECT_EQ(Element().GetTableState(btSystem, 3).LedMapping, &Object("cat-LED-Mapping", 4));
}

// The identifier of each kind's first position, the name its source gives, and absence.
TEST_F(BelkoAlarms, AlarmInfoGivesEachKindItsIdentifierNameAndGroup)
{
    MakeQuiet();
    Register();
    Object("cdiet-Group-Tag", 2).SetIntegerValue(4);
    Object("caie-Group-Tag", 1).SetIntegerValue(3);
    Object("cdis1-Group-Tag", 1).SetIntegerValue(2);
    struct TCase {
        TBelkoAlarmKind Kind;
        int Position;
        int Id;
        const char* Name;
        int Group;
    };
    const TCase cases[] = {
        {bkSystem, 10, 10, "System, Mains Fail", 0},
        {bkMaster, 1, 1001, "Master, Low Float", 0},
        {bkSlave1, 22, 2022, "Slave 1, Door Open", 0},
        {bkSlave3, 1, 4001, "Slave 3, Low Float", 0},
        {bkMasterInputs, 1, 1501, "Master, In 1", 0},
        {bkSlave1Inputs, 4, 2501, "Slave 1, In 1", 2},
        {bkSlave3Inputs, 10, 4501, "Slave 3, In 1", 0},
        {bkExternalInputs, 2, 5502, "Door 2", 4},
        {bkAnalogStates, 1, 7001, "Room 1 High", 3},
        {bkAnalogStates, 4, 7004, "Room 2 Low", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        const TBelkoAlarmInfo info = Element().GetAlarmInfo(c.Kind, c.Position);
        EXPECT_TRUE(info.Present);
        EXPECT_EQ(info.AlarmId, c.Id);
        EXPECT_EQ(info.Name, c.Name);
        EXPECT_EQ(info.LedMapping, 50);
        EXPECT_EQ(info.Group, c.Group);
    }
    EXPECT_EQ(Element().FirstPosition(bkSlave2Inputs), 7);
    EXPECT_EQ(Element().LastPosition(bkSlave2Inputs), 9);
    // Slave 2 is absent: its entries and inputs report nothing; so does an unfitted input.
    Object("cdiet-Status", 1).SetIntegerValue(0);
    for (auto [kind, position] : {std::pair{bkSlave2, 3}, {bkSlave2Inputs, 8}, {bkExternalInputs, 1}}) {
        const TBelkoAlarmInfo info = Element().GetAlarmInfo(kind, position);
        EXPECT_FALSE(info.Present);
        EXPECT_EQ(info.Name, "");
        EXPECT_EQ(info.LedMapping, -1);
        EXPECT_EQ(info.Group, -1);
        EXPECT_FALSE(info.Active);
    }
}

// An absent slave's entries have no objects of its table until it is first present; then they are
// polled while it is present, and keep their last values while it is not.
TEST_F(BelkoAlarms, ASlavesEntriesArePolledOnlyWhileItIsPresent)
{
    MakeQuiet();
    Register();
    const TBelkoAlarmState& entry = Element().GetTableState(btSlave2, 3);
    EXPECT_EQ(entry.LedMapping, nullptr);
    EXPECT_EQ(entry.RelayMapping2, nullptr);
    EXPECT_EQ(entry.Active, nullptr);
    EXPECT_TRUE(Polled(kPollConfig2, Object("cas1t-Relay-Mapping", 4)));
    EXPECT_TRUE(Polled(kPollRealTime2, Object("rat-Active", 4)));
    Object("ci-Slave-2-Present").SetIntegerValue(20);
    Rps->Manager().Config1Polled();
    Rps->Manager().Config1Polled();
    ASSERT_NE(entry.LedMapping, nullptr);
    ASSERT_NE(entry.Active, nullptr);
    EXPECT_EQ(entry.LedMapping, &Object("cas2t-LED-Mapping", 4));
    EXPECT_TRUE(Polled(kPollConfig2, *entry.LedMapping));
    EXPECT_TRUE(Polled(kPollConfig2, *entry.RelayMapping2));
    EXPECT_TRUE(Polled(kPollRealTime2, *entry.Active));
    entry.Active->SetBooleanValue(true);
    const TMibObject* mapping = entry.LedMapping;
    Object("ci-Slave-2-Present").SetIntegerValue(0);
    Rps->Manager().Config1Polled();
    EXPECT_FALSE(Polled(kPollConfig2, *entry.LedMapping));
    EXPECT_FALSE(Polled(kPollRealTime2, *entry.Active));
    EXPECT_EQ(entry.LedMapping, mapping);
    EXPECT_TRUE(entry.Active->GetBooleanValue());
}

// Urgency by the mapping; 50 never raises, even while active; an absent slave's alarm is cleared
// and removed at the next reconciliation with a configuration read.
TEST_F(BelkoAlarms, EntriesRaiseByTheirMappingAndGoWithTheirSlave)
{
    TTestBelko& rps = MakeQuiet();
    Object("cat-LED-Mapping", 10).SetIntegerValue(51);
    Object("rat-Active", 10).SetBooleanValue(true);
    Object("rat-Active", 3).SetBooleanValue(true);
    Object("cas1t-LED-Mapping", 5).SetIntegerValue(54);
    Object("ras1t-Active", 5).SetBooleanValue(true);
    Register();
    ASSERT_NE(Own(10), nullptr);
    EXPECT_TRUE(Own(10)->IsUrgent());
    EXPECT_EQ(Own(10)->DeviceDescription(), "System, Mains Fail");
    EXPECT_EQ(Own(10)->ActivationTime(), rps.RegisteredTime);
    EXPECT_TRUE(Element().IsMainsFail());
    EXPECT_EQ(Own(3), nullptr);
    ASSERT_NE(Own(2005), nullptr);
    EXPECT_FALSE(Own(2005)->IsUrgent());

    // The mapping of an active entry changed to 51 raises it at the next configuration poll.
    Object("cat-LED-Mapping", 3).SetIntegerValue(51);
    LaterPoll(true);
    ASSERT_NE(Own(3), nullptr);
    EXPECT_TRUE(Own(3)->IsUrgent());

    Object("ci-Slave-1-Present").SetIntegerValue(0);
    Rps->Manager().Config1Polled();
    LaterPoll(true);
    EXPECT_EQ(Own(2005), nullptr);
    EXPECT_FALSE(Polled(kPollRealTime2, Object("ras1t-Active", 5)));
}

// A mapping moved between the urgency classes replaces the alarm, logged, with an alarm of the same
// identifier; 50 clears it for good.
TEST_F(BelkoAlarms, AChangeOfUrgencyReplacesTheAlarm)
{
    struct TCase {
        int From;
        int To;
        bool Replaced;
        bool Listed;
        bool Urgent;
    };
    const TCase cases[] = {
        {52, 53, true, true, true},   {51, 56, true, true, false}, {51, 57, false, true, true},
        {52, 60, false, true, false}, {53, 50, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
        MakeQuiet();
        Object("cdi-LED-Mapping", 2).SetIntegerValue(c.From);
        Object("rdt-Digital-Input-State", 2).SetBooleanValue(true);
        Register();
        TSystemAlarm* before = Own(1502);
        ASSERT_NE(before, nullptr);
        constexpr TDateTime kOld = 1000.0;
        before->SetActivationTime(kOld);
        Object("cdi-LED-Mapping", 2).SetIntegerValue(c.To);
        LaterPoll(true);
        TSystemAlarm* alarm = Own(1502);
        ASSERT_EQ(alarm != nullptr, c.Listed);
        if (alarm) {
            EXPECT_TRUE(alarm->IsActive());
            EXPECT_EQ(alarm->IsUrgent(), c.Urgent);
            EXPECT_EQ(alarm->ActivationTime() != kOld, c.Replaced);
        }
        FreshAlarmList();
    }
}

// Each mapping but 50 raises; only 51, 53, 55 and 57 make an urgent alarm, a fresh one or one whose
// mapping moved into their class.
TEST_F(BelkoAlarms, EveryUrgentMappingRaisesAnUrgentAlarm)
{
    const struct {
        int Mapping;
        bool Urgent;
    } cases[] = {{51, true}, {52, false}, {53, true}, {54, false}, {55, true}, {56, false}, {57, true}, {58, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mapping);
        MakeQuiet();
        Object("cdi-LED-Mapping", 2).SetIntegerValue(c.Mapping);
        Object("rdt-Digital-Input-State", 2).SetBooleanValue(true);
        Register();
        ASSERT_NE(Own(1502), nullptr);
        EXPECT_EQ(Own(1502)->IsUrgent(), c.Urgent);
        FreshAlarmList();

        if (c.Mapping > 57)
            continue;  // any other mapping keeps the alarm as it is
        MakeQuiet();
        Object("cdi-LED-Mapping", 2).SetIntegerValue(c.Urgent ? 52 : 51);
        Object("rdt-Digital-Input-State", 2).SetBooleanValue(true);
        Register();
        Object("cdi-LED-Mapping", 2).SetIntegerValue(c.Mapping);
        LaterPoll(true);
        ASSERT_NE(Own(1502), nullptr);
        EXPECT_EQ(Own(1502)->IsUrgent(), c.Urgent);
        FreshAlarmList();
    }
}

// A renamed input keeps its alarm and notes the old name; outside a Pontal the input's group does
// not count, so a grouped input keeps its alarm too.
TEST_F(BelkoAlarms, ARenamedInputKeepsItsAlarmWithANote)
{
    for (int group : {0, 3}) {
        SCOPED_TRACE(group);
        MakeQuiet();
        Object("cdiet-Group-Tag", 1).SetIntegerValue(group);
        Object("cdiet-LED-Mapping", 1).SetIntegerValue(53);
        Object("redt-Value", 1).SetIntegerValue(30);
        Register();
        TSystemAlarm* alarm = Own(5501);
        ASSERT_NE(alarm, nullptr);
        alarm->SetNote(QStringLiteral("checked"));
        Object("cdiet-Alpha-Label", 1).SetStringValue(QStringLiteral("Hatch"));
        LaterPoll(true);
        ASSERT_EQ(Own(5501), alarm);
        EXPECT_EQ(alarm->DeviceDescription(), "Hatch");
        EXPECT_EQ(alarm->Note(), "* Alarm name changed from :Door 1\r\nchecked");
        EXPECT_TRUE(alarm->IsActive());
        // Without a configuration read the name is not compared.
        Object("cdiet-Alpha-Label", 1).SetStringValue(QStringLiteral("Gate"));
        LaterPoll(false);
        EXPECT_EQ(alarm->DeviceDescription(), "Hatch");
        FreshAlarmList();
    }
}

// Alarms left from an earlier session go at the first real-time read, from the device's list and
// from its Pontal's, without an event; the system's own stay.
TEST_F(BelkoAlarms, TheFirstRealTimeReadDropsTheAlarmsOfEarlierPolls)
{
    TTestBelko& rps = MakeQuiet();
    rps.AttachToPontal(&Pontal);
    constexpr TDateTime kOld = 1000.0;
    for (int id : {0, 5, 1502}) {
        auto* alarm = new TSystemAlarm(rps, id);
        alarm->SetActivationTime(kOld);
        alarm->Activate(false, -1, false);
    }
    auto* member = new TPontalAlarm(Pontal.Device, 5501, rps.RpsId);
    member->Activate(false, -1, false);
    auto* other = new TPontalAlarm(Pontal.Device, 5501, rps.RpsId + 1);
    other->Activate(false, -1, false);
    Register();
    EXPECT_EQ(Own(5), nullptr);
    EXPECT_EQ(Own(1502), nullptr);
    ASSERT_NE(Own(0), nullptr);
    EXPECT_EQ(Own(0)->ActivationTime(), kOld);
    EXPECT_EQ(Pontal.Alarm(5501, rps.RpsId), nullptr);
    EXPECT_NE(Pontal.Alarm(5501, rps.RpsId + 1), nullptr);
    rps.DetachFromPontal();
}

// One batch at registration, one per poll that read configuration list 2 or real-time list 2,
// none for an alarm-state poll alone.
TEST_F(BelkoAlarms, EachReconciliationIsOneBatch)
{
    TBatchCounter counter;
    MakeQuiet();
    Object("rat-Active", 1).SetBooleanValue(true);
    Object("cat-LED-Mapping", 1).SetIntegerValue(52);
    Object("rat-Active", 2).SetBooleanValue(true);
    Object("cat-LED-Mapping", 2).SetIntegerValue(52);
    Register();
    EXPECT_EQ(counter.Batches, 1);
    EXPECT_EQ(counter.Activated, (QStringList{"System, Low Float", "System, Low Load"}));
    LaterPoll(true);
    EXPECT_EQ(counter.Batches, 2);
    Rps->Manager().AlarmStatePolled();
    Rps->Manager().PollComplete();
    EXPECT_EQ(counter.Batches, 2);
}

TEST_F(BelkoAlarms, TheDeviceReportsAlarmsByItsSummariesAndTheProgramByTheListedOnes)
{
    TTestBelko& rps = MakeQuiet();
    Register();
    TBelkoAlarmElement& element = Element();
    EXPECT_FALSE(element.HasMonitorAlarms());
    Object("raledt-Active", 2).SetBooleanValue(true);
    EXPECT_TRUE(element.HasMonitorAlarms());
    EXPECT_FALSE(element.HasSystemAlarms());
    rps.AttachToPontal(&Pontal);
    auto* member = new TPontalAlarm(Pontal.Device, 5501, rps.RpsId);
    member->Activate(false, -1, false);
    EXPECT_TRUE(element.HasSystemAlarms());
    member->SetDeactivationTime(NowDateTime());
    member->Deactivate(false, -1);
    auto* other = new TPontalAlarm(Pontal.Device, 5502, rps.RpsId + 1);
    other->Activate(false, -1, false);
    EXPECT_FALSE(element.HasSystemAlarms());
    rps.DetachFromPontal();
}

// Joining a Pontal rebinds the labels to it and moves the alarms of grouped channels: an inactive
// listed one stays listed inactive, an active one is raised again; leaving moves them back; a
// changed group while a member replaces the alarm with a note.
TEST_F(BelkoAlarms, JoiningAndLeavingAPontalMovesTheAlarmsOfGroupedChannels)
{
    TTestBelko& rps = MakeQuiet();
    Object("cdiet-Group-Tag", 1).SetIntegerValue(3);
    Object("cdiet-Group-Tag", 2).SetIntegerValue(3);
    for (int n : {1, 2}) {
        Object("cdiet-LED-Mapping", n).SetIntegerValue(53);
        Object("redt-Value", n).SetIntegerValue(30);
    }
    Object("cat-LED-Mapping", 4).SetIntegerValue(51);
    Object("rat-Active", 4).SetBooleanValue(true);
    Register();
    // Input 1 cleared: listed inactive until acknowledged.
    Object("redt-Value", 1).SetIntegerValue(31);
    LaterPoll();
    ASSERT_NE(Own(5501), nullptr);
    ASSERT_FALSE(Own(5501)->IsActive());

    TBatchCounter counter;
    rps.AttachToPontal(&Pontal);
    auto* label = static_cast<TEditableMibObject*>(Rps->ChannelCollection->GetExtDigitalInput(0).AlphaLabelObject);
    EXPECT_EQ(label->GetRps(), &Pontal);
    EXPECT_EQ(Own(5501), nullptr);
    EXPECT_EQ(Own(5502), nullptr);
    TPontalAlarm* inactive = Pontal.Alarm(5501, rps.RpsId);
    ASSERT_NE(inactive, nullptr);
    EXPECT_FALSE(inactive->IsActive());
    EXPECT_TRUE(inactive->IsUrgent());
    EXPECT_EQ(inactive->GroupId(), 3);
    TPontalAlarm* active = Pontal.Alarm(5502, rps.RpsId);
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->IsActive());
    // The alarm it replaced went with a note of the group.
    EXPECT_TRUE(counter.RemovedNotes.contains("* Alarm group changed to :3\r\n")) << counter.RemovedNotes.join('|').toStdString();
    // The system's entries stay on the device; nobody hears of the moves.
    ASSERT_NE(Own(4), nullptr);
    EXPECT_TRUE(Own(4)->IsActive());
    EXPECT_EQ(counter.Batches, 1);
    EXPECT_TRUE(counter.Activated.isEmpty());

    Object("cdiet-Group-Tag", 2).SetIntegerValue(5);
    LaterPoll(true);
    ASSERT_NE(Pontal.Alarm(5502, rps.RpsId), nullptr);
    EXPECT_EQ(Pontal.Alarm(5502, rps.RpsId)->GroupId(), 5);
    EXPECT_EQ(counter.Activated, QStringList{"Door 2"});

    rps.DetachFromPontal();
    EXPECT_EQ(label->GetRps(), &rps);
    EXPECT_EQ(Pontal.Device.AlarmList->GetCount(), 0);
    ASSERT_NE(Own(5501), nullptr);
    EXPECT_FALSE(Own(5501)->IsActive());
    ASSERT_NE(Own(5502), nullptr);
    EXPECT_TRUE(Own(5502)->IsActive());
}

}  // namespace
}  // namespace ovd::test
