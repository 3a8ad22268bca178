/*
 * Runs SQL text and reads its rows. SetSQL splits the text into named values and positional slots,
 * Prepare obtains the statement with its layouts, BuildInput packs the values into one message,
 * and ExecQuery runs it and leaves the first row in FRow, where TIBField decodes a column by type
 * and offset. Statement and layouts travel together as a TIBPrepared, borrowed from the database's
 * store under KeepPrepared and handed back by FreeHandle. A TIBSQL can instead read rows another
 * one packed: ReadCopiesOf borrows that one's layout and UnpackRow fills FRow.
 */
#include "db/IBSQL.h"

#include "core/Codepage.h"
#include "db/FbClient.h"
#include "db/IBDatabase.h"
#include "db/IBTransaction.h"
#include "db/SqlParams.h"

#include <QScopeGuard>
#include <cmath>
#include <cstring>
#include <utility>

namespace ovd {

namespace {

using namespace Firebird;

// 1899-12-30, day 0 of TDateTime, as a day of the stored form (days since 1858-11-17).
constexpr int kDateTimeDayZero = 15018;
// Stored times count ten-thousandths of a second: 86,400 seconds times 10,000.
constexpr double kTimeUnitsPerDay = 864000000.0;
// The character set of the attachment (TIBDatabase asks for it).
constexpr unsigned kWin1252CharSet = 53;
constexpr unsigned kBlobSegment = 32767;

// Copying is defined for whatever alignment p has in the byte buffer; reading through a cast
// pointer would not be.
template <class T>
T ReadAs(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Firebird's scale is a power of ten, negative for decimals: scale -2 gives 0.01, so a stored 1234
// reads as 12.34.
double ScaleOf(int scale)
{
    return std::pow(10.0, scale);
}

}  // namespace

TIBTimestamp DateTimeToTimestamp(TDateTime value)
{
    // A negative value counts its days back from day 0 and its time forward within the day.
    double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    double units = std::round(fraction * kTimeUnitsPerDay);
    if (units >= kTimeUnitsPerDay) {
        units = 0;
        days += value < 0 ? -1 : 1;
    }
    return {static_cast<int>(days) + kDateTimeDayZero, static_cast<unsigned>(units)};
}

TDateTime TimestampToDateTime(TIBTimestamp value)
{
    const double days = value.Date - kDateTimeDayZero;
    const double fraction = value.Time / kTimeUnitsPerDay;
    // Before day 0 the time is subtracted, to match the way such values are written: date 15017
    // with 216,000,000 units is day -1 and a quarter, so -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

TIBSQL::~TIBSQL()
{
    // The cursor and statement go first, then the transaction is told to forget this object, so
    // that it keeps no pointer to a destroyed one.
    FreeHandle();
    if (FTransactionLink)
        FTransactionLink->RemoveSQLObject(this);
}

void TIBSQL::SetSQL(const QString& sql)
{
    // The same text again on a statement its database keeps: only the values start afresh, so that
    // a writer setting its one text for every row neither parses nor looks it up again.
    if (KeepPrepared && ParamCheck && FParsedWithCheck && FPrepared.Statement && FKeptBy == Database && sql == FSQL) {
        // Ends a cursor left open by the last run. The values all fall back to null, so a
        // parameter the writer does not set again is stored as null and not with the previous
        // row's value.
        Close();
        for (TIBParam& param : FParams)
            param.SetNull();
        return;
    }
    FreeHandle();
    FSQL = sql;
    // Remembers how this text was parsed: if ParamCheck is switched on afterwards, the shortcut
    // above must not rely on name lists that were never filled.
    FParsedWithCheck = ParamCheck;
    FNames.clear();
    FSlots.clear();
    FParams.clear();
    if (!ParamCheck)
        return;
    // One value per distinct name, one slot per occurrence: the names "A", "B", "a" give two
    // values and the slots 0, 1, 0, so setting A once fills both places.
    for (const QString& name : MakePositional(sql).Names) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < FNames.size(); ++i) {
            if (FNames[i].compare(name, Qt::CaseInsensitive) == 0)
                index = i;
        }
        if (index < 0) {
            index = FNames.size();
            FNames.append(name);
            FParams.emplace_back();
        }
        FSlots.push_back(static_cast<int>(index));
    }
}

void TIBSQL::Prepare()
{
    if (FPrepared.Statement)
        return;
    if (!Database || !Transaction)
        throw EIBClientError(QStringLiteral("Statement has no database or transaction"));
    const QByteArray text = StringToAnsi(ParamCheck ? MakePositional(FSQL).Text : FSQL);
    IAttachment* attachment = Database->Attachment();
    ITransaction* transaction = Transaction->Handle();
    if (KeepPrepared) {
        // Noted even when the store has nothing for this text: the statement prepared below is
        // then offered to the store under the same key by FreeHandle.
        FKeptText = text;
        FKeptBy = Database;
        FPrepared = Database->TakeStatement(text);
        // A kept statement comes with its layouts.
        if (FPrepared.Statement)
            return;
    }
    FPrepared.Statement = fb::Call([&](ThrowStatusWrapper* status) {
        return attachment->prepare(status, transaction, static_cast<unsigned>(text.size()), text.constData(),
                                   static_cast<unsigned>(Database->SQLDialect), IStatement::PREPARE_PREFETCH_METADATA);
    });
    if (!FPrepared.Statement)
        return;
    IStatement* statement = FPrepared.Statement;
    FPrepared.Output = fb::Call([&](ThrowStatusWrapper* status) { return statement->getOutputMetadata(status); });
    fb::Call([&](ThrowStatusWrapper* status) {
        IMessageMetadata* output = FPrepared.Output;
        FPrepared.Type = statement->getType(status);
        FPrepared.RowLength = output->getMessageLength(status);
        const unsigned count = output->getCount(status);
        FPrepared.Columns.clear();
        FPrepared.Columns.reserve(count);
        // The lowest bit of a type only says that the column may be null. With it cleared, the
        // types compare directly with the SQL_ constants elsewhere; null itself is read from the
        // indicator at NullOffset.
        for (unsigned i = 0; i < count; ++i)
            FPrepared.Columns.push_back({output->getType(status, i) & ~1u, output->getOffset(status, i),
                                         output->getNullOffset(status, i), output->getLength(status, i),
                                         output->getScale(status, i)});
    });
}

// The reference lasts until SetSQL parses a text again, which empties FParams.
TIBParam& TIBSQL::ParamByName(const QString& name)
{
    // Writers name their parameters as the text does: an exact match spares the case folding, and
    // no two names differ only in case.
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        if (FNames[i] == name)
            return FParams[static_cast<size_t>(i)];
    }
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return FParams[static_cast<size_t>(i)];
    }
    throw EIBClientError(QStringLiteral("Parameter %1 not found").arg(name));
}

