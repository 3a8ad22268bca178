// Map editing end to end: a browser window over real node-tree and RPS-list files, the real
// facade and purge manager on an upgraded embedded database. A device added and discarded leaves
// no Rps row; one deleted and saved has its rows purged; a dial-up device deleted from the tree's
// menu shows the wait window meanwhile.

#include "ModalAnswer.h"
#include "app/model/NodeTreeFixture.h"
#include "db/facade/EventLogFixture.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/BrowserTreeView.h"
#include "app/browser/FormStateFile.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/browser/ViewServices.h"
#include "app/eventlog/FacadeRpsTableUpdates.h"
#include "app/main/MainFrm.h"
#include "core/Writer.h"
#include "db/purge/PurgeManager.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"
#include "TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidgetItem>
#include <QTimer>

namespace ovd::test {
namespace {

// Puts a real main window with one browser window on top of the event-log fixture's database. The
// tests change the map through that window, leave edit mode with a prepared answer, and then wait
// for the purge manager and the writer before they count rows. The hooks set here are global to
// the process, so TearDown puts them back.
class BrowserEndToEndTest : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        ASSERT_TRUE(QFile::copy(SecurityFile(), GetAppConfig().GetUserListFileName()));
        RegisterTestDeviceNodes();
        // The previous hook is kept, so that TearDown can restore it for other tests.
        FPreviousUpdates = SetRpsTableUpdates(&FacadeRpsTableUpdates());
        // The RPS list and the node file must both be on disk, because discarding map edits loads
        // them again.
        GetRpsList().SaveToFile();
        WriteNodeFile();
        MainWindowOpeners() = {};
        RegisterBrowserWindows();
        Main = CreateForm<TMainForm>(std::make_unique<TMemoryDictionary>(QList<TMemoryRow>{}));
        Main->show();
        Window = TMDIContainerForm::Create(*Main);
        // From here: the first test of a build waits long for the database's upgrade above.
        Safety = std::make_unique<TModalSafety>();
    }
    void TearDown() override
    {
        // The windows go first. Deferred deletes are sent by hand, since no event loop runs here
        // to do it, so the browser is gone before the main window, the node list and the hooks it
        // works with.
        Main->MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Main.reset();
        // Lets queued database writes finish before the purge manager and the lists are taken
        // down.
        WaitForWriter();
        FreePurgeManager();
        ReleaseNodeList();
        SetRpsTableUpdates(FPreviousUpdates);
        ResetNodeClassTable();
        UnregisterTestNodeClasses();
        MainWindowOpeners() = {};
        EventLogTest::TearDown();
    }

