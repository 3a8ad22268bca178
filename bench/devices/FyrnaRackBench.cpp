// The Fyrna schematic's rack drawings at their largest: 18 lying Marsu racks of 12 magazines six
// wide. A display update in which one position changes (an alarm on an empty position comes and
// goes: every rack renumbers its positions and works out its LEDs, one cell is drawn) against a
// full rebuild of the same racks (new pictures, every cell numbered and drawn). Both are timed in
// one run over the same number of rounds; the goal is an update of at most a tenth of a rebuild.
//
//   FyrnaRackBench [--rounds 200]
//
// Prints both times per round and their ratio; exits with 1 when the ratio is above the goal.

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "../ScratchConfig.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaRack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>
#include <vector>

namespace ovd {
namespace {

constexpr int kRacks = 18;
constexpr double kGoal = 0.1;

// A registered Fyrna with its own alarm list and an 18-rack layout.
class TBenchFyrna : public TFyrna {
public:
    TBenchFyrna()
    {
        FLayout = std::make_unique<TFyrnaRackLayout>(*this);
        FLayout->RectifierSize = TRectifierSize::rsMarsuH;
        FLayout->RackCount = kRacks;
        FLayout->MagazineWidth = 6;
        FLayout->MagazinesPerRack.fill(12);
        RackLayout = FLayout.get();
        Registered = true;
    }
    ~TBenchFyrna() override { RackLayout = nullptr; }
    TRpsAlarmList* GetRpsAlarmList() override { return &Alarms; }
    TRpsAlarmList Alarms;

private:
    std::unique_ptr<TFyrnaRackLayout> FLayout;
};

using TRacks = std::vector<std::unique_ptr<TFyrnaRack>>;

void Build(TRacks& racks, TFyrna& fyrna, QWidget& panel)
{
    racks.clear();
    for (int i = 1; i <= kRacks; ++i) {
        racks.push_back(CreateRack(fyrna, i, panel, {}));
        racks.back()->SetTop(RackTop(TRectifierSize::rsMarsuH));
        racks.back()->SetLeft(i == 1 ? kFirstRackLeft : racks[racks.size() - 2]->GetNextLeft());
        racks.back()->BuildRackImage();
    }
}

void Update(TRacks& racks)
{
    for (const auto& rack : racks) {
        rack->UpdateRectifiers();
        rack->UpdateAlarms(true);
    }
}

}  // namespace
}  // namespace ovd

int main(int argc, char** argv)
{
    using namespace ovd;
    QApplication app(argc, argv);
    int rounds = 200;
    const QStringList args = QCoreApplication::arguments();
    if (const int at = static_cast<int>(args.indexOf(QStringLiteral("--rounds"))); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args[at + 1].toInt());

    // A device reads the program's configuration: an empty one in a scratch directory.
    QTemporaryDir dir;
    bench::UseScratchConfig(dir);

    TBenchFyrna fyrna;
    QWidget panel;
    TRacks racks;
    // An alarm on position 1 of rack 1 (rectifier 1), added and taken away in turn.
    TRectifierAlarm alarm(fyrna, 7, 1, QStringLiteral("1"));
    alarm.SetUrgent(true);
    alarm.Activate(false, -1, false);

    Build(racks, fyrna, panel);
    Update(racks);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0)
            fyrna.Alarms.AddAlarm(alarm);
        else
            fyrna.Alarms.RemoveAlarm(alarm);
        Update(racks);
    }
    const double update = static_cast<double>(timer.nsecsElapsed()) / rounds;
    if (fyrna.Alarms.GetCount() != 0)
        fyrna.Alarms.RemoveAlarm(alarm);

    timer.restart();
    for (int round = 0; round < rounds; ++round) {
        Build(racks, fyrna, panel);
        Update(racks);
    }
    const double rebuild = static_cast<double>(timer.nsecsElapsed()) / rounds;
    racks.clear();

    const double ratio = update / rebuild;
    QTextStream(stdout) << QStringLiteral("update of %1 racks, one position changing: %2 us\n").arg(kRacks).arg(update / 1000, 0, 'f', 1)
                        << QStringLiteral("full rebuild: %1 us\n").arg(rebuild / 1000, 0, 'f', 1)
                        << QStringLiteral("ratio: %1 (goal at most %2)\n").arg(ratio, 0, 'f', 4).arg(kGoal);
    return ratio <= kGoal ? 0 : 1;
}
