// Many Fyrna controllers, served by simulator processes over loopback TCP, registered and polled by
// the real engine with the automatic upload of both logs on, into a database on the loopback
// Firebird server. The server goes away for ten seconds while the devices keep polling and their logs
// keep growing; afterwards isql-fb finds each record a device made since its upload began stored once,
// in the device's order, without a gap.
//
// The number of devices is OVD_FYRNA_UPLOAD_DEVICES (50 by default, under a minute; the "scale" run
// takes 1,000, about eight minutes).

#include "app/eventlog/FyrnaLogUploadFixture.h"

#include "comms/CommManager.h"
#include "comms/base/CommTimer.h"
#include "platform/EventWaits.h"
#include "platform/FileLimit.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <map>

namespace ovd::test {
namespace {

constexpr int kFirstRpsId = 1000;

// The program's reconnect timer, counting its tries.
class TCountedReconnectTimer : public IWindowTimer {
public:
    explicit TCountedReconnectTimer(int& tries) : FTimer(CreateQtWindowTimer())
    {
        FTimer->OnTimer = [this, &tries] {
            ++tries;
            if (OnTimer)
                OnTimer();
        };
    }
    // The try that is due comes now.
    void FireNow()
    {
        if (FTimer->Enabled())
            FTimer->OnTimer();
    }
    void SetInterval(int ms) override { FTimer->SetInterval(ms); }
    int Interval() const override { return FTimer->Interval(); }
    void SetEnabled(bool enabled) override { FTimer->SetEnabled(enabled); }
    bool Enabled() const override { return FTimer->Enabled(); }

private:
    std::unique_ptr<IWindowTimer> FTimer;
};

// Controllers per simulator process: a process waits on all its sockets at every turn.
constexpr int kPerProcess = 250;
// Records each log holds at the start, when the outage begins and while the server is away.
constexpr int kRecordsAtStart = 10;
constexpr int kRecordsBeforeOutage = 30;
constexpr int kRecordsDuringOutage = 40;
constexpr int kOutageMs = 10000;
// The devices' own polls come seldom: among many, they would hold the lines that registration needs
// and write rows faster than the database takes them. The test asks for the real-time polls a change
// needs, in rounds: of the devices that have not read their controller's new numbers yet, and, seldom,
// of those whose upload has stopped short (a poll, at the user's priority, goes before the uploads'
// own background sessions).
constexpr int kPollSeconds = 600;
constexpr int kPollRoundMs = 5000;
constexpr int kRestartRoundMs = 20000;
constexpr int kSliceMs = 20;
constexpr int kLines = 500;
// Log entries the queue keeps per device while the server is away.
constexpr int kQueuedPerDevice = 2;

int DeviceCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("OVD_FYRNA_UPLOAD_DEVICES", &ok);
    return ok && count > 0 ? count : 50;
}

// One simulator process serving count Fyrna controllers (configuration 150, real-time 39) whose logs
// hold the first records, their serial numbers from first on (a serial number registers one device);
// the ports it listens on.
class TSimulatorProcess {
public:
    TSimulatorProcess(int first, int count, int records)
    {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(ServeDeviceProgram(),
                       {QStringLiteral("--count=%1").arg(count), QStringLiteral("--first=%1").arg(first),
                        QStringLiteral("--config=150"), QStringLiteral("--rtdb=39"), QStringLiteral("--logs=%1").arg(records)});
        for (int i = 0; i < count; ++i) {
            const QByteArray line = ReadLine();
            const qsizetype colon = line.lastIndexOf(':');
            if (!line.contains("listening") || colon < 0)
                return;
            Ports.push_back(static_cast<quint16>(line.mid(colon + 1).toUInt()));
        }
    }
    ~TSimulatorProcess()
    {
        FProcess.closeWriteChannel();
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
    }
    // Every controller's logs now hold the records 1..latest.
    bool HoldRecords(int latest)
    {
        FProcess.write(QStringLiteral("logs %1\n").arg(latest).toLatin1());
        return ReadLine().startsWith("Set logs");
    }

