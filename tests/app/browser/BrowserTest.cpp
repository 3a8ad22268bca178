// One browser window over the site tree: navigation, views and their kept states, the status of
// the observed device, captions, the popup menu and its alarm-behaviour submenu, drops, alarm
// marks and map editing with its save, discard and cancel.

#include "BrowserFixture.h"

#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/browser/TreeImages.h"
#include "core/BackupFiles.h"
#include "polling/GlobalPendingChangeList.h"
#include "polling/RpsPendingChangeList.h"
#include "devices/framework/ShellState.h"
#include "mib/EditableTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>

namespace ovd::test {
namespace {

// Opens one browser window over the fixture's site tree and drives it through its form, its
// browser object and simulated mouse and keys. Results are read back from paths, captions, item
// images and the fixture's logs. A test that opens a modal box prepares the answer first, because
// the call that shows the box returns once it is answered. Derived fixtures add the hooks for
// Pontal nodes and helpers for map editing.
class BrowserTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        Window = &NewWindow();
    }
    TBrowserForm& Form() const { return Window->BrowserForm(); }
    TBrowser& B() const { return Form().Browser(); }
    QStringList Texts(const std::vector<TNode*>& nodes) const
    {
        QStringList texts;
        for (TNode* n : nodes)
            texts << n->Caption;
        return texts;
    }
    // Replaces the current user with a new one that is given just the listed rights, so LogOn({})
    // takes away what an earlier call granted.
    void LogOn(std::initializer_list<TUserAccessRights> rights)
    {
        auto user = std::make_unique<TUser>();
        user->SetUserId(QStringLiteral("op"));
        user->IsDefault = false;
        for (TUserAccessRights r : rights)
            user->SetRight(r, true);
        Main->SetCurrentUser(std::move(user));
    }
    // Makes the layout modified the way a rename does.
    void Rename(const QString& path, const QString& name) { Form().RenameItem(Item(Form(), path), name); }

    TMDIContainerForm* Window = nullptr;
};

TEST_F(BrowserTest, NavigationFollowsTheFullItemOrderWithCollapsedItems)
{
    // All items are closed, to show that stepping follows the order of the tree and not the rows
    // that happen to be visible.
    Form().TreeView->collapseAll();
    EXPECT_EQ(B().GetCurrentPath(), QStringLiteral("\\Site"));
    EXPECT_FALSE(B().CanGoToPrevious());
    EXPECT_FALSE(B().CanGoToParent());
    EXPECT_FALSE(B().CanGoHome());
    QStringList visited;
    // The walk is depth first: a device's pages come before its next sibling. It ends after 11
    // steps at the last page of Rps C, where CanGoToNext turns false.
    while (B().CanGoToNext()) {
        B().GoToNext();
        visited << B().GetCurrentPath();
    }
    const QStringList expected = {
        "\\Site\\Rps A", "\\Site\\Rps A\\Alarms", "\\Site\\Rps A\\Alarms\\History",
        "\\Site\\North", "\\Site\\North\\Rps B", "\\Site\\North\\Rps B\\Alarms", "\\Site\\North\\Rps B\\Alarms\\History",
        "\\Site\\South", "\\Site\\South\\Rps C", "\\Site\\South\\Rps C\\Alarms", "\\Site\\South\\Rps C\\Alarms\\History"};
    EXPECT_EQ(visited, expected);
    EXPECT_TRUE(B().CanGoToPrevious());
    B().GoToPrevious();
    EXPECT_EQ(B().GetCurrentPath(), QStringLiteral("\\Site\\South\\Rps C\\Alarms"));
    B().GoToParent();
    EXPECT_EQ(B().GetCurrentPath(), QStringLiteral("\\Site\\South\\Rps C"));
    // Selecting in the tree follows, and a path that no longer exists ends at the deepest match.
    B().GoToNodePath(QStringLiteral("\\Site\\North\\Gone\\Rps B"));
    // The missing part "Gone" is passed over, and "Rps B" is still found under North.
    EXPECT_EQ(B().GetCurrentPath(), QStringLiteral("\\Site\\North\\Rps B"));
    EXPECT_EQ(Form().TreeView->currentItem(), Item(Form(), QStringLiteral("\\Site\\North\\Rps B")));
    B().GoToHome();
    EXPECT_EQ(B().GetCurrentPath(), QStringLiteral("\\Site"));
}

TEST_F(BrowserTest, DevicePageStatesComeBackAndServeAnotherDeviceOfTheSamePage)
{
    B().GoToNodePath(QStringLiteral("\\Site\\Rps A"));
    ASSERT_TRUE(DevicePage(B()));
    DevicePage(B())->Value = 5;
    // Leaving the System view takes the device page away. Its state is stored under the page class
    // and the device id, hence the key with 100.
    B().SetViewType(bvRpsList);
    EXPECT_FALSE(DevicePage(B()));
    ASSERT_EQ(B().RpsFormStates().count(QStringLiteral("TTestDevicePage.100")), 1u);
    B().SetViewType(bvSystem);
    ASSERT_TRUE(DevicePage(B()));
    EXPECT_EQ(DevicePage(B())->Value, 5);
    // Rps C has no state of its own: the one of Rps A's page of the same class serves.
    B().GoToNodePath(QStringLiteral("\\Site\\South\\Rps C"));
    EXPECT_EQ(DevicePage(B())->Value, 5);
    // With this Rps C gets a state of its own, so the borrowed one no longer applies: 100 keeps 5
    // and 102 keeps 7.
    DevicePage(B())->Value = 7;
    B().GoToNodePath(QStringLiteral("\\Site\\Rps A"));
    EXPECT_EQ(DevicePage(B())->Value, 5);
    B().GoToNodePath(QStringLiteral("\\Site\\South\\Rps C"));
    EXPECT_EQ(DevicePage(B())->Value, 7);
}

// A view changed while a window around the browser is frozen (the main window's own changes freeze
// it) leaves the browser window painting once that window thaws.
TEST_F(BrowserTest, AViewChangedInsideAFrozenWindowLeavesTheBrowserPaintingAfterwards)
{
    QWidget* around = Window->SubWindow();
    around->setUpdatesEnabled(false);
    B().SetViewType(bvEventLog);
    around->setUpdatesEnabled(true);
    // In Qt a widget whose updates were switched off directly stays frozen when its parent thaws.
    // The window and the form are therefore both checked, as either could have been left that way.
    EXPECT_TRUE(Window->updatesEnabled());
    EXPECT_TRUE(Form().updatesEnabled());
}

