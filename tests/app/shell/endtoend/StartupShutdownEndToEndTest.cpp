// Start-up and shutdown of the main program through its real parts, on an upgraded copy of the
// installed database in a data directory of the test's own: the RPS list, node-tree and
// callback-device files read, the Rps table checked, the start-up and shutdown events read back;
// after the soft start a test model polls the device simulator over loopback TCP and the callback
// listener sets up a scripted modem.

#include "db/facade/RpsTableFixture.h"

#include "app/model/NodeTreeFixture.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/MainWindowShell.h"
#include "app/shell/ShellParts.h"
#include "comms/AtModemSim.h"
#include "comms/CallBackServerList.h"
#include "db/DBBackup.h"
#include "db/forms/DatabaseUpgradingForm.h"
#include "i18n/forms/MessageFrm.h"
#include "db/purge/AutoPurger.h"
#include "devices/framework/CallbackRegistry.h"
#include "polling/PollingEndToEnd.h"

#include "../../../core/UserMessageRecorder.h"
#include "../../../i18n/forms/MemoryDictionary.h"
#include "../../../i18n/forms/ModalSafety.h"
#include "TestPaths.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

namespace ovd::test {
namespace {

class StartupShutdownTest : public RpsTableTest {
protected:
    void SetUp() override
    {
        RpsTableTest::SetUp();
        ResetAppGlobals();
        ResetNodeClassTable();
        RegisterTestDeviceNodes();
        QDir().mkpath(GetAppConfig().GetMapPath());
        FPrevious = SetShellParts(&Parts);
    }
    void TearDown() override
    {
        SetShellParts(FPrevious);
        FreeAutoPurger();
        FreeDBBackupManager();
        ReleaseNodeList();
        ResetNodeClassTable();
        UnregisterTestNodeClasses();
        ResetAppGlobals();
        RpsTableTest::TearDown();
    }

    QStringList Events() const
    {
        return Rows(QStringLiteral("SELECT RpsID, EventTypeID FROM EventLog ORDER BY EventID"));
    }

