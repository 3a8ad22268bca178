// Start-up with many devices: the real program, headless, from its start to its main window (the
// line "Application Startup completed", written just before the window shows), on a data directory
// whose RPS list and node tree hold N Fyrna devices, against one with none. Both have a database
// upgraded by the program, and a first start, not timed, has put the devices in its RPS table.
// The files are written by the program's own writers.
//
//   StartupBench [--devices 10000] [--runs 5] [--program PATH] [--keep DIR]
//
// Figures: each side's median start, and the median of the ratios of the runs made in pairs
// (none, N, none, N, ...), so that a machine whose load drifts still gives a fair ratio; and the
// end that follows each start (a log-out's termination to the process gone).
// --program starts another build of the program (an older one, to compare), with the same
// configuration under its own file name; --keep makes the data directories under DIR (DIR/0 and
// DIR/N) and keeps them, and a later run finds them made there.

#include "ProgramDataDirectory.h"

#include "alarms/AlarmList.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "app/model/RpsRootNode.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "devices/fyrna/FyrnaModel.h"
#include "devices/fyrna/pages/FyrnaNode.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace ovd::bench {
namespace {

constexpr int kStartLimitMs = 300000;
constexpr int kFirstRpsId = 100;
constexpr const char* kStarted = "Application Startup completed";

// The devices in the RPS list and, under the root map, in the node tree, both saved. Devices on a
// loopback port where nothing listens, so that none is reached while the program starts.
bool WriteDevices(int count)
{
    // The empty layout of a new data directory first, while the list is still empty.
    ResetRpsList();
    ReleaseNodeList();
    TNodeList& nodes = GetNodeList();
    const TDeviceNodeClass* nodeClass = FindDeviceNodeClass(TMonitorType::Fyrna);
    if (!nodeClass || !nodes.GetRoot())
        return Fail(QStringLiteral("No Fyrna node class or no root map"));
    TRpsList& list = GetRpsList();
    for (int i = 0; i < count; ++i) {
        TRps& rps = list.AddRpsWithId(kFirstRpsId + i, CreateRpsIdentity(TMonitorType::Fyrna));
        rps.Name = QStringLiteral("Site %1").arg(i, 5, 10, QLatin1Char('0'));
        rps.Location = QStringLiteral("Rack %1").arg(i % 100);
        ReachOverTcp(*rps.CommsSettings, QStringLiteral("127.0.0.%1").arg(1 + i % 200), QStringLiteral("9"));
        rps.CommsEnabled = true;
        std::unique_ptr<TRpsRootNode> node = TRpsRootNode::Create(*nodeClass, rps.Name, rps, nodes.GetRoot());
        if (!node)
            return Fail(QStringLiteral("No node for a Fyrna device"));
        node->NodeId = TNode::NewNodeId();
        nodes.GetRoot()->AddChild(std::move(node));
    }
    const bool saved = list.SaveToFile() && nodes.SaveToFile();
    ReleaseNodeList();
    ResetRpsList();
    return saved || Fail(QStringLiteral("The RPS list or the node tree was not saved"));
}

// A data directory as an installation leaves it, then the devices.
bool MakeDataDirectory(const QString& dir, int devices)
{
    return MakeInstalledDataDirectory(dir) && (devices == 0 || WriteDevices(devices));
}

// A program under another file name reads the configuration of that name: the same one, with its
// data log, or it would start without its database.
bool UseConfigurationFor(const QString& program, const QString& dir)
{
    const QString name = QFileInfo(program).completeBaseName() + QStringLiteral(".cfg");
    if (name == QLatin1String("Ovidane.cfg"))
        return true;
    QFile::remove(dir + QLatin1Char('/') + name);
    return QFile::copy(dir + QStringLiteral("/Ovidane.cfg"), dir + QLatin1Char('/') + name)
           || Fail(QStringLiteral("Could not copy the configuration for %1").arg(program));
}

struct TTimes {
    // Negative when the start did not complete.
    double StartMs = -1;
    double EndMs = -1;
};

// The program started on dir until it says its start is complete, in milliseconds; then ended as a
// log-out ends it, timed to its exit.
TTimes TimeStart(const QString& programPath, const QString& dir, const QString& runtime)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(programPath,
                  {QStringLiteral("/Path=") + dir, QStringLiteral("/cfg=CREATE"), QStringLiteral("/NoGuardian")});
    QByteArray output;
    TTimes times;
    while (clock.elapsed() < kStartLimitMs && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(20);
        output += program.readAll();
        if (output.contains(kStarted)) {
            times.StartMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (program.state() != QProcess::NotRunning) {
        clock.start();
        if (EndProgram(program, 120000))
            times.EndMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    if (times.StartMs < 0)
        Fail(QStringLiteral("The program on %1 did not complete its start:\n%2").arg(dir, QString::fromLocal8Bit(output)));
    return times;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The marker of a kept data directory whose first start is done.
const char* const kMadeMarker = "/StartupBench.made";

QString Figure(double ms)
{
    return QString::number(ms, 'f', 0);
}

void PrintTable(const QString& title, int devices, const std::vector<double>& noneMs, const std::vector<double>& manyMs)
{
    Out() << "\n| RPSs | " << title << ", median (ms) | min | max |\n|---|---|---|---|\n";
    for (const auto& [n, values] : {std::pair{0, &noneMs}, std::pair{devices, &manyMs}})
        Out() << "| " << n << " | " << Figure(Median(*values)) << " | "
              << Figure(*std::min_element(values->begin(), values->end())) << " | "
              << Figure(*std::max_element(values->begin(), values->end())) << " |\n";
}

int Run(int devices, int runs, const QString& program, const QString& keep)
{
    QTemporaryDir temporary;
    const QString base = keep.isEmpty() ? temporary.path() : keep;
    const QString none = base + QStringLiteral("/0");
    const QString many = base + QStringLiteral("/%1").arg(devices);
    QTemporaryDir runtime;
    // The database engine's lock files beside the benchmark's files.
    qputenv("FIREBIRD_LOCK", runtime.path().toLocal8Bit());
    qputenv("FIREBIRD_TMP", runtime.path().toLocal8Bit());
    Out() << "Program " << program << Qt::endl;
    for (const QString& dir : {none, many}) {
        if (QFile::exists(dir + QLatin1String(kMadeMarker)))
            continue;
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        // The program's own registrations that its devices and nodes need, made in a configuration.
        static const bool registered = [&] {
            UseDatabase(dir, dir + QStringLiteral("/Datalog/DataLogv5.FDB"));
            UseAlarmList();
            RegisterFyrnaModel();
            RegisterFyrnaNode();
            return true;
        }();
        (void)registered;
        const int count = dir == none ? 0 : devices;
        QElapsedTimer clock;
        clock.start();
        if (!MakeDataDirectory(dir, count) || !UseConfigurationFor(program, dir))
            return 1;
        Out() << "Data directory with " << count << " devices made in " << clock.elapsed() << " ms" << Qt::endl;
        // The first start lays out an empty tree or fills the database's RPS table.
        clock.start();
        if (TimeStart(program, dir, runtime.path()).StartMs < 0)
            return 1;
        Out() << "First start with " << count << " devices, not counted: " << clock.elapsed() << " ms" << Qt::endl;
        QFile(dir + QLatin1String(kMadeMarker)).open(QIODevice::WriteOnly);
    }
    for (const QString& dir : {none, many}) {
        if (!UseConfigurationFor(program, dir))
            return 1;
    }
    std::vector<double> noneMs, manyMs, noneEndMs, manyEndMs, ratios;
    for (int run = 0; run < runs; ++run) {
        const TTimes a = TimeStart(program, none, runtime.path());
        const TTimes b = TimeStart(program, many, runtime.path());
        if (a.StartMs <= 0 || b.StartMs <= 0)
            return 1;
        noneMs.push_back(a.StartMs);
        manyMs.push_back(b.StartMs);
        noneEndMs.push_back(a.EndMs);
        manyEndMs.push_back(b.EndMs);
        ratios.push_back(b.StartMs / a.StartMs);
        Out() << "Run " << run + 1 << ": none " << Figure(a.StartMs) << " ms (end " << Figure(a.EndMs) << " ms), "
              << devices << " devices " << Figure(b.StartMs) << " ms (end " << Figure(b.EndMs) << " ms), ratio "
              << QString::number(b.StartMs / a.StartMs, 'f', 2) << Qt::endl;
    }
    PrintTable(QStringLiteral("start to main window"), devices, noneMs, manyMs);
    PrintTable(QStringLiteral("end after the start"), devices, noneEndMs, manyEndMs);
    Out() << "\nRatio " << devices << " / none, median of " << runs << " pairs: " << QString::number(Median(ratios), 'f', 2)
          << Qt::endl;
    return 0;
}

}  // namespace
}  // namespace ovd::bench

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int devices = 10000;
    int runs = 5;
    QString program = QStringLiteral(OVD_PROGRAM);
    QString keep;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--devices"))
            devices = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--program"))
            program = args[i + 1];
        else if (args[i] == QLatin1String("--keep"))
            keep = QDir(args[i + 1]).absolutePath();
    }
    return ovd::bench::Run(devices, runs, program, keep);
}