TEST_F(BrowserTest, ListViewsGetTheNodesIdsAndKeepTheirStates)
{
    B().SetViewType(bvEventLog);
    ASSERT_TRUE(B().ViewPage());
    // At the root the view gets the ids of all three devices and an additional 0; a map below the
    // root gets just the ids of its devices.
    EXPECT_TRUE(ViewLog.contains(QStringLiteral("ids 100,101,102,0"))) << ViewLog.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(ViewLog.contains(QStringLiteral("default query")));
    ViewLog.clear();
    B().GoToNodePath(QStringLiteral("\\Site\\North"));
    // The 0 after "refresh" is newRowsOnly, so changed ids lead to a full read and not merely to a
    // look for new rows.
    EXPECT_EQ(ViewLog, QStringList({QStringLiteral("ids 101"), QStringLiteral("refresh 0")}));
    ViewLog.clear();
    // The same set of ids reads nothing again.
    B().GoToNodePath(QStringLiteral("\\Site\\North\\Rps B"));
    EXPECT_EQ(ViewLog, QStringList({QStringLiteral("ids 101")}));

    B().SetViewType(bvAlarms);
    // The value is set straight on the page. Switching away stores it; switching back creates a
    // new page whose Value starts at 0, so the "restore 3" below can come from nowhere but the
    // stored state.
    static_cast<TTestViewPage*>(B().ViewPage())->Value = 3;
    ViewLog.clear();
    B().SetViewType(bvRpsList);
    B().SetViewType(bvAlarms);
    EXPECT_TRUE(ViewLog.contains(QStringLiteral("restore 3")));
    // The reload comes last, after the state has been restored, so that the rows are read with the
    // restored settings.
    EXPECT_EQ(ViewLog.last(), QStringLiteral("reload"));
    // The event-log view's date window went back to the browser when it closed.
    ASSERT_TRUE(B().KeptViewState(vpEventLog));
}

TEST_F(BrowserTest, DataLogViewFollowsTheNode)
{
    B().SetViewType(bvDataLog);
    B().GoToNodePath(QStringLiteral("\\Site\\North\\Rps B"));
    // A device node hands its device to the view, shown here by the id 101. A map has no single
    // device, and the view gets null, logged as 0.
    EXPECT_EQ(ViewLog.last(), QStringLiteral("node Rps B 101"));
    B().GoToNodePath(QStringLiteral("\\Site\\North"));
    EXPECT_EQ(ViewLog.last(), QStringLiteral("node North 0"));
}

TEST_F(BrowserTest, StatusShowsTheObservedDeviceAndFollowsItsReplacement)
{
    // The age is in days: 1.5 days are 1 day and 12 hours, and 61 of the 86400 seconds of a day
    // add 1 minute and 1 second, which gives 1:12:01:01.
    TTestDevicePage::DataAge = 1.5 + 61.0 / 86400;
    B().GoToNodePath(QStringLiteral("\\Site\\Rps A"));
    TRps* rps = GetRpsList().FindRps(100);
    rps->SetStatusText(QStringLiteral("Polling"));
    EXPECT_EQ(Window->StatusPanel->text(), QStringLiteral("Rps A - Polling"));
    EXPECT_EQ(Window->DataAgePanel->text(), QStringLiteral("1:12:01:01"));
    // Back to "no age", both for the empty panel expected further down and for later tests, since
    // the value is static.
    TTestDevicePage::DataAge = -1;

    std::unique_ptr<TRps> replacement = TRps::CreateNew(100, CreateRpsIdentity(TMonitorType::Abrin));
    replacement->Name = QStringLiteral("Rps A2");
    // The message carries the new device as a pointer in its LParam. The browser has to move its
    // observation from the old object to this one, which the test goes on owning.
    TMessage replaced{WM_RPS_REPLACED, 0, reinterpret_cast<LParam>(replacement.get()), 0};
    rps->NotifyObservers(replaced);
    EXPECT_EQ(B().ObservedRps(), replacement.get());
    replacement->SetStatusText(QStringLiteral("Idle"));
    EXPECT_EQ(Window->StatusPanel->text(), QStringLiteral("Rps A2 - Idle"));
    EXPECT_EQ(Window->DataAgePanel->text(), QString());
    B().GoToHome();
    // Pages are deleted later by a posted event. Sending it now makes sure that none of them still
    // observes the replacement, which is freed at the end of this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(replacement->ObserverCount(), 0);
    EXPECT_EQ(Window->StatusPanel->text(), QStringLiteral("Site"));
}

TEST_F(BrowserTest, CaptionsAndBannerFollowNodeViewAndEditMode)
{
    struct Case {
        const char* Path;
        int View;
        const char* Banner;
    };
    // In the System view a device is named after its map and a page after its device, as in "North
    // - Rps B" and "Rps B - History". The lists carry the name of the view, and those with a date
    // window add the query and the period. The data log of a map has no device to query, so its
    // name stands alone.
    const Case cases[] = {
        {"\\Site", bvSystem, "Site"},
        {"\\Site\\North\\Rps B", bvSystem, "North - Rps B"},
        {"\\Site\\North\\Rps B\\Alarms\\History", bvSystem, "Rps B - History"},
        {"\\Site\\North\\Rps B", bvRpsList, "RPS List"},
        {"\\Site\\North\\Rps B", bvAlarms, "Alarm List"},
        {"\\Site\\North\\Rps B", bvEventLog, "Event Log - All Events - Previous 2 days"},
        {"\\Site\\North\\Rps B", bvDataLog, "Data Log - Rps B All Events - Previous 2 days"},
        {"\\Site\\North", bvDataLog, "Data Log"},
        {"\\Site\\North", bvPendingChanges, "Pending Changes List"},
    };
    for (const Case& c : cases) {
        // The tab index and the view type are the same number, so the case's View serves for both.
        Form().Tabs->setCurrentIndex(c.View);
        B().GoToNodePath(QString::fromLatin1(c.Path));
        EXPECT_EQ(Form().Location->text(), QString::fromLatin1(c.Banner)) << c.Path << " " << c.View;
        EXPECT_EQ(Window->Title(), QString::fromLatin1(c.Banner));
    }
    Form().Tabs->setCurrentIndex(bvSystem);
    ASSERT_TRUE(Form().SetEditMode(true));
    // The last case left North as the current node, which is why its name appears here.
    EXPECT_EQ(Window->Title(), QStringLiteral("North - [ editing ]"));
    EXPECT_EQ(Form().BannerPanel->palette().color(QPalette::Window), QColor(0, 0x80, 0));
    // Maximised with the banner shown, the window's caption is empty; without the banner it is the title.
    Window->SubWindow()->showMaximized();
    EXPECT_EQ(Window->TrackedWindowState(), TMDIContainerForm::wsMaximised);
    EXPECT_EQ(Window->SubWindow()->windowTitle(), QString());
    Form().SetBannerVisible(false);
    EXPECT_EQ(Window->SubWindow()->windowTitle(), QStringLiteral("North - [ editing ]"));
}

TEST_F(BrowserTest, ViewLayoutsAndToggles)
{
    struct Case {
        int From;
        bool Tree;
        int To;
    };
    // Toggling a side hides it, and toggling it again shows both. Toggling the tree has no effect
    // when the tree is alone, and the same holds for the page, because nothing would be left to
    // see.
    const Case cases[] = {
        {TBrowserForm::vlBoth, true, TBrowserForm::vlPageOnly},     {TBrowserForm::vlPageOnly, true, TBrowserForm::vlBoth},
        {TBrowserForm::vlTreeOnly, true, TBrowserForm::vlTreeOnly}, {TBrowserForm::vlBoth, false, TBrowserForm::vlTreeOnly},
        {TBrowserForm::vlTreeOnly, false, TBrowserForm::vlBoth},    {TBrowserForm::vlPageOnly, false, TBrowserForm::vlPageOnly},
    };
    for (const Case& c : cases) {
        Form().SetViewLayout(c.From);
        if (c.Tree)
            Form().ToggleTreeView();
        else
            Form().TogglePageView();
        EXPECT_EQ(Form().ViewLayout(), c.To) << c.From << " " << c.Tree;
    }
    // The tree width is kept while the page is hidden.
    Form().SetViewLayout(TBrowserForm::vlBoth);
    Form().Splitter->setSizes({150, 500});
    Form().SetViewLayout(TBrowserForm::vlTreeOnly);
    Form().SetViewLayout(TBrowserForm::vlBoth);
    EXPECT_EQ(Form().CreateFormState()->TreeWidth, 150);
}

