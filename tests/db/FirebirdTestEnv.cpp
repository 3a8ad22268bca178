/*
 * Gives database tests their Firebird files: it creates them, fills them by SQL or isql scripts,
 * and points the application's config at them. Making a database is slow, so the empty and
 * template ones are made once, kept beside the test program and copied for each request through
 * CopyKeptDatabase. DbTest ties this to a test's life, with a directory for its files and a config
 * written anew. Tests that need a server ask ServerUsable first, which tries a real creation after
 * the cheap port check in ServerListening.
 */
#include "FirebirdTestEnv.h"

#include "db/DBAccess.h"
#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ovd {

namespace {

// Firebird's lock and temporary files go into a directory of this process before its first call:
// the server, running as another user, keeps the shared default for itself.
struct TFirebirdDirs {
    TFirebirdDirs()
    {
        qputenv("FIREBIRD_LOCK", Dir.path().toLocal8Bit());
        qputenv("FIREBIRD_TMP", Dir.path().toLocal8Bit());
    }
    // Initialised before the constructor body runs, so the path is ready for both variables.
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/ovd-fb-XXXXXX")};
};
// A namespace-scope object, so the variables are set during static initialisation, ahead of main,
// and the directory lasts until the process exits.
const TFirebirdDirs firebirdDirs;

constexpr unsigned short kServerPort = 3050;

}  // namespace

// Tells only that something accepts TCP connections on the loopback port, not that it is a
// Firebird that will take the test user.
bool ServerListening()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return listening;
}

void CreateTestDatabase(const QString& name, int dialect)
{
    TIBDatabase database;
    database.DatabaseName = name;
    // Test files need no synchronous writes.
    database.Params = {QStringLiteral("user_name=") + kTestUser, QStringLiteral("password=") + kTestPassword,
                       QStringLiteral("sql_dialect=%1").arg(dialect), QStringLiteral("page_size=4096"),
                       QStringLiteral("force_write=0")};
    database.CreateDatabase();
}

// Copies kept to path, first calling make if kept does not exist. make receives a temporary name
// and must leave a complete, closed database there; if it throws, nothing appears under the kept
// name.
void CopyKeptDatabase(const QString& kept, const QString& path, const std::function<void(const QString&)>& make)
{
    if (!QFile::exists(kept)) {
        // Test programs run side by side: one makes the file, under another name renamed in one step,
        // and the others wait for it.
        constexpr int kWaitMs = 100 * 1000;
        QLockFile making(kept + QStringLiteral(".lock"));
        // Zero turns off expiry by age. With the default of 30 seconds a waiting program could
        // take the lock over while a slow make is still running.
        making.setStaleLockTime(0);
        if (!making.tryLock(kWaitMs))
            throw std::runtime_error("Gave up waiting for another test program to make " + kept.toStdString());
        // Checked again under the lock: a program that waited here usually finds the file already
        // made by the previous holder.
        if (!QFile::exists(kept)) {
            const QString partial = kept + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
            // A run that died earlier may have left a file under the same process id.
            QFile::remove(partial);
            make(partial);
            if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(kept).constData()) != 0)
                throw std::runtime_error("Could not rename " + partial.toStdString());
        }
    }
    // QFile::copy does not overwrite, so path must not exist yet.
    if (!QFile::copy(kept, path))
        throw std::runtime_error("Could not copy " + kept.toStdString() + " to " + path.toStdString());
}

void PlaceEmptyDatabase(const QString& path, int dialect)
{
    CopyKeptDatabase(QStringLiteral("%1/empty-dialect%2.fdb").arg(QCoreApplication::applicationDirPath()).arg(dialect),
                     path, [dialect](const QString& made) { CreateTestDatabase(made, dialect); });
}

// Opens the connection and wires the members together but starts no transaction; the caller does
// that before running SQL, as RunStatements does.
TTestSession::TTestSession(const QString& name)
{
    Database.DatabaseName = name;
    Database.Params = {QStringLiteral("user_name=") + kTestUser, QStringLiteral("password=") + kTestPassword};
    Database.Open();
    Transaction.DefaultDatabase = &Database;
    Transaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("wait")};
    Sql.Database = &Database;
    Sql.Transaction = &Transaction;
}

void RunStatements(const QString& name, const QStringList& statements)
{
    TTestSession session(name);
    session.Transaction.StartTransaction();
    for (const QString& statement : statements) {
        session.Sql.SetSQL(statement);
        session.Sql.ExecQuery();
        // Each statement is committed by itself, so a later one can use a table an earlier one
        // created. If one throws, those before it stay committed.
        session.Transaction.CommitRetaining();
    }
    session.Transaction.Commit();
}

