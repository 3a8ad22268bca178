// The data-log query and the five Morra log queries over the upgraded database: the layout and SQL
// per device, the rows as read (NULLs, markers, texts by precision and temperature scale), new rows
// above the highest id, the exports' device line and layout, and the notes that reach only the
// data-log rows.

#include "DataLogTestBase.h"
#include "views/DataLogQuery.h"
#include "views/DataQueryManager.h"
#include "views/MorraDataQuery.h"

#include <QFile>
#include <cmath>

namespace ovd::test {
namespace {

// Makes queries on the form's database handle and looks into their rows and exports. The helpers
// set the device, the filter and the sort but read nothing; a test adds its rows first and then
// calls Read.
class DataLogQueryTest : public DataLogTestBase {
protected:
    std::unique_ptr<TDataLogQuery> DataLog(int rpsId)
    {
        auto query = std::make_unique<TDataLogQuery>(Form.Handle.Get());
        query->SetRpsId(rpsId);
        query->SetDefaultSort();
        return query;
    }
    // Tests pass 0 for a string or bloc they do not pick. The counts describe a battery of 2
    // strings with 12 blocs each, and the bloc count decides how many bloc columns the string
    // analogue query shows.
    template <class TQuery>
    std::unique_ptr<TQuery> Morra(int stringNumber, int blocNumber)
    {
        auto query = std::make_unique<TQuery>(Form.Handle.Get());
        query->RpsId = kMorraId;
        query->SetStringBlocFilter(
            {.StringNumber = stringNumber, .BlocNumber = blocNumber, .StringCount = 2, .BlocCount = 12});
        query->SetDefaultSort();
        return query;
    }
    // The row of the query whose column shows text; data-log rows are kept as objects.
    static const TDataRecord* RowWith(const TDataQuery& query, int column, const QString& text)
    {
        // The first match wins, so the text has to be unique among the shown rows for the result
        // to be certain. The pointer refers to the query's own row and passes no ownership.
        for (const TRowRef& row : query.ShownRows())
            if (row->GetFieldText(column) == text)
                return &*row;
        // Records a failure without ending the test, so callers have to check for null before they
        // use the row.
        ADD_FAILURE() << "no row with " << text.toStdString() << " in column " << column;
        return nullptr;
    }
    // Each call uses the same file name, so the lines have to be taken before the next export. A
    // file that ends with a line break gives an empty last entry, which is why callers that want
    // the final line remove the empty ones.
    QStringList Export(TDataQuery& query)
    {
        const QString name = FFiles.path() + QStringLiteral("/export.csv");
        query.ExportAll(name);
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    }
};

TEST_F(DataLogQueryTest, TheDeviceChoosesTheLayoutAndTheSqlNamesIt)
{
    // Each device gets its own layout: kind 10 has column 22 but neither 23 nor 24, kind 8 has
    // both 23 and 24, and kind 9 has 23 alone.
    struct TCase {
        int RpsId;
        int Kind;
        bool Capacity;
        bool AhAndAux;
        bool Ah;
    } cases[] = {
        {kFyrnaId, 10, true, false, false},
        {105, 8, false, true, true},
        {kNoAuxId, 9, false, false, true},
    };
    for (const TCase& c : cases) {
        const auto query = DataLog(c.RpsId);
        query->CreateColumns();
        EXPECT_EQ(query->QueryKind, c.Kind) << c.RpsId;
        const QList<int> columns = Columns(*query);
        EXPECT_EQ(columns.contains(22), c.Capacity) << c.RpsId;
        EXPECT_EQ(columns.contains(24), c.AhAndAux) << c.RpsId;
        EXPECT_EQ(columns.contains(23), c.Ah) << c.RpsId;
        EXPECT_EQ(query->Model().columnCount(), columns.size());
        EXPECT_EQ(query->GetRefreshSql(), QStringLiteral("SELECT * FROM DataLogRecords(%1, 0, :gt, :lt )").arg(c.RpsId));
        // arg() fills only %1, so %d stays in the text as a placeholder where the refresh SQL has
        // a fixed 0.
        EXPECT_EQ(query->GetUpdateSql(), QStringLiteral("SELECT * FROM DataLogRecords(%1, %d, :gt, :lt )").arg(c.RpsId));
    }
    // A device changed under a query with columns takes the other layout's columns.
    const auto query = DataLog(kFyrnaId);
    query->CreateColumns();
    // CreateColumns is not called again: setting the device has to replace the existing columns by
    // itself.
    query->SetRpsId(105);
    EXPECT_EQ(query->Model().columnCount(), 12);
    EXPECT_EQ(query->Title, QStringLiteral("Datalog"));
}

TEST_F(DataLogQueryTest, RowsShowTheirValuesByPrecisionAndScaleAndNullsAsNotAvailable)
{
    // The eight values fill columns 17 to 24 in order, so 230.4 belongs to column 17 and 30.0 to
    // column 24.
    AddLocal(105, {230.4f, 54.25f, 12.5f, -3.2f, 25.0f, 80.0f, 10.5f, 30.0f});
    AddRemote(105, {229.0f, 53.5f, 11.0f, 2.0f, 24.0f, 79.0f, 9.5f, 31.0f}, 17);
    // Belongs to another device and must stay out of the result, which is why two rows are
    // expected below.
    AddLocal(106, {1, 2, 3, 4, 5, 6, 7, 8});
    // The rows have to be in the database before the statement below can change them.
    WaitForWriter();
    // Record number 17 serves only to find the remote row. The statement clears it as well, which
    // works because WHERE is decided on the old values.
    RunStatements(FPath, {QStringLiteral("UPDATE DataLog SET AuxTemp = NULL, RecordNumber = NULL, ACVoltage = NULL "
                                         "WHERE RecordNumber = 17")});
    const auto query = DataLog(105);
    Read(*query);
    ASSERT_EQ(query->VisibleCount(), 2);

    const auto* local = dynamic_cast<const TDataLogRec*>(RowWith(*query, 39, QStringLiteral("Local")));
    const auto* remote = dynamic_cast<const TDataLogRec*>(RowWith(*query, 39, QStringLiteral("Remote")));
    // Null here means either that no row had the text or that the row is of another class.
    ASSERT_TRUE(local && remote);
    // 230.4 loses its decimals in column 17, while column 18 keeps two. Column 56 has no record
    // number for a local row, 42 has no note yet, and 99 is no column of the row, which gives an
    // empty text instead of N/A.
    const std::pair<int, QString> localTexts[] = {{17, "230"}, {18, "54.25"}, {19, "12.5"}, {20, "-3.2"},
                                                  {21, "25"},  {23, "10.5"},  {24, "30"},   {56, "N/A"},
                                                  {42, ""},    {99, ""}};
    for (const auto& [column, text] : localTexts)
        EXPECT_EQ(local->GetFieldText(column), text) << column;
    EXPECT_EQ(remote->GetFieldText(17), QStringLiteral("N/A"));
    EXPECT_EQ(remote->GetFieldText(24), QStringLiteral("N/A"));
    EXPECT_EQ(remote->GetFieldText(56), QStringLiteral("N/A"));
    EXPECT_EQ(remote->GetFieldText(18), QStringLiteral("53.50"));
    EXPECT_FALSE(remote->IsAvailable(TDataLogRec::dvAcVoltage));
    EXPECT_FALSE(remote->IsAvailable(TDataLogRec::dvAuxTemperature));
    EXPECT_TRUE(remote->IsAvailable(TDataLogRec::dvBusVoltage));
    // As a number a NULL becomes kUnavailable, so sorting has a definite value to work with. A
    // NULL record number becomes -2.
    EXPECT_EQ(remote->GetFieldFloat(17), TDataLogRec::kUnavailable);
    EXPECT_EQ(remote->RecordNumber, -2);

    // Integers, ordinals, floats and the storage table.
    EXPECT_EQ(local->GetFieldInteger(39), 1);
    EXPECT_EQ(remote->GetFieldInteger(39), 2);
    EXPECT_EQ(remote->GetFieldInteger(56), -2);
    EXPECT_LT(local->GetSortOrdinal(39), remote->GetSortOrdinal(39));
    EXPECT_DOUBLE_EQ(local->GetFieldFloat(18), 54.25);
    EXPECT_DOUBLE_EQ(local->GetFieldFloat(1), local->TimeStamp);
    EXPECT_EQ(local->GetStorageTable(), 1);
    EXPECT_EQ(local->GetNoteKey(), local->DataId);
    EXPECT_EQ(local->MonitorType, TMonitorType::Abrin);

    // The unavailable value sorts first; temperatures follow the display scale.
    query->SortByColumn(17, 0);
    // Compares addresses, not values: sorting reorders the rows but keeps their objects, so the
    // pointers taken above can still be used below.
    EXPECT_EQ(&*query->VisibleRow(0), remote);
    // Nothing is read again after this change, so the conversion happens when the text is made: 25
    // * 9 / 5 + 32 = 77, and 30 gives 86.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    EXPECT_EQ(local->GetFieldText(21), QStringLiteral("77"));
    EXPECT_EQ(local->GetFieldText(24), QStringLiteral("86"));
    // The header says which scale the numbers are in.
    QStringList headers;
    for (int s = 0; s < query->Model().columnCount(); ++s)
        headers << query->Model().headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_TRUE(headers.contains(QString::fromUtf8("Battery Temperature (\u00B0F)"))) << headers.join(u'|').toStdString();
    EXPECT_TRUE(headers.contains(QString::fromUtf8("Auxilary Temperature (\u00B0F)"))) << headers.join(u'|').toStdString();

    // A clone carries every value.
    const std::unique_ptr<TDataRecord> copy = remote->Clone();
    // Columns 17, 24 and 56 are the ones with NULL, so the copy has to carry what is unavailable
    // as well as the values.
    for (int column : {1, 17, 18, 24, 39, 56})
        EXPECT_EQ(copy->GetFieldText(column), remote->GetFieldText(column)) << column;
}

TEST_F(DataLogQueryTest, NewRowsAreReadAboveTheHighestIdSeen)
{
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8});
    WaitForWriter();
    const auto query = DataLog(105);
    Read(*query);
    ASSERT_EQ(query->VisibleCount(), 1);
    const int first = dynamic_cast<const TDataLogRec&>(*query->VisibleRow(0)).DataId;
    // The highest id seen is the lower bound for the next fetch, so it must already match the only
    // row read.
    EXPECT_EQ(query->HighestId.load(), first);

    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8}, 0.001);
    // A new row of another device must not appear, although it is added after the one that should.
    AddLocal(106, {1, 2, 3, 4, 5, 6, 7, 8}, 0.001);
    WaitForWriter();
    query->FetchNewRecords();
    // The fetch finishes in the background. Waiting for PendingCount shows that it has ended, and
    // the posted events then have to be delivered before the rows are counted.
    ASSERT_TRUE(WaitFor([&] { return query->PendingCount == 0; }));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(query->VisibleCount(), 2);
    EXPECT_GT(query->HighestId.load(), first);
    // The fetch adds to the rows already held and does not replace them.
    EXPECT_EQ(query->HeldCount(), 2u);
}