TEST_F(BrowserTest, PopupMenuByModeNodeAndRight)
{
    // The comms items need this right. It is given for the table and taken away again at the end.
    LogOn({ar_EditComms});
    struct Case {
        const char* Path;
        bool Edit;
        bool Delete, DeleteEnabled, Rename, Properties, Comms, EnableEnabled, Refresh;
    };
    // Out of edit mode the delete and rename items are hidden, and maps have no properties item. A
    // page node such as Alarms gets the comms items of its device. In edit mode Delete shows on a
    // page node too but is greyed, since a page cannot be removed from its device.
    const Case cases[] = {
        {"\\Site", false, false, false, false, false, false, false, false},
        {"\\Site\\North", false, false, false, false, false, false, false, false},
        {"\\Site\\Rps A", false, false, false, false, true, true, true, true},
        {"\\Site\\Rps A\\Alarms", false, false, false, false, true, true, true, true},
        {"\\Site\\North", true, true, true, true, true, false, false, false},
        {"\\Site\\Rps A\\Alarms", true, true, false, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        if (B().EditMode() != c.Edit) {
            if (!c.Edit)
                Answer(QStringLiteral("No"));
            Form().SetEditMode(c.Edit);
        }
        Form().PreparePopupMenu(Item(Form(), QString::fromLatin1(c.Path)));
        const QString what = QString::fromLatin1(c.Path) + (c.Edit ? " edit" : "");
        EXPECT_EQ(Form().DeleteMenuItem->isVisible(), c.Delete) << what.toStdString();
        EXPECT_EQ(Form().DeleteMenuItem->isEnabled(), c.DeleteEnabled) << what.toStdString();
        EXPECT_EQ(Form().RenameMenuItem->isVisible(), c.Rename) << what.toStdString();
        EXPECT_EQ(Form().PropertiesMenuItem->isVisible(), c.Properties) << what.toStdString();
        EXPECT_EQ(Form().EnableCommsMI->isVisible(), c.Comms) << what.toStdString();
        EXPECT_EQ(Form().DisableCommsMI->isVisible(), c.Comms) << what.toStdString();
        // The devices of the site start with comms off, so Enable is offered, while Disable and
        // the refresh item stay greyed.
        if (c.Comms) {
            EXPECT_EQ(Form().EnableCommsMI->isEnabled(), c.EnableEnabled) << what.toStdString();
            EXPECT_FALSE(Form().DisableCommsMI->isEnabled()) << what.toStdString();
        }
        EXPECT_EQ(Form().RefreshDataMI->isVisible(), c.Refresh) << what.toStdString();
        EXPECT_FALSE(Form().RefreshDataMI->isEnabled()) << what.toStdString();
        EXPECT_FALSE(Form().OpenWebViewMI->isVisible()) << what.toStdString();
        EXPECT_TRUE(Form().AlarmBehaviourMenuItem->isVisible()) << what.toStdString();
    }
    // Without the right the comms items are gone.
    LogOn({});
    Form().PreparePopupMenu(Item(Form(), QStringLiteral("\\Site\\Rps A")));
    EXPECT_FALSE(Form().EnableCommsMI->isVisible());
}

TEST_F(BrowserTest, CommsSwitchingLogsAndSavesTheListOrMarksTheLayout)
{
    TRecordingEventLog events;
    TNode& node = Node(QStringLiteral("\\Site\\Rps A"));
    const QString listFile = GetAppConfig().GetRpsListFileName();
    // With the file removed, its mere existence afterwards tells whether the call saved the list.
    QFile::remove(listFile);
    B().EnableComms(node);
    EXPECT_TRUE(GetRpsList().FindRps(100)->CommsEnabled);
    EXPECT_TRUE(QFile::exists(listFile));
    B().EnableComms(node);  // already on: nothing logged twice
    ASSERT_TRUE(Form().SetEditMode(true));
    QFile::remove(listFile);
    // During map editing a change of comms marks the layout as modified and leaves the list file
    // alone; it is then part of what the user saves or discards.
    B().DisableComms(node);
    EXPECT_EQ(events.Events, QStringList({QStringLiteral("enabled 100"), QStringLiteral("disabled 100")}));
    EXPECT_FALSE(QFile::exists(listFile));
    EXPECT_TRUE(B().LayoutModified());
}

TEST_F(BrowserTest, AlarmBehaviourSubmenuByRightAndNode)
{
    const TAlarmBehaviourMenuItems& items = Form().AlarmBehaviourItems;
    // Prepare sets the texts and states of the items for one node, and a later trigger acts on the
    // node prepared last.
    auto& container = GetAlarmBehaviourMenuEventContainer();
    // Without the right only viewing is offered, also for a node with its own behaviour.
    container.Prepare(Node(QStringLiteral("\\Site")), items);
    EXPECT_EQ(items.ViewEditBehaviour->text(), QStringLiteral("&View Behaviour"));
    for (QAction* a : {items.Separator, items.CopyParentBehaviour, items.DeleteThisBehaviour, items.DeleteChildBehaviours})
        EXPECT_FALSE(a->isVisible());
    // Viewing waits for the alarm-behaviour window.
    EXPECT_FALSE(items.ViewEditBehaviour->isEnabled());
    // The view item depends on this hook being set; its result does not matter here, as the item
    // is never triggered.
    BrowserModelServices().ShowAlarmBehaviour = [](QWidget*, TNode&) { return false; };
    container.Prepare(Node(QStringLiteral("\\Site")), items);
    EXPECT_TRUE(items.ViewEditBehaviour->isEnabled());

    LogOn({ar_EditAlarmNotifications});
    container.Prepare(Node(QStringLiteral("\\Site")), items);
    EXPECT_EQ(items.ViewEditBehaviour->text(), QStringLiteral("&Edit Behaviour"));
    // The root's own behaviour cannot be deleted, and no node below has one yet, so both delete
    // items are greyed.
    EXPECT_FALSE(items.DeleteThisBehaviour->isEnabled());
    EXPECT_FALSE(items.DeleteChildBehaviours->isEnabled());
    container.Prepare(Node(QStringLiteral("\\Site\\North")), items);
    // North has no behaviour of its own. Even with the right there is nothing to edit, so it
    // offers viewing, and the copy item names the node it would copy from.
    EXPECT_EQ(items.ViewEditBehaviour->text(), QStringLiteral("&View Behaviour"));
    EXPECT_EQ(items.CopyParentBehaviour->text(), QStringLiteral("&Copy Behaviour from Site"));
    EXPECT_TRUE(items.CopyParentBehaviour->isEnabled());

    // Copying saves the layout outside map editing and shows the own-behaviour image.
    const QByteArray before = ReadWholeFile(NodeFileName());
    items.CopyParentBehaviour->trigger();
    EXPECT_TRUE(Node(QStringLiteral("\\Site\\North")).HasOwnAlarmBehaviour());
    EXPECT_NE(ReadWholeFile(NodeFileName()), before);
    EXPECT_EQ(Item(Form(), QStringLiteral("\\Site\\North"))->data(0, TTreeWidgetItems::kImageRole).toInt(),
              Node(QStringLiteral("\\Site\\North")).GetImageIndex());
    container.Prepare(Node(QStringLiteral("\\Site")), items);
    EXPECT_TRUE(items.DeleteChildBehaviours->isEnabled());
    // The items shown to a user with the right do nothing once another without it is logged on.
    LogOn({});
    // The right is checked again when the item is triggered, not just when the menu is prepared.
    items.DeleteChildBehaviours->trigger();
    EXPECT_TRUE(Node(QStringLiteral("\\Site\\North")).HasOwnAlarmBehaviour());
    EXPECT_TRUE(Boxes.isEmpty()) << "not even asked";
    LogOn({ar_EditAlarmNotifications});
    // Without this answer the box would wait; the attempt above needed none because it stops
    // before asking.
    Answer(QStringLiteral("Yes"));
    items.DeleteChildBehaviours->trigger();
    EXPECT_FALSE(Node(QStringLiteral("\\Site\\North")).HasOwnAlarmBehaviour());
    EXPECT_EQ(Boxes, QStringList({QStringLiteral("Delete all of the alarm behaviours that are defined below this level in the tree?")}));
}

TEST_F(BrowserTest, DropsAreRefusedByNameSelfAndPopulatedMaps)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    Form().TreeView->expandAll();
    // The middle third of a map with children does not take a drop; before one of its items does.
    Form().BeginNodeDrag(Item(Form(), QStringLiteral("\\Site\\Rps A")));
    const QRect north = Form().TreeView->visualItemRect(Item(Form(), QStringLiteral("\\Site\\North")));
    // The centre of a row means "into". North already holds Rps B, so the drop is refused,
    // although the mode is still reported as dmInto.
    EXPECT_FALSE(Form().DragOver(north.center()));
    EXPECT_EQ(Form().DropMode(), TBrowserForm::dmInto);
    EXPECT_FALSE(Form().DropArrow->isVisible());
    const QRect rpsB = Form().TreeView->visualItemRect(Item(Form(), QStringLiteral("\\Site\\North\\Rps B")));
    // One pixel below the top of the row lies in its upper third, which means "before" the item.
    EXPECT_TRUE(Form().DragOver(QPoint(rpsB.center().x(), rpsB.top() + 1)));
    EXPECT_EQ(Form().DropMode(), TBrowserForm::dmBefore);
    EXPECT_TRUE(Form().DropArrow->isVisibleTo(Form().TreeView));
    // DropAt moves the node that BeginNodeDrag was given, so it has to come between that call and
    // EndNodeDrag.
    Form().DropAt(QPoint(rpsB.center().x(), rpsB.top() + 1));
    Form().EndNodeDrag();
    EXPECT_EQ(B().LayoutModified(), true);
    TNode& moved = Node(QStringLiteral("\\Site\\North\\Rps A"));
    EXPECT_EQ(moved.GetParent()->Caption, QStringLiteral("North"));
    EXPECT_EQ(Item(Form(), QStringLiteral("\\Site\\North\\Rps A"))->parent(), Item(Form(), QStringLiteral("\\Site\\North")));
    // Dropped before Rps B, the node becomes the first child of North.
    EXPECT_EQ(Item(Form(), QStringLiteral("\\Site\\North"))->indexOfChild(Item(Form(), QStringLiteral("\\Site\\North\\Rps A"))), 0);

    // A name that the new map already has, and a map onto its own child.
    Rename(QStringLiteral("\\Site\\North\\Rps A"), QStringLiteral("Rps C"));
    // The dragged node now has the name of South's own device, so the first drop is refused over
    // the name. The second one would place North beside its own child and cut the branch off from
    // the tree.
    Answer(QStringLiteral("OK"));
    Form().DropNode(Node(QStringLiteral("\\Site\\North\\Rps C")), Node(QStringLiteral("\\Site\\South")), TBrowserForm::dmInto);
    Answer(QStringLiteral("OK"));
    Form().DropNode(Node(QStringLiteral("\\Site\\North")), Node(QStringLiteral("\\Site\\North\\Rps B")), TBrowserForm::dmBefore);
    EXPECT_EQ(Boxes, QStringList({QStringLiteral("There is already an item with the name Rps C at this level!\n"
                                                 "Change the name of the node and re-drag it."),
                                  QStringLiteral("Cannot Drop on Self or Children!")}));
    EXPECT_EQ(Node(QStringLiteral("\\Site\\North\\Rps C")).GetParent()->Caption, QStringLiteral("North"));
    // Moving within its own map is not a clash.
    Form().DropNode(Node(QStringLiteral("\\Site\\North\\Rps C")), Node(QStringLiteral("\\Site\\North\\Rps B")),
                    TBrowserForm::dmAfter);
    // The renamed node stood at 0 in front of Rps B; placed after it, it ends up at 1.
    EXPECT_EQ(Node(QStringLiteral("\\Site\\North")).IndexOfChild(Node(QStringLiteral("\\Site\\North\\Rps C"))), 1);
}