    // "Site" holds the devices "One" (105) and "Two" (106).
    static void WriteNodeFile()
    {
        QByteArray bytes;
        {
            // The writer lives in its own block and is gone before the bytes are saved, so nothing
            // it might still hold back can be missing from the file.
            TWriter w(bytes);
            w.WriteIdent(QStringLiteral("TNodeList"));
            w.WriteInteger(TNodeList::kFileVersion);
            w.WriteIdent(QStringLiteral("TGroupNameList"));
            w.WriteString(QString());
            const TFileWriter f{w, TNodeList::kFileVersion};
            f.MapStart(QStringLiteral("Site"), 1, QStringLiteral("root.wav"));
            // A map is followed by three lists in a fixed order: its children, its hot spots and a
            // third that is empty here. The hot spots repeat the names of the children they stand
            // for.
            w.WriteListBegin();
            f.Device(QStringLiteral("One"), 105, TMonitorType::Abrin, 2);
            f.Device(QStringLiteral("Two"), 106, TMonitorType::Abrin, 3);
            w.WriteListEnd();
            w.WriteListBegin();
            f.HotSpot(QStringLiteral("One"), 10, 10);
            f.HotSpot(QStringLiteral("Two"), 20, 20);
            w.WriteListEnd();
            w.WriteListBegin();
            w.WriteListEnd();
        }
        QFile file(GetAppConfig().GetNodeListFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Must be called before the action that opens the box, because that action does not return
    // until the box is answered.
    static void Answer(const QString& button) { AnswerNextModal(button); }
    TBrowser& Browser() const { return Window->BrowserForm().Browser(); }
    int RowCount(const QString& select) const { return static_cast<int>(Rows(select).size()); }

    std::unique_ptr<TMainForm> Main;
    TMDIContainerForm* Window = nullptr;
    IRpsTableUpdates* FPreviousUpdates = nullptr;
    std::unique_ptr<TModalSafety> Safety;
};

TEST_F(BrowserEndToEndTest, ADeviceAddedAndDiscardedLeavesNoRpsRow)
{
    // SetEditMode returns the mode the form is in afterwards: true here means that editing began,
    // false further down that it ended.
    ASSERT_TRUE(Window->BrowserForm().SetEditMode(true));
    TMapHotSpotDef* hotSpot =
        GetNodeList().GetRoot()->AddNewNode(*FindNodeClass(TAbrinNode::ClassName()), &Browser().Items());
    ASSERT_TRUE(hotSpot);
    const int added = static_cast<const TRpsNode*>(hotSpot->Node)->Rps->RpsId;
    // The map page marks the layout changed when it places a device.
    Browser().SetLayoutModified();
    // The new device's row is written while the layout is still unsaved, which is why a discard
    // has to purge it.
    WaitForWriter();
    ASSERT_EQ(RowCount(QStringLiteral("SELECT RpsID FROM Rps WHERE RpsID = %1").arg(added)), 1);

    Answer(QStringLiteral("No"));
    EXPECT_FALSE(Window->BrowserForm().SetEditMode(false));
    // The purge goes on after SetEditMode has returned. The rows can be counted once the manager
    // is idle and the writer has caught up.
    ASSERT_TRUE(WaitFor([] { return GetPurgeManager().State() == pmsIdle; }));
    WaitForWriter();
    EXPECT_EQ(RowCount(QStringLiteral("SELECT RpsID FROM Rps WHERE RpsID = %1").arg(added)), 0);
    EXPECT_FALSE(GetRpsList().FindRps(added));
    EXPECT_EQ(RowCount(QStringLiteral("SELECT RpsID FROM Rps WHERE RpsID IN (105, 106)")), 2);
}

TEST_F(BrowserEndToEndTest, ADeviceDeletedAndSavedHasItsDataPurged)
{
    // Gives device 106 an event row, so the purge has more to remove than the Rps row.
    ASSERT_NE(GetDBQueuer().LogCommsEnabled(106), -1);
    WaitForWriter();
    ASSERT_GE(RowCount(QStringLiteral("SELECT EventID FROM EventLog WHERE RpsID = 106")), 1);

    ASSERT_TRUE(Window->BrowserForm().SetEditMode(true));
    // The first "Yes" confirms the deletion, the second one saves the layout.
    Answer(QStringLiteral("Yes"));
    Browser().DeleteHotSpot(*GetNodeList().FindNodeByPath(QStringLiteral("\\Site\\Two")));
    Answer(QStringLiteral("Yes"));
    EXPECT_FALSE(Window->BrowserForm().SetEditMode(false));
    ASSERT_TRUE(WaitFor([] { return GetPurgeManager().State() == pmsIdle; }));
    WaitForWriter();
    EXPECT_EQ(RowCount(QStringLiteral("SELECT RpsID FROM Rps WHERE RpsID = 106")), 0);
    EXPECT_EQ(RowCount(QStringLiteral("SELECT EventID FROM EventLog WHERE RpsID = 106")), 0);
    EXPECT_EQ(RowCount(QStringLiteral("SELECT RpsID FROM Rps WHERE RpsID = 105")), 1);
    // Both files were written: a fresh load no longer knows the device.
    ReleaseNodeList();
    // Both lists are dropped from memory, so the checks below see what the files hold.
    ResetRpsList();
    GetRpsList().LoadFromFile();
    EXPECT_FALSE(GetRpsList().FindRps(106));
    EXPECT_EQ(GetNodeList().GetRoot()->GetChildCount(), 1);
}

TEST_F(BrowserEndToEndTest, DeletingADialUpDeviceShowsTheWaitWindowOverTheDisabledMainWindow)
{
    TRps& rps = *GetRpsList().FindRps(106);
    // Turns device 106 into a dial-up device with comms on, the case in which the wait window
    // appears.
    rps.CommsSettings->LinkType = ltTapiModem;
    rps.CommsEnabled = true;
    // What the user sees while the device is being freed.
    QStringList seen;
    TRecordingObserver observer;
    observer.OnMessage = [&](TMessage& message) {
        // This message arrives in the middle of the deletion, while the test itself is still
        // inside the mouse click on the menu. It is the moment to look at the windows; afterwards
        // the wait window is gone.
        if (message.Msg != WM_RPS_DESTROYED)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TIvMessageForm*>(w); box && box->isVisible())
                seen << box->windowTitle() + QStringLiteral(": ") + box->Message()->text();
        seen << (Main->isEnabled() ? QStringLiteral("main enabled") : QStringLiteral("main disabled"));
    };
    rps.AddObserver(&observer);
    // The observer lives on the stack. If an assertion ends the test early, the device is still
    // there and must let go of it; after the deletion there is no device left to ask.
    const auto unobserve = qScopeGuard([&] {
        if (TRps* left = GetRpsList().FindRps(106))
            left->RemoveObserver(&observer);
    });

    ASSERT_TRUE(Window->BrowserForm().SetEditMode(true));
    TBrowserForm& form = Window->BrowserForm();
    QTreeWidgetItem* item = Browser().ItemOf(*GetNodeList().FindNodeByPath(QStringLiteral("\\Site\\Two")));
    ASSERT_NE(item, nullptr);
    // Its map may be collapsed.
    form.TreeView->scrollToItem(item);
    // Mouse events go to the viewport, whose coordinates visualItemRect uses.
    QWidget* tree = form.TreeView->viewport();
    QTest::mousePress(tree, Qt::RightButton, {}, form.TreeView->visualItemRect(item).center());
    QMenu* menu = form.TreeViewPopupMenu;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The click runs the whole deletion including its question, so the answer is prepared first.
    Answer(QStringLiteral("Yes"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form.DeleteMenuItem).center());

    EXPECT_EQ(seen, (QStringList{QStringLiteral("Please wait...: Deleting Rps: Two"), QStringLiteral("main disabled")}));
    EXPECT_FALSE(GetRpsList().FindRps(106));
    EXPECT_TRUE(Main->isEnabled());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TIvMessageForm*>(w) && w->isVisible()) << "the wait window is gone";
    // The deletion is saved and its purge awaited, so TearDown does not meet a changed layout or a
    // running purge.
    Answer(QStringLiteral("Yes"));
    EXPECT_FALSE(form.SetEditMode(false));
    ASSERT_TRUE(WaitFor([] { return GetPurgeManager().State() == pmsIdle; }));
}

}  // namespace
}  // namespace ovd::test
