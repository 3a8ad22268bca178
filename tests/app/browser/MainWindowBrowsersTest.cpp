// The main window with real browser windows: map editing needs exactly one, the Window menu numbers
// them by title (also while maximised), tiling restores a maximised one, and a window in map
// editing closes only once editing has ended.

#include "BrowserFixture.h"

#include "app/maps/MapFrm.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>

namespace ovd::test {
namespace {

// Drives the main window's menus and tool bars by triggering their actions and clicking their
// widgets, then checks the browser windows behind them, and also the other way round. The tests
// share no state beyond what the fixture sets up, so each creates the windows it needs. Where an
// action opens a modal box, the answer is set before the call, since the call returns only once
// the box is closed. Map editing is entered and left through SetEditLayoutMode, or left by closing
// the window.
class MainWindowBrowsersTest : public BrowserFixture {};

TEST_F(MainWindowBrowsersTest, EditingTheLayoutNeedsExactlyOneBrowserWindow)
{
    TMDIContainerForm& first = NewWindow();
    NewWindow();
    Answer(QStringLiteral("OK"));
    EXPECT_FALSE(Main->SetEditLayoutMode(true));
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes.front(), QStringLiteral("The map layout cannot be edited while there are multiple browsers. "
                                            "Close all browsers except one and try again."));
    EXPECT_FALSE(first.BrowserForm().Browser().EditMode());
    // Deleting the subwindow removes its browser at once, without the questions close() may ask.
    // One window remains, which is what editing needs.
    delete BrowserWindows(*Main).front()->SubWindow();

