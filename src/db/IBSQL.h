#pragma once
// One statement on a database and a transaction. With ParamCheck on, ":name" placeholders become
// named parameters (a name may stand twice and takes one value); with it off the text goes to the
// server as it stands, which is how procedure bodies with their own ":name" references are sent.
// A select is opened by ExecQuery and read row by row with Next until Eof.

#include "core/DateTime.h"
#include "db/IBDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstring>
#include <variant>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace ovd {

class TIBTransaction;

// The stored form of a date-time: days since 1858-11-17 and ten-thousandths of a second.
struct TIBTimestamp {
    int Date = 0;
    unsigned Time = 0;
};
TIBTimestamp DateTimeToTimestamp(TDateTime value);
TDateTime TimestampToDateTime(TIBTimestamp value);

class TIBParam {
public:
    void SetAsInteger(int value) { FValue = qint64(value); }
    void SetAsInt64(qint64 value) { FValue = value; }
    void SetAsDouble(double value) { FValue = value; }
    void SetAsString(const QString& value) { FValue = value; }
    void SetAsDateTime(TDateTime value) { FValue = TStamp{value}; }
    void SetNull() { FValue = std::monostate(); }
    bool IsNull() const { return std::holds_alternative<std::monostate>(FValue); }

private:
    friend class TIBSQL;
    struct TStamp {
        TDateTime Value;
    };
    std::variant<std::monostate, qint64, double, QString, TStamp> FValue;
};

class TIBSQL;

// A column of the current row, read on demand.
class TIBField {
public:
    QString Name() const;
    bool IsNull() const;
    int AsInteger() const;
    qint64 AsInt64() const;
    double AsDouble() const;
    // CHAR values keep their padding.
    QString AsString() const;
    TDateTime AsDateTime() const;
    // A 32-bit integer column (INTEGER, no scale).
    bool IsInteger32() const;

private:
    friend class TIBSQL;
    TIBField(const TIBSQL* sql, unsigned index) : FSql(sql), FIndex(index) {}
    [[noreturn]] static void ThrowNoRow();
    const unsigned char* Data() const;
    unsigned Type() const;
    int Scale() const;
    QByteArray Bytes() const;
    // A CHAR or VARCHAR holding only an optional minus and up to 18 digits, blanks around them.
    bool PlainDecimal(qint64& value) const;
    const TIBSQL* FSql;
    unsigned FIndex;
};

class TIBSQL {
public:
    TIBSQL() = default;
    ~TIBSQL();
    TIBSQL(const TIBSQL&) = delete;
    TIBSQL& operator=(const TIBSQL&) = delete;

    TIBDatabase* Database = nullptr;
    TIBTransaction* Transaction = nullptr;
    bool ParamCheck = true;
    // The statement stays prepared on the database for the next TIBSQL with the same text. Only
    // for statements run again and again on tables that are never dropped: a kept statement holds
    // its tables in use.
    bool KeepPrepared = false;

    // A new text frees the prepared statement and forgets the parameters.
    void SetSQL(const QString& sql);
    const QString& SQL() const { return FSQL; }

    void Prepare();
    bool Prepared() const { return FPrepared.Statement != nullptr; }
    // Raises EIBClientError when the text has no such parameter (names compare without case).
    TIBParam& ParamByName(const QString& name);
    // Prepares when needed, binds the parameters and runs the statement; a select stays open on
    // its first row (or at Eof).
    void ExecQuery();
    void Next();
    bool Eof() const { return FEof; }
    void Close();
    // Close, and release the prepared statement.
    void FreeHandle();

    int FieldCount() const;
    TIBField Fields(int index) const;
    // Raises EIBClientError when there is no such column.
    TIBField FieldByName(const QString& name) const;

