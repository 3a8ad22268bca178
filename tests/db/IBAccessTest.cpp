#include "FirebirdTestEnv.h"

#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

namespace ovd {

namespace {

class IBAccessTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        FPath = NewDatabase();
        RunStatements(FPath, {QStringLiteral("CREATE TABLE Sample (I INTEGER, B BIGINT, F FLOAT, D DOUBLE PRECISION,"
                                             " C CHAR(15), V VARCHAR(256), T TIMESTAMP, M BLOB SUB_TYPE 1)")});
        FDatabase.DatabaseName = FPath;
        FDatabase.Params = {QStringLiteral("isc_dpb_user_name=KavrinV2"), QStringLiteral("isc_dpb_password=58203174")};
        FDatabase.Open();
        FTransaction.DefaultDatabase = &FDatabase;
        FTransaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("wait")};
        FSql.Database = &FDatabase;
        FSql.Transaction = &FTransaction;
    }

    int CountRows(const QString& where = QStringLiteral("1 = 1"))
    {
        TIBTransaction reader;
        reader.DefaultDatabase = &FDatabase;
        reader.Params = {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("wait")};
        TIBSQL sql;
        sql.Database = &FDatabase;
        sql.Transaction = &reader;
        reader.StartTransaction();
        sql.SetSQL(QStringLiteral("SELECT count(*) FROM Sample WHERE ") + where);
        sql.ExecQuery();
        const int count = sql.Fields(0).AsInteger();
        reader.Commit();
        return count;
    }

    QString FPath;
    TIBDatabase FDatabase;
    TIBTransaction FTransaction;
    TIBSQL FSql;
};

TEST_F(IBAccessTest, ValuesOfEveryTypeAndNullGoInAndComeBackOut)
{
    EXPECT_EQ(FDatabase.DBSQLDialect(), 3);
    const QString longText = QString(70000, QLatin1Char('x')) + QStringLiteral("é€");
    const TDateTime stamp = kUnixEpochDateTime + 0.5;  // 1970-01-01 12:00
    FTransaction.StartTransaction();
    FSql.SetSQL(QStringLiteral("INSERT INTO Sample VALUES (:I, :B, :F, :D, :C, :V, :T, :M)"));
    FSql.ParamByName(QStringLiteral("i")).SetAsInteger(-7);
    FSql.ParamByName(QStringLiteral("B")).SetAsInt64(1234567890123LL);
    FSql.ParamByName(QStringLiteral("F")).SetAsDouble(1.5);
    FSql.ParamByName(QStringLiteral("D")).SetAsDouble(2.25);
    FSql.ParamByName(QStringLiteral("C")).SetAsString(QStringLiteral("Ünit"));
    FSql.ParamByName(QStringLiteral("V")).SetAsString(QStringLiteral("Grüße € 'quoted'"));
    FSql.ParamByName(QStringLiteral("T")).SetAsDateTime(stamp);
    FSql.ParamByName(QStringLiteral("M")).SetAsString(longText);
    FSql.ExecQuery();
    // Unset parameters are NULL; set ones stay set until the text changes.
    FSql.SetSQL(QStringLiteral("INSERT INTO Sample (I, V) VALUES (:I, :V)"));
    FSql.ParamByName(QStringLiteral("I")).SetAsInteger(8);
    FSql.ExecQuery();
    FTransaction.Commit();

    FTransaction.StartTransaction();
    FSql.SetSQL(QStringLiteral("SELECT I, B, F, D, C, V, T, M, CAST(T AS DATE) AS DT FROM Sample ORDER BY I"));
    FSql.ExecQuery();
    ASSERT_FALSE(FSql.Eof());
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("i")).AsInteger(), -7);
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("B")).AsInt64(), 1234567890123LL);
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("F")).AsDouble(), 1.5);
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("D")).AsDouble(), 2.25);
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("C")).AsString(), QStringLiteral("Ünit           "));
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("Grüße € 'quoted'"));
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("T")).AsDateTime(), stamp);
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("M")).AsString(), longText);
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("DT")).AsDateTime(), kUnixEpochDateTime);
    FSql.Next();
    ASSERT_FALSE(FSql.Eof());
    EXPECT_EQ(FSql.Fields(0).AsInteger(), 8);
    for (const char* name : {"B", "F", "D", "C", "V", "T", "M"}) {
        EXPECT_TRUE(FSql.FieldByName(QString::fromLatin1(name)).IsNull()) << name;
    }
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("V")).AsString(), QString());
    FSql.Next();
    EXPECT_TRUE(FSql.Eof());
    FTransaction.Commit();
}

