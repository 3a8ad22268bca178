// The memory the program holds while it uploads a burst of a Morra's records: the real program,
// headless, on a data directory the benchmark writes (one Morra, its event log and its yearly logs
// uploaded, polled every 5 s), against the device simulator serving the unit as a process of its
// own. Once the program has registered the unit and stored what its logs held, its resident memory
// is read (the idle program); then each of the unit's logs gets a burst of new records, and the
// program's resident high-water mark (reset just before) is read once it has asked for every record
// of the burst and gone quiet. The program then ends as a log-out ends it, and the rows it stored
// are counted in its database: every record of the burst must be there once.
//
//   MorraUploadMemoryBench [--records 5000] [--program PATH] [--keep DIR]
//
// Figures: the idle program's resident memory, the peak while the burst of the event log and three
// strings' yearly logs (four logs) was uploaded, the peak less the idle figure against the goal of
// 50 MB, the time the upload took, and the rows stored against the records of the burst. Exits
// non-zero when the goal is missed or a record is missing. --keep writes the data directory under
// DIR and keeps it.

#include "ProgramDataDirectory.h"
#include "TestPaths.h"
#include "../ProcessMemory.h"

#include "alarms/AlarmList.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "app/model/RpsRootNode.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/pages/MorraNode.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace ovd::bench {
namespace {

using test::BuiltFixturesPath;

constexpr int kRpsId = 100;
constexpr int kStrings = 3;
constexpr double kGoalMb = 50.0;
constexpr int kPollSeconds = 5;
constexpr int kStartLimitMs = 300000;
// The program has gone quiet when it asked for no record for this long.
constexpr int kQuietMs = 15000;
constexpr int kUploadLimitMs = 900000;
constexpr int kEndLimitMs = 600000;
constexpr const char* kStarted = "Application Startup completed";
constexpr const char* kInterface = "Morra-MIB-5.bin";

// The simulated Morra: its port, and the records of its logs the program asked for, counted from
// the requests the simulator prints (a record's time stamp is read once for each).
class TSimulator {
public:
    TSimulator()
    {
        TMibSpecCatalogue catalogue(BuiltFixturesPath("interfaces/"));
        catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        const TMibSpec& spec = catalogue.LoadInterface(TMonitorType::Morra, 5, false);
        for (const char* column : {"rel-Time-Stamp", "rlyflg-Time-Stamp"})
            FRecordReads << QStringLiteral("Read %1").arg(spec.CreateTableCell(QLatin1String(column), {0})->GetSpec()->DataId);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(test::ServeDeviceProgram(), {QStringLiteral("--model=Morra"), QStringLiteral("--grow=0"),
                                                    QStringLiteral("--interfaces=") + BuiltFixturesPath("interfaces")});
        const QByteArray line = Line(60000);
        const qsizetype colon = line.lastIndexOf(':');
        if (line.contains("listening") && colon >= 0)
            Port = static_cast<quint16>(line.mid(colon + 1).toUInt());
    }
    ~TSimulator()
    {
        FProcess.closeWriteChannel();
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
    }
    // Takes what the simulator printed: the records asked for are counted, the time of the last
    // noted.
    void Drain()
    {
        while (FProcess.canReadLine()) {
            const QByteArray line = FProcess.readLine().trimmed();
            if (FRecordReads.contains(QString::fromLatin1(line))) {
                ++RecordsRead;
                LastRecordRead.start();
            } else if (line.startsWith("Added")) {
                Added = true;
            }
        }
    }
    void WaitAWhile(int ms)
    {
        FProcess.waitForReadyRead(ms);
        Drain();
    }
    void AddRecords(int records) { FProcess.write(QStringLiteral("logs %1\n").arg(records).toLatin1()); }