QByteArray& TIBSQL::BuildInput(IMessageMetadata*& metadata)
{
    // The kinds of the values (and the lengths of the texts, one byte per character in the
    // attachment's code page) the message was laid out for: values of the same kinds and lengths
    // go into the same layout, asked of the statement once.
    const auto shapeAt = [this](size_t i) {
        const auto& value = FParams[static_cast<size_t>(FSlots[i])].FValue;
        const auto* text = std::get_if<QString>(&value);
        return std::pair<qsizetype, qsizetype>(static_cast<qsizetype>(value.index()), text ? text->size() : 0);
    };
    // The shape holds two entries per slot, kind and text length. A number followed by a
    // five-letter text matches its next run only if that text again has five letters, since
    // LayOutInput sizes the field to the text. Without ParamCheck the shape is empty and one
    // layout serves every run.
    bool same = FPrepared.Input && FPrepared.InputShape.size() == (ParamCheck ? FSlots.size() * 2 : 0);
    for (size_t i = 0; same && ParamCheck && i < FSlots.size(); ++i)
        same = shapeAt(i) == std::pair(FPrepared.InputShape[i * 2], FPrepared.InputShape[i * 2 + 1]);
    if (same) {
        metadata = FPrepared.Input;
        return FillInput();
    }
    // Released before the new one is asked for: if LayOutInput raises, Input is null and the next
    // run lays the message out again instead of matching a stale shape.
    FPrepared.ReleaseInput();
    std::vector<qsizetype> shape;
    if (ParamCheck) {
        shape.reserve(FSlots.size() * 2);
        for (size_t i = 0; i < FSlots.size(); ++i) {
            const auto [kind, length] = shapeAt(i);
            shape.push_back(kind);
            shape.push_back(length);
        }
    }
    metadata = LayOutInput();
    // FPrepared owns the layout from here on and takes it along to the store; the caller's pointer
    // is only a loan.
    FPrepared.Input = metadata;
    FPrepared.InputShape = std::move(shape);
    // Where each value goes, read once with the layout.
    fb::Call([&](ThrowStatusWrapper* status) {
        const unsigned count = metadata->getCount(status);
        FPrepared.InputLength = metadata->getMessageLength(status);
        FPrepared.InputSlots.clear();
        FPrepared.InputSlots.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            FPrepared.InputSlots.push_back(
                {metadata->getType(status, i) & ~1u, metadata->getOffset(status, i), metadata->getNullOffset(status, i)});
    });
    return FillInput();
}

