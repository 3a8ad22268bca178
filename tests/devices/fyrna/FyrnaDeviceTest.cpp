// The Fyrna device of the program's own classes without a line: release selection and
// replacement, interface refusals, registration, the stored form, the polling manager's decisions
// and the system elements over the project's interface files.

#include "FyrnaWorld.h"

#include "core/Reader.h"
#include "devices/fyrna/FyrnaAnalogStateTable.h"
#include "devices/fyrna/FyrnaLogElements.h"
#include "devices/fyrna/FyrnaSystemAnalogs.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "mib/EditableMibObject.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace ovd::test {
namespace {

// Adds nothing to the shared world; it gives these tests a suite of their own.
class FyrnaDevice : public FyrnaWorld {};

TEST_F(FyrnaDevice, TheConfigurationVersionSelectsTheReleaseClass)
{
    struct TCase {
        int ConfigVersion;
        int Variant;
        const std::type_info& Class;
    };
    // The values sit on both sides of each boundary: 60 alone selects release 2, 61 to 88 fall
    // back to the first class, 89 to 182 are release 3, and from 183 on it is release 4.
    const TCase cases[] = {
        {0, 0, typeid(TFyrna)},      {59, 0, typeid(TFyrna)},     {60, 1, typeid(TFyrnar2)},
        {61, 0, typeid(TFyrna)},     {88, 0, typeid(TFyrna)},     {89, 2, typeid(TFyrnar3)},
        {182, 2, typeid(TFyrnar3)},  {183, 3, typeid(TFyrnar4)},  {500, 3, typeid(TFyrnar4)},
    };
    for (const TCase& c : cases) {
        const std::unique_ptr<TFyrnaIdentity> identity = Identity(c.ConfigVersion, 38);
        EXPECT_EQ(identity->Variant(), c.Variant) << c.ConfigVersion;
        std::unique_ptr<TRps> rps = CreateRpsForIdentity(*identity);
        ASSERT_TRUE(rps) << c.ConfigVersion;
        // typeid on the dereferenced pointer gives the object's actual class, so a base class
        // returned in place of the right release would be noticed.
        EXPECT_EQ(typeid(*rps), c.Class) << c.ConfigVersion;
    }
}

// Follows a device through a change of release class: settings, log switches and polling manager
// pass to the new object under the same id, while the old one outlives the call that replaced it.
TEST_F(FyrnaDevice, AnotherReleaseReplacesTheObjectWhichIsFreedLater)
{
    TFyrna& old = AddFyrna();
    const int id = old.RpsId;
    old.CommsSettings->ExpectedSerialNumber = QStringLiteral("FY-0001");
    TRecordingObserver observer;
    old.AddObserver(&observer);
    bool oldGone = false;
    observer.OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_RPS_DESTROYED)
            oldGone = true;
    };
    // Kept as a bare address to show that the same manager is handed over and not made anew.
    TPollingManager* manager = old.PollingManager.get();
    // The log switches away from their defaults.
    old.DataLog->EnableAutomatic();
    old.DataLog->ClearLocalLogging();
    old.EventLog->EnableAutomatic();

    // Configuration version 200 needs another class, so after this call the list holds a different
    // object and old survives just until the deferred deletion below.
    old.ApplyIdentity(*Identity(200, 106));

    TFyrna& next = Listed(id);
    EXPECT_EQ(typeid(next), typeid(TFyrnar4));
    EXPECT_EQ(next.PollingManager.get(), manager);
    // The manager's back pointer must follow the move; left alone, it would point at the object
    // about to be freed.
    EXPECT_EQ(Manager(next).Rps, &next);
    EXPECT_EQ(next.CommsSettings->ExpectedSerialNumber, QStringLiteral("FY-0001"));
    EXPECT_NE(next.ConfigSpec, nullptr);
    EXPECT_NE(next.System, nullptr);
    EXPECT_EQ(observer.Messages.front(), WM_RPS_REPLACED);
    EXPECT_TRUE(next.DataLog->IsAutomatic());
    EXPECT_FALSE(next.DataLog->LocalLogging);
    EXPECT_TRUE(next.EventLog->IsAutomatic());
    // Still there after its own ApplyIdentity returned; gone after the event loop's turn.
    EXPECT_FALSE(oldGone);
    // Qt handles deferred deletions in a running event loop, which a test does not have, so they
    // are sent explicitly here. The reference old must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldGone);
    // The new object's elements bind at the next identity.
    next.SerialNumberReceived(QStringLiteral("FY-0001"));
    EXPECT_NE(next.Voltages->Object(TFyrnaVoltages::voSystemVoltage), nullptr);
}

