// The first page of the all-events list against the floor. A database of 1,000,000 events inside
// the list's restriction (the installation's template, upgraded by the program, then filled by one
// EXECUTE BLOCK through isql-fb) is made once and kept between runs. Two Google Benchmarks:
//   QueryFirstPage: Refresh of the all-events query until the model of its QTableView holds the
//     first screenful of rows (the reader thread's first batch reaching the main thread);
//   RawFirstPage: the same procedure call through the facade's own statement objects on a
//     connection of the benchmark's own (the filter tables written as the reader writes them),
//     fetching as many rows.
// The figure is the ratio of the two sides' medians within one run, the sides interleaved in rounds
// after a warm-up (goal: at most 1.5, the first page under 200 ms).
//
//   EventLogQueryBench [--rebuild] [benchmark flags]

#include "../BenchDatabase.h"
#include "app/browser/ViewServices.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/GlobalConfig.h"
#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/DBUpgrade.h"
#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"
#include "db/facade/DBQueuer.h"
#include "db/facade/DataReaderQI.h"
#include "views/EventLogQuery.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <map>

namespace {

using namespace ovd;

constexpr int kEvents = 1000000;
using bench::kPassword;
using bench::kUser;

QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

using bench::RunIsql;
using bench::UseDatabase;

// The kept database: made from the template, upgraded, then the events in one EXECUTE BLOCK. The
// program's own events (RpsID -1), one second apart from 1 January 2026.
bool MakeDatabase(const QString& dir, const QString& path)
{
    const QString error = bench::MakeUpgradedDatabase(dir, path);
    if (!error.isEmpty()) {
        Out() << error << Qt::endl;
        return false;
    }
    const QString fill = QStringLiteral(
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
        "  WHILE (i < %1) DO BEGIN\n"
        "    INSERT INTO EventLog (RpsID, UserID, theTimeStamp, EventTypeID, NoteID, GroupId, RecordNumber)\n"
        "    VALUES (-1, 'Operator', DATEADD(:i SECOND TO TIMESTAMP '2026-01-01 00:00:00'), 3, :i, 0, -1);\n"
        "    i = i + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ;^\n"
        "COMMIT;\n").arg(kEvents);
    QElapsedTimer timer;
    timer.start();
    const QString filled = RunIsql(fill, path);
    if (!filled.trimmed().isEmpty()) {
        Out() << filled << Qt::endl;
        return false;
    }
    Out() << "Made " << path << " with " << kEvents << " events in " << timer.elapsed() / 1000 << " s" << Qt::endl;
    return true;
}

QString DatabasePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                        + QStringLiteral("/ovidane-bench");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/EventLogQueryBench-v35.fdb");
}

// Everything read: the restriction that holds every event, the program's own events.
TIntList OwnEvents()
{
    TIntList ids;
    ids.Add(0);
    return ids;
}

// Waits for the reader thread to have stopped the last read.
void WaitForReader()
{
    while (GetUIDBThreadedAccess().GetQueueCount() > 0 || GetUIDBThreadedAccess().GetActiveHandle() != 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
}

int Screenful()
{
    return TDataQuery::kFirstBatchRows;
}

// Each side's times of its iterations, for the medians: the machine is shared, and a mean takes
// in every pause of a busy neighbour.
std::map<std::string, std::vector<double>>& Times()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void QueryFirstPage(benchmark::State& state)
{
    const TIntList ids = OwnEvents();
    for (auto _ : state) {
        TAllEventsQuery query;
        query.SetRpsIds(&ids);
        query.Restriction->Kind = 0;
        query.SetDefaultSort();
        QTableView view;
        view.setModel(&query.Model());
        view.resize(900, 700);
        view.show();
        // The empty view is painted before the clock starts: the figure is the rows' way in.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        query.Refresh();
        // Waits as the program's event loop does: a busy wait would take a core from the reader.
        while (query.Model().rowCount() < Screenful())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        Times()["QueryFirstPage"].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        query.CancelReads();
        view.setModel(nullptr);
        WaitForReader();
        state.ResumeTiming();
    }
}

void RawFirstPage(benchmark::State& state)
{
    TIBDatabase database;
    database.DatabaseName = DatabasePath();
    database.Params = {QStringLiteral("user_name=") + kUser, QStringLiteral("password=") + kPassword,
                       QStringLiteral("lc_ctype=WIN1252")};
    database.Open();
    TIntList ids;
    ids.Add(-1);
    const TStringBlocFilter noStrings;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TIBTransaction transaction;
        transaction.DefaultDatabase = &database;
        transaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version")};
        TIBSQL sql;
        sql.Database = &database;
        sql.Transaction = &transaction;
        transaction.StartTransaction();
        TRpsFilterTableWriterQI(ids).DoQuery(sql);
        TMorraBlocStringFilterListWriterQI(noStrings).DoQuery(sql);
        sql.SetSQL(QStringLiteral("SELECT * FROM AllEvents( 0, :gt, :lt )"));
        sql.Prepare();
        TDateTime gt = 0;
        TDateTime lt = 0;
        TDateRestriction{.Kind = 0}.GetDateRange(QDateTimeToDateTime(QDateTime::currentDateTime()), gt, lt);
        sql.ParamByName(QStringLiteral("gt")).SetAsDateTime(gt);
        sql.ParamByName(QStringLiteral("lt")).SetAsDateTime(lt);
        sql.ExecQuery();
        int rows = 0;
        for (; rows < Screenful() && !sql.Eof(); ++rows)
            sql.Next();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        Times()["RawFirstPage"].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        sql.Close();
        transaction.Rollback();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bool rebuild = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--rebuild")
            rebuild = true;
        else
            rest.push_back(argv[i]);
    }
    QTemporaryDir lockDir;
    qputenv("FIREBIRD_LOCK", lockDir.path().toLocal8Bit());
    const QString path = DatabasePath();
    const QString dir = QFileInfo(path).absolutePath();
    if ((rebuild || !QFile::exists(path)) && !MakeDatabase(dir, path))
        return 1;
    UseDatabase(dir, path);
    if (!GetDBQueuer().IsDatabaseReady()) {
        Out() << "The database is not ready" << Qt::endl;
        return 1;
    }
    BuildLookupOrders();
    // Warm-up: the first reads of a process find nothing cached. Then the two sides, interleaved
    // in rounds so that a busy neighbour weighs on both alike; the ratio is of the medians.
    benchmark::RegisterBenchmark("WarmUp", QueryFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("QueryFirstPage", QueryFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
        benchmark::RegisterBenchmark("RawFirstPage", RawFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    // The warm-up's times are the first three of the query side.
    std::vector<double>& queryTimes = Times()["QueryFirstPage"];
    queryTimes.erase(queryTimes.begin(), queryTimes.begin() + std::min<std::size_t>(3, queryTimes.size()));
    const double query = Median(queryTimes);
    const double raw = Median(Times()["RawFirstPage"]);
    Out() << "\nFirst page (" << Screenful() << " rows) of " << kEvents << " events, medians of " << queryTimes.size()
          << " reads a side: query " << QString::number(query, 'f', 1) << " ms, raw " << QString::number(raw, 'f', 1)
          << " ms, ratio " << QString::number(raw > 0 ? query / raw : 0, 'f', 2)
          << " (goal: at most 1.5, the query's first page under 200 ms)" << Qt::endl;
    FreeDBQueuer();
    FreeDBExecutors();
    return 0;
}