    TShellParts Parts;
    IShellParts* FPrevious = nullptr;
};

TEST_F(StartupShutdownTest, StartsWithEveryDeviceSuspendedAndShutsDownWritingBothEvents)
{
    LoadList({{105, TMonitorType::Abrin, "one-o-five", ""}, {106, TMonitorType::Abrin, "one-o-six", ""}});
    GetRpsList().Clear();

    ASSERT_TRUE(StartupApplication());
    EXPECT_FALSE(ApplicationStartingUp());
    // The missing node tree removes no device.
    ASSERT_EQ(GetRpsList().GetCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(GetRpsList().GetRps(i)->Suspended) << i;
    EXPECT_TRUE(AutoPurgerExists());
    EXPECT_TRUE(DBBackupManagerExists());
    WaitForWriter();
    EXPECT_EQ(Events(), QStringList{"-1|1"});

    ASSERT_TRUE(ShutdownApplication());
    EXPECT_TRUE(GetDBQueuer().ThreadsFinished());
    EXPECT_EQ(Events(), (QStringList{"-1|1", "-1|2"}));
}

// SIGTERM while the warning of a due automatic backup is up: the shutdown closes the warning, and
// no backup starts after it nor any message that would wait for a click.
TEST_F(StartupShutdownTest, ATerminationWhileTheBackupWarningIsUpStartsNoBackup)
{
    LoadList({{105, TMonitorType::Abrin, "one-o-five", ""}});
    GetRpsList().Clear();
    GetAppConfig().SetBackupNextRunTime(EncodeDate(2026, 1, 1));
    ASSERT_TRUE(StartupApplication());
    TDBBackupManager& backups = GetDBBackupManager();
    ASSERT_TRUE(backups.Timer().Enabled());
    TUserMessageRecorder messages;
    int warnings = 0;
    // The warning's modal loop ends with no button's result when the application quits.
    SetBackupWarningHook([&warnings] {
        ++warnings;
        RequestTermination();
        return 0;
    });
    backups.TimerFired();
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(ApplicationShuttingDown());
    EXPECT_EQ(backups.State(), bsIdle);
    EXPECT_FALSE(backups.Timer().Enabled());
    backups.TimerFired();
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(messages.Entries.empty());
    // Only automatic backups count: a start that had to upgrade its database made one of its own.
    EXPECT_TRUE(QDir(FFiles.path()).entryList({QStringLiteral("*.auto.fbk*")}).isEmpty());
    SetBackupWarningHook({});
}

// A database of the installation's first schema: the start-up asks before it upgrades, with the
// upgrade's windows as the program registers them. Cancel leaves the file as it was (no version
// table, the event index in place, no backup made) and the database unavailable.
TEST_F(StartupShutdownTest, CancelAtTheUpgradeQuestionLeavesTheDatabaseUntouched)
{
    SetUpgradeItemFactory(FPreviousFactory);
    LoseConnections();
    ASSERT_TRUE(QFile::remove(FPath));
    MakeTemplateDatabase(FPath);
    GetDBAccess().Reconnect();
    GetDBThreadedAccess().Reconnect();
    GetUIDBThreadedAccess().Reconnect();
    ASSERT_TRUE(GetDBQueuer().IsDatabaseReady());
    const QString backupPattern = QStringLiteral("DataLogv5.*.[fl][bo][kg]");
    const QStringList backups = QDir(FFiles.path()).entryList({backupPattern});
    // As in the program: the main window, with its dictionary, is made before the start-up runs.
    struct TMainWindow : TMultilingualForm {
        TIvDictionary* OwnDictionary() const override { return Dictionary.get(); }
        std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, kFrench);
    } main;
    SetApplicationMainForm(&main);
    RegisterUpgradeWindows();

    QString caption;
    AnswerModal([&caption](QWidget* window) {
        auto* box = qobject_cast<TIvMessageForm*>(window);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        box->Button(TMsgDlgBtn::mbCancel)->click();
    });
    {
        const TModalSafety safety;
        StartupApplication();
    }
    SetUpgradeUserInterface(nullptr);
    SetApplicationMainForm(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Ovidane Upgrade Confirmation"));
    EXPECT_FALSE(GetDBQueuer().IsDatabaseReady());
    EXPECT_EQ(GetDBAccess().LastErrorText(),
              QStringLiteral("Database Upgrader Error. Upgrade cancelled by user. Restart Ovidane to perform upgrade."));
    FreeDBExecutors();
    TTestSession session(FPath);
    session.Transaction.StartTransaction();
    for (const auto& [select, expected] :
         {std::pair{"SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION'", 0},
          std::pair{"SELECT count(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IEVENTLOGID'", 1},
          std::pair{"SELECT count(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'GETLASTDATAID'", 0},
          std::pair{"SELECT count(*) FROM EventLog", 0}}) {
        session.Sql.Close();
        session.Sql.SetSQL(QString::fromLatin1(select));
        session.Sql.ExecQuery();
        EXPECT_EQ(session.Sql.Fields(0).AsInteger(), expected) << select;
    }
    EXPECT_EQ(QDir(FFiles.path()).entryList({backupPattern}), backups);
}

// Writes node-tree files as the node-tree tests do.
struct TNodeFiles : NodeTreeFixture {
    using NodeTreeFixture::NodeFile;
};

class StartupPollingTest : public StartupShutdownTest {
protected:
    void SetUp() override
    {
        StartupShutdownTest::SetUp();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        const TMibSpec& spec = Catalogue.LoadFile(QStringLiteral("Fyrna-TEST-MIB-1"));
        Device = std::make_unique<TDeviceSimulator>(spec);
        SetTestFyrnaData(*Device);
        CreateCommManager(CommTimers.Factory());
        UseRpsListForCallbacks();
        GetCallBackServices().Timers = CommTimers.Factory();
        UseCallBackServerList();
        TTestFyrna::Spec = &spec;
        TTestFyrna::Timers = PollingTimers.Factory();
        for (int variant = 0; variant < 4; ++variant)
            RegisterFyrnaRelease(variant, [] { return std::make_unique<TTestFyrna>(); });
    }
    void TearDown() override
    {
        GetCallBackServerList().StopServers();
        ResetCallBackServerList();
        SetCallBackServers(nullptr);
        ResetRpsList();
        ResetCommManager();
        GetCallBackServices() = {};
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TTestFyrna::Spec = nullptr;
        TTestFyrna::Timers = nullptr;
        FreeMibSpecCatalogue();
        StartupShutdownTest::TearDown();
    }

    // The list file: the Fyrna test model with its comms enabled on the simulator's port, and an
    // Abrin device that no node of the tree names.
    void WriteRpsList()
    {
        TRpsList& list = GetRpsList();
        list.Clear();
        TRps& fyrna = list.AddRps(TRps::CreateNew(105, CreateRpsIdentity(TMonitorType::Fyrna)));
        fyrna.Name = QStringLiteral("Fyrna A");
        fyrna.CommsEnabled = true;
        ASSERT_TRUE(ConnectOverTcp(*Device, *fyrna.CommsSettings));
        list.AddRps(TRps::CreateNew(106, CreateRpsIdentity(TMonitorType::Abrin))).Name = QStringLiteral("Abrin B");
        list.SaveToFile();
        list.Clear();
    }
    // The node-tree file: one map holding the Fyrna device.
    static void WriteNodeTree()
    {
        TempConfigDir::WriteFile(GetAppConfig().GetNodeListFileName(),
                                 TNodeFiles::NodeFile(21, [](const TFileWriter& f) {
                                     f.MapStart(QStringLiteral("Site"), 1, QStringLiteral("site.wav"));
                                     f.W.WriteListBegin();
                                     f.Device(QStringLiteral("Fyrna A"), 105, TMonitorType::Fyrna, 2);
                                     f.W.WriteListEnd();
                                     f.W.WriteListBegin();
                                     f.HotSpot(QStringLiteral("Fyrna A"), 10, 20);
                                     f.W.WriteListEnd();
                                     f.W.WriteListBegin();
                                     f.W.WriteListEnd();
                                 }));
    }

    TTestFyrna* Fyrna() const { return dynamic_cast<TTestFyrna*>(GetRpsList().FindRps(105)); }
    std::string Trail() const
    {
        return (QStringList{Fyrna() ? Fyrna()->StatusText : QStringLiteral("no device")} + Device->Log)
            .join(" | ")
            .toStdString();
    }
    bool WaitFor(const std::function<bool()>& done) { return WaitUntil(done, kEventBoundMs, {&Pty}); }

    TLiveTimers CommTimers;
    TTestTimers PollingTimers;
    TMibSpecCatalogue Catalogue{FixturesPath("interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    TPseudoTerminal Pty;
    TAtModemSim Modem{Pty};
};

TEST_F(StartupPollingTest, StartsFromItsFilesPollsAfterTheSoftStartAndStopsEveryDeviceAtShutdown)
{
    WriteRpsList();
    WriteNodeTree();
    GetCallBackServerList().SetDevices({Pty.SlaveName()});
    ResetCallBackServerList();

    ASSERT_TRUE(StartupApplication());
    // The tree names only the Fyrna device: the other one leaves the list and the Rps table.
    ASSERT_EQ(GetRpsList().GetCount(), 1);
    ASSERT_NE(Fyrna(), nullptr);
    EXPECT_TRUE(Fyrna()->Suspended);
    EXPECT_TRUE(Fyrna()->CommsEnabled);
    EXPECT_EQ(GetCallBackServerList().GetDevices(), QStringList{Pty.SlaveName()});
    EXPECT_FALSE(GetCallBackServerList().Running());
    WaitForWriter();
    // The location is the device node's path in the tree.
    EXPECT_EQ(RpsRows(), QStringList{"105|Fyrna A|\\Site"});
    // Nothing polls before the soft start: the device is neither enabled nor registered, so no poll
    // is on its way.
    EXPECT_FALSE(Fyrna()->Enabled);
    EXPECT_FALSE(Fyrna()->Registered);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Device->Log.isEmpty()) << Trail();

    // The window's first showing arms the soft start: the configured delay of 0 and 100 ms.
    QWidget window;
    TMainWindowShell shell(&window);
    window.show();
    ASSERT_NE(shell.SoftStartTimer(), nullptr);
    EXPECT_EQ(shell.SoftStartTimer()->interval(), 100);
    ASSERT_TRUE(WaitFor([&] { return shell.SoftStartTimer() == nullptr; }));
    ASSERT_TRUE(WaitFor([&] {
        return Fyrna()->Registered && QLatin1String(Fyrna()->Manager().Coordinator.Machine->StateName()) == "TPSIdle";
    })) << Trail();
    EXPECT_FALSE(Fyrna()->Suspended);
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Read %1").arg(kIdentityId))) << Trail();
    EXPECT_EQ(Fyrna()->Manager().Object("rrd-Bus-Voltage").GetIntegerValue(), 532);
    // The callback listener set its modem to answer.
    EXPECT_TRUE(GetCallBackServerList().Running());
    ASSERT_TRUE(WaitFor([&] { return Modem.AutoAnswerRings() > 0; })) << Modem.Commands().join(' ').toStdString();

    ASSERT_TRUE(ShutdownApplication());
    EXPECT_TRUE(Fyrna()->ShuttingDown);
    EXPECT_FALSE(Fyrna()->Enabled);
    ASSERT_TRUE(WaitFor([&] { return !Fyrna()->Stopping; })) << Trail();
    EXPECT_FALSE(GetCallBackServerList().Running());
    EXPECT_TRUE(GetDBQueuer().ThreadsFinished());
    EXPECT_EQ(Events(), (QStringList{"-1|1", "-1|2"}));
}

}  // namespace
}  // namespace ovd::test
