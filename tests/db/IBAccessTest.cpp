/*
 * Runs SQL on a real Firebird database through the access classes and checks what comes back:
 * values by column type, named parameters, kept statements, the ways a transaction ends, and
 * errors. Each case gets a new database file with one table, Sample, and a session whose
 * transaction and statement it drives by hand. The usual path is to start the transaction, set the
 * text, set the parameters by name, execute and commit, then to read the rows in a later
 * transaction or through CountRows. The text comes before its parameters, because setting it
 * starts them afresh.
 */
#include "FirebirdTestEnv.h"

#include "core/Exception.h"
#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <optional>

namespace ovd {

namespace {

// A write transaction of its own, begun, with a statement that keeps what it prepares, as a writer's.
struct TKeepingWriter {
    explicit TKeepingWriter(TIBDatabase& database)
    {
        Transaction.DefaultDatabase = &database;
        Transaction.Params = {QStringLiteral("write")};
        Sql.Database = &database;
        Sql.Transaction = &Transaction;
        // Set before the writer gets its first text, so that even the first statement it prepares
        // is kept.
        Sql.KeepPrepared = true;
        Transaction.StartTransaction();
    }
    // Declared before the statement, which points at it, so that the statement is destroyed first.
    TIBTransaction Transaction;
    TIBSQL Sql;
};

class IBAccessTest : public DbTest {
protected:
    // The table is made over a connection of its own before the session is built, so that the
    // case's first transaction already finds it.
    void SetUp() override
    {
        DbTest::SetUp();
        FPath = NewDatabase();
        RunStatements(FPath, {QStringLiteral("CREATE TABLE Sample (I INTEGER, B BIGINT, F FLOAT, D DOUBLE PRECISION,"
                                             " C CHAR(15), V VARCHAR(256), T TIMESTAMP, M BLOB SUB_TYPE 1)")});
        FSession = std::make_unique<TTestSession>(FPath);
    }

    // Counts in a transaction of its own on the same connection, so work the session has not
    // committed is left out, and the session's transaction may stay open meanwhile. The condition
    // is joined to the text as SQL; the default holds for each row.
    int CountRows(const QString& where = QStringLiteral("1 = 1"))
    {
        TIBTransaction reader;
        reader.DefaultDatabase = &Db();
        reader.Params = {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("wait")};
        TIBSQL sql;
        sql.Database = &Db();
        sql.Transaction = &reader;
        reader.StartTransaction();
        sql.SetSQL(QStringLiteral("SELECT count(*) FROM Sample WHERE ") + where);
        sql.ExecQuery();
        // count(*) answers with one row even for an empty table, so no Eof test is needed. The
        // value is taken before the commit ends the query.
        const int count = sql.Fields(0).AsInteger();
        reader.Commit();
        return count;
    }

