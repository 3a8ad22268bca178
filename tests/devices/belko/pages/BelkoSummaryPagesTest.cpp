// The Belko identity and alarm configuration pages on their nodes, and the control summary's
// longer texts: what each shows before and after registration, the identity rows, the alarm grid's
// columns, cells and in-place threshold editor, an absent slave's page, help and longer texts. The
// control summary the Belko shares with the Abrin is tested over both models in
// tests/devices/mini/pages. With OVD_RENDER_DIR set the pages are also saved
// there as pictures to look at.

#include "BelkoPagesWorld.h"
#include "../../../i18n/forms/LongTexts.h"

#include "alarms/AlarmNotifier.h"
#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "core/TemperatureScale.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/belko/pages/BelkoAlarmConfigurationFrm.h"
#include "devices/belko/pages/BelkoControlSummaryFrm.h"
#include "devices/belko/pages/BelkoIdentityFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObjectSpec.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

namespace ovd::test {
namespace {

// Opens pages the way the program does, through the page class of a node in the device's tree, and
// feeds them with polled texts. Each page lives in Panel; opening another replaces it.
class BelkoSummaryPagesTest : public BelkoPagesWorld {
protected:
    void SetUp() override
    {
        BelkoPagesWorld::SetUp();
        // The temperature scale is global. It is reset before and after each case, so that a
        // Fahrenheit case cannot change what later ones read.
        ResetTemperatureScale();
    }
    void TearDown() override
    {
        Other.reset();
        ResetTemperatureScale();
        BelkoPagesWorld::TearDown();
    }

    // The page of the node at that path of captions below the device's root node, in a panel.
    template <class TPage>
    TPage& Open(const QStringList& path)
    {
        // The device's root node is placed once and reused by later calls, so nodes that come or
        // go with a slave are seen changing in the same tree.
        if (!FNode)
            FNode = &PlaceNode(*Rps);
        TNode* node = FNode;
        for (const QString& caption : path) {
            node = node->FindChild(caption);
            if (!node)
                throw std::runtime_error(("no node " + caption).toStdString());
        }
        // The cast throws for a node of another kind, as the explicit throws do for a missing
        // caption, page or page type: a wrong path ends the case with a message instead of a null
        // page.
        auto& pageNode = dynamic_cast<TRpsNode&>(*node);
        // Replacing the panel destroys the page opened before, so a reference returned by an
        // earlier call is dead from here on.
        Panel = std::make_unique<QWidget>();
        Panel->resize(900, 600);
        if (!pageNode.PageFormClass)
            throw std::runtime_error("no page");
        pageNode.PageFormClass(nullptr, pageNode, Panel.get());
        // The page class returns nothing that is used here; the page is found again in its panel
        // and then checked for the type the case asked for.
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(Panel.get()));
        if (!page)
            throw std::runtime_error("another page");
        page->SetBrowser(&Browser);
        Panel->show();
        // The window has to be active before a case goes on: the editor's focus checks, and
        // storing on deactivation, mean nothing in a window that never was.
        Panel->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
        return *page;
    }
    void Poll(std::initializer_list<std::pair<TMibObject*, QString>> values)
    {
        for (const auto& [obj, text] : values) {
            // A fatal assertion leaves only this function: the remaining values and the notice are
            // skipped, and the calling case runs on, already marked as failed.
            ASSERT_NE(obj, nullptr) << text.toStdString();
            obj->SetValueAsString(text);
            // An editable object must also be told that its value was polled, since it keeps a
            // pending state beside it. The device is notified once, after the whole list, so the
            // page sees all values together.
            if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
                editable->PolledValueChanged();
        }
        Rps->NotifyValuesChanged();
    }
    // The index counts from 0, while the grid's cells count the header as row 0. Alarm i is
    // therefore at page.Cell(column, i + 1), which explains the row + 1 throughout the cases.
    TBelkoAlarmState& Alarm(TBelkoAlarmTable table, int index) { return Rps->AlarmElement->GetTableState(table, index); }
    TMibObject* Threshold(TBelkoAlarmTable table, int index) const
    {
        return Rps->AlarmElement->Collection->GetThreshold(table, index);
    }
    TMibObject* Present(TBelkoAlarmTable table) const { return Rps->AlarmElement->Collection->GetPresentObject(table); }
    // The first alarm of the table with a threshold; -1 when none has one.
    int ThresholdRow(TBelkoAlarmTable table)
    {
        // Searched for instead of fixed, so the cases do not depend on which alarm of the table
        // happens to carry a threshold. Callers must check for -1 before using it as an index.
        for (int i = 0; i < Rps->AlarmElement->GetTableCount(table); ++i)
            if (Threshold(table, i))
                return i;
        return -1;
    }
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }
    static void Render(QWidget& page, const QString& name)
    {
        if (RenderDir().isEmpty())
            return;
        // Pending layout changes are worked off first, or the picture could show widgets at their
        // old places.
        SettleLayouts();
        page.grab().save(RenderDir() + QStringLiteral("/BelkoSummary-") + name + QStringLiteral(".png"));
    }
    static void Click(QTableWidget* table, const QRect& cell)
    {
        // The event goes to the viewport, because the cell's rectangle is in the viewport's
        // coordinates and not in those of the table with its header.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // As the mouse gives it: a click, the double click and its release.
    static void DoubleClick(QTableWidget* table, const QRect& cell)
    {
        Click(table, cell);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void Deactivate()
    {
        // Takes the activation away from the page by showing a second window. It is kept as a
        // member because a local one would close on return and could hand the activation back.
        Other = std::make_unique<QWidget>();
        Other->show();
        Other->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Other.get()));
    }

