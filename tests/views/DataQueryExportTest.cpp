// The export of a query's rows: the file's lines under both separators, read back by a small CSV
// reader of the test's own; the field quoting; the failure texts of the file error table; and a
// generated log of every kind read whole, sorted, filtered and exported as the database holds it.

#include "EventLogTestBase.h"
#include "FormatSettingsGuard.h"
#include "QueryTestBase.h"
#include "core/Codepage.h"
#include "core/FileSizeLimit.h"
#include "views/FileErrorMessages.h"
#include "views/FilterObject.h"

#include <QTemporaryDir>
#include <cerrno>

namespace ovd::test {
namespace {

// The fields of one line of separated values, quotes undone.
QStringList ReadCsvLine(const QString& line, QChar separator)
{
    QStringList fields;
    QString field;
    // Quotes undone by a two-state scan: inside quotes the separator is ordinary text, outside it
    // ends a field. With a comma, "1,5",x gives the two fields 1,5 and x.
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote, so both characters are consumed
            // here. This test must come before the one for the closing quote, or "say ""hi"""
            // would leave the quoted state at the first inner quote.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No separator follows the last field, so it is added after the loop. An empty line therefore
    // gives one empty field, and a line ending in a separator gives an empty last one.
    fields << field;
    return fields;
}

// Splits only at CR LF, so a lone CR inside a field would not break its line. The checks are
// EXPECT because a fatal assertion cannot be used in a function that returns a value; an unopened
// file yields an empty list.
QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = AnsiToString(file.readAll());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The final CR LF leaves an empty piece after it, which is no line of the file.
    lines.removeLast();
    return lines;
}

TEST(ExportFieldsTest, JoinQuotesWhatNeedsIt)
{
    TFormatSettingsGuard guard;
    // Each case holds its fields and the line expected under either separator. A lone empty field
    // is written as a pair of quotes, while two empty fields are just the separator. A space, a
    // tab or a quote calls for quotes under both; a comma or semicolon only where it is the
    // separator, so 1,5 is quoted in Point and bare in Comma.
    struct TCase {
        QStringList Fields;
        const char* Point;
        const char* Comma;
    } cases[] = {
        {{QString()}, "\"\"", "\"\""},
        {{QString(), QString()}, ",", ";"},
        {{QStringLiteral("a"), QString(), QStringLiteral("b")}, "a,,b", "a;;b"},
        {{QStringLiteral("1,5"), QStringLiteral("x")}, "\"1,5\",x", "1,5;x"},
        {{QStringLiteral("Alarm Isolated")}, "\"Alarm Isolated\"", "\"Alarm Isolated\""},
        {{QStringLiteral("say \"hi\"")}, "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {{QStringLiteral("a;b")}, "a;b", "\"a;b\""},
        {{QStringLiteral("tab\there")}, "\"tab\there\"", "\"tab\there\""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TDataQuery::JoinExportFields(c.Fields), QString::fromLatin1(c.Point)) << c.Point;
        EXPECT_EQ(TDataQuery::GetExportSeparator(), QStringLiteral(","));
    }
    // The separator follows the decimal sign in force, so the same cases run again after the
    // switch. The Point loop has to come before it.
    TFormatSettingsGuard::UseDecimalComma();
    EXPECT_EQ(TDataQuery::GetExportSeparator(), QStringLiteral(";"));
    for (const TCase& c : cases)
        EXPECT_EQ(TDataQuery::JoinExportFields(c.Fields), QString::fromLatin1(c.Comma)) << c.Comma;
}

TEST(FileErrorTextTest, TheTableNamesItsCodesOnly)
{
    EXPECT_EQ(FileErrorMessages(3), QStringLiteral("Path not found"));
    EXPECT_EQ(FileErrorMessages(45), QStringLiteral("Reserved by DOS 5.0"));
    EXPECT_EQ(FileErrorMessages(106), QStringLiteral("Invalid numeric format"));
    // Gaps within the table and codes past its end alike give an empty text, not a generic
    // message.
    for (int code : {0, 91, 95, 99, 107, 200})
        EXPECT_EQ(FileErrorMessages(code), QString()) << code;
    // A code in the table gives its text with the number added; any other code gives the caller's
    // own text unchanged, without the number.
    EXPECT_EQ(FileErrorText(3, QStringLiteral("own")), QStringLiteral("Path not found (3)"));
    EXPECT_EQ(FileErrorText(95, QStringLiteral("own")), QStringLiteral("own"));
    EXPECT_EQ(FileErrorText(200, QStringLiteral("own")), QStringLiteral("own"));
    // ENOENT alone cannot tell a missing file from a missing folder, so the flag chooses between 2
    // and 3. An errno without a counterpart becomes 0, for which the table has no text.
    const struct {
        int Errno;
        bool Folder;
        int Code;
    } errors[] = {{ENOENT, false, 2}, {ENOENT, true, 3}, {EMFILE, false, 4}, {EACCES, false, 5},
                  {EROFS, false, 19}, {ENOSPC, false, 101}, {EINVAL, false, 0}};
    for (const auto& e : errors)
        EXPECT_EQ(FileErrorCodeOf(e.Errno, e.Folder), e.Code) << e.Errno;
}

class DataQueryExportTest : public QueryTestBase {
protected:
    void SetUp() override
    {
        QueryTestBase::SetUp();
        // None of these three ids has a name. The footers checked below show only two "Unknown
        // Rps" lines for them, so one of the three leaves no line at all.
        Ids.Add(0);
        Ids.Add(4711);
        Ids.Add(-3004);
        Query->CreateColumns();
        auto& a = Query->Add(1, EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0), QStringLiteral("op, one"), 7);
        a.RpsId = 105;
        a.RecordNumber = 12;
        // The quote must be doubled in the file, and the CR cuts the displayed note: its cell
        // reads said "hi"... and the second line is not shown.
        a.SetNote(QStringLiteral("said \"hi\"\rmore"));
        auto& b = Query->Add(2, EncodeDate(2026, 3, 2) + EncodeTime(11, 30, 0), QStringLiteral("op2"), 3);
        b.RpsId = 106;
        // These entries are what the footer calls "Date and Time (reverse order) + User ID". The
        // row of 2 March thus comes before that of 1 March, although it was added second.
        Query->SortSpec.Clear();
        Query->SortSpec.AddInteger(QStringLiteral("D"), 2);
        Query->SortSpec.AddInteger(QStringLiteral("I"), 4);
        // Applied once both the rows and the sort entries are in place, so that the visible order
        // takes account of both.
        Query->ApplyFilterAndSort();
    }
    QString FileName(const QString& name = QStringLiteral("export.csv")) const { return Dir.path() + QLatin1Char('/') + name; }