TEST_F(BrowserTest, AMouseDragInEditModeMovesTheNode)
{
    Form().TreeView->expandAll();
    QWidget* viewport = Form().TreeView->viewport();
    const QRect rpsA = Form().TreeView->visualItemRect(Item(Form(), QStringLiteral("\\Site\\Rps A")));
    const QRect rpsC = Form().TreeView->visualItemRect(Item(Form(), QStringLiteral("\\Site\\South\\Rps C")));
    // 30 pixels from the left edge put the pointer on the label. The target lies just above the
    // bottom of the row of Rps C, in the lower third that means "after".
    const QPoint from(rpsA.left() + 30, rpsA.center().y());
    const QPoint to(rpsC.left() + 30, rpsC.bottom() - 1);
    // Outside map editing a drag moves nothing.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, to);
    EXPECT_FALSE(Form().Dragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

    ASSERT_TRUE(Form().SetEditMode(true));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The drag starts once the pointer has moved far enough from where it was pressed; 12 pixels
    // are enough, so a plain click does not move a node.
    QTest::mouseMove(viewport, from + QPoint(0, 12));
    EXPECT_TRUE(Form().Dragging());
    QTest::mouseMove(viewport, to);
    EXPECT_EQ(Form().DropMode(), TBrowserForm::dmAfter);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    EXPECT_FALSE(Form().Dragging());
    // South had one child, Rps C at 0, so the node dropped after it stands at 1.
    EXPECT_EQ(Node(QStringLiteral("\\Site\\South")).IndexOfChild(Node(QStringLiteral("\\Site\\South\\Rps A"))), 1);
}

TEST_F(BrowserTest, DragAutoScrollsAtTheEdgesAndOpensBranches)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    Form().TreeView->collapseAll();
    // The root alone is opened, so South is visible but still closed and can show that hovering
    // opens it.
    Form().TreeView->expandItem(Item(Form(), QStringLiteral("\\Site")));
    Form().BeginNodeDrag(Item(Form(), QStringLiteral("\\Site\\Rps A")));
    const QRect client = Form().TreeView->viewport()->rect();
    const QRect south = Form().TreeView->visualItemRect(Item(Form(), QStringLiteral("\\Site\\South")));
    // On the label of a map that would take the node: the branch opens when the timer fires.
    Form().DragOver(QPoint(south.left() + 30, south.center().y()));
    EXPECT_TRUE(Form().OpenBranchTimer.isActive());
    EXPECT_FALSE(Form().ScrollingRight());
    // The tick is called directly, which spares the test the wait for the timer.
    Form().OpenBranchTick();
    EXPECT_TRUE(Item(Form(), QStringLiteral("\\Site\\South"))->isExpanded());
    // Scrolling begins close to the edge: 25 pixels away from it nothing happens, 5 pixels away
    // the tree scrolls. The left edge behaves the same way.
    Form().DragOver(QPoint(client.right() - 25, south.center().y()));
    EXPECT_FALSE(Form().ScrollingRight());
    Form().DragOver(QPoint(client.right() - 5, south.center().y()));
    EXPECT_TRUE(Form().ScrollingRight());
    EXPECT_TRUE(Form().ScrollTVTimer.isActive());
    Form().DragOver(QPoint(client.left() + 5, south.center().y()));
    EXPECT_TRUE(Form().ScrollingLeft());
    // Leaving the tree stops both timers.
    Form().DragOver(QPoint(client.right() + 40, south.center().y()));
    EXPECT_FALSE(Form().ScrollTVTimer.isActive());
    EXPECT_FALSE(Form().OpenBranchTimer.isActive());
    // Ends the drag without a drop, and the arrow must disappear with it.
    Form().EndNodeDrag();
    EXPECT_FALSE(Form().DropArrow->isVisible());
}

