// Registration of new devices at scale: N Fyrna test devices in the RPS list, none registered, each
// reporting its serial number for the first time as the enabling sequence does (the duplicate
// check, the expected serial number taken over and the list saved, the polled-value caches of both
// configuration groups written), in bursts with the event loop running between them, as replies
// arrive. For N = 1,000 and 10,000 (or the sizes given) it reports the main thread's CPU per device,
// the process's (the cache writer included), the wall time until the list and every cache are on
// disk, and the ratio of the time per device to the first size's.
//
//   RegistrationBench [--sizes 1000,10000] [--burst 100] [--save-each 1]
//
// --save-each 1 saves the whole list at each registration (the cost the coalesced save avoids).

#include "polling/TestFyrnaManager.h"
#include "../ScratchConfig.h"

#include "comms/CommManager.h"
#include "comms/base/CommTimer.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "devices/framework/PolledValueWriter.h"
#include "devices/framework/RpsClasses.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "platform/EventDispatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>
#include <vector>

namespace ovd::test {
namespace {

double Seconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage);
}

class TRegRps : public TRps {
public:
    ~TRegRps() override { PollingManager.reset(); }
    void Initialise() override
    {
        PollingManager = std::make_unique<TTestFyrnaManager>(*this, *Spec, CreateQtCommTimer);
        TRps::Initialise();
    }
    TRpsAlarmList* GetRpsAlarmList() override { return nullptr; }
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    double GetAlarmDataAge() override { return -1; }
    double GetRealTimeDataAge() override { return -1; }
    void ApplyIdentity(const TRpsIdentity&) override {}
    void CommsFailed(const QString&) override {}
    void CommsRestored() override {}
    void SendPendingChanges() override {}
    bool IsSendingPendingChanges() const override { return false; }

    static inline const TMibSpec* Spec = nullptr;
};

struct TSettings {
    std::vector<int> Sizes{1000, 10000};
    int Burst = 100;
    bool SaveEach = false;
};

struct TResult {
    int N = 0;
    double MainCpuUs = 0;
    double ProcessCpuUs = 0;
    double WallUs = 0;
    int Registered = 0;
};

// What the enabling sequence does when a new device first reports its serial number.
void Register(TRps& rps, const QString& serial, bool saveEach)
{
    auto& manager = static_cast<TTestFyrnaManager&>(*rps.PollingManager);
    manager.Object("cid-CPU-Serial-Number").SetStringValue(serial);
    manager.SerialNumberPolled();
    bool changed = false;
    rps.CheckSerialNumber(serial, changed);
    if (saveEach)
        rps.OwnerList()->SaveToFile();
    manager.SavePolledValues(*manager.Config1List, 1);
    manager.SavePolledValues(*manager.Config2List, 2);
    rps.MarkRegistered();
}

TResult RunSize(int n, const TSettings& settings)
{
    TResult r;
    r.N = n;
    QTemporaryDir dir;
    bench::UseScratchConfig(dir);
    CreateCommManager(CreateQtCommTimer);
    TRpsList& list = GetRpsList();
    for (int i = 0; i < n; ++i) {
        TRps& rps = list.AddRpsWithId(100 + i, CreateRpsIdentity(TMonitorType::Fyrna));
        rps.Name = QStringLiteral("FY-%1").arg(i, 6, 10, QLatin1Char('0'));
        rps.CommsEnabled = true;
    }
    list.SaveToFile();

    QElapsedTimer wall;
    wall.start();
    const double mainBefore = CpuSeconds(RUSAGE_THREAD);
    const double processBefore = CpuSeconds(RUSAGE_SELF);
    for (int first = 0; first < n; first += settings.Burst) {
        for (int i = first; i < std::min(n, first + settings.Burst); ++i)
            Register(*list.GetRps(i), QStringLiteral("SN-%1").arg(i, 6, 10, QLatin1Char('0')), settings.SaveEach);
        QCoreApplication::processEvents();
    }
    list.FlushSave();
    GetPolledValueWriter().Flush();
    r.MainCpuUs = (CpuSeconds(RUSAGE_THREAD) - mainBefore) * 1e6 / n;
    r.ProcessCpuUs = (CpuSeconds(RUSAGE_SELF) - processBefore) * 1e6 / n;
    r.WallUs = static_cast<double>(wall.nsecsElapsed()) / 1e3 / n;
    for (int i = 0; i < n; ++i)
        r.Registered += list.GetRps(i)->Registered ? 1 : 0;
    ResetRpsList();
    ResetCommManager();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

void Report(const std::vector<TResult>& results, const TSettings& settings)
{
    QTextStream out(stdout);
    out << "Bursts of " << settings.Burst << (settings.SaveEach ? ", the list saved at each registration" : "")
        << "\n\n| N | registered | main thread CPU/device (us) | process CPU/device (us) | wall/device (us)"
           " | wall/device vs first N |\n|---|---|---|---|---|---|\n";
    for (const TResult& r : results) {
        const double ratio = results.front().WallUs > 0 ? r.WallUs / results.front().WallUs : 0;
        out << "| " << r.N << " | " << r.Registered << " | " << QString::number(r.MainCpuUs, 'f', 0) << " | "
            << QString::number(r.ProcessCpuUs, 'f', 0) << " | " << QString::number(r.WallUs, 'f', 0) << " | "
            << QString::number(ratio, 'f', 2) << " |\n";
    }
}

int RunAll(const TSettings& settings)
{
    TMibSpecCatalogue catalogue{QStringLiteral(OVD_FIXTURES_DIR "/interfaces/")};
    catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
    TRegRps::Spec = &catalogue.LoadFile(QStringLiteral("Fyrna-TEST-MIB-1"));
    ResetRpsClasses();
    for (int variant = 0; variant < 4; ++variant)
        RegisterFyrnaRelease(variant, [] { return std::make_unique<TRegRps>(); });
    std::vector<TResult> results;
    for (int n : settings.Sizes)
        results.push_back(RunSize(n, settings));
    Report(results, settings);
    FreeMibSpecCatalogue();
    return 0;
}

}  // namespace
}  // namespace ovd::test

int main(int argc, char** argv)
{
    ovd::UseUnixEventDispatcher();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    ovd::test::TSettings settings;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sizes")) {
            settings.Sizes.clear();
            for (const QString& size : args[i + 1].split(QLatin1Char(',')))
                settings.Sizes.push_back(size.toInt());
        } else if (args[i] == QLatin1String("--burst")) {
            settings.Burst = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--save-each")) {
            settings.SaveEach = args[i + 1] == QLatin1String("1");
        }
    }
    return ovd::test::RunAll(settings);
}
