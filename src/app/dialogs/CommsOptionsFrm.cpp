/*
 * Builds the tabbed dialog for the communication settings and moves their values between the edits
 * and the application configuration. Two tables drive the integer settings, so filling, checking
 * and storing share one description per setting, while the data poll interval, the check boxes and
 * the callback list are handled by hand. The constructor only creates widgets; the first show
 * fills them. Edits then enable Apply, whose enabled state doubles as the mark for unsaved
 * changes. Applying validates, stores, and then suspends or resumes communications; OK applies if
 * needed and closes only when nothing is left unsaved.
 */
#include "app/dialogs/CommsOptionsFrm.h"

#include "app/users/User.h"
#include "app/dialogs/DialogMessages.h"
#include "app/dialogs/DialogParts.h"
#include "app/main/MainFrm.h"
#include "app/shell/AppGlobals.h"
#include "comms/CallBackServerList.h"
#include "core/AppConfig.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/framework/RpsPollingRates.h"
#include "devices/framework/ValidationError.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ovd {
namespace {

using TEditMember = QLineEdit* TCommsOptionsForm::*;

// An integer setting: shown as stored / Scale - Offset, stored as (shown + Offset) x Scale.
struct TIntegerSetting {
    // A pointer to member rather than a widget pointer, because the tables are constants that
    // exist before any dialog does; each use binds it to the current form.
    TEditMember Edit;
    const char* FieldName;
    int Min;
    int Max;  // kUpToDataInterval: the data poll interval in seconds
    // Divides the stored value when it is shown, so it must never be 0. The division drops
    // remainders: with a scale of 1000 a stored 1500 shows as 1 and would be written back as 1000.
    int Scale = 1;
    // With an offset of 1 a stored 4 is shown as 3, and an entered 3 is stored as 4. Min and Max
    // apply to the shown number, so 0 to 255 on screen means 1 to 256 in the configuration.
    int Offset = 0;
    // Set for a value whose range matters only while the clock update box is ticked;
    // ValidateSettings skips its range check otherwise.
    bool OnlyWithClockUpdates = false;
    int (TAppConfig::*Get)() const = nullptr;
    void (TAppConfig::*Set)(int) = nullptr;
};

// A marker, not a usable bound: it lies below the minimum of the rows that carry it.
// ValidateSettings passes the limit for those rows itself, taken from the data poll interval as
// currently entered.
constexpr int kUpToDataInterval = -1;

// The settings checked before the data poll interval, in the order of their checks.
const TIntegerSetting kBeforeDataInterval[] = {
    {.Edit = &TCommsOptionsForm::TarselPRetriesEdit, .FieldName = "number of TarselP retries",
     .Min = 0, .Max = 10,
     .Get = &TAppConfig::GetTarselPRetries, .Set = &TAppConfig::SetTarselPRetries},
    {.Edit = &TCommsOptionsForm::TarselPTimeoutEdit, .FieldName = "TarselP timeout",
     .Min = 100, .Max = 10000,
     .Get = &TAppConfig::GetTarselPTimeout, .Set = &TAppConfig::SetTarselPTimeout},
    {.Edit = &TCommsOptionsForm::ModemCarrierPauseEdit, .FieldName = "pause after modem carrier detect",
     .Min = 0, .Max = 60000,
     .Get = &TAppConfig::GetModemCarrierPause, .Set = &TAppConfig::SetModemCarrierPause},
    {.Edit = &TCommsOptionsForm::MaxAttemptsEdit, .FieldName = "modem dial attempts",
     .Min = 1, .Max = 10,
     .Get = &TAppConfig::GetModemMaxDialAttempts, .Set = &TAppConfig::SetModemMaxDialAttempts},
    {.Edit = &TCommsOptionsForm::RetryWaitEdit, .FieldName = "modem retry wait",
     .Min = 1, .Max = 300,
     .Get = &TAppConfig::GetModemRetryWait, .Set = &TAppConfig::SetModemRetryWait},
    {.Edit = &TCommsOptionsForm::ModemConnectRetriesEdit, .FieldName = "modem connect retries",
     .Min = 0, .Max = 20,
     .Get = &TAppConfig::GetModemConnectRetries, .Set = &TAppConfig::SetModemConnectRetries},
    {.Edit = &TCommsOptionsForm::AutoDisconnectTimeoutEdit, .FieldName = "auto-disconnect timeout",
     .Min = 1, .Max = 300, .Scale = 1000,
     .Get = &TAppConfig::GetCommsAutoDisconnectTimeout, .Set = &TAppConfig::SetCommsAutoDisconnectTimeout},
    {.Edit = &TCommsOptionsForm::ModemScriptTimeoutEdit, .FieldName = "modem script timeout",
     .Min = 1, .Max = 300, .Scale = 1000,
     .Get = &TAppConfig::GetModemScriptTimeout, .Set = &TAppConfig::SetModemScriptTimeout},
    {.Edit = &TCommsOptionsForm::HangUpDelayEdit, .FieldName = "hang up delay",
     .Min = 1, .Max = 300, .Scale = 1000,
     .Get = &TAppConfig::GetModemHangUpTimeout, .Set = &TAppConfig::SetModemHangUpTimeout},
    {.Edit = &TCommsOptionsForm::ModemCallbackTimeoutEdit, .FieldName = "modem security callback timeout",
     .Min = 1, .Max = 30, .Scale = 60,
     .Get = &TAppConfig::GetModemCallbackTimeout, .Set = &TAppConfig::SetModemCallbackTimeout},
    {.Edit = &TCommsOptionsForm::RetryIntervalEdit, .FieldName = "application retry interval",
     .Min = 1, .Max = kMaxPollIntervalSeconds,
     .Get = &TAppConfig::GetRegistrationRetryInterval, .Set = &TAppConfig::SetRegistrationRetryInterval},
    {.Edit = &TCommsOptionsForm::CommsLostRetriesEdit, .FieldName = "retries before alarm",
     .Min = 0, .Max = 255, .Offset = 1,
     .Get = &TAppConfig::GetCommsLostAlarmThreshold, .Set = &TAppConfig::SetCommsLostAlarmThreshold},
    {.Edit = &TCommsOptionsForm::RpsClockAccuracyEdit, .FieldName = "rps clock accuracy",
     .Min = 1, .Max = 30, .Scale = 60, .OnlyWithClockUpdates = true,
     .Get = &TAppConfig::GetRpsClockAccuracy, .Set = &TAppConfig::SetRpsClockAccuracy},
    {.Edit = &TCommsOptionsForm::AlarmPollIntervalEdit, .FieldName = "alarm poll interval",
     .Min = 1, .Max = kMaxPollIntervalSeconds,
     .Get = &TAppConfig::GetAlarmPollInterval, .Set = &TAppConfig::SetAlarmPollInterval},
};

// Checked after it, up to it.
const TIntegerSetting kAfterDataInterval[] = {
    {.Edit = &TCommsOptionsForm::ControlStateChangeTimeOutEdit, .FieldName = "control state timeout",
     .Min = 1, .Max = kUpToDataInterval,
     .Get = &TAppConfig::GetControlStateChangeTimeOut, .Set = &TAppConfig::SetControlStateChangeTimeOut},
    {.Edit = &TCommsOptionsForm::BatteryTestPollIntervalEdit, .FieldName = "battery test poll interval",
     .Min = 1, .Max = kUpToDataInterval,
     .Get = &TAppConfig::GetBatteryTestPollInterval, .Set = &TAppConfig::SetBatteryTestPollInterval},
};

// Visits the rows of both tables for filling and storing, where the limits play no part.
// ValidateSettings walks the tables separately, since the data poll interval has to be converted
// between them.
template <class F>
void ForEachIntegerSetting(F&& f)
{
    for (const TIntegerSetting& s : kBeforeDataInterval)
        f(s);
    for (const TIntegerSetting& s : kAfterDataInterval)
        f(s);
}

}  // namespace