// Fields take the type of the value supplied, not of the column, and Firebird converts between
// them on execution. A null value keeps the described type, and so does a text meant for a blob,
// which is sent as a blob id.
IMessageMetadata* TIBSQL::LayOutInput()
{
    return fb::Call([&](ThrowStatusWrapper* status) {
        std::unique_ptr<IMessageMetadata, fb::Releaser<IMessageMetadata>> described(
            FPrepared.Statement->getInputMetadata(status));
        const unsigned count = described->getCount(status);
        // Guards the FSlots index in the loop below. Call catches only Firebird's own exceptions,
        // so this error passes through it unchanged.
        if (ParamCheck && count != FSlots.size())
            throw EIBClientError(QStringLiteral("The statement has %1 parameters, its text %2").arg(count).arg(FSlots.size()));
        std::unique_ptr<IMetadataBuilder, fb::Releaser<IMetadataBuilder>> builder(described->getBuilder(status));
        for (unsigned i = 0; i < count; ++i) {
            const unsigned type = described->getType(status, i) & ~1u;
            builder->setType(status, i, type | 1u);  // every parameter may be null
            if (!ParamCheck)
                continue;
            const TIBParam& param = FParams[static_cast<size_t>(FSlots[i])];
            if (std::holds_alternative<qint64>(param.FValue)) {
                builder->setType(status, i, SQL_INT64 | 1u);
                builder->setLength(status, i, sizeof(ISC_INT64));
                builder->setScale(status, i, 0);
            } else if (std::holds_alternative<double>(param.FValue)) {
                builder->setType(status, i, SQL_DOUBLE | 1u);
                builder->setLength(status, i, sizeof(double));
                builder->setScale(status, i, 0);
            } else if (std::holds_alternative<TIBParam::TStamp>(param.FValue)) {
                builder->setType(status, i, SQL_TIMESTAMP | 1u);
                builder->setLength(status, i, sizeof(ISC_TIMESTAMP));
                builder->setScale(status, i, 0);
            } else if (std::holds_alternative<QString>(param.FValue) && type != SQL_BLOB) {
                // FillInput copies the whole text into this field, so the width must cover its
                // bytes; one character is one byte here. An empty text still gets a field one byte
                // wide and is told from null by the indicator.
                const qsizetype length = std::get<QString>(param.FValue).size();
                builder->setType(status, i, SQL_VARYING | 1u);
                builder->setLength(status, i, static_cast<unsigned>(std::max<qsizetype>(length, 1)));
                builder->setScale(status, i, 0);
                // A text sent to a number or date column: the described slot is no text and brings
                // no character set for one, so the attachment's is named. Slots described as text
                // keep their own.
                if (type != SQL_TEXT && type != SQL_VARYING)
                    builder->setCharSet(status, i, kWin1252CharSet);
            }
        }
        return builder->getMetadata(status);
    });
}