    std::vector<quint16> Ports;

private:
    QByteArray ReadLine() { return ReadProcessLine(FProcess, 60000); }
    QProcess FProcess;
};

class FyrnaUploadScaleEndToEnd : public FyrnaLogUploadersEndToEnd {
protected:
    void SetUp() override
    {
        FyrnaLogUploadersEndToEnd::SetUp();
        if (!ServerUsable())
            GTEST_SKIP() << "no usable Firebird server on the loopback port";
        ASSERT_GT(Outage.Port(), 0);
        // A line per device, or nearly.
        RaiseOpenFileLimit();
        // The engine and the comm manager on the program's own timers, as the program runs.
        ResetRpsList();
        ResetCommManager();
        CreateCommManager(CreateQtCommTimer);
        TFyrna::SetNextServices(std::nullopt);
        FreeDBQueuer();
        FreeDBExecutors();
        // The facade tries again on its own timer, as the program does.
        ReconnectTimer = nullptr;
        SetReconnectTimerFactory([this] {
            auto timer = std::make_unique<TCountedReconnectTimer>(ReconnectTries);
            Reconnect = timer.get();
            return timer;
        });
    }
    void TearDown() override
    {
        Outage.SetDown(false);
        FyrnaLogUploadersEndToEnd::TearDown();
        Simulators.clear();
    }

    QString ServerName() const { return QString::fromLatin1(kServerHost) + QLatin1Char(':') + FPath; }

    // The devices' rows, one per controller, and the facade on the server through the outage's port.
    void OpenDatabase(int count)
    {
        QString rows;
        for (int i = 0; i < count; ++i)
            rows += QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'FY-%2');\n").arg(kFirstRpsId + i).arg(i);
        RunIsqlScript(FPath, rows + QStringLiteral("COMMIT;\n"));
        // What is under test is what reaches the database, not how fast the disk takes it.
        WriteAsync();
        ResetAppConfig();
        // Many lines: on the thirty shared lines of the default, registering a thousand devices one
        // after another on each line takes many minutes. Not one per device: with a thousand lines
        // open, the database connections were seen to drop within minutes.
        WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Server=127.0.0.1/"
                    + QByteArray::number(Outage.Port()) + "\nDataLog Enabled=1\n[Comms]\nTCP Simultaneous Connection Limit="
                    + QByteArray::number(kLines) + "\n");
        ASSERT_TRUE(GetDBQueuer().IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
        // The queue of the outage fills as it does among thousands of devices: the records whose
        // stores it refuses must be read again, not skipped.
        GetDBQueuer().MaxWaitingLogItems = std::min(kMaxWaitingLogItems, count * kQueuedPerDevice);
    }
    // The RPS list of one device per port, saved and loaded as at start-up, and enabled.
    void StartDevices(const std::vector<quint16>& ports)
    {
        TRpsList& list = GetRpsList();
        for (std::size_t i = 0; i < ports.size(); ++i) {
            TRps& rps = list.AddRpsWithId(kFirstRpsId + static_cast<int>(i), CreateRpsIdentity(TMonitorType::Fyrna));
            rps.Name = QStringLiteral("FY-%1").arg(i);
            ReachOverTcp(*rps.CommsSettings, ports[i]);
            rps.PollingRates.SetProperties(
                {.UseDefaults = false, .DataPollingEnabled = true, .DataInterval = kPollSeconds, .AlarmInterval = kPollSeconds});
            rps.CommsEnabled = true;
        }
        ASSERT_TRUE(list.SaveToFile());
        ResetRpsList();
        GetRpsList().LoadFromFile();
        GetRpsList().StartAllComms();
    }
    static std::vector<TFyrna*> Devices()
    {
        std::vector<TFyrna*> devices;
        for (int i = 0; i < GetRpsList().GetCount(); ++i) {
            if (auto* rps = dynamic_cast<TFyrna*>(GetRpsList().GetRps(i)))
                devices.push_back(rps);
        }
        return devices;
    }
    static int Count(const std::function<bool(TFyrna&)>& holds)
    {
        const std::vector<TFyrna*> devices = Devices();
        return static_cast<int>(std::ranges::count_if(devices, [&](TFyrna* rps) { return holds(*rps); }));
    }
    static bool Registered(TFyrna& rps) { return rps.Registered; }
    // Both automatic uploaders rest with the records up to latest read.
    static bool Uploaded(TFyrna& rps, int latest)
    {
        if (!rps.EventLog || !rps.DataLog)
            return false;
        for (TFyrnaLogElement* element : {static_cast<TFyrnaLogElement*>(rps.EventLog), static_cast<TFyrnaLogElement*>(rps.DataLog)}) {
            const TFyrnaLogUploader* uploader = element->AutomaticUploader.get();
            if (!uploader || uploader->DeviceLatestNumber() != latest || uploader->LatestNumber != latest || uploader->IsBusy())
                return false;
        }
        return true;
    }
    static const TFyrnaLogUploader* EventUploader(TFyrna& rps)
    {
        return rps.EventLog ? rps.EventLog->AutomaticUploader.get() : nullptr;
    }
    // The event log's newest number read latest: the device polled since its controller held it.
    static bool Seen(TFyrna& rps, int latest) { return EventUploader(rps) && EventUploader(rps)->DeviceLatestNumber() == latest; }
    // The event uploader has read records past that number.
    static bool Progressed(TFyrna& rps, int number) { return EventUploader(rps) && EventUploader(rps)->LatestNumber > number; }
    bool HoldRecords(int latest)
    {
        return std::ranges::all_of(Simulators, [latest](auto& process) { return process->HoldRecords(latest); });
    }
    // Runs the program for the time, or until the condition holds; every round the devices that still
    // need one are asked for a real-time poll, as their timers would.
    static void RunFor(int ms, const std::function<bool()>& until = {}, const std::function<bool(TFyrna&)>& needsPoll = {},
                       int roundMs = kPollRoundMs)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 nextRound = 0;
        while (clock.elapsed() < ms && !(until && until())) {
            if (needsPoll && clock.elapsed() >= nextRound) {
                for (TFyrna* rps : Devices()) {
                    if (needsPoll(*rps))
                        rps->PollDataNow();
                }
                nextRound = clock.elapsed() + roundMs;
            }
            // A slice of the message loop that waits for events, so that the checks do not crowd out
            // the engine on its thread.
            RunEventsFor(kSliceMs);
        }
    }
    // What isql-fb prints for the script on the server's database, line by line, simplified.
    QStringList IsqlOnServer(const QString& script) const
    {
        QStringList lines;
        for (const QString& line : RunIsqlScript(ServerName(), "SET HEADING OFF;\n" + script).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        }
        return lines;
    }
    // The devices whose log rows are not the records first..latest, once each, stored in their order:
    // each with what it holds (rows, distinct numbers, lowest, highest, steps other than one).
    QStringList Wrong(const QString& table, const QString& key, int count, int first, int latest) const
    {
        const QStringList lines = IsqlOnServer(
            QStringLiteral("SELECT RpsID, COUNT(*), COUNT(DISTINCT RecordNumber), MIN(RecordNumber), MAX(RecordNumber), "
                           "SUM(IIF(Step = 1, 0, 1)) - 1 FROM (SELECT RpsID, RecordNumber, RecordNumber - LAG(RecordNumber) "
                           "OVER (PARTITION BY RpsID ORDER BY %2) AS Step FROM %1 WHERE RpsID >= %3 AND RecordNumber > 0) "
                           "GROUP BY RpsID ORDER BY RpsID;")
                .arg(table, key)
                .arg(kFirstRpsId));
        std::map<int, QString> held;
        for (const QString& line : lines)
            held[line.section(QLatin1Char(' '), 0, 0).toInt()] = line;
        QStringList wrong;
        const QString expected = QStringLiteral(" %1 %1 %2 %3 0").arg(latest - first + 1).arg(first).arg(latest);
        for (int id = kFirstRpsId; id < kFirstRpsId + count; ++id) {
            const QString line = held.count(id) ? held[id] : QStringLiteral("%1 none").arg(id);
            if (line != QString::number(id) + expected)
                wrong << line;
        }
        if (held.empty())
            wrong.prepend(lines.join(QLatin1Char('\n')));
        return wrong;
    }

    TServerOutage Outage;
    std::vector<std::unique_ptr<TSimulatorProcess>> Simulators;
    int ReconnectTries = 0;
    // The facade's, while it lives.
    TCountedReconnectTimer* Reconnect = nullptr;
};

