// The Mini device base, its element base and its polling manager, driven step by step as the
// enabling and polling states drive them, with a coordinator that records what reaches it.

#include "MiniWorld.h"

#include "devices/mini/MiniDataAgeElement.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "polling/PendingChangeRecord.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using MiniRps = MiniWorld;

// Runs the call and turns its outcome into a string, so a table of cases can compare refusals as
// text. Only EDontLikeThoseMibObjects is caught; any other exception passes through and fails the
// test. The marker "(accepted)" keeps a call that didn't throw apart from a refusal with an empty
// text.
QString RefusalOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EDontLikeThoseMibObjects& e) {
        return e.Text();
    }
    return QStringLiteral("(accepted)");
}

// Each refused version must leave the device without a MIB spec and with identity version 0, which
// is why one device can go through all four cases in a row. The accepted version comes last
// because it changes that state.
TEST_F(MiniRps, AppliesAnInstalledInterfaceAndRefusesOthers)
{
    InstallInterface(6, 4);                                        // a file holding another major version
    WriteFile(Dir() + QStringLiteral("/Belko-MIB-8.xml"), "<Interface");  // not XML at all
    // Version 5 gets a file of its own, so its refusal comes from the Rejected bit set next and
    // not from a missing file. Only version 9 has no file at all.
    InstallInterface(5);
    Rps->Rejected.set(5);
    const QString unsupported =
        QStringLiteral("OvidaneII does not support a Belko of interface version %1, please contact Velmark.");
    const QString missing = QStringLiteral("The interface file Belko-MIB-9 for the Belko's interface version 9 is not "
                                           "installed in %1.")
                                .arg(GetAppConfig().GetDataPath());
    // An empty Refusal means that the exact wording isn't fixed: versions 6 and 8 have a file that
    // can't be used, and the loop then only asks for some readable refusal.
    const struct {
        int Version;
        QString Refusal;
    } cases[] = {
        {9, missing},
        {5, unsupported.arg(5)},
        {6, {}},
        {8, {}},
    };
    for (const auto& c : cases) {
        const QString refusal = RefusalOf([&] { Rps->ApplyIdentity(TRpsIdentity(TMonitorType::Belko, c.Version)); });
        // A readable refusal is neither empty nor the "(accepted)" marker, and holds no NUL
        // character, which would end the text early wherever it is handled as a C string.
        if (c.Refusal.isEmpty())
            EXPECT_FALSE(refusal.isEmpty() || refusal == "(accepted)" || refusal.contains(QChar(0))) << c.Version;
        else
            EXPECT_EQ(refusal, c.Refusal);
        // A refusal must come before anything is assigned: a device left with half an identity
        // would be polled with the wrong objects.
        EXPECT_EQ(Rps->MibSpec, nullptr) << c.Version;
        EXPECT_EQ(Rps->Identity->Version, 0) << c.Version;
    }

    // Set by hand, so that the false expected below can only come from ApplyIdentity: taking on a
    // different version ends the registration made under the old one.
    Rps->Registered = true;
    Rps->ApplyIdentity(TRpsIdentity(TMonitorType::Belko, kMiniVersion));
    ASSERT_NE(Rps->MibSpec, nullptr);
    EXPECT_EQ(Rps->MibSpec->MajorVersion, kMiniVersion);
    EXPECT_EQ(Rps->Identity->Version, kMiniVersion);
    EXPECT_FALSE(Rps->Registered);
    EXPECT_EQ(Rps->Manager().GetInterfaceMajorVersion(), 4);
    EXPECT_EQ(Rps->Manager().GetInterfaceMinorVersion(), 2);

    // The same version again leaves the registration alone.
    Rps->Registered = true;
    Rps->ApplyIdentity(TRpsIdentity(TMonitorType::Belko, kMiniVersion));
    EXPECT_TRUE(Rps->Registered);
}

