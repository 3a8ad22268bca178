// The communication options dialog: its settings in the configuration file, its enabling, its
// checks, and suspending and resuming communications through the shell's routines.

#include "DialogsFixture.h"

#include "app/dialogs/CommsOptionsFrm.h"
#include "app/shell/RecordingShellParts.h"
#include "comms/CallBackServerList.h"
#include "core/FullDisk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>

namespace ovd::test {
namespace {

// The shell's parts as recorded, with the suspended state in the configuration as the program has it.
class TConfigShellParts : public TRecordingShellParts {
public:
    // Read from the configuration on each call, so a state the tests write there directly holds
    // for the shell as well.
    bool CommsSuspended() const override { return GetAppConfig().GetCommsSuspended(); }
    void SetCommsSuspended(bool value) override
    {
        // The base records the call for the checks on Calls; the configuration is then brought to
        // the same state, which the dialog's suspend and resume tests read back.
        TRecordingShellParts::SetCommsSuspended(value);
        GetAppConfig().SetCommsSuspended(value);
    }
};

using TEdit = QLineEdit* TCommsOptionsForm::*;

// Opens the dialog for a chosen user and state and applies it while catching the error box. A test
// puts its settings into the configuration first and opens afterwards, since the fields are filled
// from it on opening.
class CommsOptionsTest : public DialogsTest {
protected:
    void TearDown() override
    {
        Options.reset();  // before the main window, its owner
        ResetCallBackServerList();
        DialogsTest::TearDown();
    }
    // Replaces the open dialog by a new one. The old one goes first, so that two never exist
    // together, and the user is set before the new one is made, so that it opens with that user's
    // rights. The modems stand in for those found on the machine.
    void Open(bool administrator = true, QStringList modems = {})
    {
        Options.reset();
        if (administrator)
            Form->SetCurrentUser(User(QStringLiteral("Administrator")));
        else
            Form->SetDefaultUser();
        Options = CreateForm<TCommsOptionsForm>(*Form, std::move(modems));
        Options->show();
    }
    QLineEdit* Edit(TEdit edit) const { return (*Options).*edit; }
    // Applies; the error box's text, empty when none came.
    QString Apply()
    {
        // The answer is arranged before the click, because the box may come up, and must be
        // answered, while the click is still being handled.
        auto seen = AnswerBox();
        Options->ApplyBtn->click();
        QCoreApplication::processEvents();
        ++AnswerGeneration();  // no box: the answer stops waiting
        return seen->Text;
    }
    // Settings can be edited only while communications are suspended, so most tests start from
    // here.
    void Suspend()
    {
        GetAppConfig().SetCommsSuspended(true);
        Open();
    }