// Describes one line of a group: caption, edit and optional units and tooltip. Edit names the
// form's public field that receives the new line edit, so each field must appear in exactly one
// row before the integer tables can use it.
struct TCommsOptionsForm::TEditRow {
    const char* LabelName;
    const char* Caption;
    TEditMember Edit;
    const char* EditName;
    const char* Units = nullptr;
    const char* Hint = nullptr;
};

// Creates every widget with its English text and no values. The integer tables reach the edits
// through the public fields, so each edit named there has to be created here; a missing one would
// leave a null pointer for FillSettings to follow.
TCommsOptionsForm::TCommsOptionsForm(TMainForm& mainForm, QStringList modems)
    : TMultilingualForm(&mainForm), FMainForm(mainForm), FModems(std::move(modems))
{
    setObjectName(QStringLiteral("CommsOptionsForm"));
    setWindowTitle(QStringLiteral("Communication Options"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* enableLabel = new QLabel(QStringLiteral("&Communications:"), this);
    enableLabel->setObjectName(QStringLiteral("CommsEnableLabel"));
    CommsEnableComboBox = new QComboBox(this);
    CommsEnableComboBox->setObjectName(QStringLiteral("CommsEnableComboBox"));
    // The order must match kActiveItem (0) and kSuspendedItem (1), because the choice is read back
    // by index. FillSettings puts the translated items in the same order.
    CommsEnableComboBox->addItems({QStringLiteral("Active"), QStringLiteral("Suspended")});
    enableLabel->setBuddy(CommsEnableComboBox);
    top->addWidget(enableLabel);
    top->addWidget(CommsEnableComboBox);
    top->addStretch(1);
    outer->addLayout(top);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl, 1);

    // A group of edit rows on a page.
    auto group = [this](QWidget* page, const char* name, const char* caption) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        page->layout()->addWidget(box);
        auto* grid = new QGridLayout(box);
        // Columns 0 to 2 hold caption, edit and units. The empty fourth column takes the spare
        // width, which keeps those three together on the left.
        grid->setColumnStretch(3, 1);
        return std::pair{box, grid};
    };
    auto rows = [this](std::pair<QGroupBox*, QGridLayout*> g, std::initializer_list<TEditRow> list) {
        for (const TEditRow& row : list)
            AddEdit(g.first, g.second, row);
    };
    auto check = [this](QWidget* parent, QGridLayout* grid, const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
        box->setObjectName(QString::fromLatin1(name));
        // rowCount() is past every row in use, so boxes and edits stack in the order of the calls.
        // The box spans all four columns to keep its long caption from widening the caption
        // column.
        grid->addWidget(box, grid->rowCount(), 0, 1, 4);
        // Each entry of FSettingControls is the widget group of one setting, here just the box.
        // EnableControls switches the groups together.
        FSettingControls.append(QList<QWidget*>{box});
        // A box may govern other edits, so the enabled states are recomputed at every toggle, also
        // during filling. Changed ignores the toggles made while filling.
        connect(box, &QCheckBox::toggled, this, [this] {
            EnableControls();
            Changed();
        });
        return box;
    };

    QWidget* alarms = NewPage("AlarmsTab", "A&larms");
    rows(group(alarms, "NonDialupGroupBox", "Non Dial-up Connections"),
         {{"AlarmPollIntervalLabel", "Alarm Poll &Interval:", &TCommsOptionsForm::AlarmPollIntervalEdit,
           "AlarmPollIntervalEdit", "(s)"}});
    {
        auto [box, grid] = group(alarms, "DialupGroupBox", "Dial-up Connections");
        auto* label = new QLabel(QStringLiteral("Select the devices to be monitored for callbacks"), box);
        label->setObjectName(QStringLiteral("AvailableForCallBackLabel"));
        AvailableForCallBackListBox = new QListWidget(box);
        AvailableForCallBackListBox->setObjectName(QStringLiteral("AvailableForCallBackListBox"));
        AvailableForCallBackListBox->setMinimumHeight(70);
        grid->addWidget(label, 0, 0, 1, 4);
        grid->addWidget(AvailableForCallBackListBox, 1, 0, 1, 4);
        FSettingControls.append(QList<QWidget*>{label, AvailableForCallBackListBox});
        // Filling the list emits this signal too, for each item whose flags or tick are set.
        // Without the FLoading test, opening the dialog would count as a changed choice and the
        // next store would replace the saved list.
        connect(AvailableForCallBackListBox, &QListWidget::itemChanged, this, [this] {
            if (FLoading)
                return;
            FCallbackChoiceChanged = true;
            Changed();
        });
    }
    {
        auto [box, grid] = group(alarms, "TrapGroupBox", "Trap Directed Polling");
        TrapPollingCheckBox = check(box, grid, "TrapPollingCheckBox", "&Enable Trap Directed Polling");
    }

    QWidget* polling = NewPage("PollingTab", "&Polling");
    {
        auto [box, grid] = group(polling, "DataPollingGroupBox", "Data Polling");
        DataPollCheckBox = check(box, grid, "DataPollCheckBox", "Regular &Data Polling");
        AddEdit(box, grid,
                {"DataPollIntervalLabel", "Data Poll &Interval:", &TCommsOptionsForm::DataPollIntervalEdit,
                 "DataPollIntervalEdit", "(min)", "Can be entered as mins:secs"});
        // AddEdit has just appended the interval's group as the last entry, and it is moved out
        // here because it also depends on the Data Polling box. Nothing that appends a group may
        // come between the two calls, or the wrong controls would be taken.
        FDataIntervalControls = FSettingControls.takeLast();
    }
    rows(group(polling, "ControlPollingGroupBox", "Control Polling"),
         {{"ControlStateChangeTimeOutLabel", "Fyrna &Control State TimeOut:",
           &TCommsOptionsForm::ControlStateChangeTimeOutEdit, "ControlStateChangeTimeOutEdit", "(s)"},
          {"BatteryTestPollIntervalLabel", "&Battery Test Poll Interval:",
           &TCommsOptionsForm::BatteryTestPollIntervalEdit, "BatteryTestPollIntervalEdit", "(s)"}});
    {
        auto [box, grid] = group(polling, "ClockUpdatesGroupBox", "Clock Updates");
        UpdateRpsClockCheckBox = check(box, grid, "UpdateRpsClockCheckBox", "&Update Rps Clock");
        AddEdit(box, grid,
                {"RpsClockAccuracyLabel", "Rps Cloc&k Accuracy  +/-", &TCommsOptionsForm::RpsClockAccuracyEdit,
                 "RpsClockAccuracyEdit", "(mins)"});
        // Taken out in the same way as the data interval's group: the accuracy edit and its labels
        // also depend on the clock update box.
        FClockAccuracyControls = FSettingControls.takeLast();
    }

    QWidget* protocol = NewPage("ProtocolTab", "P&rotocol");
    rows(group(protocol, "TarselPGroupBox", "TarselP && Lisko"),
         {{"TarselPRetriesLabel", "&Number of Retries:", &TCommsOptionsForm::TarselPRetriesEdit, "TarselPRetriesEdit"},
          {"TarselPTimeoutLabel", "&Timeout:", &TCommsOptionsForm::TarselPTimeoutEdit, "TarselPTimeoutEdit", "(ms)"}});
    rows(group(protocol, "ApplicationLayerGroupBox", "Application Layer"),
         {{"RetryIntervalLabel", "Re&try Interval:", &TCommsOptionsForm::RetryIntervalEdit, "RetryIntervalEdit", "(s)"},
          {"CommsLostRetriesLabel", "Number of Retries before &Alarm:", &TCommsOptionsForm::CommsLostRetriesEdit,
           "CommsLostRetriesEdit"}});

    QWidget* modem = NewPage("ModemTab", "&Modem");
    rows(group(modem, "ModemOptionsGroupBox", "Modem Options"),
         {{"MaxAttemptsLabel", "&Number of Dial Attempts:", &TCommsOptionsForm::MaxAttemptsEdit, "MaxAttemptsEdit"},
          {"RetryWaitLabel", "Retry &Wait:", &TCommsOptionsForm::RetryWaitEdit, "RetryWaitEdit", "(s)"},
          {"ModemConnectRetriesLabel", "TarselP Conn&ect Sequence Retries:",
           &TCommsOptionsForm::ModemConnectRetriesEdit, "ModemConnectRetriesEdit"},
          {"AutoDisconnectTimeoutLabel", "&Idle Auto-Disconnect Timeout:",
           &TCommsOptionsForm::AutoDisconnectTimeoutEdit, "AutoDisconnectTimeoutEdit", "(s)"}});
    rows(group(modem, "ModemSecurityGroupBox", "Modem Security Options"),
         {{"ModemScriptTimeoutLabel", "Scripting &Timeout:", &TCommsOptionsForm::ModemScriptTimeoutEdit,
           "ModemScriptTimeoutEdit", "(s)"},
          {"ModemCallbackTimeoutLabel", "Call&back Timeout:", &TCommsOptionsForm::ModemCallbackTimeoutEdit,
           "ModemCallbackTimeoutEdit", "(min)"},
          {"HangUpDelayLabel", "Callback &Hang-up Timeout:", &TCommsOptionsForm::HangUpDelayEdit, "HangUpDelayEdit",
           "(s)"},
          {"ModemCarrierPauseLabel", "Pause After &Script Complete:", &TCommsOptionsForm::ModemCarrierPauseEdit,
           "ModemCarrierPauseEdit", "(ms)"}});
    // Runs after the last group is added, so the stretch ends up at the bottom and keeps the
    // groups at the top of the page. The cast holds because NewPage gives each page a QVBoxLayout.
    for (int i = 0; i < PageControl->count(); ++i)
        static_cast<QVBoxLayout*>(PageControl->widget(i)->layout())->addStretch(1);

    const TDialogButtons buttons = AddDialogButtons(this, outer, true);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    ApplyBtn = buttons.Apply;

    // Choosing an item only changes the enabled states and marks the dialog as changed.
    // Communications are suspended or resumed later, in StoreSettings.
    connect(CommsEnableComboBox, &QComboBox::currentIndexChanged, this, [this] {
        EnableControls();
        Changed();
    });
    // ApplyClick handles validation and conversion errors itself; other exceptions pass out of it
    // and arrive in RunGuarded.
    connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded("communication options", [this] { OKClick(); }); });
    connect(ApplyBtn, &QPushButton::clicked, this,
            [this] { RunGuarded("communication options", [this] { ApplyClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The layout installs itself on the page, which is where the group helper finds it through
// page->layout(). The page starts without a parent; addTab hands it to the tab widget, which then
// owns it.
QWidget* TCommsOptionsForm::NewPage(const char* name, const char* caption)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(page);
    PageControl->addTab(page, QString::fromLatin1(caption));
    return page;
}

// Adds one row at the end of the grid, publishes the edit through the form's field and appends the
// row's widgets to FSettingControls as one group. The constructor relies on that group being the
// last entry when it takes it out again.
QLineEdit* TCommsOptionsForm::AddEdit(QWidget* parent, QGridLayout* grid, const TEditRow& row)
{
    const int r = grid->rowCount();
    auto* label = new QLabel(QString::fromLatin1(row.Caption), parent);
    label->setObjectName(QString::fromLatin1(row.LabelName));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(row.EditName));
    // Room for seven digits in the edit's font plus 12 pixels for the frame and margins.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    label->setBuddy(edit);
    grid->addWidget(label, r, 0);
    grid->addWidget(edit, r, 1);
    QList<QWidget*> controls{label, edit};
    if (row.Units) {
        auto* units = new QLabel(QString::fromLatin1(row.Units), parent);
        // The units label borrows the edit's name: "RetryWaitEdit" gives "RetryWaitUnitsLabel".
        units->setObjectName(
            QString::fromLatin1(row.EditName).replace(QLatin1String("Edit"), QLatin1String("UnitsLabel")));
        grid->addWidget(units, r, 2);
        controls.append(units);
    }
    if (row.Hint)
        for (QWidget* w : controls)
            w->setToolTip(QString::fromLatin1(row.Hint));
    this->*row.Edit = edit;
    FSettingControls.append(controls);
    connect(edit, &QLineEdit::textChanged, this, &TCommsOptionsForm::Changed);
    return edit;
}

void TCommsOptionsForm::SetHelpContexts()
{
    SetHelpContext(this, 9917);
}

// The settings are read at the first show only. A later show keeps what the user has typed, and
// the read-only suffix is not added to the title a second time.
void TCommsOptionsForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    if (FFilled)
        return;
    FFilled = true;
    FillSettings();
}

// Copies the configuration into the widgets. FLoading is set throughout, so the signals raised by
// setting values do not count as user changes; the scope guard clears it even if a step throws.
void TCommsOptionsForm::FillSettings()
{
    FLoading = true;
    const auto done = qScopeGuard([this] { FLoading = false; });
    if (!FMainForm.CurrentUser().HasRight(ar_EditComms))
        setWindowTitle(windowTitle() + QStringLiteral("  ") + TranslateText(QStringLiteral("(Read only)")));
    const TAppConfig& config = GetAppConfig();
    // Replaces the constructor's English items with translated ones. Clearing and refilling move
    // the current index, so the stored state is selected only afterwards.
    CommsEnableComboBox->clear();
    CommsEnableComboBox->addItems(
        {TranslateText(QStringLiteral("Active")), TranslateText(QStringLiteral("Suspended"))});
    CommsEnableComboBox->setCurrentIndex(config.GetCommsSuspended() ? kSuspendedItem : kActiveItem);
    // Shows each stored value in the units of its label: 30000 with a scale of 1000 appears as 30,
    // and 120 with a scale of 60 as 2.
    ForEachIntegerSetting([&](const TIntegerSetting& s) {
        (this->*s.Edit)->setText(QString::number((config.*s.Get)() / s.Scale - s.Offset));
    });
    DataPollIntervalEdit->setText(TRpsPollingRates::DataIntervalToString(config.GetPollInterval()));
    TrapPollingCheckBox->setChecked(config.GetTrapDirectedPolling());
    DataPollCheckBox->setChecked(config.GetRegularDataPolling());
    UpdateRpsClockCheckBox->setChecked(config.GetEnableRpsClockUpdates());
    const QStringList monitored = GetCallBackServerList().GetDevices();
    AvailableForCallBackListBox->clear();
    // The list offers the modems given to the constructor. A monitored name that is not among them
    // gets no item, so it can't be seen or unticked here.
    for (const QString& name : FModems) {
        auto* item = new QListWidgetItem(name, AvailableForCallBackListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(monitored.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    PageControl->setCurrentIndex(0);
    EnableControls();
    // Filling is not a change, so the dialog starts with nothing to apply and OK closes it without
    // storing.
    ApplyBtn->setEnabled(false);
}

// Tells what is chosen in the dialog, which can differ from the stored state until the change is
// applied. ApplyClick compares the two to recognise the moment of suspending.
bool TCommsOptionsForm::SuspendedSelected() const
{
    return CommsEnableComboBox->currentIndex() == kSuspendedItem;
}

// Derives every enabled state from the user's right, the chosen communications state and the two
// governing boxes. It can be called at any time and runs after each change of those inputs and
// after a successful apply.
void TCommsOptionsForm::EnableControls()
{
    const bool right = FMainForm.CurrentUser().HasRight(ar_EditComms);
    CommsEnableComboBox->setEnabled(right);
    // The constructor keeps no field for this label, so it is found by its object name; renaming
    // it there would leave it enabled for users without the right.
    if (QWidget* label = findChild<QWidget*>(QStringLiteral("CommsEnableLabel")))
        label->setEnabled(right);
    const bool editable = right && SuspendedSelected();
    for (const QList<QWidget*>& controls : FSettingControls)
        for (QWidget* w : controls)
            w->setEnabled(editable);
    // These two groups are not in FSettingControls, so these loops alone set them. They need their
    // box ticked in addition to the general condition.
    for (QWidget* w : FDataIntervalControls)
        w->setEnabled(editable && DataPollCheckBox->isChecked());
    for (QWidget* w : FClockAccuracyControls)
        w->setEnabled(editable && UpdateRpsClockCheckBox->isChecked());
}

// Enabling Apply records that there is something to store; OKClick reads that state to decide
// whether it has to apply.
void TCommsOptionsForm::Changed()
{
    if (!FLoading)
        ApplyBtn->setEnabled(true);
}

// Checks the texts as shown, before scale and offset, and stops at the first failure by letting
// its exception out. Only the checks matter here: the converted numbers are dropped and
// StoreSettings converts again.
void TCommsOptionsForm::ValidateSettings() const
{
    auto check = [this](const TIntegerSetting& s, int max) {
        return StrToIntInRange((this->*s.Edit)->text(), TranslateText(QString::fromLatin1(s.FieldName)), s.Min, max);
    };
    for (const TIntegerSetting& s : kBeforeDataInterval)
        if (!s.OnlyWithClockUpdates || UpdateRpsClockCheckBox->isChecked())
            check(s, s.Max);
    // Converted before the second table because it is the upper limit there. With 1:30 entered the
    // limit is 90 seconds, so a battery test poll interval of 120 is refused.
    const int dataSeconds = TRpsPollingRates::StringToDataInterval(DataPollIntervalEdit->text());
    for (const TIntegerSetting& s : kAfterDataInterval) {
        try {
            check(s, dataSeconds);
        } catch (const EOverRangeValidationError& e) {
            // Raised again with the same type, so callers treat it like any range error. The added
            // line explains a limit that the user can move by changing another field.
            throw EOverRangeValidationError(TranslateFormat(
                QStringLiteral("%s\n\r(The upper limit for this value is the Data Poll Interval)"), {e.Text()}));
        }
    }
}

// Writes the settings first, then the callback list, then the communications state. A failed save
// returns before the last two, so neither the list nor the running state changes.
bool TCommsOptionsForm::StoreSettings()
{
    // Every value is converted before any is written: a bad text stores nothing.
    std::vector<std::pair<const TIntegerSetting*, int>> values;
    ForEachIntegerSetting([&](const TIntegerSetting& s) {
        // The reverse of the display: 2 minutes with a scale of 60 become 120, and 3 retries with
        // an offset of 1 become 4. The offset is added before scaling.
        values.emplace_back(&s, (StrToSignedInt((this->*s.Edit)->text()) + s.Offset) * s.Scale);
    });
    const int dataSeconds = TRpsPollingRates::StringToDataInterval(DataPollIntervalEdit->text());
    TAppConfig& config = GetAppConfig();
    if (!config.SaveSettings([&] {
            for (const auto& [s, value] : values)
                (config.*s->Set)(value);
            config.SetPollInterval(dataSeconds);
            config.SetTrapDirectedPolling(TrapPollingCheckBox->isChecked());
            config.SetRegularDataPolling(DataPollCheckBox->isChecked());
            config.SetEnableRpsClockUpdates(UpdateRpsClockCheckBox->isChecked());
        }))
        return false;
    // Only a changed choice replaces the list: a modem unplugged for now keeps its place in it.
    if (AvailableForCallBackListBox->isEnabled() && FCallbackChoiceChanged) {
        // The ticked names become the whole new list, so a monitored modem that has no item here
        // is dropped once the choice is changed.
        QStringList ticked;
        for (int i = 0; i < AvailableForCallBackListBox->count(); ++i)
            if (AvailableForCallBackListBox->item(i)->checkState() == Qt::Checked)
                ticked << AvailableForCallBackListBox->item(i)->text();
        TCallBackServerList& list = GetCallBackServerList();
        list.SetDevices(ticked);
        list.Save();
        // The saved list now matches the ticks, so a further Apply leaves it alone until an item
        // changes again.
        FCallbackChoiceChanged = false;
    }
    // Called on every successful store according to the choice, without comparing it to the
    // previous state.
    if (SuspendedSelected())
        SuspendComms();
    else
        ResumeComms();
    return true;
}

void TCommsOptionsForm::ApplyClick()
{
    // A second call while one is still running returns at once. Apply is still enabled then, so an
    // OK that gets here this way does not close the dialog.
    if (FApplying)
        return;
    QString error;
    bool stored = false;
    {
        FApplying = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The inner block ends before any message is shown, so the normal cursor is back and
        // FApplying is cleared by the time the error box opens. The guard also covers exceptions
        // not caught below.
        const auto reset = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            FApplying = false;
        });
        try {
            // At the moment of suspending the disabled fields still hold the stored values.
            if (!(SuspendedSelected() && !GetAppConfig().GetCommsSuspended()))
                ValidateSettings();
            stored = StoreSettings();
        } catch (const EValidationError& e) {
            error = e.Text();
        } catch (const EConvertError& e) {
            error = e.Text();
        }
    }
    // Apply stays enabled after an error, which keeps the dialog open when the call came from
    // OKClick.
    if (!error.isEmpty()) {
        DialogError(error);
        return;
    }
    // A failed save was reported; the dialog keeps the edits for another try.
    if (!stored)
        return;
    EnableControls();
    ApplyBtn->setEnabled(false);
}

// Closes only when Apply is disabled, either because nothing was changed or because ApplyClick has
// just stored everything. After an error or a failed save it is still enabled and the dialog
// stays.
void TCommsOptionsForm::OKClick()
{
    if (ApplyBtn->isEnabled())
        ApplyClick();
    if (!ApplyBtn->isEnabled())
        accept();
}

bool TCommsOptionsForm::event(QEvent* e)
{
    // The inactivity log-off ends the dialog as cancelled: edits that were not applied are dropped
    // without a question.
    if (IsCloseModalDialogs(e)) {
        hide();
        reject();
        return true;
    }
    return TMultilingualForm::event(e);
}

}  // namespace ovd
