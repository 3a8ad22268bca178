// An alarm storm: N devices lose communications one by one, each raising its "Remote Communications
// Lost" alarm in a batch of its own, with the event loop running after each as it would between
// polls. Once with an alarm view open over all the devices, shown, and once with no view. For
// N = 1,000 and 10,000 (or the sizes given) it prints the main thread's CPU per alarm both ways and
// their ratio; the goal is a view costing at most half as much again, whatever N.
// The two ways run in pairs in this one process, --rounds pairs after one not counted (the first
// storm of a process pays for caches that later ones find made), the pair's order turned each round
// so that a load that drifts falls on both alike. Each pair gives a ratio, and the figures are the
// medians: of each way's CPU, and of the pairs' ratios, which decides. The main thread's own CPU,
// not wall time: a neighbour's load is not ours. A storm of 1,000 is over in a few tens of
// milliseconds, where one preemption or one cold cache moves a pair's ratio by half: it runs 21
// pairs unless told, the larger storms 9. The pairs' spread is printed beside the median: the
// middle half of the ratios, and the least and the most.
// The configuration is one written long before, as a running program's is: the scratch file the
// bench writes would otherwise count as freshly changed for two seconds and be read and parsed again
// at every alarm, a cost of the bench's own making that no program meets, and which stopped part-way
// through a storm whenever the storm outlasted those two seconds.
// While the alarms arrive, an input event posted to the list before each one is answered once that
// alarm is handled: the slowest answer is printed; the goal is 100 ms. With no view the same events
// go to a plain widget, so that both ways pay for them.
//
//   AlarmStormBench [--sizes 1000,10000] [--rounds N]
//
// Exits with 1 when a ratio or an answer is above its goal.

#include "../ScratchConfig.h"
#include "../../fuzz/FuzzRps.h"

#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "core/AppConfig.h"
#include "core/AppIniFile.h"
#include "core/IntList.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "views/AlarmQuery.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/QueryListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace ovd {
namespace {

constexpr double kGoal = 1.5;
constexpr double kAnswerGoalMs = 100;

// The main thread's own processor time, to the nanosecond the scheduler counts.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The value below which the share q of the values lie, between the two nearest when it falls
// between them: q = 0.5 is the median.
double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

double Median(const std::vector<double>& values)
{
    return Quantile(values, 0.5);
}

// Pairs a storm of n runs unless told.
int DefaultRounds(int n)
{
    return n <= 2000 ? 21 : 9;
}

using TStormRps = fuzz::TAlarmedFuzzRps;

struct TRun {
    double CpuUsPerAlarm = 0;
    int Shown = -1;
    double SlowestAnswerMs = 0;
    double SlowestAnswerCpuMs = 0;
};

// Times the answer to input events posted to a widget: from the post to the widget's receiving it.
class TInputProbe : public QObject {
public:
    explicit TInputProbe(QWidget& target) : FTarget(target)
    {
        FTarget.installEventFilter(this);
        FClock.start();
    }
    void Post()
    {
        if (FPostedAt >= 0)
            return;
        FPostedAt = FClock.nsecsElapsed();
        FPostedCpu = ThreadCpuSeconds();
        QCoreApplication::postEvent(&FTarget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier));
    }
    double SlowestMs = 0;
    // The main thread's own CPU while the slowest answer waited: far below its wall time, the wait
    // was the machine's (other processes), not ours.
    double SlowestCpuMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == &FTarget && e->type() == QEvent::KeyRelease && FPostedAt >= 0) {
            const double ms = static_cast<double>(FClock.nsecsElapsed() - FPostedAt) / 1e6;
            if (ms > SlowestMs) {
                SlowestMs = ms;
                SlowestCpuMs = (ThreadCpuSeconds() - FPostedCpu) * 1e3;
            }
            FPostedAt = -1;
        }
        return false;
    }

private:
    QWidget& FTarget;
    QElapsedTimer FClock;
    qint64 FPostedAt = -1;
    double FPostedCpu = 0;
};