    TConfigShellParts Parts;
    // Declared after the shell's parts and therefore destroyed before them, even apart from the
    // reset in TearDown.
    std::unique_ptr<TCommsOptionsForm> Options;
};

TEST_F(CommsOptionsTest, EveryKeyIsShownAndStoredWithItsConversion)
{
    TAppConfig& c = GetAppConfig();
    // One setting per row: its field, its accessors, a stored value with the text shown for it,
    // then a typed text with the value stored for that. Some timeouts are kept in milliseconds and
    // shown in whole seconds, 15500 as 15; the callback timeout and the clock accuracy are kept in
    // seconds and shown in minutes, 190 as 3. The retries before an alarm are stored one higher
    // than shown, and the data poll interval reads as minutes and seconds, 330 as 5:30.
    struct {
        TEdit Edit;
        void (TAppConfig::*Set)(int);
        int (TAppConfig::*Get)() const;
        int Stored;
        const char* Shown;
        const char* Typed;
        int StoredAfter;
    } rows[] = {
        {&TCommsOptionsForm::TarselPRetriesEdit,
         &TAppConfig::SetTarselPRetries, &TAppConfig::GetTarselPRetries, 3, "3", "0", 0},
        {&TCommsOptionsForm::TarselPTimeoutEdit,
         &TAppConfig::SetTarselPTimeout, &TAppConfig::GetTarselPTimeout, 2500, "2500", "10000", 10000},
        {&TCommsOptionsForm::ModemCarrierPauseEdit,
         &TAppConfig::SetModemCarrierPause, &TAppConfig::GetModemCarrierPause, 250, "250", "0", 0},
        {&TCommsOptionsForm::MaxAttemptsEdit,
         &TAppConfig::SetModemMaxDialAttempts, &TAppConfig::GetModemMaxDialAttempts, 4, "4", "10", 10},
        {&TCommsOptionsForm::RetryWaitEdit,
         &TAppConfig::SetModemRetryWait, &TAppConfig::GetModemRetryWait, 90, "90", "300", 300},
        {&TCommsOptionsForm::ModemConnectRetriesEdit,
         &TAppConfig::SetModemConnectRetries, &TAppConfig::GetModemConnectRetries, 7, "7", "20", 20},
        {&TCommsOptionsForm::AutoDisconnectTimeoutEdit,
         &TAppConfig::SetCommsAutoDisconnectTimeout, &TAppConfig::GetCommsAutoDisconnectTimeout,
         15500, "15", "2", 2000},
        {&TCommsOptionsForm::ModemScriptTimeoutEdit,
         &TAppConfig::SetModemScriptTimeout, &TAppConfig::GetModemScriptTimeout, 8000, "8", "300", 300000},
        {&TCommsOptionsForm::HangUpDelayEdit,
         &TAppConfig::SetModemHangUpTimeout, &TAppConfig::GetModemHangUpTimeout, 25000, "25", "1", 1000},
        {&TCommsOptionsForm::ModemCallbackTimeoutEdit,
         &TAppConfig::SetModemCallbackTimeout, &TAppConfig::GetModemCallbackTimeout, 190, "3", "30", 1800},
        {&TCommsOptionsForm::RetryIntervalEdit,
         &TAppConfig::SetRegistrationRetryInterval, &TAppConfig::GetRegistrationRetryInterval,
         45, "45", "604800", 604800},
        {&TCommsOptionsForm::CommsLostRetriesEdit,
         &TAppConfig::SetCommsLostAlarmThreshold, &TAppConfig::GetCommsLostAlarmThreshold, 4, "3", "0", 1},
        {&TCommsOptionsForm::RpsClockAccuracyEdit,
         &TAppConfig::SetRpsClockAccuracy, &TAppConfig::GetRpsClockAccuracy, 600, "10", "30", 1800},
        {&TCommsOptionsForm::AlarmPollIntervalEdit,
         &TAppConfig::SetAlarmPollInterval, &TAppConfig::GetAlarmPollInterval, 75, "75", "1", 1},
        {&TCommsOptionsForm::DataPollIntervalEdit,
         &TAppConfig::SetPollInterval, &TAppConfig::GetPollInterval, 330, "5:30", "2:05", 125},
        {&TCommsOptionsForm::ControlStateChangeTimeOutEdit,
         &TAppConfig::SetControlStateChangeTimeOut, &TAppConfig::GetControlStateChangeTimeOut, 20, "20", "125", 125},
        {&TCommsOptionsForm::BatteryTestPollIntervalEdit,
         &TAppConfig::SetBatteryTestPollInterval, &TAppConfig::GetBatteryTestPollInterval, 30, "30", "7", 7},
    };
    // Stored before the dialog opens, as it reads its fields then.
    for (const auto& r : rows)
        (c.*r.Set)(r.Stored);
    c.SetTrapDirectedPolling(true);
    c.SetRegularDataPolling(false);
    c.SetEnableRpsClockUpdates(true);
    Suspend();
    for (const auto& r : rows)
        EXPECT_EQ(Edit(r.Edit)->text(), QString::fromLatin1(r.Shown)) << r.Shown;
    EXPECT_TRUE(Options->TrapPollingCheckBox->isChecked());
    EXPECT_FALSE(Options->DataPollCheckBox->isChecked());
    EXPECT_TRUE(Options->UpdateRpsClockCheckBox->isChecked());
    EXPECT_EQ(Options->PageControl->currentIndex(), 0);
    // Filling the fields from the configuration must not count as a change by the operator.
    EXPECT_FALSE(Options->ApplyBtn->isEnabled());

    // The new values have to fit together as well: the control state timeout of 125 lies exactly
    // on its upper limit, the new data poll interval of 2:05.
    for (const auto& r : rows)
        Edit(r.Edit)->setText(QString::fromLatin1(r.Typed));
    Options->TrapPollingCheckBox->click();
    Options->DataPollCheckBox->click();
    Options->UpdateRpsClockCheckBox->click();
    Edit(&TCommsOptionsForm::RpsClockAccuracyEdit)->setText(QStringLiteral("30"));
    EXPECT_EQ(Apply(), QString());
    // Checked in the configuration and not in the fields, so this covers the conversion back.
    for (const auto& r : rows)
        EXPECT_EQ((c.*r.Get)(), r.StoredAfter) << r.Typed;
    EXPECT_FALSE(c.GetTrapDirectedPolling());
    EXPECT_TRUE(c.GetRegularDataPolling());
    // The clock updates are off now, yet the accuracy typed as 30 was still stored as 1800 by the
    // row above.
    EXPECT_FALSE(c.GetEnableRpsClockUpdates());
    EXPECT_FALSE(Options->ApplyBtn->isEnabled());
    // Still suspended: nothing to do for the shell.
    EXPECT_FALSE(Parts.Calls.contains("LogCommsSuspended"));
}

TEST_F(CommsOptionsTest, SettingsChangeOnlyWithTheRightAndWhileSuspendedAndApplySuspendsAndResumes)
{
    // Without the right, even the choice between active and suspended is closed, and the title
    // says so.
    Open(false);
    EXPECT_EQ(Options->windowTitle(), QStringLiteral("Communication Options  (Read only)"));
    EXPECT_FALSE(Options->CommsEnableComboBox->isEnabled());
    EXPECT_FALSE(Options->AlarmPollIntervalEdit->isEnabled());
    EXPECT_FALSE(Options->AvailableForCallBackListBox->isEnabled());

    // A stored value out of its range does not keep the operator from suspending.
    GetAppConfig().SetTarselPRetries(50);
    Open();
    EXPECT_EQ(Options->windowTitle(), QStringLiteral("Communication Options"));
    EXPECT_EQ(Options->CommsEnableComboBox->currentText(), QStringLiteral("Active"));
    // While communications are active this choice is open and the settings below are not.
    EXPECT_TRUE(Options->CommsEnableComboBox->isEnabled());
    EXPECT_FALSE(Options->TarselPRetriesEdit->isEnabled());
    EXPECT_FALSE(Options->TrapPollingCheckBox->isEnabled());
    Options->CommsEnableComboBox->setCurrentIndex(TCommsOptionsForm::kSuspendedItem);
    EXPECT_TRUE(Options->ApplyBtn->isEnabled());
    // No error comes up despite the 50: on the way from active to suspended the values are not
    // checked.
    EXPECT_EQ(Apply(), QString());
    EXPECT_TRUE(GetAppConfig().GetCommsSuspended());
    // The lists are compared in order: the state is set and logged first, then the traffic stops,
    // then the callback servers, and the trap receiver goes last.
    EXPECT_EQ(Parts.Calls, (QStringList{"SetCommsSuspended", "LogCommsSuspended", "SuspendAllComms",
                                        "StopCallBackServers", "FreeTrapReceiver"}));
    // The dialog stays open after Apply and unlocks its fields at once, without being opened
    // again.
    EXPECT_TRUE(Options->TarselPRetriesEdit->isEnabled());
    EXPECT_FALSE(Options->ApplyBtn->isEnabled());

    // The data interval follows its box, the clock accuracy its box.
    Options->DataPollCheckBox->setChecked(false);
    Options->UpdateRpsClockCheckBox->setChecked(false);
    EXPECT_FALSE(Options->DataPollIntervalEdit->isEnabled());
    EXPECT_FALSE(Options->RpsClockAccuracyEdit->isEnabled());
    Options->DataPollCheckBox->setChecked(true);
    EXPECT_TRUE(Options->DataPollIntervalEdit->isEnabled());

    // Resuming checks the values first.
    Parts.Calls.clear();
    Options->CommsEnableComboBox->setCurrentIndex(TCommsOptionsForm::kActiveItem);
    // The 50 now counts. The refusal comes before a single call to the shell, so communications
    // stay suspended with nothing half done.
    EXPECT_EQ(Apply(), QStringLiteral("The number of TarselP retries cannot be greater than 10."));
    EXPECT_TRUE(Parts.Calls.isEmpty());
    Options->TarselPRetriesEdit->setText(QStringLiteral("2"));
    EXPECT_EQ(Apply(), QString());
    EXPECT_FALSE(GetAppConfig().GetCommsSuspended());
    // The state is cleared and logged before the callback servers and the traffic start again.
    EXPECT_EQ(Parts.Calls, (QStringList{"ClearCommsSuspended", "LogCommsResumed", "StartCallBackServers",
                                        "ResumeAllComms"}));
    // Active again, so the settings are closed once more.
    EXPECT_FALSE(Options->TarselPRetriesEdit->isEnabled());
}

TEST_F(CommsOptionsTest, TheChecksRunInOrderWithTheirRangesAndTheDataPollIntervalRemark)
{
    // 330 seconds, shown as 5:30, is the upper limit for the control state and the battery test
    // intervals in the table.
    GetAppConfig().SetPollInterval(330);
    GetAppConfig().SetEnableRpsClockUpdates(true);
    Suspend();
    const QString remark = QStringLiteral("(The upper limit for this value is the Data Poll Interval)");
    // One wrong or borderline entry per row. Remark marks the messages whose limit is the data
    // poll interval and not a fixed number; the operator is then told where the limit comes from.
    // For text that is no number, only the start of the message is compared, as a detail follows
    // it.
    struct {
        TEdit Edit;
        const char* Text;
        const char* Message;  // the start of it; empty: accepted
        bool Remark = false;
    } cases[] = {
        {&TCommsOptionsForm::TarselPRetriesEdit, "11", "The number of TarselP retries cannot be greater than 10."},
        {&TCommsOptionsForm::TarselPTimeoutEdit, "99", "The TarselP timeout cannot be less than 100."},
        {&TCommsOptionsForm::ModemCarrierPauseEdit, "abc", "Error in the pause after modem carrier detect: "},
        {&TCommsOptionsForm::ModemCallbackTimeoutEdit,
         "31", "The modem security callback timeout cannot be greater than 30."},
        {&TCommsOptionsForm::CommsLostRetriesEdit, "256", "The retries before alarm cannot be greater than 255."},
        {&TCommsOptionsForm::RpsClockAccuracyEdit, "0", "The rps clock accuracy cannot be less than 1."},
        {&TCommsOptionsForm::AlarmPollIntervalEdit, "604801", "The alarm poll interval cannot be greater than 604800."},
        {&TCommsOptionsForm::DataPollIntervalEdit, "0:00", "The data poll interval cannot be 0 minutes and 0 seconds."},
        {&TCommsOptionsForm::ControlStateChangeTimeOutEdit,
         "331", "The control state timeout cannot be greater than 330.", true},
        {&TCommsOptionsForm::ControlStateChangeTimeOutEdit, "330", ""},
        {&TCommsOptionsForm::BatteryTestPollIntervalEdit, "0", "The battery test poll interval cannot be less than 1."},
        {&TCommsOptionsForm::BatteryTestPollIntervalEdit,
         "331", "The battery test poll interval cannot be greater than 330.", true},
    };
    for (const auto& c : cases) {
        const QString before = Edit(c.Edit)->text();
        Edit(c.Edit)->setText(QString::fromLatin1(c.Text));
        const QString message = Apply();
        // An accepted text is left in its field, unlike the refused ones, and has been stored by
        // Apply. That is the 330 found after the loop.
        if (*c.Message == '\0') {
            EXPECT_EQ(message, QString()) << c.Text;
            continue;
        }
        EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.Message))) << message.toStdString();
        EXPECT_EQ(message.contains(remark), c.Remark) << message.toStdString();
        // A refused Apply leaves the change pending, so the button stays ready for another try.
        EXPECT_TRUE(Options->ApplyBtn->isEnabled());
        // The former text goes back, so that the next row's message cannot come from this field.
        Edit(c.Edit)->setText(before);
    }
    EXPECT_EQ(GetAppConfig().GetControlStateChangeTimeOut(), 330);

    // The first failure in the order wins; clock accuracy counts only while clock updates are on.
    Options->AlarmPollIntervalEdit->setText(QStringLiteral("0"));
    Options->TarselPRetriesEdit->setText(QStringLiteral("-1"));
    EXPECT_EQ(Apply(), QStringLiteral("The number of TarselP retries cannot be less than 0."));
    Options->TarselPRetriesEdit->setText(QStringLiteral("1"));
    Options->AlarmPollIntervalEdit->setText(QStringLiteral("60"));
    // This entry stays in its field with the box switched off, and the OK at the end passes all
    // the same.
    Options->RpsClockAccuracyEdit->setText(QStringLiteral("99"));
    Options->UpdateRpsClockCheckBox->setChecked(false);

    // OK stays open on an error and closes once the values pass.
    Options->BatteryTestPollIntervalEdit->setText(QStringLiteral("x"));
    // Arranged by hand and not through Apply(), because the button under test is OK. The count
    // shows that one error box came up.
    auto seen = AnswerBox();
    Options->OKBtn->click();
    EXPECT_EQ(seen->Count, 1);
    EXPECT_TRUE(Options->isVisible());
    // The one remaining error is corrected; the second click finds no fault and closes the dialog
    // as accepted.
    Options->BatteryTestPollIntervalEdit->setText(QStringLiteral("60"));
    Options->OKBtn->click();
    EXPECT_FALSE(Options->isVisible());
    EXPECT_EQ(Options->result(), QDialog::Accepted);
}