    QString FPath;
    // Built in SetUp, once the path is known. It is destroyed before the base class's temporary
    // directory, so the database is let go before its file is removed.
    std::unique_ptr<TTestSession> FSession;
    TIBDatabase& Db() { return FSession->Database; }
    TIBTransaction& Tr() { return FSession->Transaction; }
    TIBSQL& Sql() { return FSession->Sql; }
};

TEST_F(IBAccessTest, ValuesOfEveryTypeAndNullGoInAndComeBackOut)
{
    EXPECT_EQ(Db().DBSQLDialect(), 3);
    // 70002 characters are more than the 65535 bytes one blob segment can hold, so the text has to
    // travel in pieces; the letters outside ASCII at its end show whether the last piece arrives
    // whole.
    const QString longText = QString(70000, QLatin1Char('x')) + QStringLiteral("é€");
    const TDateTime stamp = kUnixEpochDateTime + 0.5;  // 1970-01-01 12:00
    Tr().StartTransaction();
    Sql().SetSQL(QStringLiteral("INSERT INTO Sample VALUES (:I, :B, :F, :D, :C, :V, :T, :M)"));
    Sql().ParamByName(QStringLiteral("i")).SetAsInteger(-7);
    Sql().ParamByName(QStringLiteral("B")).SetAsInt64(1234567890123LL);
    // 1.5 and 2.25 have exact binary forms, so they can be compared for equality after passing
    // through FLOAT and DOUBLE PRECISION.
    Sql().ParamByName(QStringLiteral("F")).SetAsDouble(1.5);
    Sql().ParamByName(QStringLiteral("D")).SetAsDouble(2.25);
    Sql().ParamByName(QStringLiteral("C")).SetAsString(QStringLiteral("Ünit"));
    Sql().ParamByName(QStringLiteral("V")).SetAsString(QStringLiteral("Grüße € 'quoted'"));
    Sql().ParamByName(QStringLiteral("T")).SetAsDateTime(stamp);
    Sql().ParamByName(QStringLiteral("M")).SetAsString(longText);
    Sql().ExecQuery();
    // Unset parameters are NULL; set ones stay set until the text changes.
    Sql().SetSQL(QStringLiteral("INSERT INTO Sample (I, V) VALUES (:I, :V)"));
    Sql().ParamByName(QStringLiteral("I")).SetAsInteger(8);
    Sql().ExecQuery();
    Tr().Commit();

    Tr().StartTransaction();
    Sql().SetSQL(QStringLiteral("SELECT I, B, F, D, C, V, T, M, CAST(T AS DATE) AS DT FROM Sample ORDER BY I"));
    Sql().ExecQuery();
    ASSERT_FALSE(Sql().Eof());
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("i")).AsInteger(), -7);
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("B")).AsInt64(), 1234567890123LL);
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("F")).AsDouble(), 1.5);
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("D")).AsDouble(), 2.25);
    // A CHAR comes back at its full width: four letters and eleven blanks make fifteen.
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("C")).AsString(), QStringLiteral("Ünit           "));
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("Grüße € 'quoted'"));
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("T")).AsDateTime(), stamp);
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("M")).AsString(), longText);
    // The stamp was noon, so the cast to DATE drops the half day and leaves midnight.
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("DT")).AsDateTime(), kUnixEpochDateTime);
    Sql().Next();
    ASSERT_FALSE(Sql().Eof());
    EXPECT_EQ(Sql().Fields(0).AsInteger(), 8);
    for (const char* name : {"B", "F", "D", "C", "V", "T", "M"}) {
        EXPECT_TRUE(Sql().FieldByName(QString::fromLatin1(name)).IsNull()) << name;
    }
    // A null reads as an empty string; only IsNull tells the two apart.
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("V")).AsString(), QString());
    Sql().Next();
    EXPECT_TRUE(Sql().Eof());
    Tr().Commit();
}

// Whole numbers stored as text (the event logs' type codes) read as the text's number, blanks
// around it ignored; a text that is no whole number is refused, in a CHAR and a VARCHAR alike.
TEST_F(IBAccessTest, TextsReadAsWholeNumbersAsTheirTrimmedTextReads)
{
    // The two columns can differ for one entry. The twenty-digit number is too large for 64 bits
    // and is refused in V, while C holds only its first fifteen digits, 123456789012345, which
    // read as a number.
    const QStringList texts{QStringLiteral("5"),      QStringLiteral(" 42 "),  QStringLiteral("-7"),
                            QStringLiteral("007"),    QStringLiteral("+3"),    QStringLiteral("\t9\r\n"),
                            QStringLiteral("-0"),     QStringLiteral("999999999999999999"),
                            QStringLiteral("-123456789012345678"), QStringLiteral("1234567890123456789"),
                            QStringLiteral("12345678901234567890"), QString(), QStringLiteral("  "),
                            QStringLiteral("-"),      QStringLiteral("1 2"),   QStringLiteral("1e3"),
                            QStringLiteral("0x10"),   QStringLiteral("\u00a012\u00a0"), QStringLiteral("4\u20ac")};
    Tr().StartTransaction();
    Sql().SetSQL(QStringLiteral("INSERT INTO Sample (I, C, V) VALUES (:I, :C, :V)"));
    for (int i = 0; i < texts.size(); ++i) {
        Sql().ParamByName(QStringLiteral("I")).SetAsInteger(i);
        // CHAR(15) holds the first fifteen.
        Sql().ParamByName(QStringLiteral("C")).SetAsString(texts[i].left(15));
        Sql().ParamByName(QStringLiteral("V")).SetAsString(texts[i]);
        Sql().ExecQuery();
    }
    Tr().Commit();

    Tr().StartTransaction();
    Sql().SetSQL(QStringLiteral("SELECT C, V FROM Sample ORDER BY I"));
    Sql().ExecQuery();
    for (int i = 0; i < texts.size(); ++i, Sql().Next()) {
        ASSERT_FALSE(Sql().Eof());
        for (int column = 0; column < 2; ++column) {
            const TIBField field = Sql().Fields(column);
            // A null reads as 0 without an error, whereas an empty or blank text is refused.
            if (field.IsNull()) {
                EXPECT_EQ(field.AsInt64(), 0) << i << " " << column;
                continue;
            }
            bool ok = false;
            // Qt's conversion of the trimmed text sets the expected answer: 007 gives 7, 1e3 and
            // 0x10 fail in base ten, and the no-break spaces around 12 are trimmed like blanks.
            const qint64 number = field.AsString().trimmed().toLongLong(&ok);
            if (ok) {
                EXPECT_EQ(field.AsInt64(), number) << i << " " << column;
                // A number too large for an int is narrowed as a plain cast narrows it, with no
                // error; eighteen nines are such a case.
                EXPECT_EQ(field.AsInteger(), static_cast<int>(number)) << i << " " << column;
            } else {
                EXPECT_THROW(field.AsInt64(), EConvertError) << i << " " << column;
            }
        }
    }
    Tr().Commit();
}

