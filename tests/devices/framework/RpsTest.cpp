/*
 * Checks the behaviour of a single device: notifying observers, starting and stopping
 * communications, checking serial numbers, changing properties and being replaced by another
 * object. Most devices are put into the global list, which owns them, while the test keeps a
 * reference. A recording polling manager and event log show which commands and events a call
 * caused. Stopping takes two steps: a call asks for the stop, and PollingStopped, called by the
 * test, reports it. Observers are local objects, so they must be removed before the list frees the
 * device.
 */
#include "TestModels.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using namespace test;

class ThrowingObserver : public IRpsObserver {
public:
    // The null character splits the text: the message shown to the user is expected to end at
    // "page gone", without "dump".
    void RpsMessage(TMessage&) override { throw Exception(QStringLiteral("page gone") + QChar(0) + "dump"); }
};

class RpsTest : public FrameworkFixture {
protected:
    // A listed device with comms enabled and polling started.
    TTestRps& Polling(int id = 100)
    {
        // The list refuses an id it already has, so a test that needs two devices must pass
        // different ones.
        TRps& rps = GetRpsList().AddRps(NewRps(id));
        rps.EnableComms();
        return AsTest(rps);
    }
};

TEST_F(RpsTest, ObserversGetEveryMessageOnceWhenOneRemovesItselfOrFails)
{
    std::unique_ptr<TRps> rps = NewRps(100);
    TRecordingObserver first, leaver, last;
    ThrowingObserver thrower;
    // Changes the observer collection while it is being walked, which must neither skip an
    // observer nor notify one twice.
    leaver.OnMessage = [&](TMessage&) { rps->RemoveObserver(&leaver); };
    // The one that leaves and the one that throws stand before last, so its single message shows
    // that neither of them cut the round short.
    for (IRpsObserver* o : std::initializer_list<IRpsObserver*>{&first, &leaver, &thrower, &last})
        rps->AddObserver(o);

    rps->NotifyChanged(kChangedControlState);
    EXPECT_EQ(first.Messages, std::vector<unsigned>{WM_RPS_CHANGED});
    EXPECT_EQ(leaver.Messages, std::vector<unsigned>{WM_RPS_CHANGED});
    EXPECT_EQ(last.Messages, std::vector<unsigned>{WM_RPS_CHANGED});
    // Four were added and one removed itself; an observer that throws stays registered.
    EXPECT_EQ(rps->ObserverCount(), 3);
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_FALSE(Messages.Entries[0].Modal);
    EXPECT_EQ(Messages.Entries[0].Text.toStdString(), "Unhandled exception - Notifying Observer ThrowingObserver. page gone.");
    EXPECT_TRUE(FaultText().contains("page gone"));

    // The destructor tells the observers directly, even after shutdown.
    rps->Shutdown();
    // After Shutdown a new status text is ignored and value changes reach no observer, so last
    // still has one message.
    rps->SetStatusText("Polling");
    rps->NotifyValuesChanged();
    EXPECT_EQ(last.Messages.size(), 1u);
    EXPECT_NE(rps->StatusText, "Polling");
    // Done while the observers still exist. Declared before them, rps would otherwise be destroyed
    // after them, and its destructor sends a message.
    rps.reset();
    EXPECT_EQ(last.Messages.back(), WM_RPS_DESTROYED);
}

TEST_F(RpsTest, FirstStatusTextFollowsTheStoredState)
{
    struct Row {
        bool Enabled;
        bool Suspended;
        const char* Text;
    };
    // Disabled takes precedence: the third row is suspended as well, yet reports that the user
    // disabled it.
    for (const Row& row : {Row{true, true, "Communications have been suspended."},
                           Row{true, false, "Communications not yet established."},
                           Row{false, true, "Communications disabled by user."}}) {
        // Built by hand and not with NewRps, because the stored flags have to be set after
        // InitDefaults and before Initialise, which derives the text from them.
        std::unique_ptr<TRps> rps = TRps::CreateForIdentity(TRpsIdentity(TMonitorType::Abrin));
        rps->Identity = CreateRpsIdentity(TMonitorType::Abrin);
        rps->InitDefaults();
        rps->CommsEnabled = row.Enabled;
        rps->Suspended = row.Suspended;
        rps->Initialise();
        EXPECT_EQ(rps->StatusText, row.Text);
    }
}

