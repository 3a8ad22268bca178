// An alarm storm: N devices lose communications one by one, each raising its "Remote Communications
// Lost" alarm in a batch of its own, with the event loop running after each as it would between
// polls. Once with an alarm view open over all the devices, shown, and once with no view. For
// N = 1,000 and 10,000 (or the sizes given) it prints the main thread's CPU per alarm both ways and
// their ratio; the goal is a view costing at most half as much again, whatever N. Each way runs
// --rounds times, alternating, and the least CPU of each counts (the machine's noise only adds).
// While the alarms arrive, an input event posted to the list before each one is answered once that
// alarm is handled: the slowest answer is printed; the goal is 100 ms.
//
//   AlarmStormBench [--sizes 1000,10000] [--rounds 5]
//
// Exits with 1 when a ratio or an answer is above its goal.

#include "../ScratchConfig.h"
#include "../../fuzz/FuzzRps.h"

#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "core/AppConfig.h"
#include "core/IntList.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "views/AlarmQuery.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/QueryListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <QTextStream>

#include <sys/resource.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace ovd {
namespace {

constexpr double kGoal = 1.5;
constexpr double kAnswerGoalMs = 100;

double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    TRun run;
    run.CpuUsPerAlarm = (ThreadCpuSeconds() - before) * 1e6 / n;
    if (view)
        run.Shown = view->Query().Model().rowCount();
    if (probe) {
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
    int rounds = 5;
    const QStringList args = QCoreApplication::arguments();
    if (const int at = static_cast<int>(args.indexOf(QStringLiteral("--sizes"))); at >= 0 && at + 1 < args.size()) {
        sizes.clear();
        for (const QString& size : args[at + 1].split(QLatin1Char(',')))
            sizes.push_back(std::max(1, size.toInt()));
    }
    if (const int at = static_cast<int>(args.indexOf(QStringLiteral("--rounds"))); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args[at + 1].toInt());

    QTextStream out(stdout);
    out << "| N | no view: main thread CPU/alarm (us) | alarm view open (us) | rows shown | ratio | slowest answer to input (ms) | main-thread CPU in it (ms) |\n"
        << "|---|---|---|---|---|---|---|\n";
    bool met = true;
    for (int n : sizes) {
        TRun bare;
        TRun viewed;
        for (int round = 0; round < rounds; ++round) {
            const TRun b = RunSize(n, false);
            const TRun v = RunSize(n, true);
            if (round == 0 || b.CpuUsPerAlarm < bare.CpuUsPerAlarm)
                bare.CpuUsPerAlarm = b.CpuUsPerAlarm;
            if (round == 0 || v.CpuUsPerAlarm < viewed.CpuUsPerAlarm)
                viewed.CpuUsPerAlarm = v.CpuUsPerAlarm;
            viewed.Shown = round == 0 ? v.Shown : std::min(viewed.Shown, v.Shown);
            if (v.SlowestAnswerMs > viewed.SlowestAnswerMs) {
                viewed.SlowestAnswerMs = v.SlowestAnswerMs;
                viewed.SlowestAnswerCpuMs = v.SlowestAnswerCpuMs;
            }
        }
        const double ratio = viewed.CpuUsPerAlarm / bare.CpuUsPerAlarm;
        met = met && ratio <= kGoal && viewed.Shown == n && viewed.SlowestAnswerMs <= kAnswerGoalMs;
        out << "| " << n << " | " << QString::number(bare.CpuUsPerAlarm, 'f', 1) << " | "
            << QString::number(viewed.CpuUsPerAlarm, 'f', 1) << " | " << viewed.Shown << " | "
            << QString::number(ratio, 'f', 2) << " | " << QString::number(viewed.SlowestAnswerMs, 'f', 1) << " | "
            << QString::number(viewed.SlowestAnswerCpuMs, 'f', 1) << " |\n";
        out.flush();
    }
    out << "goal: ratio at most " << kGoal << " for every N, every answer within " << kAnswerGoalMs << " ms\n";
    return met ? 0 : 1;
}
