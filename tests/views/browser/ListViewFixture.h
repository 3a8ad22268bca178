/*
 * Builds a working main window with one browser window around a small set of devices, and takes it
 * all down again after each test. SetUp puts its own devices, event log and table updates into
 * program-wide registries and writes the list files before it opens any window; TearDown closes
 * the windows first and then restores or empties those registries. Tests reach the pages through
 * the browser, change the devices' answers through their public fields and read the rows back as
 * text. A derived fixture must run this SetUp before its own, since it relies on the windows and
 * devices made here.
 */
#pragma once
// The RPS-list and pending-change pages in a real browser window: a main window with a user of
// chosen rights, node-tree and RPS-list files in a temporary data directory, the facade on an
// upgraded embedded database, and the program's list views registered. "Site" holds "One" (105)
// and "Two" (106) and the map "North" with "Three" (107, a device with a web page); the RPS list
// also holds the Pontal 108, which no node shows.

#include "app/browser/ModalAnswer.h"
#include "app/model/NodeTreeFixture.h"
#include "db/facade/EventLogFixture.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/FormStateFile.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/browser/ViewServices.h"
#include "db/facade/FacadeEventLogs.h"
#include "app/eventlog/FacadeRpsTableUpdates.h"
#include "app/main/MainFrm.h"
#include "app/users/User.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"
#include "views/DataQuery.h"
#include "views/forms/LogViews.h"
#include "views/forms/QueryListView.h"
#include "TestPaths.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>

namespace ovd::test {

// A device whose web page, data ages and pending-change sending the tests set.
class TListedTestRps : public TTestRps {
public:
    bool HasWebInterface() const override { return WebInterface; }
    double GetAlarmDataAge() override { return AlarmAge; }
    double GetRealTimeDataAge() override { return DataAge; }
    // Only counts the calls: nothing is sent, the changes stay pending and Sending does not turn
    // true by itself.
    void SendPendingChanges() override { ++Sends; }
    bool IsSendingPendingChanges() const override { return Sending; }
    bool IsOnline() const override { return Online; }