    quint16 Port = 0;
    int RecordsRead = 0;
    bool Added = false;
    QElapsedTimer LastRecordRead;

private:
    QByteArray Line(int waitMs)
    {
        while (!FProcess.canReadLine()) {
            if (!FProcess.waitForReadyRead(waitMs))
                return {};
        }
        return FProcess.readLine().trimmed();
    }
    QProcess FProcess;
    QStringList FRecordReads;
};

// The data directory as an installation leaves it (dictionary, a layout without browser windows,
// configuration, upgraded database, the Morra's interface file) with the Morra in the RPS list and
// under the root map: its event and yearly uploads on, polled every few seconds.
bool MakeDataDirectory(const QString& dir, quint16 port)
{
    // The benchmark's own configuration first: the registrations below read it.
    UseDatabase(dir, dir + QStringLiteral("/Datalog/DataLogv5.FDB"));
    UseAlarmList();
    RegisterMorraModel();
    RegisterMorraNode();
    if (!MakeInstalledDataDirectory(dir, "[Polling]\nComms Start Delay(msec)=100\n"))
        return false;
    if (!QFile::copy(BuiltFixturesPath("interfaces/") + QLatin1String(kInterface), dir + QLatin1Char('/') + QLatin1String(kInterface)))
        return Fail(QStringLiteral("Could not copy the interface file"));

    ResetRpsList();
    ReleaseNodeList();
    TNodeList& nodes = GetNodeList();
    const TDeviceNodeClass* nodeClass = FindDeviceNodeClass(TMonitorType::Morra);
    if (!nodeClass || !nodes.GetRoot())
        return Fail(QStringLiteral("No Morra node class or no root map"));
    auto& rps = dynamic_cast<TMorra&>(GetRpsList().AddRpsWithId(kRpsId, CreateRpsIdentity(TMonitorType::Morra)));
    rps.Name = QStringLiteral("Morra");
    ReachOverTcp(*rps.CommsSettings, QStringLiteral("127.0.0.1"), QString::number(port));
    rps.CommsEnabled = true;
    rps.PollingRates.SetProperties(
        {.UseDefaults = false, .DataPollingEnabled = true, .DataInterval = kPollSeconds, .AlarmInterval = kPollSeconds});
    for (int log = 0; log < kMorraUploadLogCount; ++log)
        rps.UploadLogSettings(static_cast<TMorraUploadLog>(log)).Enabled = false;
    rps.UploadLogSettings(TMorraUploadLog::EventLog).Enabled = true;
    rps.UploadLogSettings(TMorraUploadLog::YearlyFloat).Enabled = true;
    std::unique_ptr<TRpsRootNode> node = TRpsRootNode::Create(*nodeClass, rps.Name, rps, nodes.GetRoot());
    if (!node)
        return Fail(QStringLiteral("No node for the Morra"));
    node->NodeId = TNode::NewNodeId();
    nodes.GetRoot()->AddChild(std::move(node));
    const bool saved = GetRpsList().SaveToFile() && nodes.SaveToFile();
    ReleaseNodeList();
    ResetRpsList();
    return saved || Fail(QStringLiteral("The RPS list or the node tree was not saved"));
}

// What the program stored of the unit: its latest event number and its yearly rows.
struct TStored {
    int LatestEvent = -1;
    int YearlyRows = -1;
};

TStored ReadStored(const QString& database)
{
    const QString out = RunIsql(QStringLiteral("SET LIST ON;\nSELECT LatestEventlogNumber AS EVENTS FROM Rps WHERE RpsID = %1;\n"
                                               "SELECT COUNT(*) AS YEARLY FROM MorraAnalogValues WHERE RpsID = %1 AND LogTypeID = 2;\n")
                                    .arg(kRpsId),
                                database);
    TStored stored;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() == 2 && words[0] == QLatin1String("EVENTS"))
            stored.LatestEvent = words[1].toInt();
        else if (words.size() == 2 && words[0] == QLatin1String("YEARLY"))
            stored.YearlyRows = words[1].toInt();
    }
    return stored;
}