QByteArray& TIBSQL::FillInput()
{
    FMessage.resize(static_cast<qsizetype>(FPrepared.InputLength));
    FMessage.fill('\0');
    auto* base = reinterpret_cast<unsigned char*>(FMessage.data());
    for (size_t i = 0; i < FPrepared.InputSlots.size(); ++i) {
        const TIBPrepared::TInputSlot& slot = FPrepared.InputSlots[i];
        unsigned char* data = base + slot.Offset;
        const short null = -1;
        // Each slot starts as null (-1), and only a slot with a value is set back to 0 below.
        // Without ParamCheck there are no values, so the whole message stays null.
        std::memcpy(base + slot.NullOffset, &null, sizeof(null));
        if (!ParamCheck)
            continue;
        const auto& value = FParams[static_cast<size_t>(FSlots[i])].FValue;
        if (std::holds_alternative<std::monostate>(value))
            continue;
        std::memset(base + slot.NullOffset, 0, sizeof(short));
        if (const auto* integer = std::get_if<qint64>(&value)) {
            const ISC_INT64 v = *integer;
            std::memcpy(data, &v, sizeof(v));
        } else if (const auto* real = std::get_if<double>(&value)) {
            std::memcpy(data, real, sizeof(double));
        } else if (const auto* stamp = std::get_if<TIBParam::TStamp>(&value)) {
            const TIBTimestamp t = DateTimeToTimestamp(stamp->Value);
            ISC_TIMESTAMP v{t.Date, t.Time};
            std::memcpy(data, &v, sizeof(v));
        } else if (const auto* text = std::get_if<QString>(&value)) {
            const QByteArray bytes = StringToAnsi(*text);
            // A blob field holds just the id of a blob, so the text is stored first and its id put
            // here. Other text goes in as a two-byte length and the bytes: "Alarm" is the number 5
            // and five letters.
            if (slot.Type == SQL_BLOB) {
                WriteBlob(bytes, data);
            } else {
                const auto length = static_cast<unsigned short>(bytes.size());
                std::memcpy(data, &length, sizeof(length));
                std::memcpy(data + sizeof(length), bytes.constData(), static_cast<size_t>(bytes.size()));
            }
        }
    }
    return FMessage;
}

void TIBSQL::WriteBlob(const QByteArray& text, unsigned char* id)
{
    fb::Call([&](ThrowStatusWrapper* status) {
        // createBlob puts the new blob's id here; it is copied into the message only after close
        // has succeeded.
        ISC_QUAD quad{};
        IBlob* blob = Database->Attachment()->createBlob(status, Transaction->Handle(), &quad, 0, nullptr);
        try {
            // A text of 70,000 bytes is written as segments of 32,767, 32,767 and 4,466. An empty
            // text writes none and makes an empty blob, which is not null.
            for (qsizetype at = 0; at < text.size(); at += kBlobSegment) {
                const auto length = static_cast<unsigned>(std::min<qsizetype>(kBlobSegment, text.size() - at));
                blob->putSegment(status, length, text.constData() + at);
            }
            blob->close(status);
        } catch (...) {
            // A successful close releases the blob itself, so release is called only where writing
            // or closing failed.
            blob->release();
            throw;
        }
        std::memcpy(id, &quad, sizeof(quad));
    });
}

QByteArray TIBSQL::ReadBlob(const unsigned char* id) const
{
    return fb::Call([&](ThrowStatusWrapper* status) {
        ISC_QUAD quad;
        std::memcpy(&quad, id, sizeof(quad));
        QByteArray result;
        IBlob* blob = Database->Attachment()->openBlob(status, Transaction->Handle(), &quad, 0, nullptr);
        try {
            char segment[kBlobSegment];
            for (;;) {
                unsigned length = 0;
                const int rc = blob->getSegment(status, sizeof(segment), segment, &length);
                // RESULT_SEGMENT means the segment was longer than the buffer and its rest comes
                // with the next call, so it is appended like a full one. Any other result ends the
                // blob.
                if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
                    break;
                result.append(segment, length);
            }
            blob->close(status);
        } catch (...) {
            blob->release();
            throw;
        }
        return result;
    });
}

