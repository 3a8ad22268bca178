// Event-log writes through the background writer's queue against the floor: the raw Firebird OO
// API with the program's insert (the ids its trigger gives returned) prepared once, committing as
// many events per transaction as the queue's executor writes in a batch (like with like: the queue
// is handed all its events at once, so its batches are full), in transactions with the writers'
// own parameters, on the program's real EventLog table (its trigger, generator and indexes) in a
// database made from the installation's template and upgraded to the current schema. Both sides
// run with forced (synchronous) writes and without, each on a database of its own, in rounds that
// run one side right after the other, the order alternating. On a shared machine a single round
// says little: a side that meets another process's burst of load or of disk flushes loses much of
// its rate. So each side's best and median rate are shown, and the figures to go by: the median of
// the rounds' own ratios (goal: the queue at least 0.9 of the raw rate) and the ratio over all
// rounds, beside the ratio in events per second of processor time.
//
//   DbQueueBench [--events 3000] [--rounds 15] [--forced-events 100] [--forced-rounds 300]

#include "BenchDatabase.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/GlobalConfig.h"
#include "db/DBAccess.h"
#include "db/DBExecutor.h"
#include "db/DBThreadedAccess.h"
#include "db/DBUpgrade.h"
#include "db/EventLogWriterQI.h"
#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace {

using namespace ovd;
using namespace Firebird;

using bench::kPassword;
using bench::kUser;
constexpr int kRpsId = 105;
constexpr std::uint8_t kEventType = 3;  // "User Logon"

QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

bool Fail(const QString& text)
{
    Out() << text << Qt::endl;
    return false;
}

// The installation's empty database, then the program's upgrade to the current schema.
bool MakeDatabase(const QString& dir, const QString& path)
{
    const QString error = bench::MakeUpgradedDatabase(dir, path);
    return error.isEmpty() || Fail(error);
}

// Sets the database's forced-writes flag (kept in its header) and adds the device the events name.
void Prepare(const QString& path, bool forcedWrites)
{
    TIBDatabase database;
    database.DatabaseName = path;
    database.Params = {QStringLiteral("user_name=") + kUser, QStringLiteral("password=") + kPassword,
                       QStringLiteral("force_write=") + (forcedWrites ? QStringLiteral("1") : QStringLiteral("0"))};
    database.Open();
    TIBTransaction transaction;
    transaction.DefaultDatabase = &database;
    transaction.Params = {QStringLiteral("write")};
    TIBSQL sql;
    sql.Database = &database;
    sql.Transaction = &transaction;
    transaction.StartTransaction();
    sql.SetSQL(QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'bench')").arg(kRpsId));
    sql.ExecQuery();
    transaction.Commit();
}

// ---- The floor: the OO API, the insert prepared once -------------------------------------------

void Check(CheckStatusWrapper& status)
{
    if (status.getState() & IStatus::STATE_ERRORS) {
        char text[512] = {};
        fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof(text) - 1, &status);
        throw std::runtime_error(text);
    }
}

class TRawWriter {
public:
    explicit TRawWriter(const QString& path)
        : FMaster(fb_get_master_interface()), FStatus(FMaster->getStatus()), FProvider(FMaster->getDispatcher())
    {
        IXpbBuilder* dpb = FMaster->getUtilInterface()->getXpbBuilder(&FStatus, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&FStatus, isc_dpb_user_name, kUser);
        dpb->insertString(&FStatus, isc_dpb_password, kPassword);
        dpb->insertString(&FStatus, isc_dpb_lc_ctype, "WIN1252");
        const QByteArray name = path.toLocal8Bit();
        FAttachment = FProvider->attachDatabase(&FStatus, name.constData(), dpb->getBufferLength(&FStatus),
                                                dpb->getBuffer(&FStatus));
        dpb->dispose();
        Check(FStatus);
        ITransaction* transaction = Start();
        static const char insert[] =
            "INSERT INTO EventLog (RpsID, UserID, theTimeStamp, EventTypeID, NoteID, GroupId, RecordNumber) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING EventID, NoteID";
        FInsert = FAttachment->prepare(&FStatus, transaction, 0, insert, 3, IStatement::PREPARE_PREFETCH_METADATA);
        Check(FStatus);
        // The ids the trigger gave come back, as the program's writer takes them.
        FOutput = FInsert->getOutputMetadata(&FStatus);
        Check(FStatus);
        FOutRow.assign(FOutput->getMessageLength(&FStatus), 0);
        transaction->commit(&FStatus);
        Check(FStatus);
    }
    ~TRawWriter()
    {
        if (FInput)
            FInput->release();
        FOutput->release();
        FInsert->free(&FStatus);
        FAttachment->detach(&FStatus);
        FProvider->release();
        FStatus.dispose();
    }