    // Not owned here: it points at the node PlaceNode returned, and stays null until the first
    // page is opened.
    ovd::TBelkoNode* FNode = nullptr;
    TVisitingBrowser Browser;
    std::unique_ptr<QWidget> Other;
};

const QStringList kSummary = {QStringLiteral("Control Processes")};
const QStringList kIdentity = {QStringLiteral("System Identification")};
const QStringList kSystemAlarms = {QStringLiteral("System Alarm Configuration")};

TEST_F(BelkoSummaryPagesTest, IdentityShowsTheTwelveRowsInOrder)
{
    TStatedBelko& rps = Online();
    TBelkoSystem& system = *Rps->System;
    // Polled before the page exists and before the registration is withdrawn, so the question
    // marks below cannot be put down to missing values.
    Poll({{system.SystemType, "Belko 48"}, {system.Location, "Exchange 4"}, {system.SystemSerialNumber, "S-1"},
          {system.Address, "12"}, {system.SerialNumber, "C-77"}, {system.ConfigurationName, "Site A"},
          {system.SoftwareVersion, "3.1"}, {system.HardwareVersion, "B"}});
    // Set directly, as this is a plain date-time in the model and not a polled object; the date
    // and the time of day simply add up.
    system.LastResetTime = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7);
    rps.Registered = false;
    auto& page = Open<TBelkoIdentityForm>(kIdentity);
    rps.NotifyValuesChanged();
    const QStringList captions = {"System Type",       "System Location",  "System Serial Number", "TarselP Address",
                                  "Baud Rate",         "Run Up Date",      "Last Reset On",        "Configuration Name",
                                  "CPU Serial Number", "Software Version", "Hardware Version",     "Interface Version"};
    ASSERT_EQ(page.Values().size(), static_cast<size_t>(captions.size()));
    for (int i = 0; i < captions.size(); ++i) {
        EXPECT_EQ(page.CaptionOf(page.Values()[static_cast<size_t>(i)])->text(), captions[i]);
        // Each row hides its value while the device is unregistered, even though the model already
        // holds it. The captions show all the same.
        EXPECT_EQ(page.Values()[static_cast<size_t>(i)]->text(), "?") << i;
    }
    Render(page, QStringLiteral("Identity-Unregistered"));

    rps.Registered = true;
    // Only the registration changed; no value is polled again, so the texts that appear now are
    // the ones stored earlier.
    rps.NotifyValuesChanged();
    const auto value = [&](int i) { return page.Values()[static_cast<size_t>(i)]->text(); };
    EXPECT_EQ(value(0), system.SystemType->GetValueAsString());
    EXPECT_EQ(value(1), system.Location->GetValueAsString());
    EXPECT_EQ(value(3), system.Address->GetValueAsString());
    EXPECT_EQ(value(6), DateTimeToStr(system.LastResetTime));
    // Row 8 is the CPU's serial number and takes SerialNumber, not the system's own number, which
    // has row 2. The two polled texts differ, C-77 and S-1, so a mix-up would show.
    EXPECT_EQ(value(8), system.SerialNumber->GetValueAsString());
    EXPECT_EQ(value(11), QString::number(Rps->Identity->Version));
    // Checked against the literal as well as the model, so that a wrong version in the model
    // cannot pass by agreeing with itself.
    EXPECT_EQ(value(11), "6");
    EXPECT_EQ(HelpContextOf(page.Values()[6]), 2323);
    EXPECT_EQ(HelpContextOf(page.GoToSystemSummary), 2131);
    // Captions stand right-aligned beside their values.
    for (QLabel* v : page.Values())
        EXPECT_LE(page.CaptionOf(v)->geometry().right(), v->geometry().left()) << v->objectName().toStdString();
    Render(page, QStringLiteral("Identity-Registered"));
}

