// A Pontal holding a release-4 Fyrna, a Kemba and a Gelvo, each polled against a simulator of its
// own over loopback TCP, with the program's database: the members' grouped channels fill the
// groups at their first complete polls, a group number changed on a controller moves its channel,
// the RPS list file keeps the groups, and channel edits made on the Pontal go back to their own
// members, labels inside each controller's database lock and the Kemba's output after.

#include "devices/ryndo/RyndoEndToEndWorld.h"

#include "comms/transactions/FyrnaTransaction.h"
#include "comms/transactions/HestaTransaction.h"
#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/fyrna/FyrnaModel.h"
#include "devices/fyrna/FyrnaPollingManager.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "devices/pontal/PontalChannelElement.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/PontalModel.h"
#include "devices/pontal/PontalRps.h"
#include "app/browser/ViewServices.h"
#include "views/PontalDataQuery.h"
#include "mib/EditableMibObject.h"
#include "models/DeviceDriving.h"
#include "polling/OvdPollingMachine.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/FyrnaDevice.h"
#include "simulator/RyndoChannels.h"

#include <QDir>
#include <QRegularExpression>

namespace ovd::test {
namespace {

using enum TMonitorType;

// The digital states' status, group and label columns of configuration interface 203.
constexpr int kDigitalStateStatusId = 16421;
constexpr int kDigitalStateGroupId = 16422;
constexpr int kDigitalStateLabelId = 16423;

class TKinds : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        // The comparison takes in the change kinds numbered from kChangedPontalGroups up and drops
        // the lower ones, so the test can compare Seen with an exact list, in order of arrival.
        if (message.Msg == WM_RPS_CHANGED && message.WParam_ >= kChangedPontalGroups)
            Seen << static_cast<int>(message.WParam_);
    }
    QList<int> Seen;
};