TRun RunSize(int n, bool withView)
{
    QTemporaryDir dir;
    bench::UseScratchConfig(dir);
    FreeGlobalAlarmList();
    UseAlarmList();
    TRpsList& list = GetRpsList();
    std::vector<TStormRps*> devices;
    TIntList ids;
    for (int i = 0; i < n; ++i) {
        auto rps = std::make_unique<TStormRps>(100 + i);
        devices.push_back(rps.get());
        ids.Add(rps->RpsId);
        list.AddRps(std::move(rps));
    }
    std::vector<std::unique_ptr<TRemoteCommsAlarm>> comms;
    for (TStormRps* rps : devices)
        comms.push_back(std::make_unique<TRemoteCommsAlarm>(*rps, *rps->Alarms));

    QWidget panel;
    std::unique_ptr<TAlarmForm> view;
    std::unique_ptr<TInputProbe> probe;
    if (withView) {
        panel.resize(1000, 600);
        view = std::make_unique<TAlarmForm>(nullptr, &panel);
        view->SetRpsIds(ids);
        view->ReloadAlarms();
        panel.show();
        // Shown, exposed, laid out (on a zero timer) and painted before the storm, as an open view is.
        for (int pass = 0; pass < 100 && !(panel.windowHandle() && panel.windowHandle()->isExposed()); ++pass) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
        probe = std::make_unique<TInputProbe>(*view->AlarmLV);
    } else {
        // The same input events, to a widget of no view: their cost is not the view's.
        probe = std::make_unique<TInputProbe>(panel);
    }

    const int failures = std::max(1, GetAppConfig().GetCommsLostAlarmThreshold());
    const double before = ThreadCpuSeconds();
    for (const auto& device : comms) {
        if (probe)
            probe->Post();
        for (int i = 0; i < failures; ++i)
            device->CommsFailed(QStringLiteral("no reply"));
        QCoreApplication::processEvents();
    }
    // What the storm leaves for the next frames (a deferred fit, the page's paint) is the view's
    // cost too: both sides run their event loop for more than two of the list's frames before the
    // clock is read. The loop sleeps while it waits.
    QEventLoop settle;
    QTimer::singleShot(2 * TFramePacer::kFrameMs + 50, &settle, &QEventLoop::quit);
    settle.exec();
    TRun run;
    run.CpuUsPerAlarm = (ThreadCpuSeconds() - before) * 1e6 / n;
    if (view)
        run.Shown = view->Query().Model().rowCount();
    if (view) {
        run.SlowestAnswerMs = probe->SlowestMs;
        run.SlowestAnswerCpuMs = probe->SlowestCpuMs;
    }

    probe.reset();
    view.reset();
    comms.clear();
    for (TStormRps* rps : devices)
        rps->Alarms.reset();
    ResetRpsList();
    FreeGlobalAlarmList();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

}  // namespace
}  // namespace ovd

int main(int argc, char** argv)
{
    using namespace ovd;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes{1000, 10000};
    int rounds = 0;
    const QStringList args = QCoreApplication::arguments();
    if (const int at = static_cast<int>(args.indexOf(QStringLiteral("--sizes"))); at >= 0 && at + 1 < args.size()) {
        sizes.clear();
        for (const QString& size : args[at + 1].split(QLatin1Char(',')))
            sizes.push_back(std::max(1, size.toInt()));
    }
    if (const int at = static_cast<int>(args.indexOf(QStringLiteral("--rounds"))); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args[at + 1].toInt());

    // Every file the bench writes counts as written a minute before.
    TAppIniFile::SetClock([] { return static_cast<std::int64_t>(std::time(nullptr)) + 60; });

    QTextStream out(stdout);
    out << "| N | pairs | no view: main thread CPU/alarm (us) | alarm view open (us) | rows shown | ratio (median of the "
           "pairs') | pairs' ratios: middle half (least-most) | slowest answer to input (ms) | main-thread CPU in it (ms) |\n"
        << "|---|---|---|---|---|---|---|---|---|\n";
    bool met = true;
    for (int n : sizes) {
        std::vector<double> bare;
        std::vector<double> viewed;
        std::vector<double> ratios;
        int shown = n;
        TRun slowest;
        const int pairs = rounds > 0 ? rounds : DefaultRounds(n);
        for (int round = -1; round < pairs; ++round) {
            // Round -1 warms up and is not counted.
            const bool viewFirst = round % 2 != 0;
            TRun b;
            TRun v;
            if (viewFirst) {
                v = RunSize(n, true);
                b = RunSize(n, false);
            } else {
                b = RunSize(n, false);
                v = RunSize(n, true);
            }
            if (round < 0)
                continue;
            bare.push_back(b.CpuUsPerAlarm);
            viewed.push_back(v.CpuUsPerAlarm);
            ratios.push_back(v.CpuUsPerAlarm / b.CpuUsPerAlarm);
            shown = std::min(shown, v.Shown);
            if (v.SlowestAnswerMs > slowest.SlowestAnswerMs)
                slowest = v;
        }
        const double ratio = Median(ratios);
        met = met && ratio <= kGoal && shown == n && slowest.SlowestAnswerMs <= kAnswerGoalMs;
        out << "| " << n << " | " << pairs << " | " << QString::number(Median(bare), 'f', 1) << " | "
            << QString::number(Median(viewed), 'f', 1) << " | " << shown << " | " << QString::number(ratio, 'f', 2)
            << " | " << QString::number(Quantile(ratios, 0.25), 'f', 2) << "-" << QString::number(Quantile(ratios, 0.75), 'f', 2)
            << " (" << QString::number(*std::min_element(ratios.begin(), ratios.end()), 'f', 2) << "-"
            << QString::number(*std::max_element(ratios.begin(), ratios.end()), 'f', 2) << ") | "
            << QString::number(slowest.SlowestAnswerMs, 'f', 1) << " | "
            << QString::number(slowest.SlowestAnswerCpuMs, 'f', 1) << " |\n";
        out.flush();
    }
    out << "goal: ratio at most " << kGoal << " for every N, every answer within " << kAnswerGoalMs << " ms\n";
    return met ? 0 : 1;
}