// Alarm configuration -------------------------------------------------------------------------------

TEST(BelkoAlarmColumnsTest, DesignWidthsScaleToTheScreenInWholePixels)
{
    // The design widths hold at 96 dots per inch, and fractions are cut off, not rounded: at 120
    // the factor is 1.25, so 150 gives 187.5 and becomes 187, and 90 gives 112.5 and becomes 112.
    const std::vector<int> design = TBelkoAlarmConfigurationForm::kDesignWidths;
    EXPECT_EQ(ScaledColumnWidths(design, 96), (std::vector<int>{150, 90, 100, 100, 100}));
    EXPECT_EQ(ScaledColumnWidths(design, 120), (std::vector<int>{187, 112, 125, 125, 125}));
    EXPECT_EQ(ScaledColumnWidths(design, 144), (std::vector<int>{225, 135, 150, 150, 150}));
}

TEST_F(BelkoSummaryPagesTest, AlarmGridHasItsColumnsHeadersAndARowPerAlarm)
{
    Online();
    auto& page = Open<TBelkoSystemAlarmConfigurationForm>(kSystemAlarms);
    QTableWidget* table = page.AlarmTable;
    // Scaled with the page's own resolution, so the expected widths hold on whatever screen the
    // test runs on.
    const std::vector<int> widths = ScaledColumnWidths(TBelkoAlarmConfigurationForm::kDesignWidths, page.logicalDpiX());
    ASSERT_EQ(table->columnCount(), 5);
    const QStringList headers = {"Alarm Name", "Threshold", "LED State", "Relay Mapping", "Relay Mapping 2"};
    const QFontMetrics bold(table->horizontalHeader()->font());
    for (int c = 0; c < 5; ++c) {
        // The design width, or wider where the header needs it.
        EXPECT_GE(table->columnWidth(c), widths[static_cast<size_t>(c)]);
        EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_GT(table->columnWidth(c), bold.horizontalAdvance(headers[c])) << c;
    }
    // Texts that fit keep the design width.
    EXPECT_EQ(table->columnWidth(1), widths[1]);
    const int count = Rps->AlarmElement->GetTableCount(btSystem);
    // Guards the checks that follow: with an almost empty table the row and height comparisons
    // would prove little.
    ASSERT_GT(count, 3);
    // The grid counts its header as a row and the table widget does not, so the two counts differ
    // by one for the same alarms.
    EXPECT_EQ(page.Grid->RowCount(), count + 1);
    EXPECT_EQ(table->rowCount(), count);
    // Every row shows; the panel holds the grid and is twice its width.
    EXPECT_GE(table->height(), table->horizontalHeader()->height() + count * TAlarmThresholdGrid::kRowHeight);
    EXPECT_EQ(page.AlarmPanel->height(), table->geometry().bottom() + 1);
    EXPECT_EQ(page.AlarmPanel->width(), 2 * page.Grid->GridWidth());
    EXPECT_GE(page.Grid->GridWidth(), table->horizontalHeader()->length());
    EXPECT_EQ(HelpContextOf(&page), 2466);
    EXPECT_EQ(HelpContextOf(table), 2466);
    // Every name is shown whole right of its LED.
    for (int row = 1; row <= count; ++row) {
        EXPECT_EQ(page.Cell(0, row).Text, Alarm(btSystem, row - 1).Name());
        // The first 40 pixels of the cell are left for the LED, so the name's width is added to
        // them before it is compared with the column.
        EXPECT_LE(40 + table->fontMetrics().horizontalAdvance(Alarm(btSystem, row - 1).Name()), table->columnWidth(0));
    }
}

