/*
 * Builds and refreshes the page on which a Fyrna's battery test is configured, started and stopped
 * and its failed alarm cleared. The constructor lays out the controls and binds each setting to a
 * lookup that finds its MIB object from the device on request. UpdateDisplay carries the device's
 * state into the controls, then enables the buttons from CanStart, CanStop and CanClearAlarm. The
 * click handlers ask the user to confirm and repeat the same check before commanding the device.
 * The last test's figures are filled in separately, once the device reports a test that lasted
 * some time.
 */
#include "devices/fyrna/pages/FyrnaBatteryTestFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"
#include "devices/fyrna/pages/FyrnaTestGraph.h"
#include "devices/fyrna/pages/FyrnaTestPageRules.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"

#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

using TTest = TFyrnaSimpleBatteryTestElement;

// The test state for which UpdateDisplay shows N/A as the next scheduled start, even if the device
// still reports a date.
constexpr int kDisabled = 1;
constexpr double kMinutesPerDay = 1440.0;

// Gives null while the device has no battery test, so the lambdas that bind the settings can be
// called at any time after the form is built.
TMibObject* TestObject(TFyrna& fyrna, int row)
{
    return fyrna.BatteryTest ? fyrna.BatteryTest->Object(row) : nullptr;
}

// The object counts seconds in Unix time. Only the date is kept, so two tests on one day read the
// same. Both callers check first that the value is set.
QString ShortDateOf(const TMibObject& seconds)
{
    return DateTimeToQDateTime(UnixTimeToDateTime(seconds.GetCardinalValue()))
        .date()
        .toString(GetFormatSettings().ShortDateFormat);
}

}  // namespace

// Rows go into whichever group is open, so the order of calls fixes the layout: the settings
// belong between BeginConfiguration and the first EndGroup, the last test's values between
// BeginRows and the second. The pickers have to be added before the covers are shown, because
// AddPicker supplies the two cover labels.
TFyrnaBatteryTestForm::TFyrnaBatteryTestForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaTestForm(owner, node, parentControl, "BatteryTestPanel", true)
{
    BeginConfiguration();
    EnabledComboBox = AddCombo("Battery Test", "EnabledComboBox",
                               [](TFyrna& f) { return TestObject(f, TFyrnaControlFunction::cfEnable); });
    TerminationVoltageEdit = AddEdit("Termination Voltage (V)", "TerminationVoltageEdit",
                                     [](TFyrna& f) { return TestObject(f, TTest::btTerminationVoltage); });
    DurationEdit = AddEdit("Duration (mins)", "DurationEdit", [](TFyrna& f) { return TestObject(f, TTest::btDuration); });
    IntervalEdit = AddEdit("Interval (wks)", "IntervalEdit", [](TFyrna& f) { return TestObject(f, TTest::btInterval); });
    LockoutDurationEdit = AddEdit("Lockout Duration (hrs)", "LockoutDurationEdit",
                                  [](TFyrna& f) { return TestObject(f, TTest::btLockoutTime); });
    FirstDatePicker = AddPicker("First Date", "FirstDatePicker",
                                [](TFyrna& f) { return TestObject(f, TTest::btFirstDate); }, true, UnknownStaticText1,
                                "UnknownStaticText1");
    TimeOfDayPicker = AddPicker("Time of Day", "TimeOfDayPicker",
                                [](TFyrna& f) { return TestObject(f, TTest::btTimeOfDay); }, false, UnknownStaticText2,
                                "UnknownStaticText2");
    FloatVoltageStaticText = AddValue("Float Voltage (V)", "FloatVoltageStaticText");
    EndGroup();

    LastTestSheet = AddSheet("Last Test", "LastTestSheet");
    auto* grid = new QGridLayout;
    // The cast is unchecked and relies on AddSheet giving the sheet a box layout; the button and
    // the stretch below depend on the same thing.
    static_cast<QBoxLayout*>(LastTestSheet->layout())->addLayout(grid);
    BeginRows(grid);
    LastResultStaticText = AddValue("Last Test Result", "LastResultStaticText");
    EndVoltageStaticText = AddValue("Voltage when test ended (V)", "EndVoltageStaticText");
    TestDurationStaticText = AddValue("Test Duration (mins)", "TestDurationStaticText");
    TestCompletiontimeStaticText = AddValue("Test ended at", "TestCompletiontimeStaticText");
    EndGroup();
    ClearAlarmBtn = new QPushButton(QStringLiteral("&Clear Alarm"), LastTestSheet);
    ClearAlarmBtn->setObjectName(QStringLiteral("ClearAlarmBtn"));
    // Stays disabled until UpdateDisplay finds an alarm that can be cleared.
    ClearAlarmBtn->setEnabled(false);
    static_cast<QBoxLayout*>(LastTestSheet->layout())->addWidget(ClearAlarmBtn, 0, Qt::AlignLeft);
    static_cast<QBoxLayout*>(LastTestSheet->layout())->addStretch();
    connect(ClearAlarmBtn, &QPushButton::clicked, this,
            [this] { RunGuarded("TFyrnaBatteryTestForm.ClearAlarmBtnClick", [this] { ClearAlarmBtnClick(); }); });
    // ShowLastTest returns without touching this label while no test has run, so this text remains
    // until there is a result.
    LastResultStaticText->setText(QStringLiteral("None"));
    // The covers hide the two pickers until UpdateDisplay finds a registered device with a battery
    // test, so that no made-up date or time is seen.
    ShowCovers({UnknownStaticText1, UnknownStaticText2}, true);
}