TEST_F(BrowserTest, AlarmMarksSitOnTheNearestShownItemAndFlash)
{
    // The state 6 runs from the root down to the page on Rps C, and Rps A gets the lower 2. In
    // this test 6 shows as the critical mark and 2 as the major one.
    for (const char* path : {"\\Site", "\\Site\\South", "\\Site\\South\\Rps C", "\\Site\\South\\Rps C\\Alarms"})
        Node(QString::fromLatin1(path)).AlarmState = 6;
    Node(QStringLiteral("\\Site\\Rps A")).AlarmState = 2;
    Form().TreeView->collapseAll();
    Form().RefreshAlarmMarks();
    QTreeWidgetItem* site = Item(Form(), QStringLiteral("\\Site"));
    // With the tree closed, the root is the one visible item, and it shows the critical mark from
    // its own state.
    EXPECT_EQ(TBrowserForm::StateImageOf(site), kMarkCritical);
    EXPECT_EQ(Form().FlashingItems(), QList<QTreeWidgetItem*>({site}));
    EXPECT_TRUE(Form().AlarmFlashTimer.isActive());
    EXPECT_EQ(Form().AlarmFlashTimer.interval(), 500);
    // A tick swaps the mark with the flash image, so two ticks lead back to the critical mark. The
    // ticks are called by hand instead of waiting 500 ms for each.
    Form().AlarmFlashTick();
    EXPECT_EQ(TBrowserForm::StateImageOf(site), kMarkFlash);
    Form().AlarmFlashTick();
    EXPECT_EQ(TBrowserForm::StateImageOf(site), kMarkCritical);

    // Expanding moves the mark to the children.
    site->setExpanded(true);
    // -1 stands for no mark. An open item leaves the marks to its children, so the same alarm does
    // not show at two levels.
    EXPECT_EQ(TBrowserForm::StateImageOf(site), -1);
    EXPECT_EQ(TBrowserForm::StateImageOf(Item(Form(), QStringLiteral("\\Site\\Rps A"))), kMarkMajor);
    EXPECT_EQ(TBrowserForm::StateImageOf(Item(Form(), QStringLiteral("\\Site\\North"))), -1);
    QTreeWidgetItem* south = Item(Form(), QStringLiteral("\\Site\\South"));
    EXPECT_EQ(TBrowserForm::StateImageOf(south), kMarkCritical);
    south->setExpanded(true);
    QTreeWidgetItem* rpsC = Item(Form(), QStringLiteral("\\Site\\South\\Rps C"));
    rpsC->setExpanded(true);
    Form().RefreshAlarmMarks();
    EXPECT_EQ(TBrowserForm::StateImageOf(rpsC), kMarkCritical);
    // A device page node never carries a mark.
    EXPECT_EQ(TBrowserForm::StateImageOf(Item(Form(), QStringLiteral("\\Site\\South\\Rps C\\Alarms"))), -1);
    // Rps A is visible with its major mark but is not in this list: the critical item flashes, the
    // major one does not.
    EXPECT_EQ(Form().FlashingItems(), QList<QTreeWidgetItem*>({rpsC}));
    // Collapsing takes the marks below back onto the item.
    site->setExpanded(false);
    EXPECT_EQ(TBrowserForm::StateImageOf(site), kMarkCritical);
    // The mark of the item that is now hidden is cleared as well, so it no longer counts among the
    // flashing ones.
    EXPECT_EQ(TBrowserForm::StateImageOf(rpsC), -1);
    EXPECT_EQ(Form().FlashingItems(), QList<QTreeWidgetItem*>({site}));
    // With the tree hidden nothing flashes.
    Form().SetViewLayout(TBrowserForm::vlPageOnly);
    EXPECT_FALSE(Form().AlarmFlashTimer.isActive());
}

TEST_F(BrowserTest, RenameGoesThroughTheNodesValidation)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    Rename(QStringLiteral("\\Site\\North"), QStringLiteral("Nord"));
    EXPECT_EQ(Item(Form(), QStringLiteral("\\Site\\Nord"))->text(0), QStringLiteral("Nord"));
    EXPECT_TRUE(B().LayoutModified());
    Answer(QStringLiteral("OK"));
    // South is a sibling, so the node's own check refuses the name, and the item's text has to go
    // back to the last valid one.
    Rename(QStringLiteral("\\Site\\Nord"), QStringLiteral("South"));
    EXPECT_EQ(Boxes, QStringList({QStringLiteral("The name 'South' is already being used on this level.")}));
    EXPECT_EQ(Item(Form(), QStringLiteral("\\Site\\Nord"))->text(0), QStringLiteral("Nord"));
}

// "South" stands in for a Pontal group node (group 3 of the Pontal device 102).
class PontalHooksTest : public BrowserTest {
protected:
    // The hooks are set after the base SetUp, which resets the browser's services and would
    // otherwise undo them.
    void SetUp() override
    {
        BrowserTest::SetUp();
        TBrowserModelServices& services = BrowserModelServices();
        services.PontalOfNode = [](const TNode& node) {
            return node.Caption == QStringLiteral("South") ? GetRpsList().FindRps(102) : nullptr;
        };
        // -1 means that a node is not a group. Just South is one, and it has to agree with the
        // hook above, which names 102 as its Pontal.
        services.GroupNumberOfNode = [](const TNode& node) { return node.Caption == QStringLiteral("South") ? 3 : -1; };
        // Claims activity for any device, so the refresh item can be enabled although the comms of
        // the test devices are off.
        services.AnyMemberCommsActive = [](const TRps&) { return true; };
        // Rps B (101) alone has logged channels. Moving or deleting it, or a map that holds it,
        // has to bring up the warning.
        services.LoggedChannelCount = [](const TRps& rps) { return rps.RpsId == 101 ? 2 : 0; };
        services.StopLoggingChannels = [this](TRps& rps) { Calls << QStringLiteral("stop logging %1").arg(rps.RpsId); };
        services.BeginPontalMapEdit = [this] { Calls << QStringLiteral("begin"); };
        // Logged as "end", then whether the edit was saved, then the number of deleted ids.
        services.EndPontalMapEdit = [this](bool saved, const TIntList& deleted) {
            Calls << QStringLiteral("end %1 %2").arg(saved).arg(deleted.Count());
        };
    }
    QStringList Calls;
};