TEST_F(DataLogQueryTest, TheExportEndsWithTheDeviceOrAnUnknownOne)
{
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8});
    WaitForWriter();
    const auto query = DataLog(105);
    Read(*query);
    QStringList lines = Export(*query);
    // Blank lines are removed so that last() is the device line whatever line breaks end the file.
    lines.removeAll(QString());
    EXPECT_EQ(lines.last(), QStringLiteral("Data shown is for one-o-five."));
    // Set directly and after the read, so the rows stay as they are and only the device named in
    // the last line changes.
    query->RpsId = 999;
    lines = Export(*query);
    lines.removeAll(QString());
    EXPECT_EQ(lines.last(), QStringLiteral("Data shown is for an unknown Rps"));
}

TEST_F(DataLogQueryTest, TheStringAnalogueValuesShowOneColumnPerBlocOfTheString)
{
    // Bloc values are given in thousandths: 12345 shows as 12.345. The word NULL stores no value,
    // and the blocs after the given ones have none either.
    AddAnalogue(1, 1, ltWeeklyFloat, 5, {QStringLiteral("12345"), QStringLiteral("NULL")});
    AddAnalogue(2, 1, ltFullDischarge, 42, {QStringLiteral("11000")}, QStringLiteral("NULL"), QStringLiteral("4"));
    // String 2 must be left out by the filter on string 1.
    AddAnalogue(3, 2, ltFullDischarge, 43, {QStringLiteral("11000")});
    const auto query = Morra<TMorraDataQueryAnalogValuesString>(1, 0);
    // The SQL names the device but not the string, so this text stays the same whichever string
    // the filter picks.
    EXPECT_EQ(query->GetRefreshSql(), QStringLiteral("SELECT * FROM AnalogValuesStringRecords(203, 0, :gt, :lt )"));
    Read(*query);

    QList<int> expected = {1, 2, 55, 57, 58, 59, 60};
    // Twelve blocs give the ids 61 to 72.
    for (int bloc = 1; bloc <= 12; ++bloc)
        expected << 60 + bloc;
    expected << 39 << 56 << 94;
    EXPECT_EQ(Columns(*query), expected);
    // Seven fixed columns, twelve blocs, and the three after them.
    EXPECT_EQ(query->Model().columnCount(), 22);
    EXPECT_EQ(query->Title, QStringLiteral("Analogue Values"));
    EXPECT_TRUE(query->IsMorraDataQuery());

    // Only string 1 is read.
    ASSERT_EQ(query->VisibleCount(), 2);
    const TDataRecord* weekly = RowWith(*query, 39, QStringLiteral("Weekly Float"));
    const TDataRecord* full = RowWith(*query, 39, QStringLiteral("Full Discharge"));
    ASSERT_TRUE(weekly && full);
    // Column 58 shows a dash although 5 was stored, because a weekly float does not show that
    // value; the full discharge below shows its 42.
    const std::pair<int, QString> weeklyTexts[] = {{55, "1"},  {56, "7"},      {57, "-12"}, {58, "-"},  {59, "20.0"},
                                                   {60, "21.5"}, {61, "12.345"}, {62, "N/A"}, {72, "N/A"}, {94, "N/A"}};
    for (const auto& [column, text] : weeklyTexts)
        EXPECT_EQ(weekly->GetFieldText(column), text) << column;
    EXPECT_EQ(full->GetFieldText(58), QStringLiteral("42"));
    EXPECT_EQ(full->GetFieldText(94), QStringLiteral("4"));
    EXPECT_EQ(full->GetFieldText(61), QStringLiteral("11.000"));
    // A missing bloc voltage is NaN here, unlike the fixed kUnavailable of the data-log rows. NaN
    // equals nothing, not even itself, so it needs isnan.
    EXPECT_TRUE(std::isnan(weekly->GetFieldFloat(62)));
    EXPECT_DOUBLE_EQ(weekly->GetFieldFloat(61), 12.345);
    // The number of this column is the log type, while its text is the type's name.
    EXPECT_EQ(weekly->GetFieldInteger(39), ltWeeklyFloat);
    EXPECT_EQ(full->GetSortOrdinal(58), 42);
    EXPECT_EQ(weekly->GetFieldPrecision(61), 3);
    EXPECT_EQ(weekly->GetStorageTable(), 2);

    // Temperatures are converted when shown and when sorted.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    EXPECT_EQ(weekly->GetFieldText(59), QStringLiteral("68.0"));
    EXPECT_EQ(query->GetColumnTitle(59), QString::fromUtf8("String Temperature (\u00B0F)"));
    // Unlike the text, which is rounded to one decimal, this is the value used for sorting; 20
    // degrees gives 68 in both.
    EXPECT_DOUBLE_EQ(weekly->GetFieldFloat(59), 68.0);

    // A filter of fewer blocs gives fewer columns.
    query->SetStringBlocFilter({.StringNumber = 1, .BlocNumber = 0, .StringCount = 2, .BlocCount = 3});
    // Seven fixed columns, three blocs and the three after them make 13. The change applies to a
    // query that already has its columns, without a new read.
    EXPECT_EQ(query->Model().columnCount(), 13);
    // Positions count from 0: the third bloc is at 9, so the data source follows at 10, and 13 is
    // past the end and answers 0.
    EXPECT_EQ(query->GetColumnId(10), 39);
    EXPECT_EQ(query->GetColumnId(13), 0);
}

