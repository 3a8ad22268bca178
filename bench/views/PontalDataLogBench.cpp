// The Pontal's data-log list at a plant's size against an honest floor: a plain Firebird OO-API
// cursor running the same SELECT over the same rows (RawEventCursor.h). For each size a database
// is made once and kept between runs: the installation's template (forced writes on, as installed),
// upgraded by the program, a Pontal with one group of 20 logged channels added by the program's own
// work items, then the rows in one EXECUTE BLOCK through isql-fb, one a minute. Of the channels:
// eight voltages (80 distinct values), four currents (10,000 distinct values, every 50th row
// empty), four digital inputs and four analogue states. With --distinct every value of a channel
// differs from the others, as on a noisy plant: the rows' values are a shuffle of 0.00 upwards in
// hundredths (the integers of the digital and state channels likewise).
//
// Measured, each as a ratio of the two sides' medians within one run:
//   first page in a fresh process: a child process each time, the manager's first screenful shown
//     in a QTableView against the cursor reading the group's channel descriptions (the headings
//     need them) and the first 64 rows, shown as plain texts in the same view; each side's
//     screenful painted once; the engine started before; both sides' connections are attached
//     before their clocks start, as the program's reader is from its start, and have run no
//     statement (goal: at most 1.2);
//   the whole list read again (a full read, as a change of the date window or of the logged
//     channels does) against every row fetched;
//   the longest the main thread was held at a time while the list was read, in wall time and as
//     the most CPU time it spent between two ticks of a 5 ms timer, in each read and over them all:
//     the three reads above and --hold-rounds=N more (default 10), each from an empty list as the
//     page's are (goal: no hold over 100 ms of CPU in any read or sort);
//   a sort on a current, descending, until the list shows it (a long list sorts on the reader
//     thread), against the cursor with the same ORDER BY (goal: seconds);
//   a refresh that finds no newer row (goal: under 50 ms);
//   the list's memory at every row above the empty list, in a child process whose engine has read
//     every row before (goal: at most 50 MB at 1,000,000 rows).
//
// The list is the data manager the page shows through a table model of its own cells, which takes
// rows and columns as the page's model does; the page itself needs the device list and a browser,
// which add nothing per row.
//
//   PontalDataLogBench [--rebuild] [--distinct] [--rows=N]... [--hold-rounds=N] [--holds-only]
//   (default: 100000 and 1000000 rows; --holds-only measures the reads' holds alone).
// Exits with 1 when a hold is over its goal.

#include "../BenchDatabase.h"
#include "core/AppConfig.h"
#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/PontalChannelQI.h"
#include "db/PontalData.h"
#include "db/RpsTableQI.h"
#include "db/facade/DBQueuer.h"
#include "views/PontalDataQuery.h"
#include "app/browser/ViewServices.h"
#include "RawEventCursor.h"
#include "ViewBenchFigures.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEventLoop>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

using namespace ovd;

constexpr int kPontalId = 900;
constexpr int kGroup = 1;
constexpr int kChannels = 20;
constexpr int kScreenful = 64;
using bench::kPassword;
using bench::kUser;
using bench::Median;
using bench::Ms;
using bench::Out;
using bench::Ratio;
using bench::StatusMb;

struct TChannel {
    QString Name;
    int Type;
    QString Units;
    QString Value;  // an expression of the row number :i
};

// Every value of a channel differs from the others (--distinct).
bool& Distinct()
{
    static bool distinct = false;
    return distinct;
}