// Shared world for the test: SetUp registers the models and transactions before it adds the Pontal
// to the global list, StartFyrna puts a simulated Fyrna under it, and Settle drives the members by
// firing their timers. TearDown undoes the process-wide settings made here, the Fyrna's services
// and the event log, so that they do not reach the next test.
class PontalEndToEnd : public RyndoEndToEnd {
protected:
    void SetUp() override
    {
        RyndoEndToEnd::SetUp();
        // QFile::copy does not overwrite, so an interface file already in the data path under the
        // same name stays as it is.
        for (const QString& file : QDir(FixturesPath("interfaces")).entryList({"Fyrna-*-MIB-*.xml"}))
            QFile::copy(FixturesPath("interfaces/") + file, GetAppConfig().GetDataPath() + file);
        RegisterFyrnaModel();
        RegisterPontalModel();
        // The database fixture's own devices, read back with the list file.
        RegisterRpsClass(Abrin, [] { return std::make_unique<TTestRps>(); });
        // These services are static to the class and must be set before StartFyrna creates its
        // device. TearDown clears them again with nullopt.
        TFyrna::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
        // The controllers' database polls run on the timers the test fires.
        GetCommManager().RegisterTransaction<THestaTransaction>(Kemba, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<THestaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
        // Both transaction kinds take their timers from CommTimers, apart from the polling timers
        // in Timers. Settle therefore has to fire both sets.
        GetCommManager().RegisterTransaction<TFyrnaTransaction>(Fyrna, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
        // Committed channel changes are logged in the database.
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
        Pontal = &dynamic_cast<TPontalRps&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Pontal)));
        Pontal->AddObserver(&Kinds);
    }
    void TearDown() override
    {
        TRpsPendingChangeList& pending = *Pontal->GetPendingChangeList();
        // Runs backwards, so that an item leaving the list when it is cancelled does not shift the
        // ones still to be visited.
        for (int i = pending.GetCount() - 1; i >= 0; --i)
            pending.GetItem(i).CancelChange();
        // The observer is taken off while the Pontal pointer is still good, before the base class
        // tears down the rest.
        Pontal->RemoveObserver(&Kinds);
        RyndoEndToEnd::TearDown();
        TFyrna::SetNextServices(std::nullopt);
        SetDeviceEventLog(FPreviousEventLog);
    }

    // A Fyrna of configuration 203 with an analogue state in group 2 and a digital state in group 3,
    // four channels of every kind, placed under the Pontal before it is enabled.
    void StartFyrna()
    {
        const TMibSpec& config = Fixtures.LoadInterface(Fyrna, 203, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(config));
        // The simulator is held by a unique_ptr in Devices, so this plain pointer stays valid when
        // later devices make the vector grow.
        FyrnaDevice = Devices.back().get();
        FyrnaDevice->AddInterface(Fixtures.LoadInterface(Fyrna, 106, true));
        FillFyrnaDevice(*FyrnaDevice, 203, 106);
        // Each pair is a data id offset and a number of bytes, and every byte is set to 4. For
        // example {24, 5} stores five bytes of value 4 under id 0x4018.
        for (const auto& [command, counts] : {std::pair{18, 1}, std::pair{24, 5}, std::pair{25, 3}, std::pair{26, 2},
                                                   std::pair{27, 1}})
            FyrnaDevice->SetData(0x4000 + command, QByteArray(counts, 4));
        FyrnaDevice->SetCell(kFyrnaAnalogGroupId, 1, QByteArray(1, 2));
        FyrnaDevice->SetCell(kDigitalStateStatusId, 1, QByteArray(1, 20));
        FyrnaDevice->SetCell(kDigitalStateGroupId, 1, QByteArray(1, 3));
        FyrnaDevice->SetCell(kDigitalStateLabelId, 1, FyrnaText("Door"));
        TRps& rps = GetRpsList().AddNewRps(CreateRpsIdentity(Fyrna));
        // The id is kept instead of the reference, because the first complete poll replaces this
        // object with one of its release's class. Later code finds the current object through
        // Listed.
        FyrnaId = rps.RpsId;
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'fyrna')").arg(FyrnaId)});
        EXPECT_TRUE(ConnectOverTcp(*FyrnaDevice, *rps.CommsSettings));
        Pontal->AddMember(rps);
    }
    // Looks the device up anew on each call, so a caller gets the present object after a
    // replacement. The id must be in the list, since the result is dereferenced unchecked.
    static TRps& Listed(int rpsId) { return *GetRpsList().FindRps(rpsId); }
    static const char* StateOf(TRps& rps)
    {
        // A Fyrna is recognised by its polling manager and asked through its coordinator. Any
        // other member must be a TMiniRps, or the reference cast below throws std::bad_cast.
        if (auto* fyrna = dynamic_cast<TFyrnaPollingManager*>(rps.PollingManager.get()))
            return fyrna->Coordinator->Machine->StateName();
        return Machine(dynamic_cast<TMiniRps&>(rps)).StateName();
    }
    // Every member idle and the condition holding; the database and output polls are due at once.
    bool Settle(const std::function<bool()>& condition)
    {
        // The condition and the idle state of all members must hold in the same check. A condition
        // that is true only for a moment while a member is still polling does not end the wait.
        return RunUntil(
            [&] {
                if (!condition())
                    return false;
                for (int i = 0; i < Pontal->GetMemberCount(); ++i)
                    if (QLatin1String(StateOf(*Pontal->GetMember(i))) != QLatin1String("TPSIdle"))
                        return false;
                return true;
            },
            [&] {
                CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
                Timers.Fire(1000);
            });
    }
    // Gives the groups in element order as number[name,name], parted by single spaces, for example
    // "2[R7CT4CN1,R8CT2CN1] 3[R7CT5CN1]". There are no spaces inside a group, so callers can pick
    // one out with section(' ', n, n), counting from 0.
    QString GroupsText() const
    {
        QStringList groups;
        const TPontalGroupElement& element = *Pontal->GetGroupElement();
        for (int g = 0; g < element.GetGroupCount(); ++g) {
            const TPontalGroup& group = *element.GetGroup(g);
            QStringList names;
            for (int c = 0; c < group.GetChannelCount(); ++c)
                names << group.GetChannel(c)->GetFieldName();
            groups << QStringLiteral("%1[%2]").arg(group.GetGroupNumber()).arg(names.join(','));
        }
        return groups.join(' ');
    }
    // The whole stream as hex text, so that two devices compare equal only if everything
    // WriteToStream puts out is the same, and a mismatch can be read in the test's output.
    QString Bytes(const TRps& rps) const
    {
        QByteArray bytes;
        TWriter writer(bytes);
        rps.WriteToStream(writer);
        return QString::fromLatin1(bytes.toHex());
    }
    // The name must exist in the spec, since the column found is dereferenced without a check.
    static int Column(const TMibSpec& spec, const char* name) { return spec.FindMibTableColumn(QString::fromLatin1(name))->DataId; }
    static TEditableMibObject& Editable(TMibObject* obj) { return dynamic_cast<TEditableMibObject&>(*obj); }

    TPontalRps* Pontal = nullptr;
    TKinds Kinds;
    TDeviceSimulator* FyrnaDevice = nullptr;
    int FyrnaId = 0;
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