void TIBSQL::Link(TIBTransaction* transaction)
{
    // Returning here keeps a statement that runs repeatedly in one transaction registered once. On
    // a change of transaction the old one is told first, so that it does not go on holding this
    // object.
    if (FTransactionLink == transaction)
        return;
    if (FTransactionLink)
        FTransactionLink->RemoveSQLObject(this);
    FTransactionLink = transaction;
    transaction->AddSQLObject(this);
}

void TIBSQL::ExecQuery()
{
    // The order matters: the last run's cursor is closed before its statement runs again, and the
    // statement must be prepared before BuildInput can ask it for the input layout.
    Close();
    Prepare();
    Link(Transaction);
    IMessageMetadata* input = nullptr;
    QByteArray& inBuffer = BuildInput(input);
    ITransaction* transaction = Transaction->Handle();
    // A statement that failed is not kept: its attachment may be going.
    auto dropKept = qScopeGuard([this] { FKeptBy = nullptr; });
    fb::Call([&](ThrowStatusWrapper* status) {
        const unsigned type = FPrepared.Type;
        const size_t outCount = FPrepared.Columns.size();
        // The row buffer of the run before serves again, cleared.
        FRow.resize(static_cast<qsizetype>(FPrepared.RowLength));
        FRow.fill('\0');
        if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
            FCursor = FPrepared.Statement->openCursor(status, transaction, input, inBuffer.data(), FPrepared.Output, 0);
            FEof = false;
            // The first row is fetched at once, so FEof and FHasRow already describe the result
            // when ExecQuery returns; an empty result shows as FEof. The fetch clears the same
            // thread status, which nothing here uses afterwards.
            Next();
        } else if (outCount > 0) {
            // A statement that returns values without being a select delivers its one row with the
            // execution. No cursor exists, and the first Next ends the reading.
            FPrepared.Statement->execute(status, transaction, input, inBuffer.data(), FPrepared.Output, FRow.data());
            FHasRow = true;
            FEof = false;
        } else {
            // With no result columns, FEof stays set from the Close at the start.
            FPrepared.Statement->execute(status, transaction, input, inBuffer.data(), nullptr, nullptr);
        }
    });
    // On success FKeptBy stays and the statement may go back to the store. After a failure it is
    // null: FreeHandle releases the statement, and the shortcut in SetSQL no longer applies.
    dropKept.dismiss();
}

void TIBSQL::Next()
{
    if (FEof)
        return;
    if (!FCursor) {
        // The single row of an executed procedure.
        FEof = true;
        FHasRow = false;
        return;
    }
    const int rc = fb::Call([&](ThrowStatusWrapper* status) { return FCursor->fetchNext(status, FRow.data()); });
    // Errors arrive as exceptions, so any other result is the end of the rows. The cursor stays
    // open until Close.
    FHasRow = rc == IStatus::RESULT_OK;
    FEof = !FHasRow;
}

void TIBSQL::Close()
{
    FEof = true;
    FHasRow = false;
    if (!FCursor)
        return;
    IResultSet* cursor = FCursor;
    // Forgotten before the call, so a close that fails is not tried again later. A successful
    // close releases the cursor itself; after a failure the object is dropped by hand.
    FCursor = nullptr;
    try {
        fb::Call([&](ThrowStatusWrapper* status) { cursor->close(status); });
    } catch (const EIBError&) {
        cursor->release();
    }
}

void TIBSQL::FreeHandle()
{
    // A statement must not enter the store with a cursor still open on it, so this comes before
    // the hand-back.
    Close();
    // A borrowed layout still belongs to the source. Its pointers are forgotten without a release,
    // since releasing them here would take the source's reference away.
    if (std::exchange(FBorrowedLayout, false)) {
        FPrepared = {};
        return;
    }
    // Short of a failed run, a statement taken or prepared under KeepPrepared is offered to the
    // store, which may refuse it; then it is released like one that was never meant to be kept.
    if (FPrepared.Statement && FKeptBy && FKeptBy->GiveBackStatement(FKeptText, FPrepared))
        FPrepared = {};
    else
        FPrepared.Release();
    FKeptBy = nullptr;
}

