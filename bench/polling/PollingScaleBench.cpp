// Polling at scale: N simulated devices on loopback TCP, polled by the real engine (RPS list, comm
// manager, coordinators, connectors, polling machines) for N = 100, 1,000 and 10,000 (or the sizes
// given), and the floor: the own request frames of ten devices spread over the list, of one whole
// round of their polls, byte for byte, all of them, sent over the same kind of sockets to devices
// of its own by a plain client, ten sessions at a time, on a thread of its own, beside the engine
// in the same window. The models: the Fyrna test model (a few requests a session, no database), the
// real Fyrna model (configuration 150, real-time 39, automatic upload of both logs on; at 1,000
// devices at most unless the sizes are given), and every other model the simulator serves (the
// Gelvo, Dumar, Eskel_00c, Hesta, Eskel, Kemba and Jarol with their log uploads on, the Belko,
// Caspe, Abrin and Morra over Tarsel, the Lisko over its ASCII lines), each device with a serial
// number of its own, the program's own classes on an embedded database made as the program installs
// it (forced writes on) ("all": each of them). The workload "growing" adds a record to each of a
// device's logs every 20 s and raises or clears one of its alarms every minute; "quiet" (the
// default) leaves them as they are. Either way, after the window the log records the devices hold
// are counted against the rows stored of them, and a run that stored fewer (or more) fails. The
// devices run in child processes (this program with --serve), so that the CPU time and the memory
// measured are the engine's alone; each model and size runs in a child of its own.
//
//   PollingScaleBench [--sizes 100,1000,10000] [--alarm 10] [--data 30] [--seconds 60]
//                     [--models test,fyrna]    (the models, each size on each; "all": every one)
//                     [--workload quiet|growing] (logs that stay, or grow with alarms that change)
//                     [--register-seconds 300] (how long registration may stand still;
//                                               the devices that never did are left out)
//                     [--connection-limit L]   (the configured TCP connection limit; 0: none;
//                                               the test model only)
//                     [--qt-timers 1]          (one Qt timer per engine timer, for comparison)
//                     [--reply-delay-ms D]     (the devices answer each frame D ms after it came;
//                                               the floor's own run has them answer at once)
//                     [--dispatchers unix,glib] (the engine's event dispatcher: the program's, Qt's
//                                               UNIX one, or glib's; given more than one, each size
//                                               runs once on each, in turn, in child processes)
//
// Figures per N: completed sessions per second, engine CPU per session (the process's, less the
// floor's thread) and its ratio to the floor (the floor thread's CPU per frame, the median of its
// slices of 4,000 frames, times the engine's frames per session, so that the traced devices' mix
// of short and long sessions does not move it),
// resident memory and heap (allocated bytes) per registered, polled device (read once the logs'
// first uploads have ended, with the program's models; after the window with the test model), the
// share of polls that
// started on time (and how late the others were; the test model only), the time to load and enable
// the RPS list and its ratio to reading the file's bytes, the time until every device registered
// and per device, in wall time and in the process's CPU time (it says when not every one did),
// the time the logs' first uploads took (the Fyrna; measuring starts once they are
// done, so that their writes are charged at no size), the connection limit in force, the machine's
// load average at the end of the window, and the log rows stored against the records held. At the
// end, each model's figures against the goals: CPU per session <= 3x the floor, <= 50 KB heap per
// registered device, registration per device at the largest size <= 1.5x at the smallest. The run
// exits non-zero when a size failed (its line starts "FAILED").

#include "app/eventlog/FyrnaLogUploadFixture.h"
#include "db/TestItems.h"
#include "devices/framework/SimulatorLine.h"
#include "polling/TestFyrnaManager.h"
#include "simulator/AbrinDevice.h"
#include "simulator/BelkoDevice.h"
#include "simulator/CaspeDevice.h"
#include "simulator/HandServed.h"
#include "simulator/LiskoDevice.h"
#include "simulator/MorraDevice.h"
#include "simulator/RyndoChannels.h"
#include "simulator/RyndoDevices.h"
#include "simulator/RyndoMeasurements.h"
#include "TestPaths.h"

#include "comms/CommManager.h"
#include "comms/CommServer.h"
#include "comms/base/CommTimer.h"
#include "comms/tarsel/TarselFrame.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/GlobalConfig.h"
#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsClasses.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/belko/BelkoModel.h"
#include "devices/caspe/CaspeModel.h"
#include "devices/lisko/LiskoModel.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "devices/ryndo/RyndoModels.h"
#include "devices/ryndo/common/RyndoLogElement.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "platform/EventDispatcher.h"
#include "platform/FileLimit.h"
#include "simulator/DeviceSimulator.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <netinet/in.h>
#include <numeric>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ovd::test {
namespace {

constexpr int kMsPerSecond = 1000;
constexpr double kMsPerDay = 86400000.0;
// A poll that starts this long after it was due is late.
constexpr qint64 kOnTimeMs = 100;
constexpr qint64 kGoalLateMs = 1000;

QString SerialOf(int index)
{
    return QStringLiteral("FY-%1").arg(index, 6, 10, QLatin1Char('0'));
}

const TMibSpec& LoadTestSpec(TMibSpecCatalogue& catalogue)
{
    catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
    return catalogue.LoadFile(QStringLiteral("Fyrna-TEST-MIB-1"));
}

QElapsedTimer& Clock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}
qint64 NowMs()
{
    return Clock().elapsed();
}

// The process's CPU time, or the calling thread's alone (the floor's client: the embedded
// database's own threads may still be winding down beside it).
double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ResidentBytes()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- The device side -------------------------------------------------------------------------

// The devices' request logs, tallied: sessions begun ("Connect", or the Fyrna's "Open"), ended
// ("Disconnect", "Close"), requests, request frames.
struct TTally {
    qint64 Connects = 0;
    qint64 Disconnects = 0;
    qint64 Requests = 0;
    qint64 Frames = 0;
};

// A Fyrna controller of configuration 150 and real-time 39 whose logs hold a few records, which
// the engine uploads once and then keeps asking after.
constexpr int kFyrnaConfig = 150;
constexpr int kFyrnaRealTime = 39;
constexpr int kHeldLogRecords = 20;

std::unique_ptr<TDeviceSimulator> NewFyrnaDevice(TMibSpecCatalogue& catalogue, int index)
{
    catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
    auto device = std::make_unique<TDeviceSimulator>(catalogue.LoadInterface(TMonitorType::Fyrna, kFyrnaConfig, false));
    device->AddInterface(catalogue.LoadInterface(TMonitorType::Fyrna, kFyrnaRealTime, true));
    FillFyrnaDevice(*device, kFyrnaConfig, kFyrnaRealTime);
    device->SetData(kFyrnaSerialId, FyrnaText(SerialOf(index).toLatin1().constData()));
    HoldLogRecords(*device, false, 0, kHeldLogRecords);
    HoldLogRecords(*device, true, 0, kHeldLogRecords);
    return device;
}

// A Fyrna test-model device whose values differ a little from device to device.
std::unique_ptr<TDeviceSimulator> NewTestDevice(const TMibSpec& spec, int index)
{
    auto device = std::make_unique<TDeviceSimulator>(spec);
    device->SetData(kVersionId, Word(1));
    device->SetData(kIdentityId, Text(SerialOf(index).toLatin1().constData()));
    device->SetData(kCrcId, QByteArray("\x00\x00\x12\x34", 4));
    device->SetData(kSiteId, Text("Site") + Text(QByteArray::number(index).constData()));
    device->SetData(kFloatId, Word(530 + index % 10));
    device->SetData(kDelayId, Word(30));
    device->SetData(kAlarmId, Word(index % 3));
    device->SetData(kBusId, Word(520 + index % 20));
    device->SetData(kLoadId, Word(10 + index % 50));
    device->SetData(kTestId, QByteArray(1, 0));
    device->SetData(kTestStateId, QByteArray(1, 0));
    return device;
}

// The other models the simulator serves, each at a version whose interface has the logs the
// model uploads (a Hesta or Eskel of 21, a Kemba of 21 or a Jarol of 7 has none, and its
// "growing" devices grew nothing the program stores).
struct TBenchModel {
    const char* Name;
    TMonitorType Model;
    int Version;
    void (*Fill)(TDeviceSimulator& device, const TMibSpec& spec, const TBenchModel& model);
    // The device's logs whose records the program stores, each a record longer at every growth:
    // those it reads whole, and those it reads from the first upload on (a new Morra's event and
    // weekly logs).
    int Logs = 0;
    int NewOnlyLogs = 0;
    TDeviceSimulator::TProtocol Protocol = TDeviceSimulator::TProtocol::Tarsel;
};

void FillRyndo(TDeviceSimulator& device, const TMibSpec& spec, const TBenchModel& model)
{
    FillRyndoDevice(device, spec, SlaveDeviceTypeOf(model.Model), model.Version, "RY-0001");
    FillRyndoMeasurements(device, spec);
    SetRyndoAuxTemperature(device, spec, {});
    FillRyndoGelvoChannels(device, spec);
}
template <void (*Fill)(TDeviceSimulator&, const TMibSpec&, int)>
void FillMini(TDeviceSimulator& device, const TMibSpec& spec, const TBenchModel& model)
{
    Fill(device, spec, model.Version);
}

// The Morra's yearly and three discharge logs of each string, read whole, and its event log and
// each string's weekly log, read from the first upload on.
constexpr int kMorraWholeLogs = 4 * kMorraSimulatedStrings;
constexpr int kMorraNewOnlyLogs = 1 + kMorraSimulatedStrings;

constexpr TBenchModel kBenchModels[] = {
    {"gelvo", TMonitorType::Gelvo, 20, FillRyndo, 1},
    // The Dumar interface describes no event log: its growing devices store alarm events only.
    {"dumar", TMonitorType::Dumar, 20, FillRyndo, 0},
    {"eskel_00c", TMonitorType::Eskel_00c, 44, FillRyndo, 1},
    {"hesta", TMonitorType::Hesta, 68, FillRyndo, 2},
    {"eskel", TMonitorType::Eskel, 68, FillRyndo, 2},
    {"kemba", TMonitorType::Kemba, 56, FillRyndo, 2},
    {"jarol", TMonitorType::Jarol, 14, FillRyndo, 1},
    {"belko", TMonitorType::Belko, 6, FillMini<FillBelkoDevice>},
    {"caspe", TMonitorType::Caspe, 6, FillMini<FillCaspeDevice>},
    {"abrin", TMonitorType::Abrin, 7, FillMini<FillAbrinDevice>},
    {"morra", TMonitorType::Morra, 5, FillMini<FillMorraDevice>, kMorraWholeLogs, kMorraNewOnlyLogs},
    {"lisko", TMonitorType::Lisko, 2, FillMini<FillLiskoDevice>, 0, 0, TDeviceSimulator::TProtocol::Lisko},
};
// The Fyrna's event and data logs, read from the first upload on.
constexpr int kFyrnaLogs = 2;

const TBenchModel* FindBenchModel(const QString& name)
{
    for (const TBenchModel& model : kBenchModels) {
        if (name == QLatin1String(model.Name))
            return &model;
    }
    return nullptr;
}