    // Each test gets a new fixture and so a folder of its own, deleted with it. The check that
    // export.csv is the only file there depends on this.
    QTemporaryDir Dir;
};

TEST_F(DataQueryExportTest, TheFileReadsBackAsTheViewShowsIt)
{
    for (bool comma : {false, true}) {
        TFormatSettingsGuard guard;
        if (comma)
            TFormatSettingsGuard::UseDecimalComma();
        const QChar sep = comma ? QLatin1Char(';') : QLatin1Char(',');
        Query->ExportFiltered(FileName());
        const QStringList lines = ReadLines(FileName());
        // Rows start at index 6. With n rows the sort line stands at 8 + n, here 10; filter, date
        // restriction, a blank, the heading and four names then end at index 18, which makes 19
        // lines.
        ASSERT_EQ(lines.size(), 19) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("All Events") + sep));
        EXPECT_EQ(lines[0].count(sep), 2);
        EXPECT_EQ(lines[1], QString());
        // Header and rows begin with an empty field, so nine columns make ten fields and column c
        // is found in field c + 1.
        EXPECT_EQ(lines[3], QString(sep) + QStringList({"Date", "Time", "Event Type", "User ID", "Rps", "Details",
                                                         "Data Source", "Notes", "Record Number"})
                                                .join(sep));
        // Time descending: the later row first.
        for (int row = 0; row < 2; ++row) {
            const QStringList fields = ReadCsvLine(lines[6 + row], sep);
            ASSERT_EQ(fields.size(), 10);
            EXPECT_EQ(fields[0], QString());
            for (int column = 0; column < 9; ++column)
                EXPECT_EQ(fields[column + 1], Query->GetCellText(row, column)) << row << " " << column;
        }
        // Index 7 is the older row. User ID is column 3, hence field 4; Notes is column 7, hence
        // field 8. The comma in the name must survive as text when the comma is also the
        // separator.
        EXPECT_EQ(ReadCsvLine(lines[7], sep)[4], QStringLiteral("op, one"));
        EXPECT_EQ(ReadCsvLine(lines[7], sep)[8], QStringLiteral("said \"hi\"..."));
        EXPECT_EQ(lines[10], QStringLiteral("Sort Order : ") + sep + QStringLiteral("Date and Time (reverse order) + User ID"));
        EXPECT_EQ(lines[11], QStringLiteral("Filter : ") + sep + QStringLiteral("Not used"));
        EXPECT_EQ(lines[12], QStringLiteral("Date Restriction: ") + sep + QStringLiteral("Previous 2 days"));
        EXPECT_EQ(lines.mid(13), QStringList({QString(), QStringLiteral("Data shown is from the following RPSs :"),
                                              QStringLiteral("one-o-five"), QStringLiteral("one-o-six"),
                                              QStringLiteral("Unknown Rps"), QStringLiteral("Unknown Rps")}));
    }
}