TEST_F(IBAccessTest, ANameStandingTwiceTakesOneValue)
{
    FTransaction.StartTransaction();
    FSql.SetSQL(QStringLiteral("INSERT INTO Sample (I, B, V) VALUES (:N, :N * 2, ':N is text') -- :Other"));
    FSql.ParamByName(QStringLiteral("N")).SetAsInteger(21);
    EXPECT_THROW(FSql.ParamByName(QStringLiteral("Other")), EIBClientError);
    FSql.ExecQuery();
    FTransaction.Commit();
    EXPECT_EQ(CountRows(QStringLiteral("I = 21 AND B = 42 AND V = ':N is text'")), 1);
}

TEST_F(IBAccessTest, RollbackDropsAndCommitRetainingKeepsTheWork)
{
    FTransaction.StartTransaction();
    FSql.SetSQL(QStringLiteral("INSERT INTO Sample (I) VALUES (:I)"));
    FSql.ParamByName(QStringLiteral("I")).SetAsInteger(1);
    FSql.ExecQuery();
    FTransaction.Rollback();
    EXPECT_EQ(CountRows(), 0);

    FTransaction.StartTransaction();
    FSql.ExecQuery();
    FTransaction.CommitRetaining();
    EXPECT_TRUE(FTransaction.InTransaction());
    EXPECT_EQ(CountRows(), 1);
    FSql.ParamByName(QStringLiteral("I")).SetAsInteger(2);
    FSql.ExecQuery();
    FTransaction.Rollback();
    EXPECT_EQ(CountRows(), 1);
}

TEST_F(IBAccessTest, ProcedureBodiesPassUntouchedWithParameterCheckingOff)
{
    FTransaction.StartTransaction();
    FSql.ParamCheck = false;
    FSql.SetSQL(QStringLiteral("CREATE PROCEDURE Twice (X INTEGER) RETURNS (Y INTEGER) AS\n"
                               "BEGIN\n  Y = :X * 2;\n  SUSPEND;\nEND"));
    FSql.ExecQuery();
    FTransaction.CommitRetaining();
    FSql.ParamCheck = true;
    FSql.SetSQL(QStringLiteral("SELECT Y FROM Twice(:X)"));
    FSql.ParamByName(QStringLiteral("X")).SetAsInteger(5);
    FSql.ExecQuery();
    EXPECT_EQ(FSql.FieldByName(QStringLiteral("Y")).AsInteger(), 10);
    FTransaction.Commit();
}

TEST_F(IBAccessTest, ServerErrorsCarryTheServersMessage)
{
    FTransaction.StartTransaction();
    FSql.SetSQL(QStringLiteral("SELECT * FROM NoSuchTable"));
    try {
        FSql.ExecQuery();
        FAIL() << "no error";
    } catch (const EIBInterBaseError& e) {
        EXPECT_TRUE(e.Text().contains(QStringLiteral("NOSUCHTABLE"))) << e.what();
    }
    FTransaction.Rollback();
    EXPECT_THROW(FTransaction.Commit(), EIBClientError);
    FTransaction.Params = {QStringLiteral("write"), QStringLiteral("sometimes")};
    EXPECT_THROW(FTransaction.StartTransaction(), EIBClientError);
}

TEST_F(IBAccessTest, ADialectOneDatabaseSaysSo)
{
    const QString path = NewDatabase(QStringLiteral("old.fdb"), 1);
    TIBDatabase old;
    old.DatabaseName = path;
    old.Params = FDatabase.Params;
    old.Open();
    EXPECT_EQ(old.DBSQLDialect(), 1);
}

}  // namespace

}  // namespace ovd