TEST_F(BelkoSummaryPagesTest, AlarmCellsShowTheStatesMappingsAndThresholds)
{
    TStatedBelko& rps = Online();
    const int row = ThresholdRow(btSystem);
    ASSERT_GE(row, 0);
    TBelkoAlarmState& alarm = Alarm(btSystem, row);
    TMibObject* threshold = Threshold(btSystem, row);
    // The values are set while the device is registered and the registration is dropped only
    // afterwards, so the page has something to hide.
    Poll({{threshold, "47.5"}, {alarm.LedMapping, "51"}, {alarm.RelayMapping, "3"},
          {alarm.RelayMapping2, "4"}, {alarm.Active, "True"}});
    rps.Registered = false;
    auto& page = Open<TBelkoSystemAlarmConfigurationForm>(kSystemAlarms);
    rps.NotifyValuesChanged();
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(page.Cell(col, row + 1).Text, "?");
    // The alarm is active in the model, but its LED stays dark too, since an unregistered device's
    // state is not known.
    EXPECT_EQ(page.Cell(0, row + 1).Led, 0);
    Render(page, QStringLiteral("SystemAlarms-Unregistered"));

    rps.Registered = true;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.Cell(0, row + 1).Text, alarm.Name());
    EXPECT_EQ(page.Cell(0, row + 1).Led, 1);
    // A threshold with units shows its value, a blank and the units; one without, its value alone.
    auto& spec = const_cast<TMibObjectSpec&>(*threshold->GetSpec());
    // The specification belongs to the object and outlives this page, so the units are saved here
    // and put back below. Only non-fatal checks lie between, so the restoring line is reached even
    // when one of them fails.
    const QString units = spec.GetUnits();
    spec.SetUnits(QStringLiteral("V"));
    // No notice is sent after the units change: the cell's text is worked out anew on each call.
    EXPECT_EQ(page.Cell(1, row + 1).Text, threshold->GetValueAsString() + " V");
    spec.SetUnits(QString());
    EXPECT_EQ(page.Cell(1, row + 1).Text, threshold->GetValueAsString());
    spec.SetUnits(units);
    EXPECT_EQ(page.Cell(2, row + 1).Text, alarm.LedMapping->GetValueAsString());
    EXPECT_EQ(page.Cell(3, row + 1).Text, alarm.RelayMapping->GetValueAsString());
    EXPECT_EQ(page.Cell(4, row + 1).Text, alarm.RelayMapping2->GetValueAsString());
    // An alarm that is not active has a dark LED; one without threshold an empty threshold cell.
    Poll({{alarm.Active, "False"}});
    EXPECT_EQ(page.Cell(0, row + 1).Led, 0);
    for (int i = 0; i < Rps->AlarmElement->GetTableCount(btSystem); ++i) {
        if (!Threshold(btSystem, i)) {
            EXPECT_EQ(page.Cell(1, i + 1).Text, "") << i;
        }
    }

    Render(page, QStringLiteral("SystemAlarms-Registered"));
}

TEST_F(BelkoSummaryPagesTest, AnAbsentSlavesPageShowsNotAvailableButKeepsNamesAndLeds)
{
    TStatedBelko& rps = Online();
    rps.Slave1Fitted = true;
    TMibObject* present = Present(btSlave1);
    // The presence has to be polled before the configuration is reported as changed, because only
    // then do the slave's entries get the objects that ThresholdRow searches for.
    Poll({{present, "20"}});
    // As the configuration poll that read the presence: the slave's entries get their objects.
    Rps->AlarmElement->Config1Changed();
    auto& page = Open<TBelkoSlave1AlarmConfigurationForm>(
        {"System Alarm Configuration", "Slave 1 Alarm Configuration"});
    const int row = ThresholdRow(btSlave1);
    ASSERT_GE(row, 0);
    Poll({{Threshold(btSlave1, row), "57"}, {Alarm(btSlave1, row).Active, "True"}});
    // Shows that the threshold was readable while the slave was present, so the N/A below comes
    // from its absence and not from a missing value.
    EXPECT_NE(page.Cell(1, row + 1).Text, "N/A");
    Poll({{present, "0"}});
    // The case rests on the model agreeing that the slave is gone; without that the cell checks
    // would be testing something else.
    ASSERT_FALSE(Rps->AlarmElement->Collection->IsPresent(btSlave1));
    EXPECT_EQ(page.Cell(0, row + 1).Text, Alarm(btSlave1, row).Name());
    // The last known LED stays lit: absence blanks the four configuration columns but leaves the
    // name column as it was.
    EXPECT_EQ(page.Cell(0, row + 1).Led, 1);
    for (int col = 1; col < 5; ++col)
        EXPECT_EQ(page.Cell(col, row + 1).Text, "N/A") << col;
    // Nothing to edit in place.
    const QRect cell = page.Grid->CellRect(1, row + 1);
    // A double click on this column opens the editor over a threshold that can be read, so here it
    // must be the absence that keeps it shut.
    DoubleClick(page.AlarmTable, cell);
    EXPECT_FALSE(page.Grid->IsOpen());
    Render(page, QStringLiteral("Slave1Alarms-Absent"));
}