TEST_F(FyrnaDevice, MissingInterfaceFilesRefuseTheDeviceNamingTheFilesAndWhereTheyWereLookedFor)
{
    struct TCase {
        int ConfigVersion;
        int RealTimeVersion;
        QString Text;
    };
    const QString folder = GetAppConfig().GetDataPath();
    // Each version is absent in one case and both in the third: configuration 55 and real-time 77
    // are not installed, 50 and 38 are. The wording changes with one file or two.
    const TCase cases[] = {
        {55, 38, "The interface file Fyrna-CONFIG-MIB-55 for the Fyrna's configuration interface version 55 is not "
                 "installed in " + folder + "."},
        {50, 77, "The interface file Fyrna-RTDB-MIB-77 for the Fyrna's real-time interface version 77 is not installed "
                 "in " + folder + "."},
        {55, 77, "The interface files Fyrna-CONFIG-MIB-55 and Fyrna-RTDB-MIB-77 for the Fyrna's configuration and "
                 "real-time interface versions 55 and 77 are not installed in " + folder + "."},
    };
    TFyrna& rps = AddFyrna();
    for (const TCase& c : cases) {
        // Caught by hand because the exact text is compared, which a plain check for the exception
        // type could not do.
        try {
            rps.ApplyIdentity(*Identity(c.ConfigVersion, c.RealTimeVersion));
            ADD_FAILURE() << c.Text.toStdString();
        } catch (const EDontLikeThoseMibObjects& e) {
            EXPECT_EQ(e.Text(), c.Text);
        }
        // Holds in the second case too, where the configuration file is there: a refusal leaves no
        // half-bound device behind.
        EXPECT_EQ(rps.ConfigSpec, nullptr);
    }
}