void TFyrnaBatteryTestForm::SetHelpContexts()
{
    // The list's type is spelled out because the pointers have different static types, from which
    // a plain braced list could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{this, ContentPanel, PageControl1})
        SetHelpContext(w, 1270);
    SetHelpContext(StatusText, 1271);
    SetHelpContext(StartButton, 1272);
    SetHelpContext(StopButton, 1273);
    SetHelpContext(NextScheduledStartStaticText, 1274);
    SetHelpContext(LockoutRemainingStaticText, 1275);
    SetHelpContext(LockoutDurationEdit, 1275);
    SetHelpContext(DurationEdit, 1276);
    SetHelpContext(FloatVoltageStaticText, 1277);
    SetHelpContext(IntervalEdit, 1278);
    SetHelpContext(TerminationVoltageEdit, 1279);
    for (QWidget* w : std::initializer_list<QWidget*>{FirstDatePicker, TimeOfDayPicker, UnknownStaticText1,
                                                      UnknownStaticText2})
        SetHelpContext(w, 1280);
    SetHelpContext(ElapsedtimeStaticText, 1281);
    SetHelpContext(LastResultStaticText, 1283);
    SetHelpContext(EndVoltageStaticText, 1285);
    SetHelpContext(TestDurationStaticText, 1286);
    SetHelpContext(TestCompletiontimeStaticText, 1287);
    SetHelpContext(ClearAlarmBtn, 1288);
    SetHelpContext(Graph->BatteryCurrentStatictext, 1289);
    SetHelpContext(Graph->ResultsChart, 1290);
    SetHelpContext(Graph->BusVoltageStaticText, 1159);
    SetHelpContext(Graph->BatteryTempStaticText, 1140);
    SetHelpContext(EnabledComboBox, 1180);
    SetHelpContext(ControlFunctionsButton, 1142);
}

TFyrnaBatteryTest* TFyrnaBatteryTestForm::Test() const
{
    return GetFyrna().BatteryTest;
}

// Converts the configured minutes to a fraction of a day, dropping any part of a minute first:
// 90.7 becomes 90, and 90 / 1440 gives 0.0625. A value that is not finite gives 0.0.
double TFyrnaBatteryTestForm::DurationDays() const
{
    const float minutes = FyrnaNumericValue(TestObject(GetFyrna(), TTest::btDuration));
    return std::isfinite(minutes) ? std::trunc(minutes) / kMinutesPerDay : 0.0;
}

unsigned TFyrnaBatteryTestForm::SampleMessage() const
{
    return WM_FYRNA_BATTERY_TEST_SAMPLE;
}

// The selected tab is all that is remembered; ApplyFormState is the counterpart that restores it.
std::unique_ptr<TRpsFormState> TFyrnaBatteryTestForm::CreateFormState() const
{
    return std::make_unique<TFyrnaBatteryTestFormState>(ActiveTab());
}

// A state made by another kind of page fails the cast and is ignored, leaving the current tab as
// it is.
void TFyrnaBatteryTestForm::ApplyFormState(const TRpsFormState& state)
{
    if (const auto* tab = dynamic_cast<const TFyrnaBatteryTestFormState*>(&state))
        SelectTab(tab->ActiveTab);
}

// Gathers the facts and leaves the decision, with its reason, to BatteryTestCanStart. The last
// argument is false when there is no battery test, which the rule needs to know because
// StartButtonClick uses the pointer once Allowed is true.
TFyrnaCommandCheck TFyrnaBatteryTestForm::CanStart() const
{
    const TFyrna& fyrna = GetFyrna();
    return BatteryTestCanStart(fyrna.IsOnline(), fyrna.GetBatteryTestState(), ConfigurationEdited(),
                               fyrna.BatteryTest && fyrna.BatteryTest->CanStart());
}

TFyrnaCommandCheck TFyrnaBatteryTestForm::CanStop() const
{
    const TFyrna& fyrna = GetFyrna();
    return BatteryTestCanStop(fyrna.IsOnline(), fyrna.GetBatteryTestState(), ConfigurationEdited());
}