    bool WebInterface = false;
    double AlarmAge = -1;
    double DataAge = -1;
    int Sends = 0;
    bool Sending = false;
    bool Online = true;
};

class ListViewFixture : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        // The copy fails if the target already exists, so the data directory must not hold a user
        // list yet.
        ASSERT_TRUE(QFile::copy(SecurityFile(), GetAppConfig().GetUserListFileName()));
        RegisterTestDeviceNodes();
        // The base made 105 and 106 of the plain test model: they are made again as the tests' own.
        for (TMonitorType model : {TMonitorType::Abrin, TMonitorType::Belko})
            RegisterRpsClass(model, [] { return std::make_unique<TListedTestRps>(); });
        // Registering a class affects only devices created afterwards, so the two existing ones
        // are deleted and made anew; Listed() would throw on the plain kind.
        for (int id : {105, 106}) {
            GetRpsList().DeleteRps(id);
            GetRpsList().AddRps(TRps::CreateNew(id, CreateRpsIdentity(TMonitorType::Abrin)));
        }
        GetRpsList().AddRps(TRps::CreateNew(107, CreateRpsIdentity(TMonitorType::Belko)));
        // Pontal is not among the models registered above, so Listed(108) cannot be used on this
        // device.
        GetRpsList().AddRps(TRps::CreateNew(108, CreateRpsIdentity(TMonitorType::Pontal)));
        // The earlier receivers are kept so that TearDown can put them back.
        FPreviousUpdates = SetRpsTableUpdates(&FacadeRpsTableUpdates());
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
        // Both files are on disk before any window exists, because the browser works from the node
        // tree and devices they describe.
        ASSERT_TRUE(GetRpsList().SaveToFile());
        WriteNodeFile();
        MainWindowOpeners() = {};
        RegisterBrowserWindows();
        ResetBrowserServices();
        RegisterLogViews();
        // The dictionary is empty, so captions stay as written in the program and tests can look
        // them up by their literal text.
        Main = CreateForm<TMainForm>(std::make_unique<TMemoryDictionary>(QList<TMemoryRow>{}));
        Main->resize(1100, 700);
        Main->show();
        SetUser(true);
        Window = TMDIContainerForm::Create(*Main);
        Window->SubWindow()->resize(1000, 500);
        Safety = std::make_unique<TModalSafety>();
    }
    void TearDown() override
    {
        Safety.reset();
        Main->MdiArea()->closeAllSubWindows();
        // Closed windows may be deleted only later, from the event loop, which does not run here.
        // Sending those deletions now frees the pages while the main window still exists; the
        // second pass clears what the main window's own end leaves behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Event writes still under way must finish before the event log they go through is
        // replaced.
        WaitForWriter();
        // The nodes go before the class table and the test node classes they were made from.
        ReleaseNodeList();
        SetDeviceEventLog(FPreviousEventLog);
        SetRpsTableUpdates(FPreviousUpdates);
        ResetBrowserServices();
        ResetNodeClassTable();
        UnregisterTestNodeClasses();
        MainWindowOpeners() = {};
        EventLogTest::TearDown();
    }

    static void WriteNodeFile()
    {
        QByteArray bytes;
        {
            // The writer lives in its own block, so it is gone before the bytes are saved and can
            // hold nothing back.
            TWriter w(bytes);
            w.WriteIdent(QStringLiteral("TNodeList"));
            w.WriteInteger(TNodeList::kFileVersion);
            w.WriteIdent(QStringLiteral("TGroupNameList"));
            w.WriteString(QString());
            const TFileWriter f{w, TNodeList::kFileVersion};
            // A map is followed by three lists: its children, its hot spots and one left empty
            // here. North is written with all three of its own inside Site's children, so the
            // third WriteListEnd in a row after North's hot spot closes Site's children, not
            // North. Every begin needs its end, or the rest would be read at the wrong depth.
            f.MapStart(QStringLiteral("Site"), 1);
            w.WriteListBegin();
            f.Device(QStringLiteral("One"), 105, TMonitorType::Abrin, 2);
            f.Device(QStringLiteral("Two"), 106, TMonitorType::Abrin, 3);
            f.MapStart(QStringLiteral("North"), 4);
            w.WriteListBegin();
            f.Device(QStringLiteral("Three"), 107, TMonitorType::Belko, 5);
            w.WriteListEnd();
            w.WriteListBegin();
            f.HotSpot(QStringLiteral("Three"), 10, 10);
            w.WriteListEnd();
            w.WriteListBegin();
            w.WriteListEnd();
            w.WriteListEnd();
            w.WriteListBegin();
            f.HotSpot(QStringLiteral("One"), 10, 10);
            f.HotSpot(QStringLiteral("Two"), 20, 20);
            f.HotSpot(QStringLiteral("North"), 30, 30);
            w.WriteListEnd();
            w.WriteListBegin();
            w.WriteListEnd();
        }
        QFile file(GetAppConfig().GetNodeListFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The logged-on user, with every right or with none of them but the one given.
    void SetUser(bool allRights, std::optional<TUserAccessRights> only = {})
    {
        auto user = std::make_unique<TUser>();
        user->IsDefault = false;
        user->SetUserId(QStringLiteral("Olga"));
        for (int right = 0; right < kUserAccessRightCount; ++right)
            user->SetRight(static_cast<TUserAccessRights>(right), allRights);
        // Set after the loop, which would otherwise clear it again. SetUser(false, right) thus
        // gives exactly one right; with allRights true this changes nothing.
        if (only)
            user->SetRight(*only, true);
        Main->SetCurrentUser(std::move(user));
    }

    TBrowserForm& Form() const { return Window->BrowserForm(); }
    TBrowser& Browser() const { return Form().Browser(); }
    // Switches the window to a tab and answers its page.
    template <class TPage>
    TPage& ShowTab(int tab)
    {
        Form().Tabs->setCurrentIndex(tab);
        // Lets work queued by the tab change run before the page is looked up. TPage must be the
        // form type that belongs to this tab.
        QCoreApplication::processEvents();
        auto* page = dynamic_cast<TPage*>(Browser().ViewPage());
        EXPECT_TRUE(page);
        return *page;
    }
    // The path starts with a backslash, as in \Site\One, and must name a node that exists.
    void GoTo(const QString& path) { Browser().GoToNode(*GetNodeList().FindNodeByPath(path)); }
    // The cast to a reference throws for a device of another class instead of giving null.
    static TListedTestRps& Listed(int rpsId) { return dynamic_cast<TListedTestRps&>(*GetRpsList().FindRps(rpsId)); }

    // A column of every row shown, by list position.
    static QStringList Column(const TDataQuery& query, int position)
    {
        // Goes by the rows of the model, so filtered rows are left out and the order is the sorted
        // one. The position is not the column number that sorting takes: the pending changes' new
        // value stands at position 7 but is sorted by column 14.
        QStringList texts;
        for (int row = 0; row < query.Model().rowCount(); ++row)
            texts << query.GetCellText(row, position);
        return texts;
    }
    static void SelectRows(TQueryListView& view, std::initializer_list<int> rows)
    {
        // Starts from nothing, so an empty list of rows leaves nothing selected.
        view.clearSelection();
        for (int row : rows)
            view.selectionModel()->select(view.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static void Render(QWidget& page, const QString& name)
    {
        // Saves a picture only when OVD_RENDER_DIR names a directory; in a normal run this does
        // nothing.
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            page.grab().save(out + QLatin1Char('/') + name);
    }

    std::unique_ptr<TMainForm> Main;
    // Not owned here: it goes when TearDown closes the sub-windows, so it must not be used after
    // that.
    TMDIContainerForm* Window = nullptr;
    std::unique_ptr<TModalSafety> Safety;

private:
    IRpsTableUpdates* FPreviousUpdates = nullptr;
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

}  // namespace ovd::test