// The model's interface as the simulator finds it: the installation's file where it has the
// version (readable, or built from its object-stream source), else the fixtures'. The engine's
// data directory gets the files in the same order.
const QStringList& InterfaceFolders()
{
    static const QStringList folders{SourcePath("data/interfaces/"), QStringLiteral(OVD_INSTALLED_INTERFACES_DIR "/"),
                                     FixturesPath("interfaces/"), BuiltFixturesPath("interfaces/")};
    return folders;
}
const TMibSpec& LoadModelSpec(const TBenchModel& model)
{
    static std::vector<std::unique_ptr<TMibSpecCatalogue>> catalogues;
    for (const QString& folder : InterfaceFolders()) {
        auto& catalogue = catalogues.emplace_back(std::make_unique<TMibSpecCatalogue>(folder));
        catalogue->SetFileReader(std::make_unique<TMibSpecFileReader>());
        if (catalogue->InterfaceFileExists(model.Model, model.Version, false))
            return catalogue->LoadInterface(model.Model, model.Version, false);
    }
    return catalogues.back()->LoadInterface(model.Model, model.Version, false);
}

// A controller of the model as the simulator serves it, with a serial number of its own.
constexpr quint32 kFirstSecondsOn = 86400;
std::unique_ptr<TDeviceSimulator> NewModelDevice(const TBenchModel& model, const TMibSpec& spec, int index)
{
    auto device = std::make_unique<TDeviceSimulator>(spec, 1, model.Protocol);
    model.Fill(*device, spec, model);
    const TServedSpecs specs{&spec};
    const QByteArray serial = NumberedSerial(QLatin1String(model.Name), index + 1);
    // A Lisko's items lie in its own layout; the program refuses a second device of one serial.
    if (model.Protocol == TDeviceSimulator::TProtocol::Lisko)
        SetLiskoItem(*device, spec, QStringLiteral("cp-Serial-Number ") + QLatin1String(serial));
    else
        SetServedSerial(*device, specs, serial);
    NameEmptyAlarmSlots(*device, specs);
    FillPlantValues(*device, specs);
    SetSecondsOn(*device, specs, kFirstSecondsOn);
    AddLogRecords(*device, specs, kHeldLogRecords, static_cast<quint32>(QDateTime::currentSecsSinceEpoch()), kFirstSecondsOn);
    return device;
}

// The growing workload: a record in each log this often, and an alarm raised or cleared.
constexpr int kGrowMs = 20000;
constexpr int kAlarmChangeMs = 60000;

int Serve(int first, int count, int replyDelayMs, const QString& modelName, bool growing)
{
    RaiseOpenFileLimit();
    TMibSpecCatalogue catalogue{QStringLiteral(OVD_FIXTURES_DIR "/interfaces/")};
    const TMibSpec& spec = LoadTestSpec(catalogue);
    const bool fyrna = modelName == QLatin1String("fyrna");
    const TBenchModel* model = FindBenchModel(modelName);
    const bool lisko = model && model->Protocol == TDeviceSimulator::TProtocol::Lisko;
    const TMibSpec* modelSpec = model ? &LoadModelSpec(*model) : nullptr;
    std::vector<std::unique_ptr<TDeviceSimulator>> devices;
    std::vector<TServedSpecs> specs;
    QTextStream out(stdout);
    // The traced devices' request frames from the last "mark" on, as they came (the floor replays
    // them), each device's in a list of its own. The mark says which: every stride-th device of the
    // whole list, so that the traced ones are spread over it as the window's sessions are.
    std::vector<QStringList> frames(static_cast<std::size_t>(count));
    std::vector<bool> traced(static_cast<std::size_t>(count), false);
    bool marked = false;
    TTally tally;
    for (int i = first; i < first + count; ++i) {
        std::unique_ptr<TDeviceSimulator> device = fyrna   ? NewFyrnaDevice(catalogue, i)
                                                   : model ? NewModelDevice(*model, *modelSpec, i)
                                                           : NewTestDevice(spec, i);
        specs.push_back(fyrna ? TServedSpecs{&catalogue.LoadInterface(TMonitorType::Fyrna, kFyrnaConfig, false),
                                             &catalogue.LoadInterface(TMonitorType::Fyrna, kFyrnaRealTime, true)}
                              : TServedSpecs{modelSpec ? modelSpec : &spec});
        device->SetReplyDelay(replyDelayMs);
        const quint16 port = device->ListenTcp();
        if (port == 0) {
            out << "error listen " << i << Qt::endl;
            return 1;
        }
        out << port << '\n';
        devices.push_back(std::move(device));
    }
    constexpr qsizetype kMostFrames = 4000;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        devices[i]->OnFrame = [&, i](const QByteArray& frame) {
            ++tally.Frames;
            if (marked && traced[i] && frames[i].size() < kMostFrames)
                frames[i] << QString::fromLatin1(frame.toHex());
        };
    }
    out << "ready" << Qt::endl;

    // A Fyrna's sessions open and close its database on a line that stays connected; a Lisko's
    // log on and off.
    const QString begins = fyrna ? QStringLiteral("Open") : lisko ? QStringLiteral("LogOn") : QStringLiteral("Connect");
    const QString ends = fyrna ? QStringLiteral("Close") : lisko ? QStringLiteral("LogOff") : QStringLiteral("Disconnect");
    const auto take = [&] {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // A Lisko's requests are lines, which the devices keep apart from their log.
            if (lisko) {
                for (const QByteArray& line : devices[i]->Lines) {
                    ++tally.Frames;
                    if (marked && traced[i] && frames[i].size() < kMostFrames)
                        frames[i] << QString::fromLatin1(line.toHex());
                }
                devices[i]->Lines.clear();
            }
            QStringList& log = devices[i]->Log;
            for (const QString& line : log) {
                if (line == begins)
                    ++tally.Connects;
                else if (line == ends)
                    ++tally.Disconnects;
                // The Fyrna's are what its command writes did, not frames.
                if (!fyrna || (line != begins && line != ends))
                    ++tally.Requests;
            }
            log.clear();
        }
    };
    QTimer tallyTimer;
    QObject::connect(&tallyTimer, &QTimer::timeout, take);
    tallyTimer.start(500);

    // The controllers' seconds-on counters run (a standing one reads as a restart), and with the
    // growing workload their logs grow and an alarm comes and goes.
    QElapsedTimer running;
    running.start();
    const auto secondsOn = [&] { return kFirstSecondsOn + static_cast<quint32>(running.elapsed() / kMsPerSecond); };
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        for (std::size_t i = 0; i < devices.size(); ++i)
            SetSecondsOn(*devices[i], specs[i], secondsOn());
    });
    if (model)
        clock.start(kMsPerSecond);
    int latest = kHeldLogRecords;
    QTimer grow;
    QObject::connect(&grow, &QTimer::timeout, [&] {
        ++latest;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (fyrna) {
                HoldLogRecords(*devices[i], false, 0, latest);
                HoldLogRecords(*devices[i], true, 0, latest);
            } else if (model)
                AddLogRecords(*devices[i], specs[i], 1, static_cast<quint32>(QDateTime::currentSecsSinceEpoch()), secondsOn());
        }
    });
    bool raised = false;
    QTimer alarm;
    QObject::connect(&alarm, &QTimer::timeout, [&] {
        raised = !raised;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const QStringList names = AlarmNames(specs[i]);
            QString message;
            if (!names.isEmpty())
                SetNamedAlarm(*devices[i], specs[i], names.front(), raised, message);
        }
    });
    // The logs grow once the bench says so: every record held before is then stored, so that a
    // log read only from its first upload on has nothing left out of the count below.
    const auto startGrowing = [&] {
        if (growing && (fyrna || model) && !grow.isActive()) {
            grow.start(kGrowMs);
            alarm.start(kAlarmChangeMs);
        }
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        const QByteArray command = QByteArray(line, n > 0 ? n : 0).trimmed();
        if (n <= 0 || command == "quit") {
            QCoreApplication::quit();
            return;
        }
        take();
        if (command == "count")
            out << tally.Connects << ' ' << tally.Disconnects << ' ' << tally.Requests << ' ' << tally.Frames << Qt::endl;
        else if (command == "trace") {
            QStringList traces;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (traced[i])
                    traces << frames[i].join(QLatin1Char(','));
            }
            out << traces.join(QLatin1Char(';')) << Qt::endl;
        } else if (command.startsWith("mark ")) {
            const int stride = std::max(1, command.mid(5).toInt());
            for (std::size_t i = 0; i < frames.size(); ++i) {
                frames[i].clear();
                traced[i] = (first + static_cast<int>(i)) % stride == 0;
            }
            marked = true;
            out << "ok" << Qt::endl;
        }
        else if (command == "records") {
            // The records the devices' stored logs hold, growth stopped: what the program's
            // database must hold of them once its uploads have caught up.
            grow.stop();
            // A Fyrna's uploads, switched on, go on from the newest record the device then held, as
            // do a new Morra's event and weekly logs: both are switched on before the growth.
            const qint64 grown = latest - kHeldLogRecords;
            const qint64 records = fyrna  ? kFyrnaLogs * grown
                                   : model ? model->Logs * latest + model->NewOnlyLogs * grown
                                           : 0;
            out << static_cast<qint64>(devices.size()) * records << Qt::endl;
        } else if (command == "grow") {
            startGrowing();
            out << "ok" << Qt::endl;
        }
        else if (command.startsWith("delay ")) {
            for (const auto& device : devices)
                device->SetReplyDelay(command.mid(6).toInt());
            out << "ok" << Qt::endl;
        }
    });
    return QCoreApplication::exec();
}

