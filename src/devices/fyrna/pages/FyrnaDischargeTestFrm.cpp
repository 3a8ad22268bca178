/*
 * Builds and refreshes the page for a Fyrna's discharge test: its settings, its commands, and a
 * table that sets the configured battery curve beside the measured one. UpdateDisplay is the
 * centre: it shows the readings or marks them unknown, refills the table, then sets the four
 * command buttons from their checks. Supported tells whether the device offers the test at all,
 * and the checks pass it on to the rules that decide. Each click handler asks the user, repeats
 * its check and then commands the test. TablesEqual compares the two capacity columns as
 * displayed, which feeds the check for accepting a result.
 */
#include "devices/fyrna/pages/FyrnaDischargeTestFrm.h"

#include "app/controls/OurComboBox.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaDischargeTestElement.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaTestGraph.h"
#include "devices/fyrna/pages/FyrnaTestPageRules.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QChartView>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

using TTest = TFyrnaDischargeTestElement;

// The test state in which the table's last column is headed as amp-hours discharged instead of a
// percentage.
constexpr int kActive = 8;
constexpr double kHoursPerDay = 24.0;

// An unsupported test is treated like an absent one: both give null, so a setting has no object to
// show or edit.
TMibObject* TestObject(TFyrna& fyrna, int row)
{
    return fyrna.DischargeTest && fyrna.DischargeTest->IsSupported() ? fyrna.DischargeTest->Object(row) : nullptr;
}

// The value at the precision of the object whose spec is given; empty while unread.
QString TextAt(const TMibObject* precision, const TMibObject* value)
{
    const double x = FyrnaDisplayValue(value);
    // Borrowing the configured object's spec rounds a measured value just as the configured one is
    // shown, which lets TablesEqual compare texts. A missing precision object also gives an empty
    // text.
    return precision && std::isfinite(x) ? precision->GetSpec()->FormatReal(static_cast<float>(x)) : QString();
}

// The button starts disabled, and UpdateDisplay enables it when its check allows. The sheet must
// already have a box layout, as the cast is unchecked; buttons appear in the order of the calls.
QPushButton* SheetButton(QWidget* sheet, const char* caption, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), sheet);
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(false);
    static_cast<QBoxLayout*>(sheet->layout())->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

}  // namespace

// As on the battery test page, rows join the group that is open. The table must exist before
// SetTableHeaders is called, and the sheet before anything is added to its layout.
TFyrnaDischargeTestForm::TFyrnaDischargeTestForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaTestForm(owner, node, parentControl, "DischargeTestPanel", false)
{
    BeginConfiguration();
    EnabledComboBox = AddCombo("Discharge Test", "EnabledComboBox",
                               [](TFyrna& f) { return TestObject(f, TFyrnaControlFunction::cfEnable); });
    LockoutDurationEdit = AddEdit("Lockout Duration (hrs)", "LockoutDurationEdit",
                                  [](TFyrna& f) { return TestObject(f, TTest::dtLockoutTime); });
    StartVoltageStaticText = AddValue("Start Voltage (V)", "StartVoltageStaticText");
    EndVoltageStaticText = AddValue("End Voltage (V)", "EndVoltageStaticText");
    MaxDurationStaticText = AddValue("Max Duration (hrs)", "MaxDurationStaticText");
    EndGroup();
    // These values come from the device alone, so they hold a placeholder until the first update.
    for (QLabel* text : {StartVoltageStaticText, EndVoltageStaticText, MaxDurationStaticText})
        text->setText(QStringLiteral("N/A"));

    DischargeTableSheet = AddSheet("Discharge", "DischargeTableSheet");
    // The five columns must agree with the five captions in SetTableHeaders and with the column
    // numbers 0 to 4 in FillTestTable.
    TestTable = new QTableWidget(0, 5, DischargeTableSheet);
    TestTable->setObjectName(QStringLiteral("TestTable"));
    TestTable->verticalHeader()->hide();
    TestTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TestTable->setSelectionMode(QAbstractItemView::NoSelection);
    TestTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QFont bold = TestTable->horizontalHeader()->font();
    bold.setBold(true);
    TestTable->horizontalHeader()->setFont(bold);
    static_cast<QBoxLayout*>(DischargeTableSheet->layout())->addWidget(TestTable, 1);
    auto* grid = new QGridLayout;
    static_cast<QBoxLayout*>(DischargeTableSheet->layout())->addLayout(grid);
    BeginRows(grid);
    DeviationStaticText = AddValue("Discharge Deviation (%)", "DeviationStaticText");
    LastResultStaticText = AddValue("Last Test State", "LastResultStaticText");
    EndGroup();
    AcceptTestBtn = SheetButton(DischargeTableSheet, "A&ccept", "AcceptTestBtn");
    ClearAlarmBtn = SheetButton(DischargeTableSheet, "&Clear Test Finished Alarm", "ClearAlarmBtn");
    connect(AcceptTestBtn, &QPushButton::clicked, this,
            [this] { RunGuarded("TFyrnaDischargeTestForm.AcceptTestbtnClick", [this] { AcceptTestbtnClick(); }); });
    connect(ClearAlarmBtn, &QPushButton::clicked, this,
            [this] { RunGuarded("TFyrnaDischargeTestForm.ClearAlarmBtnClick", [this] { ClearAlarmBtnClick(); }); });
    // Gives the empty table its captions now; FillTestTable sets them again at each update,
    // because the last one depends on the test's state.
    SetTableHeaders();
    SelectTab(0);
}

