// The memory a Morra's upload holds while it catches up a burst: a simulated unit (the device
// simulator as a process of its own, so that only the program's side is measured) whose event log
// and three strings' yearly logs each get 5,000 new records at once, uploaded by the real uploaders
// through the real facade into an embedded database. The program's resident memory is read when it
// is idle with the unit registered and its logs stored, then its peak while the burst is uploaded
// (the kernel's high-water mark, reset at the start of the burst); the heap in use is sampled beside
// it. The goal: the peak within 50 MB of the idle program. Every record of the burst must be stored.
//
//   MorraBurstBench [--gtest_filter=...]    (OVD_MORRA_BURST=N for another burst than 5,000)
//
// Runs as a test program over the end-to-end fixtures of the Morra's tests; prints the figures and
// fails when the peak is over the goal or a record is missing.

#include "devices/mini/MiniModelEndToEnd.h"

#include "db/DBQueueItem.h"
#include "db/DBThreadedAccess.h"
#include "db/facade/DBQueuer.h"
#include "devices/morra/MorraLogElements.h"
#include "devices/morra/MorraLogUploader.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "TestPaths.h"
#include "../ProcessMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <atomic>
#include <functional>
#include <future>
#include <chrono>
#include <malloc.h>
#include <thread>

namespace ovd::test {
namespace {

constexpr double kGoalMb = 50.0;
constexpr int kStrings = 3;
constexpr auto kSampleEvery = std::chrono::milliseconds(10);

int Burst()
{
    bool ok = false;
    const int burst = qEnvironmentVariableIntValue("OVD_MORRA_BURST", &ok);
    return ok && burst > 0 ? burst : 5000;
}

double HeapMb()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Samples the heap in use on a thread of its own until stopped; its highest figure.
class THeapSampler {
public:
    THeapSampler()
        : FThread([this] {
              while (!FStop) {
                  const double heap = HeapMb();
                  double peak = FPeak.load();
                  while (heap > peak && !FPeak.compare_exchange_weak(peak, heap)) {
                  }
                  std::this_thread::sleep_for(kSampleEvery);
              }
          })
    {
    }
    ~THeapSampler() { Stop(); }
    double Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        return FPeak;
    }

private:
    std::atomic<bool> FStop = false;
    std::atomic<double> FPeak = 0;
    std::thread FThread;
};

// The simulator serving two Morras (the second only keeps it from logging every request); the
// first's port.
class TSimulatorProcess {
public:
    TSimulatorProcess()
    {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(ServeDeviceProgram(), {QStringLiteral("--model=Morra"), QStringLiteral("--count=2"),
                                              QStringLiteral("--grow=0"),
                                              QStringLiteral("--interfaces=") + BuiltFixturesPath("interfaces")});
        const QByteArray line = ReadProcessLine(FProcess, 60000);
        const qsizetype colon = line.lastIndexOf(':');
        if (line.contains("listening") && colon >= 0)
            Port = static_cast<quint16>(line.mid(colon + 1).toUInt());
        ReadProcessLine(FProcess, 60000);
    }
    ~TSimulatorProcess()
    {
        FProcess.closeWriteChannel();
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
    }
    // Each of the units' logs gets that many records more.
    bool AddRecords(int records)
    {
        FProcess.write(QStringLiteral("logs %1\n").arg(records).toLatin1());
        return ReadProcessLine(FProcess, 60000).startsWith("Added");
    }

