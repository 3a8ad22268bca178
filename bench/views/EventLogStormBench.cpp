// A plant's storm with the event log open: the all-events view over the plant's log of a million
// events (PlantEventLog.h), its 10,000 RPSs and the program's own events in its filter, read to its
// end; then the RPSs lose communications one by one, each raising its "Remote Communications Lost"
// alarm in a batch of its own with the event loop running after each, as polls raise them. The
// alarms' events go through the program's event-log writer; its "event log changed" message asks
// the view for its new rows, as the main window does. A thread of its own, on an attachment of its
// own, notes when each event is stored (committed); the view, when it shows it (the row in its
// list). Printed: how many of the storm's events were shown, and the longest, the 99th percentile
// and the median of their waits from stored to shown (goal: every event shown within 5 s).
//
//   EventLogStormBench [--rebuild] [--devices N]
//
// The storm's events are deleted again at the end, so that every run finds the same log. Exits
// with 1 when an event was not shown or waited longer than the goal.

#include "../../fuzz/FuzzRps.h"
#include "PlantEventLog.h"
#include "RawEventCursor.h"
#include "ViewBenchFigures.h"

#include "alarms/AlarmList.h"
#include "app/browser/ViewServices.h"
#include "core/AppConfig.h"
#include "db/DBThreadedAccess.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "platform/Messages.h"
#include "platform/WindowHandle.h"
#include "views/EventLogQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ovd {
namespace {

constexpr double kGoalMs = 5000;
// Waiting for the last events ends when no new one was shown for this long.
constexpr qint64 kStandStillMs = 60000;

using bench::Ms;
using bench::Out;

// The main window as the facade knows it: the writer's "event log changed" asks the view for its
// new rows, as the main window asks its event-log views.
class TStormMainWindow : public TMessageWindow, public IDBMainWindow {
public:
    explicit TStormMainWindow(TDataQuery& view) : FView(view), FPrevious(SetDBMainWindow(this)) {}
    ~TStormMainWindow() override { SetDBMainWindow(FPrevious); }
    HWND MainWindowHandle() const override { return FHandle.Get(); }
    void SendToBrowsers(unsigned) override {}

protected:
    void HandleMessage(TMessage& message) override
    {
        if (message.Msg == WM_EVENT_LOG_CHANGED)
            FView.FetchNewRecords();
    }

private:
    TDataQuery& FView;
    TWindowHandle FHandle{this};
    IDBMainWindow* FPrevious;
};

// Notes when each event above the first id is stored: every few milliseconds, on an attachment of
// its own, the events committed since the last look.
class TStoredEvents {
public:
    TStoredEvents(const QElapsedTimer& clock, int above) : FClock(clock), FLast(above)
    {
        FThread = std::thread([this] { Run(); });
    }
    ~TStoredEvents()
    {
        FStop = true;
        FThread.join();
    }
    std::unordered_map<int, double> Taken()
    {
        std::lock_guard guard(FLock);
        return FStoredAt;
    }

private:
    void Run()
    {
        bench::TRawEventCursor cursor(bench::PlantDatabasePath(), bench::kUser, bench::kPassword);
        while (!FStop) {
            std::vector<int> ids;
            cursor.Select(QStringLiteral("SELECT EventID FROM EventLog WHERE EventID > %1").arg(FLast).toLatin1(), -1,
                          [&ids](const bench::TRawEventCursor::TRow& row) { ids.push_back(row.Integer(0)); });
            const double now = Ms(FClock);
            {
                std::lock_guard guard(FLock);
                for (int id : ids)
                    FStoredAt.emplace(id, now);
            }
            for (int id : ids)
                FLast = std::max(FLast, id);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const QElapsedTimer& FClock;
    int FLast;
    std::atomic<bool> FStop = false;
    std::mutex FLock;
    std::unordered_map<int, double> FStoredAt;
    std::thread FThread;
};

int LastEventId()
{
    bench::TRawEventCursor cursor(bench::PlantDatabasePath(), bench::kUser, bench::kPassword);
    int last = 0;
    cursor.Select("SELECT MAX(EventID) FROM EventLog", 1, [&last](const bench::TRawEventCursor::TRow& row) { last = row.Integer(0); });
    return last;
}

int Run(int devices)
{
    const QString path = bench::PlantDatabasePath();
    bench::UseDatabase(QFileInfo(path).absolutePath(), path);
    if (!GetDBQueuer().IsDatabaseReady()) {
        Out() << "The database is not ready" << Qt::endl;
        return 1;
    }
    TDataQuery::BuildLookupOrders();
    FreeGlobalAlarmList();
    UseAlarmList();
    std::vector<fuzz::TAlarmedFuzzRps*> plant = bench::ListPlantDevices();
    const int base = LastEventId();

    // The view over the whole plant, read to its end.
    const TIntList ids = bench::PlantViewIds();
    TAllEventsQuery query;
    query.SetRpsIds(&ids);
    query.Restriction->Kind = 0;
    query.SetDefaultSort();
    QTableView view;
    view.setModel(&query.Model());
    view.resize(900, 700);
    view.show();
    QElapsedTimer clock;
    clock.start();
    query.Refresh();
    while (query.PendingCount > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Out() << "The view read " << query.Model().rowCount() << " events in " << QString::number(Ms(clock) / 1000, 'f', 1)
          << " s (load " << bench::LoadAverage() << ")" << Qt::endl;

    TStormMainWindow main(query);
    std::vector<std::unique_ptr<TRemoteCommsAlarm>> comms;
    for (int i = 0; i < devices; ++i)
        comms.push_back(std::make_unique<TRemoteCommsAlarm>(*plant[std::size_t(i)], *plant[std::size_t(i)]->Alarms));

    // When each row of the storm reached the view's list.
    std::unordered_map<int, double> shownAt;
    std::uint32_t seen = query.Rows->End();
    const auto noteShown = [&] {
        for (; seen < query.Rows->End(); ++seen) {
            if (!query.Rows->Holds(seen))
                continue;
            const int id = static_cast<const TEventLogRec&>(*query.Rows->Row(seen)).EventId;
            if (id > base)
                shownAt.emplace(id, Ms(clock));
        }
    };
    clock.restart();
    TStoredEvents stored(clock, base);
    const int failures = std::max(1, GetAppConfig().GetCommsLostAlarmThreshold());
    for (const auto& device : comms) {
        for (int i = 0; i < failures; ++i)
            device->CommsFailed(QStringLiteral("no reply"));
        QCoreApplication::processEvents();
        noteShown();
    }
    const double raised = Ms(clock);
    // Until every event is shown, or none more comes for a long while.
    double lastShown = Ms(clock);
    while (int(shownAt.size()) < devices && Ms(clock) - lastShown < kStandStillMs) {
        const std::size_t before = shownAt.size();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        noteShown();
        if (shownAt.size() > before)
            lastShown = Ms(clock);
    }
    const std::unordered_map<int, double> storedAt = stored.Taken();

    std::vector<double> waits;
    int unseen = 0;
    for (const auto& [id, at] : storedAt) {
        const auto shown = shownAt.find(id);
        if (shown == shownAt.end())
            ++unseen;
        else
            waits.push_back(std::max(0.0, shown->second - at));
    }
    std::sort(waits.begin(), waits.end());
    const auto at = [&waits](double share) {
        return waits.empty() ? 0.0 : waits[std::min(waits.size() - 1, std::size_t(share * double(waits.size())))];
    };
    const double longest = waits.empty() ? 0 : waits.back();
    Out() << devices << " RPSs lost communications in " << QString::number(raised / 1000, 'f', 1) << " s; "
          << storedAt.size() << " events stored, " << shownAt.size() << " shown, " << unseen << " stored and not shown"
          << Qt::endl;
    Out() << "Wait from stored to shown: longest " << QString::number(longest, 'f', 0) << " ms, 99th percentile "
          << QString::number(at(0.99), 'f', 0) << " ms, median " << QString::number(at(0.5), 'f', 0) << " ms (goal: every event within "
          << kGoalMs / 1000 << " s; load " << bench::LoadAverage() << ")" << Qt::endl;

    // The log as it was.
    comms.clear();
    FreeGlobalAlarmList();
    while (!GetDBThreadedAccess().IsDrained())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    {
        bench::TRawEventCursor cursor(path, bench::kUser, bench::kPassword);
        cursor.Exec(QStringLiteral("DELETE FROM EventLog WHERE EventID > %1").arg(base).toLatin1());
    }
    view.setModel(nullptr);
    query.CancelReads();
    bench::WaitForReader();
    FreeDBQueuer();
    FreeDBExecutors();
    const bool met = unseen == 0 && int(shownAt.size()) == devices && longest <= kGoalMs;
    return met ? 0 : 1;
}

}  // namespace
}  // namespace ovd

int main(int argc, char** argv)
{
    using namespace ovd;
    const bench::TViewBenchArgs args = bench::ReadViewBenchArgs(argc, argv);
    QApplication app(argc, argv);
    int devices = bench::kPlantDevices;
    const QStringList list = QCoreApplication::arguments();
    if (const int at = static_cast<int>(list.indexOf(QStringLiteral("--devices"))); at >= 0 && at + 1 < list.size())
        devices = std::clamp(list[at + 1].toInt(), 1, bench::kPlantDevices);
    QTemporaryDir lockDir;
    qputenv("FIREBIRD_LOCK", lockDir.path().toLocal8Bit());
    if ((args.Rebuild || !QFile::exists(bench::PlantDatabasePath())) && !bench::MakePlantDatabase())
        return 1;
    return Run(devices);
}