TEST_F(BelkoSummaryPagesTest, TheEditorOpensOnASecondClickADoubleClickOrEnterOnlyOverAThreshold)
{
    Online();
    const int row = ThresholdRow(btSystem);
    ASSERT_GE(row, 0);
    Poll({{Threshold(btSystem, row), "47.5"}});
    auto& page = Open<TBelkoSystemAlarmConfigurationForm>(kSystemAlarms);
    QTableWidget* table = page.AlarmTable;
    // Cell rectangles are asked of the grid with the header counted, while the table's own row
    // numbers below start at the first alarm.
    const QRect threshold = page.Grid->CellRect(1, row + 1);
    const QRect name = page.Grid->CellRect(0, row + 1);

    // A first click selects, the second opens over the cell.
    Click(table, threshold);
    EXPECT_FALSE(page.Grid->IsOpen());
    // The table's index is row and not row + 1, since the header is not one of its rows.
    EXPECT_EQ(table->currentIndex().row(), row);
    Click(table, threshold);
    ASSERT_TRUE(page.Grid->IsOpen());
    EXPECT_TRUE(page.EditBox->isVisible());
    // The editor must cover exactly the cell it edits, and hold the threshold's present text
    // before anything is typed.
    EXPECT_EQ(page.EditBox->geometry(), threshold);
    EXPECT_EQ(page.EditBox->text(), Threshold(btSystem, row)->GetValueAsString());
    EXPECT_EQ(page.Grid->EditObject(), Threshold(btSystem, row));
    Render(page, QStringLiteral("SystemAlarms-Editor"));
    QTest::keyClick(page.EditBox, Qt::Key_Escape);
    EXPECT_FALSE(page.Grid->IsOpen());

    // Not over a name, however often it is clicked.
    Click(table, name);
    // Two clicks would open a threshold, so a second click on the name, and then a double click,
    // prove that the column decides and not the number of clicks.
    Click(table, name);
    DoubleClick(table, name);
    EXPECT_FALSE(page.Grid->IsOpen());

    // A double click opens at once; Enter in the grid opens its current cell.
    DoubleClick(table, threshold);
    ASSERT_TRUE(page.Grid->IsOpen());
    QTest::keyClick(page.EditBox, Qt::Key_Escape);
    ASSERT_FALSE(page.Grid->IsOpen());
    // The focus and the current cell are set by hand, so Enter is tested by itself, without a
    // mouse click that might already have opened the editor.
    table->setFocus();
    table->setCurrentCell(row, 1);
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_TRUE(page.Grid->IsOpen());
    QTest::keyClick(page.EditBox, Qt::Key_Escape);

    // Without the configuration right nothing opens.
    Main->User.SetRight(ar_ConfigChanges, false);
    // The right is taken away while the page is already open, so it has to be asked each time the
    // editor would open and not just when the page is built.
    DoubleClick(table, threshold);
    EXPECT_FALSE(page.Grid->IsOpen());
}