TEST_F(DataLogQueryTest, TheBatteryAnalogueValuesShowTheAverageBlocVoltage)
{
    // An average of 0 stands for no value and shows as a dash. The 3 is not shown either, since
    // this log type is no discharge.
    AddAnalogue(4, 1, ltOVD2Logged, 3, {}, QStringLiteral("0"));
    // A partial discharge shows both its average and its 8, so the two rows cover both outcomes of
    // columns 93 and 58.
    AddAnalogue(5, 2, ltPartialDischargeA, 8, {}, QStringLiteral("2.125"), QStringLiteral("2"));
    const auto query = Morra<TMorraDataQueryAnalogValuesBattery>(0, 0);
    Read(*query);
    EXPECT_EQ(query->Model().columnCount(), 11);
    ASSERT_EQ(query->VisibleCount(), 2);
    const TDataRecord* logged = RowWith(*query, 55, QStringLiteral("1"));
    const TDataRecord* partial = RowWith(*query, 55, QStringLiteral("2"));
    ASSERT_TRUE(logged && partial);
    EXPECT_EQ(logged->GetFieldText(93), QStringLiteral("-"));
    EXPECT_EQ(logged->GetFieldText(58), QStringLiteral("-"));
    EXPECT_EQ(partial->GetFieldText(93), QStringLiteral("2.125"));
    EXPECT_EQ(partial->GetFieldText(58), QStringLiteral("8"));
    EXPECT_EQ(partial->GetFieldText(94), QStringLiteral("2"));
}