void TIBPrepared::ReleaseInput()
{
    if (Input)
        Input->release();
    Input = nullptr;
    InputShape.clear();
    InputSlots.clear();
    InputLength = 0;
}

// Pointers are set to null as they are released, so calling this again, or on an empty
// TIBPrepared, does nothing.
void TIBPrepared::Release()
{
    ReleaseInput();
    Columns.clear();
    if (Output)
        Output->release();
    Output = nullptr;
    if (Statement)
        Statement->release();
    Statement = nullptr;
    Type = 0;
    RowLength = 0;
}

void TIBSQL::ThrowOutOfRange(int index)
{
    throw EIBClientError(QStringLiteral("Field index %1 out of range").arg(index));
}

// The ascending order counts: ReadCopiesOf numbers its blob slots by it, so the blobs given to
// UnpackRow must stand in the same order.
std::vector<int> TIBSQL::BlobColumns() const
{
    std::vector<int> columns;
    for (std::size_t i = 0; i < FPrepared.Columns.size(); ++i) {
        if (FPrepared.Columns[i].Type == SQL_BLOB)
            columns.push_back(static_cast<int>(i));
    }
    return columns;
}

QByteArray TIBSQL::ReadBlobColumn(int index) const
{
    const TIBField field = Fields(index);
    return field.IsNull() ? QByteArray() : ReadBlob(field.Data());
}

namespace {

// The bytes a column's value uses in a row: a VARCHAR's length and text, else its whole room.
std::size_t ValueBytes(const TIBPrepared::TColumn& column, const char* value)
{
    // Only a VARCHAR is shortened: "Alarm" in a VARCHAR(50) takes 2 + 5 = 7 bytes instead of 52,
    // while a CHAR(10) costs 10 whatever it holds.
    if (column.Type != SQL_VARYING)
        return column.Length;
    unsigned short length = 0;
    std::memcpy(&length, value, sizeof length);
    return sizeof length + length;
}

}  // namespace

// An upper limit, as the length prefix is counted for every column. An INTEGER and a VARCHAR(20)
// give 8 + 24 = 32 bytes; a row holding "Alarm" packs into 6 + 9 = 15.
std::size_t TIBSQL::PackedRowBound() const
{
    std::size_t bound = 0;
    for (const TIBPrepared::TColumn& column : FPrepared.Columns)
        bound += sizeof(short) + sizeof(unsigned short) + column.Length;
    return bound;
}

// The caller provides PackedRowBound bytes at "to"; the result is the count used, so the next row
// can follow directly. A null column leaves just its indicator. A blob column packs only its id,
// so its contents must be carried separately.
std::size_t TIBSQL::PackRow(char* to) const
{
    if (!FHasRow)
        TIBField::ThrowNoRow();
    const char* row = FRow.constData();
    char* at = to;
    for (const TIBPrepared::TColumn& column : FPrepared.Columns) {
        std::memcpy(at, row + column.NullOffset, sizeof(short));
        short indicator = 0;
        std::memcpy(&indicator, at, sizeof indicator);
        at += sizeof(short);
        // A NULL column's value is never read.
        if (indicator != 0)
            continue;
        const std::size_t bytes = ValueBytes(column, row + column.Offset);
        std::memcpy(at, row + column.Offset, bytes);
        at += bytes;
    }
    return static_cast<std::size_t>(at - to);
}

void TIBSQL::ReadCopiesOf(const TIBSQL& source)
{
    FreeHandle();
    FSQL = source.FSQL;
    // Only the pointer is shared and no reference is added: the source must keep its statement for
    // as long as field names are read through this object.
    FPrepared.Output = source.FPrepared.Output;
    FPrepared.Type = source.FPrepared.Type;
    FPrepared.Columns = source.FPrepared.Columns;
    FPrepared.RowLength = source.FPrepared.RowLength;
    FBorrowedLayout = true;
    FRow = QByteArray(static_cast<qsizetype>(FPrepared.RowLength), '\0');
    // Maps a column to its place among the blobs, -1 for other types: with blobs in columns 1 and
    // 4 of five, the slots are -1, 0, -1, -1, 1.
    FBlobSlots.assign(FPrepared.Columns.size(), -1);
    int slot = 0;
    for (const int column : source.BlobColumns())
        FBlobSlots[static_cast<std::size_t>(column)] = slot++;
}