TEST_F(FyrnaDevice, AnUnreadableInterfaceIsARefusalCutAtItsFirstNul)
{
    QFile file(Dir() + QStringLiteral("/Fyrna-RTDB-MIB-39.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The root element is never closed, so the text is not well-formed XML; the file exists, and
    // the refusal is therefore not the one for a missing file.
    file.write("<Fyrna-RTDB-MIB format=\"9\" version=\"39.0\"><Types><Type name=\"x\"><Opaque/></Type></Types>");
    file.close();
    TFyrna& rps = AddFyrna();
    // Configuration version 50 is installed, which leaves the real-time file as the cause.
    EXPECT_THROW(rps.ApplyIdentity(*Identity(50, 39)), EDontLikeThoseMibObjects);
    EXPECT_EQ(rps.RealTimeSpec, nullptr);
}

TEST_F(FyrnaDevice, IdentityChecksOfEverySession)
{
    TFyrna& rps = Bound(60, 39);
    rps.Registered = true;
    EXPECT_NO_THROW(rps.VerifyIdentity(QStringLiteral("FY-0001"), 60, 39));
    // Another serial number is a refusal but leaves the registration alone; a changed interface
    // version, tested next, raises a different exception and clears it.
    EXPECT_THROW(rps.VerifyIdentity(QStringLiteral("FY-0002"), 60, 39), EDontLikeThoseMibObjects);
    EXPECT_TRUE(rps.Registered);
    EXPECT_THROW(rps.VerifyIdentity(QStringLiteral("FY-0001"), 60, 38), ERPSInterfaceVersionsHaveChanged);
    EXPECT_FALSE(rps.Registered);
    // A changed version in the same release unregisters the device.
    rps.Registered = true;
    // The configuration version stays 60, so the class stays the same and rps remains a valid
    // reference.
    rps.ApplyIdentity(*Identity(60, 38));
    EXPECT_FALSE(rps.Registered);
    EXPECT_EQ(rps.GetRealTimeVersion(), 38);
}

TEST_F(FyrnaDevice, RegistrationWritesOnlyWhatChanged)
{
    TFyrna& rps = Bound(50, 38);
    rps.MarkRegistered();
    // The first registration stores the serial number and then both versions, configuration before
    // real-time.
    EXPECT_EQ(Store.Writes, (QStringList{"serial FY-0001", "version 50-38"}));
    Store.Writes.clear();
    // The same serial number and versions come in again, so nothing needs storing.
    rps.SerialNumberReceived(QStringLiteral("FY-0001"));
    rps.MarkRegistered();
    EXPECT_TRUE(Store.Writes.isEmpty()) << Store.Writes.join(", ").toStdString();
}

TEST_F(FyrnaDevice, AnExpectedSerialOfAnotherEnabledFyrnaIsRefusedWithABox)
{
    TFyrna& first = AddFyrna();
    first.CommsSettings->ExpectedSerialNumber = QStringLiteral("FY-0001");
    GetRpsList().SerialNumberChanged(first);  // as the properties dialog's store does
    first.CommsEnabled = true;
    TFyrna& second = AddFyrna();
    std::unique_ptr<TRpsProperties> props = second.GetProperties();
    // The second device asks for communications under the serial number the first already uses.
    // Both must be enabled for the clash to count, as the last check shows.
    props->CommsEnabled = true;
    props->CommsSettings.SerialNumber = QStringLiteral("FY-0001");
    EXPECT_FALSE(second.ValidateProperties(*props));
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Information);
    EXPECT_EQ(Messages.Entries[0].Text, QStringLiteral("The CPU serial number must be unique among RPSs with communications enabled."));
    props->CommsEnabled = false;
    EXPECT_TRUE(second.ValidateProperties(*props));
}

TEST_F(FyrnaDevice, TheListFileGivesBackEqualDevicesAndReplacesRasSettings)
{
    TFyrna& plain = AddFyrna();
    plain.Name = QStringLiteral("North");
    // Both switches away from their defaults.
    plain.DataLog->ClearLocalLogging();
    plain.EventLog->EnableAutomatic();
    TFyrna& ras = AddFyrna();
    ras.CommsSettings->LinkType = ltRas;
    ras.CommsSettings->ExpectedSerialNumber = QStringLiteral("FY-0009");
    ras.CommsEnabled = true;
    // Ids are written with the list, so this one still finds the device after the reload.
    const int rasId = ras.RpsId;
    GetRpsList().SaveToFile();
    ResetRpsList();
    GetRpsList().LoadFromFile();

    ASSERT_EQ(GetRpsList().GetCount(), 2);
    // The cast to a reference throws if the first entry came back as another class, so the test
    // cannot go on with the wrong object.
    TFyrna& back = dynamic_cast<TFyrna&>(*GetRpsList().GetRps(0));
    EXPECT_EQ(back.Name, QStringLiteral("North"));
    EXPECT_FALSE(back.DataLog->LocalLogging);
    EXPECT_TRUE(back.EventLog->IsAutomatic());
    // The log elements read with the device are not made twice.
    int logElements = 0;
    for (TRpsElement* element : back.Elements)
        logElements += dynamic_cast<TFyrnaLogElement*>(element) ? 1 : 0;
    // One data log and one event log. Creating them both in the constructor and from the file
    // would give four.
    EXPECT_EQ(logElements, 2);
    TFyrna& rasBack = Listed(rasId);
    // A device stored with a RAS link comes back disabled and with another link type, yet keeps
    // its expected serial number.
    EXPECT_FALSE(rasBack.CommsEnabled);
    EXPECT_NE(rasBack.CommsSettings->LinkType, ltRas);
    EXPECT_EQ(rasBack.CommsSettings->ExpectedSerialNumber, QStringLiteral("FY-0009"));
}

TEST_F(FyrnaDevice, TheStoredCrcIsAFlagOfItsOwnSoMinusOneIsAValue)
{
    TFyrna& rps = Bound(60, 39);
    TFyrnaPollingManager& manager = Manager(rps);
    manager.ConfigCrcObject->SetIntegerValue(-1);
    // Nothing has been stored yet, so even -1 counts as changed. If -1 itself marked the empty
    // state, this would report no change.
    EXPECT_TRUE(manager.hasConfigCrcChanged());
    // Takes the current value as the stored one; the next comparison is made against it.
    manager.resetConfigCrcValue();
    EXPECT_FALSE(manager.hasConfigCrcChanged());
    manager.ConfigCrcObject->SetIntegerValue(7);
    EXPECT_TRUE(manager.hasConfigCrcChanged());
    // A reload forgets the stored CRC.
    rps.RebuildMibObjects();
    // Reached through the manager again, because the rebuild replaces the objects and an older
    // pointer could not be relied on.
    manager.ConfigCrcObject->SetIntegerValue(-1);
    EXPECT_FALSE(manager.HasStoredCrc());
    EXPECT_TRUE(manager.hasConfigCrcChanged());
}

TEST_F(FyrnaDevice, CommsEnableZeroRefusesTheDeviceAndAnInterfaceWithoutItPasses)
{
    TFyrna& rps = Bound(60, 39);
    TFyrnaPollingManager& manager = Manager(rps);
    ASSERT_EQ(manager.CommsEnableList->Count(), 1);
    // 0 means the option is off and makes the check throw; with 1 it passes.
    manager.CommsEnableObject->SetIntegerValue(0);
    try {
        manager.CheckCommsEnabled();
        ADD_FAILURE();
    } catch (const EDontLikeThoseMibObjects& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("The remote communications option has not been enabled on this RPS."));
    }
    manager.CommsEnableObject->SetIntegerValue(1);
    EXPECT_NO_THROW(manager.CheckCommsEnabled());

    // Interface 50-38 has no such object, so the list is empty and the check has nothing to
    // refuse.
    TFyrnaPollingManager& without = Manager(Bound(50, 38));
    EXPECT_EQ(without.CommsEnableList->Count(), 0);
    EXPECT_NO_THROW(without.CheckCommsEnabled());
}