TEST_F(PontalHooksTest, GroupNodesGetThePontalDataLogViewAndPageKeys)
{
    B().SetViewType(bvDataLog);
    B().GoToNodePath(QStringLiteral("\\Site\\South"));
    auto* page = static_cast<TTestViewPage*>(B().ViewPage());
    ASSERT_TRUE(page);
    // The group node needs a different kind of data log. Moving on to North in the same view must
    // replace the page, not merely give it another node.
    EXPECT_EQ(page->Kind, vpPontalDataLog);
    EXPECT_EQ(ViewLog.last(), QStringLiteral("refresh 0"));
    EXPECT_EQ(Form().Location->text(), QStringLiteral("Data Log - South - Previous 2 days"));
    B().GoToNodePath(QStringLiteral("\\Site\\North"));
    EXPECT_EQ(static_cast<TTestViewPage*>(B().ViewPage())->Kind, vpDataLog);
    // A page on the group node is keyed by the Pontal and the group.
    B().SetViewType(bvSystem);
    B().GoToNodePath(QStringLiteral("\\Site\\South"));
    // The key is made of the page class, the Pontal's id 102, a "G" and the group number 3.
    // Without the group part, two groups of one Pontal would share a stored state. The device page
    // below has the id alone.
    EXPECT_EQ(TBrowser::PageKey(*B().SystemPage()), QStringLiteral("TTestMapPage.102G3"));
    B().GoToNodePath(QStringLiteral("\\Site\\South\\Rps C\\Alarms"));
    EXPECT_EQ(TBrowser::PageKey(*B().SystemPage()), QStringLiteral("TTestDevicePage.102"));
    // Refresh items show for the group node, enabled by its members.
    Form().PreparePopupMenu(Item(Form(), QStringLiteral("\\Site\\South")));
    EXPECT_TRUE(Form().RefreshDataMI->isVisible());
    EXPECT_TRUE(Form().RefreshDataMI->isEnabled());
}

TEST_F(PontalHooksTest, MapEditTellsThePontalManagersAndLoggedChannelsAreAskedFor)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    // "Cancel" leaves Rps B under North and its logging untouched, which is why "stop logging 101"
    // appears once in the list at the end and not twice.
    Answer(QStringLiteral("Cancel"));
    Form().DropNode(Node(QStringLiteral("\\Site\\North\\Rps B")), Node(QStringLiteral("\\Site\\South")), TBrowserForm::dmInto);
    EXPECT_EQ(Node(QStringLiteral("\\Site\\North\\Rps B")).GetParent()->Caption, QStringLiteral("North"));
    Answer(QStringLiteral("OK"));
    Form().DropNode(Node(QStringLiteral("\\Site\\North\\Rps B")), Node(QStringLiteral("\\Site\\South")), TBrowserForm::dmInto);
    EXPECT_EQ(Node(QStringLiteral("\\Site\\South\\Rps B")).GetParent()->Caption, QStringLiteral("South"));
    EXPECT_EQ(Boxes.first(), QStringLiteral("There are channels on this RPS that are being logged!\n"
                                            "Data for these channels will be deleted when changes are saved.\n"
                                            "Move it anyway?"));
    Answer(QStringLiteral("Yes"));
    EXPECT_FALSE(Form().SetEditMode(false));
    // The 1 says that the edit was saved, the 0 that no device was deleted: Rps B was moved, not
    // removed.
    EXPECT_EQ(Calls, QStringList({QStringLiteral("begin"), QStringLiteral("stop logging 101"), QStringLiteral("end 1 0")}));
}

// The question before a delete in the tree says so when a device at or below the hot spot has
// logged channels (Rps B, under North, has two).
TEST_F(PontalHooksTest, DeletingAHotSpotOverLoggedChannelsSaysTheirDataGoes)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    const QString question = QStringLiteral("Delete this hotspot and any hotspots that connect to it?");
    const QString logged = QStringLiteral("There are channels on this RPS that are being logged!\n"
                                          "Data for these channels will be deleted when changes are saved.\n")
                           + question;
    // North has no channels itself but holds Rps B, so the whole branch below a hot spot has to be
    // searched. The one device under South has no logged channels, and the plain question is
    // enough.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("\\Site\\North\\Rps B"), logged},
        {QStringLiteral("\\Site\\North"), logged},
        {QStringLiteral("\\Site\\South"), question},
    };
    for (const auto& [path, asked] : cases) {
        Form().TreeView->setCurrentItem(Item(Form(), path));
        // "No" leaves the tree as it is, so the next case still finds its node.
        Answer(QStringLiteral("No"));
        // The tree reacts when the key is released, so a press alone would not bring up the
        // question.
        QTest::keyRelease(Form().TreeView, Qt::Key_Delete);
        EXPECT_EQ(Boxes.last(), asked) << path.toStdString();
    }
}

TEST_F(BrowserTest, AMaximisedWindowMirrorsItsStatusIntoTheMainWindow)
{
    Main->MdiArea()->setActiveSubWindow(Window->SubWindow());
    B().GoToNodePath(QStringLiteral("\\Site\\North"));
    EXPECT_EQ(Main->StatusPanel(2)->text(), QString());
    Window->SubWindow()->showMaximized();
    // A maximised window gives up its own status bar, and its text goes to panel 2 of the main
    // window. Going back to normal must undo both, or the main window would keep showing a stale
    // node.
    EXPECT_FALSE(Window->BrowserStatusBar->isVisibleTo(Window));
    EXPECT_EQ(Main->StatusPanel(2)->text(), QStringLiteral("North"));
    Window->SubWindow()->showNormal();
    EXPECT_EQ(Window->TrackedWindowState(), TMDIContainerForm::wsNormal);
    EXPECT_TRUE(Window->BrowserStatusBar->isVisibleTo(Window));
    EXPECT_EQ(Main->StatusPanel(2)->text(), QString());
}

TEST_F(BrowserTest, TreeKeysAndDoubleClickInAndOutOfEditMode)
{
    QTreeWidgetItem* north = Item(Form(), QStringLiteral("\\Site\\North"));
    Form().TreeView->setCurrentItem(north);
    // Renaming belongs to map editing, so outside it F2 must not open the label editor.
    QTest::keyRelease(Form().TreeView, Qt::Key_F2);
    EXPECT_FALSE(Form().TreeView->IsEditing());
    // A double click on the selected item goes back to the System view.
    Form().Tabs->setCurrentIndex(bvAlarms);
    // The signal is emitted directly, so the test does not depend on where the item lies on the
    // screen.
    emit Form().TreeView->itemDoubleClicked(north, 0);
    EXPECT_EQ(B().ViewType(), bvSystem);

    ASSERT_TRUE(Form().SetEditMode(true));
    QTest::keyRelease(Form().TreeView, Qt::Key_F2);
    ASSERT_TRUE(Form().TreeView->IsEditing());
    auto* editor = Form().TreeView->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // The text is typed but not confirmed. If it were dropped, the layout would count as
    // unchanged, and the question about saving would not come up.
    editor->setText(QStringLiteral("Nord"));
    // Leaving edit mode ends the label edit first, keeping the text.
    Answer(QStringLiteral("No"));
    EXPECT_FALSE(Form().SetEditMode(false));
    EXPECT_EQ(Boxes, QStringList({QStringLiteral("Do you want to save changes to the map layout?")}));
    // Discarded: the name is back.
    EXPECT_EQ(Node(QStringLiteral("\\Site\\North")).Caption, QStringLiteral("North"));

    ASSERT_TRUE(Form().SetEditMode(true));
    Form().TreeView->setCurrentItem(Item(Form(), QStringLiteral("\\Site\\South")));
    // The deletion is asked about first; "No" must leave South in place.
    Answer(QStringLiteral("No"));
    QTest::keyRelease(Form().TreeView, Qt::Key_Delete);
    EXPECT_EQ(Boxes.last(), QStringLiteral("Delete this hotspot and any hotspots that connect to it?"));
    EXPECT_TRUE(GetNodeList().FindNodeByPath(QStringLiteral("\\Site\\South"))->Caption == QStringLiteral("South"));
}

