// The event-log page over the query tests' database: the ten list kinds and the numbers saved for
// them, the filter, sort and widths (by caption) kept when another kind is picked, the device set
// that re-reads only when it changes, new rows on a refresh, the popup's items and the saved state.

#include "app/browser/ModalAnswer.h"
#include "i18n/forms/MemoryDictionary.h"
#include "views/EventLogTestBase.h"
#include "views/FilterObject.h"
#include "views/forms/EventLogFrm.h"
#include "views/forms/LogViewParts.h"
#include "views/forms/LogViews.h"
#include "views/forms/QueryListView.h"
#include "views/forms/ViewStateStream.h"

#include <QAction>
#include <QFile>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>

namespace ovd::test {
namespace {

// The tests drive the page through its menu handlers and public members, without real mouse
// clicks. Queries read in the background, so a check on rows or widths must wait until
// PendingCount is 0 and the posted events have been delivered.
class EventLogViewTest : public EventLogQueryTestBase {
protected:
    void SetUp() override
    {
        EventLogQueryTestBase::SetUp();
        View = CreateForm<TEventLogForm>(nullptr, nullptr);
        View->SetRpsIds(Ids);
        View->Restriction()->Kind = 0;
        View->resize(900, 300);
    }
    void TearDown() override
    {
        // The page goes first, while the base fixture's database is still up. Members are
        // destroyed in reverse order of declaration, so without this reset View would also outlive
        // Dictionary.
        View.reset();
        EventLogQueryTestBase::TearDown();
    }
    // The argument is the position in the menu, not the query kind: Pick(7) gives kind 15. An
    // ASSERT that fails here returns from this helper only, so the calling test goes on.
    void Pick(int item)
    {
        View->AllEventsMenuItemClick(item);
        ASSERT_TRUE(WaitFor([&] { return View->Query()->PendingCount == 0; }));
        QCoreApplication::sendPostedEvents();
    }
    // Gives the position in the list of the first column with this caption, or -1 if the shown
    // kind has none. Sorts and conditions take field numbers such as 5 or 15 instead, so the two
    // must not be mixed.
    int Section(const QString& caption) const
    {
        const TQueryListModel& model = View->Query()->Model();
        for (int s = 0; s < model.columnCount(); ++s)
            if (model.headerData(s, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
                return s;
        return -1;
    }
    static TIntList IdList(std::initializer_list<int> ids)
    {
        TIntList list;
        for (int id : ids)
            list.Add(id);
        return list;
    }

    std::unique_ptr<TEventLogForm> View;
    TModalSafety Safety;
    // Holds the exported file and is removed with its contents when the fixture ends.
    QTemporaryDir Dir;
    std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, 1);
};

TEST_F(EventLogViewTest, EachRadioItemMakesItsKindAndSavesItsNumber)
{
    // Indexed by menu position. From item 5 on, the position and the kind part ways: item 5 is
    // kind 21 and item 8 is kind 5, so saving the position instead of the kind would fail here.
    const int expected[] = {0, 1, 2, 3, 4, 21, 6, 15, 5, 14};
    for (int item = 0; item < 10; ++item) {
        Pick(item);
        EXPECT_EQ(View->Query()->Info().Kind, expected[item]);
        EXPECT_TRUE(View->KindMIs[static_cast<std::size_t>(item)]->isChecked());
        const auto state = View->SaveState(nullptr);
        // The cast to a reference throws if the page saves another type of state, which also fails
        // the test.
        EXPECT_EQ(dynamic_cast<const TEventLogFormState&>(*state).QueryKind, expected[item]);
    }
    // The loop ends on item 9, kind 14, so this is the caption of that last kind.
    EXPECT_EQ(View->SourceCaption, QStringLiteral("Logged Channels"));
}

TEST_F(EventLogViewTest, AnotherKindKeepsTheFilterTheSortAndTheWidthsByCaption)
{
    Pick(3);  // System Alarms
    View->Query()->SortByColumn(5, 0);
    // The page holds its own sort beside the query's. The entry's text is copied from what
    // SortByColumn wrote, so both describe the same sort on field 5 when the next query is made.
    View->SortSpec.Clear();
    View->SortSpec.AddInteger(View->Query()->SortSpec.GetString(0), 5);
    auto condition = std::make_unique<TCondition>(nullptr);
    condition->Column = 15;
    condition->Operator = TCondition::opContains;
    condition->TextValue = QStringLiteral("Load");
    // The condition goes into the page's filter, not the query's. That the next query has one
    // condition shows that the page handed it on.
    View->Filter->Add(std::move(condition));
    View->EventLogLV->setColumnWidth(Section(QStringLiteral("Rps")), 177);

    Pick(4);  // Rectifier Alarms
    EXPECT_EQ(View->Query()->Info().Kind, 4);
    // The section is looked up again because the same caption may stand at another position in the
    // new kind.
    EXPECT_EQ(View->EventLogLV->columnWidth(Section(QStringLiteral("Rps"))), 177);
    ASSERT_EQ(View->Query()->SortSpec.Count(), 1);
    EXPECT_EQ(View->Query()->SortSpec.GetInteger(0), 5);
    EXPECT_TRUE(View->IsFiltered());
    EXPECT_EQ(View->Query()->Conditions->Count(), 1);
}

TEST_F(EventLogViewTest, ColumnsFitTheirHeadersAndRowsAtFirstShowAndASavedWidthIsWhereOneStarts)
{
    // The long text makes the row wider than its header, so fitting the headers alone would not
    // pass.
    Raise(QStringLiteral("Rectifier Communications Lost On Every Shelf"), 7);
    WaitForWriter();
    Pick(2);  // Alarms (All)
    ASSERT_GT(View->Query()->Model().rowCount(), 0);
    View->show();
    QCoreApplication::processEvents();
    TQueryListView& list = *View->EventLogLV;
    // Collects the captions of the columns narrower than their fit width. An empty list means
    // nothing is cut, and a failed comparison names the columns at fault.
    const auto clipped = [](TQueryListView& view) {
        QStringList texts;
        for (int s = 0; s < view.model()->columnCount(); ++s) {
            if (view.columnWidth(s) < view.ColumnFitWidth(s))
                texts << view.model()->headerData(s, Qt::Horizontal).toString();
        }
        return texts;
    };
    EXPECT_EQ(clipped(list), QStringList{});
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty())
        View->grab().save(out + QStringLiteral("/EventLogColumns.png"));