void TFyrnaDischargeTestForm::SetHelpContexts()
{
    // The explicit element type is needed because the two pointers differ in type.
    for (QWidget* w : std::initializer_list<QWidget*>{this, ContentPanel})
        SetHelpContext(w, 1610);
    SetHelpContext(StatusText, 1612);
    SetHelpContext(LockoutRemainingStaticText, 1614);
    SetHelpContext(ElapsedtimeStaticText, 1616);
    SetHelpContext(StartButton, 1618);
    SetHelpContext(StopButton, 1620);
    SetHelpContext(LockoutDurationEdit, 1622);
    SetHelpContext(StartVoltageStaticText, 1624);
    SetHelpContext(EndVoltageStaticText, 1626);
    SetHelpContext(MaxDurationStaticText, 1628);
    SetHelpContext(Graph->BatteryCurrentStatictext, 1630);
    SetHelpContext(Graph->ResultsChart, 1632);
    SetHelpContext(DeviationStaticText, 1634);
    SetHelpContext(AcceptTestBtn, 1636);
    SetHelpContext(ClearAlarmBtn, 1638);
    SetHelpContext(TestTable, 1640);
    SetHelpContext(LastResultStaticText, 1641);
    SetHelpContext(Graph->BusVoltageStaticText, 1132);
    SetHelpContext(Graph->BatteryTempStaticText, 1140);
    SetHelpContext(EnabledComboBox, 1180);
    SetHelpContext(ControlFunctionsButton, 1142);
}

// Requires both the device's support and an existing test element. The methods below ask this
// before reading through DischargeTest, so it has to keep covering the null case.
bool TFyrnaDischargeTestForm::Supported() const
{
    return GetFyrna().SupportsDischargeTest() && GetFyrna().DischargeTest;
}

// Narrows the base class's rule: settings that could otherwise be edited stay locked when there is
// no discharge test to hold them.
bool TFyrnaDischargeTestForm::CanEdit() const
{
    return TFyrnaTestForm::CanEdit() && Supported();
}

TFyrnaBatteryTest* TFyrnaDischargeTestForm::Test() const
{
    return GetFyrna().DischargeTest;
}

// The setting is in hours here, not minutes. Part hours are dropped, so 12.8 becomes 12 and gives
// 12 / 24 = 0.5 days; a value that is not finite gives 0.0.
double TFyrnaDischargeTestForm::DurationDays() const
{
    const float hours = FyrnaNumericValue(TestObject(GetFyrna(), TTest::dtDuration));
    return std::isfinite(hours) ? std::trunc(hours) / kHoursPerDay : 0.0;
}

unsigned TFyrnaDischargeTestForm::SampleMessage() const
{
    return WM_FYRNA_DISCHARGE_TEST_SAMPLE;
}

// Keeps the selected tab in a state type of this page's own, so that a state from the battery test
// page is not mistaken for it.
std::unique_ptr<TRpsFormState> TFyrnaDischargeTestForm::CreateFormState() const
{
    return std::make_unique<TFyrnaDischargeTestFormState>(ActiveTab());
}

// A state of any other type is ignored and the current tab stays selected.
void TFyrnaDischargeTestForm::ApplyFormState(const TRpsFormState& state)
{
    if (const auto* tab = dynamic_cast<const TFyrnaDischargeTestFormState*>(&state))
        SelectTab(tab->ActiveTab);
}