// Objects are shared by name and counted by reference. Five requests are made here, but MibObjects
// counts objects and not requests: Float-Voltage, Boost-Voltage and one Rect-Voltage cell make 3.
TEST_F(MiniRps, SharesOneObjectPerNameForConfigurationAndRealTime)
{
    Rps->ApplyIdentity(TRpsIdentity(TMonitorType::Belko, kMiniVersion));
    TMibObject* config = Rps->GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cid-Float-Voltage"));
    TMibObject* realTime = Rps->GetRealTimeMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cid-Float-Voltage"));
    EXPECT_EQ(config, realTime);
    EXPECT_NE(config, Rps->GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cid-Boost-Voltage")));
    // The last argument says how many of the indexes count. With {2, 9} and 1 only the 2 is used,
    // so this is the same cell as {2} with 1, and its instance name ends in ".2".
    TMibObject* cell = Rps->GetTableMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cid-Rect-Voltage"), {2, 9}, 1);
    EXPECT_EQ(cell, Rps->GetRealTimeTableMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cid-Rect-Voltage"), {2}, 1));
    EXPECT_EQ(cell->GetInstanceName().section('.', -1), "2");
    EXPECT_EQ(Rps->MibObjects.Count(), 3);

    // Freed with its last reference only.
    Rps->ReleaseMibObject(realTime);
    // Release takes the caller's pointer by reference and sets it to null, even while another
    // reference keeps the object alive. The config pointer still refers to the living object, so
    // the count stays at 3.
    EXPECT_EQ(realTime, nullptr);
    EXPECT_EQ(Rps->MibObjects.Count(), 3);
    // The second of the two references to Float-Voltage: now the object goes and the count falls
    // from 3 to 2.
    Rps->ReleaseMibObject(config);
    EXPECT_EQ(Rps->MibObjects.Count(), 2);
}

// A poll list must never keep an object the device freed (as a rule object the pending-change
// writer registered for polling and no element unregisters): the next poll would read freed memory.
TEST_F(MiniRps, AnObjectFreedLeavesThePollListsThatStillCountIt)
{
    Rps->ApplyIdentity(TRpsIdentity(TMonitorType::Belko, kMiniVersion));
    TMibObject* kept = Rps->GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cid-Boost-Voltage"));
    TMibObject* freed = Rps->GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cid-Float-Voltage"));
    TMiniPollingManager& m = Rps->Manager();
    // The same object is registered twice in one list and once more in another list below, so
    // removing just the first entry found would leave a dangling pointer behind.
    for (TMibObject* obj : {kept, freed, freed})
        Rps->RegisterPolledObject(kPollConfig2, obj);
    Rps->RegisterPolledObject(kPollRealTime1, freed);
    // Registrations are not references: one GetMibObject was made for this object, so this one
    // release frees it although three list entries still name it. All three must go, which leaves
    // only the kept object in configuration group 2.
    Rps->ReleaseMibObject(freed);
    EXPECT_EQ(m.Config2List->Count(), 1);
    EXPECT_EQ(m.Config2List->GetMibObject(0), kept);
    EXPECT_EQ(m.RealTime1List->Count(), 0);
    // The orderly way round: the object leaves its list first and is released afterwards, while
    // the pointer is still valid for the lookup.
    Rps->UnregisterPolledObject(kPollConfig2, kept);
    EXPECT_EQ(m.Config2List->Count(), 0);
    Rps->ReleaseMibObject(kept);
}

// Creating an object through the element's factories also registers it for polling. Both the plain
// and the editable configuration object land in group 2; group 1 stays empty until an element asks
// for it explicitly.
TEST_F(MiniRps, ElementFactoriesRegisterConfigurationInGroupTwoOnly)
{
    Enable(QStringLiteral("BK-1"));
    TTestMiniElement& e = Rps->Element();
    TMiniPollingManager& m = Rps->Manager();
    EXPECT_EQ(m.Config2List->Count(), 2);
    EXPECT_EQ(m.Config1List->Count(), 0);
    EXPECT_EQ(m.RealTime1List->Count(), 1);
    EXPECT_EQ(m.RealTime2List->Count(), 1);
    // FindMibObject reports the position through this variable. Only its result matters here, as
    // the order within a list isn't fixed by this test.
    int index = -1;
    EXPECT_TRUE(m.Config2List->FindMibObject(*e.Config, index));
    EXPECT_TRUE(m.Config2List->FindMibObject(*e.Editable, index));
    EXPECT_TRUE(m.RealTime2List->FindMibObject(*e.Output, index));

    // The element holds the editable object through a base pointer. It must really be a
    // TEditableMibObject, know its device, and be listed with the pending-change writer as the
    // only editable object.
    auto* editable = dynamic_cast<TEditableMibObject*>(e.Editable);
    ASSERT_NE(editable, nullptr);
    EXPECT_EQ(editable->GetRps(), Rps.get());
    const TMibObjectList& editables = Rps->PendingChangeElement->Writer.EditableList;
    ASSERT_EQ(editables.Count(), 1);
    EXPECT_EQ(editables.GetMibObject(0), editable);

    // The helpers reach the lists of their kinds.
    e.RegisterConfig1Object(e.Config);
    // One object may be in several lists at once. Config joins group 1 while still in group 2, and
    // Output joins real-time group 1 while still in group 2, taking that count from 1 to 2. The
    // two calls to unregister then bring real-time group 1 back to 1 and configuration group 2
    // from 2 to 1.
    e.RegisterRealTime1Object(e.Output);
    EXPECT_EQ(m.Config1List->Count(), 1);
    EXPECT_EQ(m.RealTime1List->Count(), 2);
    e.UnregisterRealTime1Object(e.Output);
    e.UnregisterConfig2Object(e.Config);
    EXPECT_EQ(m.RealTime1List->Count(), 1);
    EXPECT_EQ(m.Config2List->Count(), 1);

    // Releasing a null pointer has to be harmless, so that an element can release an object it
    // never obtained.
    TMibObject* none = nullptr;
    e.ReleaseMibObject(none);
    // Names are matched without regard to case, and an item the interface doesn't have gives false
    // instead of an exception.
    EXPECT_TRUE(e.HasMibObject(QStringLiteral("CID-float-voltage")));
    EXPECT_FALSE(e.HasMibObject(QStringLiteral("cid-Equalise-Voltage")));
    // A reference into the device's own spec, so the edits below take effect at once. With its
    // access unspecified the item's value is taken from the spec's default, here 3.
    TMibObjectSpec& count = Rps->MibSpec->GetItemSpec(QStringLiteral("cid-Rect-Count"));
    count.Access = TMibAccess::maUnspecified;
    count.DefaultValue = 3;
    EXPECT_EQ(e.GetSpecIntegerValue(QStringLiteral("cid-Rect-Count")), 3);
}

// The store remembers BK-0 while the device answers BK-1. An unregistered device accepts the
// difference: the stored serial number is kept as the last registered one, and the one just read
// becomes the expected one for later sessions.
TEST_F(MiniRps, EnablingAnUnregisteredDeviceRebuildsItsObjects)
{
    Store.Stored[Rps->RpsId] = QStringLiteral("BK-0");
    Enable(QStringLiteral("BK-1"));
    // Building the objects announces only the MIB spec. The hooks for data stay silent until a
    // data poll has filled the objects.
    EXPECT_EQ(Rps->Log, (QStringList{"e.MibSpecAvailable"}));
    EXPECT_EQ(Rps->LastRegisteredCpuSerial, "BK-0");
    EXPECT_EQ(Rps->LastSerialNumber, "BK-1");
    EXPECT_EQ(Rps->CommsSettings->ExpectedSerialNumber, "BK-1");
    TMiniPollingManager& m = Rps->Manager();
    EXPECT_NE(m.ConfigCrcObject, nullptr);
    // A stored value of -1 means that no CRC is known yet, so the configuration counts as changed
    // whatever the device reports.
    EXPECT_EQ(m.StoredConfigCrc, -1);
    EXPECT_TRUE(m.hasConfigCrcChanged());
    // Every later session reads the serial number and the protocol version in one request.
    EXPECT_EQ(m.SerialNumberList->Count(), 2);
    int index = -1;
    EXPECT_TRUE(m.SerialNumberList->FindMibObject(*m.ProtocolVersionObject, index));
    EXPECT_TRUE(m.SerialNumberList->FindMibObject(*m.SerialNumberObject, index));
    EXPECT_TRUE(Rps->Enabled);

    // Enabled again: the serial-number list holds the new serial-number object alone until then.
    m.ProtocolVersionObject->SetIntegerValue(kMiniVersion);
    m.MibVersionsPolled();
    EXPECT_EQ(m.SerialNumberList->Count(), 1);
    EXPECT_TRUE(m.SerialNumberList->FindMibObject(*m.SerialNumberObject, index));
}

// Version 9 has no interface file, so MibVersionsPolled throws. By then the serial-number object
// and its list entries of the session before are gone, and no new ones are made. Reading the
// serial number must cope with the null object: it gives an empty string, which SerialNumberPolled
// refuses in its turn.
TEST_F(MiniRps, ARefusedInterfaceLeavesNoSerialNumberToRead)
{
    Enable(QStringLiteral("BK-1"));
    TMiniPollingManager& m = Rps->Manager();
    m.ProtocolVersionObject->SetIntegerValue(9);
    EXPECT_THROW(m.MibVersionsPolled(), EDontLikeThoseMibObjects);
    EXPECT_EQ(m.SerialNumberList->Count(), 0);
    EXPECT_EQ(m.SerialNumberObject, nullptr);
    EXPECT_EQ(m.GetCpuSerialNumber(), QString());
    EXPECT_EQ(RefusalOf([&] { m.SerialNumberPolled(); }), "The serial number of this RPS is empty.");
}

TEST_F(MiniRps, ARegisteredDeviceEnabledAgainWithItsSerialKeepsObjectsAndCrc)
{
    Enable(QStringLiteral("BK-1"));
    // Set before the data poll, because the poll stores the CRC it finds. The later comparison
    // with 0x1234 shows that enabling again kept the stored value instead of putting it back to
    // -1.
    Rps->Manager().ConfigCrcObject->SetIntegerValue(0x1234);
    DataPoll();
    ASSERT_TRUE(Rps->Registered);
    // The addresses are kept to be compared after the second enabling. Elements hold such
    // pointers, so a device that skips the rebuild must leave every object where it is.
    TMibObject* config = Rps->Element().Config;
    TMibObject* crc = Rps->Manager().ConfigCrcObject;
    Rps->Log.clear();

    Enable(QStringLiteral("BK-1"));
    EXPECT_TRUE(Rps->Log.isEmpty());
    EXPECT_EQ(Rps->Element().Config, config);
    EXPECT_EQ(Rps->Manager().ConfigCrcObject, crc);
    EXPECT_EQ(Rps->Manager().StoredConfigCrc, 0x1234);
    EXPECT_FALSE(Rps->Manager().hasConfigCrcChanged());
    EXPECT_TRUE(Rps->Registered);

    // Another serial number is refused (the expected one is set now) and changes nothing.
    const QString refusal = RefusalOf([&] { Enable(QStringLiteral("BK-2")); });
    EXPECT_EQ(refusal, "The serial number of this RPS is not the same as the expected serial number.");
}

// The two mismatches end differently. Another serial number means another device: it is refused
// and the registration stays. Another version means the same device with a new interface: a
// separate exception is thrown and the registration is dropped, so that the next enabling rebuilds
// the objects.
TEST_F(MiniRps, CheckIdentityRefusesAnotherSerialAndRestartsOnAnotherVersion)
{
    Enable(QStringLiteral("BK-1"));
    DataPoll();
    TMiniPollingManager& m = Rps->Manager();
    // With nothing changed the check must pass without throwing; this call is the baseline for the
    // two mismatches.
    m.CheckIdentity();

    m.SerialNumberObject->SetStringValue(QStringLiteral("BK-9"));
    EXPECT_EQ(RefusalOf([&] { m.CheckIdentity(); }),
              "The CPU serial number of this RPS is not the same as the expected CPU serial number.");
    EXPECT_TRUE(Rps->Registered);

    // The right serial number is put back first, so that the version is the only difference left.
    m.SerialNumberObject->SetStringValue(QStringLiteral("BK-1"));
    m.ProtocolVersionObject->SetIntegerValue(5);
    // Written out instead of using RefusalOf, because the type of the exception matters here and
    // not just its text.
    try {
        m.CheckIdentity();
        ADD_FAILURE() << "accepted";
    } catch (const ERPSInterfaceVersionsHaveChanged& e) {
        EXPECT_EQ(e.Text(), "The software version of this RPS has changed.");
    }
    EXPECT_FALSE(Rps->Registered);
}

// The registered flag decides which hook a polled group calls. The first poll finds it false,
// calls the Available hooks and ends by registering the device; the second calls the Changed hooks
// and ends with PollComplete. The alarm state and the CRC reset have one hook for both situations.
TEST_F(MiniRps, HooksAreAvailableBeforeRegistrationAndChangedAfter)
{
    Enable(QStringLiteral("BK-1"));
    Rps->Log.clear();
    DataPoll();
    EXPECT_EQ(Rps->Log, (QStringList{"e.AlarmStateAvailable", "e.Config1Available", "e.Config2Available",
                                     "e.ConfigCrcReset", "e.RealTime1Available", "e.RealTime2Available",
                                     "e.RpsRegistered", "LogRealTimeValues"}));
    // Registration stores the serial number under the device's id, here 7.
    EXPECT_EQ(Store.Writes, QStringList{"7 BK-1"});
    EXPECT_GT(Rps->RegisteredTime, 0);
    EXPECT_GE(Rps->GetRealTimeDataAge(), 0);
    // An age of -1 means that no such data has been timed, so 0 remains a valid age for data that
    // has just arrived.
    EXPECT_EQ(Rps->GetAlarmDataAge(), -1);

    TRecordingObserver observer;
    Rps->AddObserver(&observer);
    Rps->Log.clear();
    DataPoll();
    EXPECT_EQ(Rps->Log, (QStringList{"e.AlarmStateAvailable", "e.Config1Changed", "e.Config2Changed",
                                     "e.ConfigCrcReset", "e.RealTime1Changed", "e.RealTime2Changed",
                                     "LogRealTimeValues", "e.PollComplete"}));
    EXPECT_GT(Rps->LastPollTime, 0);
    // However many groups were read, observers get a single message for the whole poll.
    EXPECT_EQ(observer.Messages, std::vector<unsigned>{WM_RPS_CHANGED});
    EXPECT_EQ(Timers.Running(), std::vector<int>{TRpsDataAgeElement::kDataTimerMs});
    // The observer is a local variable, so it has to be removed before it goes out of scope; the
    // device polls and rebuilds again below.
    Rps->RemoveObserver(&observer);

    // Registered again with the same serial number: nothing more is stored.
    Rps->Registered = false;
    DataPoll();
    EXPECT_EQ(Store.Writes, QStringList{"7 BK-1"});

    Rps->Log.clear();
    Rps->NotifyLogsReloaded();
    EXPECT_EQ(Rps->Log, QStringList{"e.LogDatabaseChanged"});

    // A rebuild forgets the data age.
    Rps->Reinitialise();
    EXPECT_EQ(Rps->GetRealTimeDataAge(), -1);
    EXPECT_FALSE(Rps->Registered);
}

// An exception thrown by an element's handler must not leave the polling manager, or it would
// break off the poll. It is reported as one message naming the event, and that name depends on the
// registered flag: Config1Polled reports Config1Available when false and Config1Changed when true.
TEST_F(MiniRps, AHandlersExceptionIsReportedWithItsEventsName)
{
    Enable(QStringLiteral("BK-1"));
    Rps->Element().Throw = true;
    TMiniPollingManager& m = Rps->Manager();
    const struct {
        bool Registered;
        std::function<void()> Poll;
        const char* Name;
    } cases[] = {
        {false, [&] { m.AlarmStatePolled(); }, "FMini.AlarmStateAvailable"},
        {false, [&] { m.Config1Polled(); }, "FMini.Config1Available"},
        {true, [&] { m.Config1Polled(); }, "FMini.Config1Changed"},
        {false, [&] { m.Config2Polled(); }, "FMini.Config2Available"},
        {true, [&] { m.Config2Polled(); }, "FMini.Config2Changed"},
        {false, [&] { m.RealTime1Polled(); }, "FMini.RealTime1Available"},
        {true, [&] { m.RealTime1Polled(); }, "FMini.RealTime1Changed"},
        {false, [&] { m.RealTime2Polled(); }, "FMini.RealTime2Available"},
        {true, [&] { m.RealTime2Polled(); }, "FMini.RealTime2Changed"},
        {false, [&] { m.PollComplete(); }, "FMini.rpsRegistered"},
        {true, [&] { m.PollComplete(); }, "FMini.PollComplete"},
        {true, [&] { m.resetConfigCrcValue(); }, "FMini.resetConfigCrcValue"},
    };
    for (const auto& c : cases) {
        // Set afresh for every case, because the flag selects the event and an earlier case may
        // have changed it.
        Rps->Registered = c.Registered;
        Messages.Entries.clear();
        EXPECT_NO_THROW(c.Poll());
        // An assertion that ends the test, since the next line reads the first entry and there may
        // be none.
        ASSERT_EQ(Messages.Entries.size(), 1u) << c.Name;
        EXPECT_EQ(Messages.Entries[0].Text, QStringLiteral("Unhandled exception, %1, boom.").arg(c.Name));
    }

    // The device's own handler: stopping reports too.
    Rps->Stopping = true;
    Rps->FreePending = false;
    Messages.Entries.clear();
    m.PollingStopped();
    EXPECT_FALSE(Rps->Stopping);
}

// Each request must reach the coordinator once and in order. The handle 77 is the recording
// coordinator's fixed answer, so getting it back shows that the manager passes handles on
// unaltered.
TEST_F(MiniRps, TheManagerForwardsToItsCoordinator)
{
    Enable(QStringLiteral("BK-1"));
    TMiniPollingManager& m = Rps->Manager();
    // Enabling may already have used the coordinator; the log must hold only the calls made from
    // here on.
    CoordinatorLog.clear();
    m.StartPolling();
    m.StopPolling();
    m.PollAlarmsNow();
    m.PollDataNow();
    m.RequestDataPoll();
    EXPECT_EQ(m.AddCommand(nullptr), 77u);
    m.CancelCommand(5);
    // Null before ConnectUsing; after that call the same method gives an object, which the caller
    // owns.
    EXPECT_EQ(m.GetAlarmReportFlagObject(), nullptr);
    m.ConnectUsing(*Rps->CommsSettings);
    EXPECT_EQ(CoordinatorLog, (QStringList{"EnableComms", "DisableComms", "RequestAlarmPoll", "RequestDataPoll",
                                           "RequestBackgroundDataPoll", "AddCommand", "CancelCommand 5",
                                           "IncomingConnection device"}));
    std::unique_ptr<TMibObject> flag = m.GetAlarmReportFlagObject();
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetSpec()->ComponentName, "rid-Alarm-Report");
    EXPECT_EQ(m.GetMonitorType(), TMonitorType::Belko);
}

// The refusal needs three things together: a Gelvo, a comms-enable object, and read-only serial
// access. The first row has all of them, and each later row takes away exactly one.
TEST_F(MiniRps, AGelvoWithReadOnlySerialAccessIsRefused)
{
    const struct {
        bool Gelvo;
        bool HasCommsEnable;
        int Access;
        bool Refused;
    } cases[] = {
        {true, true, kSerialAccessReadOnly, true},
        {true, true, 20, false},
        {true, false, kSerialAccessReadOnly, false},
        {false, true, kSerialAccessReadOnly, false},
    };
    for (const auto& c : cases) {
        Rps->Gelvo = c.Gelvo;
        Rps->HasCommsEnable = c.HasCommsEnable;
        // A registered device with the same serial number would keep its objects. Clearing the
        // flag forces a rebuild, so that the comms-enable object appears or disappears with the
        // HasCommsEnable of this row.
        Rps->Registered = false;
        Enable(QStringLiteral("BK-1"));
        TMiniPollingManager& m = Rps->Manager();
        ASSERT_EQ(m.CommsEnableObject != nullptr, c.HasCommsEnable);
        EXPECT_EQ(m.CommsEnableList->Count(), c.HasCommsEnable ? 1 : 0);
        if (m.CommsEnableObject)
            m.CommsEnableObject->SetIntegerValue(c.Access);
        const QString refusal = RefusalOf([&] { m.CheckCommsEnabled(); });
        EXPECT_EQ(refusal == "OvidaneII doesn't support a Gelvo version 1 with serial access set to read-only.",
                  c.Refused)
            << refusal.toStdString();
    }
}

// The current CRC is compared with the stored one: 0x55 against -1 is a change, none is left once
// 0x55 has been stored, and 0x56 against 0x55 is a change again. Freeing the objects forgets the
// stored value too.
TEST_F(MiniRps, TheConfigurationCrcIsKnownAfterItWasStored)
{
    Enable(QStringLiteral("BK-1"));
    TMiniPollingManager& m = Rps->Manager();
    m.ConfigCrcObject->SetIntegerValue(0x55);
    EXPECT_EQ(m.GetConfigCrc(), 0x55);
    EXPECT_TRUE(m.hasConfigCrcChanged());
    // Despite its name this doesn't clear anything: it stores the CRC just read as the known one.
    m.resetConfigCrcValue();
    EXPECT_FALSE(m.hasConfigCrcChanged());
    m.ConfigCrcObject->SetIntegerValue(0x56);
    EXPECT_TRUE(m.hasConfigCrcChanged());
    m.FreeMibObjects();
    EXPECT_EQ(m.StoredConfigCrc, -1);
    EXPECT_EQ(m.ConfigCrcObject, nullptr);
}

TEST_F(MiniRps, PendingChangesAndRequestsGoThroughTheElementAndTheManager)
{
    // The addresses are compared, as the device must hand out the element's own list and not a
    // copy.
    EXPECT_EQ(Rps->GetPendingChangeList(), &Rps->PendingChangeElement->GetPendingChangeList());
    EXPECT_FALSE(Rps->IsSendingPendingChanges());
    Rps->SendPendingChanges();
    // The device's own two elements come first, in this order, followed by the one the test class
    // adds.
    EXPECT_EQ(Rps->Elements.size(), 3);
    EXPECT_EQ(Rps->Elements[0], Rps->PendingChangeElement.get());
    EXPECT_EQ(Rps->Elements[1], Rps->DataAgeElement.get());
}

// The change of a download the program did not live to end is offered again once the configuration
// has been read, unless the user has changed the object again since: the user's later edit wins.
TEST_F(MiniRps, AnInterruptedDownloadsChangeIsOfferedAgainUnlessTheUserEditedTheObjectSince)
{
    // A free-standing object that belongs to no device. It serves to write the name and the raw
    // value in just the form the record uses.
    std::unique_ptr<TMibObject> recorded =
        GetMibSpecCatalogue().LoadInterface(TMonitorType::Belko, kMiniVersion, false).CreateMibObject(QStringLiteral("cid-Boost-Voltage"));
    recorded->SetIntegerValue(5530);
    struct TCase {
        bool EditedSince;
        int Offered;
    };
    for (const TCase& c : {TCase{false, 5530}, TCase{true, 5540}}) {
        SCOPED_TRACE(c.EditedSince);
        // The device of the case before goes first, so the record is written while no device
        // exists and is found by the new one, which has the same id 7.
        Rps.reset();
        SavePendingChangeRecord({.RpsId = 7,
                                 .Model = MonitorTypeEnumName(TMonitorType::Belko),
                                 .Changes = {{.Name = recorded->GetInstanceName(), .Value = recorded->GetRawValue()}},
                                 .LockTaken = false});
        Rps = std::make_unique<TTestMini>(Services());
        Rps->Initialise();
        Enable(QStringLiteral("BK-1"));
        auto& boost = dynamic_cast<TEditableMibObject&>(*Rps->Element().Editable);
        // The user's edit has to be in place before the data poll, as that is when the record is
        // offered. The device holds 5520, the record says 5530 and the user typed 5540: 5540 must
        // survive. Without the edit, 5530 is offered.
        if (c.EditedSince) {
            boost.SetIntegerValue(5520);
            boost.BeginEdit();
            boost.SetNewIntegerValue(5540);
        }
        DataPoll();
        EXPECT_EQ(boost.GetState(), TEditableItemState::pcsPending);
        EXPECT_EQ(boost.GetNewIntegerValue(), c.Offered);
        // No lock was taken, so nothing is left to do for the record once its change has been
        // dealt with, and its file goes in both cases.
        EXPECT_FALSE(QFile::exists(PendingChangeRecordFileName(7)));
    }
}

// A download the program did not live to see answered after it asked for the update: a change the
// device holds was made, and is logged once instead of offered again. The record kept until the
// lock of before is released no longer names it, so that a program ended again meanwhile does not
// log it twice; a change the device does not hold is offered again and stays in the record.
TEST_F(MiniRps, AnInterruptedDownloadsChangeTheDeviceTookIsLoggedOnceAndNotOffered)
{
    const TMibSpec& spec = GetMibSpecCatalogue().LoadInterface(TMonitorType::Belko, kMiniVersion, false);
    std::unique_ptr<TMibObject> taken = spec.CreateMibObject(QStringLiteral("cid-Boost-Voltage"));
    taken->SetIntegerValue(5530);
    const TRecordedChange change{.Name = taken->GetInstanceName(), .Value = taken->GetRawValue(), .OldValue = QStringLiteral("55.00")};
    struct TCase {
        bool UpdateAsked;
        int Held;
        bool Logged;
        TEditableItemState State;
    };
    // A device that holds the value without the update asked for took it from elsewhere: nothing
    // is logged, and there is nothing to offer.
    for (const TCase& c : {TCase{true, 5530, true, TEditableItemState::pcsNormal},
                           TCase{true, 5520, false, TEditableItemState::pcsPending},
                           TCase{false, 5530, false, TEditableItemState::pcsNormal}}) {
        SCOPED_TRACE(testing::Message() << "update asked " << c.UpdateAsked << ", held " << c.Held);
        Rps.reset();
        SavePendingChangeRecord({.RpsId = 7,
                                 .Model = MonitorTypeEnumName(TMonitorType::Belko),
                                 .Changes = {change},
                                 .LockTaken = true,
                                 .UpdateAsked = c.UpdateAsked});
        TRecordingEventLog events;
        Rps = std::make_unique<TTestMini>(Services());
        Rps->Initialise();
        Enable(QStringLiteral("BK-1"));
        auto& boost = dynamic_cast<TEditableMibObject&>(*Rps->Element().Editable);
        // The value the device reports, set before the poll because the poll compares it with the
        // recorded 5530.
        boost.SetIntegerValue(c.Held);
        DataPoll();
        const QStringList logged = events.Events.filter(QStringLiteral("config "));
        EXPECT_EQ(boost.GetState(), c.State);
        if (c.Logged) {
            // The old value comes from the record, since the device no longer holds it; the new
            // one is the value just polled.
            EXPECT_EQ(logged, QStringList{QStringLiteral("config 7 3 %1: 55.00 -> %2 group 0 nil -1 1")
                                              .arg(boost.GetVariableCaption(), boost.GetPolledValueAsString())});
        } else {
            EXPECT_TRUE(logged.isEmpty()) << logged.join(", ").toStdString();
        }
        // Kept for the release of the lock of before, which no session has run yet.
        const std::optional<TPendingChangeRecord> left = LoadPendingChangeRecord(7);
        // Ends the test when there is no record, because the lines below dereference it.
        ASSERT_TRUE(left.has_value());
        EXPECT_TRUE(left->LockTaken);
        // Only a logged change leaves the record. In the third case it stays listed although there
        // is nothing to offer.
        EXPECT_EQ(left->Changes.size(), c.Logged ? 0U : 1U);
    }
}

}  // namespace
}  // namespace ovd::test