TEST_F(BrowserTest, ALanguageChangeRenamesItemsAndDevicesAndRecreatesThePage)
{
    B().GoToNodePath(QStringLiteral("\\Site\\North"));
    const QWidget* before = B().Page();
    // The captions as a new dictionary would show them.
    Node(QStringLiteral("\\Site\\North")).Caption = QStringLiteral("Nord");
    Window->LanguageChanged();
    EXPECT_EQ(Item(Form(), QStringLiteral("\\Site\\Nord"))->text(0), QStringLiteral("Nord"));
    // The location is the path of the map that holds the device, so it follows the new caption,
    // while the name of the device stays.
    EXPECT_EQ(GetRpsList().FindRps(101)->Location, QStringLiteral("\\Site\\Nord"));
    EXPECT_EQ(GetRpsList().FindRps(101)->Name, QStringLiteral("Rps B"));
    EXPECT_EQ(Form().Location->text(), QStringLiteral("Nord"));
    // Another address shows that the page was built anew and not just relabelled.
    EXPECT_NE(B().Page(), before);
}

// Adds and deletes devices as the map page does, so the tests can follow the records of added and
// deleted ids through cancel, discard and save. Purged shows which of them were handed on for
// purging.
class MapEditTest : public BrowserTest {
protected:
    // A new Abrin device on the root map, as the map page adds one; its id.
    int AddDevice()
    {
        TMapHotSpotDef* hotSpot = Map(GetNodeList().GetRoot())
                                      .AddNewNode(*FindNodeClass(TAbrinNode::ClassName()), &B().Items());
        EXPECT_TRUE(hotSpot);
        return static_cast<const TRpsNode*>(hotSpot->Node)->Rps->RpsId;
    }
    void DeleteDevice(const QString& path)
    {
        // Deleting asks first, and the box opens inside DeleteHotSpot, so the answer has to be
        // waiting.
        Answer(QStringLiteral("Yes"));
        B().DeleteHotSpot(Node(path));
    }
};

TEST_F(MapEditTest, RefusedWhilePendingChangesExist)
{
    std::unique_ptr<TMibSpec> spec = LoadKembaSpec();
    TRpsPendingChangeList list;
    TTestOwner owner(&list);
    TEditableMibObject object(spec->GetItemSpec(QStringLiteral("cs-Float-Voltage")));
    // An edited value on an object that has an owner puts one entry into the global list of
    // pending changes. The count is asserted, because without it the refusal below would prove
    // nothing.
    object.SetRps(&owner);
    object.BeginEdit();
    object.SetNewValueAsString(QStringLiteral("51"));
    ASSERT_EQ(GetGlobalPendingChangeList().GetCount(), 1);
    Answer(QStringLiteral("OK"));
    EXPECT_FALSE(Form().SetEditMode(true));
    EXPECT_EQ(Boxes, QStringList({QStringLiteral("The map layout cannot be edited while there are pending changes.")}));
    EXPECT_FALSE(IsMapLayoutEditMode());
    // The change is withdrawn while the object and its list still exist; then the global list is
    // freed, so later tests can enter edit mode again.
    object.CancelChange();
    FreeGlobalPendingChangeList();
}

TEST_F(MapEditTest, PropertiesMarkTheLayoutOrSaveTheRpsList)
{
    QStringList shown;
    BrowserModelServices().ShowProperties = [&shown](QWidget*, TNode& node, TBrowserModelServices::TPropertiesKind kind,
                                                     std::function<void()> afterStore) {
        // The kind is logged as a number, together with whether a callback was passed. A map gets
        // 0; a device gets 2 outside map editing and 1 within it; a page node gets 2 and no
        // callback.
        shown << QStringLiteral("%1 %2 %3").arg(node.Caption).arg(kind).arg(afterStore ? "after" : "none");
        // The hook plays the part of the properties window and runs the callback, which is what
        // leads to saving the list or marking the layout.
        if (afterStore)
            afterStore();
        return true;
    };
    B().GoToNodePath(QStringLiteral("\\Site\\North"));
    const QString listFile = GetAppConfig().GetRpsListFileName();
    QFile::remove(listFile);
    B().ShowProperties(Node(QStringLiteral("\\Site")));
    B().ShowProperties(Node(QStringLiteral("\\Site\\North\\Rps B")));
    EXPECT_TRUE(QFile::exists(listFile));
    // Of the two calls above, one reaches the map page that is being shown.
    EXPECT_EQ(qobject_cast<TTestMapPage*>(B().Page())->PropertiesChangedCount, 1);
    ASSERT_TRUE(Form().SetEditMode(true));
    QFile::remove(listFile);
    B().ShowProperties(Node(QStringLiteral("\\Site\\North\\Rps B")));
    B().ShowProperties(Node(QStringLiteral("\\Site\\Rps A\\Alarms")));
    // Within map editing the list file must stay untouched, since the user may still discard; the
    // modified layout takes its place.
    EXPECT_FALSE(QFile::exists(listFile));
    EXPECT_TRUE(B().LayoutModified());
    EXPECT_EQ(shown, QStringList({QStringLiteral("Site 0 none"), QStringLiteral("Rps B 2 after"),
                                  QStringLiteral("Rps B 1 after"), QStringLiteral("Alarms 2 none")}));
}

TEST_F(MapEditTest, CancelKeepsEditingWithEveryRecord)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    EXPECT_TRUE(IsMapLayoutEditMode());
    DeleteDevice(QStringLiteral("\\Site\\South\\Rps C"));
    Answer(QStringLiteral("Cancel"));
    // True means that the form is still in edit mode, so "Cancel" takes back the attempt to leave
    // it.
    EXPECT_TRUE(Form().SetEditMode(false));
    EXPECT_EQ(Boxes.last(), QStringLiteral("Do you want to save changes to the map layout?"));
    EXPECT_TRUE(B().LayoutModified());
    // The record of the deletion has to survive, because a later save still needs it to purge the
    // device's data.
    EXPECT_EQ(B().DeletedRpsIds(), QStringList({QStringLiteral("102")}));
    EXPECT_TRUE(Purged.isEmpty());
}

