#pragma once
// Databases for the db tests: files in a temporary directory, made by KavrinV2 so that the program's
// own user owns them, opened embedded or through the loopback server the CTest fixture starts.

#include "QtPrintTo.h"
#include "core/TempConfigDir.h"
#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace ovd {

constexpr const char* kTestUser = "KavrinV2";
constexpr const char* kTestPassword = "58203174";
constexpr const char* kServerHost = "127.0.0.1";

// True when a Firebird server listens on the loopback port.
bool ServerListening();

// Makes a database file of the given dialect (name: a path, or "host:path"); raises on failure.
void CreateTestDatabase(const QString& name, int dialect = 3);
// Copies a new, empty database of the dialect to the path; raises on failure. The engine takes a
// second or more to make one (it loads every character set's collations), so the file is made
// once for each build of the test programs, beside them, and copied.
void PlaceEmptyDatabase(const QString& path, int dialect = 3);

// A database opened as KavrinV2, a writing transaction on it (not started) and a statement on both.
struct TTestSession {
    explicit TTestSession(const QString& name);
    TIBDatabase Database;
    TIBTransaction Transaction;
    TIBSQL Sql;
};

// Runs statements, each committed, on the database as KavrinV2.
void RunStatements(const QString& name, const QStringList& statements);

// Feeds the script to isql-fb on the database (none: the script makes its own) and returns what it
// printed. The embedded engine lets only one process have a file open at a time.
QString RunIsqlScript(const QString& database, const QString& script, const QStringList& extra = {});
// Turns the database's forced writes off: each commit then leaves its pages to the system's cache
// instead of waiting for the disk. A test program that is killed keeps what it wrote; only a power
// loss would lose it, which no test meets.
void WriteAsynchronously(const QString& path);
// Turns them on again, as the installation makes its database (the benchmarks measure that one).
void WriteSynchronously(const QString& path);
// The installation's empty database made from its template script, as the installation makes it
// but with forced writes off (the cases commit thousands of times between them): made once for
// each build of the test programs and each version of the script, and copied.
void MakeTemplateDatabase(const QString& path);
// Copies kept to the path, kept made first by make (given the name to make it under) when it is
// not there yet; raises on failure.
void CopyKeptDatabase(const QString& kept, const QString& path, const std::function<void(const QString&)>& make);

// A test with its own configuration whose data-log file lies in a directory the server can use too.
class DbTest : public TempConfigDir {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new, empty database file (PlaceEmptyDatabase), path only.
    QString NewDatabase(const QString& fileName = QStringLiteral("test.fdb"), int dialect = 3);
    // Points the configuration at the file (and the server, when given).
    void UseDatabase(const QString& path, const QString& server = QString());
    // Skips the test when no server is listening or KavrinV2 cannot make databases on it.
    bool ServerUsable();

    QTemporaryDir FFiles;
};

}  // namespace ovd
