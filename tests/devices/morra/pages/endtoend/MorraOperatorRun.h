#pragma once
// A Morra run as an operator runs it, in the real main window over real node-tree and RPS-list
// files and the real facade on an upgraded embedded database: the Morra tool places the node, its
// comms point at the simulated Morra over loopback TCP, and it polls until its data is valid. The
// main window hosts the real global alarm list and the log views, temperatures read in Fahrenheit,
// and the program can be restarted over the same files, database and simulator.

#include "app/maps/endtoend/SimulatedMapEdit.h"

#include "alarms/AlarmList.h"
#include "app/browser/ViewServices.h"
#include "app/users/CurrentUser.h"
#include "core/TemperatureScale.h"
#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/RpsList.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/pages/MorraNode.h"
#include "mib/MibSpec.h"
#include "simulator/MorraDevice.h"
#include "views/forms/LogViews.h"

#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace ovd::test {

class MorraOperatorRunTest : public SimulatedMapEditTest<TMorra> {
protected:
    void SetUp() override
    {
        SimulatedMapEditTest::SetUp();
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        FreeGlobalAlarmList();
        UseAlarmList();
        Host = std::make_unique<TMainFormAlarmHost>(*Main);
        FPreviousHost = SetAlarmListHost(Host.get());
        FPreviousCounts = SetAlarmCounts(Host.get());
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
        RegisterLogViews();
        // The program's behaviour class reads the tree back at a restart: the root gets one of it.
        GetNodeList().GetRoot()->AlarmBehaviour = TRpsAlarmBehaviour::Create();
        Maximise();
    }
    void TearDown() override
    {
        SimulatedMapEditTest::TearDown();
        FreeGlobalAlarmList();
        SetAlarmListHost(FPreviousHost);
        SetAlarmCounts(FPreviousCounts);
        SetDeviceEventLog(FPreviousEventLog);
        ResetBrowserServices();
        Host.reset();
        ResetTemperatureScale();
    }
    void InstallModels() override
    {
        QFile::copy(BuiltFixturesPath("interfaces/Morra-MIB-5.bin"), GetAppConfig().GetDataPath() + "Morra-MIB-5.bin");
        RegisterMorraModel();
    }
    void RegisterNodeClasses() override { RegisterMorraNode(); }

    // The browser window maximised: pictures show whole pages.
    void Maximise()
    {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(Window->parentWidget()))
            frame->showMaximized();
        else
            Window->showMaximized();
    }

    // An operator with the layout, comms, log-management, control and acknowledge rights places a
    // Morra with its tool and points it at a simulated Morra (filled further by fill before it
    // listens); null unless it registers and its data is valid.
    TMorraNode* PlaceRegistered(const std::function<void()>& fill = {})
    {
        StartEditingAs({ar_EditMapLayout, ar_EditComms, ar_LogManagement, ar_ControlProcesses, ar_AcknowledgeAlarms});
        Browser().SelectNode(GetNodeList().GetRoot());
        TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Morra"));
        auto* node = def ? dynamic_cast<TMorraNode*>(def->Node) : nullptr;
        if (!node || !node->Morra())
            return nullptr;
        Spec = &Fixtures.LoadInterface(TMonitorType::Morra, 5, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(*Spec));
        FillMorraDevice(Device(), *Spec, 5);
        if (fill)
            fill();
        const quint16 port = Device().ListenTcp();
        if (port == 0 || !PointAtSimulator(*node, port))
            return nullptr;
        StopEditingAndSave();
        TMorra& rps = *node->Morra();
        return RunUntil([&] { return rps.IsDataValid(); }) ? node : nullptr;
    }

    // The operator clicks the browser window's tab of that view.
    void ShowView(int view)
    {
        QTabBar& tabs = *Window->BrowserForm().Tabs;
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(view).center());
    }

    // One data poll that has read the real-time values.
    bool Poll(TMorra& rps)
    {
        rps.LastPollTime = 0;
        rps.PollDataNow();
        return RunUntil([&] { return rps.LastPollTime != 0; });
    }
    // Polls until done holds; a poll asked for while another runs is dropped, so it is asked again.
    static bool PollUntil(TMorra& rps, const std::function<bool()>& done, const std::source_location& where = std::source_location::current())
    {
        return RunUntil(done, [&] { rps.PollDataNow(); }, where);
    }
    // The same for uploads read over many polls: the bound counts from the last poll that moved progress.
    static bool PollWhileAdvancing(TMorra& rps, const std::function<std::size_t()>& progress, const std::function<bool()>& done,
                                   const std::source_location& where = std::source_location::current())
    {
        return RunEventsWhileAdvancing(kEventBoundMs, progress, done, [&] { rps.PollDataNow(); }, where);
    }

    // The program restarted; the Morra of that RPS id as read back, or null.
    TMorra* Restart(int rpsId)
    {
        if (!RestartProgram())
            return nullptr;
        Maximise();
        return dynamic_cast<TMorra*>(GetRpsList().FindRps(rpsId));
    }

    // With OVD_RENDER_DIR set, the main window as it shows now.
    void Picture(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/MorraOperatorRun-") + name + QStringLiteral(".png"));
    }

    void Simulate(const QString& line) { SetMorraItem(Device(), *Spec, line); }
    int DataId(const QString& item) const { return Spec->CreateMibObject(item)->GetSpec()->DataId; }
    TDeviceSimulator& Device() const { return *Devices.front(); }
    // The simulator's last 40 log lines.
    QString DeviceLog() const { return Device().Log.mid(std::max<qsizetype>(0, Device().Log.size() - 40)).join(' '); }

    const TMibSpec* Spec = nullptr;
    std::unique_ptr<TMainFormAlarmHost> Host;

private:
    IAlarmListHost* FPreviousHost = nullptr;
    IAlarmCounts* FPreviousCounts = nullptr;
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

}  // namespace ovd::test
