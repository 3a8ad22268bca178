// Freeing the RPS list at the program's end: N Fyrna devices (not polled) listed, then the list
// reset as the program's end resets it, timed per device for N = 1,000 and 10,000 in one run.
// The per-device cost must stay flat: a ratio near 1 is linear, near 10 quadratic.
//
//   RpsListFreeBench [--runs 5]

#include "../ScratchConfig.h"

#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "devices/fyrna/FyrnaModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace ovd::bench {
namespace {

constexpr int kFirstRpsId = 100;

// Microseconds of one list's reset.
double ResetUs(int devices)
{
    TRpsList& list = GetRpsList();
    for (int i = 0; i < devices; ++i)
        list.AddRpsWithId(kFirstRpsId + i, CreateRpsIdentity(TMonitorType::Fyrna));
    QElapsedTimer timer;
    timer.start();
    ResetRpsList();
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0;
}

// Microseconds per device, above the reset of an empty list (the caches' flush).
double FreeCostUs(int devices)
{
    const double empty = ResetUs(0);
    return (ResetUs(devices) - empty) / devices;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace
}  // namespace ovd::bench

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir dir;
    ovd::bench::UseScratchConfig(dir);
    ovd::RegisterFyrnaModel();
    QTextStream out(stdout);
    std::vector<double> small;
    std::vector<double> large;
    for (int run = 0; run < runs; ++run) {
        small.push_back(ovd::bench::FreeCostUs(1000));
        large.push_back(ovd::bench::FreeCostUs(10000));
    }
    const double a = ovd::bench::Median(small);
    const double b = ovd::bench::Median(large);
    out << "Freeing 1,000 devices: " << QString::number(a, 'f', 2) << " us a device (median of " << runs << ")\n"
        << "Freeing 10,000 devices: " << QString::number(b, 'f', 2) << " us a device\n"
        << "Ratio: " << QString::number(b / a, 'f', 2) << " (1 is linear, 10 quadratic)" << Qt::endl;
    return 0;
}
