// The Fyrna alarm-configuration page on registered devices bound to the project's interfaces:
// configuration 130 for the analogue-state thresholds, 150 with real-time 39 for the reported
// alarms. Cells, the in-place editors opened by mouse and keyboard, what Enter, Escape and leaving
// the page do to the edited object, the row counts and the sizing to the page area, the tab kept
// in the view state.

#include "FyrnaPagesWorld.h"

#include "app/controls/OurComboBox.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaAnalogStateTable.h"
#include "devices/fyrna/pages/FyrnaAlarmConfigurationFrm.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"
#include "mib/MibObject.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Drives the alarm-configuration page through its real widgets and checks cell texts, editors and
// the edit state of the device objects behind them. WithThresholds and WithReportedAlarms fill a
// device by hand, while the two lock tests take theirs from the simulator and then read its log. A
// test prepares the device first, opens the page, and reaches cells through page.CellRect. Page
// coordinates are column then row, with row 0 the heading and row 1 the first entry, so page row r
// is item(r - 1, col) of the table widget.
class FyrnaAlarmConfigurationPage : public FyrnaPagesWorld {
protected:
    using TPage = TFyrnaAlarmConfigurationForm;

    // A release-3 device with two active analogue states, "Mains" at 48 and "Door" at 12.
    TFyrna& WithThresholds()
    {
        // Status and label go in before Config2Changed, and the thresholds are looked up after it,
        // because Threshold goes through the active entries and needs entries 0 and 1 to exist.
        TFyrna& rps = Online(130, 40);
        Object(rps, "cana-Num-Of-Analog-States")->SetIntegerValue(2);
        for (int n : {1, 2})
            Cell(rps, "canas-Status", n)->SetIntegerValue(20);
        Cell(rps, "canas-Alpha-Label", 1)->SetStringValue(QStringLiteral("Mains"));
        Cell(rps, "canas-Alpha-Label", 2)->SetStringValue(QStringLiteral("Door"));
        rps.Config2Changed();
        Poll(rps, {{Threshold(rps, 0), "48"}, {Threshold(rps, 1), "12"}});
        return rps;
    }
    // Configuration 150: the urgent summary and system alarms 1 (urgent) and 3 (non-urgent)
    // reported; the non-urgent rectifier summary has no report object.
    TFyrna& WithReportedAlarms()
    {
        // Config1Changed must run between the status and the label, and Config2Changed before the
        // reports are polled. The objects used at each step are dereferenced straight away, and a
        // report can still be null while the configuration is being taken in.
        TFyrna& rps = Online(150, 39);
        TFyrnaAlarmConfigElement& config = *rps.AlarmConfig;
        config.GetSummaryAlarmConfig(0)->Status->SetIntegerValue(20);
        config.GetSummaryAlarmConfig(3)->Status->SetIntegerValue(20);
        // The tuple holds the alarm's number counted from 1, its label and its urgency, where 210
        // is shown as "Urgent" and 211 as "Non-Urgent". Numbers 1 and 3 become indexes 0 and 2,
        // which leaves system alarm 2 out of the reported ones.
        for (auto [n, name, urgency] : {std::tuple{1, "Mains Fail", 210}, std::tuple{3, "Door", 211}}) {
            TFyrnaSystemAlarmConfig& alarm = *config.GetSystemAlarmConfig(n - 1);
            alarm.Status->SetIntegerValue(20);
            rps.Config1Changed();
            alarm.Label->SetStringValue(QString::fromLatin1(name));
            alarm.Urgency->SetIntegerValue(urgency);
        }
        rps.Config2Changed();
        Poll(rps, {{config.GetSystemAlarmConfig(0)->Report, "Yes"}, {config.GetSystemAlarmConfig(2)->Report, "No"}});
        return rps;
    }
    // Finds the object by its name in the configuration interface or creates it, so a test may set
    // a value whether or not the device has bound the object yet.
    static TMibObject* Object(TFyrna& rps, const char* name)
    {
        return rps.MibObjects.FindOrCreate(MibObjectClassOf<TMibObject>(), QLatin1String(name), *rps.ConfigSpec);
    }
    // n is the row in the interface's table and starts at 1, unlike the index that Threshold
    // takes.
    static TMibObject* Cell(TFyrna& rps, const char* column, int n)
    {
        return rps.MibObjects.FindOrCreateCell(MibObjectClassOf<TMibObject>(), QLatin1String(column), {n}, *rps.ConfigSpec);
    }
    // index counts the active entries from 0, not the table rows. The result is null if the
    // entry's threshold is not an editable object, and the callers dereference it without asking.
    static TEditableMibObject* Threshold(TFyrna& rps, int index)
    {
        return dynamic_cast<TEditableMibObject*>(rps.AnalogStateTable->GetActiveEntry(index).NominalThreshold);
    }
    // alarm counts from 1. The report object must already exist, and the cast to a reference
    // throws if it is not editable, which fails the test at that point.
    static TEditableMibObject& Report(TFyrna& rps, int alarm)
    {
        return dynamic_cast<TEditableMibObject&>(*rps.AlarmConfig->GetSystemAlarmConfig(alarm - 1)->Report);
    }
    TPage& OpenPage() { return Open<TPage>({"Alarm Configuration"}); }
    // The controller's database closed after the update.
    bool Committed()
    {
        // The search for "Close" starts at the first "Update", so a close logged earlier does not
        // count: "Close, Update" is not yet committed, "Close, Update, Close" is.
        const auto closed = [this] {
            const qsizetype update = Device->Log.indexOf(QStringLiteral("Update"));
            return update >= 0 && Device->Log.indexOf(QStringLiteral("Close"), update) > update;
        };
        return WaitForDevice(closed);
    }
    static QPoint Centre(const TPage& page, const QTableWidget* table, int col, int row)
    {
        return page.CellRect(table, col, row).center();
    }
    static void Click(TPage& page, QTableWidget* table, int col, int row)
    {
        // Item views take mouse events on their viewport, so the click goes there and not to the
        // table widget itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, Centre(page, table, col, row));
    }
    // As the mouse gives it: a click, the double click and its release.
    static void DoubleClick(TPage& page, QTableWidget* table, int col, int row)
    {
        // The point is worked out once, so that all the events land on the same pixel even if the
        // first click changes the page.
        const QPoint at = Centre(page, table, col, row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(FyrnaAlarmConfigurationPage, CellsShowQuestionMarksUntilRegisteredThenTheValuesInTheirEditStateColours)
{
    // The objects hold their values before Registered is cleared, so the question marks that
    // follow come from the lost registration and not from missing data.
    TFyrna& rps = WithThresholds();
    rps.Registered = false;
    TPage& page = OpenPage();
    // The count includes the heading: 16 rows are 15 rows of entries, the last of them item row
    // 14.
    EXPECT_EQ(page.RowCount(page.ThresholdTable), 16);
    EXPECT_EQ(page.RowCount(page.CallbackTable), 16);
    EXPECT_EQ(page.CellText(page.ThresholdTable, 1, 0), "Threshold");
    // Rows 1 and 2 have an active entry behind them and row 15 has none; all must look the same
    // while the device is unregistered.
    for (int row : {1, 2, 15}) {
        EXPECT_EQ(page.ThresholdTable->item(row - 1, 0)->text(), "?") << row;
        EXPECT_EQ(page.CallbackTable->item(row - 1, 2)->text(), "?") << row;
    }

    rps.Registered = true;
    // The page is already open when the flag changes, so it has to refill its cells on this
    // notification.
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.ThresholdTable->item(0, 0)->text(), "Mains");
    EXPECT_EQ(page.ThresholdTable->item(0, 1)->text(), Threshold(rps, 0)->GetValueAsString());
    EXPECT_EQ(page.ThresholdTable->item(1, 0)->text(), "Door");
    EXPECT_EQ(page.ThresholdTable->item(2, 0)->text(), "") << "no third entry";
    EXPECT_EQ(page.ThresholdTable->item(0, 1)->foreground().color(), page.GetStateColor(TEditableItemState::pcsNormal));

    TEditableMibObject& edited = *Threshold(rps, 1);
    // The edit has to begin before a new value is given. The state is then asserted to have left
    // pcsNormal, or the colour check below would prove nothing.
    edited.BeginEdit();
    edited.SetNewValueAsString(QStringLiteral("15"));
    rps.NotifyValuesChanged();
    ASSERT_NE(edited.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(page.ThresholdTable->item(1, 1)->foreground().color(), page.GetStateColor(edited.GetState()));
    // If both states had the same colour, the check above would pass even for a page that ignored
    // the state.
    EXPECT_NE(page.GetStateColor(edited.GetState()), page.GetStateColor(TEditableItemState::pcsNormal));
}

TEST_F(FyrnaAlarmConfigurationPage, ReportingShowsNameUrgencyAndReportOrNotApplicable)
{
    TFyrna& rps = WithReportedAlarms();
    TPage& page = OpenPage();
    page.PageControl1->setCurrentWidget(page.ReportingSheet);
    // The expected order is the urgent summary, the system alarms by number, then the non-urgent
    // rectifier summary. These are summary 0, alarms 1 and 3, and summary 3 of the device built
    // above.
    const QStringList expected[] = {{"Urgent Summary Alarm", "Urgent", ""},
                                    {"Mains Fail", "Urgent", "Yes"},
                                    {"Door", "Non-Urgent", "No"},
                                    {"Non Urgent Rectifier Summary Alarm", "Non-Urgent", "N/A"}};
    for (int row = 1; row <= 4; ++row) {
        const QStringList& cells = expected[row - 1];
        // Covers the urgency and report columns; the name in column 0 is compared after this loop,
        // so the skip for the first row leaves out nothing but its report.
        for (int col = 1; col < 3; ++col) {
            if (row == 1 && col == 2)
                continue;  // the summary's report is unread
            EXPECT_EQ(page.CallbackTable->item(row - 1, col)->text(), cells[col]) << row << "," << col;
        }
        EXPECT_EQ(page.CallbackTable->item(row - 1, 0)->text(), cells[0]) << row;
    }
    EXPECT_EQ(page.GetReportObject(2, 4), nullptr) << "no report object, no editor";
    // Page row 2 is system alarm 1, because the urgent summary takes row 1.
    EXPECT_EQ(page.GetReportObject(2, 2), &Report(rps, 1));
}

// Only a second click on the same editable cell, a double click or Enter opens an editor, and only
// for a user who may edit.
TEST_F(FyrnaAlarmConfigurationPage, TheEditorOpensOnlyOverAnEditableCellByASecondClickADoubleClickOrEnter)
{
    TFyrna& rps = WithThresholds();
    TPage& page = OpenPage();
    QTableWidget* table = page.ThresholdTable;

    // Clicks go to row 1, row 2 and row 2 again. A page that counted clicks without comparing
    // cells would open at the second one; the third must open row 2, which is active entry 1.
    Click(page, table, 1, 1);
    EXPECT_FALSE(page.InPlaceOpen()) << "a first click only selects";
    Click(page, table, 1, 2);
    EXPECT_FALSE(page.InPlaceOpen()) << "another cell is a first click again";
    Click(page, table, 1, 2);
    ASSERT_TRUE(page.InPlaceOpen());
    EXPECT_EQ(page.InPlaceObject(), Threshold(rps, 1));
    EXPECT_TRUE(page.ThresholdEditBox->isVisible());
    // CellRect gives both the place where the tests click and the geometry of the editor, so the
    // two have to agree on their coordinates.
    EXPECT_EQ(page.ThresholdEditBox->geometry(), page.CellRect(table, 1, 2));
    EXPECT_EQ(page.ThresholdEditBox->text(), Threshold(rps, 1)->GetValueAsString());
    EXPECT_TRUE(page.ThresholdEditBox->hasFocus());
    QTest::keyClick(page.ThresholdEditBox, Qt::Key_Escape);
    EXPECT_FALSE(page.InPlaceOpen());
    EXPECT_FALSE(page.ThresholdEditBox->isVisible());

    // Two states are active, so page row 3 has no object behind it and even its threshold column
    // must refuse an editor.
    for (int col : {0, 1}) {
        DoubleClick(page, table, col, 3);
        EXPECT_FALSE(page.InPlaceOpen()) << "column " << col << ", row 3: no entry";
    }
    DoubleClick(page, table, 0, 1);
    EXPECT_FALSE(page.InPlaceOpen()) << "the alpha label is not edited here";
    DoubleClick(page, table, 1, 1);
    ASSERT_TRUE(page.InPlaceOpen());
    EXPECT_EQ(page.InPlaceObject(), Threshold(rps, 0));
    QTest::keyClick(page.ThresholdEditBox, Qt::Key_Escape);

    // setCurrentCell takes row then column, both from 0, the reverse of DoubleClick. (1, 1) is the
    // threshold of page row 2, hence active entry 1.
    table->setCurrentCell(1, 1);
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_TRUE(page.InPlaceOpen());
    EXPECT_EQ(page.InPlaceObject(), Threshold(rps, 1));
    QTest::keyClick(page.ThresholdEditBox, Qt::Key_Escape);

    // The same cell opened by a double click a few steps earlier, so the refusal here can come
    // from nothing but the missing right.
    Main->User.SetRight(ar_ConfigChanges, false);
    DoubleClick(page, table, 1, 1);
    EXPECT_FALSE(page.InPlaceOpen()) << "without the right";

    // The right is given back first; without it the name and urgency columns would refuse an
    // editor for the wrong reason.
    Main->User.SetRight(ar_ConfigChanges, true);
    page.PageControl1->setCurrentWidget(page.ReportingSheet);
    for (int col : {0, 1}) {
        DoubleClick(page, page.CallbackTable, col, 1);
        EXPECT_FALSE(page.InPlaceOpen()) << "reporting column " << col;
    }
}

TEST_F(FyrnaAlarmConfigurationPage, EnterStoresAPendingChangeEscapeAfterTypingChangesNothingAndLeavingStores)
{
    TFyrna& rps = WithThresholds();
    TPage& page = OpenPage();
    TEditableMibObject& threshold = *Threshold(rps, 0);
    const QString before = threshold.GetValueAsString();

    DoubleClick(page, page.ThresholdTable, 1, 1);
    // Selecting the text makes the typed digits replace the old value instead of being added to
    // it.
    page.ThresholdEditBox->selectAll();
    QTest::keyClicks(page.ThresholdEditBox, "31");
    QTest::keyClick(page.ThresholdEditBox, Qt::Key_Escape);
    EXPECT_FALSE(page.InPlaceOpen());
    // The object must be back in its normal state too: an edit begun when the editor opened may
    // not outlive Escape.
    EXPECT_EQ(threshold.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(threshold.GetValueAsString(), before);
    EXPECT_EQ(page.ThresholdTable->item(0, 1)->text(), before);
    EXPECT_TRUE(page.ThresholdTable->hasFocus());
    EXPECT_EQ(page.EditControl(), nullptr);

    DoubleClick(page, page.ThresholdTable, 1, 1);
    page.ThresholdEditBox->selectAll();
    QTest::keyClicks(page.ThresholdEditBox, "31");
    QTest::keyClick(page.ThresholdEditBox, Qt::Key_Return);
    EXPECT_FALSE(page.InPlaceOpen());
    // Enter stores the value as pending in the object. Writing it to the controller is a separate
    // step, SendPendingChanges, which the lock tests below call.
    EXPECT_EQ(threshold.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(page.ThresholdTable->item(0, 1)->text(), threshold.GetValueAsString());
    EXPECT_NE(threshold.GetValueAsString(), before);
    EXPECT_TRUE(page.ThresholdTable->hasFocus());

    // The window losing the focus stores what is being typed.
    TEditableMibObject& second = *Threshold(rps, 1);
    DoubleClick(page, page.ThresholdTable, 1, 2);
    page.ThresholdEditBox->selectAll();
    QTest::keyClicks(page.ThresholdEditBox, "22");
    // A second top-level window takes the activation from the page's window while the edit box
    // still holds unsaved text.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // ActivationChange is sent for gaining and for losing the activation and does not say which,
    // so the page must already count as inactive when the event arrives.
    ASSERT_FALSE(page.isActiveWindow());
    // What the window system tells every widget of the window that lost the focus.
    QEvent deactivated(QEvent::ActivationChange);
    QApplication::sendEvent(&page, &deactivated);
    EXPECT_FALSE(page.InPlaceOpen());
    EXPECT_FALSE(page.ThresholdEditBox->isVisible());
    EXPECT_EQ(second.GetState(), TEditableItemState::pcsPending);
}

TEST_F(FyrnaAlarmConfigurationPage, TheReportIsChosenFromItsEnumerationInADropDownOverTheCell)
{
    TFyrna& rps = WithReportedAlarms();
    TPage& page = OpenPage();
    page.PageControl1->setCurrentWidget(page.ReportingSheet);
    // Page row 3 is system alarm 3, "Door", polled as "No".
    DoubleClick(page, page.CallbackTable, 2, 3);
    ASSERT_TRUE(page.InPlaceOpen());
    TOurComboBox* combo = page.CallbackComboBox;
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "No");
    EXPECT_EQ(combo->geometry(), page.CellRect(page.CallbackTable, 2, 3));
    // "No" comes before "Yes" in the enumeration, so one step down selects "Yes". Return then
    // stores it in the object and closes the drop-down.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(page.InPlaceOpen());
    TEditableMibObject& report = Report(rps, 3);
    EXPECT_EQ(report.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(report.GetValueAsString(), "Yes");
    EXPECT_EQ(page.CallbackTable->item(2, 2)->text(), "Yes");
}

TEST_F(FyrnaAlarmConfigurationPage, FortyReportedAlarmsGetARowEachAndAScrollBarWhenThePageIsShorter)
{
    TFyrna& rps = WithReportedAlarms();
    // The list holds pointers, so it can be lengthened by repeating the four alarms already in it:
    // at size 4 entry 0 is added, at size 5 entry 1, and so on up to 40. The four must be there
    // first, as the index runs over 0 to 3. This is done before the page opens.
    std::vector<TFyrnaReportedAlarmConfig*>& reported = rps.AlarmConfig->Reported;
    while (reported.size() < 40)
        reported.push_back(reported[reported.size() % 4]);
    TPage& page = OpenPage();
    EXPECT_EQ(page.RowCount(page.CallbackTable), 41);
    EXPECT_EQ(page.RowCount(page.ThresholdTable), 16);
    // The width of a scroll bar depends on the style in use, so it is asked for and not written as
    // a number.
    const int barWidth = page.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int designWidth = page.ThresholdTable->width();

    // The page area (700 pixels) is shorter than 41 rows: the table is cut to the panel and widened
    // by a scroll bar; the panel fills the area.
    EXPECT_EQ(page.CBPanel->height(), Panel->height());
    EXPECT_LT(page.CallbackTable->height(), page.CallbackTable->rowCount() * page.CallbackTable->rowHeight(0));
    // The full width is the columns, taken as equally wide, the frame on both sides and the scroll
    // bar.
    EXPECT_EQ(page.CallbackTable->width(), page.CallbackTable->columnCount() * page.CallbackTable->columnWidth(0)
                                               + 2 * page.CallbackTable->frameWidth() + barWidth);
    EXPECT_EQ(page.ThresholdTable->width(), designWidth) << "16 rows fit";

    // A tall area holds the whole table: no scroll bar, design width.
    Panel->resize(900, 1600);
    // Pending layout and resize events have to be handled before the new sizes are measured.
    QCoreApplication::processEvents();
    // The panel now follows its table and not the area: it is higher than 41 rows but stays below
    // the 1600 pixels offered.
    EXPECT_GT(page.CBPanel->height(), 41 * page.CallbackTable->rowHeight(0));
    EXPECT_LT(page.CBPanel->height(), Panel->height());
    EXPECT_EQ(page.CallbackTable->width(), page.CallbackTable->columnCount() * page.CallbackTable->columnWidth(0)
                                               + 2 * page.CallbackTable->frameWidth());
    EXPECT_FALSE(page.CallbackTable->verticalScrollBar()->isVisible());

    // Registration lost: 16 rows of "?".
    rps.Registered = false;
    // The list still has its 40 entries; the row count must drop because registration comes before
    // the number of entries.
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.RowCount(page.CallbackTable), 16);
}

TEST(FyrnaAlarmConfigurationRules, RowsAndPanelHeight)
{
    // A registered device gets one row per entry plus the heading, but at least 16: 15 entries
    // give 16 rows, 16 give 17. An unregistered one gets 16 whatever it holds.
    struct {
        bool Registered;
        int Entries;
        int Rows;
    } const rows[] = {{true, 0, 16}, {true, 15, 16}, {true, 16, 17}, {true, 40, 41}, {false, 40, 16}};
    for (const auto& c : rows)
        EXPECT_EQ(FyrnaAlarmTableRows(c.Registered, c.Entries), c.Rows) << c.Registered << " " << c.Entries;

    // Design 400, margin 65, area at least 125 high and 500 wide.
    struct {
        int Tables;
        QSize Area;
        int Height;
    } const heights[] = {
        {300, {800, 1000}, 400},  // the design height when the tables are shorter
        {800, {800, 1000}, 865},  // the tables' full height with the margin
        {800, {800, 600}, 600},   // limited to the area
        {800, {800, 200}, 200},   // even below the design height
        {800, {800, 124}, 865},   // an area too low is not followed
        {800, {499, 600}, 865},   // nor one too narrow
    };
    // 300 + 65 = 365 is below the design height, so 400 stands. 800 + 65 = 865 fits into 1000, and
    // is cut to 600 or 200 by lower areas. At a height of 124 or a width of 499 the area is below
    // its minimum and ignored, so 865 stands again.
    for (const auto& c : heights)
        EXPECT_EQ(FyrnaAlarmPanelHeight(400, c.Tables, 65, c.Area, 125, 500), c.Height) << c.Tables << " " << c.Area.height();
}

TEST_F(FyrnaAlarmConfigurationPage, TheActiveTabIsTheViewStateAndOnlyZeroOrOneSelectsOne)
{
    WithThresholds();
    TPage& page = OpenPage();
    page.PageControl1->setCurrentIndex(1);
    QByteArray bytes;
    {
        TWriter writer(bytes);
        page.CreateFormState()->SaveToWriter(writer);
    }
    TReader reader(bytes);
    // The class name comes first in the stream. Reading it here moves the reader on to the state's
    // own data, which is why the name is passed on separately.
    ASSERT_EQ(reader.ReadIdent(), TFyrnaAlarmConfigurationFormState::kClassName);
    std::unique_ptr<TRpsFormState> state = CreateRpsFormState(reader, TFyrnaAlarmConfigurationFormState::kClassName);
    ASSERT_NE(state, nullptr) << "registered with the node";

    TPage& again = OpenPage();
    // A newly opened page starts on tab 0, so finding tab 1 afterwards shows that the state was
    // applied.
    EXPECT_EQ(again.PageControl1->currentIndex(), 0);
    again.ApplyFormState(*state);
    EXPECT_EQ(again.PageControl1->currentIndex(), 1);
    // The page has two tabs: 2 is one past the last and -1 is Qt's index for no current tab. Both
    // must leave tab 1 selected.
    for (int tab : {2, -1}) {
        TFyrnaAlarmConfigurationFormState other;
        other.ActiveTab = tab;
        again.ApplyFormState(other);
        EXPECT_EQ(again.PageControl1->currentIndex(), 1) << tab;
    }
}

// A release-3 controller polled from the device simulator: the threshold typed in place becomes a
// pending change, and sending it writes it while the controller's database is open, then commits.
TEST_F(FyrnaAlarmConfigurationPage, AThresholdEditedInPlaceIsWrittenInsideTheControllersLock)
{
    // The simulator knows the threshold column by this number, both for its cells and in the
    // "Write" entries of its log.
    constexpr int kThresholdId = 16406;
    CreateDevice(130, 40);
    // Sixteen bits, most significant first: 48.
    Device->SetCell(kThresholdId, 1, QByteArray("\x00\x30", 2));
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    // Asserted, not just expected, because Threshold(rps, 0) further down needs an active entry.
    ASSERT_EQ(rps.AnalogStateTable->GetActiveCount(), 1) << "the simulator's one active state";
    MakeNode(rps);
    TPage& page = OpenPage();
    EXPECT_EQ(page.ThresholdTable->item(0, 0)->text(), "Mains");
    const QString polled = page.ThresholdTable->item(0, 1)->text();
    EXPECT_EQ(polled, "48");

    DoubleClick(page, page.ThresholdTable, 1, 1);
    ASSERT_TRUE(page.InPlaceOpen());
    page.ThresholdEditBox->selectAll();
    QTest::keyClicks(page.ThresholdEditBox, "52");
    QTest::keyClick(page.ThresholdEditBox, Qt::Key_Return);
    TEditableMibObject& threshold = *Threshold(rps, 0);
    ASSERT_EQ(threshold.GetState(), TEditableItemState::pcsPending);
    EXPECT_NE(threshold.GetValueAsString(), polled);

    // Registration and polling have already filled the log. Clearing it keeps their entries from
    // satisfying the waits and the lock check below.
    Device->Log.clear();
    rps.SendPendingChanges();
    const QString write = QStringLiteral("Write %1").arg(kThresholdId);
    // Waits for the write and the update together, since the lock check looks at the finished
    // sequence. The close comes after the update, so Committed waits for it separately.
    ASSERT_TRUE(WaitForDevice([&] { return Device->Log.contains(write) && Device->Log.contains(QStringLiteral("Update")); }))
        << Trail(id);
    EXPECT_TRUE(WrittenInsideLock(kThresholdId)) << Trail(id);
    EXPECT_TRUE(Committed()) << Trail(id);
    EXPECT_EQ(threshold.GetValueAsString(), "52");
    // 52 is hexadecimal 34. The length is given because the first byte is zero, and a QByteArray
    // made from the bare string would end there and be empty.
    EXPECT_EQ(Device->Cell(kThresholdId, 1), QByteArray("\x00\x34", 2)) << "52 in the controller";
}

// A controller with configuration 150 polled from the device simulator: the report setting of its
// one enabled system alarm chosen in place is written while the database is open, then committed.
TEST_F(FyrnaAlarmConfigurationPage, AReportSettingChosenInPlaceIsWrittenInsideTheControllersLock)
{
    constexpr int kReportId = 16438;
    // The cells are set before the device is enabled, so its first session already finds the alarm
    // with its label, urgency and report setting.
    CreateDevice(150, 39);
    Device->SetCell(kFyrnaSystemAlarmStatusId, 1, QByteArray(1, 20));
    Device->SetCell(kFyrnaSystemAlarmLabelId, 1, FyrnaText("Mains Fail"));
    // 210 is beyond the range of a signed char; the cast keeps the byte as it is.
    Device->SetCell(kFyrnaSystemAlarmUrgencyId, 1, QByteArray(1, char(210)));
    Device->SetCell(kReportId, 1, QByteArray(1, 0));
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    // The report object is null until the alarm's configuration has been taken in, so the device
    // is asked to poll while waiting.
    ASSERT_TRUE(RunUntil([&] { return Listed(id).AlarmConfig->GetSystemAlarmConfig(0)->Report != nullptr; },
                         [&] { Listed(id).PollDataNow(); }))
        << Trail(id);
    // The object's existence is not enough: the page must also list the alarm under its label, as
    // the row is searched for by that name below.
    ASSERT_TRUE(WaitForIdle(id, [](TFyrna& r) {
        return r.AlarmConfig->GetReportedCount() > 0 && r.AlarmConfig->GetSystemAlarmConfig(0)->GetName() == "Mains Fail";
    })) << Trail(id);
    MakeNode(rps);
    TPage& page = OpenPage();
    page.PageControl1->setCurrentWidget(page.ReportingSheet);
    // Summary alarms may stand before the system alarm, so its row is searched for. 0 means not
    // found, and the assertion stops the test before row - 1 becomes an invalid item row.
    int row = 0;
    for (int r = 1; r <= rps.AlarmConfig->GetReportedCount(); ++r)
        if (page.CallbackTable->item(r - 1, 0)->text() == "Mains Fail")
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(page.CallbackTable->item(row - 1, 2)->text(), "No");

    DoubleClick(page, page.CallbackTable, 2, row);
    ASSERT_TRUE(page.InPlaceOpen());
    // The setting starts as "No", stored as 0; one step down is "Yes", stored as 1, the byte
    // expected in the controller at the end.
    QTest::keyClick(page.CallbackComboBox, Qt::Key_Down);
    QTest::keyClick(page.CallbackComboBox, Qt::Key_Return);
    TEditableMibObject& report = Report(rps, 1);
    ASSERT_EQ(report.GetState(), TEditableItemState::pcsPending);

    // Cleared so that the entries waited for below belong to this change and not to the session
    // that registered the device.
    Device->Log.clear();
    rps.SendPendingChanges();
    const QString write = QStringLiteral("Write %1").arg(kReportId);
    ASSERT_TRUE(WaitForDevice([&] { return Device->Log.contains(write) && Device->Log.contains(QStringLiteral("Update")); }))
        << Trail(id);
    EXPECT_TRUE(WrittenInsideLock(kReportId)) << Trail(id);
    EXPECT_TRUE(Committed()) << Trail(id);
    EXPECT_EQ(Device->Cell(kReportId, 1), QByteArray(1, 1)) << "\"Yes\" in the controller";
    EXPECT_EQ(page.CallbackTable->item(row - 1, 2)->text(), "Yes");
}

// Both tabs, 40 reported alarms with the drop-down open over a cell, a threshold being typed, and
// the same in a language whose texts are longer; to PNGs under OVD_RENDER_DIR.
TEST_F(FyrnaAlarmConfigurationPage, Render)
{
    // The pictures are for people to look at and nothing is compared, so without a directory to
    // write to the test is skipped.
    if (RenderDir().isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    UseLongerTexts({"Analog State Thresholds", "Alarm Reporting", "Name", "Urgency", "Report", "Alpha Label",
                    "Threshold", "Urgent", "Non-Urgent"});
    TFyrna& rps = WithReportedAlarms();
    std::vector<TFyrnaReportedAlarmConfig*>& reported = rps.AlarmConfig->Reported;
    // Repeats the four reported alarms until there are 40, before a page is opened on them.
    while (reported.size() < 40)
        reported.push_back(reported[reported.size() % 4]);
    // Each size gets a newly opened page, and its height goes into the file name so that the
    // second picture does not replace the first.
    for (const QSize area : {QSize(900, 700), QSize(900, 1400)}) {
        TPage& page = OpenPage();
        Panel->resize(area);
        page.PageControl1->setCurrentWidget(page.ReportingSheet);
        // The editor is left open on purpose, so that the picture shows the drop-down over its
        // cell.
        DoubleClick(page, page.CallbackTable, 2, 3);
        Render(*Panel, QStringLiteral("FyrnaAlarmConfiguration-Reporting-%1").arg(area.height()));
    }
    // A new page starts on its first tab, the thresholds, so no tab has to be chosen here.
    OpenPage();
    Render(*Panel, QStringLiteral("FyrnaAlarmConfiguration-Thresholds"));
}

}  // namespace
}  // namespace ovd::test