std::size_t TIBSQL::UnpackRow(const char* from, const QByteArray* blobs)
{
    char* row = FRow.data();
    const char* at = from;
    for (const TIBPrepared::TColumn& column : FPrepared.Columns) {
        std::memcpy(row + column.NullOffset, at, sizeof(short));
        short indicator = 0;
        std::memcpy(&indicator, at, sizeof indicator);
        at += sizeof(short);
        // The value bytes in FRow stay those of an earlier row here; the indicator just copied
        // keeps them from being read as a value.
        if (indicator != 0)
            continue;
        const std::size_t bytes = ValueBytes(column, at);
        std::memcpy(row + column.Offset, at, bytes);
        at += bytes;
    }
    // Only the pointer is kept, so the array must outlive the reading of this row. The returned
    // count leads to the next packed row.
    FBlobs = blobs;
    FHasRow = true;
    FEof = false;
    return static_cast<std::size_t>(at - from);
}

// Compares with each column's alias, asked of the client library every time, so a loop over many
// rows does better with an index. When two columns share a name, the first is returned.
TIBField TIBSQL::FieldByName(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields(i).Name().compare(name, Qt::CaseInsensitive) == 0)
            return Fields(i);
    }
    throw EIBClientError(QStringLiteral("Field %1 not found").arg(name));
}

QString TIBField::Name() const
{
    IMessageMetadata* output = FSql->FPrepared.Output;
    return fb::Call([&](ThrowStatusWrapper* status) { return AnsiToString(output->getAlias(status, FIndex)); });
}

void TIBField::ThrowNoRow()
{
    throw EIBClientError(QStringLiteral("No current row"));
}

// The type alone is not enough: a NUMERIC(9,2) is also stored as SQL_LONG, with scale -2.
bool TIBField::IsInteger32() const
{
    return Type() == SQL_LONG && Scale() == 0;
}


// The null indicator is not tested here; AsString and ReadBlobColumn rule null out themselves. A
// CHAR comes with its padding to the full column width, a VARCHAR with just its text, and a number
// or date gives an empty array.
QByteArray TIBField::Bytes() const
{
    const unsigned char* data = Data();
    switch (Type()) {
    case SQL_TEXT: {
        return QByteArray(reinterpret_cast<const char*>(data), FSql->FPrepared.Columns[FIndex].Length);
    }
    case SQL_VARYING:
        return QByteArray(reinterpret_cast<const char*>(data) + 2, ReadAs<unsigned short>(data));
    case SQL_BLOB:
        // A copy reader was given the value with the row.
        if (FSql->FBorrowedLayout)
            return FSql->FBlobs[FSql->FBlobSlots[FIndex]];
        return FSql->ReadBlob(data);
    default:
        return {};
    }
}

double TIBField::AsDouble() const
{
    if (IsNull())
        return 0;
    const unsigned char* data = Data();
    switch (Type()) {
    case SQL_SHORT:
        return ReadAs<short>(data) * ScaleOf(Scale());
    case SQL_LONG:
        return ReadAs<ISC_LONG>(data) * ScaleOf(Scale());
    case SQL_INT64:
        return static_cast<double>(ReadAs<ISC_INT64>(data)) * ScaleOf(Scale());
    case SQL_FLOAT:
        return ReadAs<float>(data);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ReadAs<double>(data);
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return AsDateTime();
    case SQL_BOOLEAN:
        return data[0] ? 1 : 0;
    default: {
        bool ok = false;
        // Text is trimmed first, so a padded "12.5  " reads as 12.5. An empty text raises, unlike
        // a null, which is 0.
        const double value = AsString().trimmed().toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AsString()));
        return value;
    }
    }
}