// The stages build on each other and cannot be reordered freely. The data-log list needs the
// Kemba's input still in group 2, the move to group 4 comes after it, and the event expected for
// the "Diesel" label carries that new group. The release change comes last because it replaces the
// Fyrna object that earlier stages hold pointers to.
TEST_F(PontalEndToEnd, MembersFillTheGroupsFollowTheirControllersAndTakeBackTheirEdits)
{
    StartFyrna();
    TMiniRps& kemba = Start(Kemba, 56, "KB-0110");
    // Start leaves its simulator and spec in Device and Spec, and the Gelvo's Start below sets
    // them again, so the Kemba's are bound to names of their own here.
    TDeviceSimulator& kembaDevice = *Device;
    const TMibSpec& kembaSpec = *Spec;
    kembaDevice.SetCell(Column(kembaSpec, "cAIConfig-AI-Name"), 1, RyndoText("Fuel"));
    kembaDevice.SetCell(Column(kembaSpec, "cAIConfig-AI-Status"), 1, QByteArray(1, '\x01'));
    kembaDevice.SetCell(Column(kembaSpec, "cAIConfig-AI-Group"), 1, QByteArray(1, 2));
    kembaDevice.SetCell(Column(kembaSpec, "cDOConfig-DO-Status"), 1, QByteArray(1, '\x01'));
    // The input and the output both go to group 2, where StartFyrna has put the Fyrna's analogue
    // state, so that one group has channels of two members.
    kembaDevice.SetCell(Column(kembaSpec, "cDOConfig-DO-Group"), 1, QByteArray(1, 2));
    Pontal->AddMember(kemba);
    TMiniRps& gelvo = Start(Gelvo, 20, "GV-0110", 29);
    TDeviceSimulator& gelvoDevice = *Device;
    const TMibSpec& gelvoSpec = *Spec;
    FillRyndoGelvoChannels(gelvoDevice, gelvoSpec);
    Pontal->AddMember(gelvo);
    ASSERT_EQ(Pontal->GetMemberCount(), 3);
    EXPECT_EQ(Pontal->GetChannelElement()->GetChannelCount(), 0);

    // First complete polls: the Fyrna object is replaced by its release's class on the way.
    Listed(FyrnaId).EnableComms();
    kemba.EnableComms();
    gelvo.EnableComms();
    ASSERT_TRUE(Settle([&] { return Listed(FyrnaId).Registered && kemba.Registered && gelvo.Registered; }))
        << Trail(kemba) << "\n" << FyrnaDevice->Log.join(" | ").toStdString();
    // This pointer, and the label taken from it later, may be used only until the release change
    // further down replaces the object.
    auto* fyrna = dynamic_cast<TFyrnar4*>(&Listed(FyrnaId));
    ASSERT_NE(fyrna, nullptr);
    EXPECT_TRUE(Pontal->IsMember(*fyrna));
    EXPECT_EQ(fyrna->Pontal, static_cast<IPontal*>(Pontal));
    // The ids as text build the field names: R, the device's id, CT, the channel type, CN, the
    // channel number. With id 8, the first channel of type 2 is R8CT2CN1.
    const QString k = QString::number(kemba.RpsId);
    const QString f = QString::number(FyrnaId);
    const QString gv = QString::number(gelvo.RpsId);
    const TPontalGroupElement& groups = *Pontal->GetGroupElement();
    ASSERT_NE(groups.FindGroup(1), nullptr) << GroupsText().toStdString();
    ASSERT_NE(groups.FindGroup(2), nullptr) << GroupsText().toStdString();
    ASSERT_NE(groups.FindGroup(3), nullptr) << GroupsText().toStdString();
    EXPECT_EQ(groups.GetGroupCount(), 3) << GroupsText().toStdString();
    // Section 1 is the second group in the text, which is group 2 when groups 1, 2 and 3 stand in
    // that order.
    const QString group2 = GroupsText().section(' ', 1, 1);
    for (const QString& name : {"R" + k + "CT2CN1", "R" + k + "CT10CN1", "R" + f + "CT4CN1"})
        EXPECT_TRUE(group2.contains(name)) << GroupsText().toStdString();
    EXPECT_EQ(GroupsText().section(' ', 2, 2), "3[R" + f + "CT5CN1]");
    for (int c = 0; c < groups.FindGroup(1)->GetChannelCount(); ++c)
        EXPECT_EQ(groups.FindGroup(1)->GetChannel(c)->GetRpsId(), gelvo.RpsId);
    for (int i = 0; i < Pontal->GetChannelElement()->GetChannelCount(); ++i)
        EXPECT_TRUE(Pontal->GetChannelElement()->GetChannel(i)->IsAvailable()) << i;
    EXPECT_TRUE(Kinds.Seen.contains(kChangedPontalGroups));

    // Logged: a FLOAT column for the Kemba's input, an INTEGER one for the Fyrna's analogue state;
    // a member's poll adds a row of that member's columns only.
    ASSERT_GT(GetDBQueuer().AddPontal(Pontal->RpsId, QStringLiteral("Pontal"), QStringLiteral("\\Site")), 0);
    for (const QString& name : {"R" + k + "CT2CN1", "R" + f + "CT4CN1"})
        Pontal->GetChannelElement()->FindChannelByFieldName(name)->SetLogged(true);
    // Firebird stores unquoted names in upper case, hence PONTAL in the condition. The 'R' prefix
    // leaves out the table's own columns such as EventID, and the type codes 8 and 10 are INTEGER
    // and FLOAT.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf "
                                  "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = "
                                  "'PONTAL%1' AND rf.RDB$FIELD_NAME STARTING WITH 'R' ORDER BY 1")
                       .arg(Pontal->RpsId)),
              (QStringList{"R" + f + "CT4CN1 8", "R" + k + "CT2CN1 10"}));
    {
        const QString inputRead = QStringLiteral("Read %1").arg(Column(kembaSpec, "r-AI-High-State"));
        // Cleared before the poll, so that a read logged earlier cannot satisfy the wait below.
        kembaDevice.Log.clear();
        kemba.PollDataNow();
        ASSERT_TRUE(Settle([&] { return kembaDevice.Log.contains(inputRead); })) << Trail(kemba);
        // The rows are written on another thread; without this wait the query could run before the
        // new row is there.
        WaitForWriter();
        const QStringList rows = Rows(QStringLiteral("SELECT R%1CT2CN1, R%2CT4CN1 FROM Pontal%3")
                                          .arg(kemba.RpsId)
                                          .arg(FyrnaId)
                                          .arg(Pontal->RpsId));
        // Looks for a row of the Kemba's own, such as "12.5|null": the first cell does not begin
        // with the n of null, and the second is null.
        EXPECT_FALSE(rows.filter(QRegularExpression(QStringLiteral("^[^n].*\\|null$"))).isEmpty()) << rows.join(" ").toStdString();
        // Exactly one null in two columns means that each row holds the value of one member, never
        // of both and never of neither.
        for (const QString& row : rows)
            EXPECT_EQ(row.count(QStringLiteral("null")), 1) << row.toStdString();
    }

    // The group's data-log list over those rows: Date, Time and the two channels, every row shown.
    {
        TPontalDataManager manager([](int pontalId, int group) { return LoggedGroupFieldNames(GetRpsList(), pontalId, group); });
        bool complete = false;
        manager.OnComplete = [&] { complete = true; };
        TRestrictionState lastDays;
        // Both logged channels are in group 2 at this point, which gives the four columns expected
        // below: Date, Time and one for each channel.
        manager.Start(Pontal->RpsId, 2, &lastDays);
        ASSERT_TRUE(Settle([&] { return complete; }));
        ASSERT_EQ(manager.GetColumnCount(), 4);
        EXPECT_EQ(manager.GetColumn(0).Key, kDateFieldKey);
        const int shown = static_cast<int>(Rows(QStringLiteral("SELECT EventID FROM Pontal%1").arg(Pontal->RpsId)).size());
        EXPECT_EQ(manager.GetRecordCount(), shown);
        ASSERT_GT(shown, 0);
        // A null cell still has a field, with the text db_null_data, so these checks hold
        // whichever member wrote the first row.
        const auto value = manager.GetRecord(0).FindField("R" + k + "CT2CN1");
        ASSERT_NE(value, nullptr);
        EXPECT_FALSE(value->Text().isEmpty());
    }

    // The Kemba's input goes to group 4 on the controller: the next configuration poll moves it.
    Kinds.Seen.clear();
    kembaDevice.SetCell(Column(kembaSpec, "cAIConfig-AI-Group"), 1, QByteArray(1, 4));
    // The simulator does not work the hash out from its cells, so the test stores a new one
    // together with the changed group.
    kembaDevice.SetData(RyndoDataId(kembaSpec, QStringLiteral("r-Configuration-Hash")), QByteArray::fromHex("0BADF00D"));
    const QString input = "R" + k + "CT2CN1";
    const QString stateRead = QStringLiteral("Read %1").arg(Column(kembaSpec, "r-AI-High-State"));
    // One data poll need not be the one that reads the configuration again, so up to three are
    // made, stopping as soon as group 4 appears.
    for (int i = 0; i < 3 && !groups.FindGroup(4); ++i) {
        kembaDevice.Log.clear();
        kemba.PollDataNow();
        ASSERT_TRUE(Settle([&] { return kembaDevice.Log.contains(stateRead); })) << Trail(kemba);
    }
    ASSERT_NE(groups.FindGroup(4), nullptr) << GroupsText().toStdString();
    EXPECT_EQ(groups.FindGroup(4)->GetChannel(0)->GetFieldName(), input);
    EXPECT_FALSE(GroupsText().section(' ', 1, 1).contains(input));
    // Seen was cleared before the move, so this also proves that the polls raised one message of
    // each kind, groups first, and no repeats.
    EXPECT_EQ(Kinds.Seen, (QList<int>{kChangedPontalGroups, kChangedPontalChannels}));

    // Saved and read back: the same groups, orders and channels.
    ASSERT_TRUE(GetRpsList().SaveToFile());
    {
        TRpsList copy;
        copy.LoadFromFile();
        auto* read = dynamic_cast<TPontalRps*>(copy.FindRps(Pontal->RpsId));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Bytes(*read), Bytes(*Pontal));
        EXPECT_EQ(read->GetChannelElement()->GetChannelCount(), Pontal->GetChannelElement()->GetChannelCount());
        copy.ShutdownAll();
    }

    // A label of each member and the Kemba's output, edited on the Pontal.
    auto& fyrnaLabel = Editable(fyrna->GetChannel(4)->GetAlphaLabelObject());
    auto& kembaLabel = Editable(dynamic_cast<TRyndoPontal&>(kemba).GetChannel(0)->GetAlphaLabelObject());
    auto& gelvoLabel = Editable(dynamic_cast<TRyndoPontal&>(gelvo).GetChannel(0)->GetAlphaLabelObject());
    // Index 8 is the Kemba's first digital output; its change is sent through the control column,
    // while index 0 above is the analogue input.
    auto& output = Editable(dynamic_cast<IDigitalOutputChannel&>(*dynamic_cast<TRyndoPontal&>(kemba).GetChannel(8)).GetValueObject());
    for (auto [obj, text] : {std::pair{&fyrnaLabel, "Grid"}, std::pair{&kembaLabel, "Diesel"}, std::pair{&gelvoLabel, "Generator"}}) {
        // The object belongs to the member's channel but names the Pontal as its owner, which is
        // why the edits gather in the Pontal's pending list: three labels and one output make the
        // four counted below.
        EXPECT_EQ(obj->GetRps(), static_cast<IEditableObjectOwner*>(Pontal));
        obj->BeginEdit();
        obj->SetNewValueAsString(QString::fromLatin1(text));
    }
    output.BeginEdit();
    output.SetNewIntegerValue(6);
    ASSERT_EQ(Pontal->GetPendingChangeList()->GetCount(), 4);
    ASSERT_TRUE(Pontal->CanSendPendingChanges());

    const int kembaControl = Column(kembaSpec, "r-DO-Control-State");
    const int kembaState = Column(kembaSpec, "r-DO-State");
    // The simulator does not link the two columns itself. This plays the controller's part: a
    // control byte of 2 sets the state byte to 1, and any other value sets it to 0.
    kembaDevice.OnWritten = [&](int dataId) {
        if (dataId == kembaControl)
            kembaDevice.SetCell(kembaState, 1, QByteArray(1, kembaDevice.Cell(kembaControl, 1) == QByteArray(1, 2) ? 1 : 0));
    };
    for (TDeviceSimulator* device : {FyrnaDevice, &kembaDevice, &gelvoDevice})
        device->Log.clear();
    Pontal->SendPendingChanges();
    EXPECT_TRUE(Pontal->IsSendingPendingChanges());
    // Sending goes on after SendPendingChanges returns. An empty list is required as well as the
    // end of sending, so a send that ended with changes left over would not pass.
    ASSERT_TRUE(Settle([&] { return !Pontal->IsSendingPendingChanges() && Pontal->GetPendingChangeList()->GetCount() == 0; }))
        << Trail(kemba);

    const int kembaLabelId = Column(kembaSpec, "cAIConfig-AI-Name");
    const int gelvoLabelId = Column(gelvoSpec, "ceai-Alpha-Label");
    EXPECT_TRUE(WrittenInsideLock(kembaDevice.Log, kembaLabelId));
    EXPECT_TRUE(WrittenInsideLock(gelvoDevice.Log, gelvoLabelId));
    EXPECT_TRUE(WrittenInsideLock(FyrnaDevice->Log, kFyrnaAnalogLabelId));
    // The anchors match whole log entries, so that "Write 12" does not also pick up "Write 123".
    // The exact list that follows allows a single Open and Update, with the output written once,
    // after them.
    const QStringList kembaSteps = kembaDevice.Log.filter(
        QRegularExpression(QStringLiteral("^(Open|Write %1|Update|Write %2)$").arg(kembaLabelId).arg(kembaControl)));
    EXPECT_EQ(kembaSteps, (QStringList{"Open", QStringLiteral("Write %1").arg(kembaLabelId), "Update",
                                       QStringLiteral("Write %1").arg(kembaControl)}));
    EXPECT_EQ(kembaDevice.Cell(kembaLabelId, 1), RyndoText("Diesel"));
    EXPECT_EQ(gelvoDevice.Cell(gelvoLabelId, 1), RyndoText("Generator"));
    EXPECT_EQ(FyrnaDevice->Cell(kFyrnaAnalogLabelId, 1), FyrnaText("Grid"));
    EXPECT_EQ(output.GetIntegerValue(), 6);

    // The configuration-change events of the labels carry their channels' groups.
    const QString select = QStringLiteral(
        "SELECT e.RpsID || ' ' || e.GroupId || ' ' || c.NewValue FROM EventLog e JOIN ConfigChange c ON c.EventID = e.EventID "
        "ORDER BY e.RpsID, c.NewValue");
    // The Kemba's label is expected with group 4, where its input was moved above, not with group
    // 2, where it began.
    const QStringList expected = {f + " 2 Grid", k + " 4 Diesel", gv + " 1 Generator"};
    QStringList rows;
    // The events may reach the database late, so the query is repeated until all three are there.
    // The result is not asserted here, because the loop below names each row that is missing.
    // Other events in the log are allowed.
    RunUntil([&] {
        rows = Rows(select);
        return std::all_of(expected.cbegin(), expected.cend(), [&](const QString& row) { return rows.contains(row); });
    });
    for (const QString& row : expected)
        EXPECT_TRUE(rows.contains(row)) << rows.join(" | ").toStdString();

    // A release change replaces the member: its channels leave with the old object and return when
    // the controller is release 4 again and the new object registers.
    const auto restartAs = [&](int configVersion) {
        // The new version is set before the connection is dropped, so that the next connection
        // meets it. Communication is enabled again only once Stopping has cleared, and the device
        // is looked up each time because the object may have been replaced.
        FyrnaDevice->SetInterfaceVersions(configVersion, 106);
        Listed(FyrnaId).DisableComms();
        ASSERT_TRUE(RunUntil([&] { return !Listed(FyrnaId).Stopping; }, [&] { Timers.Fire(1000); }));
        Listed(FyrnaId).EnableComms();
    };
    // Each channel name contains this text once. The CT at the end keeps device 1 from being
    // counted for device 11, as "R1CT" does not occur in "R11CT".
    const int fyrnaChannels = static_cast<int>(GroupsText().count("R" + f + "CT"));
    restartAs(130);
    // Waits only for the new class, unlike Settle, which would also need every member to be idle.
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<TFyrnar3*>(&Listed(FyrnaId)) != nullptr; }, [&] { Timers.Fire(1000); }))
        << FyrnaDevice->Log.join(" | ").toStdString();
    EXPECT_TRUE(Pontal->IsMember(Listed(FyrnaId)));
    EXPECT_FALSE(GroupsText().contains("R" + f + "CT")) << GroupsText().toStdString();
    restartAs(203);
    ASSERT_TRUE(Settle([&] { return dynamic_cast<TFyrnar4*>(&Listed(FyrnaId)) && Listed(FyrnaId).Registered; }))
        << FyrnaDevice->Log.join(" | ").toStdString();
    // The count matches the one taken before the release change, so no channel was lost or entered
    // twice. Three members in the next check mean that the new object took the old one's place and
    // was not added beside it.
    EXPECT_EQ(GroupsText().count("R" + f + "CT"), fyrnaChannels) << GroupsText().toStdString();
    EXPECT_EQ(Pontal->GetMemberCount(), 3);
}

}  // namespace
}  // namespace ovd::test