TEST_F(FyrnaUploadScaleEndToEnd, EveryRecordReachesTheServerOnceAndInOrderThroughATenSecondOutage)
{
    const int count = DeviceCount();
    QElapsedTimer run;
    run.start();
    std::vector<quint16> ports;
    for (int first = 0; first < count; first += kPerProcess) {
        const int served = std::min(kPerProcess, count - first);
        Simulators.push_back(std::make_unique<TSimulatorProcess>(first + 1, served, kRecordsAtStart));
        ASSERT_EQ(Simulators.back()->Ports.size(), static_cast<std::size_t>(served));
        ports.insert(ports.end(), Simulators.back()->Ports.begin(), Simulators.back()->Ports.end());
    }
    ASSERT_NO_FATAL_FAILURE(OpenDatabase(count));
    ASSERT_NO_FATAL_FAILURE(StartDevices(ports));
    // Bounds that only end a failing run: a few times what a loaded machine takes.
    const int boundMs = 120000 + count * 600;
    RunFor(boundMs, [&] { return Count(Registered) == count; });
    ASSERT_EQ(Count(Registered), count);
    const qint64 registeredMs = run.elapsed();
    for (TFyrna* rps : Devices()) {
        rps->EventLog->EnableAutomatic();
        rps->DataLog->EnableAutomatic();
    }
    // Each uploader starts at its controller's newest record: the records before it stay on the device.
    const auto uploaded = [](int latest) { return [latest](TFyrna& rps) { return Uploaded(rps, latest); }; };
    const auto notUploaded = [](int latest) { return [latest](TFyrna& rps) { return !Uploaded(rps, latest); }; };
    RunFor(boundMs, [&] { return Count(uploaded(kRecordsAtStart)) == count; }, notUploaded(kRecordsAtStart), kRestartRoundMs);
    ASSERT_EQ(Count(uploaded(kRecordsAtStart)), count);
    const qint64 followingMs = run.elapsed();

    // The logs grow; the server goes away once their uploads are under way, and the logs grow again
    // while it is away.
    ASSERT_TRUE(HoldRecords(kRecordsBeforeOutage));
    const auto progressed = [](TFyrna& rps) { return Progressed(rps, kRecordsAtStart); };
    RunFor(boundMs, [&] { return Count(progressed) * 4 >= count; }, [](TFyrna& rps) { return !Seen(rps, kRecordsBeforeOutage); });
    ASSERT_GE(Count(progressed) * 4, count);
    Outage.SetDown(true);
    ASSERT_TRUE(HoldRecords(kRecordsDuringOutage));
    QElapsedTimer outage;
    outage.start();
    // How far the uploads had come, read past the outage on the server itself.
    const QString storedAtCut =
        IsqlOnServer(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE RpsID >= %1 AND RecordNumber > %2;")
                         .arg(kFirstRpsId)
                         .arg(kRecordsAtStart))
            .value(0);
    const auto seenDuring = [](TFyrna& rps) { return Seen(rps, kRecordsDuringOutage); };
    const auto pollDuring = [&](TFyrna& rps) { return !seenDuring(rps); };
    RunFor(kOutageMs - static_cast<int>(outage.elapsed()), {}, pollDuring);
    // The devices poll on while the server is away: on a starved machine the first poll may take
    // longer than the outage, which then lasts until one has come.
    RunFor(boundMs, [&] { return Count(seenDuring) > 0; }, pollDuring);
    // The facade knew, tried again in vain, and the devices polled on meanwhile.
    EXPECT_TRUE(GetDBQueuer().KeepingLogItems());
    EXPECT_FALSE(GetDBQueuer().IsDatabaseReady());
    EXPECT_GT(Outage.Cuts(), 0);
    EXPECT_GT(ReconnectTries, 1);
    const int seenDuringOutage = Count(seenDuring);
    EXPECT_GT(seenDuringOutage, 0);
    const qint64 outageMs = outage.elapsed();

    Outage.SetDown(false);
    // The next try comes now, not after its doubled delay: what is under test is what reaches the
    // server once it is back.
    ASSERT_NE(Reconnect, nullptr);
    Reconnect->FireNow();
    RunFor(boundMs, [] { return GetDBQueuer().IsDatabaseReady() && !GetDBQueuer().KeepingLogItems(); });
    ASSERT_TRUE(GetDBQueuer().IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    const qint64 backMs = run.elapsed();
    RunFor(boundMs, [&] { return Count(uploaded(kRecordsDuringOutage)) == count && GetDBThreadedAccess().IsDrained(); },
           notUploaded(kRecordsDuringOutage), kRestartRoundMs);
    ASSERT_EQ(Count(uploaded(kRecordsDuringOutage)), count);
    WaitForWriter();
    const qint64 storedMs = run.elapsed();

    // Each device's records after the newest at the start, up to the last, once each and in order.
    const int first = kRecordsAtStart + 1;
    EXPECT_EQ(Wrong(QStringLiteral("EventLog"), QStringLiteral("EventID"), count, first, kRecordsDuringOutage), QStringList());
    EXPECT_EQ(Wrong(QStringLiteral("DataLog"), QStringLiteral("DataID"), count, first, kRecordsDuringOutage), QStringList());
    QTextStream(stdout) << count << " devices: registered after " << registeredMs << " ms, uploading after " << followingMs
                        << " ms; the server away for " << outageMs << " ms with " << storedAtCut << " of "
                        << count * (kRecordsBeforeOutage - kRecordsAtStart) << " events stored (" << ReconnectTries
                        << " tries to reconnect, " << seenDuringOutage << " devices polled meanwhile), back after "
                        << backMs << " ms, everything stored after " << storedMs << " ms\n";
}

}  // namespace
}  // namespace ovd::test