std::vector<TChannel> Channels()
{
    std::vector<TChannel> channels;
    for (int c = 0; c < kChannels; ++c) {
        const int member = 501 + c / 4;
        TChannel channel;
        if (Distinct()) {
            // 7919 is prime to the sizes: row i's value is the (i * 7919 mod rows)-th of the channel's.
            static const char* const kTypes[] = {"2", "3", "6", "5"};
            const int type = QString::fromLatin1(kTypes[c / 5 % 4]).toInt();
            const bool real = type == 2 || type == 3;
            channel = {{}, type, real ? QStringLiteral("V") : QString(),
                       real ? QStringLiteral("MOD(:i * 7919, %2) / 100.00 + %1").arg(c)
                            : QStringLiteral("MOD(:i * 7919, %2) + %1").arg(c)};
        } else if (c < 8) {
            channel = {{}, 2, QStringLiteral("V"), QStringLiteral("48 + MOD(:i + %1, 80) / 10.0").arg(c * 13)};
        } else if (c < 12) {
            channel = {{}, 3, QStringLiteral("A"),
                       QStringLiteral("CASE WHEN MOD(:i, 50) = 0 THEN NULL ELSE MOD(:i * 7 + %1, 10000) / 10.0 END").arg(c)};
        } else if (c < 16) {
            channel = {{}, 6, QString(), QStringLiteral("30 + MOD(:i / %1, 2)").arg(90 + c)};
        } else {
            channel = {{}, 5, QString(), QStringLiteral("155 + MOD(:i / %1, 4)").arg(100 + c)};
        }
        channel.Name = QStringLiteral("R%1CT%2CN%3").arg(member).arg(channel.Type).arg(c % 4 + 1);
        channels.push_back(channel);
    }
    return channels;
}

QStringList ChannelNames()
{
    QStringList names;
    for (const TChannel& channel : Channels())
        names << channel.Name;
    return names;
}

QString DatabasePath(int rows)
{
    return bench::KeptDatabasePath(QStringLiteral("PontalDataLogBench-%1v1-%2.fdb").arg(Distinct() ? "distinct-" : "").arg(rows));
}

bool MakeDatabase(const QString& path, int rows)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (const QString error = bench::MakeUpgradedDatabase(dir, path); !error.isEmpty()) {
        Out() << error << Qt::endl;
        return false;
    }
    bench::UseDatabase(dir, path);
    QString error;
    const auto run = [&error](std::unique_ptr<TDBQIWriter> item) {
        TDBQIWriter* raw = item.get();
        raw->OnError = [&error, raw] { error = raw->ErrorMessage; };
        GetDBAccess().AddItem(std::move(item));
    };
    run(std::make_unique<TPontalAddQI>(kPontalId, QStringLiteral("Plant"), QStringLiteral("Bench")));
    int number = 0;
    for (const TChannel& channel : Channels()) {
        TPontalChannelCompleteRecord record;
        record.ChannelFieldName = channel.Name;
        record.PontalID = kPontalId;
        record.RpsID = channel.Name.mid(1, 3).toInt();
        record.ChannelNumber = ++number;
        record.ChannelGroupID = kGroup;
        record.AlphaLabel = QStringLiteral("Channel %1").arg(number);
        record.Units = channel.Units;
        record.Precision = channel.Units.isEmpty() ? 0 : 1;
        record.ChannelTypeID = static_cast<std::uint8_t>(channel.Type);
        run(std::make_unique<TPontalAddChannelQI>(record));
    }
    FreeDBExecutors();
    if (!error.isEmpty()) {
        Out() << "Cannot add the Pontal: " << error << Qt::endl;
        return false;
    }
    QStringList values;
    for (const TChannel& channel : Channels())
        values << QString(channel.Value).replace(QStringLiteral("%2"), QString::number(rows));
    const QString fill = QStringLiteral("SET TERM ^;\n"
                                        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
                                        "  WHILE (i < %1) DO BEGIN\n"
                                        "    INSERT INTO %2 (theTimeStamp, %3) VALUES (DATEADD(:i MINUTE TO TIMESTAMP "
                                        "'2025-01-01 00:00:00'), %4);\n"
                                        "    i = i + 1;\n"
                                        "  END\n"
                                        "END^\n"
                                        "SET TERM ;^\n"
                                        "COMMIT;\n")
                             .arg(rows)
                             .arg(GetPontalTableName(kPontalId), ChannelNames().join(QStringLiteral(", ")),
                                  values.join(QStringLiteral(", ")));
    return bench::FillKeptDatabase(fill, path, QStringLiteral("%1 rows").arg(rows));
}