TEST_F(IBAccessTest, ANameStandingTwiceTakesOneValue)
{
    Tr().StartTransaction();
    Sql().SetSQL(QStringLiteral("INSERT INTO Sample (I, B, V) VALUES (:N, :N * 2, ':N is text') -- :Other"));
    Sql().ParamByName(QStringLiteral("N")).SetAsInteger(21);
    // :Other stands in a comment, so it is no parameter, and asking for it raises.
    EXPECT_THROW(Sql().ParamByName(QStringLiteral("Other")), EIBClientError);
    Sql().ExecQuery();
    Tr().Commit();
    EXPECT_EQ(CountRows(QStringLiteral("I = 21 AND B = 42 AND V = ':N is text'")), 1);
}

TEST_F(IBAccessTest, RollbackDropsAndCommitRetainingKeepsTheWork)
{
    Tr().StartTransaction();
    Sql().SetSQL(QStringLiteral("INSERT INTO Sample (I) VALUES (:I)"));
    Sql().ParamByName(QStringLiteral("I")).SetAsInteger(1);
    Sql().ExecQuery();
    Tr().Rollback();
    EXPECT_EQ(CountRows(), 0);

    Tr().StartTransaction();
    // Neither text nor value is set again: both outlive the rollback, so this inserts 1 once more.
    Sql().ExecQuery();
    // Makes row 1 lasting but leaves the transaction active. Row 2 then goes into the same
    // transaction, and the rollback takes away that row alone, leaving a count of 1.
    Tr().CommitRetaining();
    EXPECT_TRUE(Tr().InTransaction());
    EXPECT_EQ(CountRows(), 1);
    Sql().ParamByName(QStringLiteral("I")).SetAsInteger(2);
    Sql().ExecQuery();
    Tr().Rollback();
    EXPECT_EQ(CountRows(), 1);
}

// A kept statement serves the next statement of its text in later transactions, and closing the
// database lets it go, so that its table can be dropped.
TEST_F(IBAccessTest, AKeptStatementServesLaterTransactionsUntilTheDatabaseCloses)
{
    // Each round has a new transaction and a new statement object; only the database and the text
    // stay the same, so whatever is reused must be kept by the database.
    for (int i = 1; i <= 3; ++i) {
        TKeepingWriter writer(Db());
        writer.Sql.SetSQL(QStringLiteral("INSERT INTO Sample (I) VALUES (:I)"));
        writer.Sql.ParamByName(QStringLiteral("I")).SetAsInteger(i);
        writer.Sql.ExecQuery();
        // Lets go of the statement while its transaction is still active, before the commit.
        writer.Sql.FreeHandle();
        writer.Transaction.Commit();
    }
    EXPECT_EQ(CountRows(QStringLiteral("I IN (1, 2, 3)")), 3);
    // The drop goes over another connection, which a statement still held on the table would
    // block. No check follows, as the drop going through is the result wanted.
    Db().Close();
    RunStatements(FPath, {QStringLiteral("DROP TABLE Sample")});
}