    // One event, in the transaction open or a new one; committed when asked.
    void Write(int number, bool commit)
    {
        IMessageMetadata* input = Input();
        std::memset(FRow.data(), 0, FRow.size());
        const auto at = [&](unsigned field) { return FRow.data() + input->getOffset(&FStatus, field); };
        const auto put = [&](unsigned field, ISC_LONG value) { std::memcpy(at(field), &value, sizeof value); };
        put(0, kRpsId);
        const char user[] = "Operator";
        const unsigned short length = sizeof(user) - 1;
        std::memcpy(at(1), &length, sizeof length);
        std::memcpy(at(1) + sizeof length, user, length);
        IUtil* util = FMaster->getUtilInterface();
        ISC_TIMESTAMP stamp{util->encodeDate(2026, 12, 12),
                            util->encodeTime(number / 3600 % 24, number / 60 % 60, number % 60, 0)};
        std::memcpy(at(2), &stamp, sizeof stamp);
        put(3, kEventType);
        put(4, -1);
        put(5, 0);
        put(6, -1);
        if (!FTransaction)
            FTransaction = Start();
        FInsert->execute(&FStatus, FTransaction, input, FRow.data(), FOutput, FOutRow.data());
        Check(FStatus);
        if (commit) {
            FTransaction->commit(&FStatus);
            Check(FStatus);
            FTransaction = nullptr;
        }
    }

private:
    // A transaction as the program's writers start theirs: write, read committed, wait.
    ITransaction* Start()
    {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_wait};
        ITransaction* transaction = FAttachment->startTransaction(&FStatus, sizeof tpb, tpb);
        Check(FStatus);
        return transaction;
    }

    // Nullable INTEGER, VARCHAR(15), TIMESTAMP, then four INTEGERs; the null flags stay 0.
    IMessageMetadata* Input()
    {
        if (FInput)
            return FInput;
        IMetadataBuilder* builder = FMaster->getMetadataBuilder(&FStatus, 7);
        const unsigned types[] = {SQL_LONG, SQL_VARYING, SQL_TIMESTAMP, SQL_LONG, SQL_LONG, SQL_LONG, SQL_LONG};
        for (unsigned i = 0; i < 7; ++i) {
            builder->setType(&FStatus, i, types[i] | 1);
            builder->setLength(&FStatus, i, types[i] == SQL_VARYING ? 15 : types[i] == SQL_TIMESTAMP ? 8 : 4);
            if (types[i] == SQL_VARYING)
                builder->setCharSet(&FStatus, i, 53);  // WIN1252
        }
        FInput = builder->getMetadata(&FStatus);
        builder->release();
        Check(FStatus);
        FRow.assign(FInput->getMessageLength(&FStatus), 0);
        return FInput;
    }

    IMaster* FMaster;
    CheckStatusWrapper FStatus;
    IProvider* FProvider;
    IAttachment* FAttachment = nullptr;
    IStatement* FInsert = nullptr;
    ITransaction* FTransaction = nullptr;
    IMessageMetadata* FInput = nullptr;
    IMessageMetadata* FOutput = nullptr;
    std::vector<unsigned char> FRow;
    std::vector<unsigned char> FOutRow;
};

// ---- The two sides, in events per second -------------------------------------------------------

// Events per second of the clock on the wall, and per second of the process's processor time (all
// its threads): the second leaves out the waits for a processor that a busy machine adds to the
// queue's two hand-overs between threads.
struct TRates {
    double Wall = 0;
    double Cpu = 0;
};

class TWindow {
public:
    TWindow() : FCpu(ProcessCpu()) { FTimer.start(); }
    TRates Rates(int events) const
    {
        return {events / (static_cast<double>(FTimer.nsecsElapsed()) / 1e9), events / (ProcessCpu() - FCpu)};
    }

private:
    static double ProcessCpu()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }
    QElapsedTimer FTimer;
    double FCpu;
};

TRates RawRate(const QString& path, int events)
{
    TRawWriter writer(path);
    const TWindow window;
    const int perTransaction = static_cast<int>(TDBExecutor::kBatchLimit);
    for (int i = 0; i < events; ++i)
        writer.Write(i, (i + 1) % perTransaction == 0 || i + 1 == events);
    return window.Rates(events);
}

