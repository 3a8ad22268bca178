// Feeds arbitrary rows of a Pontal's value table to the reader of the data-log views: the rows go
// into a table on an embedded database (made once a process), inside a transaction rolled back
// after each input, and the reader reads a chosen set of its columns newer than a chosen EventID.
// The table holds the column types the program makes (INTEGER, FLOAT) and those another writer
// could have left (SMALLINT, BIGINT, DOUBLE PRECISION, NUMERIC, VARCHAR). Properties: the reader
// returns exactly the newer rows with a value in a column read, each with its columns by name in
// the order asked, nulls as nulls and values as stored (exactly, for the program's own types); a
// value it cannot read raises the program's own exception, never another.

#include "FuzzSupport.h"

#include "core/Exception.h"
#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"
#include "db/PontalDataReaderQI.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

using namespace ovd;

namespace {

constexpr int kPontalId = 7;

struct TColumn {
    const char* Name;
    const char* Type;
};
// The program's own column types first.
constexpr std::array<TColumn, 7> kColumns{{
    {"R1CT6CN1", "INTEGER"},
    {"R1CT2CN1", "FLOAT"},
    {"R1CT6CN2", "SMALLINT"},
    {"R1CT6CN3", "BIGINT"},
    {"R1CT2CN2", "DOUBLE PRECISION"},
    {"R1CT2CN3", "NUMERIC(9,2)"},
    {"R1CT5CN1", "VARCHAR(12)"},
}};
constexpr int kInteger = 0;
constexpr int kFloat = 1;
constexpr int kText = 6;

// An input: a mask of the columns read (none: all), the EventID the reader reads after, then rows
// of an EventID, a mask of the null columns and eight value bytes each.
constexpr std::size_t kHeaderSize = 2;
constexpr std::size_t kRowSize = 10;
constexpr std::size_t kMaxRows = 12;

// The database of the process, embedded, on a file of the scratch directory; Firebird's lock and
// temporary files beside it.
struct TSession {
    TSession()
    {
        qputenv("FIREBIRD_LOCK", fuzz::ScratchDir().toLocal8Bit());
        qputenv("FIREBIRD_TMP", fuzz::ScratchDir().toLocal8Bit());
        Database.DatabaseName = fuzz::ScratchDir() + QStringLiteral("/pontal.fdb");
        Database.Params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("sql_dialect=3"), QStringLiteral("page_size=4096"),
                           QStringLiteral("force_write=0")};
        Transaction.DefaultDatabase = &Database;
        Transaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("wait")};
    }
    TIBDatabase Database;
    TIBTransaction Transaction;
};

TSession& Database()
{
    static TSession session;
    return session;
}

// The value a row stores in a column, from its eight bytes.
struct TStored {
    bool Null = true;
    qint64 Integer = 0;
    double Real = 0;
    QString Text;
};

TStored StoredValue(int column, const unsigned char* bytes, bool null)
{
    TStored stored;
    stored.Null = null;
    const quint64 raw = qFromBigEndian<quint64>(bytes);
    switch (column) {
    case kInteger:
        stored.Integer = static_cast<qint32>(raw);
        break;
    case kFloat: {
        float value = 0;
        const quint32 bits = static_cast<quint32>(raw);
        std::memcpy(&value, &bits, sizeof value);
        stored.Real = value;
        break;
    }
    case 2:
        stored.Integer = static_cast<qint16>(raw);
        break;
    case 3:
        stored.Integer = static_cast<qint64>(raw);
        break;
    case 4:
        std::memcpy(&stored.Real, &raw, sizeof stored.Real);
        break;
    case 5:
        stored.Integer = static_cast<qint32>(raw) % 1000000000;
        break;
    default:
        stored.Text = QString::fromLatin1(reinterpret_cast<const char*>(bytes), 8).remove(QLatin1Char('\0'));
        break;
    }
    return stored;
}