// An event's insert answering with its row and its detail row's insert take turns on one statement,
// transaction after transaction, as the event-log writers' do: a kept statement comes back with the
// layouts read of it, and each row goes in and each answer comes out as its own, also when a text is
// longer than the one the kept input layout was made for.
TEST_F(IBAccessTest, KeptStatementsTakingTurnsWriteAndAnswerEachRowAsItsOwn)
{
    // The longest text stands in the middle, so the kept layout must first make room for more and
    // then serve a shorter text with nothing left over.
    const QString texts[] = {QStringLiteral("x"), QStringLiteral("a longer text"), QStringLiteral("y")};
    QStringList answered;
    for (int t = 0; t < 3; ++t) {
        TKeepingWriter writer(Db());
        TIBSQL& sql = writer.Sql;
        for (int row = 0; row < 2; ++row) {
            // Gives 0, 1, 10, 11, 20 and 21, so each row's answer, I * 2, differs from the others.
            const int i = t * 10 + row;
            sql.SetSQL(QStringLiteral("INSERT INTO Sample (I, V) VALUES (:I, :V) RETURNING I * 2, V"));
            sql.ParamByName(QStringLiteral("I")).SetAsInteger(i);
            sql.ParamByName(QStringLiteral("V")).SetAsString(texts[t] + QString::number(row));
            sql.ExecQuery();
            // The answer is read before the next SetSQL puts another statement in its place.
            answered << QStringLiteral("%1 %2").arg(sql.Fields(0).AsInteger()).arg(sql.Fields(1).AsString());
            sql.SetSQL(QStringLiteral("INSERT INTO Sample (B, C) VALUES (:B, :C)"));
            sql.ParamByName(QStringLiteral("B")).SetAsInt64(i);
            sql.ParamByName(QStringLiteral("C")).SetAsString(texts[t]);
            sql.ExecQuery();
        }
        sql.FreeHandle();
        writer.Transaction.Commit();
    }
    EXPECT_EQ(answered, QStringList({QStringLiteral("0 x0"), QStringLiteral("2 x1"),
                                     QStringLiteral("20 a longer text0"), QStringLiteral("22 a longer text1"),
                                     QStringLiteral("40 y0"), QStringLiteral("42 y1")}));
    // Three writers ran each text twice, yet one statement is kept for each of the two texts.
    EXPECT_EQ(Db().KeptStatementCount(), 2u);
    Tr().StartTransaction();
    // The detail rows alone have B set, which separates them from the event rows; TRIM takes off
    // the CHAR padding.
    Sql().SetSQL(QStringLiteral("SELECT B, TRIM(C) FROM Sample WHERE B IS NOT NULL ORDER BY B"));
    Sql().ExecQuery();
    QStringList details;
    for (; !Sql().Eof(); Sql().Next())
        details << QStringLiteral("%1 %2").arg(Sql().Fields(0).AsInt64()).arg(Sql().Fields(1).AsString());
    Tr().Commit();
    EXPECT_EQ(details, QStringList({QStringLiteral("0 x"), QStringLiteral("1 x"), QStringLiteral("10 a longer text"),
                                    QStringLiteral("11 a longer text"), QStringLiteral("20 y"),
                                    QStringLiteral("21 y")}));
    EXPECT_EQ(CountRows(QStringLiteral("I IS NOT NULL")), 6);
}

