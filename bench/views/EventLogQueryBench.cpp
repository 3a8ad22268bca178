// The event-log view over a plant's log against an honest floor: a plain Firebird OO-API cursor
// over the same procedure and rows (RawEventCursor.h). The database (PlantEventLog.h: the
// installation's template, upgraded by the program, then filled by one EXECUTE BLOCK through
// isql-fb) is made once and kept between runs: a million events of 10,000 RPSs and of the program
// itself, a mix of the kinds the program writes (system alarms and configuration changes, so that
// the procedure's detail selects run, notes on events, the program's own events). The view reads
// every RPS and the program's own events: 10,001 ids in its filter, which the floor writes too.
//
// Measured, each as the ratio of the two sides' medians within one run:
//   first page in a fresh process: a child process each time, the query's first screenful in its
//     QTableView against the cursor's first 64 rows, each side opening its reading connection and
//     writing its filter with the read, the engine started before (goal: at most 1.2);
//   the same warm, as Google Benchmarks (QueryFirstPage, RawFirstPage);
//   new rows: ten events stored, then the view's read of the rows after those it shows until they
//     are in its list, against the cursor's call with the last id it read (goal: at most 1.2);
//   scroll to the end: the whole list read and the view at its last row, against every row fetched,
//     decided on the median of seven pairs' ratios, the pairs alternating which side reads first
//     (goal: at most 1.2);
//   sort by User ID and filter on Event Type against the cursor with the same ORDER BY / WHERE
//     (goal: at most 1.5);
//   export of every row against the cursor writing the same columns as CSV (goal: speed at least
//     0.8 of the floor's), and the memory it takes on the way (goal: flat);
//   the view's memory at every row above the empty view, in a child process whose engine has read
//     every row before (goal: at most 50 MB).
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
#include "PlantEventLog.h"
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
#include <sched.h>
#include <cstring>
#include <map>

