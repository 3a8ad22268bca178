// The dialogs over the real user file, configuration and facade on an upgraded copy of the installed
// database: an administrator creates a user who logs on and changes the password equal to the id;
// communications are suspended and resumed through the options dialog while a Mini test model is
// polled against the device simulator over loopback TCP.

#include "devices/mini/MiniSimulator.h"
#include "app/dialogs/DialogsFixture.h"
#include "db/facade/EventLogFixture.h"

#include "app/dialogs/ChangePasswordFrm.h"
#include "app/dialogs/CommsOptionsFrm.h"
#include "app/dialogs/LogonFrm.h"
#include "app/dialogs/UserDetailsFrm.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/ShellParts.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "comms/devices/AvailablePorts.h"
#include "devices/framework/RpsList.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QComboBox>

namespace ovd::test {

namespace {

// Runs the registered dialogs with the real user list, event log and device polling, and judges
// them by what lands in the security file, the database and the configuration file. Each dialog is
// driven from outside: a test first arranges what will fill in and close the window, then fires
// the menu item or opener that shows it. Event rows are written in the background, so
// WaitForWriter comes before each query of them.
constexpr int kEventUserLogon = 3;
constexpr int kEventCommsSuspended = 15;
constexpr int kEventCommsResumed = 16;

// Replaces process-wide state (shell parts, window openers, globals, device list, comm manager),
// so TearDown has to take it back, or the next test would start with it.
class DialogsEndToEnd : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        ResetAppGlobals();
        FPreviousParts = SetShellParts(&Parts);
        // QFile::copy does not overwrite: a security file already at the target fails the setup
        // here.
        ASSERT_TRUE(QFile::copy(SecurityFile(), GetAppConfig().GetUserListFileName()));
        MainWindowOpeners() = {};
        Form = CreateForm<TMainForm>(std::make_unique<TMemoryDictionary>(MainFormRows()));
        RegisterAppDialogs();
    }
    void TearDown() override
    {
        ++AnswerGeneration();
        // Null in a test that never called StartDevice. Otherwise communications stop before the
        // list, the manager and the simulator they run on are taken away.
        if (Rps)
            Rps->DisableComms();
        ResetRpsList();
        ResetCommManager();
        Device.reset();
        // Objects given to deleteLater() normally wait for an event loop; this destroys them now,
        // while the form and the shell parts still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeMibSpecCatalogue();
        ResetAvailablePorts();
        Form.reset();
        MainWindowOpeners() = {};
        SetShellParts(FPreviousParts);
        ResetAppGlobals();
        EventLogTest::TearDown();
    }

