// The event-log view over a million events against an honest floor: a plain Firebird OO-API cursor
// over the same procedure and rows (RawEventCursor.h). The database (the installation's template,
// upgraded by the program, then filled by one EXECUTE BLOCK through isql-fb) is made once and kept
// between runs; its events are a mix of the kinds the program writes: system alarms and
// configuration changes (so the procedure's detail selects run), notes on events, and the program's
// own events. Every event is under the program's own id: the benchmark has no device list.
//
// Measured, each as the ratio of the two sides' medians within one run:
//   first page in a fresh process: a child process each time, the query's first screenful in its
//     QTableView against the cursor's first 64 rows, each side opening its reading connection
//     with the read, the engine started before (goal: at most 1.2);
//   the same warm, as Google Benchmarks (QueryFirstPage, RawFirstPage);
//   scroll to the end: the whole list read and the view at its last row, against every row fetched;
//   sort by User ID and filter on Event Type against the cursor with the same ORDER BY / WHERE
//     (goal: at most 1.5);
//   export of every row against the cursor writing the same columns as CSV (goal: speed at least
//     0.8 of the floor's), and the memory it takes on the way (goal: flat);
//   the view's memory at every row above the empty view, in a child process whose engine has read
//   every row before (goal: at most 50 MB).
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
#include "db/facade/DBQueuer.h"
#include "views/EventLogQuery.h"
#include "views/FilterObject.h"
#include "RawEventCursor.h"
#include "ViewBenchFigures.h"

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

#include <cstdio>
#include <cstring>
#include <map>