TEST_F(FyrnaDevice, ADialInMakesTheNextAlarmPollClearTheDialOutReport)
{
    TFyrna& rps = Bound(60, 39);
    TFyrnaPollingManager& manager = Manager(rps);
    // Without a dial-in there is no flag object, and the alarm poll has nothing extra to write.
    EXPECT_FALSE(manager.GetAlarmReportFlagObject());
    rps.ConnectUsing(*rps.CommsSettings);
    std::unique_ptr<TMibObject> flag = manager.GetAlarmReportFlagObject();
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->GetSpec()->ComponentName.compare(QStringLiteral("rac-Report-Dial-Out"), Qt::CaseInsensitive), 0);
    // The object comes with its value already set to 2, ready to be written.
    EXPECT_EQ(flag->GetIntegerValue(), 2);
}

TEST_F(FyrnaDevice, PollEventsAreAvailableBeforeRegistrationAndChangedAfter)
{
    TFyrna& rps = Bound(120, 39);
    TFyrnaPollingManager& manager = Manager(rps);
    TFyrnaSystemAnalogs& analogs = *rps.SystemAnalogs;
    // The value goes in through the voltages element and must come out through the analogues,
    // which copy it when the real-time poll is reported.
    rps.Voltages->Object(TFyrnaVoltages::voSystemVoltage)->SetRealValue(50);
    manager.RealTime2Polled();
    EXPECT_FLOAT_EQ(analogs.Value(TFyrnaSystemAnalogs::avSystemVoltage)->GetRealValue(), 50);
    EXPECT_GE(rps.GetRealTimeDataAge(), 0);
    // Refreshed in this cycle: a second real-time read in the same alarm cycle copies nothing.
    rps.Voltages->Object(TFyrnaVoltages::voSystemVoltage)->SetRealValue(51);
    rps.Registered = true;
    manager.RealTime2Polled();
    EXPECT_FLOAT_EQ(analogs.Value(TFyrnaSystemAnalogs::avSystemVoltage)->GetRealValue(), 50);
    // A new alarm cycle clears the refreshed mark, so the next real-time poll copies again and 51
    // replaces 50.
    manager.AlarmStatePolled();
    manager.RealTime2Polled();
    EXPECT_FLOAT_EQ(analogs.Value(TFyrnaSystemAnalogs::avSystemVoltage)->GetRealValue(), 51);
}

// Counts the poll events it hears; removes another element from the device at its first.
class TCountingElement : public TFyrnaElement {
public:
    using TFyrnaElement::TFyrnaElement;
    void AlarmStateAvailable() override
    {
        ++Heard;
        if (Remove) {
            // The pointer is cleared after use, so the removal happens once, in the middle of the
            // event being delivered.
            Rps().RemoveElement(Remove);
            Remove = nullptr;
        }
    }
    int Heard = 0;
    TRpsElement* Remove = nullptr;
};

TEST_F(FyrnaDevice, PollEventsReachTheElementsOfTheMomentAddedOrRemoved)
{
    TFyrna& rps = Bound(120, 39);
    TFyrnaPollingManager& manager = Manager(rps);
    // Both elements live on the stack while the device does not, so each must be out of its list
    // before the test returns: the second is removed by the first, the first by the test itself.
    TCountingElement first(rps);
    TCountingElement second(rps);
    rps.AddElement(&first);
    manager.AlarmStatePolled();
    rps.AddElement(&second);
    manager.AlarmStatePolled();
    EXPECT_EQ(first.Heard, 2);
    EXPECT_EQ(second.Heard, 1);
    // A hook that removes an element: that event still reaches it, the next does not.
    first.Remove = &second;
    manager.AlarmStatePolled();
    manager.AlarmStatePolled();
    // The first heard all four events. The second heard its first one and the one during which it
    // was removed, which makes 2.
    EXPECT_EQ(first.Heard, 4);
    EXPECT_EQ(second.Heard, 2);
    rps.RemoveElement(&first);
    manager.AlarmStatePolled();
    EXPECT_EQ(first.Heard, 4);
}