    // A saved width is where its column starts: wider stays wider, narrower widens for its rows.
    const int eventType = Section(QStringLiteral("Event Type"));
    const int details = Section(QStringLiteral("Details"));
    ASSERT_GE(eventType, 0);
    ASSERT_GE(details, 0);
    // One width well above what the texts need and one well below it: after the restore the first
    // must still be 400, while the second must have grown from 30.
    list.setColumnWidth(eventType, 400);
    list.setColumnWidth(details, 30);
    const auto saved = View->SaveState(nullptr);
    View.reset();
    View = CreateForm<TEventLogForm>(nullptr, nullptr);
    View->SetRpsIds(Ids);
    View->RestoreState(*saved, nullptr);
    // No item is picked on the new page: RestoreState itself must have made the query and started
    // its read.
    ASSERT_TRUE(WaitFor([&] { return View->Query()->PendingCount == 0; }));
    QCoreApplication::sendPostedEvents();
    View->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(View->EventLogLV->columnWidth(eventType), 400);
    EXPECT_EQ(clipped(*View->EventLogLV), QStringList{});
    // So does one kept from the kind shown before.
    View->EventLogLV->setColumnWidth(details, 30);
    Pick(3);  // System Alarms
    QCoreApplication::processEvents();
    EXPECT_EQ(clipped(*View->EventLogLV), QStringList{});
    View->CancelReads();
}

// A column the user narrows keeps its width; the text it cuts is whole in the cell's tooltip and in
// the exported file.
TEST_F(EventLogViewTest, ACutCellShowsItsWholeTextInItsTooltipAndTheExport)
{
    const QString description = QStringLiteral("Remote Communications Lost - Duplicate Serial Number FY-0001");
    Raise(description, 7);
    WaitForWriter();
    Pick(2);  // Alarms (All)
    View->show();
    QCoreApplication::processEvents();
    TQueryListView& list = *View->EventLogLV;
    const int details = Section(QStringLiteral("Details"));
    ASSERT_GE(details, 0);
    // The row is found by its text, so other events in the list do not matter. If none matches,
    // row stays -1 and the assertion stops the test before an index is made from it.
    int row = -1;
    for (int r = 0; r < list.model()->rowCount(); ++r)
        if (list.model()->index(r, details).data().toString() == description)
            row = r;
    ASSERT_GE(row, 0);
    const QModelIndex cell = list.model()->index(row, details);
    // At full width the cell reports no cut text, so the text reported after narrowing comes from
    // the width of 60 alone.
    EXPECT_EQ(list.CutCellText(cell), QString());

    list.setColumnWidth(details, 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.columnWidth(details), 60);
    EXPECT_EQ(list.CutCellText(cell), description);
    const QRect rect = list.visualRect(cell);
    // The event is sent to the viewport, where a scroll area gets its tooltip events. It takes the
    // position twice: in viewport coordinates to find the cell, and in screen coordinates to place
    // the tooltip.
    QHelpEvent help(QEvent::ToolTip, rect.center(), list.viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(list.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), description);
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty())
        View->grab().save(out + QStringLiteral("/EventLogCutDetails.png"));
    // The tooltip belongs to the whole application and could otherwise stay up into the next test.
    QToolTip::hideText();