qint64 TIBField::AsInt64() const
{
    if (IsNull())
        return 0;
    const unsigned type = Type();
    // Whole numbers as stored: the way through a double gave the same value, at a cost paid for
    // every column of every row of a list.
    if (Scale() == 0) {
        switch (type) {
        case SQL_SHORT: return ReadAs<short>(Data());
        case SQL_LONG: return ReadAs<ISC_LONG>(Data());
        case SQL_INT64: return ReadAs<ISC_INT64>(Data());
        default: break;
        }
    }
    // Plain decimal digits stored as text (the event logs' type codes) without a string made.
    if (type == SQL_TEXT || type == SQL_VARYING) {
        // When PlainDecimal declines, for instance at nineteen digits, the text takes the general
        // conversion at the end, which either reads it or raises.
        qint64 value = 0;
        if (PlainDecimal(value))
            return value;
    }
    if ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) || type == SQL_FLOAT || type == SQL_DOUBLE
        || type == SQL_D_FLOAT || type == SQL_BOOLEAN)
        return static_cast<qint64>(std::llround(AsDouble()));
    bool ok = false;
    const qint64 value = AsString().trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AsString()));
    return value;
}

bool TIBField::PlainDecimal(qint64& value) const
{
    const auto* data = reinterpret_cast<const char*>(Data());
    qsizetype length = FSql->FPrepared.Columns[FIndex].Length;
    if (Type() == SQL_VARYING) {
        length = ReadAs<unsigned short>(Data());
        data += 2;
    }
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype first = 0;
    while (first < length && blank(data[first]))
        ++first;
    while (length > first && blank(data[length - 1]))
        --length;
    // In a CHAR(5) holding "-12  " the blanks are cut, the sign is stepped over and "12" gives
    // -12. A lone "-" leaves no digits and is declined.
    const bool negative = first < length && data[first] == '-';
    if (negative)
        ++first;
    // Eighteen digits cannot overflow; anything else takes the general way.
    if (first == length || length - first > 18)
        return false;
    qint64 number = 0;
    for (qsizetype i = first; i < length; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return false;
        number = number * 10 + (data[i] - '0');
    }
    value = negative ? -number : number;
    return true;
}

int TIBField::AsInteger() const
{
    // Meant for values that fit an int; wider ones are read with AsInt64.
    return static_cast<int>(AsInt64());
}

QString TIBField::AsString() const
{
    if (IsNull())
        return {};
    switch (Type()) {
    case SQL_TEXT:
        return AnsiToString(reinterpret_cast<const char*>(Data()), FSql->FPrepared.Columns[FIndex].Length);
    case SQL_VARYING:
        return AnsiToString(reinterpret_cast<const char*>(Data()) + 2, ReadAs<unsigned short>(Data()));
    case SQL_BLOB:
        return AnsiToString(Bytes());
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (Scale() == 0)
            return QString::number(AsInt64());
        // The scale sets the number of decimals, so trailing zeros stay: a stored 1250 with scale
        // -2 reads "12.50".
        return QString::number(AsDouble(), 'f', -Scale());
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return DateTimeToQDateTime(AsDateTime()).toString(Qt::ISODate);
    case SQL_BOOLEAN:
        return Data()[0] ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return QString::number(AsDouble());
    }
}

// Null gives 0, which is also day 0, 1899-12-30; a caller that must tell them apart asks IsNull.
TDateTime TIBField::AsDateTime() const
{
    if (IsNull())
        return 0;
    const unsigned char* data = Data();
    switch (Type()) {
    case SQL_TIMESTAMP: {
        const auto stamp = ReadAs<ISC_TIMESTAMP>(data);
        return TimestampToDateTime({stamp.timestamp_date, stamp.timestamp_time});
    }
    case SQL_TYPE_DATE:
        return TimestampToDateTime({ReadAs<ISC_DATE>(data), 0});
    case SQL_TYPE_TIME:
        // A time alone is a fraction of a day: 432,000,000 units give 0.5, noon.
        return ReadAs<ISC_TIME>(data) / kTimeUnitsPerDay;
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_D_FLOAT:
        // A floating-point column is taken to hold a TDateTime already. Text raises below even if
        // it spells a date.
        return AsDouble();
    default:
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(AsString()));
    }
}

}  // namespace ovd