namespace {

using namespace ovd;

constexpr int kEvents = bench::kPlantEvents;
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

QString DatabasePath()
{
    return bench::PlantDatabasePath();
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
    // The list's layout and repaints that the step before asked for, not this step's: a reset of
    // the model lays the list out at a zero timer, and that repaints it, twice at a million rows
    // (about 15 ms of the main thread's time here), which the next step would otherwise count.
    void Settle()
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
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

// Its filter written once, as the view's reader writes it when the view's devices change.
std::unique_ptr<TRawEventCursor> OpenRawWithFilter()
{
    auto raw = std::make_unique<TRawEventCursor>(DatabasePath(), kUser, kPassword);
    raw->SetFilter(bench::PlantFilter());
    return raw;
}

double RawRows(TRawEventCursor& raw, const QString& tail, int limit = -1, int lastId = 0)
{
    QElapsedTimer timer;
    timer.start();
    int fetched = raw.Run(QStringLiteral("AllEvents"), tail, limit, [](const TRawEventCursor::TRow&) {}, lastId);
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
    raw.Run(QStringLiteral("AllEvents"), QString(), -1, [&](const TRawEventCursor::TRow& row) {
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
    const TIntList ids = bench::PlantViewIds();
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

// Each of the view's iterations starts after the last one's read was cancelled with its first page,
// its filter rolled back with it: the view writes its filter again, and so does the cursor.
void RawFirstPage(benchmark::State& state)
{
    const std::unique_ptr<TRawEventCursor> raw = OpenRawWithFilter();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        raw->SetFilter(bench::PlantFilter());
        const double ms = Ms(timer) + RawRows(*raw, QString(), Screenful());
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
        const std::unique_ptr<TRawEventCursor> raw = OpenRawWithFilter();
        RawRows(*raw, QString(), Screenful());
        Out() << "ms=" << Ms(timer) << Qt::endl;
        return 0;
    }
    UseDatabase(QFileInfo(path).absolutePath(), path);
    if (!GetDBQueuer().IsDatabaseReady())
        return 1;
    BuildLookupOrders();
    bench::ListPlantDevices();
    const TIntList ids = bench::PlantViewIds();
    {
        TView view(ids);
        if (mode == QLatin1String("query-first")) {
            Out() << "ms=" << view.FirstPage() << Qt::endl;
        } else {
            // The engine runs in this process: its cache of the log's pages is filled first, by the
            // raw cursor reading every row, so that the figure is what the view itself holds.
            RawRows(*OpenRawWithFilter(), QString());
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

// The whole read of both sides, one pair: on this virtual machine a thread's speed moves between
// two levels about 1.4x apart for seconds at a time (the reading thread at 100 % of its processor
// either way, the guest shown no stolen time, no compaction or page-cache cause found), so one
// round of a side says little. The pairs alternate which side goes first, and the decision is the
// median of the pairs' ratios; each pair prints its times, the process's CPU time of each side
// and the load.
struct TWholeReadPairs {
    std::vector<double> View;
    std::vector<double> Raw;
    std::vector<double> Ratios;

    void Add(TView& view, TRawEventCursor& raw, const QString& side = {})
    {
        const bool viewFirst = View.size() % 2 == 0;
        double viewMs = 0;
        double rawMs = 0;
        double viewCpu = 0;
        double rawCpu = 0;
        int rawOn = -1;
        const auto readView = [&] {
            if (side == QLatin1String("raw"))
                return;
            const double cpu = bench::ProcessCpuMs();
            viewMs = view.ScrollToEnd();
            viewCpu = bench::ProcessCpuMs() - cpu;
        };
        const auto readRaw = [&] {
            if (side == QLatin1String("view"))
                return;
            const double cpu = bench::ProcessCpuMs();
            rawMs = RawRows(raw, QString());
            rawCpu = bench::ProcessCpuMs() - cpu;
            rawOn = sched_getcpu();
        };
        if (viewFirst) {
            readView();
            readRaw();
        } else {
            readRaw();
            readView();
        }
        View.push_back(viewMs);
        Raw.push_back(rawMs);
        Ratios.push_back(rawMs > 0 ? viewMs / rawMs : 0);
        Out() << "whole read " << View.size() << " (" << (viewFirst ? "view first" : "raw first") << "): view "
              << QString::number(viewMs, 'f', 0) << " ms (CPU " << QString::number(viewCpu, 'f', 0) << " ms), raw "
              << QString::number(rawMs, 'f', 0) << " ms (CPU " << QString::number(rawCpu, 'f', 0) << " ms, ended on processor "
              << rawOn << "), ratio "
              << Ratio(viewMs, rawMs) << " (load " << bench::LoadAverage() << ")" << Qt::endl;
    }
    void Report() const
    {
        const auto [least, most] = std::minmax_element(Ratios.begin(), Ratios.end());
        Out() << "Scroll to the end (every row read): query " << QString::number(Median(View), 'f', 1) << " ms, raw "
              << QString::number(Median(Raw), 'f', 1) << " ms, ratio " << QString::number(Median(Ratios), 'f', 2)
              << " (median of " << Ratios.size() << " pairs, " << QString::number(*least, 'f', 2) << "-"
              << QString::number(*most, 'f', 2) << "; ratio of the medians " << Ratio(Median(View), Median(Raw))
              << "; goal: at most 1.2)" << Qt::endl;
    }
};

// The whole-list steps a user meets after the first page, on one view, the sides interleaved.
// Ten events of devices stored through another attachment, as the program's writer stores them;
// the highest id before them.
int StoreTenEvents(TRawEventCursor& raw, int round)
{
    int last = 0;
    raw.Select("SELECT MAX(EventID) FROM EventLog", 1, [&last](const TRawEventCursor::TRow& row) { last = row.Integer(0); });
    for (int i = 0; i < 10; ++i) {
        raw.Exec(QStringLiteral("INSERT INTO EventLog (RpsID, UserID, theTimeStamp, EventTypeID, NoteID, GroupId) "
                                "VALUES (%1, 'Operator', CURRENT_TIMESTAMP, 1, 0, 0)")
                     .arg(bench::kFirstPlantDevice + (round * 10 + i) * 997 % bench::kPlantDevices)
                     .toLatin1());
    }
    return last;
}

// rounds of every step, and the whole read in wholeReadPairs pairs, those beyond rounds after them.
void WholeList(int rounds, int wholeReadPairs)
{
    const TIntList ids = bench::PlantViewIds();
    TView view(ids);
    const std::unique_ptr<TRawEventCursor> rawCursor = OpenRawWithFilter();
    TRawEventCursor& raw = *rawCursor;
    // The rows the rounds add go again at the end, so that every run reads the same log.
    int firstAdded = 0;
    QTemporaryDir dir;
    std::map<std::string, std::vector<double>> times;
    TWholeReadPairs wholeReads;
    for (int round = 0; round < rounds; ++round) {
        wholeReads.Add(view, raw);

        const int rows = view.Query.Model().rowCount();
        const int last = StoreTenEvents(raw, round);
        if (firstAdded == 0)
            firstAdded = last + 1;
        view.Settle();
        QElapsedTimer timer;
        timer.start();
        view.Query.FetchNewRecords();
        view.WaitUntil([&] { return view.Query.PendingCount == 0; });
        times["newRows"].push_back(Ms(timer));
        if (view.Query.Model().rowCount() != rows + 10)
            Out() << "The new-rows read showed " << view.Query.Model().rowCount() - rows << " rows of 10" << Qt::endl;
        times["rawNewRows"].push_back(RawRows(raw, QString(), -1, last));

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
    for (int pair = rounds; pair < wholeReadPairs; ++pair)
        wholeReads.Add(view, raw);
    Out() << "\nWhole list of " << view.Query.Model().rowCount() << " rows, medians of " << rounds << " rounds:" << Qt::endl;
    raw.Exec(QStringLiteral("DELETE FROM EventLog WHERE EventID >= %1").arg(firstAdded).toLatin1());
    Report("New rows (ten stored) read and shown", times["newRows"], times["rawNewRows"], "goal: at most 1.2");
    wholeReads.Report();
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

// Only the new rows, for a profiler: one whole read, then rounds of ten events stored and read by
// each side, each round printed with the main thread's CPU time, decided on the median of the
// rounds' ratios. The rows added go again at the end.
int NewRowsOnly(int rounds)
{
    const TIntList ids = bench::PlantViewIds();
    TView view(ids);
    const std::unique_ptr<TRawEventCursor> raw = OpenRawWithFilter();
    view.ScrollToEnd();
    int firstAdded = 0;
    std::vector<double> viewTimes;
    std::vector<double> rawTimes;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const int rows = view.Query.Model().rowCount();
        const int last = StoreTenEvents(*raw, round);
        if (firstAdded == 0)
            firstAdded = last + 1;
        view.Settle();
        const double cpu = bench::CallingThreadCpuMs();
        QElapsedTimer timer;
        timer.start();
        view.Query.FetchNewRecords();
        view.WaitUntil([&] { return view.Query.PendingCount == 0; });
        viewTimes.push_back(Ms(timer));
        const double mainCpu = bench::CallingThreadCpuMs() - cpu;
        rawTimes.push_back(RawRows(*raw, QString(), -1, last));
        ratios.push_back(viewTimes.back() / rawTimes.back());
        Out() << "new rows " << round + 1 << ": view " << QString::number(viewTimes.back(), 'f', 2) << " ms (main thread CPU "
              << QString::number(mainCpu, 'f', 2) << " ms, " << view.Query.Model().rowCount() - rows << " rows), raw "
              << QString::number(rawTimes.back(), 'f', 2) << " ms, ratio " << Ratio(viewTimes.back(), rawTimes.back())
              << Qt::endl;
    }
    raw->Exec(QStringLiteral("DELETE FROM EventLog WHERE EventID >= %1").arg(firstAdded).toLatin1());
    Out() << "New rows (ten stored) read and shown: query " << QString::number(Median(viewTimes), 'f', 2) << " ms, raw "
          << QString::number(Median(rawTimes), 'f', 2) << " ms, ratio " << QString::number(Median(ratios), 'f', 2)
          << " (median of " << ratios.size() << " rounds; load " << bench::LoadAverage() << "; goal: at most 1.2)" << Qt::endl;
    return 0;
}

// Only the whole read, the two sides in pairs for rounds rounds (a side of "view" or "raw" alone,
// for a profiler).
int WholeReadOnly(int rounds, const QString& side)
{
    const TIntList ids = bench::PlantViewIds();
    TView view(ids);
    const std::unique_ptr<TRawEventCursor> raw = OpenRawWithFilter();
    TWholeReadPairs pairs;
    for (int round = 0; round < rounds; ++round)
        pairs.Add(view, *raw, side);
    pairs.Report();
    return 0;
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
    if ((args.Rebuild || !QFile::exists(path)) && !bench::MakePlantDatabase())
        return 1;
    const QByteArray wholeReads = qgetenv("OVD_WHOLE_READ_ONLY");
    const QByteArray newRows = qgetenv("OVD_NEW_ROWS_ONLY");
    if (!wholeReads.isEmpty() || !newRows.isEmpty()) {
        UseDatabase(dir, path);
        if (!GetDBQueuer().IsDatabaseReady())
            return 1;
        BuildLookupOrders();
        bench::ListPlantDevices();
        const int result = !newRows.isEmpty()
            ? NewRowsOnly(newRows.toInt())
            : WholeReadOnly(wholeReads.toInt(), QString::fromLocal8Bit(qgetenv("OVD_WHOLE_READ_SIDE")));
        FreeDBQueuer();
        FreeDBExecutors();
        return result;
    }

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
    bench::ListPlantDevices();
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

    Out() << "\nFirst page (" << Screenful() << " rows) of " << kEvents << " events, " << bench::kPlantDevices + 1
          << " ids in the filter (load " << bench::LoadAverage() << "):" << Qt::endl;
    Report("In a fresh process", freshQuery, freshRaw, "goal: at most 1.2");
    Report("Warm", queryTimes, Times()["RawFirstPage"], "the same process again, each side writing its filter");
    WholeList(3, 7);
    Out() << "\nView memory at " << memory[QStringLiteral("rows")] << " rows above the empty view: "
          << QString::number(memory[QStringLiteral("view")], 'f', 1) << " MB (goal: at most 50); the export's peak above it: "
          << QString::number(memory[QStringLiteral("export")], 'f', 1) << " MB (goal: flat)" << Qt::endl;
    FreeDBQueuer();
    FreeDBExecutors();
    return 0;
}