// Supported is asked again in the last argument so that the test is not touched when it is absent;
// the rule then receives false.
TFyrnaCommandCheck TFyrnaDischargeTestForm::CanStart() const
{
    const TFyrna& fyrna = GetFyrna();
    return DischargeTestCanStart(fyrna.IsOnline(), Supported(), fyrna.GetDischargeTestState(), ConfigurationEdited(),
                                 Supported() && fyrna.DischargeTest->IsControlAllowed());
}

TFyrnaCommandCheck TFyrnaDischargeTestForm::CanStop() const
{
    const TFyrna& fyrna = GetFyrna();
    return DischargeTestCanStop(fyrna.IsOnline(), Supported(), fyrna.GetDischargeTestState(), ConfigurationEdited());
}

// Each question put to the test is guarded by the supported flag, since all arguments are
// evaluated before the rule can refuse. TablesEqual tells the rule whether the measured capacities
// already match the configured ones.
TFyrnaCommandCheck TFyrnaDischargeTestForm::CanAccept() const
{
    const TFyrna& fyrna = GetFyrna();
    const bool supported = Supported();
    return DischargeTestCanAccept(fyrna.IsOnline(), supported, fyrna.GetDischargeTestState(),
                                  supported && fyrna.DischargeTest->IsAcceptPending(),
                                  supported && fyrna.DischargeTest->IsValidTest(), supported && TablesEqual());
}

// The same guard applies here: with no supported test, both the pending flag and the finished flag
// are passed as false.
TFyrnaCommandCheck TFyrnaDischargeTestForm::CanClearAlarm() const
{
    const TFyrna& fyrna = GetFyrna();
    const bool supported = Supported();
    return DischargeTestCanClearAlarm(fyrna.IsOnline(), supported, supported && fyrna.DischargeTest->IsSetFlagPending(),
                                      supported && fyrna.DischargeTest->IsFinished());
}

// Compares texts instead of numbers, so differences too small to be displayed do not count: if the
// configured value shows one decimal, a measured 79.96 equals 80.0. Cell voltages are not
// compared. The first mismatch ends the search, and a test without points counts as equal. The
// caller must have checked Supported.
bool TFyrnaDischargeTestForm::TablesEqual() const
{
    const TTest& test = *GetFyrna().DischargeTest;
    for (int i = 0; i < test.GetPointCount(); ++i) {
        const TMibObject* configured = test.GetBatteryEntry(i).PercentageCapacity;
        if (TextAt(configured, test.GetDischargeEntry(i).CellCapacity) != configured->GetValueAsString())
            return false;
    }
    return true;
}

// Fills the page from a registered device that supports the test, or marks the settings and
// readings unknown. The table and buttons are refreshed in both cases, so old rows and enabled
// commands do not linger after the device goes away.
void TFyrnaDischargeTestForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered && Supported()) {
        const TTest& test = *fyrna.DischargeTest;
        ShowStatus(fyrna.GetDischargeTestState());
        ShowSettings();
        ShowValue(StartVoltageStaticText, test.Object(TTest::dtStartVoltage));
        ShowValue(MaxDurationStaticText, test.Object(TTest::dtDuration));
        ShowValue(EndVoltageStaticText, test.Object(TTest::dtEndVoltage));
        const double deviation = FyrnaDisplayValue(test.Object(TTest::dtInternalValue));
        SetStaticText(DeviationStaticText, std::isfinite(deviation) ? FloatToStrFixed(deviation, 2)
                                                                    : TranslateText(QStringLiteral("N/A")));
        // The configured lockout alone decides whether there is one; the remaining time merely
        // supplies the text. A NaN setting compares false and so counts as no lockout.
        const float lockout = FyrnaNumericValue(test.Object(TTest::dtLockoutTime));
        SetStaticText(LockoutRemainingStaticText, FyrnaLockoutText(lockout > 0, test.GetLockoutTimeRemaining()));
        ShowTest(test.IsActive());
        SetStaticText(LastResultStaticText,
                      TranslateText(test.IsValidTest() ? QStringLiteral("Valid") : QStringLiteral("Invalid")));
    } else {
        // A registered device without the test still has its own state shown; 0 is used when there
        // is no registered device to ask.
        ShowStatus(fyrna.Registered ? fyrna.GetDischargeTestState() : 0);
        ShowUnknownSettings();
        ShowUnknownValues();
        SetStaticText(LastResultStaticText, TranslateText(QStringLiteral("Unknown")));
    }
    // Follows both branches because it checks for a usable test itself and empties the table when
    // there is none.
    FillTestTable();
    ShowCheck(StartButton, CanStart());
    ShowCheck(StopButton, CanStop());
    ShowCheck(AcceptTestBtn, CanAccept());
    ShowCheck(ClearAlarmBtn, CanClearAlarm());
    EnableEdits();
}

