// The Morra's string-node view (the analogue values of one string) against an honest floor: a plain
// Firebird OO-API cursor over the same procedure, with the same string filter written in its own
// transaction (RawEventCursor.h). The database is made once and kept between runs: the
// installation's template (forced writes on, as installed), upgraded by the program, a Morra of two
// strings of 24 blocs, then 100,000 analogue rows in one EXECUTE BLOCK through isql-fb, the strings
// taking turns (50,000 rows of string 1), one a minute each; every hundredth row has a note.
//
// Measured, as the event-log and Pontal data-log benchmarks measure, each a ratio of the two sides'
// medians within one run:
//   first page in a fresh process: the view's first screenful in its QTableView against the
//     cursor's first 64 rows, the engine started before; the program's reader connection is open
//     (the program opens it at its start), the cursor opens its own and the time that took is
//     reported beside (goal: at most 1.2);
//   every row read, the view at its last row, against every row fetched (goal: well under 5 s);
//   the longest the main thread was held at a time while the rows were read;
//   a sort on the string current against the cursor with the same ORDER BY;
//   the view's memory at every row above the empty view, in a child process whose engine has read
//     every row before.
//
//   MorraStringViewBench [--rebuild]

#include "../BenchDatabase.h"
#include "app/browser/ViewServices.h"
#include "db/DBThreadedAccess.h"
#include "db/facade/DBQueuer.h"
#include "views/MorraDataQuery.h"
#include "RawEventCursor.h"
#include "ViewBenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

using namespace ovd;

constexpr int kMorraId = 700;
constexpr int kRows = 100000;
constexpr int kString = 1;
constexpr int kBlocs = 24;
constexpr int kCurrentColumn = 57;
using bench::kPassword;
using bench::kUser;
using bench::Median;
using bench::Ms;
using bench::Out;
using bench::Ratio;
using bench::StatusMb;

QString DatabasePath()
{
    return bench::KeptDatabasePath(QStringLiteral("MorraStringViewBench-v1.fdb"));
}

bool MakeDatabase(const QString& path)
{
    if (const QString error = bench::MakeUpgradedDatabase(QFileInfo(path).absolutePath(), path); !error.isEmpty()) {
        Out() << error << Qt::endl;
        return false;
    }
    QStringList blocs;
    QStringList blocValues;
    for (int bloc = 1; bloc <= kBlocs; ++bloc) {
        blocs << QStringLiteral("BLOCV%1").arg(bloc);
        blocValues << QStringLiteral("2200 + MOD(:i * %1, 97)").arg(bloc);
    }
    const QString fill = QStringLiteral(
        "INSERT INTO Rps (RpsID, Name, Location) VALUES (%1, 'Morra', 'Bench');\n"
        "COMMIT;\n"
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
        "  WHILE (i < %2) DO BEGIN\n"
        "    INSERT INTO MorraAnalogValues (RPSID, LOGTYPEID, THETIMESTAMP, RECORDNUMBER, STRINGNUMBER, THECURRENT,\n"
        "      STRINGTEMP, AmpHrsD, AMBIENTTEMP, %3, Note, DischargeNumber)\n"
        "    VALUES (%1, MOD(:i / 2, 4), DATEADD(:i / 2 MINUTE TO TIMESTAMP '2025-01-01 00:00:00'),\n"
        "      MOD(:i / 2, 1000), 1 + MOD(:i, 2), MOD(:i, 300) - 150, 20 + MOD(:i, 50) / 10.0, MOD(:i, 400),\n"
        "      18 + MOD(:i, 70) / 10.0, %4, CASE WHEN MOD(:i, 100) = 0 THEN 'Checked on site' END,\n"
        "      CASE WHEN MOD(:i, 10) = 0 THEN :i / 10 END);\n"
        "    i = i + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ;^\n"
        "COMMIT;\n")
                             .arg(kMorraId)
                             .arg(kRows)
                             .arg(blocs.join(QStringLiteral(", ")), blocValues.join(QStringLiteral(", ")));
    return bench::FillKeptDatabase(fill, path, QStringLiteral("%1 rows").arg(kRows));
}