TEST_F(MapEditTest, DiscardReloadsBothFilesAndPurgesTheAddedDevices)
{
    B().GoToNodePath(QStringLiteral("\\Site\\South"));
    ASSERT_TRUE(Form().SetEditMode(true));
    const int added = AddDevice();
    DeleteDevice(QStringLiteral("\\Site\\South\\Rps C"));
    // The id is recorded when the device is added, and it is the one way to know later which data
    // a discard has to purge.
    EXPECT_EQ(B().AddedRpsIds(), QStringList({QString::number(added)}));
    Answer(QStringLiteral("No"));
    EXPECT_FALSE(Form().SetEditMode(false));
    EXPECT_FALSE(IsMapLayoutEditMode());
    // The added device is purged and the deleted one is not: 102 comes back from the file and must
    // keep its data.
    EXPECT_EQ(Purged, QStringList({QStringLiteral("rps %1").arg(added)}));
    EXPECT_TRUE(GetRpsList().FindRps(102));
    EXPECT_FALSE(GetRpsList().FindRps(added));
    EXPECT_EQ(Node(QStringLiteral("\\Site\\South\\Rps C")).Caption, QStringLiteral("Rps C"));
    // The reload replaces all nodes, so the browser finds its place again by path and has to build
    // a new page and select a new item.
    EXPECT_EQ(B().GetCurrentPath(), QStringLiteral("\\Site\\South"));
    EXPECT_TRUE(qobject_cast<TTestMapPage*>(B().Page()));
    EXPECT_EQ(Form().TreeView->currentItem(), Item(Form(), QStringLiteral("\\Site\\South")));
    // An id left in the record would be purged again by a later discard.
    EXPECT_TRUE(B().AddedRpsIds().isEmpty());
}

TEST_F(MapEditTest, SaveWritesBothFilesWithBackupsAndPurgesTheDeletedDevices)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    DeleteDevice(QStringLiteral("\\Site\\South\\Rps C"));
    Answer(QStringLiteral("Yes"));
    EXPECT_FALSE(Form().SetEditMode(false));
    // The deleted id is handed over after a successful save, when neither file refers to the
    // device any longer.
    EXPECT_EQ(Purged, QStringList({QStringLiteral("rps 102")}));
    // The backup may have its ending added to the file name or put in place of the old one; either
    // is accepted.
    EXPECT_TRUE(QFile::exists(NodeFileName() + QStringLiteral(".bak")) ||
                QFile::exists(QFileInfo(NodeFileName()).path() + QStringLiteral("/NodeList.bak")));
    // Both lists are dropped and read again, so the checks show the files and not what is still in
    // memory.
    ReleaseNodeList();
    ResetRpsList();
    GetRpsList().LoadFromFile();
    EXPECT_FALSE(GetRpsList().FindRps(102));
    EXPECT_EQ(Node(QStringLiteral("\\Site\\South")).GetChildCount(), 0);
}

TEST_F(MapEditTest, AFailedSaveKeepsEditingSaysWhyAndPurgesNothing)
{
    // The file is given as a function and not as a path, because the name depends on the data
    // directory of the running test.
    struct TCase {
        const char* what;
        QString (*file)();
        QString warning;
    };
    const TCase cases[] = {
        {"RPS list", [] { return GetAppConfig().GetRpsListFileName(); },
         QStringLiteral("The RPS list cannot be written to the file %1.")},
        {"node tree", [] { return NodeFileName(); }, QStringLiteral("The map layout cannot be saved to the file %1.")},
    };
    // Each file and its backups, as they are on disk: the save of the one that can still be
    // written must not go ahead without the other.
    const auto onDisk = [] {
        QList<QByteArray> files;
        for (const QString& name : {GetAppConfig().GetRpsListFileName(), NodeFileName()})
            for (const QString& suffix : {QString(), QStringLiteral(".bak"), QStringLiteral(".bak2")}) {
                QFile file(suffix.isEmpty() ? name : BackupFileName(name, suffix));
                // A file that cannot be read is noted as "missing", so a backup that a failed save
                // creates shows up as a difference.
                files << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing"));
            }
        return files;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Form().SetEditMode(true));
        DeleteDevice(QStringLiteral("\\Site\\South\\Rps C"));
        // Taken after the deletion but before the save, so any difference later on must come from
        // the failed save.
        const QList<QByteArray> before = onDisk();
        // A folder where the file belongs: the save cannot replace it.
        const QString aside = c.file() + QStringLiteral(".aside");
        ASSERT_TRUE(QFile::rename(c.file(), aside));
        ASSERT_TRUE(QDir().mkpath(c.file()));
        // Emptied for each case, so the single entry expected below belongs to this save.
        Messages.Entries.clear();
        Answer(QStringLiteral("Yes"));
        // A failed save must leave the form in edit mode with the deletion still recorded and
        // nothing purged; otherwise data would be lost for a device that the files still list.
        EXPECT_TRUE(Form().SetEditMode(false));
        EXPECT_TRUE(IsMapLayoutEditMode());
        EXPECT_TRUE(B().LayoutModified());
        EXPECT_EQ(B().DeletedRpsIds(), QStringList({QStringLiteral("102")}));
        EXPECT_TRUE(Purged.isEmpty());
        ASSERT_EQ(Messages.Entries.size(), 1u);
        EXPECT_TRUE(Messages.Entries[0].Text.contains(c.warning.arg(c.file()))) << Messages.Entries[0].Text.toStdString();
        // The folder goes and the real file returns to its name before the comparison, which would
        // otherwise find the file missing.
        ASSERT_TRUE(QDir(c.file()).removeRecursively());
        ASSERT_TRUE(QFile::rename(aside, c.file()));
        EXPECT_EQ(onDisk(), before);
        // Discarded, the files as they were bring the device back for the next case.
        Answer(QStringLiteral("No"));
        EXPECT_FALSE(Form().SetEditMode(false));
        EXPECT_TRUE(GetRpsList().FindRps(102));
        // No device was added, so the discard has nothing to purge either.
        EXPECT_TRUE(Purged.isEmpty());
    }
}

TEST_F(MapEditTest, DiscardOfAFileThatNoLongerReadsKeepsEveryDevice)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    // The rename marks the layout as modified, which brings up the question that is answered with
    // "No".
    Rename(QStringLiteral("\\Site\\North"), QStringLiteral("Nord"));
    // The file is spoilt while the edit is under way, so the discard has nothing usable to go back
    // to.
    WriteFile(NodeFileName(), "not a node tree");
    Answer(QStringLiteral("No"));
    EXPECT_FALSE(Form().SetEditMode(false));
    ASSERT_TRUE(GetNodeList().GetRoot());
    EXPECT_EQ(GetNodeList().GetRoot()->GetChildCount(), 0);
    // The empty tree no longer refers to any device, yet all three must stay in the RPS list: an
    // unreadable layout is no reason to drop them.
    EXPECT_EQ(RpsIds(), QList<int>({100, 101, 102}));
    // The browser must move to the new root, as the node it showed before went with the old tree.
    EXPECT_EQ(B().CurrentNode(), GetNodeList().GetRoot());
    EXPECT_EQ(Form().TreeView->topLevelItemCount(), 1);
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_TRUE(Messages.Entries[0].Text.contains(QStringLiteral("An empty layout will be loaded instead.")));
}

TEST_F(MapEditTest, EndEditModeSavesWithoutAsking)
{
    ASSERT_TRUE(Form().SetEditMode(true));
    DeleteDevice(QStringLiteral("\\Site\\South\\Rps C"));
    // No answer is prepared, as this way of ending saves by itself. The deletion is purged just as
    // after a "Yes".
    Form().EndEditMode();
    EXPECT_FALSE(B().EditMode());
    EXPECT_EQ(Purged, QStringList({QStringLiteral("rps 102")}));
    EXPECT_EQ(Boxes.size(), 1);  // only the deletion's question
}

}  // namespace
}  // namespace ovd::test