TEST_F(DataQueryExportTest, ScopesAndTheirFooters)
{
    Query->Restriction->Kind = 0;
    Query->ExportAll(FileName());
    QStringList lines = ReadLines(FileName());
    // No filter line for "All", no restriction line for none; unknown ids named, coded ones skipped.
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("Sort Order : ")));
    EXPECT_EQ(lines[11], QString());
    // With the filter and restriction lines both gone, the heading moves up from index 14 to 12.
    EXPECT_EQ(lines.mid(12), QStringList({QStringLiteral("Data shown is from the following RPSs :"),
                                          QStringLiteral("one-o-five"), QStringLiteral("one-o-six"),
                                          QStringLiteral("Unknown Rps"), QStringLiteral("Unknown Rps")}));
    // Without rows the footer moves up by two lines: the sort line stands at 8 instead of 10.
    Query->ExportSelected(FileName());
    lines = ReadLines(FileName());
    EXPECT_EQ(lines[6], QString());  // no selected row
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("Sort Order : ")));
}

TEST_F(DataQueryExportTest, AMissingFolderFailsWithItsCodeAndWritesNothing)
{
    const QString target = Dir.path() + QStringLiteral("/missing/export.csv");
    try {
        Query->ExportAll(target);
        // Reached only if the export did not throw. FAIL returns from the test, and an exception
        // of another type is not caught below, so either outcome fails the test.
        FAIL();
    } catch (const EExportError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("'Path not found (3)' occured while trying to export data to ") + target
                                + QStringLiteral("\r\rData export aborted."));
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QDir(Dir.path() + QStringLiteral("/missing")).exists());
}

TEST_F(DataQueryExportTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    const QString target = FileName();
    const QByteArray old("an earlier export\r\n");
    {
        // The inner scope closes the file, which puts the old content on disk before the limit is
        // set and the export begins.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // More rows than the disk takes: the file grows past the limit part way through the rows.
    for (int id = 3; id < 3000; ++id)
        Query->Add(id, EncodeDate(2026, 3, 3), QStringLiteral("operator number %1").arg(id));
    Query->ApplyFilterAndSort();
    // The limit is 16384 bytes. The 2997 added rows have user names of at least 17 characters,
    // about 50 KB in names alone, so the export cannot fit.
    TFileSizeLimit full(16 * 1024);
    ASSERT_TRUE(full.Set());
    try {
        Query->ExportFiltered(target);
        FAIL();
    } catch (const EExportError& e) {
        // Only the frame of the message is checked; which error stands between the quotes is left
        // open.
        EXPECT_TRUE(e.Text().startsWith(QLatin1Char('\''))) << e.Text().toStdString();
        EXPECT_TRUE(e.Text().endsWith(QStringLiteral("' occured while trying to export data to ") + target
                                      + QStringLiteral("\r\rData export aborted.")))
            << e.Text().toStdString();
    }
    full.Lift();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old export must be intact byte for byte, and the listing below fails if a part-written
    // file is left visible beside it.
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("export.csv")});
}

