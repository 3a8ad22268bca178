#pragma once
// Devices of one model placed on a map in the real main window and polling simulated controllers
// over loopback TCP: the real comm manager on live timers, the polling engine's timers the test's,
// the devices' serial numbers registered in the database; and the browser tree as captions.

#include "app/maps/endtoend/MainWindowMapEdit.h"
#include "polling/PollingWorld.h"

#include "app/browser/ModalAnswer.h"
#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "comms/transactions/HestaTransaction.h"
#include "devices/framework/SimulatorLine.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"
#include "simulator/FixtureInterfaces.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>

#include <initializer_list>

namespace ovd::test {

// TModel: the device class whose services the test sets (SetNextServices).
template <class TModel>
class SimulatedMapEditTest : public MainWindowMapEditTest {
protected:
    void SetUp() override
    {
        MainWindowMapEditTest::SetUp();
        // A catalogue left by an earlier test reads another test's (removed) data directory.
        FreeMibSpecCatalogue();
        InstallModels();
        FPreviousStore = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
        CreateCommManager(CommTimers.Factory());
        TModel::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
    }
    void TearDown() override
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            GetRpsList().GetRps(i)->DisableComms();
        // A test that stopped while editing leaves without saving rather than waiting on the question.
        if (Editing) {
            AnswerNextModal(QStringLiteral("No"));
            Main->SetEditLayoutMode(false);
        }
        CloseWindows();
        ResetRpsList();
        ResetCommManagerLoggingOff();
        Devices.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetRegisteredSerialStore(FPreviousStore);
        TModel::SetNextServices(std::nullopt);
        FreeMibSpecCatalogue();
        MainWindowMapEditTest::TearDown();
    }
    // The models' interface files into the data directory, and their device classes.
    virtual void InstallModels() = 0;

    // The node's properties point its device at a simulator listening on that loopback port, with
    // comms on, as the properties dialog stores them; false when the node refuses them.
    static bool PointAtSimulator(TRpsRootNode& node, quint16 port, TCommProtocol protocol = cpTarselP)
    {
        std::unique_ptr<TRpsNodeProperties> props = node.GetProperties();
        if (!props || !props->RpsProperties)
            return false;
        props->RpsProperties->CommsEnabled = true;
        TCommsSettingsProperties& comms = props->RpsProperties->CommsSettings;
        comms.LinkType = ltEthernet;
        comms.Protocol = protocol;
        comms.Address = QStringLiteral("1");
        comms.IpHost = QStringLiteral("127.0.0.1");
        comms.IpPort = QString::number(port);
        if (!node.ValidateProperties(*props))
            return false;
        node.SetProperties(*props);
        return true;
    }

    // The captions below item as the tree shows them, children after a dash.
    static QStringList ItemTree(const QTreeWidgetItem& item, const QString& indent = {})
    {
        QStringList texts;
        for (int i = 0; i < item.childCount(); ++i) {
            texts << indent + item.child(i)->text(0);
            texts += ItemTree(*item.child(i), indent + QStringLiteral("- "));
        }
        return texts;
    }
    static QStringList NodeTree(const TNode& node, const QString& indent = {})
    {
        QStringList texts;
        for (int i = 0; i < node.GetChildCount(); ++i) {
            texts << indent + node.GetChild(i)->Caption;
            texts += NodeTree(*node.GetChild(i), indent + QStringLiteral("- "));
        }
        return texts;
    }

    // The configuration lock's state reads of these models (the Hesta family's transaction) wait on
    // the test's live timers rather than the real delay.
    void LockStateOnTestTimers(std::initializer_list<TMonitorType> models)
    {
        for (TMonitorType model : models) {
            GetCommManager().RegisterTransaction<THestaTransaction>(model, [this](TProtocol& app, TConnection& link) {
                return std::make_unique<THestaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
            });
        }
    }
    // Runs the program until the condition holds, as RunUntil does, with the wait after a write to a
    // controller's database cut short (LockStateOnTestTimers): the program reads the database's
    // state again only after that delay (five seconds), and the simulator has committed at once.
    bool RunUntilWritten(const std::function<bool()>& done, const std::source_location& where = std::source_location::current())
    {
        const int stateDelay = GetAppConfig().GetFyrnaDatabaseStatePollDelay();
        return RunUntil(done, [&] { CommTimers.FireOne(stateDelay); }, where);
    }

    // The operator types text over the edit's value and presses Return; false when the main window
    // does not become active.
    bool TypeInto(QLineEdit& edit, const QString& text)
    {
        Main->activateWindow();
        if (!QTest::qWaitForWindowActive(Main.get()))
            return false;
        edit.setFocus(Qt::MouseFocusReason);
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
        return true;
    }
    // The current user becomes "Operator" with these rights (map editing among them), and Browser >
    // Edit Layout is chosen.
    void StartEditingAs(std::initializer_list<TUserAccessRights> rights)
    {
        auto user = std::make_unique<TUser>(Main->CurrentUser());
        user->SetUserId(QStringLiteral("Operator"));
        for (TUserAccessRights right : rights)
            user->SetRight(right, true);
        Main->SetCurrentUser(std::move(user));
        Main->SetEditLayoutMode(true);
        Editing = true;
    }
    // Map editing is left from the root map, the layout saved as the question offers.
    void StopEditingAndSave()
    {
        Browser().SelectNode(GetNodeList().GetRoot());
        AnswerNextModal(QStringLiteral("Yes"));
        Main->SetEditLayoutMode(false);
        Editing = false;
    }

    // The program closes (its devices shut down, its windows close) and starts again over the same
    // files and database: the RPS list and the node tree read back, comms resumed, a browser window
    // opened. False when the node tree does not read back.
    bool RestartProgram()
    {
        GetRpsList().FlushSave();
        GetRpsList().ShutdownAll();
        GetRpsList().WaitForPollingToStop();
        CloseWindows();
        WaitForWriter();
        ReleaseNodeList();
        ResetRpsList();
        GetRpsList().LoadFromFile();
        if (GetNodeList().LoadFailed())
            return false;
        Window = TMDIContainerForm::Create(*Main);
        GetRpsList().ResumeAllComms();
        return true;
    }
    // The simulator's log: the configuration lock opened, the item written, the lock updated.
    static bool WrittenInTheLock(const QStringList& log, int dataId)
    {
        const qsizetype open = log.indexOf(QStringLiteral("Open"));
        const qsizetype written = log.indexOf(QStringLiteral("Write %1").arg(dataId));
        return open >= 0 && open < written && written < log.indexOf(QStringLiteral("Update"), open);
    }

    TFixtureInterfaces Fixtures;
    TLiveTimers CommTimers;
    TTestTimers Timers;
    std::vector<std::unique_ptr<TDeviceSimulator>> Devices;
    // Map editing is on.
    bool Editing = false;

private:
    IRegisteredSerialStore* FPreviousStore = nullptr;
};

}  // namespace ovd::test