    const QString file = Dir.filePath(QStringLiteral("events.csv"));
    const TExportFileChooser previous = ExportFileChooser();
    // The chooser is shared by the whole program. This one answers with the file without opening a
    // dialog and holds a reference to a local variable, so the previous one must be back before
    // the test returns.
    ExportFileChooser() = [&](QWidget*, const QString&, const QString&) { return file; };
    View->FilteredExportMIClick();
    ExportFileChooser() = previous;
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLocal8Bit(exported.readAll()).contains(description));
    View->CancelReads();
}

TEST_F(EventLogViewTest, TheDeviceSetChangesOnlyWhenItsIdsDo)
{
    struct TCase {
        TIntList Ids;
        bool Changed;
    } cases[] = {
        {IdList({105, 106}), false}, {IdList({106, 105}), false}, {IdList({105}), true},
        {IdList({105}), false},      {IdList({105, 0}), true},    {IdList({106, 0}), true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(View->SetRpsIds(c.Ids), c.Changed) << c.Ids.Count();
}

TEST_F(EventLogViewTest, ARefreshOfNewRowsAddsTheEventsWrittenSince)
{
    Pick(2);  // Alarms (All)
    const auto before = View->Query()->VisibleCount();
    Raise(QStringLiteral("Load High"), 7);
    // The event must be in the database before the refresh reads, or the count would stay the
    // same.
    WaitForWriter();
    View->RefreshLog(true);
    ASSERT_TRUE(WaitFor([&] { return View->Query()->PendingCount == 0; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(View->Query()->VisibleCount(), before + 1);
}

TEST_F(EventLogViewTest, PopupItemsFollowTheRightAndTheSelection)
{
    Raise(QStringLiteral("Load High"), 7);
    WaitForWriter();
    Pick(0);
    ASSERT_FALSE(View->Query()->VisibleRows.empty());
    View->EventLogLV->selectRow(0);
    // Sets the items' states without opening a menu. It comes after the row is selected, because
    // the selected-rows export depends on the selection.
    View->EventLogPopupPopup();
    // The default user lacks the acknowledge right: no note items.
    EXPECT_FALSE(View->EditNoteMI->isEnabled());
    EXPECT_FALSE(View->DeleteNoteMI->isEnabled());
    EXPECT_TRUE(View->ExportMI->isEnabled());
    EXPECT_TRUE(View->SelectedExportMI->isEnabled());
    EXPECT_FALSE(View->ClearFilterMI->isEnabled());
    EXPECT_FALSE(View->AllExportMI->isVisible());
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty()) {
        View->show();
        View->grab().save(out + QStringLiteral("/EventLogView.png"));
    }
}

TEST_F(EventLogViewTest, ASavedRealtimeChangesStateRestoresItsKindSortAndFilter)
{
    RegisterLogViews();
    // Item 7 saves kind 15, so the checks below cover both directions: 15 in the streamed state,
    // and item 7 checked again on the restored page.
    Pick(7);  // Realtime Changes
    View->Query()->SortByColumn(5, 0);
    View->SortSpec.Clear();
    View->SortSpec.AddInteger(View->Query()->SortSpec.GetString(0), 5);
    auto condition = std::make_unique<TCondition>(nullptr);
    condition->Column = 5;
    condition->Operator = TCondition::opContains;
    condition->TextValue = QStringLiteral("one");
    View->Filter->Add(std::move(condition));
    View->ExportFileName = QStringLiteral("log.csv");
    const auto saved = View->SaveState(nullptr);

    const std::unique_ptr<TViewFormState> read = StreamViewState(*saved, vpEventLog);
    EXPECT_EQ(dynamic_cast<const TEventLogFormState&>(*read).QueryKind, 15);

    // A second page with none of the first one's settings, so whatever matches below came through
    // the state.
    auto other = CreateForm<TEventLogForm>(nullptr, nullptr);
    other->SetRpsIds(Ids);
    other->RestoreState(*read->Clone(), nullptr);
    // The lines below use the query at once, so the test stops here if RestoreState made none.
    ASSERT_NE(other->Query(), nullptr);
    EXPECT_EQ(other->Query()->Info().Kind, 15);
    EXPECT_TRUE(other->KindMIs[7]->isChecked());
    EXPECT_EQ(other->Query()->SortSpec.GetInteger(0), 5);
    EXPECT_TRUE(other->IsFiltered());
    EXPECT_EQ(other->ExportFileName, QStringLiteral("log.csv"));
    EXPECT_EQ(other->QueryCaption(), QStringLiteral("Realtime Changes"));
    // The restored page's reads were not waited for, so they are cancelled before the page is
    // destroyed at the end of the test.
    other->CancelReads();
    ResetBrowserServices();
}

}  // namespace
}  // namespace ovd::test