namespace {

using namespace ovd;

constexpr int kEvents = 1000000;
using bench::kPassword;
using bench::kUser;
using bench::Median;
using bench::Ms;
using bench::Out;
using bench::Ratio;
using bench::StatusMb;

using bench::RunIsql;
using bench::TRawEventCursor;
using bench::UseDatabase;

// The kept database: made from the template, upgraded, then the events in one EXECUTE BLOCK, one
// second apart from 1 January 2026. Of every ten: three system alarms, two configuration changes,
// one event with a note, four of the program's own (startup, shutdown, log-on, log-off).
bool MakeDatabase(const QString& dir, const QString& path)
{
    const QString error = bench::MakeUpgradedDatabase(dir, path);
    if (!error.isEmpty()) {
        Out() << error << Qt::endl;
        return false;
    }
    const QString fill = QStringLiteral(
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE k INTEGER; DECLARE t INTEGER; DECLARE id INTEGER;\n"
        "DECLARE note VARCHAR(256); DECLARE usr CHAR(15); BEGIN\n"
        "  WHILE (i < %1) DO BEGIN\n"
        "    k = MOD(i, 10); note = NULL;\n"
        "    usr = CASE MOD(i, 7) WHEN 0 THEN 'Operator' WHEN 1 THEN 'Supervisor' WHEN 2 THEN 'Night Shift'\n"
        "      WHEN 3 THEN 'Maintenance' WHEN 4 THEN 'Engineer 2' WHEN 5 THEN 'Engineer 10' ELSE 'System' END;\n"
        "    t = CASE WHEN k < 3 THEN 5 WHEN k < 5 THEN 10 ELSE 1 + MOD(i, 4) END;\n"
        "    IF (k = 5) THEN note = 'Checked on site, call ' || MOD(i, 1000);\n"
        "    INSERT INTO EventLog (RpsID, UserID, theTimeStamp, EventTypeID, NoteID, Note, GroupId, RecordNumber)\n"
        "    VALUES (-1, :usr, DATEADD(:i SECOND TO TIMESTAMP '2026-01-01 00:00:00'), :t, :i, :note, 0,\n"
        "      CASE WHEN MOD(:i, 3) = 0 THEN -1 ELSE MOD(:i, 5000) END) RETURNING EventID INTO :id;\n"
        "    IF (t = 5) THEN INSERT INTO SystemAlarm (EventID, StateID, AlarmNumber, PriorityID, Description)\n"
        "      VALUES (:id, 1 + MOD(:i, 3), MOD(:i, 40), 1 + MOD(:i, 2), 'Alarm ' || MOD(:i, 40) || ' Mains Fail');\n"
        "    IF (t = 10) THEN INSERT INTO ConfigChange (EventID, InitiatedFromID, ConfigItem, OldValue, NewValue)\n"
        "      VALUES (:id, MOD(:i, 3), 'Float Voltage', '54.00', '54.' || MOD(:i, 100));\n"
        "    i = i + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ;^\n"
        "COMMIT;\n").arg(kEvents);
    return bench::FillKeptDatabase(fill, path, QStringLiteral("%1 events").arg(kEvents));
}

QString DatabasePath()
{
    return bench::KeptDatabasePath(QStringLiteral("EventLogQueryBench-v36.fdb"));
}

// Everything read: the restriction that holds every event, the program's own events.
TIntList OwnEvents()
{
    TIntList ids;
    ids.Add(0);
    return ids;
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

// The all-events list of every event in a view of its own, the empty view painted.
struct TView {
    explicit TView(const TIntList& ids)
    {
        Query.SetRpsIds(&ids);
        Query.Restriction->Kind = 0;
        Query.SetDefaultSort();
        View.setModel(&Query.Model());
        View.resize(900, 700);
        View.show();
        QCoreApplication::processEvents();
    }
    ~TView()
    {
        Query.CancelReads();
        View.setModel(nullptr);
        bench::WaitForReader();
    }
    // Waits as the program's event loop does: a busy wait would take a core from the reader.
    template <class TDone>
    void WaitUntil(TDone done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    double FirstPage()
    {
        QElapsedTimer timer;
        timer.start();
        Query.Refresh();
        WaitUntil([this] { return Query.Model().rowCount() >= Screenful() || Query.PendingCount == 0; });
        return Ms(timer);
    }
    // Every row read and the view at its last row.
    double ScrollToEnd()
    {
        QElapsedTimer timer;
        timer.start();
        Query.Refresh();
        WaitUntil([this] { return Query.PendingCount == 0; });
        View.scrollToBottom();
        QCoreApplication::processEvents();
        return Ms(timer);
    }

    TAllEventsQuery Query;
    QTableView View;
};

constexpr int kUserIdColumn = 4;
constexpr int kEventTypeColumn = 6;
constexpr int kSystemAlarm = 5;

TRawEventCursor OpenRaw()
{
    return TRawEventCursor(DatabasePath(), kUser, kPassword);
}

// The program's own events, as the reader writes the filter for id 0.
const std::vector<int> kRawIds{-1};

double RawRows(TRawEventCursor& raw, const QString& tail, int limit = -1)
{
    QElapsedTimer timer;
    timer.start();
    int fetched = raw.Run(QStringLiteral("AllEvents"), tail, kRawIds, limit, [](const TRawEventCursor::TRow&) {});
    benchmark::DoNotOptimize(fetched);
    return Ms(timer);
}

// The cursor writing the columns the list shows as separated values, quoted as the export quotes.
double RawExport(TRawEventCursor& raw, const QString& fileName)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    QByteArray block;
    const auto field = [&block](const QByteArray& text) {
        block += ',';
        bool quote = false;
        for (char c : text)
            quote = quote || (c >= 1 && c <= 32) || c == '"' || c == ',';
        if (!quote) {
            block += text;
            return;
        }
        block += '"';
        for (char c : text) {
            if (c == '"')
                block += '"';
            block += c;
        }
        block += '"';
    };
    raw.Run(QStringLiteral("AllEvents"), QString(), kRawIds, -1, [&](const TRawEventCursor::TRow& row) {
        unsigned year, month, day, hours, minutes, seconds;
        row.Stamp(1, year, month, day, hours, minutes, seconds);
        char text[16];
        std::snprintf(text, sizeof text, "%02u/%02u/%04u", day, month, year);
        field(text);
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", hours, minutes, seconds);
        field(text);
        field(row.Text(2).trimmed());
        field(row.Text(4).trimmed());
        field(QByteArray::number(row.Integer(3)));
        field(row.Text(8) + row.Text(11) + row.Text(12) + row.Text(13));
        field(row.IsNull(24) ? QByteArray("Unknown") : QByteArray("Local"));
        field(row.IsNull(15) ? QByteArray() : row.Text(15));
        field(row.IsNull(24) ? QByteArray("N/A") : QByteArray::number(row.Integer(24)));
        block += "\r\n";
        if (block.size() >= 256 * 1024) {
            file.write(block);
            block.clear();
        }
    });
    file.write(block);
    file.close();
    return Ms(timer);
}

void QueryFirstPage(benchmark::State& state)
{
    const TIntList ids = OwnEvents();
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<TView>(ids);
        state.ResumeTiming();
        const double ms = view->FirstPage();
        state.SetIterationTime(ms / 1e3);
        Times()["QueryFirstPage"].push_back(ms);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

void RawFirstPage(benchmark::State& state)
{
    TRawEventCursor raw = OpenRaw();
    for (auto _ : state) {
        const double ms = RawRows(raw, QString(), Screenful());
        state.SetIterationTime(ms / 1e3);
        Times()["RawFirstPage"].push_back(ms);
    }
}

void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

std::map<QString, double> RunChild(const QString& mode)
{
    return bench::RunChild({QStringLiteral("--child=") + mode});
}

// The database must be open in the child only: the embedded engine holds the file for one process.
int Child(const QString& mode)
{
    const QString path = DatabasePath();
    if (mode == QLatin1String("raw-first")) {
        // As the program's first read does: the engine already started by another connection, the
        // reader's own connection opened with the read.
        TRawEventCursor started = OpenRaw();
        QElapsedTimer timer;
        timer.start();
        TRawEventCursor raw = OpenRaw();
        RawRows(raw, QString(), Screenful());
        Out() << "ms=" << Ms(timer) << Qt::endl;
        return 0;
    }
    UseDatabase(QFileInfo(path).absolutePath(), path);
    if (!GetDBQueuer().IsDatabaseReady())
        return 1;
    BuildLookupOrders();
    const TIntList ids = OwnEvents();
    {
        TView view(ids);
        if (mode == QLatin1String("query-first")) {
            Out() << "ms=" << view.FirstPage() << Qt::endl;
        } else {
            // The engine runs in this process: its cache of the log's pages is filled first, by the
            // raw cursor reading every row, so that the figure is what the view itself holds.
            {
                TRawEventCursor raw = OpenRaw();
                RawRows(raw, QString());
            }
            const double empty = StatusMb("VmRSS:");
            view.ScrollToEnd();
            const double full = StatusMb("VmRSS:");
            Out() << "rows=" << view.Query.Model().rowCount() << Qt::endl;
            Out() << "view=" << full - empty << Qt::endl;
            QTemporaryDir dir;
            ResetPeak();
            view.Query.ExportAll(dir.filePath(QStringLiteral("all.csv")));
            Out() << "export=" << StatusMb("VmHWM:") - full << Qt::endl;
        }
    }
    FreeDBQueuer();
    FreeDBExecutors();
    return 0;
}

void Report(const char* step, const std::vector<double>& query, const std::vector<double>& raw, const char* goal)
{
    const double q = Median(query);
    const double r = Median(raw);
    Out() << step << ": query " << QString::number(q, 'f', 1) << " ms, raw " << QString::number(r, 'f', 1)
          << " ms, ratio " << Ratio(q, r) << " (" << goal << ")" << Qt::endl;
}

// The whole-list steps a user meets after the first page, on one view, the sides interleaved.
void WholeList(int rounds)
{
    const TIntList ids = OwnEvents();
    TView view(ids);
    TRawEventCursor raw = OpenRaw();
    QTemporaryDir dir;
    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round < rounds; ++round) {
        times["scroll"].push_back(view.ScrollToEnd());
        times["rawScroll"].push_back(RawRows(raw, QString()));

        QElapsedTimer timer;
        timer.start();
        view.Query.SortByColumn(kUserIdColumn, 0);
        times["sort"].push_back(Ms(timer));
        times["rawSort"].push_back(RawRows(raw, QStringLiteral(" ORDER BY aeUserID")));
        view.Query.SortSpec.Clear();
        view.Query.SetDefaultSort();

        auto condition = std::make_unique<TCondition>(&view.Query);
        condition->Column = kEventTypeColumn;
        condition->Operator = TCondition::opEqual;
        condition->IntegerValue = kSystemAlarm;
        view.Query.Conditions->Add(std::move(condition));
        timer.start();
        view.Query.ApplyFilterAndSort();
        times["filter"].push_back(Ms(timer));
        times["rawFilter"].push_back(RawRows(raw, QStringLiteral(" WHERE aeEventTypeID = '5'")));
        view.Query.Conditions->Clear();
        view.Query.ApplyFilterAndSort();

        timer.start();
        view.Query.ExportAll(dir.filePath(QStringLiteral("query.csv")));
        times["export"].push_back(Ms(timer));
        times["rawExport"].push_back(RawExport(raw, dir.filePath(QStringLiteral("raw.csv"))));
    }
    Out() << "\nWhole list of " << view.Query.Model().rowCount() << " rows, medians of " << rounds << " rounds:" << Qt::endl;
    Report("Scroll to the end (every row read)", times["scroll"], times["rawScroll"], "raw: every row fetched");
    Report("Sort by User ID", times["sort"], times["rawSort"], "goal: at most 1.5");
    Report("Filter on Event Type", times["filter"], times["rawFilter"], "goal: at most 1.5");
    const double exportMs = Median(times["export"]);
    const double rawExportMs = Median(times["rawExport"]);
    Out() << "Export of every row: query " << QString::number(exportMs, 'f', 1) << " ms, raw "
          << QString::number(rawExportMs, 'f', 1) << " ms, speed " << Ratio(rawExportMs, exportMs)
          << " of the raw cursor's (goal: at least 0.8)" << Qt::endl;
    QFile csv(dir.filePath(QStringLiteral("query.csv")));
    Out() << "Export file: " << csv.size() / 1024 / 1024 << " MB" << Qt::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::TViewBenchArgs args = bench::ReadViewBenchArgs(argc, argv);
    QApplication app(argc, argv);
    if (!args.Child.isEmpty())
        return Child(args.Child);
    QTemporaryDir lockDir;
    qputenv("FIREBIRD_LOCK", lockDir.path().toLocal8Bit());
    const QString path = DatabasePath();
    const QString dir = QFileInfo(path).absolutePath();
    if ((args.Rebuild || !QFile::exists(path)) && !MakeDatabase(dir, path))
        return 1;

    // Fresh processes first, while this one holds no attachment.
    constexpr int kFreshRounds = 7;
    std::vector<double> freshQuery;
    std::vector<double> freshRaw;
    for (int round = 0; round < kFreshRounds; ++round) {
        freshQuery.push_back(RunChild(QStringLiteral("query-first"))[QStringLiteral("ms")]);
        freshRaw.push_back(RunChild(QStringLiteral("raw-first"))[QStringLiteral("ms")]);
    }
    std::map<QString, double> memory = RunChild(QStringLiteral("memory"));

    UseDatabase(dir, path);
    if (!GetDBQueuer().IsDatabaseReady()) {
        Out() << "The database is not ready" << Qt::endl;
        return 1;
    }
    BuildLookupOrders();
    // Warm-up: the first reads of a process find nothing cached. Then the two sides, interleaved
    // in rounds so that a busy neighbour weighs on both alike; the ratio is of the medians.
    benchmark::RegisterBenchmark("WarmUp", QueryFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("QueryFirstPage", QueryFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
        benchmark::RegisterBenchmark("RawFirstPage", RawFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    }
    int count = static_cast<int>(args.Rest.size());
    benchmark::Initialize(&count, args.Rest.data());
    benchmark::RunSpecifiedBenchmarks();
    // The warm-up's times are the first three of the query side.
    std::vector<double>& queryTimes = Times()["QueryFirstPage"];
    queryTimes.erase(queryTimes.begin(), queryTimes.begin() + std::min<std::size_t>(3, queryTimes.size()));

    Out() << "\nFirst page (" << Screenful() << " rows) of " << kEvents << " events:" << Qt::endl;
    Report("In a fresh process", freshQuery, freshRaw, "goal: at most 1.2");
    Report("Warm", queryTimes, Times()["RawFirstPage"], "the same process again");
    WholeList(3);
    Out() << "\nView memory at " << memory[QStringLiteral("rows")] << " rows above the empty view: "
          << QString::number(memory[QStringLiteral("view")], 'f', 1) << " MB (goal: at most 50); the export's peak above it: "
          << QString::number(memory[QStringLiteral("export")], 'f', 1) << " MB (goal: flat)" << Qt::endl;
    FreeDBQueuer();
    FreeDBExecutors();
    return 0;
}