    // A Mini device of the list, at the simulator.
    void StartDevice()
    {
        Device = NewMiniSimulator(Catalogue);
        // Communications run on live timers, while polling gets the test timers set below, so the
        // test itself decides when a polling timer fires.
        CreateCommManager(CommTimers.Factory());
        ASSERT_TRUE(QFile::copy(FixturesPath("interfaces/MiniTest-MIB-4.xml"),
                                GetAppConfig().GetDataPath() + QStringLiteral("Belko-MIB-4.xml")));
        // Has to be set before AddNewRps, which builds the device through the registered factory
        // and so takes these services.
        TListedMini<>::NextServices = {.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()};
        RegisterRpsClass(TMonitorType::Belko, [] { return std::make_unique<TListedMini<>>(); });
        // The cast holds because the factory registered above makes exactly this type. The list
        // owns the device; Rps only points to it.
        Rps = static_cast<TListedMini<>*>(&GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Belko)));
        ASSERT_TRUE(ConnectOverTcp(*Device, *Rps->CommsSettings));
    }
    TOvdPollingMachine& Machine()
    {
        return *static_cast<TOvdMiniCoordinator&>(*Rps->Manager().Coordinator).Coordinator.Machine;
    }
    bool Idle() { return QLatin1String(Machine().StateName()) == QLatin1String("TPSIdle"); }
    bool DeviceRead() const { return !Device->Log.filter(QStringLiteral("Read ")).isEmpty(); }
    std::string Trail()
    {
        return (QStringList{Machine().StateName(), Machine().LastErrorText, Rps->StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }
    // The options dialog from the menu's opener: the item chosen, more done, then OK.
    void CommunicationOptions(int item, const std::function<void(TCommsOptionsForm*)>& more = {})
    {
        AnswerWindow<TCommsOptionsForm>([item, more](TCommsOptionsForm* options) {
            options->CommsEnableComboBox->setCurrentIndex(item);
            if (more)
                more(options);
            options->OKBtn->click();
        });
        MainWindowOpeners().CommunicationOptions(Form.get());
    }
    static std::unique_ptr<TUser> UserNamed(const QString& id)
    {
        TUserList& list = GetUserList();
        // The clone is made before Release and belongs to the caller, so it outlives the hold on
        // the list. The id has to be in the list.
        auto user = list.FindUser(id)->Clone();
        list.Release();
        return user;
    }
    QStringList EventTypes() const
    {
        // The logon and communications events carry RpsID -1; the order by EventID makes last()
        // the newest of them.
        return Rows(QStringLiteral("SELECT EventTypeID FROM EventLog WHERE RpsID = -1 ORDER BY EventID"));
    }

    TShellParts Parts;
    std::unique_ptr<TMainForm> Form;
    TModalSafety Safety{std::chrono::seconds(60)};
    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{FixturesPath("interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    TFakeSerialStore Store;
    TListedMini<>* Rps = nullptr;

private:
    IShellParts* FPreviousParts = nullptr;
};

TEST_F(DialogsEndToEnd, ANewUserLogsOnChangesThePasswordEqualToTheIdAndIsInTheSecurityFile)
{
    Form->SetCurrentUser(UserNamed(QStringLiteral("Administrator")));
    AnswerWindow<TUserDetailsForm>([](TUserDetailsForm* details) {
        details->NewClick();
        details->UserIdEdit->setText(QStringLiteral("Operator"));
        details->RightBoxes[ar_AcknowledgeAlarms]->click();
        details->OKBtn->click();
    });
    Form->UserAdministrationItem->trigger();

    auto warning = AnswerBox();
    auto changed = std::make_shared<TSeenBox>();
    AnswerWindow<TLogonForm>([](TLogonForm* logon) {
        // Id and password differ in case from the stored Operator and are still accepted; a new
        // user's password is its id.
        logon->UserIDEdit->setText(QStringLiteral("operator"));
        logon->PasswordEdit->setText(QStringLiteral("OPERATOR"));
        logon->OKBtn->click();
    });
    AnswerWindow<TChangePasswordForm>([changed](TChangePasswordForm* change) {
        change->OldPasswordEdit->setText(QStringLiteral("operator"));
        change->NewPasswordEdit->setText(QStringLiteral("Night9"));
        change->ConfirmEdit->setText(QStringLiteral("night9"));
        // The confirmation box only comes from OK inside this window, so its answer is arranged
        // here; the shared copy lets the test read it after the lambda is gone.
        const auto seen = AnswerBox();
        change->OKBtn->click();
        *changed = *seen;
    });
    Form->LogOnItem->trigger();
    EXPECT_EQ(warning->Text,
              QStringLiteral("The password is still the same as the User Id. Please change the Password."));
    EXPECT_EQ(changed->Text, QStringLiteral("The password has been changed."));
    EXPECT_EQ(Form->CurrentUser().UserId(), QStringLiteral("Operator"));
    EXPECT_TRUE(Form->CurrentUser().HasRight(ar_AcknowledgeAlarms));
    WaitForWriter();
    const QString logons = QStringLiteral("SELECT RpsID, EventTypeID FROM EventLog WHERE EventTypeID = %1");
    EXPECT_EQ(Rows(logons.arg(kEventUserLogon)), QStringList{"-1|3"});

    // A fresh list loaded from the file, so the checks do not see the dialogs' objects in memory.
    TUserList reread;
    reread.Load();
    ASSERT_FALSE(reread.LoadFailed());
    const TUser* user = reread.FindUser(QStringLiteral("Operator"));
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->IsDefault);
    EXPECT_TRUE(user->CheckPassword(QStringLiteral("NIGHT9")));
    EXPECT_TRUE(user->HasRight(ar_AcknowledgeAlarms));
    EXPECT_FALSE(user->HasRight(ar_EditUserSecurity));
}

TEST_F(DialogsEndToEnd, SuspendingThroughTheDialogStopsPollingAndResumingStartsItAgain)
{
    StartDevice();
    Form->SetCurrentUser(UserNamed(QStringLiteral("Administrator")));
    Rps->EnableComms();
    ASSERT_TRUE(RunUntil([&] { return Rps->Registered && Idle(); })) << Trail();

    CommunicationOptions(TCommsOptionsForm::kSuspendedItem);
    EXPECT_TRUE(GetAppConfig().GetCommsSuspended());
    // Suspending only begins with the dialog's OK; the device is off once Stopping has ended and
    // Enabled is false.
    ASSERT_TRUE(RunUntil([&] { return !Rps->Stopping && !Rps->Enabled; })) << Trail();
    WaitForWriter();
    EXPECT_EQ(EventTypes().last(), QString::number(kEventCommsSuspended));
    // Suspended, a poll asked for reaches nothing.
    Device->Log.clear();
    Rps->PollDataNow();
    Timers.FireEach(kRetryMs);
    int turns = 0;
    // Ends at the first read or, with none, when the count reaches 21; which of the two it was is
    // decided by the next check.
    RunUntil([&] { return ++turns > 20 || DeviceRead(); });
    EXPECT_FALSE(DeviceRead()) << Trail();
    // Not merely slow: the machine stays disabled, so no poll is on its way.
    EXPECT_STREQ(Machine().StateName(), "TESDisabled") << Trail();

    CommunicationOptions(TCommsOptionsForm::kActiveItem, [](TCommsOptionsForm* options) {
        options->AlarmPollIntervalEdit->setText(QStringLiteral("90"));
        options->TarselPRetriesEdit->setText(QStringLiteral("2"));
    });
    EXPECT_FALSE(GetAppConfig().GetCommsSuspended());
    // The log was emptied while suspended and stayed without reads, so a read now proves new
    // polling, started by the dialog and not by a call from the test.
    ASSERT_TRUE(RunUntil([&] { return Rps->Enabled && DeviceRead() && Idle(); })) << Trail();
    WaitForWriter();
    const QStringList events = EventTypes();
    EXPECT_EQ(events.mid(events.size() - 2),
              (QStringList{QString::number(kEventCommsSuspended), QString::number(kEventCommsResumed)}));

    // Every key the dialog stores stands in the configuration file.
    const QString cfg = QString::fromUtf8(ReadFile(GetAppConfig().GetIniFile().FileName()));
    // Entries ending in = are checked for the key alone. 90 and 2 were typed above and 0 comes
    // from the active item; the section a key stands in is not checked.
    for (const char* line :
         {"[Polling]", "Comms Suspended=0", "Alarm Poll Interval(sec)=90", "Poll Interval(sec)=600",
          "Regular Data Polling=", "Control State Change TimeOut(sec)=", "Battery Test Poll Interval(sec)=",
          "Registration Retry Interval(sec)=", "Comms Lost Alarm Threshold=", "Rps Clock Accuracy(sec)=",
          "Enable RPS Clock Updates=", "Trap Directed Polling=", "[Comms]", "TarselP Retries=2",
          "TarselP Timeout(msec)=", "Modem Carrier Pause(msec)=", "Modem Max Dial Attempts=", "Modem Retry Wait(sec)=",
          "Modem Connect Retries=", "Comms Auto Disconnect Timeout(msec)=", "Modem Script Timeout(msec)=",
          "Modem Hang Up Timeout(msec)=", "Modem Callback Timeout(sec)="})
        EXPECT_TRUE(cfg.contains(QString::fromLatin1(line))) << line;
}

}  // namespace
}  // namespace ovd::test