TEST_F(FyrnaDevice, ThePackedAnaloguesAreSevenBigEndianSinglesAndAShortValueIsNotDecoded)
{
    TFyrna& rps = Bound(200, 106);
    TFyrnaSystemAnalogs& analogs = *rps.SystemAnalogs;
    ASSERT_NE(analogs.PackedObject(), nullptr);
    // Seven four-byte singles, 28 bytes in all, in the order in which the values are expected
    // below.
    QByteArray packed;
    for (float v : {53.5f, 20.f, -2.f, 25.f, 230.f, 2.f, 1.f})
        packed += Single(v);
    analogs.PackedObject()->SetRawValue(packed.constData(), static_cast<int>(packed.size()));
    analogs.UpdateFromAlarmPoll();
    const float expected[] = {53.5f, 20, -2, 25, 230, 2, 1};
    for (int i = 0; i < TFyrnaSystemAnalogs::avCount; ++i)
        EXPECT_FLOAT_EQ(analogs.Value(static_cast<TFyrnaSystemAnalogs::TValue>(i))->GetRealValue(), expected[i]) << i;
    // Load current plus battery current: 20 + (-2) = 18.
    EXPECT_FLOAT_EQ(analogs.GetRectifierCurrent(), 18);
    EXPECT_TRUE(analogs.RefreshedInCycle());

    // Six singles and three bytes are 27, one short of a full set. The leading 1 would show up as
    // the system voltage if a partial value were decoded, but 53.5 stays.
    const QByteArray shorter = Single(1).repeated(6) + QByteArray(3, '\0');
    analogs.PackedObject()->SetRawValue(shorter.constData(), static_cast<int>(shorter.size()));
    analogs.UpdateFromAlarmPoll();
    EXPECT_FLOAT_EQ(analogs.Value(TFyrnaSystemAnalogs::avSystemVoltage)->GetRealValue(), 53.5f);
    // Interface 60-39 has no packed object, so the pointer is null there.
    EXPECT_FALSE(Bound(60, 39).SystemAnalogs->PackedObject());
}

TEST_F(FyrnaDevice, ActiveAnalogueStatesNameTheirThresholdOnceAndLeaveWhenInactive)
{
    TFyrna& rps = Bound(120, 39);
    TFyrnaAnalogStateTable& table = *rps.AnalogStateTable;
    ASSERT_EQ(table.GetEntryCount(), 4);
    // The count of states in use: the third one is given status 20 below but lies past it, so it
    // must not become active.
    rps.MibObjects.FindOrCreate(MibObjectClassOf<TMibObject>(), QStringLiteral("cana-Num-Of-Analog-States"), *rps.ConfigSpec)
        ->SetIntegerValue(2);
    // Table cells are numbered from 1, unlike the positions in the active list, which start at 0.
    auto cell = [&](const char* column, int n) {
        return rps.MibObjects.FindOrCreateCell(MibObjectClassOf<TMibObject>(), QLatin1String(column), {n}, *rps.ConfigSpec);
    };
    cell("canas-Status", 1)->SetIntegerValue(20);
    cell("canas-Status", 2)->SetIntegerValue(20);
    cell("canas-Status", 3)->SetIntegerValue(20);  // beyond the count
    cell("canas-Alpha-Label", 2)->SetStringValue(QStringLiteral("Mains"));
    rps.Config2Changed();
    // Repeated on purpose: building the names a second time must not add the number and label
    // again.
    rps.Config2Changed();
    ASSERT_EQ(table.GetActiveCount(), 2);
    // Position 1 in the active list is state number 2, the one given the label.
    auto& threshold = dynamic_cast<TEditableMibObject&>(*table.GetActiveEntry(1).NominalThreshold);
    EXPECT_TRUE(threshold.GetVariableName().endsWith(QStringLiteral("[2] Mains"))) << threshold.GetVariableName().toStdString();
    EXPECT_EQ(threshold.GetVariableName().count(QStringLiteral("[2]")), 1);
    cell("canas-Status", 1)->SetIntegerValue(0);
    rps.Config2Changed();
    ASSERT_EQ(table.GetActiveCount(), 1);
    // With state 1 inactive, state 2 moves up to position 0 but keeps its own number.
    EXPECT_EQ(table.GetActiveEntry(0).Number, 2);
}

}  // namespace
}  // namespace ovd::test