// One process of devices, on one socket pair that is its standard input and output. The socket
// is read only when a line is asked for and never watched: a QProcess puts its pipes and its
// process descriptor in the poll set of the thread that made it, and the engine's thread then
// polled them at every wake-up, the more the more processes a size has (eleven at 1,000 devices,
// two at 100), which charged the bench's own bookkeeping to the engine.
class TDeviceProcess {
public:
    TDeviceProcess(int first, int count, int replyDelayMs, const QString& model, bool growing)
    {
        int pair[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return;
        // The devices' own dispatcher stays the same whichever the engine runs on.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
        std::vector<QByteArray> strings{QFile::encodeName(QCoreApplication::applicationFilePath()), "--serve",
                                        QByteArray::number(first), QByteArray::number(count),
                                        QByteArray::number(replyDelayMs), model.toLocal8Bit(),
                                        growing ? "growing" : "quiet"};
        const std::size_t arguments = strings.size();
        for (const QString& variable : environment.toStringList())
            strings.push_back(variable.toLocal8Bit());
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::size_t i = 0; i < strings.size(); ++i)
            (i < arguments ? argv : envp).push_back(strings[i].data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
        if (posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pair[1]);
        FSocket = pair[0];
    }
    ~TDeviceProcess()
    {
        Send("quit\n");
        // The child's end closes its side: read to the end, then reap it.
        while (!ReadLine(kEndWaitMs).isNull()) {
        }
        if (FPid > 0) {
            // Its end is on the way once its side closed; one that hangs there is killed.
            if (const int exited = static_cast<int>(syscall(SYS_pidfd_open, FPid, 0)); exited >= 0) {
                pollfd wait{exited, POLLIN, 0};
                static_cast<void>(poll(&wait, 1, kEndWaitMs));
                close(exited);
            }
            if (waitpid(FPid, nullptr, WNOHANG) == 0) {
                kill(FPid, SIGKILL);
                waitpid(FPid, nullptr, 0);
            }
        }
        if (FSocket >= 0)
            close(FSocket);
    }
    TDeviceProcess(const TDeviceProcess&) = delete;
    TDeviceProcess& operator=(const TDeviceProcess&) = delete;

    // The ports, once all listen; fewer when they could not.
    void ReadPorts(int count, std::vector<quint16>& ports)
    {
        for (int i = 0; i < count; ++i) {
            const QByteArray line = ReadLine();
            if (line.isEmpty() || line.startsWith("error"))
                return;
            ports.push_back(static_cast<quint16>(line.toUInt()));
        }
        ReadLine();  // "ready"
    }
    QByteArray Ask(const char* command)
    {
        Send(command);
        return ReadLine();
    }

private:
    static constexpr int kLineWaitMs = 120000;
    static constexpr int kEndWaitMs = 10000;

    void Send(const char* command)
    {
        if (FSocket >= 0)
            static_cast<void>(send(FSocket, command, std::strlen(command), MSG_NOSIGNAL));
    }
    // The next line, trimmed; a null array when none came within the wait or the child ended.
    QByteArray ReadLine(int waitMs = kLineWaitMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (const qsizetype end = FBuffer.indexOf('\n'); end >= 0) {
                QByteArray line = FBuffer.left(end).trimmed();
                FBuffer.remove(0, end + 1);
                // A trace's long line leaves its room behind, which the heap figure would charge
                // to the devices.
                if (FBuffer.isEmpty())
                    FBuffer = QByteArray();
                return line.isNull() ? QByteArray("") : line;
            }
            pollfd wait{FSocket, POLLIN, 0};
            const qint64 left = waitMs - waited.elapsed();
            const int ready = FSocket < 0 || left <= 0 ? 0 : poll(&wait, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return {};
            char chunk[4096];
            const ssize_t got = recv(FSocket, chunk, sizeof chunk, 0);
            if (got <= 0)
                return {};
            FBuffer.append(chunk, got);
        }
    }

    pid_t FPid = -1;
    int FSocket = -1;
    QByteArray FBuffer;
};

// The devices, a hundred to a process: a process polls all its sockets on every turn of its
// message loop, so that a frame costs it in proportion to the devices it serves. With a thousand
// to a process the devices of a 1,000-device run spent four tenths of their time in that poll and
// answered more slowly than those of a 100-device run, which made registration look slower per
// device at the larger size; a hundred to a process keeps a frame's cost the same at every size.
class TDevices {
public:
    static constexpr int kPerProcess = 100;

    TDevices(int count, int replyDelayMs, const QString& model, bool growing)
    {
        for (int first = 0; first < count; first += kPerProcess)
            FProcesses.push_back(
                std::make_unique<TDeviceProcess>(first, std::min(kPerProcess, count - first), replyDelayMs, model, growing));
        for (std::size_t i = 0; i < FProcesses.size(); ++i)
            FProcesses[i]->ReadPorts(std::min(kPerProcess, count - static_cast<int>(i) * kPerProcess), Ports);
    }
    bool Ok(int count) const { return Ports.size() == static_cast<std::size_t>(count); }
    TTally Count()
    {
        TTally t;
        for (const auto& process : FProcesses) {
            const QList<QByteArray> fields = process->Ask("count\n").split(' ');
            if (fields.size() == 4) {
                t.Connects += fields[0].toLongLong();
                t.Disconnects += fields[1].toLongLong();
                t.Requests += fields[2].toLongLong();
                t.Frames += fields[3].toLongLong();
            }
        }
        return t;
    }
    void SetReplyDelay(int ms)
    {
        const QByteArray command = "delay " + QByteArray::number(ms) + "\n";
        for (const auto& process : FProcesses)
            process->Ask(command.constData());
    }
    // From now on the request frames of traced devices spread over the whole list are kept: every
    // count-th of them, the count of the devices over the traced.
    void Mark(int traced)
    {
        const QByteArray command = "mark " + QByteArray::number(std::max<qsizetype>(1, std::ssize(Ports) / traced)) + "\n";
        for (const auto& process : FProcesses)
            process->Ask(command.constData());
    }
    void Grow()
    {
        for (const auto& process : FProcesses)
            process->Ask("grow\n");
    }
    // The records the devices' stored logs hold; their logs stop growing.
    qint64 Records()
    {
        qint64 records = 0;
        for (const auto& process : FProcesses)
            records += process->Ask("records\n").toLongLong();
        return records;
    }
    // Those frames, unstuffed, in order, each device's apart.
    std::vector<std::vector<QByteArray>> Trace()
    {
        std::vector<std::vector<QByteArray>> traces;
        for (const auto& process : FProcesses) {
            for (const QByteArray& trace : process->Ask("trace\n").split(';')) {
                std::vector<QByteArray>& frames = traces.emplace_back();
                for (const QByteArray& hex : trace.split(','))
                    if (!hex.isEmpty())
                        frames.push_back(QByteArray::fromHex(hex));
            }
        }
        return traces;
    }

    std::vector<quint16> Ports;

private:
    std::vector<std::unique_ptr<TDeviceProcess>> FProcesses;
};

// ---- The engine side -------------------------------------------------------------------------

// When each device's polls fell due and when they started: a poll falls due when a polling
// timer of at least a second runs out (due at its start plus its interval) and starts when the
// session reads the device's alarm state, which every session does.
struct TPollStats {
    std::vector<qint64> Lateness;
    qint64 AlarmReads = 0;
    qint64 DataPolls = 0;
    bool Recording = false;
};
TPollStats Stats;

struct TRpsTrack {
    qint64 Due = -1;
    qint64 LastDataPoll = -1;
};

// For comparison (--qt-timers): one Qt timer for each of the engine's timers.
class TOwnQtTimer : public ICommTimer {
public:
    TOwnQtTimer()
    {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void Start(int intervalMs) override { FTimer.start(intervalMs); }
    void Stop() override { FTimer.stop(); }
    bool IsActive() const override { return FTimer.isActive(); }
    void SetCoarse(bool coarse) override { FTimer.setTimerType(coarse ? Qt::CoarseTimer : Qt::PreciseTimer); }

private:
    QTimer FTimer;
};

bool gOwnQtTimers = false;

std::unique_ptr<ICommTimer> CreateEngineTimer()
{
    if (gOwnQtTimers)
        return std::make_unique<TOwnQtTimer>();
    return CreateQtCommTimer();
}

// The program's timer, which also notes when a polling timer falls due.
class TBenchTimer : public ICommTimer {
public:
    explicit TBenchTimer(TRpsTrack& track) : FTrack(track), FTimer(CreateEngineTimer())
    {
        FTimer->OnTimer = [this] {
            if (FInterval >= kMsPerSecond) {
                const qint64 due = FStart + FInterval;
                if (FTrack.Due < 0 || due < FTrack.Due)
                    FTrack.Due = due;
            }
            if (OnTimer)
                OnTimer();
        };
    }
    void Start(int intervalMs) override
    {
        FStart = NowMs();
        FInterval = intervalMs;
        FTimer->Start(intervalMs);
    }
    void Stop() override { FTimer->Stop(); }
    bool IsActive() const override { return FTimer->IsActive(); }
    void SetCoarse(bool coarse) override { FTimer->SetCoarse(coarse); }

private:
    TRpsTrack& FTrack;
    std::unique_ptr<ICommTimer> FTimer;
    qint64 FStart = 0;
    int FInterval = 0;
};

class TBenchManager : public TTestFyrnaManager {
public:
    TBenchManager(TRps& rps, const TMibSpec& spec, TRpsTrack& track)
        : TTestFyrnaManager(rps, spec, [&track] { return std::make_unique<TBenchTimer>(track); }), FTrack(track)
    {
    }
    void AlarmStatePolled() override
    {
        ++Stats.AlarmReads;
        if (FTrack.Due >= 0 && Stats.Recording)
            Stats.Lateness.push_back(NowMs() - FTrack.Due);
        FTrack.Due = -1;
    }
    void PollComplete() override
    {
        TTestFyrnaManager::PollComplete();
        ++Stats.DataPolls;
        FTrack.LastDataPoll = NowMs();
    }

private:
    TRpsTrack& FTrack;
};

class TBenchRps : public TRps {
public:
    ~TBenchRps() override { PollingManager.reset(); }
    void Initialise() override
    {
        PollingManager = std::make_unique<TBenchManager>(*this, *Spec, Track);
        TRps::Initialise();
    }
    TRpsAlarmList* GetRpsAlarmList() override { return nullptr; }
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    double GetAlarmDataAge() override { return -1; }
    // Since the last full data poll, which sets the data poll timer.
    double GetRealTimeDataAge() override
    {
        return Track.LastDataPoll < 0 ? -1 : static_cast<double>(NowMs() - Track.LastDataPoll) / kMsPerDay;
    }
    void ApplyIdentity(const TRpsIdentity&) override {}
    void CommsFailed(const QString&) override {}
    void CommsRestored() override {}
    void SendPendingChanges() override {}
    bool IsSendingPendingChanges() const override { return false; }

