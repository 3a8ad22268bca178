// Catching up a Fyrna event-log backlog of 5,000 records through the device simulator into an
// embedded database, with the real facade: once with every number missing, once against a database
// that already holds every second record and once against one that holds the older half. Records
// stored per second are compared in one run; the goal is each half-stored backlog within 2x of the
// all-missing one, so that the queries for the stored numbers do not dominate the upload.
//
//   FyrnaLogUploadBench
//
// Runs as a test program over the end-to-end fixtures; prints each backlog's time and rate and the
// ratios, and fails when a ratio is above the goal.

#include "app/eventlog/FyrnaLogUploadFixture.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <map>

namespace ovd::test {
namespace {

constexpr int kBacklog = 5000;
constexpr double kGoal = 2.0;
// Numbers 2 .. kBacklog + 1: the automatic uploader starts after the oldest readable record.
constexpr int kFirst = 2;
constexpr int kLast = kBacklog + 1;

std::map<std::string, double>& Rates()
{
    static std::map<std::string, double> rates;
    return rates;
}

class FyrnaLogUploadBench : public FyrnaLogUploadersEndToEnd {
protected:
    // Records stored per second for the backlog with those numbers already stored.
    void Run(const char* name, const QList<int>& stored)
    {
        Hold(false, 0, kLast);
        TFyrnaLogElement& element = Register(false);
        Store(false, stored, 0);
        QElapsedTimer timer;
        timer.start();
        element.EnableAutomatic();
        ASSERT_TRUE(Settle(false, 120)) << Trail(Id);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        ASSERT_EQ(Numbers(false), Range(kFirst, kLast));
        const int uploaded = kBacklog - static_cast<int>(stored.size());
        const double rate = uploaded / seconds;
        Rates()[name] = rate;
        QTextStream(stdout) << QStringLiteral("%1: %2 records uploaded in %3 s, %4 records/s\n")
                                   .arg(QLatin1String(name))
                                   .arg(uploaded)
                                   .arg(seconds, 0, 'f', 2)
                                   .arg(rate, 0, 'f', 1);
    }
};

QList<int> EverySecond()
{
    QList<int> numbers;
    for (int n = kFirst; n <= kLast; n += 2)
        numbers << n;
    return numbers;
}

TEST_F(FyrnaLogUploadBench, AllMissing)
{
    Run("all missing", {});
}

TEST_F(FyrnaLogUploadBench, EverySecondStored)
{
    Run("every second stored", EverySecond());
}

TEST_F(FyrnaLogUploadBench, OlderHalfStored)
{
    Run("older half stored", Range(kFirst, kFirst + kBacklog / 2 - 1));
}

TEST(FyrnaLogUploadGoal, HalfStoredBacklogsWithinTwiceTheAllMissingRate)
{
    const std::map<std::string, double>& rates = Rates();
    ASSERT_EQ(rates.size(), 3u) << "run the whole program";
    const double missing = rates.at("all missing");
    for (const char* name : {"every second stored", "older half stored"}) {
        const double ratio = missing / rates.at(name);
        QTextStream(stdout) << QStringLiteral("%1: all-missing rate / this rate = %2\n").arg(QLatin1String(name)).arg(ratio, 0, 'f', 2);
        EXPECT_LE(ratio, kGoal) << name;
    }
}

}  // namespace
}  // namespace ovd::test