// A writer setting its kept statement's one text for every row: each row takes its own values,
// those it leaves unset are NULL, and a longer text or a value of another kind than the row
// before it goes in whole.
TEST_F(IBAccessTest, TheSameKeptTextRowAfterRowTakesEachRowsOwnValues)
{
    struct TRow {
        // An empty optional means that the parameter is not set at all, which differs from setting
        // an empty string: row 4 must read as null and row 5 as empty.
        std::optional<int> I;
        std::optional<QString> V;
    };
    const std::vector<TRow> rows{{1, QStringLiteral("a")},
                                 {2, QStringLiteral("a much longer text than the first")},
                                 {std::nullopt, QStringLiteral("b")},
                                 {4, std::nullopt},
                                 {5, QStringLiteral("")}};
    Sql().KeepPrepared = true;
    Tr().StartTransaction();
    for (const TRow& row : rows) {
        Sql().SetSQL(QStringLiteral("INSERT INTO Sample (I, V) VALUES (:I, :V)"));
        if (row.I)
            Sql().ParamByName(QStringLiteral("I")).SetAsInteger(*row.I);
        if (row.V)
            Sql().ParamByName(QStringLiteral("V")).SetAsString(*row.V);
        Sql().ExecQuery();
    }
    // A double where the rows before had an integer.
    Sql().SetSQL(QStringLiteral("INSERT INTO Sample (I, V) VALUES (:I, :V)"));
    Sql().ParamByName(QStringLiteral("I")).SetAsDouble(6);
    Sql().ExecQuery();
    Tr().Commit();

    Tr().StartTransaction();
    Sql().SetSQL(QStringLiteral("SELECT COALESCE(I, -1), COALESCE(V, 'null') FROM Sample ORDER BY 1"));
    Sql().ExecQuery();
    QStringList read;
    for (; !Sql().Eof(); Sql().Next())
        read << QStringLiteral("%1 %2").arg(Sql().Fields(0).AsInteger()).arg(Sql().Fields(1).AsString());
    Tr().Commit();
    EXPECT_EQ(read, QStringList({QStringLiteral("-1 b"), QStringLiteral("1 a"),
                                 QStringLiteral("2 a much longer text than the first"), QStringLiteral("4 null"),
                                 QStringLiteral("5 "), QStringLiteral("6 null")}));
}

TEST_F(IBAccessTest, ProcedureBodiesPassUntouchedWithParameterCheckingOff)
{
    Tr().StartTransaction();
    // Turned off before the text is set: the :X in the body is the procedure's own variable and
    // must reach the server as written.
    Sql().ParamCheck = false;
    Sql().SetSQL(QStringLiteral("CREATE PROCEDURE Twice (X INTEGER) RETURNS (Y INTEGER) AS\n"
                               "BEGIN\n  Y = :X * 2;\n  SUSPEND;\nEND"));
    Sql().ExecQuery();
    // The new procedure has to be committed before it can be called; retaining keeps the
    // transaction open for the select.
    Tr().CommitRetaining();
    Sql().ParamCheck = true;
    Sql().SetSQL(QStringLiteral("SELECT Y FROM Twice(:X)"));
    Sql().ParamByName(QStringLiteral("X")).SetAsInteger(5);
    Sql().ExecQuery();
    EXPECT_EQ(Sql().FieldByName(QStringLiteral("Y")).AsInteger(), 10);
    Tr().Commit();
}

TEST_F(IBAccessTest, ServerErrorsCarryTheServersMessage)
{
    Tr().StartTransaction();
    // Stands outside the try block, as the error is expected from executing the statement and not
    // from setting its text.
    Sql().SetSQL(QStringLiteral("SELECT * FROM NoSuchTable"));
    try {
        Sql().ExecQuery();
        FAIL() << "no error";
    } catch (const EIBInterBaseError& e) {
        // The server folds unquoted names to upper case, so its message has the name in capitals.
        EXPECT_TRUE(e.Text().contains(QStringLiteral("NOSUCHTABLE"))) << e.what();
    }
    Tr().Rollback();
    // After the rollback no transaction is active, so the commit is refused with the client's own
    // error type, not the server's.
    EXPECT_THROW(Tr().Commit(), EIBClientError);
    // An unknown word is accepted when assigned and refused only when the transaction starts.
    Tr().Params = {QStringLiteral("write"), QStringLiteral("sometimes")};
    EXPECT_THROW(Tr().StartTransaction(), EIBClientError);
}

TEST_F(IBAccessTest, ADialectOneDatabaseSaysSo)
{
    const QString path = NewDatabase(QStringLiteral("old.fdb"), 1);
    TIBDatabase old;
    old.DatabaseName = path;
    // Only the file differs from the session's connection, so the 1 must come from the database
    // itself.
    old.Params = Db().Params;
    old.Open();
    EXPECT_EQ(old.DBSQLDialect(), 1);
}

}  // namespace

}  // namespace ovd
