// Event-like rows (integer, time stamp, CHAR(15), VARCHAR(256); one transaction each) written
// through the background writer's queue against the same rows written straight through the access
// classes on the calling thread, both on one embedded database. Compare the two rates of one run:
// the queue should keep at least 0.8 of the direct rate. OVD_BENCH_NO_FORCED_WRITES=1 makes the file
// without synchronous writes, which shows the queue's own cost instead of the disk's.

#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/GlobalConfig.h"
#include "db/DBAccess.h"
#include "db/DBQueueItem.h"
#include "db/DBThreadedAccess.h"
#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace ovd;

constexpr int kRowsPerBatch = 200;
const QString kInsert = QStringLiteral("INSERT INTO Events (Id, Stamp, Code, Detail) VALUES (:Id, :Stamp, :Code, :Detail)");

struct TBenchDatabase {
    QTemporaryDir Dir;
    QString Path;
    // The configuration is the executors' only source of the database name.
    TBenchDatabase()
    {
        qputenv("FIREBIRD_LOCK", Dir.path().toLocal8Bit());
        qputenv("FIREBIRD_TMP", Dir.path().toLocal8Bit());
        Path = Dir.path() + QStringLiteral("/bench.fdb");
        SetCommandLineParameters({QStringLiteral("/Path=") + Dir.path()});
        QFile config(Dir.path() + QLatin1Char('/') + GetConfigFileName());
        config.open(QIODevice::WriteOnly);
        config.write("[FileLocations]\nDataPath=" + Dir.path().toUtf8() + "\n[DataLog]\nDataLog File=" + Path.toUtf8() + "\n");
        config.close();
        TIBDatabase database;
        database.DatabaseName = Path;
        database.Params = {QStringLiteral("user_name=KavrinV2"), QStringLiteral("password=58203174")};
        if (qEnvironmentVariableIsSet("OVD_BENCH_NO_FORCED_WRITES"))
            database.Params << QStringLiteral("force_write=0");
        database.CreateDatabase();
        TIBTransaction transaction;
        transaction.DefaultDatabase = &database;
        transaction.Params = {QStringLiteral("write")};
        TIBSQL sql;
        sql.Database = &database;
        sql.Transaction = &transaction;
        transaction.StartTransaction();
        sql.SetSQL(QStringLiteral("CREATE TABLE Events (Id INTEGER, Stamp TIMESTAMP, Code CHAR(15), Detail VARCHAR(256))"));
        sql.ExecQuery();
        transaction.Commit();
    }
};

TBenchDatabase& Database()
{
    static TBenchDatabase database;
    return database;
}

void BindEvent(TIBSQL& sql, int id)
{
    sql.SetSQL(kInsert);
    sql.ParamByName(QStringLiteral("Id")).SetAsInteger(id);
    sql.ParamByName(QStringLiteral("Stamp")).SetAsDateTime(46000.25 + id / 86400.0);
    sql.ParamByName(QStringLiteral("Code")).SetAsString(QStringLiteral("RECT-FAIL"));
    sql.ParamByName(QStringLiteral("Detail")).SetAsString(QStringLiteral("Rectifier %1 failed on shelf 2, urgent alarm raised").arg(id));
    sql.ExecQuery();
}

class TEventWriterItem : public TDBQIWriter {
public:
    explicit TEventWriterItem(int id) : FId(id) {}

protected:
    void DoQuery(TIBSQL& sql) override { BindEvent(sql, FId); }

private:
    int FId;
};

void BM_WriterQueue(benchmark::State& state)
{
    Database();
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    if (!writer.IsConnected()) {
        state.SkipWithError(writer.GetErrorText().toStdString().c_str());
        return;
    }
    int id = 0;
    for (auto _ : state) {
        QEventLoop loop;
        for (int i = 1; i <= kRowsPerBatch; ++i) {
            auto item = std::make_unique<TEventWriterItem>(++id);
            if (i == kRowsPerBatch)
                item->OnComplete = [&loop] { loop.quit(); };
            writer.AddItem(std::move(item));
        }
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerBatch);
}

// The same work as an item's: a transaction and a statement made, prepared and freed for each row.
void BM_DirectAccess(benchmark::State& state)
{
    TIBDatabase database;
    database.DatabaseName = Database().Path;
    database.Params = {QStringLiteral("user_name=KavrinV2"), QStringLiteral("password=58203174")};
    database.Open();
    int id = 1000000;
    for (auto _ : state) {
        for (int i = 1; i <= kRowsPerBatch; ++i) {
            TIBTransaction transaction;
            transaction.DefaultDatabase = &database;
            transaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("wait")};
            TIBSQL sql;
            sql.Database = &database;
            sql.Transaction = &transaction;
            transaction.StartTransaction();
            BindEvent(sql, ++id);
            sql.FreeHandle();
            transaction.Commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerBatch);
}

BENCHMARK(BM_DirectAccess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriterQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ovd::FreeDBExecutors();
    return 0;
}
