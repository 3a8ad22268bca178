#include "app/shell/ShellParts.h"

#include "app/model/NodeList.h"
#include "comms/CallBackServerList.h"
#include "core/AppConfig.h"
#include "db/DBBackup.h"
#include "db/facade/DBQueuer.h"
#include "db/purge/AutoPurger.h"
#include "devices/framework/RpsList.h"
#include "devices/traps/TrapReceiver.h"
#include "platform/HeapWarmer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ovd {
namespace {

ICallBackServers* CallBackServers = nullptr;
IAlarmNotifierShell* AlarmNotifier = nullptr;
IShellMainWindow* MainWindow = nullptr;

template <typename T>
T* Exchange(T*& slot, T* value)
{
    T* previous = slot;
    slot = value;
    return previous;
}

}  // namespace

ICallBackServers* SetCallBackServers(ICallBackServers* servers)
{
    return Exchange(CallBackServers, servers);
}

void UseCallBackServerList()
{
    class TCallBackServers : public ICallBackServers {
    public:
        void Load() override { GetCallBackServerList().Load(); }
        void StartServers() override { GetCallBackServerList().StartServers(); }
        void StopServers() override { GetCallBackServerList().StopServers(); }
    };
    static TCallBackServers servers;
    SetCallBackServers(&servers);
}

IAlarmNotifierShell* SetAlarmNotifierShell(IAlarmNotifierShell* notifier)
{
    return Exchange(AlarmNotifier, notifier);
}

IAlarmNotifierShell* GetAlarmNotifierShell()
{
    return AlarmNotifier;
}

IShellMainWindow* SetShellMainWindow(IShellMainWindow* window)
{
    return Exchange(MainWindow, window);
}

TShellParts::TShellParts() = default;

TShellParts::~TShellParts() = default;

void TShellParts::OpenDatabase()
{
    // The RPS list's objects take some 50 times its file's size of heap, the node tree's some 35
    // times its file's (a margin here): faulted in on the warmer's thread just ahead of their load,
    // not one page at a time as they load. Made before the database's thread starts: the heap's
    // growth changes the allocator's settings for a moment, which another thread's allocations
    // would take for their own.
    constexpr qint64 kHeapPerListByte = 64;
    constexpr qint64 kHeapPerTreeByte = 36;
    const TAppConfig& config = GetAppConfig();
    FHeapWarmer = std::make_unique<THeapWarmer>(
        static_cast<std::size_t>(QFileInfo(config.GetRpsListFileName()).size() * kHeapPerListByte
                                 + QFileInfo(config.GetNodeListFileName()).size() * kHeapPerTreeByte));
    // The engine's first attachment, most of the open, goes on on another thread while the RPS list
    // and the node tree load: they do not need the database, and whatever of them asks for it, or the
    // RPS table's check at the latest, finds it open and upgraded. It starts once the warmer's pass
    // is over: the engine maps and unmaps hundreds of times as it loads its libraries, each waiting
    // for the warmer's current fault, which slowed the warmer until the load overtook it.
    BeginDatabaseOpen([passed = FHeapWarmer->Passed()] {
        if (passed.valid())
            passed.wait();
    });
}

void TShellParts::LoadRpsList()
{
    GetRpsList().LoadFromFile();
}

void TShellParts::UpdateNextRpsId()
{
    GetRpsList().UpdateNextRpsId();
}

void TShellParts::LoadNodeTree()
{
    GetNodeList().RemoveUnreferencedRps();
}

void TShellParts::CheckRpsTable()
{
    GetDBQueuer().CheckRpsList();
}

void TShellParts::LoadCallBackDevices()
{
    if (CallBackServers)
        CallBackServers->Load();
}

void TShellParts::LogApplicationStartup()
{
    GetDBQueuer().LogApplicationStartup(QString());
}

void TShellParts::MarkAllSuspended()
{
    GetRpsList().MarkAllSuspended();
}

void TShellParts::StartAutoPurger()
{
    GetAutoPurger().Start();
}

void TShellParts::StartBackupSchedule()
{
    GetDBBackupManager();
}

void TShellParts::StartCallBackServers()
{
    if (CallBackServers)
        CallBackServers->StartServers();
}

void TShellParts::StopCallBackServers()
{
    if (CallBackServers)
        CallBackServers->StopServers();
}

void TShellParts::ResumeAllComms()
{
    GetRpsList().ResumeAllComms();
}

void TShellParts::SuspendAllComms()
{
    GetRpsList().SuspendAllComms();
}

void TShellParts::ResumeTrapReceiver()
{
    GetTrapReceiver().Resume();
}

void TShellParts::FreeTrapReceiver()
{
    ovd::FreeTrapReceiver();
}

void TShellParts::LogCommsSuspended()
{
    GetDBQueuer().LogCommsSuspended();
}

void TShellParts::LogCommsResumed()
{
    GetDBQueuer().LogCommsResumed();
}

void TShellParts::LogSleepState(bool entering)
{
    GetDBQueuer().LogSleepState(entering);
}

void TShellParts::HideMainWindow()
{
    if (MainWindow)
        MainWindow->HideMainWindow();
}

void TShellParts::ShutdownAlarmNotifier()
{
    if (AlarmNotifier)
        AlarmNotifier->Shutdown();
}

void TShellParts::ShutdownAllRps()
{
    GetRpsList().ShutdownAll();
}

void TShellParts::StopAutoPurger()
{
    if (AutoPurgerExists())
        GetAutoPurger().Stop();
}

void TShellParts::StopBackupSchedule()
{
    if (DBBackupManagerExists())
        GetDBBackupManager().Stop();
}

void TShellParts::LogApplicationShutdown()
{
    GetDBQueuer().LogApplicationShutdown(QString());
}

int TShellParts::WriterQueueCount()
{
    // Asked of the facade, which makes no writer when data logging is off.
    return GetDBQueuer().GetWriterQueueCount();
}

void TShellParts::ShowCloseForm()
{
    if (MainWindow)
        MainWindow->ShowCloseForm();
    else
        StopDatabaseThreadsAndWait();
}

void TShellParts::StopDatabaseThreadsAndWait()
{
    GetDBQueuer().StopThreadsAndWait();
}

void TShellParts::TerminateApplication()
{
    QCoreApplication::quit();
}

bool TShellParts::CommsSuspended() const
{
    return GetAppConfig().GetCommsSuspended();
}

void TShellParts::SetCommsSuspended(bool value)
{
    GetAppConfig().SetCommsSuspended(value);
}

bool TShellParts::TrapDirectedPolling() const
{
    return GetAppConfig().GetTrapDirectedPolling();
}

}  // namespace ovd