void Bind(TIBParam& param, int column, const TStored& stored)
{
    if (stored.Null)
        param.SetNull();
    else if (column == kFloat || column == 4)
        param.SetAsDouble(stored.Real);
    else if (column == 5)
        param.SetAsDouble(static_cast<double>(stored.Integer) / 100);
    else if (column == kText)
        param.SetAsString(stored.Text);
    else
        param.SetAsInt64(stored.Integer);
}

// Reads as the data-log views do, in the caller's transaction.
class TReader : public TPontalDataReaderQI {
public:
    using TPontalDataReaderQI::TPontalDataReaderQI;
    void Read(TIBSQL& sql) { DoQuery(sql); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig();
    TSession& db = Database();
    try {
        db.Database.CreateDatabase();
        QStringList columns;
        for (const TColumn& column : kColumns)
            columns << QStringLiteral("%1 %2").arg(QLatin1String(column.Name), QLatin1String(column.Type));
        db.Transaction.StartTransaction();
        TIBSQL create;
        create.Database = &db.Database;
        create.Transaction = &db.Transaction;
        create.SetSQL(QStringLiteral("CREATE TABLE Pontal%1 (EventID INTEGER NOT NULL PRIMARY KEY, theTimeStamp TIMESTAMP, %2)")
                          .arg(kPontalId)
                          .arg(columns.join(QStringLiteral(", "))));
        create.ExecQuery();
        create.FreeHandle();
        db.Transaction.Commit();
    } catch (const Exception& e) {
        fuzz::Fail("cannot make the Pontal table", e.Text());
    }

    // Seeds: every column read with values and nulls; the program's own columns only, read after an
    // EventID; rows with no value at all; text that is and is not a number.
    const auto row = [](quint8 eventId, quint8 nulls, quint64 value) {
        QByteArray bytes(kRowSize, '\0');
        bytes[0] = static_cast<char>(eventId);
        bytes[1] = static_cast<char>(nulls);
        qToBigEndian(value, bytes.data() + 2);
        return bytes;
    };
    float real = 21.5f;
    quint32 realBits = 0;
    std::memcpy(&realBits, &real, sizeof realBits);
    fuzz::WriteSeed(QStringLiteral("every-column"),
                    QByteArray("\x00\x00", 2) + row(1, 0x00, 42) + row(2, 0x40, realBits) + row(3, 0x7F, 0));
    fuzz::WriteSeed(QStringLiteral("own-columns-after"), QByteArray("\x03\x01", 2) + row(1, 0, realBits) + row(2, 0x01, realBits)
                                                             + row(3, 0x02, 0xFFFFFFFF));
    fuzz::WriteSeed(QStringLiteral("text"), QByteArray("\x40\x00", 2) + row(5, 0, 0x2D31322E35000000ULL) + row(6, 0, 0x6162630000000000ULL));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeaderSize)
        return 0;
    TSession& session = Database();
    const int mask = data[0] & 0x7F;
    const int lastEventId = data[1];
    QStringList columns;
    std::vector<int> read;
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c)
        if (mask == 0 || (mask & (1 << c))) {
            columns << QString::fromLatin1(kColumns[static_cast<std::size_t>(c)].Name);
            read.push_back(c);
        }

    session.Transaction.StartTransaction();
    // The rows stored, by EventID; a row the database refuses (a duplicate EventID, a value out of a
    // column's range) is not among them.
    std::map<int, std::vector<TStored>> stored;
    QStringList names;
    QStringList params;
    for (const TColumn& column : kColumns) {
        names << QLatin1String(column.Name);
        params << QStringLiteral(":") + QLatin1String(column.Name);
    }
    TIBSQL insert;
    insert.Database = &session.Database;
    insert.Transaction = &session.Transaction;
    insert.SetSQL(QStringLiteral("INSERT INTO Pontal%1 (EventID, theTimeStamp, %2) VALUES (:EventID, :Stamp, %3)")
                      .arg(kPontalId)
                      .arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    for (std::size_t offset = kHeaderSize, rows = 0; offset + kRowSize <= size && rows < kMaxRows; offset += kRowSize, ++rows) {
        const int eventId = data[offset];
        const int nulls = data[offset + 1];
        std::vector<TStored> values;
        for (int c = 0; c < static_cast<int>(kColumns.size()); ++c)
            values.push_back(StoredValue(c, data + offset + 2, (nulls & (1 << c)) != 0));
        try {
            insert.ParamByName(QStringLiteral("EventID")).SetAsInteger(eventId);
            insert.ParamByName(QStringLiteral("Stamp")).SetAsDateTime(46000 + eventId);
            for (int c = 0; c < static_cast<int>(kColumns.size()); ++c)
                Bind(insert.ParamByName(QString::fromLatin1(kColumns[static_cast<std::size_t>(c)].Name)), c,
                     values[static_cast<std::size_t>(c)]);
            insert.ExecQuery();
            stored[eventId] = std::move(values);
        } catch (const Exception&) {
            // Refused by the database: not stored.
        }
        insert.Close();
    }

    TReader reader(kPontalId, {.Kind = TDateRestriction::rkNone}, lastEventId, columns);
    TIBSQL sql;
    sql.Database = &session.Database;
    sql.Transaction = &session.Transaction;
    bool raised = false;
    try {
        reader.Read(sql);
    } catch (const Exception&) {
        // A value that is no number: the program's own exception, which its queue reports.
        raised = true;
    } catch (const std::exception& e) {
        fuzz::Fail("the reader raised a foreign exception", QString::fromLocal8Bit(e.what()));
    }
    sql.FreeHandle();
    session.Transaction.Rollback();
    if (raised)
        return 0;

    std::vector<int> expected;
    for (const auto& [eventId, values] : stored) {
        bool anyValue = false;
        for (int c : read)
            anyValue = anyValue || !values[static_cast<std::size_t>(c)].Null;
        if (eventId > lastEventId && anyValue)
            expected.push_back(eventId);
    }
    fuzz::Check(reader.GetCount() == static_cast<int>(expected.size()), "the rows read are the newer rows with a value",
                QStringLiteral("%1 read, %2 expected").arg(reader.GetCount()).arg(expected.size()));
    std::vector<int> got;
    for (int i = 0; i < reader.GetCount(); ++i) {
        const std::unique_ptr<TPontalDataRecord> record = reader.TakeRecord(i);
        fuzz::Check(record && record->TableName == QStringLiteral("Pontal%1").arg(kPontalId), "a record names its table");
        got.push_back(record->EventID);
        const auto found = stored.find(record->EventID);
        fuzz::Check(found != stored.end(), "a record is a stored row", QString::number(record->EventID));
        fuzz::Check(record->Fields.size() == read.size(), "a record has a field for each column read");
        for (std::size_t f = 0; f < read.size(); ++f) {
            const int c = read[f];
            const TPontalDataReadField& field = record->Fields[f];
            const TStored& value = found->second[static_cast<std::size_t>(c)];
            fuzz::Check(field.ColumnName == QString::fromLatin1(kColumns[static_cast<std::size_t>(c)].Name),
                        "fields come in the order asked, by name", field.ColumnName);
            fuzz::Check(field.Null == value.Null, "a null is read as null", field.ColumnName);
            fuzz::Check(field.Kind == (c == kInteger ? TPontalDataReadField::dkInteger : TPontalDataReadField::dkReal),
                        "only a 32-bit integer column reads as an integer", field.ColumnName);
            if (field.Null)
                continue;
            if (c == kInteger)
                fuzz::Check(field.IntegerValue == value.Integer, "an integer reads as stored",
                            QStringLiteral("%1 for %2").arg(field.IntegerValue).arg(value.Integer));
            if (c == kFloat)
                fuzz::Check(field.RealValue == static_cast<float>(value.Real)
                                || (std::isnan(field.RealValue) && std::isnan(value.Real)),
                            "a real reads as stored", QStringLiteral("%1 for %2").arg(field.RealValue).arg(value.Real));
        }
    }
    std::sort(got.begin(), got.end());
    fuzz::Check(got == expected, "each newer row with a value is read once");
    return 0;
}
