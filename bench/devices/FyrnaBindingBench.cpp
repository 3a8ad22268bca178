// Registering and polling a release-3 Fyrna through the device simulator when its interface's
// tables allow 65,536 rows, against the same controller when they allow 8: the controller has two
// analogue states either way. Each variant enables fresh devices until they register, then polls
// one of them; the times are compared in one run, and the goal is the wide tables within 2x of
// the narrow ones (binding grows with the rows the controller reports, not with those allowed).
//
//   FyrnaBindingBench
//
// Runs as a test program over the Fyrna end-to-end fixtures; prints each variant's times and the
// ratios, and fails when a ratio is above the goal.

#include "devices/fyrna/FyrnaWorld.h"

#include "devices/fyrna/FyrnaAnalogStateTable.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>

namespace ovd::test {
namespace {

constexpr int kDevices = 20;
constexpr int kPolls = 20;
constexpr double kGoal = 2.0;

struct TTimes {
    double Registration;
    double Poll;
};

std::map<int, TTimes>& Results()
{
    static std::map<int, TTimes> results;
    return results;
}

double Since(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

class FyrnaBindingBench : public FyrnaWorld {
protected:
    // The program's copy of each interface with its tables allowing that many rows.
    static void SetTableRows(int rows)
    {
        for (const char* name : {"Fyrna-CONFIG-MIB-120.xml", "Fyrna-RTDB-MIB-39.xml"}) {
            QFile file(GetAppConfig().GetDataPath() + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString text = QString::fromLatin1(file.readAll());
            file.close();
            text.replace(QRegularExpression(QStringLiteral("indexType=\"Unsigned8\" minIndex=\"\\d+\" maxIndex=\"\\d+\"")),
                         QStringLiteral("indexType=\"Unsigned16\" minIndex=\"0\" maxIndex=\"%1\"").arg(rows - 1));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.toLatin1());
        }
    }
    void Run(int rows)
    {
        SetTableRows(rows);
        // The simulated controller serves the same interfaces.
        TMibSpecCatalogue catalogue(GetAppConfig().GetDataPath());
        catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        Device = std::make_unique<TDeviceSimulator>(catalogue.LoadInterface(TMonitorType::Fyrna, 120, false));
        Device->AddInterface(catalogue.LoadInterface(TMonitorType::Fyrna, 39, true));
        FillFyrnaDevice(*Device, 120, 39);
        int id = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kDevices; ++i) {
            if (id)
                Listed(id).DisableComms();
            id = EnableRegisteredDevice();
            ASSERT_EQ(Listed(id).AnalogStateTable->GetEntryCount(), 2) << Trail(id);
        }
        const double registration = Since(timer) / kDevices;
        timer.restart();
        const QString lastRead = QStringLiteral("Read %1").arg(kFyrnaAnalogsId);
        for (int i = 0; i < kPolls; ++i) {
            Device->Log.clear();
            Listed(id).PollDataNow();
            ASSERT_TRUE(WaitForIdle(id, [&](TFyrna&) { return Device->Log.contains(lastRead); })) << Trail(id);
        }
        const double poll = Since(timer) / kPolls;
        Results()[rows] = {registration, poll};
        QTextStream(stdout) << QStringLiteral("tables of %1 rows: registration %2 ms, data poll %3 ms\n")
                                   .arg(rows)
                                   .arg(registration * 1000, 0, 'f', 1)
                                   .arg(poll * 1000, 0, 'f', 1);
    }
};

TEST_F(FyrnaBindingBench, TablesOf8Rows)
{
    Run(8);
}

TEST_F(FyrnaBindingBench, TablesOf65536Rows)
{
    Run(65536);
}

TEST(FyrnaBindingGoal, WideTablesWithinTwiceTheNarrowOnes)
{
    const std::map<int, TTimes>& results = Results();
    ASSERT_EQ(results.size(), 2u) << "run the whole program";
    const TTimes& narrow = results.at(8);
    const TTimes& wide = results.at(65536);
    const double registration = wide.Registration / narrow.Registration;
    const double poll = wide.Poll / narrow.Poll;
    QTextStream(stdout) << QStringLiteral("65,536 rows / 8 rows: registration %1, data poll %2\n")
                               .arg(registration, 0, 'f', 2)
                               .arg(poll, 0, 'f', 2);
    EXPECT_LE(registration, kGoal);
    EXPECT_LE(poll, kGoal);
}

}  // namespace
}  // namespace ovd::test