    // The current row packed for a copy reader (UnpackRow): each column's null indicator and the
    // bytes its value uses (a VARCHAR's length and text, not its whole room). At most
    // PackedRowBound bytes; the bytes written.
    std::size_t PackRow(char* to) const;
    std::size_t PackedRowBound() const;
    // The result's blob columns, whose values a row's bytes only name: a copy reader is given
    // them read (ReadBlobColumn), in this order.
    std::vector<int> BlobColumns() const;
    // The current row's value of a blob column; empty when NULL.
    QByteArray ReadBlobColumn(int index) const;
    // Makes this statement a copy reader of source's rows: it has source's column layout and no
    // statement, cursor or transaction, and UnpackRow gives it each row to read. Source must stay
    // prepared while this one reads.
    void ReadCopiesOf(const TIBSQL& source);
    // The current row from bytes source's PackRow wrote, and the values of its blob columns in
    // the order of BlobColumns, which must stay while the row is read. The bytes read.
    std::size_t UnpackRow(const char* from, const QByteArray* blobs);

private:
    friend class TIBField;
    friend class TIBTransaction;
    [[noreturn]] static void ThrowOutOfRange(int index);
    // The input message of the values set: its layout (kept with the statement, see FPrepared) and bytes.
    QByteArray& BuildInput(Firebird::IMessageMetadata*& metadata);
    Firebird::IMessageMetadata* LayOutInput();
    QByteArray& FillInput();
    // Blob ids are the 8 bytes of the message buffer.
    void WriteBlob(const QByteArray& text, unsigned char* id);
    QByteArray ReadBlob(const unsigned char* id) const;
    void Link(TIBTransaction* transaction);

    QString FSQL;
    QStringList FNames;       // one per distinct parameter, as first written
    std::vector<int> FSlots;  // for each "?", its index in FNames
    std::vector<TIBParam> FParams;
    // FSlots were read from the text (ParamCheck was on when it was set).
    bool FParsedWithCheck = false;
    // The statement, its layouts and its input message's (kept for values of the same shape, see
    // BuildInput): taken from the database and given back to it when kept.
    TIBPrepared FPrepared;
    // The text the statement was prepared from, and the database that keeps it, when kept.
    QByteArray FKeptText;
    TIBDatabase* FKeptBy = nullptr;
    Firebird::IResultSet* FCursor = nullptr;
    QByteArray FRow;
    // The input message's bytes, filled afresh for each run.
    QByteArray FMessage;
    bool FEof = true;
    bool FHasRow = false;
    // FPrepared is source's layout, borrowed by a copy reader: it releases nothing of it.
    bool FBorrowedLayout = false;
    // A copy reader's: for each column its place among the blob values, -1 for others; the values.
    std::vector<int> FBlobSlots;
    const QByteArray* FBlobs = nullptr;
    TIBTransaction* FTransactionLink = nullptr;
};

// What every read of a column does, inline: a list reads a million rows of twenty columns.

inline TIBField TIBSQL::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        ThrowOutOfRange(index);
    return TIBField(this, static_cast<unsigned>(index));
}

inline int TIBSQL::FieldCount() const
{
    return static_cast<int>(FPrepared.Columns.size());
}

inline const unsigned char* TIBField::Data() const
{
    if (!FSql->FHasRow)
        ThrowNoRow();
    return reinterpret_cast<const unsigned char*>(FSql->FRow.constData()) + FSql->FPrepared.Columns[FIndex].Offset;
}

inline unsigned TIBField::Type() const
{
    return FSql->FPrepared.Columns[FIndex].Type;
}

inline int TIBField::Scale() const
{
    return FSql->FPrepared.Columns[FIndex].Scale;
}

inline bool TIBField::IsNull() const
{
    if (!FSql->FHasRow)
        ThrowNoRow();
    short indicator = 0;
    std::memcpy(&indicator, FSql->FRow.constData() + FSql->FPrepared.Columns[FIndex].NullOffset, sizeof indicator);
    return indicator != 0;
}

}  // namespace ovd
