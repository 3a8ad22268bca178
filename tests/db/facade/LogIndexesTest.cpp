// The log uploaders' queries on an upgraded copy of the installed database, with rows put in by SQL:
// which record numbers of a range are stored, and the stored numbers around a time.

#include "EventLogFixture.h"
#include "db/DBQIFindLogIndexesByTimeStamps.h"
#include "db/DBQIGetMissingLogIndexes.h"
#include "db/DataLogWriterQI.h"
#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/RpsColumnQI.h"

namespace ovd::test {
namespace {

// The item's query run directly on a session of the test.
class TProbedMissingIndexes : public TDBQIGetMissingEventlogIndexes {
public:
    using TDBQIGetMissingEventlogIndexes::DoQuery;
    using TDBQIGetMissingEventlogIndexes::TDBQIGetMissingEventlogIndexes;
};

class TProbedMissingDataIndexes : public TDBQIGetMissingDatalogIndexes {
public:
    using TDBQIGetMissingDatalogIndexes::DoQuery;
    using TDBQIGetMissingDatalogIndexes::TDBQIGetMissingDatalogIndexes;
};

// Made public here so that the test can give the writer its own session's statement: one
// connection then serves the queries and writers, and its kept statements can be counted.
class TProbedDataLogWriter : public TDataLogWriterQI {
public:
    using TDataLogWriterQI::DoQuery;
    using TDataLogWriterQI::TDataLogWriterQI;
};

// The log tests share these rows and run through pointers to the facade's methods, so both logs
// must meet the same expectations.
class LogIndexesTest : public EventLogTest {
protected:
    // Rows of device 105 (and one of 106) in both logs: numbers 3, 5 and 6 an hour apart from 10:00,
    // a row whose number was cleared, and a local row.
    void InsertRows()
    {
        QStringList statements;
        for (const char* table : {"EventLog", "DataLog"}) {
            const QString columns = QLatin1String(table) == QLatin1String("EventLog") ? QStringLiteral("EventTypeID, ")
                                                                                     : QStringLiteral("DataSourceID, ");
            // The first call of arg fills %1 and %2 together, which leaves %3, %4 and %5. The
            // later calls each fill the lowest marker left, so they must come in the order device,
            // record number, time.
            const QString insert = QStringLiteral("INSERT INTO %1 (RpsID, %2RecordNumber, theTimeStamp) VALUES (%3, 2, %4, '%5')")
                                       .arg(QLatin1String(table), columns);
            // The rows beside 3, 5 and 6 are placed to be caught if a query takes too much. Number
            // 4 of device 106 falls in the gap of device 105. The row with -1 at 09:30 comes
            // before number 3, and the one with -3 at 12:30 comes after number 6, so each would be
            // the nearest row if negative numbers counted.
            statements << insert.arg(105).arg(3).arg("2026-04-01 10:00:00") << insert.arg(105).arg(5).arg("2026-04-01 11:00:00")
                       << insert.arg(105).arg(6).arg("2026-04-01 12:00:00") << insert.arg(105).arg(-3).arg("2026-04-01 12:30:00")
                       << insert.arg(105).arg(-1).arg("2026-04-01 09:30:00") << insert.arg(106).arg(4).arg("2026-04-01 10:30:00");
        }
        RunStatements(FPath, statements);
    }
    // Gives the item's numbers in their own order, with a star where a row was found: 2 absent and
    // 3 stored reads "2 3*".
    static QString Marks(const TDBQIGetMissingLogIndexes& item)
    {
        QStringList marks;
        for (const TLogIndexObject& index : item.Indexes)
            marks << QStringLiteral("%1%2").arg(index.RecordNumber).arg(index.InDatabase ? "*" : "");
        return marks.join(QLatin1Char(' '));
    }
};

TEST_F(LogIndexesTest, TheMissingIndexesOfARangeAreMarkedWhereTheDeviceHasTheRow)
{
    InsertRows();
    using TOperation = int (TDBQueuer::*)(int, int, TDBQIErrorEvent, TDBQIDataEvent, int);
    for (TOperation operation : {&TDBQueuer::GetMissingEventLogIndexes, &TDBQueuer::GetMissingDataLogIndexes}) {
        struct {
            int First, Last;
            // Number 4 stays unmarked in 2..7 because it belongs to device 106. The range 5..4
            // holds no number, so its answer is an empty text.
            QString Marks;
        } const cases[] = {{2, 7, "2 3* 4 5* 6* 7"}, {6, 6, "6*"}, {7, 26, "7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26"}, {5, 4, ""}};
        for (const auto& c : cases) {
            // Differs from all expected texts, the empty one too, so an answer that never arrives
            // fails the check.
            QString marks = QStringLiteral("none");
            const int handle = (GetDBQueuer().*operation)(
                105, c.First, [](TDBQIReader&, const QString& text) { ADD_FAILURE() << text.toStdString(); },
                [&marks](TDBQIReader& item, TIBSQL&) { marks = Marks(dynamic_cast<TDBQIGetMissingLogIndexes&>(item)); },
                c.Last);
            EXPECT_GT(handle, 0);
            // The call returns just a handle and the lambda writes to a local of this loop, so the
            // answer must be in before the text is compared or goes out of scope.
            WaitForWriter();
            EXPECT_EQ(marks, c.Marks) << c.First << ".." << c.Last;
        }
    }
}

// The upload's queries and writers run once per record or batch: items of any device and number
// take the statements their texts keep prepared on the connection instead of preparing anew.
TEST_F(LogIndexesTest, UploadQueriesAndWritersReuseTheStatementsKeptOnTheirConnection)
{
    TTestSession session(FPath);
    session.Transaction.StartTransaction();
    TDataLogValues values;
    values.fill(1.5f);
    const TDateTime time = EncodeDate(2026, 4, 2);
    auto upload = [&](int rpsId, int number) {
        // The last number comes before the first in this constructor: number 3 asks for 3 to 22.
        TProbedMissingIndexes(rpsId, number + 19, number).DoQuery(session.Sql);
        TProbedMissingDataIndexes(rpsId, number + 19, number).DoQuery(session.Sql);
        // Nothing here puts a row in the event log, so the answer stays false for all three
        // uploads.
        EXPECT_FALSE(HasUploadedRecord(session.Sql, QStringLiteral("Eventlog"), rpsId, number, time));
        TProbedDataLogWriter(rpsId, true, number, QString(), 2, values, time).DoQuery(session.Sql);
        TLatestEventlogNumberWriterQI(rpsId, number).DoQuery(session.Sql);
    };
    upload(105, 3);
    const std::size_t kept = session.Database.KeptStatementCount();
    // Five items have run, each with a text of its own. A device or record number written into a
    // text instead of passed as a parameter would make the count grow in the next two uploads.
    EXPECT_GE(kept, 5u);
    upload(106, 40);
    upload(105, 41);
    EXPECT_EQ(session.Database.KeptStatementCount(), kept);
    // Rows is not given this session, so the rows are committed before it reads them.
    session.Transaction.Commit();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, RecordNumber, ACVoltage FROM DataLog ORDER BY RecordNumber")),
              (QStringList{"105|3|1.5", "106|40|1.5", "105|41|1.5"}));
}

TEST_F(LogIndexesTest, ACancelledQueryStopsMarking)
{
    InsertRows();
    TTestSession session(FPath);
    session.Transaction.StartTransaction();
    TProbedMissingIndexes item(105, 7, 2);
    // Set before the query runs: the item still lists the whole range 2 to 7, but 3, 5 and 6 get
    // no star although they are stored.
    item.Cancelled = true;
    item.DoQuery(session.Sql);
    EXPECT_EQ(Marks(item), QStringLiteral("2 3 4 5 6 7"));
    session.Transaction.Commit();
}

TEST_F(LogIndexesTest, TheStoredNumbersJustBeforeAndAfterATime)
{
    InsertRows();
    using TOperation = int (TDBQueuer::*)(int, TDBQIErrorEvent, TDBQIDataEvent, TDateTime);
    for (TOperation operation : {&TDBQueuer::FindEventLogIndexesByTimeStamps, &TDBQueuer::FindDataLogIndexesByTimeStamps}) {
        struct {
            TDateTime Time;
            int Before, After;
        } const cases[] = {
            {EncodeDate(2026, 4, 1) + EncodeTime(10, 30, 0), 3, 5},
            // A row at the time itself is neither before nor after it.
            {EncodeDate(2026, 4, 1) + EncodeTime(11, 0, 0), 3, 6},
            // Rows without a device's number never count.
            {EncodeDate(2026, 4, 1) + EncodeTime(9, 0, 0), -1, 3},
            {EncodeDate(2026, 4, 1) + EncodeTime(13, 0, 0), 6, -1},
        };
        for (const auto& c : cases) {
            // The query answers -1 where it finds no row, so -2 shows that no answer came.
            int before = -2;
            int after = -2;
            (GetDBQueuer().*operation)(
                105, [](TDBQIReader&, const QString& text) { ADD_FAILURE() << text.toStdString(); },
                [&](TDBQIReader& item, TIBSQL&) {
                    // Both logs' items are reached through this one base; a cast of a reference
                    // throws if the item is of another type.
                    auto& found = dynamic_cast<TDBQIFindLogIndexesByTimeStamps&>(item);
                    before = found.BeforeNumber;
                    after = found.AfterNumber;
                },
                c.Time);
            WaitForWriter();
            EXPECT_EQ(before, c.Before) << c.Time;
            EXPECT_EQ(after, c.After) << c.Time;
        }
    }
}

}  // namespace
}  // namespace ovd::test