// The reader's statement, as the list runs it; a tail in place of its order.
QByteArray ListSql(const QString& tail = {})
{
    QString sql = TPontalDataReaderQI(kPontalId, {.Kind = TDateRestriction::rkNone}, 0, ChannelNames()).GetSql();
    if (!tail.isEmpty())
        sql.replace(QStringLiteral(" ORDER BY EVENTID"), tail);
    return sql.toLatin1();
}

// The statement of the group's channel descriptions, as the list's configuration read runs it.
QByteArray ConfigSql()
{
    return TPontalChannelConfigReaderQI(kPontalId, kGroup).GetSql().toLatin1();
}

// The manager's cells as the page's model shows them.
class TListModel : public QAbstractTableModel {
public:
    explicit TListModel(TPontalDataManager& manager) : FManager(manager) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FManager.GetColumnCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        QString text;
        return FManager.CellText(index.row(), FManager.GetColumn(index.column()).Key, text) ? text : QStringLiteral("-");
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? FManager.GetColumn(section).State.Caption
                                                                        : QVariant();
    }
    // The list emptied before a new read, as the page's is: its rows go and the list shows the top.
    void Empty()
    {
        if (FRows == 0)
            return;
        beginRemoveRows({}, 0, FRows - 1);
        FRows = 0;
        endRemoveRows();
    }
    // New columns: the page's model starts again.
    void Reset()
    {
        beginResetModel();
        FRows = FManager.GetRecordCount();
        endResetModel();
    }
    // New rows, as the page's model takes them: inserted at the end, every row repainted since new
    // ones take their sorted places.
    void Grow()
    {
        const int count = FManager.GetRecordCount();
        if (count > FRows) {
            beginInsertRows({}, FRows, count - 1);
            FRows = count;
            endInsertRows();
        }
        if (FRows > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(FRows - 1, columnCount() - 1), {Qt::DisplayRole});
    }

private:
    TPontalDataManager& FManager;
    int FRows = 0;
};

// Texts under captions, for the raw cursor's screenful.
class TTextModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(FCaptions.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole && index.isValid() ? FRows[std::size_t(index.row())].value(index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? FCaptions.value(section) : QVariant();
    }
    void Show(QStringList captions, std::vector<QStringList> rows)
    {
        beginResetModel();
        FCaptions = std::move(captions);
        FRows = std::move(rows);
        endResetModel();
    }

private:
    QStringList FCaptions;
    std::vector<QStringList> FRows;
};

