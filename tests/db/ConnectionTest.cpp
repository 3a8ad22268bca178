/*
 * Tests how the program's connection opens a database, by file or through a server, and what is
 * left when that fails. Tests first set the configured database, then create the connection or
 * executor, which opens it on creation. A failed open throws nothing there: the object stays
 * closed and holds the error text. Tests that need a server are skipped where none is usable.
 */
#include "FirebirdTestEnv.h"

#include "db/DBAccess.h"
#include "db/DBConnection.h"
#include "db/DBThreadedAccess.h"
#include "db/IBDatabase.h"
#include "TestItems.h"

#include <ibase.h>

namespace ovd {

namespace {

class ConnectionTest : public DbTest {};

TEST_F(ConnectionTest, OpensTheConfiguredFileAsTheProgramsUser)
{
    const QString path = NewDatabase();
    UseDatabase(path);
    EXPECT_EQ(TDBConnection::DatabaseName(), path);
    TDBConnection connection;
    ASSERT_TRUE(connection.Connected()) << connection.ErrorText().toStdString();
    EXPECT_TRUE(connection.ErrorText().isEmpty());
    EXPECT_EQ(connection.Database()->SQLDialect, 3);
    // Close releases the database object too, so callers have to ask for Database() again and
    // expect null.
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.Database(), nullptr);
}

TEST_F(ConnectionTest, ADialectOneDatabaseIsRefusedNamingTheRequiredDialect)
{
    // The last argument is the SQL dialect of the new file. The file itself is sound; the
    // connection refuses it after looking at the dialect.
    UseDatabase(NewDatabase(QStringLiteral("old.fdb"), 1));
    TDBConnection connection;
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.Database(), nullptr);
    EXPECT_EQ(connection.ErrorText(),
              QStringLiteral("Cannot connection to the database.  It is not a version 6 dialect 3 database."));
}

TEST_F(ConnectionTest, AMissingFileLeavesTheServersMessageUntilAReconnectFindsIt)
{
    const QString path = FFiles.path() + QStringLiteral("/late.fdb");
    // The file does not exist yet, so the executor starts closed. Its error names the path, which
    // tells the user which file was looked for.
    UseDatabase(path);
    TDBAccess access;
    EXPECT_FALSE(access.IsConnected());
    QString error;
    access.GetErrorText().swap(error);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();

    // Items wait while the connection is closed and run with the next item after a reconnect.
    std::vector<int> completed;
    for (int i : {1, 2}) {
        auto item = std::make_unique<TTestWriter>([](TIBSQL&) {});
        item->OnComplete = [&completed, i] { completed.push_back(i); };
        access.AddItem(std::move(item));
    }
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(access.GetQueueCount(), 2);
    CreateTestDatabase(path);
    // Opens the file created just above. The two waiting items keep their places, so adding the
    // third runs them in the order 1, 2, 3 before that call returns.
    access.Reconnect();
    ASSERT_TRUE(access.IsConnected());
    auto third = std::make_unique<TTestWriter>([](TIBSQL&) {});
    third->OnComplete = [&completed] { completed.push_back(3); };
    access.AddItem(std::move(third));
    EXPECT_EQ(completed, (std::vector<int>{1, 2, 3}));
}

class ServerConnectionTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in SetUp also keeps the test body from running.
        if (!ServerUsable())
            GTEST_SKIP() << "no Firebird server on 127.0.0.1:3050 (the CTest fixture starts one as root)";
    }
};

TEST_F(ServerConnectionTest, AHostNameGoesThroughTheServer)
{
    const QString path = FFiles.path() + QStringLiteral("/served.fdb");
    CreateTestDatabase(QString::fromLatin1(kServerHost) + QLatin1Char(':') + path);
    RunStatements(QString::fromLatin1(kServerHost) + QLatin1Char(':') + path,
                  {QStringLiteral("CREATE TABLE T (I INTEGER)")});
    // Set before the first use of the writer, which opens the configured database when it is
    // created.
    UseDatabase(path, QString::fromLatin1(kServerHost));
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    ASSERT_TRUE(writer.IsConnected()) << writer.GetErrorText().toStdString();
    writer.AddItem(std::make_unique<TTestWriter>(InsertRow(5)));
    // The second read sees the writer's row through its own attachment, a remote one.
    std::vector<int> seen;
    // Both queries give 1 when things are right. The second looks up its own attachment and finds
    // it only if the protocol is TCP; an embedded attachment has no remote protocol and would give
    // 0.
    for (const char* select : {"SELECT count(*) FROM T WHERE I = 5",
                               "SELECT count(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"
                               " AND MON$REMOTE_PROTOCOL STARTING WITH 'TCP'"}) {
        auto reader = std::make_unique<TTestReader>(QString::fromLatin1(select));
        reader->SetOnData([&seen](TDBQIReader& item, TIBSQL&) { seen.push_back(static_cast<TTestReader&>(item).Value); });
        writer.AddItem(std::move(reader));
    }
    // Items queued before the stop still run, and their callbacks have been served when
    // WaitForFinish returns, so seen can be read without a lock.
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));
}

TEST_F(ServerConnectionTest, AWrongPasswordIsRefusedWithTheServersMessage)
{
    const QString name = QString::fromLatin1(kServerHost) + QLatin1Char(':') + FFiles.path() + QStringLiteral("/probe.fdb");
    TIBDatabase database;
    database.DatabaseName = name;
    database.Params = {QStringLiteral("isc_dpb_user_name=KavrinV2"), QStringLiteral("isc_dpb_password=12345678")};
    try {
        database.Open();
        FAIL() << "opened with a wrong password";
    } catch (const EIBInterBaseError& e) {
        // The code tells a refused login from other failures to open, such as an absent file. This
        // lower class throws, where the connection below keeps the text.
        EXPECT_EQ(e.IBErrorCode(), isc_login);
        EXPECT_TRUE(e.Text().contains(QStringLiteral("password"))) << e.what();
    }
    EXPECT_FALSE(database.Connected());

    // The connection's own road: a file the server cannot find leaves its message.
    UseDatabase(FFiles.path() + QStringLiteral("/absent.fdb"), QString::fromLatin1(kServerHost));
    TDBConnection connection;
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(connection.ErrorText().contains(QStringLiteral("absent.fdb"))) << connection.ErrorText().toStdString();
}

}  // namespace

}  // namespace ovd