    TRpsTrack Track;
    static inline const TMibSpec* Spec = nullptr;
};

struct TSettings {
    std::vector<int> Sizes{100, 1000, 10000};
    int AlarmSeconds = 10;
    int DataSeconds = 30;
    int WindowSeconds = 60;
    // The configured "TCP Simultaneous Connection Limit"; negative: the program's default.
    int ConnectionLimit = -1;
    int ReplyDelayMs = 0;
    // "test", "fyrna" (the real one: configuration 150, real-time 39, log upload on) or another
    // model the simulator serves.
    QString Model = QStringLiteral("test");
    bool Fyrna = false;
    // Logs that grow and alarms that change.
    bool Growing = false;
    int RegisterSeconds = 300;
};

// A whole round of both polls and, with the growing workload, of the logs' growth and the alarms'
// changes: each round holds the same mix of short and long sessions.
int RoundSeconds(const TSettings& settings)
{
    const int polls = std::lcm(std::max(1, settings.AlarmSeconds), std::max(1, settings.DataSeconds));
    // Growing, an alarm is raised one minute and cleared the next, and the engine's sessions differ
    // between the two (a Dumar's held 28 frames in one minute, 72 in the next): a round holds both.
    return settings.Growing ? std::lcm(std::lcm(polls, kGrowMs / kMsPerSecond), 2 * kAlarmChangeMs / kMsPerSecond)
                            : polls;
}

struct TResult {
    int N = 0;
    int ConnectionLimit = 0;
    double LoadAverage = 0;
    double SessionsPerSecond = 0;
    double RequestsPerSession = 0;
    double CpuPerSessionUs = 0;
    double FloorCpuPerSessionUs = 0;
    // The ratio, per request frame: a model whose link stays up across polls may end no session in
    // the window.
    double CpuRatio = 0;
    double KbPerRps = 0;
    double HeapKbPerRps = 0;
    // The traced devices' sessions, and the engine's, in request frames.
    double FloorRequestsPerSession = 0;
    double ReplayedPerSession = 0;
    double FramesPerSession = 0;
    int FloorSlices = 0;
    qint64 Polls = 0;
    double OnTimeShare = 0;
    double WithinGoalShare = 0;
    qint64 LatePolls = 0;
    qint64 P99LateMs = 0;
    qint64 MaxLateMs = 0;
    qint64 Unstarted = 0;
    double LoadMs = 0;
    double EnableMs = 0;
    double ReadBytesMs = 0;
    double RegisterAllMs = 0;
    // The process's CPU time from enabling until every device registered (or the window ended):
    // unlike the wall time, it does not move with what else the machine runs.
    double RegisterCpuMs = 0;
    // The first uploads of the logs, until every device's were stored (or the window ended).
    double UploadAllMs = 0;
    int Uploaded = 0;
    // The log records the devices hold and the rows of them stored once the uploads caught up
    // (-1: the test model, which stores nothing).
    qint64 HeldRecords = 0;
    qint64 StoredRecords = -1;
    // Why the size's figures are not of what the program installs and does; empty when they are.
    QString Fault;
    qint64 FileBytes = 0;
    int Registered = 0;
    qint64 FailedSessions = 0;
    int Lines = 0;
    int MaxQueued = 0;
    int OpenFiles = 0;
};

// The requests waiting on all lines.
int QueuedRequests(const QStringList& portKeys)
{
    int queued = 0;
    for (const QString& key : portKeys) {
        if (const TCommServer* server = GetCommManager().FindServer(key))
            queued += server->Queue().ActiveCount() + server->Queue().BackgroundCount();
    }
    return queued;
}

// The machine's one-minute load average: other work on it moves every figure.
double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toDouble();
}

int OpenFileCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

constexpr int kFirstRpsId = 1000;

// Writes the RPS list of count devices, one per port, polled at the given rates.
void WriteRpsList(const std::vector<quint16>& ports, const TSettings& settings)
{
    TRpsList& list = GetRpsList();
    const TBenchModel* model = FindBenchModel(settings.Model);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        TRps& rps = list.AddRpsWithId(kFirstRpsId + static_cast<int>(i),
                                      CreateRpsIdentity(model ? model->Model : TMonitorType::Fyrna));
        rps.Name = SerialOf(static_cast<int>(i));
        TCommsSettings& comms = *rps.CommsSettings;
        comms.LinkType = ltEthernet;
        comms.Protocol = model && model->Protocol == TDeviceSimulator::TProtocol::Lisko ? cpLisko : cpTarselP;
        comms.Address = QStringLiteral("1");
        comms.IpHost = QStringLiteral("127.0.0.1");
        comms.IpPort = QString::number(ports[i]);
        rps.PollingRates.SetProperties({.UseDefaults = false,
                                        .DataPollingEnabled = true,
                                        .DataInterval = settings.DataSeconds,
                                        .AlarmInterval = settings.AlarmSeconds});
        rps.CommsEnabled = true;
    }
    list.SaveToFile();
    ResetRpsList();
}

int RegisteredCount()
{
    int registered = 0;
    TRpsList& list = GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i)
        registered += list.GetRps(i)->Registered ? 1 : 0;
    return registered;
}

// ---- The floor -------------------------------------------------------------------------------

// The frame's code, and the configuration command it writes (-1: none).
constexpr int kCommandOpen = 0;
constexpr int kCommandClose = 1;
int FrameCode(const QByteArray& frame)
{
    return static_cast<std::uint8_t>(frame[3]) & TTarselFrame::kCodeMask;
}
int FrameCommand(const QByteArray& frame)
{
    constexpr int kBodyAt = 5;
    constexpr int kWriteBit = 0x8000;
    if (FrameCode(frame) != TTarselFrame::kData || frame.size() < kBodyAt + 6)
        return -1;
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(frame[kBodyAt + i]); };
    if (((byte(0) << 8) | byte(1)) != (TDeviceSimulator::kCommandId | kWriteBit))
        return -1;
    return static_cast<int>((quint32(byte(2)) << 24) | (quint32(byte(3)) << 16) | (quint32(byte(4)) << 8) | byte(5))
           - TDeviceSimulator::kCommandBase;
}

// A Lisko's request line ("*", hex pairs, "\r"): its command, or -1 when it is no whole line.
constexpr int kLiskoSiteIdentity = 0;
constexpr int kLiskoLogOff = 144;
int LiskoCommand(const QByteArray& line)
{
    constexpr std::uint8_t kCommandBias = 0x80;
    const QByteArray bytes = QByteArray::fromHex(line.mid(1, line.size() - 2));
    if (line.size() < 2 || bytes.size() < 3)
        return -1;
    return ((static_cast<std::uint8_t>(bytes[1]) - kCommandBias) << 8) | static_cast<std::uint8_t>(bytes[2]);
}

// How a request frame (or a Lisko line) stands in its session; the wire's kind.
enum class TFramePlace { Other, Connect, Open, Disconnect, Close, Unanswered };
enum class TWire { Tarsel, Fyrna, Lisko };
TFramePlace PlaceOf(const QByteArray& frame, TWire wire)
{
    if (wire == TWire::Lisko) {
        const int command = LiskoCommand(frame);
        // A session asks the site's identity, for the log-on key, before it logs on.
        return command == kLiskoSiteIdentity ? TFramePlace::Connect
               : command == kLiskoLogOff ? TFramePlace::Disconnect
               : command < 0             ? TFramePlace::Unanswered
                                         : TFramePlace::Other;
    }
    if (frame.size() < 5)
        return TFramePlace::Unanswered;
    const int code = FrameCode(frame);
    const int command = FrameCommand(frame);
    if (code == TTarselFrame::kConnect)
        return TFramePlace::Connect;
    if (code == TTarselFrame::kDisconnect)
        return TFramePlace::Disconnect;
    // The devices answer nothing else: a frame of another code would hold up the floor's line.
    if (code != TTarselFrame::kData)
        return TFramePlace::Unanswered;
    // Only a Fyrna's command item opens and closes its database; another model's item of that
    // number is some value of its own.
    if (wire != TWire::Fyrna)
        return TFramePlace::Other;
    return command == kCommandOpen ? TFramePlace::Open : command == kCommandClose ? TFramePlace::Close : TFramePlace::Other;
}

// A traced device's frames of one whole round of its polls, cut into its sessions, each as its
// frames' bytes on the wire. A session runs from the link's connect (a Lisko's question of its
// site's identity) to its disconnect (log-off), or, on a line that stays connected, from the configuration database opened
// to its close (the Fyrna). Nothing of the round is left out: the frames before its first session
// began or after its last ended (sessions the round cut, or a link that stays up across polls) are
// pieces of their own, replayed over a connected link, so that the floor replays the frames the
// engine sent, in the mix it sent them.
std::vector<std::vector<QByteArray>> SessionFrames(const std::vector<QByteArray>& frames, TWire wire)
{
    std::vector<std::vector<QByteArray>> sessions;
    std::vector<QByteArray> current;
    const auto cut = [&] {
        if (!current.empty())
            sessions.push_back(std::move(current));
        current.clear();
    };
    for (const QByteArray& frame : frames) {
        const TFramePlace place = PlaceOf(frame, wire);
        if (place == TFramePlace::Unanswered)
            continue;
        if (place == TFramePlace::Connect || place == TFramePlace::Open)
            cut();
        current.push_back(wire == TWire::Lisko ? frame : TTarselFrame::Stuff(TByteString(frame), false).GetStringValue());
        if (place == TFramePlace::Disconnect || place == TFramePlace::Close)
            cut();
    }
    cut();
    return sessions;
}

// Reads the line, each byte handed to take, until take says the reply is whole; false when the
// line closed first.
template <typename TTake>
bool ReadWhole(int fd, TTake take)
{
    char buffer[512];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (take(static_cast<std::uint8_t>(buffer[i])))
                return true;
        }
    }
}

// Reads one whole reply frame; false when the line closed.
bool ReadReply(int fd)
{
    constexpr int kHeaderLength = 5;
    constexpr int kCrcLength = 2;
    QByteArray frame;
    bool inFrame = false;
    bool escape = false;
    return ReadWhole(fd, [&](std::uint8_t b) {
        if (b == TTarselFrame::kFlag) {
            inFrame = true;
            escape = false;
            frame = QByteArray(1, static_cast<char>(b));
            return false;
        }
        if (!inFrame)
            return false;
        if (b == TTarselFrame::kEscape) {
            escape = true;
            return false;
        }
        if (escape) {
            b ^= TTarselFrame::kEscapeXor;
            escape = false;
        }
        frame.append(static_cast<char>(b));
        return frame.size() >= kHeaderLength
               && frame.size() == kHeaderLength + static_cast<std::uint8_t>(frame[kHeaderLength - 1]) + kCrcLength;
    });
}

// Reads one whole reply line of a Lisko; false when the line closed.
bool ReadLiskoReply(int fd)
{
    bool inLine = false;
    return ReadWhole(fd, [&](std::uint8_t c) {
        inLine = inLine || c == '*';
        return inLine && c == '\r';
    });
}

