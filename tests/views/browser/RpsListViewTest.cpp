// The "RPS List" page in a real browser window: which devices it lists, its cells and order, rows
// that follow their devices (moved and repainted alone, gone with a destroyed device), the popup
// by right and state and its actions, the double-click and the saved state.

#include "ListViewFixture.h"

#include "app/pages/RPSFrm.h"
#include "views/FilterObject.h"
#include "views/RpsQuery.h"
#include "views/forms/RpsListFrm.h"
#include "views/forms/ViewStateStream.h"

#include <QSignalSpy>

namespace ovd::test {
namespace {

// List positions of the columns.
constexpr int kLocation = 0;
// Positions count the shown columns from 0. Conditions, sorting and sort ordinals in the tests
// below take field numbers instead: the name is 1 here and 29 there.
constexpr int kName = 1;
constexpr int kStatus = 3;
constexpr int kAlarmAge = 4;
constexpr int kDataAge = 5;
constexpr int kUnacknowledged = 6;
constexpr int kCommsEnabled = 8;
constexpr int kProtocol = 9;
constexpr int kRpsId = 12;
constexpr int kNotes = 13;

class RpsListViewTest : public ListViewFixture {
protected:
    // Brings the tab up on each call and returns the page now in it. Once the tab has been left
    // and shown again that is a different object, so a reference taken earlier must not be used
    // any more.
    TRpsListForm& View() { return ShowTab<TRpsListForm>(bvRpsList); }
    // The ids come as text in row order, so one comparison checks both which devices are listed
    // and how they are sorted.
    QStringList Ids() { return Column(View().Query(), kRpsId); }
    // Copies the selection of those rows as opening the popup does.
    void Popup(std::initializer_list<int> rows)
    {
        // The rows are selected first because the handler works on the selection it finds. No menu
        // opens; a test triggers the actions itself afterwards.
        SelectRows(*View().RpsLV, rows);
        View().PopupMenu1Popup();
    }
    // Gives -1 for a device without a row. The number holds only until the next sort, filter or
    // change of a device, so the tests look rows up by id.
    int RowOf(int rpsId) { return static_cast<int>(Ids().indexOf(QString::number(rpsId))); }
};

TEST(RpsDataAgeTest, AgesShowDaysThenTwoDigitHoursMinutesAndSecondsAndNothingForNone)
{
    // Ages are fractions of a day: 2 / 24.0 is two hours, 3 / 1440.0 three minutes and 4 / 86400.0
    // four seconds. The divisors are doubles because 2 / 24 in integers is 0. An age of 0 is still
    // an age and shows as zeros, while -1 stands for none and gives an empty text.
    const struct {
        double Days;
        const char* Text;
    } cases[] = {
        {1 + 2 / 24.0 + 3 / 1440.0 + 4 / 86400.0, "1:02:03:04"},
        {0, "0:00:00:00"},
        {12.5, "12:12:00:00"},
        {59 / 86400.0, "0:00:00:59"},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDataAge(c.Days), QString::fromLatin1(c.Text)) << c.Days;
}

TEST_F(RpsListViewTest, ListsTheDevicesBelowTheNodeWithTheirFieldsAndLeavesPontalsOut)
{
    // AlarmAge is a plain field and its change is not announced here, so it is set before the page
    // is brought up.
    Listed(107).AlarmAge = 1 + 2 / 24.0 + 3 / 1440.0 + 4 / 86400.0;
    Listed(107).SetStatusText(QStringLiteral("Polling"));
    TRpsListForm& view = View();
    EXPECT_EQ(Ids(), (QStringList{"105", "106", "107"}));
    const int three = RowOf(107);
    const TRpsQuery& q = view.Query();
    EXPECT_EQ(q.GetCellText(three, kLocation), Listed(107).Location.trimmed());
    EXPECT_EQ(q.GetCellText(three, kName), QStringLiteral("Three"));
    EXPECT_EQ(q.GetCellText(three, 2), QStringLiteral("Belko"));
    EXPECT_EQ(q.GetCellText(three, kStatus), QStringLiteral("Polling"));
    EXPECT_EQ(q.GetCellText(three, kAlarmAge), QStringLiteral("1:02:03:04"));
    // The test gives this device no data age, and the cell stays empty instead of showing
    // 0:00:00:00, which would read as data that has just come in.
    EXPECT_EQ(q.GetCellText(three, kDataAge), QString());
    EXPECT_EQ(q.GetCellText(three, kUnacknowledged), QStringLiteral("0"));
    EXPECT_EQ(q.GetCellText(three, kCommsEnabled), QStringLiteral("False"));
    // The protocol as the operator reads it, not its enumeration name.
    EXPECT_EQ(q.GetCellText(three, kProtocol), QStringLiteral("TarselP"));
    // 38 is the field number of the RpsID, which the list shows at position 12. The ordinal is the
    // id as a number; compared as text, 99 would come after 105.
    EXPECT_EQ(q.VisibleRow(three)->GetSortOrdinal(38), 107);
    Render(view, QStringLiteral("RpsListView.png"));

    // A device node lists its device alone; ids the list lacks and the Pontal are left out.
    GoTo(QStringLiteral("\\Site\\Two"));
    EXPECT_EQ(Ids(), QStringList{"106"});
    // These ids take the place of those the node gave, so 106 goes as well. Of the three only 105
    // gets a row, and the other two leave no blank row behind.
    TIntList ids;
    for (int id : {105, 108, 999})
        ids.Add(id);
    view.SetRpsIds(ids);
    view.ReloadRpsList();
    EXPECT_EQ(Ids(), QStringList{"105"});
}

TEST_F(RpsListViewTest, AChangedDeviceMovesItsRowRepaintingOnlyTheRowsBetweenAndEqualRowsGoByRpsId)
{
    // With all three locations equal, only the RpsID can decide the order.
    for (int id : {105, 106, 107})
        Listed(id).Location = QStringLiteral("Same");
    TRpsListForm& view = View();
    view.ReloadRpsList();
    TQueryListModel& model = view.Query().Model();
    // The spies are made after the reload, so what it signals is not counted.
    QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Filed again among equal locations, the row still goes by its RpsID.
    Listed(105).NotifyPropertiesChanged();
    EXPECT_EQ(Ids(), (QStringList{"105", "106", "107"}));

    // Filing the row again above may have signalled a repaint, which must not count towards the
    // single one expected next.
    repainted.clear();
    // "Zulu" sorts behind "Same": 105 goes from row 0 to row 2 while 106 and 107 move up by one.
    // Rows 0 to 2 all show something else, and one signal covers them.
    Listed(105).Location = QStringLiteral("Zulu");
    Listed(105).NotifyPropertiesChanged();
    EXPECT_EQ(Ids(), (QStringList{"106", "107", "105"}));
    ASSERT_EQ(repainted.count(), 1);
    EXPECT_EQ(repainted[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(repainted[0][1].toModelIndex().row(), 2);

    repainted.clear();
    // SetStatusText tells the observers by itself, without NotifyPropertiesChanged. Device 107
    // stands in row 1 since the move, and its status does not affect the order, so that row alone
    // is repainted.
    Listed(107).SetStatusText(QStringLiteral("Polling"));
    ASSERT_EQ(repainted.count(), 1);
    EXPECT_EQ(repainted[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(repainted[0][1].toModelIndex().row(), 1);
    // This spy was never cleared, so it covers every change so far. A model reset would make the
    // table drop its selection.
    EXPECT_EQ(reset.count(), 0);

    // A row the filter no longer accepts leaves; one it accepts again comes back.
    auto condition = std::make_unique<TCondition>(&view.Query());
    // 26 is the field number of the location, not a list position. Device 105 is at "Zulu" by now
    // and fails the condition.
    condition->Column = 26;
    condition->Operator = TCondition::opEqual;
    condition->TextValue = QStringLiteral("Same");
    view.Query().Conditions->Add(std::move(condition));
    view.Query().ApplyFilterAndSort();
    EXPECT_EQ(Ids(), (QStringList{"106", "107"}));
    // No filter run follows these changes: the notification alone has the row tested against the
    // condition. Device 105 then returns in front of 107, as their locations are equal and its id
    // is lower.
    Listed(106).Location = QStringLiteral("Elsewhere");
    Listed(106).NotifyPropertiesChanged();
    EXPECT_EQ(Ids(), QStringList{"107"});
    Listed(105).Location = QStringLiteral("Same");
    Listed(105).NotifyPropertiesChanged();
    EXPECT_EQ(Ids(), (QStringList{"105", "107"}));
}

TEST_F(RpsListViewTest, ADestroyedDeviceTakesItsRowAndItsSelectedCopyWithIt)
{
    TRpsListForm& view = View();
    Popup({RowOf(106)});
    ASSERT_EQ(view.Query().SelectedRecords.size(), 1U);
    // Read now, because the device no longer exists after DeleteRps and Listed(106) must not be
    // used then.
    const int observers = Listed(106).ObserverCount();

    GetRpsList().DeleteRps(106);
    EXPECT_EQ(Ids(), (QStringList{"105", "107"}));
    EXPECT_TRUE(view.Query().SelectedRecords.empty());
    // Two rows are held, for 105 and 107; neither the row of 106 nor its selected copy is kept.
    EXPECT_EQ(view.Query().HeldCount(), 2U);
    EXPECT_GE(observers, 2);
    // The rows left still follow their devices.
    Listed(105).SetStatusText(QStringLiteral("Still here"));
    EXPECT_EQ(view.Query().GetCellText(RowOf(105), kStatus), QStringLiteral("Still here"));
}

TEST_F(RpsListViewTest, ThePopupFollowsTheUsersRightsAndTheSelectedDevices)
{
    TRpsListForm& view = View();
    // Device 105 stays with comms off, 106 has them on, and 107 is the one with a web page. The
    // cases get their differing popups by choosing among these three.
    Listed(106).CommsEnabled = true;
    Listed(107).WebInterface = true;
    Listed(107).CommsSettings->LinkType = ltEthernet;
    const struct {
        const char* Case;
        std::optional<TUserAccessRights> Right;  // unset: every right
        std::vector<int> Rows;
        bool Stopping;
        bool NotesEnabled, CommsVisible, EnableEnabled, DisableEnabled, WebVisible, WebEnabled, Properties;
        const char* Host;
    } cases[] = {
        {"one disabled device", {}, {105}, false, true, true, true, false, false, false, true, ""},
        {"both kinds", {}, {105, 106}, false, true, true, true, true, false, false, false, ""},
        {"stopping", {}, {105}, true, true, true, false, false, false, false, true, ""},
        {"no comms right", ar_AcknowledgeAlarms, {105}, false, true, false, false, false, false, false, true, ""},
        {"no notes right", ar_EditComms, {105}, false, false, true, true, false, false, false, true, ""},
        {"nothing selected", {}, {}, false, false, true, false, false, false, false, false, ""},
        {"web page without address", {}, {107}, false, true, true, true, false, true, false, true, "  "},
        {"web page", {}, {107}, false, true, true, true, false, true, true, true, "10.1.2.3 lab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        if (c.Right)
            SetUser(false, c.Right);
        else
            SetUser(true);
        // Stopping and the address are written in every case, so none inherits them from the case
        // before.
        Listed(105).Stopping = c.Stopping;
        Listed(107).CommsSettings->IpHost = QString::fromLatin1(c.Host);
        // The selection is emptied first because the Select flag below adds rows to those already
        // selected.
        SelectRows(*view.RpsLV, {});
        for (int id : c.Rows)
            view.RpsLV->selectionModel()->select(view.Query().Model().index(RowOf(id), 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Called last: the user, the device states and the selection must be in place when the
        // handler sets the items.
        view.PopupMenu1Popup();
        EXPECT_TRUE(view.EditNoteMI->isVisible());
        EXPECT_EQ(view.EditNoteMI->isEnabled(), c.NotesEnabled);
        EXPECT_EQ(view.DeleteNoteMI->isEnabled(), c.NotesEnabled);
        EXPECT_EQ(view.EnableCommsMI->isVisible(), c.CommsVisible);
        EXPECT_EQ(view.DisableCommsMI->isVisible(), c.CommsVisible);
        EXPECT_EQ(view.EnableCommsMI->isEnabled(), c.EnableEnabled);
        EXPECT_EQ(view.DisableCommsMI->isEnabled(), c.DisableEnabled);
        EXPECT_FALSE(view.RefreshDataMI->isEnabled());
        // Visibility and enabling are separate: with an address of blanks only, the item for 107
        // is shown but cannot be chosen.
        EXPECT_EQ(view.OpenWebViewMI->isVisible(), c.WebVisible);
        EXPECT_EQ(view.OpenWebViewMI->isEnabled(), c.WebEnabled);
        EXPECT_EQ(view.PropertiesMI->isEnabled(), c.Properties);
        EXPECT_FALSE(view.AllExportMI->isVisible());
        EXPECT_EQ(view.SelectedExportMI->isEnabled(), !c.Rows.empty());
    }
    Listed(105).Stopping = false;

    // The web page opens at the address alone, without what follows its first blank.
    QStringList opened;
    // The replacement records the address instead of opening it. It refers to the local list, so
    // the previous opener is put back before that list goes away.
    const TUrlOpener previous = SetUrlOpener([&opened](const QString& url) { opened << url; });
    view.OpenWebViewMI->trigger();
    SetUrlOpener(previous);
    EXPECT_EQ(opened, QStringList{"http://10.1.2.3"});
}

TEST_F(RpsListViewTest, DisableCommsLogsItsEventSwitchesAndSavesTheListOrMarksTheLayout)
{
    TRpsListForm& view = View();
    Listed(105).CommsEnabled = true;
    Listed(107).CommsEnabled = true;
    Listed(107).Stopping = true;
    QFile file(GetAppConfig().GetRpsListFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    Popup({RowOf(105), RowOf(106), RowOf(107)});
    view.DisableCommsMI->trigger();
    EXPECT_FALSE(Listed(105).CommsEnabled);
    EXPECT_TRUE(Listed(107).CommsEnabled);  // stopping: left alone
    EXPECT_EQ(view.Query().GetCellText(RowOf(105), kCommsEnabled), QStringLiteral("False"));
    // Events reach the database through a writer that runs behind the action, so the query has to
    // wait for it. Only 105 is logged: 106 was not switched on and 107 is stopping.
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID FROM EventLog WHERE EventTypeID = 14 ORDER BY EventID")),
              QStringList{"105"});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_NE(saved, before);

    // While the map is edited the layout is marked changed and the file waits.
    ASSERT_TRUE(Form().SetEditMode(true));
    Popup({RowOf(106)});
    view.EnableCommsMI->trigger();
    EXPECT_TRUE(Listed(106).CommsEnabled);
    EXPECT_TRUE(Browser().LayoutModified());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    file.close();
    // Leaving edit mode with a changed layout asks a question. The answer is arranged beforehand
    // because the call does not return while the modal dialog is open.
    AnswerNextModal(QStringLiteral("No"));
    Form().SetEditMode(false);
}

TEST_F(RpsListViewTest, DeleteNoteClearsTheNotesOfTheSelectedDevicesOnYes)
{
    TRpsListForm& view = View();
    for (int id : {105, 106})
        Listed(id).SetNote(QStringLiteral("check fuse"));
    view.Query().ApplyFilterAndSort();
    // One popup serves both triggers below: the selection it copied is still there after the
    // answer "No".
    Popup({RowOf(105)});
    ASSERT_TRUE(view.DeleteNoteMI->isEnabled());
    AnswerNextModal(QStringLiteral("No"));
    view.DeleteNoteMI->trigger();
    EXPECT_EQ(Listed(105).Note, QStringLiteral("check fuse"));

    AnswerNextModal(QStringLiteral("Yes"));
    view.DeleteNoteMI->trigger();
    EXPECT_EQ(Listed(105).Note, QString());
    EXPECT_EQ(Listed(106).Note, QStringLiteral("check fuse"));
    EXPECT_EQ(Column(view.Query(), kNotes), (QStringList{"", "check fuse", ""}));
}

TEST_F(RpsListViewTest, ADoubleClickedRowGoesToItsDevicesNodeAndPages)
{
    TRpsListForm& view = View();
    // The page has to be on screen before the cell's rectangle is taken and the mouse events are
    // sent.
    Window->SubWindow()->show();
    const int row = RowOf(107);
    const QRect cell = view.RpsLV->visualRect(view.Query().Model().index(row, 0));
    // The events go to the viewport because visualRect gives its coordinates. A single click comes
    // first, as it does when a user double-clicks.
    QTest::mouseClick(view.RpsLV->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view.RpsLV->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(Browser().CurrentNode(), GetNodeList().FindNodeByPath(QStringLiteral("\\Site\\North\\Three")));
    EXPECT_EQ(Browser().ViewType(), bvSystem);
    // View types serve as tab indexes too, so the same value is expected from the browser and from
    // the tabs.
    EXPECT_EQ(Form().Tabs->currentIndex(), bvSystem);
}

TEST_F(RpsListViewTest, TheSavedStateStreamsAndComesBackWithTheTab)
{
    TRpsListForm& view = View();
    view.RpsLV->setColumnWidth(1, 123);
    // 29 is the field number of the name. The filter on "T" keeps "Three" and "Two", and the sort
    // puts them in that order, although their ids run the other way.
    view.Query().SortByColumn(29, 0);
    auto condition = std::make_unique<TCondition>(&view.Query());
    condition->Column = 29;
    condition->Operator = TCondition::opContains;
    condition->TextValue = QStringLiteral("T");
    view.Query().Conditions->Add(std::move(condition));
    view.Query().ApplyFilterAndSort();
    view.ExportFileName = QStringLiteral("devices.csv");
    EXPECT_EQ(Column(view.Query(), kName), (QStringList{"Three", "Two"}));

    // The checks read the state that came back from the stream, not the object SaveState made. The
    // cast to a reference throws if the stream gave back a state of another kind.
    const std::unique_ptr<TViewFormState> read = StreamViewState(*view.SaveState(nullptr), vpRpsList);
    const auto& state = dynamic_cast<const TRpsListFormState&>(*read);
    EXPECT_EQ(state.ColumnWidths[1], 123);
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(state.SortSpec.Count(), 1);
    EXPECT_EQ(state.SortSpec.GetInteger(0), 29);
    EXPECT_EQ(state.FilterState->Items.size(), 1U);
    EXPECT_EQ(state.ExportFileName, QStringLiteral("devices.csv"));

    // Away and back: the browser keeps the state and the new page takes it.
    Form().Tabs->setCurrentIndex(bvAlarms);
    TRpsListForm& again = View();
    EXPECT_NE(&again, &view);
    EXPECT_TRUE(again.IsFiltered());
    EXPECT_EQ(again.RpsLV->columnWidth(1), 123);
    EXPECT_EQ(again.ExportFileName, QStringLiteral("devices.csv"));
    EXPECT_EQ(Column(again.Query(), kName), (QStringList{"Three", "Two"}));
}

}  // namespace
}  // namespace ovd::test