int Run(int records, const QString& programPath, const QString& keep)
{
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QTemporaryDir runtime;
    qputenv("FIREBIRD_LOCK", runtime.path().toLocal8Bit());
    qputenv("FIREBIRD_TMP", runtime.path().toLocal8Bit());
    TSimulator simulator;
    if (simulator.Port == 0)
        return Fail(QStringLiteral("The simulator did not start")), 1;
    if (!MakeDataDirectory(dir, simulator.Port))
        return 1;
    const QString database = dir + QStringLiteral("/Datalog/DataLogv5.FDB");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(programPath, {QStringLiteral("/Path=") + dir, QStringLiteral("/cfg=CREATE"), QStringLiteral("/NoGuardian")});
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(kStarted) && clock.elapsed() < kStartLimitMs && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(20);
        output += program.readAll();
        simulator.Drain();
    }
    if (!output.contains(kStarted)) {
        EndProgram(program, kEndLimitMs);
        return Fail(QStringLiteral("The program did not start:\n%1").arg(QString::fromLocal8Bit(output))), 1;
    }
    const qint64 pid = program.processId();
    // The end of what the program printed, for a failure to show.
    QByteArray said;
    const auto hear = [&] { said = (said + program.readAll()).right(65536); };
    // Registered, a new unit's yearly logs read whole and its event log taken from its latest
    // record on, then a while of idle polls.
    const auto quiet = [&](int reads) {
        while (program.state() != QProcess::NotRunning && clock.elapsed() < kUploadLimitMs) {
            simulator.WaitAWhile(100);
            hear();
            if (simulator.RecordsRead >= reads && simulator.LastRecordRead.isValid()
                && simulator.LastRecordRead.elapsed() > kQuietMs)
                return true;
        }
        return false;
    };
    clock.start();
    if (!quiet(1)) {
        EndProgram(program, kEndLimitMs);
        return Fail(QStringLiteral("The program read none of the unit's records:\n%1").arg(QString::fromLocal8Bit(said))), 1;
    }
    const double idle = StatusMb(QString::number(pid), "VmRSS");
    const int readBefore = simulator.RecordsRead;

    if (!ResetPeak(QString::number(pid))) {
        EndProgram(program, kEndLimitMs);
        return Fail(QStringLiteral("Cannot reset the program's resident high-water mark")), 1;
    }
    simulator.AddRecords(records);
    clock.start();
    double sampled = idle;
    const int burst = records * (1 + kStrings);
    bool read = false;
    while (program.state() != QProcess::NotRunning && clock.elapsed() < kUploadLimitMs) {
        simulator.WaitAWhile(20);
        hear();
        sampled = std::max(sampled, StatusMb(QString::number(pid), "VmRSS"));
        if (simulator.RecordsRead - readBefore >= burst && simulator.LastRecordRead.elapsed() > kQuietMs) {
            read = true;
            break;
        }
    }
    const double seconds = static_cast<double>(clock.elapsed() - kQuietMs) / 1000.0;
    const double peak = StatusMb(QString::number(pid), "VmHWM");
    EndProgram(program, kEndLimitMs);
    const TStored stored = ReadStored(database);

    Out() << "Morra burst of " << records << " records on its event log and " << kStrings << " strings' yearly logs ("
          << burst << " records), RelWithDebInfo program, polled every " << kPollSeconds << " s\n"
          << "  records asked for: " << simulator.RecordsRead - readBefore << ", in " << QString::number(seconds, 'f', 1)
          << " s\n"
          << "  resident: idle " << QString::number(idle, 'f', 1) << " MB, peak " << QString::number(peak, 'f', 1)
          << " MB (sampled " << QString::number(sampled, 'f', 1) << "), peak over idle "
          << QString::number(peak - idle, 'f', 1) << " MB (goal " << kGoalMb << " MB)\n"
          << "  stored: latest event number " << stored.LatestEvent << ", yearly rows " << stored.YearlyRows << Qt::endl;
    // The new unit held 5 records on each log before: the event log from its latest (4) on, the
    // yearly logs whole.
    const bool complete = read && stored.LatestEvent == 4 + records && stored.YearlyRows == kStrings * (5 + records);
    if (!complete)
        Fail(QStringLiteral("Not every record of the burst was stored once"));
    if (peak - idle > kGoalMb)
        Fail(QStringLiteral("The peak is over the goal"));
    return complete && peak - idle <= kGoalMb ? 0 : 1;
}

}  // namespace
}  // namespace ovd::bench

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int records = 5000;
    QString program = QStringLiteral(OVD_PROGRAM);
    QString keep;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--records"))
            records = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--program"))
            program = args[i + 1];
        else if (args[i] == QLatin1String("--keep"))
            keep = QDir(args[i + 1]).absolutePath();
    }
    return ovd::bench::Run(records, program, keep);
}