TEST_F(CommsOptionsTest, TheMachinesModemsAreTickedFromTheCallbackListWhichOnlyAChangedChoiceReplaces)
{
    // One of the two stored names is a modem the machine has, the other is not among those passed
    // to Open below.
    GetCallBackServerList().SetDevices({QStringLiteral("Modem B"), QStringLiteral("Unplugged Modem")});
    GetCallBackServerList().Save();
    // Suspend() would open the dialog without modems, so the state is set here and the dialog
    // opened with a list.
    GetAppConfig().SetCommsSuspended(true);
    Open(true, {QStringLiteral("Modem A"), QStringLiteral("Modem B")});
    QListWidget* list = Options->AvailableForCallBackListBox;
    // The list shows the machine's modems only; the stored name without a modem gets no line.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);

    Options->AlarmPollIntervalEdit->setText(QStringLiteral("90"));
    EXPECT_EQ(Apply(), QString());
    // Another setting was applied and the ticks were not touched, so the stored list keeps the
    // unplugged modem too.
    EXPECT_EQ(GetCallBackServerList().GetDevices(), (QStringList{"Modem B", "Unplugged Modem"}));

    // A changed tick makes the dialog write the list anew from what is ticked, which drops the
    // unplugged modem.
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(Options->ApplyBtn->isEnabled());
    EXPECT_EQ(Apply(), QString());
    // The list in memory is thrown away and read again, which proves that the change was saved and
    // not just held.
    ResetCallBackServerList();
    GetCallBackServerList().Load();
    EXPECT_EQ(GetCallBackServerList().GetDevices(), (QStringList{"Modem A", "Modem B"}));
}