    quint16 Port = 0;

private:
    QProcess FProcess;
};

// Holds the writer thread until released: the database slower than the unit, as a loaded disk or
// a writer behind a thousand units' logs leaves it.
class TWriterHold : public TDBQIWriter {
public:
    explicit TWriterHold(std::shared_future<void> release) : FRelease(std::move(release)) {}

protected:
    void DoQuery(TIBSQL&) override { FRelease.wait_for(std::chrono::minutes(10)); }

private:
    std::shared_future<void> FRelease;
};

class MorraBurstBench : public MiniModelEndToEnd<TMorra> {
protected:
    MorraBurstBench() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), true) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Morra-MIB-5.bin"});
        RegisterMorraModel();
    }

    // The records stored of the event log (its stored latest number) and of each string's yearly log.
    struct TStored {
        int LatestEvent = -1;
        int Yearly = 0;
    };
    TStored Stored(int rpsId)
    {
        WaitForWriter();
        return {Rows(QStringLiteral("SELECT LatestEventlogNumber FROM Rps WHERE RpsID = %1").arg(rpsId)).value(0).toInt(),
                Rows(QStringLiteral("SELECT COUNT(*) FROM MorraAnalogValues WHERE RpsID = %1 AND LogTypeID = %2")
                         .arg(rpsId)
                         .arg(ltYearlyFloat))
                    .value(0)
                    .toInt()};
    }
    // Data polls until the uploads are done, the writer has stored what they read and stored holds
    // (at most polls of them).
    bool PollUntilStored(TMorra& rps, int polls, const std::function<bool(const TStored&)>& stored)
    {
        for (int i = 0; i < polls; ++i) {
            if (!PollData(rps))
                continue;
            const bool reading = rps.EventlogElement->GetOutstanding() > 0 || rps.YearlyFloatLog->GetOutstanding() > 0;
            if (!reading && GetDBThreadedAccess().IsDrained() && stored(Stored(rps.RpsId)))
                return true;
        }
        return false;
    }

    // The burst on a registered unit whose logs are stored, the writer held up until the unit's
    // uploads stop for want of room when holdWriter; the figures printed and checked.
    void Run(const char* name, bool holdWriter)
    {
        const int burst = Burst();
        TSimulatorProcess simulator;
        ASSERT_NE(simulator.Port, 0) << "the simulator did not start";
        auto& rps = dynamic_cast<TMorra&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Morra)));
        ASSERT_GE(GetDBQueuer().AddMorra(rps.RpsId, QStringLiteral("Morra"), QString()), 0);
        ReachOverTcp(*rps.CommsSettings, simulator.Port);
        for (int log = 0; log < kMorraUploadLogCount; ++log)
            rps.UploadLogSettings(static_cast<TMorraUploadLog>(log)).Enabled = false;
        rps.UploadLogSettings(TMorraUploadLog::EventLog).Enabled = true;
        rps.UploadLogSettings(TMorraUploadLog::YearlyFloat).Enabled = true;
        rps.EnableComms();
        ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Machine(rps).LastErrorText.toStdString();
        // A new unit's yearly logs are read whole, its event log from its latest record on.
        ASSERT_TRUE(PollUntilStored(rps, 40, [](const TStored& s) { return s.LatestEvent >= 0 && s.Yearly > 0; }));
        const TStored before = Stored(rps.RpsId);
        // A few idle polls: what the idle program holds.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(PollData(rps));
        WaitForWriter();
        malloc_trim(0);
        const double idleRss = bench::StatusMb(QStringLiteral("self"), "VmRSS");
        const double idleHeap = HeapMb();

        ASSERT_TRUE(bench::ResetPeak(QStringLiteral("self"))) << "cannot reset the resident high-water mark";
        THeapSampler heap;
        std::promise<void> release;
        if (holdWriter)
            GetDBThreadedAccess().AddItem(std::make_unique<TWriterHold>(release.get_future().share()));
        ASSERT_TRUE(simulator.AddRecords(burst));
        QElapsedTimer timer;
        timer.start();
        int mostWaiting = 0;
        if (holdWriter) {
            // Polls until the uploads read no more: the queue is as full as they let it grow.
            int still = 0;
            for (int i = 0; i < 400 && still < 3; ++i) {
                ASSERT_TRUE(PollData(rps));
                const int waiting = GetDBQueuer().GetWriterQueueCount();
                still = waiting == mostWaiting ? still + 1 : 0;
                mostWaiting = std::max(mostWaiting, waiting);
            }
            release.set_value();
        }
        const auto all = [&](const TStored& s) {
            return s.LatestEvent == (before.LatestEvent + burst) % 65536 && s.Yearly == before.Yearly + kStrings * burst;
        };
        EXPECT_TRUE(PollUntilStored(rps, 2000, all));
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const double peakRss = bench::StatusMb(QStringLiteral("self"), "VmHWM");
        const double peakHeap = heap.Stop();
        const TStored after = Stored(rps.RpsId);

        QTextStream(stdout) << QStringLiteral(
                                   "Morra burst of %1 records on the event log and %2 strings' yearly logs, %3: stored "
                                   "in %4 s, at most %5 items waiting for the writer\n"
                                   "  resident: idle %6 MB, peak %7 MB, peak over idle %8 MB (goal %9 MB)\n"
                                   "  malloc heap in use: idle %10 MB, peak %11 MB, peak over idle %12 MB\n")
                                   .arg(burst)
                                   .arg(kStrings)
                                   .arg(QLatin1String(name))
                                   .arg(seconds, 0, 'f', 1)
                                   .arg(mostWaiting)
                                   .arg(idleRss, 0, 'f', 1)
                                   .arg(peakRss, 0, 'f', 1)
                                   .arg(peakRss - idleRss, 0, 'f', 1)
                                   .arg(kGoalMb, 0, 'f', 0)
                                   .arg(idleHeap, 0, 'f', 1)
                                   .arg(peakHeap, 0, 'f', 1)
                                   .arg(peakHeap - idleHeap, 0, 'f', 1);
        EXPECT_EQ(after.LatestEvent, (before.LatestEvent + burst) % 65536);
        EXPECT_EQ(after.Yearly, before.Yearly + kStrings * burst);
        EXPECT_LE(peakRss - idleRss, kGoalMb);
        rps.DisableComms();
    }
};

TEST_F(MorraBurstBench, WriterKeepingUp)
{
    Run("the writer keeping up", false);
}

TEST_F(MorraBurstBench, WriterHeldUpDuringTheBurst)
{
    Run("the writer held up while the burst is read", true);
}

}  // namespace
}  // namespace ovd::test