// Both fail conditions must hold, and a set flag that is still pending blocks the button. Unlike
// the start and stop checks this gives a plain yes or no, so the button can show no reason for a
// refusal.
bool TFyrnaBatteryTestForm::CanClearAlarm() const
{
    const TFyrna& fyrna = GetFyrna();
    const TTest* test = fyrna.BatteryTest;
    return fyrna.IsOnline() && test && test->HasFailed() && test->IsInFailState() && !test->IsSetFlagPending();
}

// A registered device with a battery test fills the page; otherwise every setting and reading is
// shown as unknown and the pickers are covered again. The checks at the end run in both cases, so
// the buttons follow a device that goes away.
void TFyrnaBatteryTestForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered && fyrna.BatteryTest) {
        const TTest& test = *fyrna.BatteryTest;
        const int state = fyrna.GetBatteryTestState();
        ShowCovers({UnknownStaticText1, UnknownStaticText2}, false);
        ShowStatus(state);
        ShowSettings();
        const double floatVoltage = FyrnaDisplayValue(FloatVoltage());
        SetStaticText(FloatVoltageStaticText, std::isfinite(floatVoltage) ? FloatToStrFixed(floatVoltage, 2)
                                                                          : TranslateText(QStringLiteral("N/A")));
        // Either a remaining time of at least 1 or a configured lockout above zero counts as
        // having a lockout. If the setting is NaN the comparison is false, and the remaining time
        // alone decides.
        const int remaining = test.GetLockoutTimeRemaining();
        const float lockout = FyrnaNumericValue(test.Object(TTest::btLockoutTime));
        SetStaticText(LockoutRemainingStaticText, FyrnaLockoutText(remaining >= 1 || lockout > 0, remaining));
        ShowTest(test.IsActive());
        const TMibObject* next = test.Object(TTest::btNextStartTime);
        SetStaticText(NextScheduledStartStaticText, state == kDisabled || !next || !next->GetValueIsSet()
                                                        ? TranslateText(QStringLiteral("N/A"))
                                                        : ShortDateOf(*next));
        ShowLastTest();
    } else {
        ShowStatus(0);
        ShowUnknownSettings();
        ShowUnknownValues();
        ShowCovers({UnknownStaticText1, UnknownStaticText2}, true);
    }
    // The buttons are set after the settings have been shown, because the start and stop checks
    // also ask ConfigurationEdited.
    ShowCheck(StartButton, CanStart());
    ShowCheck(StopButton, CanStop());
    ClearAlarmBtn->setEnabled(CanClearAlarm());
    EnableEdits();
}

// Needs a battery test, since the pointer is used unchecked; UpdateDisplay calls this in the
// branch that has tested it.
void TFyrnaBatteryTestForm::ShowLastTest()
{
    const TTest& test = *GetFyrna().BatteryTest;
    const float duration = FyrnaNumericValue(test.Object(TTest::btLastDuration));
    // No test has run yet.
    if (!std::isfinite(duration) || duration == 0)
        return;
    SetStaticText(LastResultStaticText, TranslateText(test.HasFailed() ? QStringLiteral("Failed") : QStringLiteral("Passed")));
    const double endVoltage = FyrnaDisplayValue(test.Object(TTest::btEndVoltage));
    SetStaticText(EndVoltageStaticText, std::isfinite(endVoltage) ? FloatToStrFixed(endVoltage, 2)
                                                                  : TranslateText(QStringLiteral("N/A")));
    // The device reports seconds while the row is labelled in minutes: 5400 is shown as 90.
    SetStaticText(TestDurationStaticText, FloatToStrFixed(duration / 60.0, 0));
    const TMibObject* completed = test.Object(TTest::btCompletionTime);
    SetStaticText(TestCompletiontimeStaticText, completed && completed->GetValueIsSet()
                                                    ? ShortDateOf(*completed)
                                                    : TranslateText(QStringLiteral("N/A")));
}

// The edit in progress is left first, so that CanStart judges the settings as they now stand. The
// check comes after the question because the device's state can change while the user is deciding.
void TFyrnaBatteryTestForm::StartButtonClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Start battery test"))) && CanStart().Allowed)
        GetFyrna().BatteryTest->Start();
}

// Follows the same order as the start: leave the edit, ask, then check again against the state at
// that moment.
void TFyrnaBatteryTestForm::StopButtonClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Stop battery test"))) && CanStop().Allowed)
        GetFyrna().BatteryTest->Stop();
}

// Refreshes the page at once after the reset, so the button and result do not wait for the next
// update.
void TFyrnaBatteryTestForm::ClearAlarmBtnClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Clear battery test failed alarm"))) && CanClearAlarm()) {
        GetFyrna().BatteryTest->ResetFailState();
        UpdateDisplay();
    }
}

}  // namespace ovd
