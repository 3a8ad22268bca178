/*
 * Encodes values as a one-byte tag followed by a payload, with integers low byte first, and passes
 * them piece by piece to a QIODevice. The typed methods all end in the raw Write, where a short
 * write raises EWriteError. Since a value goes out in several pieces, a failure can leave its
 * beginning in the stream. The caller must pair WriteListBegin with WriteListEnd, as no nesting is
 * tracked.
 */
#include "core/Writer.h"

#include "core/Codepage.h"
#include "core/ExtendedReal.h"

#include <QBuffer>
#include <bit>
#include <limits>

namespace ovd {

namespace {

constexpr int kMaxShortLength = 255;

bool IsPure7Bit(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

}  // namespace

TWriter::TWriter(QIODevice& stream) : FStream(&stream) {}

// FStream takes its pointer from FOwnBuffer, so FOwnBuffer must stay declared first in the class.
// The caller's array is used in place and must outlive the writer.
TWriter::TWriter(QByteArray& buffer) : FOwnBuffer(std::make_unique<QBuffer>(&buffer)), FStream(FOwnBuffer.get())
{
    FOwnBuffer->open(QIODevice::WriteOnly | QIODevice::Append);
}

// Defined here, where QBuffer is a complete type, because unique_ptr needs that to delete it.
TWriter::~TWriter() = default;

void TWriter::Write(const void* buffer, qint64 count)
{
    if (count <= 0)
        return;
    if (FStream->write(static_cast<const char*>(buffer), count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

void TWriter::Write(const QByteArray& bytes)
{
    Write(bytes.constData(), bytes.size());
}

void TWriter::WriteUInt(std::uint64_t value, int size)
{
    // The shifts fix the byte order whatever the machine: 0x1234 in two bytes goes out as 34 12.
    // size must not exceed 8.
    char bytes[8];
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    Write(bytes, size);
}

void TWriter::WriteValue(TValueType value)
{
    WriteUInt(value, 1);
}

void TWriter::WriteInteger(std::int32_t value)
{
    if (value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max()) {
        WriteValue(svInt8);
        // Keeping the low bytes preserves the two's complement value: -2 is written as FE, and 300
        // in the next branch as 2C 01.
        WriteUInt(static_cast<std::uint32_t>(value), 1);
    } else if (value >= std::numeric_limits<std::int16_t>::min()
               && value <= std::numeric_limits<std::int16_t>::max()) {
        WriteValue(svInt16);
        WriteUInt(static_cast<std::uint32_t>(value), 2);
    } else {
        WriteValue(svInt32);
        WriteUInt(static_cast<std::uint32_t>(value), 4);
    }
}

void TWriter::WriteInt64(std::int64_t value)
{
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        WriteInteger(static_cast<std::int32_t>(value));
        return;
    }
    WriteValue(svInt64);
    WriteUInt(static_cast<std::uint64_t>(value), 8);
}

void TWriter::WriteBoolean(bool value)
{
    WriteValue(value ? svTrue : svFalse);
}

void TWriter::WriteStr8(const QByteArray& bytes)
{
    // A single length byte can count to 255, so 256 bytes already need the four-byte length.
    if (bytes.size() <= kMaxShortLength) {
        WriteValue(svString);
        WriteUInt(static_cast<std::uint64_t>(bytes.size()), 1);
    } else {
        WriteValue(svLString);
        WriteUInt(static_cast<std::uint64_t>(bytes.size()), 4);
    }
    Write(bytes);
}

void TWriter::WriteString(const QString& value)
{
    if (IsPure7Bit(value)) {
        WriteStr8(value.toLatin1());
        return;
    }
    // The length written is that of the encoded bytes, not of the characters: one accented letter
    // can count as two.
    const QByteArray utf8 = value.toUtf8();
    WriteValue(svUTF8String);
    WriteUInt(static_cast<std::uint64_t>(utf8.size()), 4);
    Write(utf8);
}

void TWriter::WriteIdent(const QString& ident)
{
    struct Named {
        const char* name;
        TValueType value;
    };
    static constexpr Named kNamed[] = {
        {"False", svFalse},
        {"True", svTrue},
        {"Null", svNull},
        {"nil", svNil},
    };
    for (const Named& n : kNamed) {
        if (ident.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            // The tag alone stands for the name; no text follows it.
            WriteValue(n.value);
            return;
        }
    }
    const QByteArray bytes = StringToAnsi(ident.left(kMaxShortLength));
    WriteValue(svIdent);
    WriteUInt(static_cast<std::uint64_t>(bytes.size()), 1);
    Write(bytes);
}

void TWriter::WriteFloat(double value)
{
    const TExtendedBytes bytes = DoubleToExtended(value);
    WriteValue(svExtended);
    Write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TWriter::WriteDate(TDateTime value)
{
    WriteValue(svDate);
    // The bit pattern goes through WriteUInt so that it gets the same byte order as the integers.
    WriteUInt(std::bit_cast<std::uint64_t>(value), 8);
}

void TWriter::WriteChar(QChar value)
{
    WriteString(QString(value));
}

void TWriter::WriteListBegin()
{
    WriteValue(svList);
}

void TWriter::WriteListEnd()
{
    // The end of a list is the same tag that WriteIdent writes for "Null".
    WriteValue(svNull);
}

}  // namespace ovd