// Each caption has two lines, the group above and the quantity below. The first column has no
// group, so its caption starts with a line break to sit level with the others.
void TFyrnaDischargeTestForm::SetTableHeaders()
{
    // The state is asked for only once the device is registered; before that the last column is
    // headed as a capacity.
    const bool active = GetFyrna().Registered && GetFyrna().GetDischargeTestState() == kActive;
    const QString configuration = TranslateText(QStringLiteral("Configuration")) + QLatin1Char('\n');
    const QString measured = TranslateText(QStringLiteral("Test Data")) + QLatin1Char('\n');
    TestTable->setHorizontalHeaderLabels({
        QLatin1Char('\n') + TranslateText(QStringLiteral("Point")),
        configuration + TranslateText(QStringLiteral("Cell Voltage (V)")),
        configuration + TranslateText(QStringLiteral("Capacity (%)")),
        measured + TranslateText(QStringLiteral("Cell Voltage (V)")),
        // While the test runs the controller counts what has been drawn from the battery.
        measured + TranslateText(active ? QStringLiteral("Discharged (Ah)") : QStringLiteral("Capacity (%)")),
    });
}

// Rebuilds the whole table from the device. Without a registered device that supports the test,
// the point count is 0 and the existing rows are removed.
void TFyrnaDischargeTestForm::FillTestTable()
{
    SetTableHeaders();
    const TTest* test = GetFyrna().Registered && Supported() ? GetFyrna().DischargeTest : nullptr;
    const int points = test ? test->GetPointCount() : 0;
    // The rows must exist before cells are set, as the table does not grow by itself when given an
    // item.
    TestTable->setRowCount(points);
    const auto cell = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        // The table takes ownership of the item and deletes the one it replaces, so repeated
        // refreshes need no cleaning up here.
        TestTable->setItem(row, column, item);
    };
    for (int i = 0; i < points; ++i) {
        const TBatteryEntry& configured = test->GetBatteryEntry(i);
        const TDischargeEntry& measured = test->GetDischargeEntry(i);
        const double voltage = FyrnaDisplayValue(configured.CellVoltage);
        // Points are counted from 1 for the reader while the entries are indexed from 0, so entry
        // 0 is shown as point 1.
        cell(i, 0, QString::number(i + 1));
        cell(i, 1, std::isfinite(voltage) ? FloatToStrFixed(voltage, 2) : QString());
        cell(i, 2, configured.PercentageCapacity->GetValueIsSet() ? configured.PercentageCapacity->GetValueAsString()
                                                                  : QString());
        cell(i, 3, TextAt(configured.CellVoltage, measured.CellVoltage));
        // This is the same conversion TablesEqual uses, so the text seen here is the text compared
        // when a result is to be accepted.
        cell(i, 4, TextAt(configured.PercentageCapacity, measured.CellCapacity));
    }
}

// Leaving the edit first lets the check see the settings as they now stand. The check follows the
// question, since the test's state may have changed while the dialog was open.
void TFyrnaDischargeTestForm::StartButtonClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Start Discharge Test"))) && CanStart().Allowed)
        GetFyrna().DischargeTest->Start();
}

// The check made when the button was last enabled may be out of date by now, so CanStop is asked
// again after the user has agreed.
void TFyrnaDischargeTestForm::StopButtonClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Stop Discharge Test"))) && CanStop().Allowed)
        GetFyrna().DischargeTest->Stop();
}

// The comparison of the tables is repeated here through CanAccept, so it covers readings that
// arrived while the question was open. The page is refreshed at once so that the table and buttons
// reflect the acceptance.
void TFyrnaDischargeTestForm::AcceptTestbtnClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Accept discharge test results"))) && CanAccept().Allowed) {
        GetFyrna().DischargeTest->AcceptTest();
        UpdateDisplay();
    }
}

// Declining the question leaves both the alarm and the page untouched. After clearing, the refresh
// runs CanClearAlarm once more and sets the button accordingly.
void TFyrnaDischargeTestForm::ClearAlarmBtnClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Clear discharge test finished alarm")))
        && CanClearAlarm().Allowed) {
        GetFyrna().DischargeTest->ClearFinished();
        UpdateDisplay();
    }
}

}  // namespace ovd