// The list of the group in a view, sorted by date as a page opened for the first time is.
struct TList {
    TList() : Model(Manager)
    {
        Manager.OnColumnsChanged = [this] {
            if (Columns < 0)
                Columns = Ms(Since);
            if (TColumnDef* date = Manager.FindColumn(kDateFieldKey); date && date->State.GetSortPosition() == 0) {
                date->State.SetSortPosition(1);
                date->State.SetSortDirection(TColumnState::sdAscending);
                Manager.Resort();
            }
            Model.Reset();
        };
        Manager.OnRecordsAdded = [this] {
            if (FirstRows < 0)
                FirstRows = Ms(Since);
            Model.Grow();
            StopWaiting();
        };
        Manager.OnComplete = [this] {
            Done = true;
            StopWaiting();
        };
        // Every row: no date window.
        Window.Kind = 0;
        Since.start();
        View.resize(900, 700);
        bench::ShowWithText(View);
        View.setModel(&Model);
        QCoreApplication::processEvents();
    }
    ~TList()
    {
        Manager.Stop();
        View.setModel(nullptr);
        bench::WaitForReader();
    }
    bool Screenful() const { return Model.rowCount() >= kScreenful || Done; }
    void StopWaiting()
    {
        if (Waiting && Screenful())
            Waiting->quit();
    }
    // Until the first screenful is painted, or the read ends: the event loop runs until the rows
    // are there, then they are painted once, as the raw cursor's are.
    double FirstPage()
    {
        Since.start();
        Columns = FirstRows = -1;
        Done = false;
        Manager.Start(kPontalId, kGroup, &Window);
        QEventLoop loop;
        Waiting = &loop;
        if (!Screenful())
            loop.exec();
        Waiting = nullptr;
        Shown = Ms(Since);
        View.viewport()->repaint();
        return Ms(Since);
    }
    // Every row read into the emptied list; longest: the longest the event loop was kept from a
    // 5 ms timer meanwhile.
    double ReadAll(double* longest = nullptr, double* longestCpu = nullptr)
    {
        const bench::THoldClock hold;
        QElapsedTimer timer;
        timer.start();
        Done = false;
        Model.Empty();
        Manager.Start(kPontalId, kGroup, &Window);
        while (!Done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (longest)
            *longest = hold.Longest();
        if (longestCpu)
            *longestCpu = hold.LongestCpu();
        View.scrollToBottom();
        View.viewport()->repaint();
        return Ms(timer);
    }

    TPontalDataManager Manager{[](int, int) { return ChannelNames(); }};
    TListModel Model;
    QTableView View;
    TRestrictionState Window;
    bool Done = false;
    QEventLoop* Waiting = nullptr;
    // Of the first page: when the columns and the first rows reached the list.
    QElapsedTimer Since;
    double Columns = -1;
    double FirstRows = -1;
    double Shown = -1;
};

bench::TRawEventCursor OpenRaw(const QString& path)
{
    return bench::TRawEventCursor(path, kUser, kPassword);
}

double RawRows(bench::TRawEventCursor& raw, const QByteArray& sql, int limit = -1)
{
    QElapsedTimer timer;
    timer.start();
    double sum = 0;
    raw.Select(sql, limit, [&sum](const bench::TRawEventCursor::TRow& row) { sum += row.Integer(0); });
    if (sum < 0)
        Out() << sum;
    return Ms(timer);
}

std::map<QString, double> RunChild(const QString& mode, int rows)
{
    QStringList args{QStringLiteral("--child=") + mode, QStringLiteral("--rows=%1").arg(rows)};
    if (Distinct())
        args << QStringLiteral("--distinct");
    return bench::RunChild(args);
}

// The database must be open in the child only: the embedded engine holds the file for one process.
int Child(const QString& mode, int rows)
{
    const QString path = DatabasePath(rows);
    if (mode == QLatin1String("raw-first")) {
        // As the list's reader: attached before, its first statements run with the page's open.
        bench::TRawEventCursor started = OpenRaw(path);
        QElapsedTimer timer;
        timer.start();
        bench::TRawEventCursor raw = OpenRaw(path);
        const double attached = Ms(timer);
        // The same view as the list's, showing the cursor's screenful as plain texts.
        QTableView view;
        view.resize(900, 700);
        bench::ShowWithText(view);
        TTextModel model;
        view.setModel(&model);
        timer.start();
        // The channels' labels and units: the headings need them.
        QStringList captions{QStringLiteral("Date"), QStringLiteral("Time")};
        raw.Select(ConfigSql(), -1, [&captions](const bench::TRawEventCursor::TRow& row) {
            captions << QString::fromLatin1(row.Text(2).trimmed() + " (" + row.Text(3).trimmed() + ')');
        });
        const double config = Ms(timer);
        std::vector<QStringList> rows;
        raw.Select(ListSql(), kScreenful, [&rows](const bench::TRawEventCursor::TRow& row) {
            QStringList cells;
            unsigned year, month, day, hours, minutes, seconds;
            row.Stamp(1, year, month, day, hours, minutes, seconds);
            cells << QDate(int(year), int(month), int(day)).toString(Qt::ISODate)
                  << QTime(int(hours), int(minutes), int(seconds)).toString(Qt::ISODate);
            for (unsigned c = 2; c < unsigned(kChannels) + 2; ++c)
                cells << (row.IsNull(c) ? QStringLiteral("-") : row.Number(c));
            rows.push_back(cells);
        });
        const double fetched = Ms(timer);
        model.Show(captions, std::move(rows));
        view.viewport()->repaint();
        Out() << "ms=" << Ms(timer) << Qt::endl;
        Out() << "fetched=" << fetched << Qt::endl;
        Out() << "attached=" << attached << Qt::endl;
        Out() << "config=" << config << Qt::endl;
        return 0;
    }
    bench::UseDatabase(QFileInfo(path).absolutePath(), path);
    if (!GetDBQueuer().IsDatabaseReady())
        return 1;
    {
        TList list;
        if (mode == QLatin1String("list-first")) {
            Out() << "ms=" << list.FirstPage() << Qt::endl;
            Out() << "columns=" << list.Columns << Qt::endl;
            Out() << "firstRows=" << list.FirstRows << Qt::endl;
            Out() << "shown=" << list.Shown << Qt::endl;
        } else {
            // The engine's cache of the table filled first, so that the figure is the list's own.
            {
                bench::TRawEventCursor raw = OpenRaw(path);
                RawRows(raw, ListSql());
            }
            const double empty = StatusMb("VmRSS:");
            list.ReadAll();
            Out() << "rows=" << list.Manager.GetRecordCount() << Qt::endl;
            Out() << "list=" << StatusMb("VmRSS:") - empty << Qt::endl;
        }
    }
    FreeDBQueuer();
    FreeDBExecutors();
    return 0;
}

void Report(const QString& step, double list, double raw, const char* goal)
{
    Out() << step << ": list " << QString::number(list, 'f', 1) << " ms, raw " << QString::number(raw, 'f', 1)
          << " ms, ratio " << Ratio(list, raw) << " (" << goal << ")" << Qt::endl;
}

// Reads kept for their holds, after the measured ones, and whether the rest is left out.
int& HoldRounds()
{
    static int rounds = 10;
    return rounds;
}
bool& HoldsOnly()
{
    static bool only = false;
    return only;
}
constexpr double kHoldGoalMs = 100;

// One line a read or sort: its longest hold in wall time and in CPU time; the read's time when known.
void ReportHold(const char* what, int round, double wall, double cpu, double took = -1)
{
    Out() << "  " << what << " " << round << ": " << (took >= 0 ? QString::number(took, 'f', 0) + QStringLiteral(" ms, ") : QString())
          << "longest hold " << QString::number(wall, 'f', 1) << " ms wall, "
          << QString::number(cpu, 'f', 1) << " ms CPU" << (cpu > kHoldGoalMs ? "  OVER THE GOAL" : "") << Qt::endl;
}

// The longest of the holds over every round, against the goal; false when over it.
bool ReportLongest(const char* what, const std::vector<double>& wall, const std::vector<double>& cpu)
{
    const auto most = std::max_element(cpu.begin(), cpu.end());
    if (most == cpu.end())
        return true;
    const bool met = *most <= kHoldGoalMs;
    Out() << "Longest hold of the main thread " << what << " over " << cpu.size() << " rounds (load " << bench::LoadAverage()
          << "): " << QString::number(*most, 'f', 1) << " ms CPU (round " << (most - cpu.begin()) + 1 << "), median "
          << QString::number(Median(cpu), 'f', 1) << " ms; wall at most " << QString::number(*std::max_element(wall.begin(), wall.end()), 'f', 1)
          << " ms; goal: no hold over " << kHoldGoalMs << " ms CPU: " << (met ? "met" : "NOT MET") << Qt::endl;
    return met;
}

// The reads' holds alone, round after round.
bool MeasureHolds(int rows)
{
    const QString path = DatabasePath(rows);
    bench::UseDatabase(QFileInfo(path).absolutePath(), path);
    if (!GetDBQueuer().IsDatabaseReady()) {
        Out() << "The database is not ready" << Qt::endl;
        return false;
    }
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> reads;
    Out() << "\n" << rows << " rows of " << kChannels << (Distinct() ? " channels, every value distinct" : " channels")
          << ", every row read " << HoldRounds() << " times (load " << bench::LoadAverage() << "):" << Qt::endl;
    {
        TList list;
        for (int round = 0; round < HoldRounds(); ++round) {
            double longest = 0;
            double longestCpu = 0;
            const double took = list.ReadAll(&longest, &longestCpu);
            wall.push_back(longest);
            cpu.push_back(longestCpu);
            reads.push_back(took);
            ReportHold("read", round + 1, longest, longestCpu, took);
        }
    }
    FreeDBQueuer();
    FreeDBExecutors();
    Out() << "Every row read: median " << QString::number(Median(reads), 'f', 0) << " ms" << Qt::endl;
    return ReportLongest("while reading", wall, cpu);
}

// False when a hold is over its goal.
bool Measure(int rows)
{
    if (HoldsOnly())
        return MeasureHolds(rows);
    const QString path = DatabasePath(rows);
    constexpr int kFreshRounds = 7;
    std::vector<double> freshList;
    std::vector<double> freshColumns;
    std::vector<double> freshRows;
    std::vector<double> freshRaw;
    std::vector<double> freshAttach;
    std::vector<double> freshConfig;
    std::vector<double> freshFetched;
    for (int round = 0; round < kFreshRounds; ++round) {
        std::map<QString, double> first = RunChild(QStringLiteral("list-first"), rows);
        freshList.push_back(first[QStringLiteral("ms")]);
        freshColumns.push_back(first[QStringLiteral("columns")]);
        freshRows.push_back(first[QStringLiteral("firstRows")]);
        std::map<QString, double> raw = RunChild(QStringLiteral("raw-first"), rows);
        freshRaw.push_back(raw[QStringLiteral("ms")]);
        freshAttach.push_back(raw[QStringLiteral("attached")]);
        freshConfig.push_back(raw[QStringLiteral("config")]);
        freshFetched.push_back(raw[QStringLiteral("fetched")]);
    }
    std::map<QString, double> memory = RunChild(QStringLiteral("memory"), rows);

    bench::UseDatabase(QFileInfo(path).absolutePath(), path);
    if (!GetDBQueuer().IsDatabaseReady()) {
        Out() << "The database is not ready" << Qt::endl;
        return false;
    }
    std::map<std::string, std::vector<double>> times;
    {
        TList list;
        bench::TRawEventCursor raw = OpenRaw(path);
        const QString current = Channels()[8].Name;
        constexpr int kRounds = 3;
        for (int round = 0; round < kRounds; ++round) {
            double longest = 0;
            double longestCpu = 0;
            times["read"].push_back(list.ReadAll(&longest, &longestCpu));
            times["held"].push_back(longest);
            times["heldCpu"].push_back(longestCpu);
            times["rawRead"].push_back(RawRows(raw, ListSql()));

            TColumnDef& date = *list.Manager.FindColumn(kDateFieldKey);
            TColumnDef& sorted = *list.Manager.FindColumn(current);
            QElapsedTimer timer;
            timer.start();
            {
                const bench::THoldClock hold;
                date.State.SetSortPosition(0);
                sorted.State.SetSortPosition(1);
                sorted.State.SetSortDirection(TColumnState::sdDescending);
                list.Manager.Resort();
                // A long list sorts on the reader thread; the list shows the new order when it ends,
                // its rows repainted as the page's are.
                while (list.Manager.IsSorting())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                list.Model.Grow();
                list.View.viewport()->repaint();
                times["sortHeld"].push_back(hold.Longest());
                times["sortHeldCpu"].push_back(hold.LongestCpu());
            }
            times["sort"].push_back(Ms(timer));
            times["rawSort"].push_back(RawRows(raw, ListSql(QStringLiteral(" ORDER BY %1 DESC").arg(current))));
            sorted.State.SetSortPosition(0);
            date.State.SetSortPosition(1);
            date.State.SetSortDirection(TColumnState::sdAscending);
            list.Manager.Resort();

            // A refresh with nothing new: the configuration and the newer rows asked for.
            timer.start();
            list.Done = false;
            list.Manager.Refresh(&list.Window);
            while (!list.Done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            times["refresh"].push_back(Ms(timer));
        }
        // More reads, for the holds alone: a long hold may come once in many reads.
        for (int round = 0; round < HoldRounds(); ++round) {
            double longest = 0;
            double longestCpu = 0;
            list.ReadAll(&longest, &longestCpu);
            times["held"].push_back(longest);
            times["heldCpu"].push_back(longestCpu);
        }
    }
    FreeDBQueuer();
    FreeDBExecutors();

    Out() << "\n" << rows << " rows of " << kChannels << (Distinct() ? " channels, every value distinct" : " channels")
          << " (load " << bench::LoadAverage() << "):" << Qt::endl;
    Report(QStringLiteral("First page (%1 rows) in a fresh process").arg(kScreenful), Median(freshList), Median(freshRaw),
           "goal: at most 1.2");
    Out() << "  the list's columns after " << QString::number(Median(freshColumns), 'f', 1) << " ms, its first rows after "
          << QString::number(Median(freshRows), 'f', 1) << " ms; the raw cursor's channel descriptions after "
          << QString::number(Median(freshConfig), 'f', 1) << " ms, its rows fetched after "
          << QString::number(Median(freshFetched), 'f', 1) << " ms; its attachment, before either side's clock starts (the "
          << "list's reader is attached from the program's start), took " << QString::number(Median(freshAttach), 'f', 1)
          << " ms" << Qt::endl;
    Report(QStringLiteral("Every row read again"), Median(times["read"]), Median(times["rawRead"]), "raw: every row fetched");
    Out() << "Longest hold of the main thread in each read (the CPU time is the most the thread spent between two ticks):"
          << Qt::endl;
    for (std::size_t round = 0; round < times["held"].size(); ++round)
        ReportHold("read", int(round) + 1, times["held"][round], times["heldCpu"][round]);
    bool met = ReportLongest("while reading", times["held"], times["heldCpu"]);
    Report(QStringLiteral("Sort on a current, descending"), Median(times["sort"]), Median(times["rawSort"]),
           "raw: ORDER BY, every row fetched");
    for (std::size_t round = 0; round < times["sortHeld"].size(); ++round)
        ReportHold("sort", int(round) + 1, times["sortHeld"][round], times["sortHeldCpu"][round]);
    met = ReportLongest("while sorting", times["sortHeld"], times["sortHeldCpu"]) && met;
    Out() << "Refresh with no newer row: " << QString::number(Median(times["refresh"]), 'f', 1) << " ms" << Qt::endl;
    Out() << "List memory at " << memory[QStringLiteral("rows")] << " rows above the empty list: "
          << QString::number(memory[QStringLiteral("list")], 'f', 1) << " MB (goal: at most 50 at 1,000,000)" << Qt::endl;
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    const bench::TViewBenchArgs args = bench::ReadViewBenchArgs(argc, argv);
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (const char* rest : args.Rest) {
        const QByteArray arg(rest);
        if (arg.startsWith("--rows="))
            sizes.push_back(arg.mid(7).toInt());
        else if (arg == "--distinct")
            Distinct() = true;
        else if (arg.startsWith("--hold-rounds="))
            HoldRounds() = std::max(0, arg.mid(14).toInt());
        else if (arg == "--holds-only")
            HoldsOnly() = true;
    }
    if (sizes.empty())
        sizes = {100000, 1000000};
    if (!args.Child.isEmpty())
        return Child(args.Child, sizes.front());
    QTemporaryDir lockDir;
    qputenv("FIREBIRD_LOCK", lockDir.path().toLocal8Bit());
    for (const int rows : sizes) {
        const QString path = DatabasePath(rows);
        if ((args.Rebuild || !QFile::exists(path)) && !MakeDatabase(path, rows))
            return 1;
    }
    bool met = true;
    for (const int rows : sizes)
        met = Measure(rows) && met;
    if (!met)
        Out() << "\nA hold of the main thread was over its goal." << Qt::endl;
    return met ? 0 : 1;
}