TEST_F(DataLogQueryTest, TheLifetimeLogsShowTheirValuesWithNoValueAsNotAvailable)
{
    // The string and bloc numbers decide which of the three queries shows a row: string 0 without
    // a bloc is the battery, string 1 without a bloc is the string, and string 1 with bloc 3 is
    // the bloc. Each query below must therefore find exactly one row.
    AddLifeTime(10, 0, QStringLiteral("NULL"), 65535, 120, 255);
    AddLifeTime(11, 1, QStringLiteral("NULL"), 100, 65535, 90);
    AddLifeTime(12, 1, QStringLiteral("3"), 50, 60, 255);

    const auto battery = Morra<TMorraDataQueryBatteryLifeTime>(0, 0);
    Read(*battery);
    ASSERT_EQ(battery->VisibleCount(), 1);
    // VisibleRows holds positions in Objects, so this reaches the same row as VisibleRow(0).
    const TDataRecord& b = *battery->Objects().At(battery->VisibleRows[0]);
    // 65535 means no value in columns 86 and 87, and 255 means the same in column 88. The 120
    // between them is an ordinary value.
    EXPECT_EQ(b.GetFieldText(86), QStringLiteral("N/A"));
    EXPECT_EQ(b.GetFieldText(87), QStringLiteral("120"));
    EXPECT_EQ(b.GetFieldText(88), QStringLiteral("N/A"));
    EXPECT_EQ(b.GetStorageTable(), 3);
    EXPECT_EQ(battery->Model().columnCount(), 5);

    const auto strings = Morra<TMorraDataQueryStringLifeTime>(0, 0);
    Read(*strings);
    ASSERT_EQ(strings->VisibleCount(), 1);
    const TDataRecord& s = *strings->Objects().At(strings->VisibleRows[0]);
    EXPECT_EQ(s.GetFieldText(55), QStringLiteral("1"));
    EXPECT_EQ(s.GetFieldText(86), QStringLiteral("100"));
    // Here the 65535 is in the second value, so N/A moves to column 87 while 100 and 90 are shown.
    EXPECT_EQ(s.GetFieldText(87), QStringLiteral("N/A"));
    EXPECT_EQ(s.GetFieldText(88), QStringLiteral("90"));
    EXPECT_EQ(s.GetSortOrdinal(88), 90);
    EXPECT_FALSE(s.GetFieldText(89).isEmpty());
    EXPECT_GT(s.GetFieldFloat(91), 0);

    const auto blocs = Morra<TMorraDataQueryBlocLifeTime>(1, 0);
    Read(*blocs);
    ASSERT_EQ(blocs->VisibleCount(), 1);
    EXPECT_EQ(blocs->VisibleRow(0)->GetFieldText(92), QStringLiteral("3"));
    EXPECT_EQ(blocs->VisibleRow(0)->GetFieldText(88), QStringLiteral("N/A"));
    EXPECT_EQ(blocs->Title, QStringLiteral("Bloc Life Time"));
}

