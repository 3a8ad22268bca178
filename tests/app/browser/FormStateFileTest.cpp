// The window-layout file: browser windows saved and restored with their order, views, nodes and
// page states; the file's bytes; bad files and older ones give the message and the default layout.

#include "BrowserFixture.h"

#include "core/FullDisk.h"
#include "core/KillLoop.h"
#include "core/Reader.h"
#include "core/Writer.h"

#include <QDir>
#include <QFileInfo>

namespace ovd::test {
namespace {

// Runs SaveLayout and RestoreLayout on the fixture's main window and checks either the windows
// that come back or the bytes in the file. Round trips set up real windows, while LayoutFile
// writes one record by hand so that a test can spoil a single value or cut the end off. A file
// that cannot be used must give one message box and then the state ExpectDefaultLayout checks. The
// last tests cover saving itself: replacing a longer file, a name that cannot be written, a full
// disk and repeated saves in a kill loop.
class FormStateFileTest : public BrowserFixture {
protected:
    // Asked of the config on every call, so after ResetAppConfig() the helpers and tests follow
    // the new location.
    static QString FileName() { return GetAppConfig().GetFormStateFileName(); }
    // The active window stands at the front of this list, and Paths() keeps the same order.
    std::vector<TMDIContainerForm*> Windows() const { return BrowserWindows(*Main); }
    QStringList Paths() const
    {
        QStringList paths;
        for (TMDIContainerForm* w : Windows())
            paths << w->BrowserForm().Browser().GetCurrentPath();
        return paths;
    }
    // A layout file with one browser window, changed by the hooks at their places.
    static QByteArray LayoutFile(int version, int viewLayout, int viewType, const QString& pageStateClass, int activeIndex)
    {
        QByteArray bytes;
        TWriter w(bytes);
        w.WriteIdent(QStringLiteral("TMainFormState"));
        w.WriteInteger(version);
        // The window state comes first, then the four bounds.
        for (int v : {0, 10, 20, 600, 800})
            w.WriteInteger(v);
        w.WriteBoolean(true);
        w.WriteBoolean(true);
        w.WriteListBegin();
        w.WriteIdent(QStringLiteral("TMDIContainerFormState"));
        w.WriteInteger(0);
        w.WriteBoolean(true);
        // Bounds go top, left, height, width: 5, 6, 300, 400 comes back as QRect(6, 5, 400, 300).
        for (int v : {5, 6, 300, 400})
            w.WriteInteger(v);
        w.WriteIdent(QStringLiteral("TBrowserFormState"));
        w.WriteInteger(viewLayout);
        w.WriteInteger(180);
        w.WriteBoolean(true);
        w.WriteIdent(QStringLiteral("TBrowserState"));
        w.WriteInteger(viewType);
        w.WriteString(QStringLiteral("\\Site\\North"));
        w.WriteIdent(QStringLiteral("FRpsFormStates"));
        w.WriteListBegin();
        // A page state is a key string, the state's class name and then the fields its registered
        // reader takes, here the one integer 9. A class name without a reader stops the restore.
        w.WriteString(QStringLiteral("TTestDevicePage.101"));
        w.WriteIdent(pageStateClass);
        w.WriteInteger(9);
        w.WriteListEnd();
        w.WriteListBegin();
        // The restriction comes first here but last in a file that SaveLayout writes. Both its
        // values and the alarm state after it are still restored, so the entries of this list are
        // not tied to one order.
        w.WriteIdent(QStringLiteral("TRestrictionState"));
        w.WriteInteger(2);
        w.WriteInteger(4);
        w.WriteDate(44000);
        w.WriteDate(44010);
        // Spelled "Nil" here and "nil" in a saved file; the good file loads with this spelling.
        w.WriteIdent(QStringLiteral("Nil"));
        w.WriteIdent(QStringLiteral("TAlarmFormState"));
        w.WriteInteger(3);
        w.WriteListEnd();
        w.WriteListEnd();
        // Counts from 0 in the window list, so with one window 0 is the sole valid value and 1
        // makes a bad file.
        w.WriteInteger(activeIndex);
        return bytes;
    }
    void ExpectDefaultLayout()
    {
        // An ASSERT in a helper returns from the helper alone: the caller's loop still goes on to
        // its next case.
        ASSERT_EQ(Windows().size(), 1u);
        TMDIContainerForm* w = Windows().front();
        EXPECT_EQ(w->TrackedWindowState(), TMDIContainerForm::wsMaximised);
        EXPECT_FALSE(w->StatusBarVisible());
        EXPECT_EQ(w->BrowserForm().Browser().GetCurrentPath(), QStringLiteral("\\Site"));
        EXPECT_EQ(Main->geometry().size(), QSize(800, 600));
        EXPECT_FALSE(Main->EditToolBar()->isVisible());
    }
};

TEST_F(FormStateFileTest, TwoWindowsComeBackWithOrderViewsNodesAndPageStates)
{
    TMDIContainerForm& first = NewWindow();
    first.BrowserForm().Browser().GoToNodePath(QStringLiteral("\\Site\\North\\Rps B"));
    DevicePage(first.BrowserForm().Browser())->Value = 4;
    // Leaving Rps B takes its page off the screen, so the 4 can come back later only through the
    // kept page states, not through the page that is open.
    first.BrowserForm().Browser().GoToNodePath(QStringLiteral("\\Site\\North"));
    TMDIContainerForm& second = NewWindow();
    second.BrowserForm().Tabs->setCurrentIndex(bvAlarms);
    second.BrowserForm().Browser().GoToNodePath(QStringLiteral("\\Site\\Rps A"));
    static_cast<TTestViewPage*>(second.BrowserForm().Browser().ViewPage())->Value = 6;
    second.BrowserForm().SetViewLayout(TBrowserForm::vlTreeOnly);
    second.SetStatusBarVisible(false);
    // The window created last is at the front; activating the first one turns the order round,
    // which the saved file must then reproduce.
    Main->MdiArea()->setActiveSubWindow(first.SubWindow());
    ASSERT_EQ(Paths(), QStringList({QStringLiteral("\\Site\\North"), QStringLiteral("\\Site\\Rps A")}));

    MainWindowOpeners().SaveLayout(Main.get());
    // The pattern would also match a temporary or backup file with a similar name, so this shows
    // that the save leaves none behind.
    EXPECT_EQ(QDir(QFileInfo(FileName()).path()).entryList({QStringLiteral("*FormState*")}, QDir::Files),
              QStringList({QStringLiteral("FormState.bin")}));
    MainWindowOpeners().RestoreLayout(Main.get());
    // Objects given to deleteLater() go now instead of at a later turn of the event loop, so no
    // old window is counted below. Use the windows looked up afresh from here on, not first and
    // second.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(Paths(), QStringList({QStringLiteral("\\Site\\North"), QStringLiteral("\\Site\\Rps A")}));
    EXPECT_EQ(ActiveBrowserWindow(*Main), Windows().front());
    TMDIContainerForm* a = Windows()[0];
    TMDIContainerForm* b = Windows()[1];
    EXPECT_EQ(a->BrowserForm().Browser().ViewType(), bvSystem);
    EXPECT_EQ(b->BrowserForm().Browser().ViewType(), bvAlarms);
    EXPECT_EQ(b->BrowserForm().ViewLayout(), TBrowserForm::vlTreeOnly);
    EXPECT_FALSE(b->StatusBarVisible());
    EXPECT_EQ(static_cast<TTestViewPage*>(b->BrowserForm().Browser().ViewPage())->Value, 6);
    // Opening the node again builds the page from the restored page state.
    a->BrowserForm().Browser().GoToNodePath(QStringLiteral("\\Site\\North\\Rps B"));
    EXPECT_EQ(DevicePage(a->BrowserForm().Browser())->Value, 4);
}

TEST_F(FormStateFileTest, TheFileHoldsTheRecordsInOrder)
{
    TMDIContainerForm& window = NewWindow();
    window.SubWindow()->setGeometry(5, 6, 400, 300);
    // A maximised main window is stored as state 2 with four zeros in place of its bounds.
    Main->showMaximized();
    SaveLayout(*Main);
    QFile file(FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TReader r(file);
    EXPECT_EQ(r.ReadIdent(), QStringLiteral("TMainFormState"));
    EXPECT_EQ(r.ReadInteger(), 2);
    EXPECT_EQ(r.ReadInteger(), 2);  // maximised: no bounds
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.ReadInteger(), 0);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
    r.ReadListBegin();
    EXPECT_EQ(r.ReadIdent(), QStringLiteral("TMDIContainerFormState"));
    EXPECT_EQ(r.ReadInteger(), 0);
    EXPECT_TRUE(r.ReadBoolean());
    // Top before left and height before width: setGeometry(5, 6, 400, 300) is stored as 6, 5, 300,
    // 400.
    EXPECT_EQ(r.ReadInteger(), 6);
    EXPECT_EQ(r.ReadInteger(), 5);
    EXPECT_EQ(r.ReadInteger(), 300);
    EXPECT_EQ(r.ReadInteger(), 400);
    EXPECT_EQ(r.ReadIdent(), QStringLiteral("TBrowserFormState"));
    EXPECT_EQ(r.ReadInteger(), TBrowserForm::vlBoth);
    // Read without a check, just to reach the next value; the two dates further down are treated
    // the same way.
    r.ReadInteger();
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadIdent(), QStringLiteral("TBrowserState"));
    EXPECT_EQ(r.ReadInteger(), bvSystem);
    EXPECT_EQ(r.ReadString(), QStringLiteral("\\Site"));
    EXPECT_EQ(r.ReadIdent(), QStringLiteral("FRpsFormStates"));
    // No device page was opened, so the list of page states has no entries.
    r.ReadListBegin();
    r.ReadListEnd();
    r.ReadListBegin();
    // Each view kind without a state still writes a nil, so the list's length does not depend on
    // which views were used.
    for (int i = 0; i < kViewPageKindCount; ++i)
        EXPECT_EQ(r.ReadIdent(), QStringLiteral("nil"));
    EXPECT_EQ(r.ReadIdent(), QStringLiteral("TRestrictionState"));
    EXPECT_EQ(r.ReadInteger(), 1);
    EXPECT_EQ(r.ReadInteger(), 2);
    r.ReadDate();
    r.ReadDate();
    r.ReadListEnd();
    r.ReadListEnd();
    EXPECT_EQ(r.ReadInteger(), 0);
    // The active index is the last value; anything written after it would fail here.
    EXPECT_TRUE(file.atEnd());
}

TEST_F(FormStateFileTest, AGoodHandMadeFileRestoresItsWindow)
{
    WriteFile(FileName(), LayoutFile(2, TBrowserForm::vlBoth, bvAlarms, TTestPageState::kName, 0));
    RestoreLayout(*Main);
    EXPECT_TRUE(Boxes.isEmpty());
    ASSERT_EQ(Windows().size(), 1u);
    TBrowser& browser = Windows().front()->BrowserForm().Browser();
    EXPECT_EQ(browser.GetCurrentPath(), QStringLiteral("\\Site\\North"));
    EXPECT_EQ(browser.ViewType(), bvAlarms);
    // The 3 is the integer after TAlarmFormState in the hand-made file, so the view state reached
    // the page of its own kind.
    EXPECT_EQ(static_cast<TTestViewPage*>(browser.ViewPage())->Value, 3);
    EXPECT_EQ(browser.Restriction().Kind, 2);
    EXPECT_EQ(browser.Restriction().Days, 4);
    EXPECT_EQ(Windows().front()->SubWindow()->geometry(), QRect(6, 5, 400, 300));
}

TEST_F(FormStateFileTest, BadFilesGiveTheMessageAndTheDefaultLayout)
{
    struct Case {
        const char* What;
        QByteArray Bytes;
        // The text expected after "root cause:" in the box, including the full stop the box adds.
        const char* RootCause;
    };
    // The message box ends the text with a full stop.
    const Case cases[] = {
        {"active index outside the list", LayoutFile(2, 2, 0, TTestPageState::kName, 1), "Invalid property value."},
        {"view type out of range", LayoutFile(2, 2, 6, TTestPageState::kName, 0),
         "BrowserState stored with incorrect value for BrowserPage."},
        {"layout out of range", LayoutFile(2, 3, 0, TTestPageState::kName, 0),
         "BrowserFormState stored with incorrect value for ViewType."},
        {"unregistered page state", LayoutFile(2, 2, 0, QStringLiteral("TFyrnaLogFormState"), 0),
         "Class TFyrnaLogFormState not found."},
        {"older version", LayoutFile(1, 2, 0, TTestPageState::kName, 0),
         "The form state file is version 1. A version 2 file is required."},
        {"foreign file", QByteArray("\x07\x05Other\x02\x02", 10), "The form state file is invalid."},
        {"truncated", LayoutFile(2, 2, 0, TTestPageState::kName, 0).left(60), "Stream read error."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the size check below counts the boxes of this case alone.
        Boxes.clear();
        WriteFile(FileName(), c.Bytes);
        // The answer has to be waiting before the call, because RestoreLayout does not return
        // while its modal box is open.
        Answer(QStringLiteral("OK"));
        RestoreLayout(*Main);
        // Clears away windows the restore has dropped, which would otherwise upset the count of
        // one in ExpectDefaultLayout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(Boxes.size(), 1) << c.What;
        EXPECT_EQ(Boxes.front(), QStringLiteral("The default screen layout will be used because the saved layout is of an "
                                                "older format.\n(root cause: %1)")
                                     .arg(QString::fromLatin1(c.RootCause)))
            << c.What;
        ExpectDefaultLayout();
    }
}

// A new data directory has no saved layout: the default one, without a box (the modal safety fails
// the test on any box).
TEST_F(FormStateFileTest, FirstStartWithoutAFileTakesTheDefaultLayoutWithoutABox)
{
    ASSERT_FALSE(QFile::exists(FileName()));
    RestoreLayout(*Main);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('|')).toStdString();
    ExpectDefaultLayout();
}

TEST_F(FormStateFileTest, SavingReplacesTheFileWholeAndReportsAFailure)
{
    // Longer than the layout saved next, so a save that wrote over the start and left the rest
    // would still measure 4000 bytes.
    WriteFile(FileName(), QByteArray(4000, 'x'));
    NewWindow();
    SaveLayout(*Main);
    const QByteArray saved = ReadWholeFile(FileName());
    EXPECT_LT(saved.size(), 4000);
    // The name is stored behind its length, 0x0E for 14 characters; with the two leading bytes
    // that makes the 16 compared.
    EXPECT_TRUE(saved.startsWith(QByteArray("\x07\x0ETMainFormState", 16)));
    // A name that cannot be written raises, and the file there stays.
    QFile::remove(FileName());
    // A directory under the file's own name blocks the write even for root, whom permission bits
    // would not stop.
    ASSERT_TRUE(QDir().mkpath(FileName()));
    EXPECT_THROW(SaveLayout(*Main), EWriteError);
    EXPECT_TRUE(QFileInfo(FileName()).isDir());
}

TEST_F(FormStateFileTest, AFullDiskKeepsTheSavedLayoutAndRaises)
{
    // Every layout is smaller than the file device's buffer: the refusal shows only at its flush.
    TFullDisk disk(512, GetAppConfig().GetDataPath() + QStringLiteral("bin"));
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    NewWindow();
    SaveLayout(*Main);
    const QString fileName = disk.Path(QStringLiteral("FormState.bin"));
    // The copy must be made while the disk still has room; it is filled only afterwards.
    ASSERT_TRUE(QFile::copy(FileName(), fileName));
    const QByteArray saved = ReadWholeFile(fileName);
    ASSERT_TRUE(disk.Fill());
    // The switch counts once the config is built again. FileName() then names the copy on the full
    // disk, and the assertion below makes sure the save is tried there.
    UseSwitches({QStringLiteral("/Bin=bin")});
    ResetAppConfig();
    ASSERT_EQ(FileName(), fileName);
    EXPECT_THROW(SaveLayout(*Main), EWriteError);
    EXPECT_EQ(ReadWholeFile(fileName), saved);
}

TEST_F(FormStateFileTest, NewWindowCopiesTheActiveWindowAndTakesOverItsMaximisedState)
{
    TMDIContainerForm& first = NewWindow();
    // Set before maximising, so these are the normal bounds the window must return to when the new
    // one takes over the maximised state.
    first.SubWindow()->setGeometry(10, 20, 500, 350);
    first.BrowserForm().Browser().GoToNodePath(QStringLiteral("\\Site\\South"));
    first.SubWindow()->showMaximized();
    MainWindowOpeners().NewBrowserWindow(Main.get());
    ASSERT_EQ(Windows().size(), 2u);
    TMDIContainerForm* created = ActiveBrowserWindow(*Main);
    ASSERT_NE(created, &first);
    EXPECT_EQ(created->BrowserForm().Browser().GetCurrentPath(), QStringLiteral("\\Site\\South"));
    EXPECT_EQ(created->TrackedWindowState(), TMDIContainerForm::wsMaximised);
    EXPECT_EQ(first.TrackedWindowState(), TMDIContainerForm::wsNormal);
    EXPECT_EQ(first.SubWindow()->geometry(), QRect(10, 20, 500, 350));
}

TEST_F(FormStateFileTest, KillsDuringSavesLeaveTheLayoutOldOrNew)
{
    TMDIContainerForm& window = NewWindow();
    TKillLoop({FileName()}, [&](int n) {
        // The width varies with n, so the saved layouts differ: n = 3 stores 203, n = 4 stores
        // 204.
        window.SubWindow()->setGeometry(5, 6, 200 + n, 300);
        SaveLayout(*Main);
    }).Run();
}

}  // namespace
}  // namespace ovd::test