// What the program writes into the filter tables for string 1 of a battery of 24 blocs a string.
QStringList FilterStatements()
{
    QStringList statements{QStringLiteral("DELETE FROM MorraStringFilterList"), QStringLiteral("DELETE FROM MorraBlocFilterList"),
                           QStringLiteral("INSERT INTO MorraStringFilterList (StringNumber) VALUES (%1)").arg(kString)};
    for (int bloc = 1; bloc <= kBlocs; ++bloc)
        statements << QStringLiteral("INSERT INTO MorraBlocFilterList (BlocNumber) VALUES (%1)").arg(bloc);
    return statements;
}

QByteArray RawSql(const QString& tail = {})
{
    return (QStringLiteral("SELECT * FROM AnalogValuesStringRecords(%1, 0, ?, ?)").arg(kMorraId) + tail).toLatin1();
}

double RawRows(bench::TRawEventCursor& raw, const QString& tail = {}, int limit = -1)
{
    QElapsedTimer timer;
    timer.start();
    double sum = 0;
    raw.Query(FilterStatements(), RawSql(tail), limit, [&sum](const bench::TRawEventCursor::TRow& row) { sum += row.Integer(0); });
    if (sum < 0)
        Out() << sum;
    return Ms(timer);
}

// The string's view as the device data-log page sets it up, in a view of its own.
struct TView {
    TView()
    {
        Query.RpsId = kMorraId;
        TStringBlocFilter filter;
        filter.StringNumber = kString;
        filter.StringCount = 2;
        filter.BlocCount = kBlocs;
        Query.SetStringBlocFilter(filter);
        Query.Restriction->Kind = 0;
        Query.SetDefaultSort();
        View.resize(900, 700);
        bench::ShowWithText(View);
        View.setModel(&Query.Model());
        QCoreApplication::processEvents();
    }
    ~TView()
    {
        Query.CancelReads();
        View.setModel(nullptr);
        bench::WaitForReader();
    }
    double FirstPage()
    {
        QElapsedTimer timer;
        timer.start();
        Query.Refresh();
        while (Query.Model().rowCount() < TDataQuery::kFirstBatchRows && Query.PendingCount > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        View.viewport()->repaint();
        return Ms(timer);
    }
    // Every row read and the view at its last row; longest: the longest the event loop was kept
    // from a 5 ms timer meanwhile.
    double ReadAll(double* longest = nullptr)
    {
        const bench::THoldClock hold;
        QElapsedTimer timer;
        timer.start();
        Query.Refresh();
        while (Query.PendingCount > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        View.scrollToBottom();
        View.viewport()->repaint();
        if (longest)
            *longest = hold.Longest();
        return Ms(timer);
    }

    TMorraDataQueryAnalogValuesString Query;
    QTableView View;
};

std::map<QString, double> RunChild(const QString& mode)
{
    return bench::RunChild({QStringLiteral("--child=") + mode});
}

// The database must be open in the child only: the embedded engine holds the file for one process.
int Child(const QString& mode)
{
    const QString path = DatabasePath();
    if (mode == QLatin1String("raw-first")) {
        bench::TRawEventCursor started(path, kUser, kPassword);
        QElapsedTimer timer;
        timer.start();
        bench::TRawEventCursor raw(path, kUser, kPassword);
        const double attached = Ms(timer);
        RawRows(raw, {}, TDataQuery::kFirstBatchRows);
        Out() << "ms=" << Ms(timer) << Qt::endl;
        Out() << "attached=" << attached << Qt::endl;
        return 0;
    }
    bench::UseDatabase(QFileInfo(path).absolutePath(), path);
    if (!GetDBQueuer().IsDatabaseReady())
        return 1;
    TDataQuery::BuildLookupOrders();
    {
        TView view;
        if (mode == QLatin1String("view-first")) {
            Out() << "ms=" << view.FirstPage() << Qt::endl;
        } else {
            {
                bench::TRawEventCursor raw(path, kUser, kPassword);
                RawRows(raw);
            }
            const double empty = StatusMb("VmRSS:");
            view.ReadAll();
            Out() << "rows=" << view.Query.Model().rowCount() << Qt::endl;
            Out() << "view=" << StatusMb("VmRSS:") - empty << Qt::endl;
        }
    }
    FreeDBQueuer();
    FreeDBExecutors();
    return 0;
}

void Report(const QString& step, double view, double raw, const char* goal)
{
    Out() << step << ": view " << QString::number(view, 'f', 1) << " ms, raw " << QString::number(raw, 'f', 1)
          << " ms, ratio " << Ratio(view, raw) << " (" << goal << ")" << Qt::endl;
}

void Measure()
{
    const QString path = DatabasePath();
    constexpr int kFreshRounds = 7;
    std::vector<double> freshView;
    std::vector<double> freshRaw;
    std::vector<double> freshAttach;
    for (int round = 0; round < kFreshRounds; ++round) {
        freshView.push_back(RunChild(QStringLiteral("view-first"))[QStringLiteral("ms")]);
        std::map<QString, double> raw = RunChild(QStringLiteral("raw-first"));
        freshRaw.push_back(raw[QStringLiteral("ms")]);
        freshAttach.push_back(raw[QStringLiteral("attached")]);
    }
    std::map<QString, double> memory = RunChild(QStringLiteral("memory"));

    bench::UseDatabase(QFileInfo(path).absolutePath(), path);
    if (!GetDBQueuer().IsDatabaseReady()) {
        Out() << "The database is not ready" << Qt::endl;
        return;
    }
    TDataQuery::BuildLookupOrders();
    std::map<std::string, std::vector<double>> times;
    int shown = 0;
    {
        TView view;
        bench::TRawEventCursor raw(path, kUser, kPassword);
        constexpr int kRounds = 3;
        for (int round = 0; round < kRounds; ++round) {
            double longest = 0;
            times["read"].push_back(view.ReadAll(&longest));
            times["held"].push_back(longest);
            times["rawRead"].push_back(RawRows(raw));
            shown = view.Query.Model().rowCount();

            QElapsedTimer timer;
            timer.start();
            view.Query.SortByColumn(kCurrentColumn, 0);
            view.View.viewport()->repaint();
            times["sort"].push_back(Ms(timer));
            times["rawSort"].push_back(RawRows(raw, QStringLiteral(" ORDER BY anrTHECURRENT")));
            view.Query.SortSpec.Clear();
            view.Query.SetDefaultSort();
        }
    }
    FreeDBQueuer();
    FreeDBExecutors();

    Out() << "\nString " << kString << " of a Morra, " << shown << " of " << kRows << " analogue rows (load "
          << bench::LoadAverage() << "):" << Qt::endl;
    Report(QStringLiteral("First page (%1 rows) in a fresh process").arg(TDataQuery::kFirstBatchRows), Median(freshView),
           Median(freshRaw), "goal: at most 1.2");
    Out() << "  the raw cursor's attachment took " << QString::number(Median(freshAttach), 'f', 1)
          << " ms (the view's reader is attached, as from the program's start)" << Qt::endl;
    Report(QStringLiteral("Every row read"), Median(times["read"]), Median(times["rawRead"]), "goal: well under 5 s");
    Out() << "Longest hold of the main thread while reading: " << QString::number(Median(times["held"]), 'f', 1) << " ms"
          << Qt::endl;
    Report(QStringLiteral("Sort on the string current"), Median(times["sort"]), Median(times["rawSort"]),
           "raw: ORDER BY, every row fetched");
    Out() << "View memory at " << memory[QStringLiteral("rows")] << " rows above the empty view: "
          << QString::number(memory[QStringLiteral("view")], 'f', 1) << " MB" << Qt::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    const bench::TViewBenchArgs args = bench::ReadViewBenchArgs(argc, argv);
    QApplication app(argc, argv);
    if (!args.Child.isEmpty())
        return Child(args.Child);
    QTemporaryDir lockDir;
    qputenv("FIREBIRD_LOCK", lockDir.path().toLocal8Bit());
    const QString path = DatabasePath();
    if ((args.Rebuild || !QFile::exists(path)) && !MakeDatabase(path))
        return 1;
    Measure();
    return 0;
}