TEST_F(CommsOptionsTest, ASaveThatFailsIsToldOnceAndTheDialogKeepsTheEdits)
{
    Open();
    const QString fileName = GetAppConfig().GetIniFile().FileName();
    // Read before the disk is mounted: a mount over the directory hides the files that were in it.
    const QByteArray before = ReadFile(fileName);
    // The data directory on a small disk of its own that holds the configuration alone.
    TFullDisk disk(512, Dir());
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The new disk starts empty, so the configuration is put back first and only then is the
    // remaining room filled up.
    WriteFile(fileName, before);
    ASSERT_TRUE(disk.Fill());
    Options->AlarmPollIntervalEdit->setText(QStringLiteral("61"));

    // OK is clicked directly and no answer is arranged, because the box has to stay on the screen
    // to be counted and read.
    Options->OKBtn->click();
    QCoreApplication::processEvents();
    QStringList told;
    // Looks at all windows and not for one box, so a second message about the same failure would
    // be noticed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TIvMessageForm*>(w); box && box->isVisible())
            told << box->Message()->text();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith("The configuration cannot be written to the file " + fileName + ". "));
    // The reason given by the failed write itself has to be part of the text.
    EXPECT_TRUE(told[0].contains(GetAppConfig().GetIniFile().WriteError()));
    // The dialog must not close on a failed save: the edit is still in its field and can be
    // applied again.
    EXPECT_TRUE(Options->isVisible());
    EXPECT_TRUE(Options->ApplyBtn->isEnabled());
    EXPECT_EQ(Options->AlarmPollIntervalEdit->text(), QStringLiteral("61"));
    // The failed write left the old file whole, byte for byte, and not empty or cut short.
    EXPECT_EQ(ReadFile(fileName), before);
    // The failure reached the operator through the message alone and was not reported a second
    // time as a fault.
    EXPECT_TRUE(Faults.isEmpty());

    // Room again: the same OK saves and closes.
    disk.Free();
    // The edit was kept as a pending change, so this click writes the 61 without its being typed
    // again.
    Options->OKBtn->click();
    EXPECT_FALSE(Options->isVisible());
    EXPECT_EQ(GetAppConfig().GetAlarmPollInterval(), 61);
}

}  // namespace
}  // namespace ovd::test