TEST_F(DataLogQueryTest, TheMorraExportHasOneDateAndTimeFieldAndNamesTheDevice)
{
    AddAnalogue(1, 1, ltWeeklyFloat, 5, {QStringLiteral("12345")});
    const auto query = Morra<TMorraDataQueryAnalogValuesString>(1, 0);
    Read(*query);
    const QStringList lines = Export(*query);
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Analogue Values,,")));
    EXPECT_TRUE(lines[1].isEmpty() && lines[2].isEmpty());
    // Each line starts with an empty field, and date and time share the next one.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral(",Date and Time,String,Current (A),")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(",Bloc 12 (V),Data Source,Record Number,Discharge Number")));
    EXPECT_TRUE(lines[4].isEmpty());
    const QStringList fields = lines[5].split(QLatin1Char(','));
    // One empty field, one for date and time, and the 20 other columns make 22.
    ASSERT_EQ(fields.size(), 22);
    EXPECT_TRUE(fields[0].isEmpty());
    // The colon shows that the time is in the same field as the date.
    EXPECT_TRUE(fields[1].contains(QLatin1Char(':')));
    EXPECT_EQ(fields[2], QStringLiteral("1"));
    // Date and time take one field and the empty one leads, so column 59 lands at index 5 and the
    // first bloc at index 7.
    EXPECT_EQ(fields[5], QStringLiteral("20.0"));
    EXPECT_EQ(fields[7], QStringLiteral("12.345"));
    QStringList tail = lines;
    tail.removeAll(QString());
    EXPECT_EQ(tail.last(), QStringLiteral("Data shown is for morra."));
}

TEST_F(DataLogQueryTest, ADataLogNoteReachesTheDataLogRowsButNotTheMorraOnes)
{
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8});
    WaitForWriter();
    const auto dataLog = DataLog(105);
    Read(*dataLog);
    ASSERT_EQ(dataLog->VisibleCount(), 1);
    const int dataId = dataLog->VisibleRow(0)->GetNoteKey();
    // Takes the id of the data-log row on purpose: a note matched by id alone would reach this row
    // too.
    AddAnalogue(dataId, 1, ltWeeklyFloat, 5, {});
    const auto morra = Morra<TMorraDataQueryAnalogValuesString>(1, 0);
    Read(*morra);
    ASSERT_EQ(morra->VisibleCount(), 1);

    TIntList ids;
    ids.Add(dataId);
    // Goes through the manager, not through either query, and the open data-log query must show
    // the note without being read again.
    GetDataQueryManager().UpdateDataLogNotes(ids, QStringLiteral("checked"));
    EXPECT_EQ(dataLog->VisibleRow(0)->GetFieldText(42), QStringLiteral("checked"));
    EXPECT_TRUE(morra->VisibleRow(0)->Note.isEmpty());
}

}  // namespace
}  // namespace ovd::test