    ASSERT_TRUE(Main->SetEditLayoutMode(true));
    TBrowserForm& form = BrowserWindows(*Main).front()->BrowserForm();
    EXPECT_TRUE(form.Browser().EditMode());
    // In edit mode the main tool bar shows the very actions of the browser form, in the same
    // order.
    EXPECT_EQ(form.EditToolButtons(), Main->EditToolBar()->actions());
    // Closing the window leaves editing first; Cancel keeps it open.
    form.RenameItem(Item(form, QStringLiteral("\\Site\\North")), QStringLiteral("Nord"));
    // The rename above is a pending change, so closing has something to ask about.
    Answer(QStringLiteral("Cancel"));
    EXPECT_FALSE(BrowserWindows(*Main).front()->SubWindow()->close());
    EXPECT_TRUE(Main->EditingLayout);
    // No gives up the rename and ends editing, after which the close goes through.
    Answer(QStringLiteral("No"));
    EXPECT_TRUE(BrowserWindows(*Main).front()->SubWindow()->close());
    EXPECT_FALSE(Main->EditingLayout);
}

TEST_F(MainWindowBrowsersTest, WindowMenuNumbersBrowsersByTitleAndTilingRestoresThem)
{
    for (const char* path : {"\\Site", "\\Site\\North", "\\Site\\South"})
        NewWindow().BrowserForm().Browser().GoToNodePath(QString::fromLatin1(path));
    // The newest window is in front, so this is the one at South.
    TMDIContainerForm* south = BrowserWindows(*Main).front();
    south->SubWindow()->showMaximized();
    // The window entries are brought up to date when the menu is about to show, so the signal is
    // sent by hand.
    emit Main->WindowMenu()->aboutToShow();
    QStringList captions;
    const QList<QAction*> items = Main->WindowMenu()->actions();
    // The first eight entries are the menu's fixed part; the windows start at index 8.
    for (qsizetype i = 8; i < items.size(); ++i)
        captions << items[i]->text();
    // The numbers follow the order of creation: South is in front and maximised, yet it is number
    // 3.
    EXPECT_EQ(captions, QStringList({QStringLiteral("&1 Site"), QStringLiteral("&2 North"), QStringLiteral("&3 South")}));
    // A maximised subwindow has an empty title, so the menu has to take its caption from somewhere
    // else.
    EXPECT_EQ(south->SubWindow()->windowTitle(), QString());

    Main->FindAction(QStringLiteral("Tile &Horizontally"))->trigger();
    for (TMDIContainerForm* w : BrowserWindows(*Main)) {
        EXPECT_EQ(w->TrackedWindowState(), TMDIContainerForm::wsNormal);
        // Tiled horizontally, the windows lie one above the other, each as wide as the viewport.
        EXPECT_EQ(w->SubWindow()->width(), Main->MdiArea()->viewport()->width());
        EXPECT_FALSE(w->SubWindow()->windowTitle().isEmpty());
    }
}

TEST_F(MainWindowBrowsersTest, NavigationAndBrowserMenuFollowTheActiveWindow)
{
    // With no browser window open there is nothing to navigate, and the menus must be disabled.
    Main->UpdateNavigation();
    EXPECT_FALSE(Main->GoToMenu->isEnabled());
    EXPECT_FALSE(Main->TreeViewItem->isEnabled());
    TMDIContainerForm& window = NewWindow();
    Main->MdiArea()->setActiveSubWindow(window.SubWindow());
    Main->UpdateNavigation();
    // On the root: only next.
    EXPECT_TRUE(Main->GoToItems[IMainFormBrowser::goNext]->isEnabled());
    for (auto d : {IMainFormBrowser::goPrevious, IMainFormBrowser::goParent, IMainFormBrowser::goHome}) {
        EXPECT_FALSE(Main->GoToItems[d]->isEnabled());
        EXPECT_FALSE(Main->GoToButtons[d]->isEnabled());
    }
    // Next from the root leads to its first child. The buttons then follow without another call to
    // UpdateNavigation.
    Main->GoToButtons[IMainFormBrowser::goNext]->trigger();
    EXPECT_EQ(window.BrowserForm().Browser().GetCurrentPath(), QStringLiteral("\\Site\\Rps A"));
    EXPECT_TRUE(Main->GoToButtons[IMainFormBrowser::goHome]->isEnabled());
    Main->GoToItems[IMainFormBrowser::goHome]->trigger();
    EXPECT_EQ(window.BrowserForm().Browser().GetCurrentPath(), QStringLiteral("\\Site"));

    // Both parts shown: each toggle hides its part; the other's item is then disabled.
    EXPECT_TRUE(Main->TreeViewItem->isChecked());
    EXPECT_TRUE(Main->SystemViewItem->isChecked());
    Main->TreeViewItem->trigger();
    EXPECT_EQ(window.BrowserForm().ViewLayout(), TBrowserForm::vlPageOnly);
    // With the tree hidden the page is the last part left, so the item that would hide it is
    // disabled.
    EXPECT_FALSE(Main->SystemViewItem->isEnabled());
    Main->TreeViewItem->trigger();
    EXPECT_EQ(window.BrowserForm().ViewLayout(), TBrowserForm::vlBoth);
    Main->BannerItem->trigger();
    EXPECT_FALSE(window.BrowserForm().BannerVisible());
    Main->BrowserStatusBarItem->trigger();
    EXPECT_FALSE(window.StatusBarVisible());
}

// Every tool the edit tool bar shows places something on the real map page; a model's tool shows
// only once the model has registered its node class (here the test models Abrin, Belko and Fyrna).
TEST_F(MainWindowBrowsersTest, EveryShownEditToolPlacesANodeOnTheMap)
{
    TRecordingRpsTable rpsTable;
    // Registered before the window is created, so that the browser builds a real TMapForm, which
    // the cast below needs.
    RegisterMapPages();
    TMDIContainerForm& window = NewWindow();
    window.SubWindow()->showMaximized();
    ASSERT_TRUE(Main->SetEditLayoutMode(true));
    TBrowser& browser = window.BrowserForm().Browser();
    auto* page = qobject_cast<TMapForm*>(browser.Page());
    ASSERT_TRUE(page);
    TMapNode& root = *GetNodeList().GetRoot();
    QToolBar* bar = Main->EditToolBar();
    QStringList shown;
    int x = 20;
    // The first action on the bar is not a placing tool and is skipped.
    for (QAction* tool : bar->actions().mid(1)) {
        if (!tool->isVisible())
            continue;
        const QString name = tool->objectName();
        shown << name;
        QTest::mouseClick(bar->widgetForAction(tool), Qt::LeftButton);
        ASSERT_TRUE(tool->isChecked()) << name.toStdString();
        // Counted before the click, so the checks prove that this tool added exactly one item.
        const std::size_t hotSpots = root.HotSpots.size();
        const std::size_t labels = root.Labels.size();
        QTest::mouseClick(page, Qt::LeftButton, {}, page->PictureArea().topLeft() + QPoint(x, 10));
        // Moves the next click clear of what was just placed: the five tools shown click at x =
        // 20, 60, 100, 140 and 180.
        x += 40;
        if (name == QLatin1String("Text Label")) {
            EXPECT_EQ(root.Labels.size(), labels + 1);
            continue;
        }
        ASSERT_EQ(root.HotSpots.size(), hotSpots + 1) << name.toStdString();
        // New hot spots go to the end of the list, so the last one belongs to this tool.
        const TNode* node = root.HotSpots.back()->Node;
        ASSERT_TRUE(node) << name.toStdString();
        if (name == QLatin1String("Map hotspot")) {
            EXPECT_TRUE(dynamic_cast<const TMapNode*>(node));
        } else {
            const auto* device = dynamic_cast<const TRpsRootNode*>(node);
            ASSERT_TRUE(device && device->Rps) << name.toStdString();
            // The tool's object name doubles as the monitor type name of the device it places.
            EXPECT_EQ(MonitorTypeName(device->Rps->Identity->MonitorType), name);
        }
    }
    EXPECT_EQ(shown, QStringList({"Map hotspot", "Text Label", "Fyrna", "Belko", "Abrin"}));
    // The nodes placed above are pending changes, so leaving edit mode asks first.
    Answer(QStringLiteral("No"));
    Main->SetEditLayoutMode(false);
}

}  // namespace
}  // namespace ovd::test