TRates QueueRate(int events)
{
    TDBThreadedAccess& queue = GetDBThreadedAccess();
    if (!queue.IsConnected()) {
        Fail(queue.GetErrorText());
        return {};
    }
    const TWindow window;
    QEventLoop loop;
    int failed = 0;
    for (int i = 1; i <= events; ++i) {
        auto item = std::make_unique<TEventLogWriterQI>(kRpsId, kEventType, 46368.5 + i / 86400.0,
                                                        QStringLiteral("Operator"));
        item->OnError = [&failed] { ++failed; };
        if (i == events) {
            item->OnComplete = [&loop] { loop.quit(); };
            item->OnError = [&loop, &failed] {
                ++failed;
                loop.quit();
            };
        }
        queue.AddItem(std::move(item));
    }
    loop.exec();
    const TRates rates = window.Rates(events);
    if (failed > 0)
        Fail(QStringLiteral("%1 queued events failed: %2").arg(failed).arg(queue.LastErrorText()));
    return rates;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TRow {
    bool ForcedWrites = false;
    int Events = 0;
    std::vector<TRates> Raw;
    std::vector<TRates> Queue;

    double Best(const std::vector<TRates>& side, double TRates::*rate) const
    {
        double best = 0;
        for (const TRates& rates : side)
            best = std::max(best, rates.*rate);
        return best;
    }
    double MedianOf(const std::vector<TRates>& side) const
    {
        std::vector<double> values;
        for (const TRates& rates : side)
            values.push_back(rates.Wall);
        return Median(values);
    }
    // The same events on both sides: their rates over all rounds are in the ratio of their times.
    double TotalRatio() const
    {
        double raw = 0;
        double queue = 0;
        for (std::size_t i = 0; i < Raw.size() && i < Queue.size(); ++i) {
            raw += Raw[i].Wall > 0 ? Events / Raw[i].Wall : 0;
            queue += Queue[i].Wall > 0 ? Events / Queue[i].Wall : 0;
        }
        return queue > 0 ? raw / queue : 0;
    }
    // Each round's two sides ran one right after the other, under much the same load.
    double MedianRatio() const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < Raw.size() && i < Queue.size(); ++i) {
            if (Raw[i].Wall > 0)
                ratios.push_back(Queue[i].Wall / Raw[i].Wall);
        }
        return Median(ratios);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Without forced writes a round must be long enough for the scheduler's slices not to matter.
    // With them, each commit waits for the disk, which on a shared machine took from 4 to 250 ms:
    // a round is one transaction, so that both sides of it meet much the same disk, and there are
    // many of them.
    struct TMode {
        bool ForcedWrites;
        int Events;
        int Rounds;
    };
    TMode modes[] = {{.ForcedWrites = true, .Events = 100, .Rounds = 300},
                     {.ForcedWrites = false, .Events = 3000, .Rounds = 15}};
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int value = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--events"))
            modes[1].Events = value;
        else if (args[i] == QLatin1String("--rounds"))
            modes[1].Rounds = value;
        else if (args[i] == QLatin1String("--forced-events"))
            modes[0].Events = value;
        else if (args[i] == QLatin1String("--forced-rounds"))
            modes[0].Rounds = value;
    }
    QTemporaryDir dir;
    qputenv("FIREBIRD_LOCK", dir.path().toLocal8Bit());
    qputenv("FIREBIRD_TMP", dir.path().toLocal8Bit());
    std::vector<TRow> rows;
    for (const TMode& mode : modes) {
        const bool forced = mode.ForcedWrites;
        const int events = mode.Events;
        const QString path = dir.path() + (forced ? QStringLiteral("/forced.fdb") : QStringLiteral("/async.fdb"));
        if (!MakeDatabase(dir.path(), path))
            return 1;
        Prepare(path, forced);
        TRow row;
        row.ForcedWrites = forced;
        row.Events = events;
        // Untimed, as the raw side's attachment and prepared insert are: the writer's thread
        // started and its insert prepared.
        QueueRate(1);
        // Each side goes first in every other round: the table the second writes into is larger.
        for (int round = 0; round < mode.Rounds; ++round) {
            TRates raw;
            if (round % 2 == 0)
                raw = RawRate(path, events);
            const TRates queue = QueueRate(events);
            if (round % 2 == 1)
                raw = RawRate(path, events);
            row.Raw.push_back(raw);
            row.Queue.push_back(queue);
        }
        FreeDBExecutors();
        rows.push_back(row);
    }
    Out() << "Events per second, in rounds that run one side after the other, the order alternating\n\n"
          << "| forced writes | events a side in each round | raw OO API, insert prepared once, "
          << TDBExecutor::kBatchLimit << " events a transaction: best / median | through the queue: best / median "
          << "| queue / raw, best "
          << "| median of the rounds' queue / raw | queue / raw over all rounds "
          << "| queue / raw in processor time, best |\n"
          << "|---|---|---|---|---|---|---|---|\n";
    const auto ratio = [](double queue, double raw) { return QString::number(raw > 0 ? queue / raw : 0, 'f', 2); };
    const auto rate = [](double value) { return QString::number(value, 'f', 0); };
    for (const TRow& row : rows) {
        const double raw = row.Best(row.Raw, &TRates::Wall);
        const double queue = row.Best(row.Queue, &TRates::Wall);
        Out() << "| " << (row.ForcedWrites ? "on" : "off") << " | " << row.Events << " x " << row.Raw.size() << " | "
              << rate(raw) << " / " << rate(row.MedianOf(row.Raw))
              << " | " << rate(queue) << " / " << rate(row.MedianOf(row.Queue)) << " | " << ratio(queue, raw) << " | "
              << QString::number(row.MedianRatio(), 'f', 2) << " | " << QString::number(row.TotalRatio(), 'f', 2)
              << " | " << ratio(row.Best(row.Queue, &TRates::Cpu), row.Best(row.Raw, &TRates::Cpu)) << " |\n";
    }
    Out().flush();
    return 0;
}