int ConnectTo(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Exchange(int fd, const QByteArray& frame)
{
    return write(fd, frame.constData(), static_cast<size_t>(frame.size())) == frame.size() && ReadReply(fd);
}


// The floor's client, on a thread of its own beside the engine during the measured window, so that
// both meet the machine in the same state: the sessions replayed, over and over, to forty devices of
// its own (the engine's keep their sessions to themselves) until stopped, one session in progress
// on each of ten lines, the lines waited on together as the engine waits on its own (a client that
// slept on every reply would mostly measure its own sleeping and waking, which moves with the
// machine's load). Its thread's CPU time so far is published as it goes, for the engine's to leave
// it out; the CPU time per request frame of each slice of frames, in microseconds, is kept.
// A session that began with a connect (a line of its own, or a shared TCP slot going to another
// device) takes a fresh connection, its cost shared among the session's frames; one on a line that
// stayed connected goes over the line as it is, as the engine's did. Which of the two a traced
// session was is kept, so that the floor connects as often as the engine does.
class TFloorClient {
public:
    // sessionLength: the engine's frames per session over all its devices in the stretch before the
    // window. The traced round's sessions may be longer (an upload's backlog read in it): the next
    // session replayed is then one of the traced sessions on the side of it that keeps the
    // replay's own frames per session at it, so that connects weigh as much among its frames as
    // among the engine's. 0: the traced sessions in turn.
    TFloorClient(std::vector<quint16> ports, std::vector<std::vector<QByteArray>> sessions, TWire wire,
                 double sessionLength)
        : FPorts(std::move(ports)), FSessions(std::move(sessions)), FWire(wire), FSessionLength(sessionLength)
    {
        if (!FSessions.empty() && !FPorts.empty())
            FThread = std::thread([this] { Run(); });
    }
    ~TFloorClient() { Stop(); }
    // The thread's CPU seconds so far, read from its clock: the thread itself takes its time only
    // at the end of a slice, as a system call per round would be charged to the floor.
    double Cpu()
    {
        clockid_t clock{};
        timespec now{};
        if (FThread.joinable() && pthread_getcpuclockid(FThread.native_handle(), &clock) == 0
            && clock_gettime(clock, &now) == 0)
            return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
        return FCpu.load();
    }
    // The frames per session the floor replayed.
    double ReplayedSessionLength() const
    {
        const qint64 sessions = FReplayedSessions.load();
        return sessions == 0 ? 0 : static_cast<double>(FReplayedFrames.load()) / static_cast<double>(sessions);
    }
    // Its CPU per frame in each slice; empty when it could not replay.
    std::vector<double> Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        return FSamples;
    }

private:
    static constexpr qint64 kSliceFrames = 4000;
    static constexpr std::size_t kLines = 10;

    struct TLine {
        int Fd = -1;
        std::size_t Port = 0;
        // The device's link is connected: the last session on the line did not disconnect it.
        bool LinkUp = false;
        std::size_t Session = 0;
        std::size_t Frame = 0;
    };

    void Run()
    {
        // The replayed Tarsel frames are stuffed; their first bytes, which say what they are, are not.
        const auto placeOf = [this](const QByteArray& frame) { return PlaceOf(frame, FWire); };
        const auto readReply = [this](int fd) { return FWire == TWire::Lisko ? ReadLiskoReply(fd) : ReadReply(fd); };
        std::vector<bool> connecting;
        std::vector<bool> disconnecting;
        // As the engine's sessions are counted: by the traced pieces that ended one.
        std::vector<bool> ending;
        for (const std::vector<QByteArray>& session : FSessions) {
            connecting.push_back(placeOf(session.front()) == TFramePlace::Connect);
            disconnecting.push_back(placeOf(session.back()) == TFramePlace::Disconnect);
            ending.push_back(disconnecting.back() || placeOf(session.back()) == TFramePlace::Close);
        }
        // The frames replayed, link connects included, and the sessions ended.
        qint64 frames = 0;
        qint64 sessions = 0;
        // Every connection goes to the next device in turn that no other line holds, so that a
        // device has seen the last one close before it is asked again (it serves one connection
        // at a time, and a second one would cut the first).
        std::vector<TLine> lines(std::min<std::size_t>(kLines, FPorts.size()));
        std::size_t nextSession = 0;
        std::size_t nextPort = 0;
        double sliceCpu = CpuSeconds(RUSAGE_THREAD);
        qint64 sliceFrames = 0;
        const auto send = [&](TLine& line) {
            const QByteArray& frame = FSessions[line.Session][line.Frame];
            return write(line.Fd, frame.constData(), static_cast<size_t>(frame.size())) == frame.size();
        };
        const auto held = [&](std::size_t port) {
            return std::any_of(lines.begin(), lines.end(), [port](const TLine& l) { return l.Fd >= 0 && l.Port == port; });
        };
        const auto connectNext = [&](TLine& line) {
            if (line.Fd >= 0)
                close(line.Fd);
            line.Fd = -1;
            while (held(nextPort % FPorts.size()))
                ++nextPort;
            line.Port = nextPort++ % FPorts.size();
            line.Fd = ConnectTo(FPorts[line.Port]);
            return line.Fd >= 0;
        };
        // A session that expects a connected link, on a line whose link is down (the line's first
        // session, a device that dropped it, or the last session disconnected): the link is
        // connected first, a frame like any other.
        const TTarselFrameHeader header{.Address = 1, .Subaddress = 0, .Toggle = 0};
        const QByteArray connectFrame =
            TTarselFrame::Stuff(TTarselFrame::Build({}, header, TTarselFrame::kConnect, TByteString()), false).GetStringValue();
        const auto connectLink = [&](TLine& line) {
            if (line.Fd < 0 && !connectNext(line))
                return false;
            // A Lisko has no link of its own beyond the connection.
            if (FWire == TWire::Lisko)
                return true;
            ++sliceFrames;
            ++frames;
            return Exchange(line.Fd, connectFrame);
        };
        // The next traced session in turn, or, once the window's session length is known, the next
        // in turn on the side of it that moves the replay's frames per session towards it.
        const auto pickSession = [&] {
            const double target = FSessionLength;
            const std::size_t first = nextSession++ % FSessions.size();
            if (target <= 0)
                return first;
            const bool shorter = sessions > 0 && static_cast<double>(frames) / static_cast<double>(sessions) > target;
            for (std::size_t k = 0; k < FSessions.size(); ++k) {
                const std::size_t at = (first + k) % FSessions.size();
                const double length = static_cast<double>(FSessions[at].size());
                if (shorter ? length <= target : length > target) {
                    nextSession = at + 1;
                    return at;
                }
            }
            return first;
        };
        // A line's next session, on a fresh connection when the traced one began with a connect;
        // false when it failed.
        const auto begin = [&](std::size_t i) {
            TLine& line = lines[i];
            line.Session = pickSession();
            line.Frame = 0;
            if (connecting[line.Session] ? !connectNext(line) : !line.LinkUp && !connectLink(line))
                return false;
            line.LinkUp = true;
            return send(line);
        };
        bool ok = true;
        for (std::size_t i = 0; i < lines.size() && ok; ++i)
            ok = begin(i);
        std::vector<pollfd> waits(lines.size());
        while (ok && !FStop) {
            for (std::size_t i = 0; i < lines.size(); ++i)
                waits[i] = {lines[i].Fd, POLLIN, 0};
            if (poll(waits.data(), waits.size(), 1000) < 0)
                break;
            for (std::size_t i = 0; i < lines.size() && ok; ++i) {
                if (!(waits[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                TLine& line = lines[i];
                if (!readReply(line.Fd)) {
                    ++FDropped;
                    close(line.Fd);
                    line.Fd = -1;
                    line.LinkUp = false;
                    ok = begin(i);
                    continue;
                }
                ++sliceFrames;
                if (++line.Frame < FSessions[line.Session].size()) {
                    ok = send(line);
                    continue;
                }
                frames += static_cast<qint64>(line.Frame);
                sessions += ending[line.Session] ? 1 : 0;
                FReplayedFrames = frames;
                FReplayedSessions = sessions;
                line.LinkUp = !disconnecting[line.Session];
                ok = begin(i);
            }
            if (sliceFrames >= kSliceFrames) {
                const double cpu = CpuSeconds(RUSAGE_THREAD);
                FSamples.push_back((cpu - sliceCpu) * 1e6 / static_cast<double>(sliceFrames));
                sliceCpu = cpu;
                sliceFrames = 0;
            }
        }
        FCpu = CpuSeconds(RUSAGE_THREAD);
        if (!ok)
            QTextStream(stderr) << "The floor's client stopped: a device could not be reached\n";
        if (FDropped > 0)
            QTextStream(stderr) << "The floor's devices dropped its lines " << FDropped << " times\n";
        for (const TLine& line : lines) {
            if (line.Fd >= 0)
                close(line.Fd);
        }
    }

    std::vector<quint16> FPorts;
    std::vector<std::vector<QByteArray>> FSessions;
    TWire FWire;
    std::atomic<bool> FStop = false;
    std::atomic<double> FCpu = 0;
    qint64 FDropped = 0;
    const double FSessionLength;
    std::atomic<qint64> FReplayedFrames = 0;
    std::atomic<qint64> FReplayedSessions = 0;
    std::vector<double> FSamples;
    std::thread FThread;
};

// ---- One size --------------------------------------------------------------------------------

// The program's main window takes the facade's messages and keeps none; the cases' window keeps
// every one for them to look at, which over a run the heap figure charged to the devices (some
// 2.5 KB a growing Morra).
class TProgramMainWindow : public TTestMainWindow {
public:
    void SendToBrowsers(unsigned) override {}

protected:
    void HandleMessage(TMessage&) override {}
};

// The real models' world: the program's classes and interface files of the Fyrna and of the
// benchmark's other model, the facade on an upgraded database with automatic log upload, and the
// program's alarm list; the engine on the program's timers.
class TFyrnaWorld : public FyrnaLogUploadersEndToEnd {
public:
    explicit TFyrnaWorld(const TBenchModel* model) : FModel(model) { ForcedWrites = true; }
    void TestBody() override {}
    // False when the database is not the installed kind.
    bool Start()
    {
        SetUp();
        MainWindow.reset();
        MainWindow = std::make_unique<TProgramMainWindow>();
        ResetRpsList();
        ResetCommManager();
        CreateCommManager(CreateEngineTimer);
        TFyrna::SetNextServices(std::nullopt);
        if (FModel) {
            for (const QString& folder : InterfaceFolders()) {
                for (const QString& file : QDir(folder).entryList(QDir::Files))
                    QFile::copy(folder + file, GetAppConfig().GetDataPath() + file);
            }
            RegisterRyndoModels();
            RegisterBelkoModel();
            RegisterCaspeModel();
            RegisterAbrinModel();
            RegisterMorraModel();
            RegisterLiskoModel();
        }
        return Rows(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")) == QStringList{QStringLiteral("1")};
    }
    void Stop() { TearDown(); }
    // The devices' rows, which their logs' records refer to. A Morra's are added as the program adds
    // them, with the rows of its strings' stored log numbers: without those its uploads never start.
    void AddRows(int firstId, int count) const
    {
        if (FModel && FModel->Model == TMonitorType::Morra) {
            for (int id = firstId; id < firstId + count; ++id)
                GetDBQueuer().AddMorra(id, SerialOf(id - firstId), QString());
            return;
        }
        QStringList statements;
        for (int id = firstId; id < firstId + count; ++id)
            statements << QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, '%2')").arg(id).arg(SerialOf(id - firstId));
        RunStatements(FPath, statements);
    }
    // What the process holds once for any number of devices, made before the empty heap is taken so
    // that it is not charged to them: the devices' interfaces in the program's catalogue, and the
    // database queue's thread attached by a first read.
    void LoadShared() const
    {
        if (FModel)
            GetMibSpecCatalogue().LoadInterface(FModel->Model, FModel->Version, false);
        else {
            GetMibSpecCatalogue().LoadInterface(TMonitorType::Fyrna, kFyrnaRealTime, true);
            GetMibSpecCatalogue().LoadInterface(TMonitorType::Fyrna, kFyrnaConfig, false);
        }
        GetDBThreadedAccess().AddItem(std::make_unique<TTestReader>(QStringLiteral("SELECT COUNT(*) FROM Rps")));
        WaitForWriter();
    }
    // The rows uploaded from the devices' logs (those with a record number; alarm events and rows
    // the program logs itself have none), of the devices from firstId on.
    qint64 StoredRecords(int firstId, int count) const
    {
        const QString devicesFrom = QStringLiteral("RpsID BETWEEN %1 AND %2").arg(firstId).arg(firstId + count - 1);
        return Rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM EventLog WHERE %1 AND RecordNumber >= 0)"
                                   " + (SELECT COUNT(*) FROM DataLog WHERE %1 AND RecordNumber >= 0)"
                                   " + (SELECT COUNT(*) FROM MorraAnalogValues WHERE %1 AND LogTypeID > 0)"
                                   " FROM RDB$DATABASE")
                        .arg(devicesFrom))
            .value(0)
            .toLongLong();
    }
    // Every registered device uploads its logs automatically, those it has.
    static void UploadAll()
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i) {
            TRps* listed = GetRpsList().GetRps(i);
            auto* rps = dynamic_cast<TFyrna*>(listed);
            if (rps && rps->EventLog && rps->DataLog) {
                rps->EventLog->EnableAutomatic();
                rps->DataLog->EnableAutomatic();
            }
            for (int e = 0; e < listed->GetElementCount(); ++e) {
                if (auto* log = dynamic_cast<TRyndoLogUpload*>(listed->GetElement(e)))
                    log->SetUploadEnabled(true);
            }
            if (auto* morra = dynamic_cast<TMorra*>(listed)) {
                for (int log = 0; log < kMorraUploadLogCount; ++log)
                    morra->SetUploadEnabled(static_cast<TMorraUploadLog>(log), true);
            }
        }
    }
    // The devices whose both logs are uploaded up to their newest record, their uploaders at rest.
    static int UploadedCount()
    {
        const auto done = [](const TFyrnaLogElement* log) {
            const int latest = log ? log->GetLatestNumber() : -1;
            return latest >= 0 && log->GetLastUploadedNumber() >= latest && log->AutomaticUploader
                   && !log->AutomaticUploader->IsBusy();
        };
        int uploaded = 0;
        for (int i = 0; i < GetRpsList().GetCount(); ++i) {
            const auto* rps = dynamic_cast<const TFyrna*>(GetRpsList().GetRps(i));
            uploaded += rps && done(rps->EventLog) && done(rps->DataLog) ? 1 : 0;
        }
        return uploaded;
    }