class GeneratedLogExportTest : public EventLogQueryTestBase {
protected:
    QTemporaryDir Dir;
};

TEST_F(GeneratedLogExportTest, ReadWholeSortedFilteredAndExportedAsTheDatabaseHoldsIt)
{
    // A million events, of every ten two system alarms, one configuration change and seven of the
    // program's own kinds, a second apart and whole seconds over eleven days; some users need quotes,
    // every seventh has a note.
    constexpr int kEvents = 1000000;
    WriteAsync();
    // Last digits 0 and 1 of i give type 5, 2 gives type 10, and the rest give 1 to 4, so no other
    // row passes for an alarm. SET TERM lets the block contain semicolons. Cutting the base time
    // to 19 characters drops its fractions; event i is then i + 60 seconds older, so no two events
    // share a time and i = 0 is the newest.
    Isql(QStringLiteral(
             "SET TERM ^;\n"
             "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE t INTEGER; DECLARE id INTEGER;\n"
             "DECLARE base TIMESTAMP; BEGIN\n"
             "  base = CAST(LEFT(CAST(CURRENT_TIMESTAMP AS VARCHAR(30)), 19) AS TIMESTAMP);\n"
             "  WHILE (i < %1) DO BEGIN\n"
             "    t = CASE MOD(i, 10) WHEN 0 THEN 5 WHEN 1 THEN 5 WHEN 2 THEN 10 ELSE 1 + MOD(i, 4) END;\n"
             "    INSERT INTO EventLog (RpsID, UserID, theTimeStamp, EventTypeID, NoteID, Note, GroupId, RecordNumber)\n"
             "    VALUES (105, CASE MOD(:i, 3) WHEN 0 THEN 'Operator' WHEN 1 THEN 'Night Shift' ELSE 'op,2' END,\n"
             "      DATEADD(-:i - 60 SECOND TO :base), :t, :i, CASE WHEN MOD(:i, 7) = 0 THEN 'said \"hi\"' END, 0,\n"
             "      MOD(:i, 50)) RETURNING EventID INTO :id;\n"
             "    IF (t = 5) THEN INSERT INTO SystemAlarm (EventID, StateID, AlarmNumber, PriorityID, Description)\n"
             "      VALUES (:id, 1, MOD(:i, 40), 2, 'Mains Fail');\n"
             "    IF (t = 10) THEN INSERT INTO ConfigChange (EventID, InitiatedFromID, ConfigItem, OldValue, NewValue)\n"
             "      VALUES (:id, 1, 'Float Voltage', '54.00', '54.' || MOD(:i, 100));\n"
             "    i = i + 1;\n"
             "  END\n"
             "END^\n"
             "SET TERM ;^\n"
             "COMMIT;\n")
             .arg(kEvents));
    const auto query = Read(0, nullptr, true);
    ASSERT_EQ(query->VisibleCount(), kEvents);
    // VisibleRows holds row numbers, not rows, so the comparison looks up the time of each number.
    const auto stamp = [&](std::uint32_t row) { return query->Rows->Row(row)->GetFieldFloat(1); };
    EXPECT_TRUE(std::is_sorted(query->VisibleRows.cbegin(), query->VisibleRows.cend(),
                               [&](std::uint32_t a, std::uint32_t b) { return stamp(a) < stamp(b); }));
    // The list's last row, as the view shows it at the end, is the newest event.
    const TFormatSettings& settings = GetFormatSettings();
    ASSERT_EQ(query->Model().rowCount(), kEvents);
    // The newest time comes from the database itself, not from the query. The stamps are whole
    // seconds, so the 19 characters lose nothing.
    const QDateTime newest = QDateTime::fromString(
        Rows(QStringLiteral("SELECT LEFT(CAST(MAX(theTimeStamp) AS VARCHAR(30)), 19) FROM EventLog WHERE RpsID = 105"))
            .value(0),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Reads through the model's display role, the way a view does, and not from the rows directly.
    const auto shown = [&](int row, int column) {
        return query->Model().data(query->Model().index(row, column), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(kEvents - 1, 0), newest.toString(settings.ShortDateFormat));
    EXPECT_EQ(shown(kEvents - 1, 1), newest.toString(settings.LongTimeFormat));

    // By User ID, then only the system alarms.
    constexpr int kUserId = 4;
    const auto userBefore = [&](std::uint32_t a, std::uint32_t b) {
        return QString::localeAwareCompare(query->Rows->Row(a)->GetFieldText(kUserId),
                                           query->Rows->Row(b)->GetFieldText(kUserId)) < 0;
    };
    query->SortByColumn(kUserId, 0);
    EXPECT_TRUE(std::is_sorted(query->VisibleRows.cbegin(), query->VisibleRows.cend(), userBefore));
    auto condition = std::make_unique<TCondition>(query.get());
    // Type 5 belongs to i ending in 0 or 1, two in ten, which leaves 200000 of the million rows.
    condition->Column = 6;
    condition->Operator = TCondition::opEqual;
    condition->IntegerValue = 5;
    query->Conditions->Add(std::move(condition));
    query->ApplyFilterAndSort();
    ASSERT_EQ(query->VisibleCount(), kEvents / 5);
    // Filtering must keep the order chosen before it, so the user order is checked again on the
    // smaller list.
    EXPECT_TRUE(std::is_sorted(query->VisibleRows.cbegin(), query->VisibleRows.cend(), userBefore));

    const QString fileName = Dir.filePath(QStringLiteral("alarms.csv"));
    query->ExportFiltered(fileName);
    const QStringList lines = ReadLines(fileName);
    // Guards the index below: rows fill indexes 6 to 200005, and the blank line that ends them is
    // 200006.
    ASSERT_GT(lines.size(), 6 + kEvents / 5);
    EXPECT_EQ(lines[6 + kEvents / 5], QString());
    QStringList exported;
    QStringList users;
    for (const QString& line : lines.mid(6, kEvents / 5)) {
        // The fixed comma requires format settings with a decimal point; this test does not set
        // them itself.
        const QStringList fields = ReadCsvLine(line, QLatin1Char(','));
        exported << fields.mid(1).join(QLatin1Char('|'));
        // Users are kept apart in file order, since the exported lines are themselves sorted
        // further down and lose it.
        users << fields.value(4);
    }
    EXPECT_TRUE(std::is_sorted(users.cbegin(), users.cend(),
                               [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; }));
    QStringList expected;
    // The join with SystemAlarm picks out the same events as the filter on type 5, but by way of
    // the detail table.
    for (const QString& row : Rows(QStringLiteral(
             "SELECT LEFT(CAST(e.theTimeStamp AS VARCHAR(30)), 19), e.UserID, d.AlarmNumber, e.Note, e.RecordNumber "
             "FROM EventLog e JOIN SystemAlarm d ON d.EventID = e.EventID WHERE e.RpsID = 105"))) {
        const QStringList c = row.split(QLatin1Char('|'));
        const QDateTime at = QDateTime::fromString(c[0], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Builds the nine cells as the view words them. For i = 91 the row has user Night Shift,
        // details Active,11,Major,Mains Fail, the note said "hi" and record number 41. A missing
        // note arrives as the word null and must be an empty cell.
        expected << QStringList{at.toString(settings.ShortDateFormat), at.toString(settings.LongTimeFormat),
                                QStringLiteral("System Alarm"), c[1], QStringLiteral("one-o-five"),
                                QStringLiteral("Active,") + c[2] + QStringLiteral(",Major,Mains Fail"),
                                QStringLiteral("Remote"), c[3] == QLatin1String("null") ? QString() : c[3], c[4]}
                        .join(QLatin1Char('|'));
    }
    ASSERT_EQ(expected.size(), kEvents / 5);
    // The file is ordered by user and the SELECT has no order, so both lists are sorted as whole
    // lines; the comparison then finds any missing, extra or altered row.
    exported.sort();
    expected.sort();
    EXPECT_EQ(exported, expected);
}

}  // namespace
}  // namespace ovd::test