TEST_F(BelkoSummaryPagesTest, EnterStoresTheTypedThresholdEscapeLeavesItAndDeactivationStoresIt)
{
    Online();
    const int row = ThresholdRow(btSystem);
    ASSERT_GE(row, 0);
    Poll({{Threshold(btSystem, row), "47.5"}});
    auto& threshold = dynamic_cast<TEditableMibObject&>(*Threshold(btSystem, row));
    auto& page = Open<TBelkoSystemAlarmConfigurationForm>(kSystemAlarms);
    QTableWidget* table = page.AlarmTable;
    const QRect cell = page.Grid->CellRect(1, row + 1);
    const QString before = threshold.GetValueAsString();
    // Opens the editor and replaces its text. A failed assertion leaves only this lambda, so the
    // case itself goes on.
    const auto type = [&](const char* text) {
        DoubleClick(table, cell);
        ASSERT_TRUE(page.Grid->IsOpen());
        // The old text is selected first, so that the typed one replaces it instead of being added
        // to it.
        page.EditBox->selectAll();
        QTest::keyClicks(page.EditBox, text);
    };

    type("46");
    QTest::keyClick(page.EditBox, Qt::Key_Escape);
    EXPECT_FALSE(page.EditBox->isVisible());
    // Escape leaves neither a pending state nor a changed value, and the focus returns to the
    // table so that the keyboard still works there.
    EXPECT_EQ(threshold.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(threshold.GetValueAsString(), before);
    EXPECT_TRUE(table->hasFocus());

    type("46");
    QTest::keyClick(page.EditBox, Qt::Key_Return);
    EXPECT_FALSE(page.EditBox->isVisible());
    EXPECT_EQ(threshold.GetState(), TEditableItemState::pcsPending);
    // Compared with the number as the specification formats it, because the stored text need not
    // be the "46" that was typed.
    EXPECT_EQ(threshold.GetNewValueAsString(), threshold.GetSpec()->FormatReal(46.0f));
    EXPECT_TRUE(table->hasFocus());
    EXPECT_EQ(page.Cell(1, row + 1).Color, page.GetStateColor(TEditableItemState::pcsPending));
    // Drops the pending value, so the next pending state can only come from the deactivation and
    // not be left over from Enter.
    threshold.CancelChange();

    type("45");
    // No key confirms the text here. Losing the window's activation must close the editor and
    // store what was typed, as Enter does.
    Deactivate();
    EXPECT_FALSE(page.Grid->IsOpen());
    EXPECT_FALSE(page.EditBox->isVisible());
    EXPECT_EQ(threshold.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(threshold.GetNewValueAsString(), threshold.GetSpec()->FormatReal(45.0f));
}

TEST_F(BelkoSummaryPagesTest, InFahrenheitATemperatureThresholdReadsAndIsTypedInFahrenheit)
{
    Online();
    // The master's first threshold is the battery temperature's; the test interface gives it no
    // units, so it takes each spelling of degrees Celsius in turn: the Belko's own interface
    // writes the sign, which a source in the 8-bit code page keeps as it is.
    const int row = ThresholdRow(btMaster);
    ASSERT_GE(row, 0);
    auto& threshold = dynamic_cast<TEditableMibObject&>(*Threshold(btMaster, row));
    auto& spec = const_cast<TMibObjectSpec&>(*threshold.GetSpec());
    const QString units = spec.GetUnits();
    // A guard and not a plain line at the end, because the assertions below may leave the case
    // early and the changed units would stay in the specification.
    const auto restore = qScopeGuard([&] { spec.SetUnits(units); });
    for (const char* spelling : {"degrees C", "\u00B0C"}) {
        SCOPED_TRACE(spelling);
        // The scale goes back to Celsius at the start of each pass, so that 25 is stored as
        // Celsius; the previous pass left it at Fahrenheit.
        GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
        spec.SetUnits(QString::fromUtf8(spelling));
        // The units decide whether the value is a temperature at all. If a spelling were not
        // recognised nothing would be converted, so the case stops there.
        ASSERT_EQ(spec.TemperatureKind, TTemperatureKind::tkTemperature);
        threshold.SetRealValue(25);
        threshold.PolledValueChanged();
        // Switched after the value is stored and before the page is opened: the stored 25 °C must
        // now read 25 × 9 ÷ 5 + 32 = 77 °F.
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        auto& page = Open<TBelkoAlarmConfigurationForm>(
            {QStringLiteral("System Alarm Configuration"), QStringLiteral("Master Alarm Configuration")});
        Rps->NotifyValuesChanged();
        // The value and its unit in one scale.
        EXPECT_EQ(page.Cell(1, row + 1).Text, spec.FormatReal(77.0f) + QStringLiteral(" °F"));
        Render(page, QStringLiteral("MasterAlarms-Fahrenheit"));

        // The device is written its own Celsius: 86 °F is 30 °C; 85 °F is 29.44 °C, kept as the
        // real the device holds.
        for (const auto& [typed, celsius] : {std::pair{"86", 30.0F}, std::pair{"85", 29.444445F}}) {
            DoubleClick(page.AlarmTable, page.Grid->CellRect(1, row + 1));
            ASSERT_TRUE(page.Grid->IsOpen());
            page.EditBox->selectAll();
            QTest::keyClicks(page.EditBox, typed);
            QTest::keyClick(page.EditBox, Qt::Key_Return);
            ASSERT_EQ(threshold.GetState(), TEditableItemState::pcsPending);
            // The text of the new value stays in the scale it was typed in, while the real below
            // is in Celsius: (85 − 32) × 5 ÷ 9 = 29.444445. Rounding to the shown digits in
            // between would lose the fraction.
            EXPECT_EQ(threshold.GetNewValueAsString(), spec.FormatReal(std::stof(typed)));
            EXPECT_EQ(page.Cell(1, row + 1).Text, threshold.GetValueAsString() + QStringLiteral(" °F"));
            EXPECT_FLOAT_EQ(threshold.GetNewRealValue(), celsius);
            Render(page, QStringLiteral("MasterAlarms-Fahrenheit-Typed%1").arg(QLatin1String(typed)));
            // The next typed value must start from an unchanged threshold, or its pending state
            // would prove nothing.
            threshold.CancelChange();
        }
    }
}

TEST_F(BelkoSummaryPagesTest, EveryAlarmNodeHasItsPageAndSlavePagesComeWithTheirSlave)
{
    TStatedBelko& rps = Online();
    // Only slave 2 is fitted at first; slave 3's node has to appear later, from its presence
    // alone.
    rps.Slave2Fitted = true;
    const std::vector<std::pair<QStringList, TBelkoAlarmTable>> pages = {
        {{"System Alarm Configuration"}, btSystem},
        {{"System Alarm Configuration", "Master Alarm Configuration"}, btMaster},
        {{"System Alarm Configuration", "Slave 2 Alarm Configuration"}, btSlave2},
    };
    for (const auto& [path, table] : pages) {
        // Opened through the common base class, so one loop covers the three page types; the Table
        // member then tells which one came.
        auto& page = Open<TBelkoAlarmConfigurationForm>(path);
        EXPECT_EQ(page.Table, table) << path.join('/').toStdString();
        EXPECT_EQ(page.GetAlarmCount(), Rps->AlarmElement->GetTableCount(table));
        if (table == btMaster)
            Render(page, QStringLiteral("MasterAlarms"));
    }
    // Slave 3 reported present: its page node comes with its page.
    Poll({{Present(btSlave3), "20"}, {Present(btSlave2), "20"}});
    auto& slave3 = Open<TBelkoAlarmConfigurationForm>({"System Alarm Configuration", "Slave 3 Alarm Configuration"});
    EXPECT_EQ(slave3.Table, btSlave3);
}

TEST_F(BelkoSummaryPagesTest, LongerTextsAreShownWhole)
{
    Online();
    const std::vector<QStringList> paths = {kSummary, kIdentity};
    for (const QStringList& path : paths) {
        SCOPED_TRACE(path.join('/').toStdString());
        // Gathers the texts the page shows untranslated; the longer dictionary is built from
        // exactly these.
        const QStringList natives = ShownTexts(Open<TSystemForm>(path));
        // The page goes before the main form it was opened under is replaced.
        Panel.reset();
        // Copied by value, since the form that holds the user is destroyed next; each new form is
        // given the same user with the same rights.
        const TUser user = Main->User;
        // Reset on its own first: assigning straight from make_unique would build the new form
        // while the old one still exists.
        Main.reset();
        Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
        Main->User = user;
        auto& page = Open<TSystemForm>(path);
        Panel->resize(1200, 900);
        SettleLayouts();
        // Proves that the dictionary reached the page. Without it the check for clipped texts
        // would also pass on the short originals.
        EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
        EXPECT_EQ(ClippedTexts(page), QStringList{});
        Render(page, path.join(QString()).remove(QLatin1Char(' ')) + QStringLiteral("-LongerTexts"));
        Panel.reset();
        Main.reset();
        // Restores an untranslated form, so the next path again gathers its native texts and not
        // the lengthened ones.
        Main = std::make_unique<TUserMainForm>();
        Main->User = user;
    }
}

}  // namespace
}  // namespace ovd::test