// Follows one device through its states. ManagerLog grows with each command to the polling
// manager, so the expected lists also show that a step sent nothing more.
TEST_F(RpsTest, CommsLifeCycle)
{
    TTestRps& rps = AsTest(GetRpsList().AddRps(NewRps(100)));
    TRecordingObserver observer;
    rps.AddObserver(&observer);

    // Suspended: enabling only records the wish; resuming starts polling.
    rps.MarkSuspended();
    rps.EnableComms();
    EXPECT_TRUE(rps.CommsEnabled);
    EXPECT_EQ(rps.StatusText, "Communications have been suspended.");
    EXPECT_TRUE(rps.ManagerLog.isEmpty());
    rps.ResumeComms();
    EXPECT_EQ(rps.ManagerLog, QStringList{"start"});
    EXPECT_TRUE(rps.Enabling);
    EXPECT_EQ(observer.Messages.back(), WM_RPS_COMMS_STATE_CHANGED);

    rps.EnablingComplete();
    rps.MarkRegistered();
    EXPECT_TRUE(rps.IsOnline());
    EXPECT_TRUE(rps.CanSendPendingChanges());

    // A restart starts again once stopped; a disable in between cancels it.
    rps.RestartPolling();
    // The restart has only asked for a stop so far, and the device stays registered meanwhile. The
    // new start is sent when PollingStopped arrives.
    EXPECT_TRUE(rps.Stopping);
    EXPECT_TRUE(rps.Registered);
    rps.PollingStopped();
    EXPECT_EQ(rps.ManagerLog, (QStringList{"start", "stop", "start"}));
    rps.RestartPolling();
    // Withdraws the pending restart, so the stop reported next is not followed by another start.
    rps.DisableComms();
    rps.PollingStopped();
    // The disable stops the already stopping machine once more.
    EXPECT_EQ(rps.ManagerLog, (QStringList{"start", "stop", "start", "stop", "stop"}));
    EXPECT_EQ(rps.StatusText, "Communications disabled by user.");

    // Suspending a running device stops it; the stop reports the suspension.
    rps.EnableComms();
    rps.SuspendComms();
    rps.PollingStopped();
    EXPECT_EQ(rps.StatusText, "Communications have been suspended.");
    // Suspending keeps the wish to communicate, unlike disabling; that is why a later resume can
    // start polling again.
    EXPECT_TRUE(rps.CommsEnabled);

    // Shutdown of a device that does not poll only clears the wish.
    rps.Shutdown();
    EXPECT_FALSE(rps.CommsEnabled);
    // Five entries before, then one start and one stop from enabling and suspending; Shutdown adds
    // none.
    EXPECT_EQ(rps.ManagerLog.size(), 7);
    // The list frees the device after this observer has gone.
    rps.RemoveObserver(&observer);
}

TEST_F(RpsTest, ReleaseWhileStoppingFreesOnlyAfterTheStopHasReturned)
{
    QList<int> destroyed;
    TTestRps::OnDestroyed = [&](int id) { destroyed << id; };
    TTestRps& stopping = Polling(100);
    stopping.DisableComms();
    // The device leaves the list at once, so the count is 0, but the object lives on until its
    // stop has been reported.
    GetRpsList().DeleteRps(100);
    EXPECT_TRUE(destroyed.isEmpty());
    EXPECT_EQ(GetRpsList().GetCount(), 0);

    // The stop is reported from within the device's own polling machine. Freeing the device there
    // would destroy an object whose code is still running, so the deletion is left to the event
    // queue.
    stopping.PollingStopped();
    EXPECT_TRUE(destroyed.isEmpty()) << "freed inside its own polling machine";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destroyed, QList<int>{100});

    // A device that is not stopping has nothing to wait for and is freed within DeleteRps.
    GetRpsList().AddRps(NewRps(101));
    GetRpsList().DeleteRps(101);
    EXPECT_EQ(destroyed, (QList<int>{100, 101}));
}