private:
    const TBenchModel* FModel;
};

// Bytes the heap holds, mapped blocks included.
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

TResult RunSize(int n, const TSettings& settings, const TMibSpec& spec)
{
    TResult r;
    r.N = n;
    const TBenchModel* model = FindBenchModel(settings.Model);
    TDevices devices(n, settings.ReplyDelayMs, settings.Model, settings.Growing);
    // The floor's own devices, answering at once.
    // Enough that a device the floor left has seen its connection close before it is asked again
    // (it takes one at a time, and cuts a second).
    constexpr int kFloorDevices = 40;
    TDevices floorDevices(kFloorDevices, 0, settings.Model, settings.Growing);
    if (!devices.Ok(n) || !floorDevices.Ok(kFloorDevices)) {
        r.Fault = QStringLiteral("the devices did not start");
        return r;
    }
    QTemporaryDir dir;
    std::unique_ptr<TFyrnaWorld> world;
    if (settings.Model != QLatin1String("test")) {
        world = std::make_unique<TFyrnaWorld>(model);
        // Measured on the database as the program installs it: every commit waits for the disk.
        if (!world->Start()) {
            r.Fault = QStringLiteral("the database has forced writes off, unlike the installed one");
            world->Stop();
            return r;
        }
        world->AddRows(kFirstRpsId, n);
        world->LoadShared();
    } else {
        SetCommandLineParameters({QStringLiteral("/Path=") + dir.path()});
        QFile config(dir.path() + QLatin1Char('/') + GetConfigFileName());
        config.open(QIODevice::WriteOnly);
        config.write("[FileLocations]\nDataPath=" + dir.path().toUtf8() + "\n");
        if (settings.ConnectionLimit >= 0)
            config.write("[Comms]\nTCP Simultaneous Connection Limit=" + QByteArray::number(settings.ConnectionLimit) + "\n");
        config.close();
        ResetAppConfig();
        TBenchRps::Spec = &spec;
        CreateCommManager(CreateEngineTimer);
    }
    r.ConnectionLimit = GetAppConfig().GetTcpSimultaneousConnectionLimit();
    WriteRpsList(devices.Ports, settings);

    // Reading the file's bytes, warm, as the load reads them.
    const QString fileName = GetAppConfig().GetRpsListFileName();
    QElapsedTimer timer;
    for (int pass = 0; pass < 2; ++pass) {
        QFile file(fileName);
        timer.start();
        file.open(QIODevice::ReadOnly);
        r.FileBytes = file.readAll().size();
        r.ReadBytesMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

    malloc_trim(0);
    const double residentBefore = ResidentBytes();
    const double heapBefore = HeapBytes();
    // Read after the first uploads when the devices' logs are uploaded, else after the window.
    std::optional<double> heldResident;
    std::optional<double> heldHeap;
    timer.start();
    GetRpsList().LoadFromFile();
    r.LoadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QTextStream(stderr) << "N = " << n << ": registering" << Qt::endl;
    const double registerCpuBefore = CpuSeconds();
    timer.start();
    GetRpsList().StartAllComms();
    r.EnableMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // Enabled over the wire: every device polled once and registered. The wait goes on as long as
    // devices still register: a fixed window cut off the slower models at 1,000 devices, whose
    // figures were then of fewer devices than their size.
    const qint64 standStillMs = static_cast<qint64>(settings.RegisterSeconds) * kMsPerSecond;
    qint64 lastProgress = NowMs();
    for (int seen = 0; (r.Registered = RegisteredCount()) < n && NowMs() - lastProgress < standStillMs;) {
        if (r.Registered > seen) {
            seen = r.Registered;
            lastProgress = NowMs();
        }
        RunFor(100);
    }
    r.RegisterAllMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    r.RegisterCpuMs = (CpuSeconds() - registerCpuBefore) * kMsPerSecond;
    if (r.Registered < n)
        QTextStream(stdout) << "N = " << n << ": only " << r.Registered << " of " << n << " devices registered, none more in "
                            << settings.RegisterSeconds << " s; the figures below are of those\n";
    if (world) {
        // The first uploads go on for minutes when many devices share few lines: measured, their
        // writes would be charged to the steady rhythm at one size and not at another.
        TFyrnaWorld::UploadAll();
        timer.start();
        // Until every record the logs hold is stored (the logs do not grow yet), as long as the
        // uploads move: the other models' first uploads read a batch a poll, and a Morra's
        // twelve whole logs take minutes at 1,000 devices.
        const qint64 held = devices.Records();
        qint64 stored = 0;
        qint64 lastProgress = NowMs();
        const auto uploading = [&] {
            const qint64 now = world->StoredRecords(kFirstRpsId, n);
            if (now > stored) {
                stored = now;
                lastProgress = NowMs();
            }
            return stored < held;
        };
        // Uploads move at every data poll. A Morra's uploader switched on reads the numbers it
        // stored at one data poll and starts reading the device at the next: given two polls from
        // the switch, a poll's phase decided whether it stored anything before it was given up.
        const qint64 uploadStandStillMs = 3LL * settings.DataSeconds * kMsPerSecond;
        while ((r.Uploaded = settings.Fyrna ? TFyrnaWorld::UploadedCount() : r.Registered) < r.Registered || uploading()
               || !GetDBThreadedAccess().IsDrained()) {
            if (NowMs() - lastProgress >= uploadStandStillMs)
                break;
            RunFor(kMsPerSecond);
        }
        r.UploadAllMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (r.Uploaded < r.Registered || stored < held)
            QTextStream(stdout) << "N = " << n << ": only " << r.Uploaded << " of " << r.Registered << " devices had their logs ("
                                << stored << " of " << held << " records) uploaded, none more in "
                                << uploadStandStillMs / kMsPerSecond << " s; the window below may hold first uploads\n";
        // What the program holds for its devices once their logs are stored: the growth's uploads
        // and the window's trace come after.
        heldResident = ResidentBytes();
        heldHeap = HeapBytes();
    }

    // Settled into the steady rhythm (the logs' first uploads done), then measured; the traced
    // devices' frames of one whole round of both polls in the steady rhythm are what the floor
    // replays, all of them.
    // The logs start growing (and the alarms changing) a whole round before the trace: the uploads
    // follow the growth at the next data poll, and a trace that began half a round after it held
    // 34 frames a session where the window held 58 (the Gelvo). Half a growth later still, so that
    // no growth or alarm change falls on the edge of the trace or the window, where one caught it
    // and the other did not (60 frames a session against 34).
    const int roundMs = RoundSeconds(settings) * kMsPerSecond;
    devices.Grow();
    floorDevices.Grow();
    RunFor(settings.Growing ? roundMs + kGrowMs / 2 : std::max(settings.AlarmSeconds, settings.DataSeconds) * kMsPerSecond);
    constexpr int kTracedDevices = 10;
    devices.Mark(kTracedDevices);
    RunFor(roundMs);
    const TWire wire = model && model->Protocol == TDeviceSimulator::TProtocol::Lisko ? TWire::Lisko
                       : settings.Fyrna                                                   ? TWire::Fyrna
                                                                                          : TWire::Tarsel;
    std::vector<std::vector<QByteArray>> replayed;
    for (const std::vector<QByteArray>& trace : devices.Trace()) {
        for (std::vector<QByteArray>& session : SessionFrames(trace, wire))
            replayed.push_back(std::move(session));
    }
    const auto sessionCount = [&](const std::vector<QByteArray>& session) {
        const TFramePlace place = PlaceOf(session.back(), wire);
        return place == TFramePlace::Disconnect || place == TFramePlace::Close ? 1 : 0;
    };
    // As the engine's are counted: by the sessions that ended.
    qint64 replayedFrames = 0;
    qint64 replayedSessions = 0;
    for (const std::vector<QByteArray>& session : replayed) {
        replayedFrames += static_cast<qint64>(session.size());
        replayedSessions += sessionCount(session);
    }
    r.FloorRequestsPerSession =
        replayedSessions == 0 ? 0 : static_cast<double>(replayedFrames) / static_cast<double>(replayedSessions);
    // The traced round may hold other sessions than the window (the Eskel's held 101 frames in it,
    // 45 in the window), and one round differs from the next while the logs grow every 20 s on
    // 30 s rounds (a Dumar's 29 frames a session, then 72): the engine's frames per session over
    // a stretch as long as the window, all devices, are what the floor's replay is weighted to.
    const TTally settleBefore = devices.Count();
    RunFor(settings.WindowSeconds * kMsPerSecond);
    const TTally settleAfter = devices.Count();
    const double sessionLength = settleAfter.Disconnects > settleBefore.Disconnects
                                     ? static_cast<double>(settleAfter.Frames - settleBefore.Frames)
                                           / static_cast<double>(settleAfter.Disconnects - settleBefore.Disconnects)
                                     : 0.0;
    QTextStream(stderr) << "N = " << n << ": the engine's sessions in the stretch before the window held "
                        << sessionLength << " frames" << Qt::endl;
    // For a profiler attached to the window alone.
    QTextStream(stderr) << "N = " << n << ": measuring " << settings.WindowSeconds << " s from now" << Qt::endl;
    // The floor's replayed frames are the bench's own: it goes before the heap is read again.
    QTextStream(stderr) << "N = " << n << ": the floor replays " << replayed.size() << " pieces, " << replayedSessions
                        << " sessions ended, " << replayedFrames << " frames" << Qt::endl;
    std::optional<TFloorClient> floor(std::in_place, floorDevices.Ports, std::move(replayed), wire, sessionLength);
    Stats = {};
    Stats.Recording = true;
    const TTally before = devices.Count();
    const double floorCpuBefore = floor->Cpu();
    const double cpuBefore = CpuSeconds();
    const qint64 start = NowMs();
    // Sampled once a second: the requests waiting on all lines.
    QStringList portKeys;
    for (int i = 0; i < GetRpsList().GetCount(); ++i)
        portKeys << GetRpsList().GetRps(i)->CommsSettings->GetPortKey();
    portKeys.removeDuplicates();
    r.Lines = static_cast<int>(portKeys.size());
    for (int second = 0; second < settings.WindowSeconds; ++second) {
        RunFor(kMsPerSecond);
        r.MaxQueued = std::max(r.MaxQueued, QueuedRequests(portKeys));
    }
    const double cpu = CpuSeconds() - cpuBefore - (floor->Cpu() - floorCpuBefore);
    std::vector<double> floors = floor->Stop();
    r.ReplayedPerSession = floor->ReplayedSessionLength();
    floor.reset();
    const double seconds = static_cast<double>(NowMs() - start) / kMsPerSecond;
    const TTally after = devices.Count();
    Stats.Recording = false;
    QTextStream(stderr) << "N = " << n << ": the engine's devices saw " << after.Connects - before.Connects << " sessions begun, "
                        << after.Disconnects - before.Disconnects << " ended, " << after.Frames - before.Frames << " frames"
                        << Qt::endl;
    r.LoadAverage = LoadAverage();
    const double residentAfter = heldResident.value_or(ResidentBytes());
    const double heapAfter = heldHeap.value_or(HeapBytes());
    r.OpenFiles = OpenFileCount();

    // Polls due more than a second ago that have not started are late until now (the test model's
    // timers note when polls fall due).
    const qint64 now = NowMs();
    for (int i = 0; i < GetRpsList().GetCount() && !world; ++i) {
        const qint64 due = static_cast<TBenchRps*>(GetRpsList().GetRps(i))->Track.Due;
        if (due >= 0 && now - due > kGoalLateMs) {
            Stats.Lateness.push_back(now - due);
            ++r.Unstarted;
        }
    }
    const qint64 sessions = after.Disconnects - before.Disconnects;
    // Begun but not ended in the window, less those ended that began before it.
    r.FailedSessions = std::max<qint64>(0, (after.Connects - before.Connects) - sessions);
    r.SessionsPerSecond = static_cast<double>(sessions) / seconds;
    r.RequestsPerSession = sessions ? static_cast<double>(after.Requests - before.Requests) / sessions : 0;
    r.CpuPerSessionUs = sessions ? cpu * 1e6 / static_cast<double>(sessions) : 0;
    // Per device registered: those that never did hold less.
    const double held = std::max(1, r.Registered);
    r.KbPerRps = (residentAfter - residentBefore) / 1024.0 / held;
    r.HeapKbPerRps = (heapAfter - heapBefore) / 1024.0 / held;
    std::vector<qint64>& late = Stats.Lateness;
    std::sort(late.begin(), late.end());
    r.Polls = static_cast<qint64>(late.size());
    if (!late.empty()) {
        const auto within = [&](qint64 ms) {
            return static_cast<double>(std::upper_bound(late.begin(), late.end(), ms) - late.begin()) / late.size();
        };
        r.OnTimeShare = within(kOnTimeMs);
        r.WithinGoalShare = within(kGoalLateMs);
        r.LatePolls = late.end() - std::upper_bound(late.begin(), late.end(), kOnTimeMs);
        r.P99LateMs = late[std::min(late.size() - 1, late.size() * 99 / 100)];
        r.MaxLateMs = late.back();
    }

    if (world) {
        // Every record the devices' logs hold is stored once the uploads have caught up with them
        // (growth stops here); a device whose uploads fell behind, or records lost on the way,
        // leave the count short.
        r.HeldRecords = devices.Records();
        // The uploads move at every data poll; the quiet workload's logs are as they were at the
        // first uploads' end, and only counted. The wait goes on while rows keep arriving, stored
        // or waiting in the writer's queue: a Morra's uploader reads a batch a poll, and on a loaded
        // machine its polls come late (62,220 of 62,400 rows after a minute, all after four).
        qint64 lastProgress = NowMs();
        const qint64 catchUpStandStillMs = settings.Growing ? 3LL * settings.DataSeconds * kMsPerSecond : 0;
        for (qint64 stored = -1; (r.StoredRecords = world->StoredRecords(kFirstRpsId, n)) < r.HeldRecords
                                 && NowMs() - lastProgress < catchUpStandStillMs;) {
            if (r.StoredRecords > stored || !GetDBThreadedAccess().IsDrained()) {
                stored = r.StoredRecords;
                lastProgress = NowMs();
            }
            RunFor(kMsPerSecond);
        }
        // The quiet workload's counts are shown; the growing one's must match.
        if (settings.Growing && r.StoredRecords != r.HeldRecords)
            r.Fault = QStringLiteral("the devices' logs hold %1 records and %2 rows of them were stored, none more in %3 s "
                                     "with the writer idle")
                          .arg(r.HeldRecords)
                          .arg(r.StoredRecords)
                          .arg(catchUpStandStillMs / kMsPerSecond);
        world->Stop();
        world.reset();
    } else {
        ResetRpsList();
        ResetCommManager();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The floor's cost per frame (the median of its slices) times the engine's frames per session:
    // a traced device's mix of short and long sessions does not move it.
    r.FramesPerSession = sessions ? static_cast<double>(after.Frames - before.Frames) / static_cast<double>(sessions) : 0;
    std::sort(floors.begin(), floors.end());
    r.FloorSlices = static_cast<int>(floors.size());
    r.FloorCpuPerSessionUs = floors.empty() ? 0 : floors[floors.size() / 2] * r.FramesPerSession;
    const qint64 frames = after.Frames - before.Frames;
    r.CpuRatio = floors.empty() || frames == 0 ? 0 : cpu * 1e6 / static_cast<double>(frames) / floors[floors.size() / 2];
    return r;
}

void Report(const std::vector<TResult>& results, const TSettings& settings)
{
    QTextStream out(stdout);
    out << "Alarm poll every " << settings.AlarmSeconds << " s, data poll every " << settings.DataSeconds
        << " s, measured over " << settings.WindowSeconds << " s, TCP connection limit "
        << (settings.ConnectionLimit < 0 ? QStringLiteral("default") : QString::number(settings.ConnectionLimit))
        << ", devices answering after " << settings.ReplyDelayMs << " ms, engine on "
        << QAbstractEventDispatcher::instance()->metaObject()->className() << "\n\n";
    out << "| model | workload | N | sessions/s | requests/session | engine CPU/session (us) | floor CPU/session (us) | ratio"
           " | resident KB/RPS | heap KB/RPS | polls | on time (<=100 ms) | within 1 s | late | p99 late (ms) | max late (ms)"
           " | not started | load (ms) | enable (ms) | load+enable / read bytes | file bytes | all registered (ms)"
           " | registration/device (ms) | registration CPU/device (ms) | logs uploaded (ms) | lines | most requests waiting | open files | sessions begun, not ended | connection limit"
           " | load average | frames/session | traced frames/session | replayed frames/session | floor slices | log rows stored / held |\n|"
        << QString(QStringLiteral("---|")).repeated(35) << "\n";
    for (const TResult& r : results) {
        const double ratio = r.CpuRatio;
        const double readRatio = r.ReadBytesMs > 0 ? (r.LoadMs + r.EnableMs) / r.ReadBytesMs : 0;
        const QString& model = settings.Model;
        // The Fyrna's polls are not timed against their due times.
        const auto timed = [&](const QString& figure) { return r.Polls ? figure : QStringLiteral("-"); };
        out << "| " << model << " | " << (settings.Growing ? "growing" : "quiet") << " | " << r.N << " | " << QString::number(r.SessionsPerSecond, 'f', 1) << " | "
            << QString::number(r.RequestsPerSession, 'f', 2) << " | " << QString::number(r.CpuPerSessionUs, 'f', 0)
            << " | " << QString::number(r.FloorCpuPerSessionUs, 'f', 0) << " | " << QString::number(ratio, 'f', 2)
            << " | " << QString::number(r.KbPerRps, 'f', 1) << " | " << QString::number(r.HeapKbPerRps, 'f', 1) << " | "
            << timed(QString::number(r.Polls)) << " | " << timed(QString::number(100 * r.OnTimeShare, 'f', 2) + "%") << " | "
            << timed(QString::number(100 * r.WithinGoalShare, 'f', 2) + "%") << " | " << timed(QString::number(r.LatePolls))
            << " | " << timed(QString::number(r.P99LateMs)) << " | " << timed(QString::number(r.MaxLateMs)) << " | "
            << timed(QString::number(r.Unstarted)) << " | "
            << QString::number(r.LoadMs, 'f', 1) << " | " << QString::number(r.EnableMs, 'f', 1) << " | "
            << QString::number(readRatio, 'f', 0) << " | " << r.FileBytes << " | "
            << QString::number(r.RegisterAllMs, 'f', 0) << " (" << r.Registered << ") | "
            << QString::number(r.Registered ? r.RegisterAllMs / r.Registered : 0, 'f', 2) << " | "
            << QString::number(r.Registered ? r.RegisterCpuMs / r.Registered : 0, 'f', 2) << " | "
            << (settings.Model != QLatin1String("test") ? QStringLiteral("%1 (%2)").arg(r.UploadAllMs, 0, 'f', 0).arg(r.Uploaded) : QStringLiteral("-"))
            << " | " << r.Lines << " | "
            << r.MaxQueued << " | " << r.OpenFiles << " | " << r.FailedSessions << " | " << r.ConnectionLimit << " | "
            << QString::number(r.LoadAverage, 'f', 1) << " | " << QString::number(r.FramesPerSession, 'f', 1) << " | "
            << QString::number(r.FloorRequestsPerSession, 'f', 1) << " | " << QString::number(r.ReplayedPerSession, 'f', 1)
            << " | " << r.FloorSlices << " | "
            << (r.StoredRecords < 0 ? QStringLiteral("-") : QStringLiteral("%1 / %2").arg(r.StoredRecords).arg(r.HeldRecords))
            << " |\n";
    }
    out.flush();
}

int RunAll(const TSettings& settings)
{
    const long limit = RaiseOpenFileLimit();
    QTextStream(stdout) << "Open files: " << limit << Qt::endl;
    TMibSpecCatalogue catalogue{QStringLiteral(OVD_FIXTURES_DIR "/interfaces/")};
    const TMibSpec& spec = LoadTestSpec(catalogue);
    ResetRpsClasses();
    if (!settings.Fyrna) {
        for (int variant = 0; variant < 4; ++variant)
            RegisterFyrnaRelease(variant, [] { return std::make_unique<TBenchRps>(); });
    }
    std::vector<TResult> results;
    QStringList faults;
    for (int n : settings.Sizes) {
        results.push_back(RunSize(n, settings, spec));
        if (!results.back().Fault.isEmpty())
            faults << QStringLiteral("%1 at N = %2: %3").arg(settings.Model).arg(n).arg(results.back().Fault);
        Report({results.back()}, settings);
        const TResult& r = results.back();
        // For the parent of a comparison, which sums up against the goals.
        QTextStream(stdout) << "#figures " << settings.Model << ' ' << r.N << ' '
                            << r.CpuRatio << ' '
                            << r.HeapKbPerRps << ' ' << (r.Registered ? r.RegisterAllMs / r.Registered : 0) << ' '
                            << r.Registered << ' ' << (r.Registered ? r.RegisterCpuMs / r.Registered : 0) << Qt::endl;
    }
    QTextStream(stdout) << "\n";
    Report(results, settings);
    FreeMibSpecCatalogue();
    for (const QString& fault : faults)
        QTextStream(stdout) << "FAILED: " << fault << Qt::endl;
    return faults.isEmpty() ? 0 : 1;
}

// The goals: engine CPU per session against the floor, heap per registered, polled Fyrna, and
// registration per device at the largest size against the smallest.
// Quiet sessions within 2x the wire, growing ones (their uploads' writes waiting for the disk) 3x.
constexpr double kGoalQuietCpuRatio = 2.0;
constexpr double kGoalGrowingCpuRatio = 3.0;
constexpr double kGoalFyrnaHeapKb = 50.0;
constexpr double kGoalRegistrationRatio = 1.5;
// The real model runs at these sizes at most unless the sizes are given.
constexpr int kLargestFyrnaByDefault = 1000;

struct TFigures {
    double CpuRatio = 0;
    double HeapKb = 0;
    double RegistrationMs = 0;
    int Registered = 0;
    double RegistrationCpuMs = 0;
};

void SumUp(const QString& run, const std::map<int, TFigures>& figures, bool growing)
{
    const double goalCpuRatio = growing ? kGoalGrowingCpuRatio : kGoalQuietCpuRatio;
    if (figures.empty())
        return;
    QTextStream out(stdout);
    out << run << ":";
    for (const auto& [n, f] : figures)
        out << " N = " << n << ": CPU/session " << QString::number(f.CpuRatio, 'f', 2) << "x the floor (goal <= "
            << goalCpuRatio << "), heap " << QString::number(f.HeapKb, 'f', 1) << " KB per device"
            << (!run.startsWith(QLatin1String("test ")) ? QStringLiteral(" (goal <= %1)").arg(kGoalFyrnaHeapKb) : QString())
            << (f.Registered < n ? QStringLiteral(", only %1 registered").arg(f.Registered) : QString()) << ";";
    const TFigures& smallest = figures.begin()->second;
    const TFigures& largest = figures.rbegin()->second;
    // The wall time waits on the lines and on whatever else the machine runs; the CPU time is
    // the engine's own work, so both are given.
    if (figures.size() > 1 && smallest.RegistrationMs > 0)
        out << " registration per device at " << figures.rbegin()->first << " / at " << figures.begin()->first << ": "
            << QString::number(largest.RegistrationMs / smallest.RegistrationMs, 'f', 2) << " in wall time, "
            << QString::number(smallest.RegistrationCpuMs > 0 ? largest.RegistrationCpuMs / smallest.RegistrationCpuMs : 0,
                               'f', 2)
            << " in CPU time (goal <= " << kGoalRegistrationRatio << ")";
    out << Qt::endl;
}

// Each size of each model on each dispatcher in turn, each run a child process (a process's
// dispatcher is fixed when its application object is made, and each model has its own world),
// their rows in one table and their figures against the goals.
int CompareRuns(const QStringList& models, const QStringList& dispatchers, const TSettings& settings, bool sizesGiven,
                const QStringList& others)
{
    QTextStream out(stdout);
    QString header;
    QStringList rows;
    std::map<QString, std::map<int, TFigures>> figures;
    QStringList failed;
    for (int n : settings.Sizes) {
        for (const QString& model : models) {
            if (model != QLatin1String("test") && !sizesGiven && n > kLargestFyrnaByDefault)
                continue;
            for (const QString& dispatcher : dispatchers) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            others + QStringList{QStringLiteral("--models"), model, QStringLiteral("--dispatchers"), dispatcher,
                                                 QStringLiteral("--sizes"), QString::number(n)});
                child.waitForFinished(-1);
                if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
                    failed << QStringLiteral("%1 at N = %2 on %3").arg(model).arg(n).arg(dispatcher);
                const QString output = QString::fromUtf8(child.readAllStandardOutput());
                QString row;
                for (const QString& line : output.split(QLatin1Char('\n'))) {
                    if (line.startsWith(QLatin1String("| model |")))
                        header = line;
                    else if (line.startsWith(QLatin1String("| ") + model + QLatin1String(" |")))
                        row = line;
                    else if (line.startsWith(QLatin1String("#figures "))) {
                        const QStringList f = line.split(QLatin1Char(' '));
                        if (f.size() == 8)
                            figures[model + QLatin1Char(' ') + dispatcher][f[2].toInt()] = {
                                f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), f[6].toInt(), f[7].toDouble()};
                        continue;
                    }
                    out << line << '\n';
                }
                out.flush();
                rows << QStringLiteral("| ") + dispatcher + QLatin1Char(' ')
                            + (row.isEmpty() ? QStringLiteral("| %1 | %2 | failed |").arg(model).arg(n) : row);
            }
        }
    }
    out << "\n| dispatcher " << header << "\n|" << QString(QStringLiteral("---|")).repeated(header.count(QLatin1Char('|')))
        << "\n" << rows.join(QLatin1Char('\n')) << "\n\n";
    for (const auto& [run, byN] : figures)
        SumUp(run, byN, settings.Growing);
    // Each failed run said why above ("FAILED: ...").
    if (!failed.isEmpty())
        out << "FAILED runs: " << failed.join(QStringLiteral(", ")) << Qt::endl;
    return failed.isEmpty() ? 0 : 1;
}

}  // namespace
}  // namespace ovd::test

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The dispatcher is chosen before the application object exists.
    QStringList dispatchers{QStringLiteral("unix")};
    if (const qsizetype at = args.indexOf(QLatin1String("--dispatchers")); at > 0 && at + 1 < args.size())
        dispatchers = args[at + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (dispatchers == QStringList{QStringLiteral("glib")})
        qunsetenv("QT_NO_GLIB");
    else
        ovd::UseUnixEventDispatcher();
    QCoreApplication app(argc, argv);
    // The engine's writer as the program sets it up.
    ovd::SetWriterGatherWindow(ovd::kProgramWriterGatherWindow);
    if (args.size() > 4 && args[1] == QLatin1String("--serve"))
        return ovd::test::Serve(args[2].toInt(), args[3].toInt(), args[4].toInt(), args.value(5),
                                args.value(6) == QLatin1String("growing"));
    ovd::test::TSettings settings;
    // The options for the children of a comparison: all but the sizes and the dispatchers.
    QStringList others;
    QStringList models{QStringLiteral("test"), QStringLiteral("fyrna")};
    bool sizesGiven = false;
    // A misspelt option or model would otherwise measure a default run, or none, without a word.
    const QStringList options{QStringLiteral("--sizes"), QStringLiteral("--dispatchers"), QStringLiteral("--models"),
                              QStringLiteral("--alarm"), QStringLiteral("--data"), QStringLiteral("--qt-timers"),
                              QStringLiteral("--connection-limit"), QStringLiteral("--seconds"),
                              QStringLiteral("--register-seconds"), QStringLiteral("--workload"),
                              QStringLiteral("--reply-delay-ms")};
    QStringList known{QStringLiteral("all"), QStringLiteral("test"), QStringLiteral("fyrna")};
    for (const ovd::test::TBenchModel& model : ovd::test::kBenchModels)
        known << QLatin1String(model.Name);
    const auto usage = [&](const QString& fault) {
        QTextStream(stderr) << fault << "\nOptions (each with a value): " << options.join(QLatin1Char(' '))
                            << "\nModels (--models, comma-separated): " << known.join(QLatin1Char(',')) << Qt::endl;
        return 2;
    };
    for (int i = 1; i < args.size(); i += 2) {
        if (!options.contains(args[i]))
            return usage(QStringLiteral("Unknown option: %1").arg(args[i]));
        if (i + 1 >= args.size())
            return usage(QStringLiteral("%1 needs a value").arg(args[i]));
        if (args[i] == QLatin1String("--models"))
            for (const QString& model : args[i + 1].toLower().split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!known.contains(model))
                    return usage(QStringLiteral("Unknown model: %1").arg(model));
    }
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sizes")) {
            sizesGiven = true;
            settings.Sizes.clear();
            for (const QString& size : args[i + 1].split(QLatin1Char(',')))
                settings.Sizes.push_back(size.toInt());
            continue;
        }
        if (args[i] == QLatin1String("--dispatchers"))
            continue;
        if (args[i] == QLatin1String("--models")) {
            models = args[i + 1].toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (models == QStringList{QStringLiteral("all")}) {
                models = QStringList{QStringLiteral("test"), QStringLiteral("fyrna")};
                for (const ovd::test::TBenchModel& model : ovd::test::kBenchModels)
                    models << QLatin1String(model.Name);
            }
            continue;
        }
        others << args[i] << args[i + 1];
        if (args[i] == QLatin1String("--alarm")) {
            settings.AlarmSeconds = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--data")) {
            settings.DataSeconds = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--qt-timers")) {
            ovd::test::gOwnQtTimers = args[i + 1] == QLatin1String("1");
        } else if (args[i] == QLatin1String("--connection-limit")) {
            settings.ConnectionLimit = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--seconds")) {
            settings.WindowSeconds = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--register-seconds")) {
            settings.RegisterSeconds = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--workload")) {
            settings.Growing = args[i + 1] == QLatin1String("growing");
        } else if (args[i] == QLatin1String("--reply-delay-ms")) {
            settings.ReplyDelayMs = std::max(0, args[i + 1].toInt());
        }
    }
    // Whole rounds of both polls: a window that caught one device's data poll in one run and two
    // in the next would weigh long and short sessions differently, and a session's fixed cost with
    // them (a 30 s window on a 20 s data poll read 34 or 60 frames a session by its phase).
    if (const int round = ovd::test::RoundSeconds(settings); settings.WindowSeconds % round != 0)
        settings.WindowSeconds += round - settings.WindowSeconds % round;
    if (dispatchers.size() > 1 || models.size() > 1)
        return ovd::test::CompareRuns(models, dispatchers, settings, sizesGiven, others);
    settings.Model = models.value(0);
    settings.Fyrna = settings.Model == QLatin1String("fyrna");
    return ovd::test::RunAll(settings);
}