// With an empty database name no login is passed either, and the script must create or connect to
// its own. Failures are recorded without stopping the test, and whatever output there was is still
// returned.
QString RunIsqlScript(const QString& database, const QString& script, const QStringList& extra)
{
    QProcess isql;
    QStringList args{QStringLiteral("-q")};
    args << extra;
    if (!database.isEmpty())
        args << QStringLiteral("-user") << kTestUser << QStringLiteral("-password") << kTestPassword << database;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), args);
    isql.write(script.toUtf8());
    // End of input is what makes isql finish after the last statement; without it the wait would
    // run to its bound.
    isql.closeWriteChannel();
    // A script cut short leaves a database that later fails as something else: the run says so. The
    // bound ends only a script that hangs: a million generated rows take isql-fb a minute on an idle
    // machine and several on a loaded one.
    constexpr int kIsqlBoundMs = 600000;
    if (!isql.waitForFinished(kIsqlBoundMs)) {
        isql.kill();
        isql.waitForFinished();
        ADD_FAILURE() << "isql-fb did not finish its script within " << kIsqlBoundMs / 1000 << " s: "
                      << script.left(200).toStdString();
    } else if (isql.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "isql-fb ended by a signal in its script: " << script.left(200).toStdString();
    }
    return QString::fromLocal8Bit(isql.readAll());
}

namespace {
// The setting is stored in the database file, so attaching once with the parameter and closing is
// enough, and copies of the file inherit it.
void SetForcedWrites(const QString& path, bool on)
{
    TIBDatabase database;
    database.DatabaseName = path;
    database.Params = {QStringLiteral("user_name=") + kTestUser, QStringLiteral("password=") + kTestPassword,
                       QStringLiteral("force_write=%1").arg(on ? 1 : 0)};
    database.Open();
    database.Close();
}
}  // namespace

void WriteAsynchronously(const QString& path)
{
    SetForcedWrites(path, false);
}

void WriteSynchronously(const QString& path)
{
    SetForcedWrites(path, true);
}

void MakeTemplateDatabase(const QString& path)
{
    const QFileInfo source(test::SourcePath("data/db/template-v1.sql"));
    // "async": forced writes off (earlier builds kept the file with them on).
    const QString kept = QStringLiteral("%1/template-v1-async-%2.fdb")
                             .arg(QCoreApplication::applicationDirPath())
                             .arg(source.lastModified().toMSecsSinceEpoch());
    CopyKeptDatabase(kept, path, [&source](const QString& made) {
        QFile file(source.filePath());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Could not read " + source.filePath().toStdString());
        QString script = QString::fromUtf8(file.readAll());
        script.replace(QStringLiteral("@DATABASE@"), made);
        // The script creates the database itself, under the name put in for the placeholder; -b
        // makes isql stop at the first error.
        const QString output = RunIsqlScript(QString(), script, {QStringLiteral("-b")});
        if (!QFile::exists(made))
            throw std::runtime_error("isql-fb made no database from the template: " + output.toStdString());
        WriteAsynchronously(made);
    });
}

void DbTest::SetUp()
{
    TempConfigDir::SetUp();
    ASSERT_TRUE(FFiles.isValid());
    // The server runs as its own user and makes its files here too.
    QFile::setPermissions(FFiles.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    WriteConfig("");
}

void DbTest::TearDown()
{
    // Executors go first, before the base class takes down the config set up for the test.
    FreeDBExecutors();
    TempConfigDir::TearDown();
}

QString DbTest::NewDatabase(const QString& fileName, int dialect)
{
    const QString path = FFiles.path() + QLatin1Char('/') + fileName;
    PlaceEmptyDatabase(path, dialect);
    return path;
}

// For path /tmp/a.fdb and server localhost the config gets "DataLog File=/tmp/a.fdb" and "DataLog
// Server=localhost" under [DataLog]; with an empty server the second line is left out.
void DbTest::UseDatabase(const QString& path, const QString& server)
{
    ResetAppConfig();
    QByteArray body = "[DataLog]\nDataLog File=" + path.toUtf8() + "\n";
    if (!server.isEmpty())
        body += "DataLog Server=" + server.toUtf8() + "\n";
    WriteConfig(body);
}

bool DbTest::ServerUsable()
{
    if (!ServerListening())
        return false;
    try {
        // The host:path form sends the creation through the server, which also proves that it can
        // write to the test's directory.
        CreateTestDatabase(QString::fromLatin1(kServerHost) + QLatin1Char(':') + FFiles.path()
                           + QStringLiteral("/probe.fdb"));
    } catch (const EIBError& e) {
        std::fprintf(stderr, "A server listens but KavrinV2 cannot make a database on it: %s\n", e.what());
        return false;
    }
    return true;
}

}  // namespace ovd