TEST_F(RpsTest, SerialNumberChecks)
{
    TTestRps& rps = Polling(100);
    bool changed = true;
    // Returns the text of the refusal, or a null string if the number is accepted. Registered is
    // set first so that the check inside can show that a refusal takes the registration away.
    auto failure = [&](const QString& serial) {
        rps.Registered = true;
        try {
            rps.CheckSerialNumber(serial, changed);
        } catch (const EDontLikeThoseMibObjects& e) {
            EXPECT_FALSE(rps.Registered);
            return e.Text();
        }
        return QString();
    };
    EXPECT_EQ(failure("").toStdString(), "The serial number of this RPS is empty.");

    // The first serial number is adopted and the list saved a moment later, with any others.
    rps.Registered = false;
    // No number is expected yet, so this one is adopted and changed becomes true. The same number
    // again, below, leaves the device as it is and sets changed to false.
    rps.CheckSerialNumber("A100", changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(rps.CommsSettings->ExpectedSerialNumber, "A100");
    // Adopting a number only schedules the save: no file exists until FlushSave writes it.
    EXPECT_TRUE(GetRpsList().SavePending());
    EXPECT_FALSE(QFile::exists(GetAppConfig().GetRpsListFileName()));
    GetRpsList().FlushSave();
    EXPECT_TRUE(QFile::exists(GetAppConfig().GetRpsListFileName()));
    rps.Registered = true;
    rps.CheckSerialNumber("A100", changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(failure("B200").toStdString(), "The serial number of this RPS is not the same as the expected serial number.");

    // Another enabled device of the model with that number; a disabled one does not count.
    TTestRps& second = Polling(101);
    // Repeats the helper for the second device, since failure is tied to the first.
    EXPECT_EQ([&] {
        try {
            second.CheckSerialNumber("A100", changed);
        } catch (const EDontLikeThoseMibObjects& e) {
            return e.Text();
        }
        return QString();
    }().toStdString(), "Duplicate Serial Number Detected (A100).");
    // The first device keeps its number but no longer counts once its communications are disabled,
    // so the number is free for the second.
    rps.DisableComms();
    EXPECT_TRUE(second.IsSerialNumberUnique("A100"));
}

// The check looks only at the devices filed under the number: the filing follows the settings, a
// replacement and a removal.
TEST_F(RpsTest, TheDuplicateCheckFollowsSettingsReplacementAndRemoval)
{
    TTestRps& first = Polling(100);
    TTestRps& second = Polling(101);
    bool changed = false;
    first.CheckSerialNumber("A100", changed);
    EXPECT_FALSE(second.IsSerialNumberUnique("A100"));

    std::unique_ptr<TRpsProperties> props = first.GetProperties();
    props->CommsSettings.SerialNumber = "C300";
    // Moves the device from A100 to C300 in the filing. Both sides are checked: the old number
    // must become free and the new one taken.
    first.SetProperties(*props);
    EXPECT_TRUE(second.IsSerialNumberUnique("A100"));
    EXPECT_FALSE(second.IsSerialNumberUnique("C300"));

    std::unique_ptr<TRps> replaced;
    // From here first refers to the replaced object, which replaced owns; next is the device in
    // the list.
    TRps* next = first.CreateReplacement(replaced);
    next->CommsEnabled = true;
    EXPECT_FALSE(second.IsSerialNumberUnique("C300"));
    // A device does not count as a duplicate of itself.
    EXPECT_TRUE(next->IsSerialNumberUnique("C300"));

    GetRpsList().DeleteRps(100);
    EXPECT_TRUE(second.IsSerialNumberUnique("C300"));
    // A burst of first registrations is saved at once when the list goes.
    second.CheckSerialNumber("D400", changed);
    ResetRpsList();
    EXPECT_TRUE(ReadFile(GetAppConfig().GetRpsListFileName()).contains("D400"));
}

TEST_F(RpsTest, DuplicateSerialNumbersAllowedByConfiguration)
{
    WriteConfig("[Polling]\nAllow Duplicate Serial Numbers=1\n");
    // Makes the configuration read the new text, and has to come before the first question about a
    // duplicate.
    ResetAppConfig();
    TTestRps& first = Polling(100);
    first.CommsSettings->ExpectedSerialNumber = "A100";
    EXPECT_TRUE(Polling(101).IsSerialNumberUnique("A100"));
}

TEST_F(RpsTest, SetPropertiesLogsTheCommsChangeExceptAtStartUp)
{
    TRecordingEventLog log;
    TTestRps& rps = AsTest(GetRpsList().AddRps(NewRps(100)));
    TRecordingObserver observer;
    rps.AddObserver(&observer);
    std::unique_ptr<TRpsProperties> props = rps.GetProperties();
    props->CommsEnabled = true;
    props->PollingRates.UseDefaults = false;
    props->PollingRates.AlarmInterval = 30;

    // At start-up the properties are taken over in full, but no event is logged and the polling
    // manager gets no command.
    SetStartingUp(true);
    rps.SetProperties(*props);
    EXPECT_TRUE(rps.CommsEnabled);
    EXPECT_TRUE(log.Events.isEmpty());
    EXPECT_TRUE(rps.ManagerLog.isEmpty());
    EXPECT_EQ(rps.PollingRates.GetAlarmPollInterval(), 30);

    SetStartingUp(false);
    // After start-up the same flag has effects: turning it off and on again logs two events and
    // sends a stop and a start.
    props->CommsEnabled = false;
    rps.SetProperties(*props);
    props->CommsEnabled = true;
    rps.SetProperties(*props);
    EXPECT_EQ(log.Events, (QStringList{"disabled 100", "enabled 100"}));
    EXPECT_EQ(rps.ManagerLog, (QStringList{"stop", "start"}));
    EXPECT_EQ(observer.Messages.back(), WM_RPS_PROPERTIES_CHANGED);
    EXPECT_GT(rps.PropertiesChangedTime, 0);

    // Returns 3 because two events were logged before it.
    EXPECT_EQ(rps.LogMonitorReset(45000), 3);
    EXPECT_EQ(log.Events.back(), "reset 100 nil 1 -1");
    // The list frees the device after this observer has gone.
    rps.RemoveObserver(&observer);
}

TEST_F(RpsTest, WithoutADatabaseEventsAreNotQueued)
{
    // No TRecordingEventLog exists in this test; -1 says that the event was not queued.
    EXPECT_EQ(NewRps(100)->LogMonitorReset(45000), -1);
    EXPECT_EQ(GetDeviceEventLog().LogCommsEnabled(100), -1);
}

TEST_F(RpsTest, ValidatePropertiesShowsTheSettingsErrorInABox)
{
    std::unique_ptr<TRps> rps = NewRps(100);
    std::unique_ptr<TRpsProperties> props = rps->GetProperties();
    // The unchanged properties must pass first, so the refusals below come from the values set
    // afterwards.
    EXPECT_TRUE(rps->ValidateProperties(*props));
    props->CommsSettings.LinkType = ltTapiModem;
    props->CommsSettings.PhoneNumber = "1";
    EXPECT_FALSE(rps->ValidateProperties(*props));
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_TRUE(Messages.Entries[0].Modal);
    EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Error);
    EXPECT_FALSE(Messages.Entries[0].Text.isEmpty());

    // Starts again from valid properties, so that the alarm interval of 0 is the one thing wrong.
    props = rps->GetProperties();
    props->PollingRates.UseDefaults = false;
    props->PollingRates.AlarmInterval = 0;
    EXPECT_FALSE(rps->ValidateProperties(*props));
}

// A code of -1 means that the model has none. The device method is checked separately, for one
// model.
TEST_F(RpsTest, SlaveDeviceTypes)
{
    const std::vector<std::pair<TMonitorType, int>> rows = {
        {TMonitorType::Fyrna, 2}, {TMonitorType::Lisko, -1}, {TMonitorType::Gelvo, 11}, {TMonitorType::Dumar, 12},
        {TMonitorType::Hestaio, 13}, {TMonitorType::Zorvel, -1}, {TMonitorType::Eskel_100c, 25}};
    for (const auto& [type, code] : rows)
        EXPECT_EQ(SlaveDeviceTypeOf(type), code) << MonitorTypeName(type).toStdString();
    EXPECT_EQ(NewRps(100, TMonitorType::Belko)->GetSlaveDeviceType(), 3);
}

TEST_F(RpsTest, TheClassTableChoosesByModelAndFyrnaRelease)
{
    TFyrnaIdentity release3;
    release3.SetVariant(2);
    EXPECT_NE(dynamic_cast<TTestFyrnar3*>(TRps::CreateForIdentity(release3).get()), nullptr);
    EXPECT_NE(dynamic_cast<TTestGelvo*>(TRps::CreateForIdentity(TRpsIdentity(TMonitorType::Gelvo)).get()), nullptr);
    // The table answers with null for a model without a class; NewRps turns the same case into an
    // exception that names the model.
    EXPECT_EQ(TRps::CreateForIdentity(TRpsIdentity(TMonitorType::Zorvel)), nullptr);
    try {
        NewRps(100, TMonitorType::Zorvel);
        ADD_FAILURE() << "a device without a class";
    } catch (const EUnknownRpsModel& e) {
        EXPECT_EQ(e.Text(), "There is no device class for the model Zorvel.");
    }
}

// The list entry, polling manager, identity, Pontal membership and observer must all move to the
// new object, while the old one is left idle and owned by the caller.
TEST_F(RpsTest, AReplacementTakesOverTheDeviceAndItsObservers)
{
    TRpsList& list = GetRpsList();
    TTestRps& old = AsTest(list.AddRps(NewRps(100, TMonitorType::Fyrna)));
    old.Name = "Site A";
    old.EnableComms();
    old.LastSerialNumber = "F1";
    // Kept as a plain pointer to show that the same manager object is handed over and not a new
    // one made; afterwards next owns it.
    auto* manager = static_cast<TRecordingPollingManager*>(old.PollingManager.get());
    TTestPontal& pontal = dynamic_cast<TTestPontal&>(list.AddRps(NewRps(200, TMonitorType::Pontal)));
    pontal.Members << &old;
    TRecordingObserver observer;
    // Observers move themselves: the message carries the new device in LParam_, and the observer
    // leaves the old one while the message is still being delivered.
    observer.OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_RPS_REPLACED) {
            old.RemoveObserver(&observer);
            reinterpret_cast<TRps*>(m.LParam_)->AddObserver(&observer);
        }
    };
    old.AddObserver(&observer);

    // Changes the release before the replacement is made, so the class table now chooses
    // TTestFyrnar3 for it.
    static_cast<TFyrnaIdentity&>(*old.Identity).SetVariant(2);
    std::unique_ptr<TRps> replaced;
    TRps* next = old.CreateReplacement(replaced);

    EXPECT_EQ(replaced.get(), &old);
    EXPECT_EQ(list.FindRps(100), next);
    EXPECT_NE(dynamic_cast<TTestFyrnar3*>(next), nullptr);
    EXPECT_EQ(next->Name, "Site A");
    EXPECT_EQ(next->LastSerialNumber, "F1");
    EXPECT_TRUE(next->CommsEnabled && next->Enabling);
    EXPECT_EQ(manager->Rps, next);
    EXPECT_EQ(next->PollingManager.get(), manager);
    // The old object must not go on polling or answer as registered, and its identity has been
    // moved to the new one.
    EXPECT_FALSE(old.CommsEnabled || old.Registered);
    EXPECT_EQ(old.Identity, nullptr);
    EXPECT_EQ(pontal.Members, QList<const TRps*>{next});
    EXPECT_EQ(observer.Messages, std::vector<unsigned>{WM_RPS_REPLACED});
    EXPECT_EQ(next->ObserverCount(), 1);
    EXPECT_EQ(list.FindCommsSettings(100), next->CommsSettings.get());
    // The observer is local while the list keeps next, so it must be removed before it goes out of
    // scope.
    next->RemoveObserver(&observer);
}

}  // namespace
}  // namespace ovd
