/*
 * Decodes tagged values from a device or from a byte array held in memory. A typed read takes the
 * one-byte tag first and lets it choose how the payload is decoded, while NextValue looks at the
 * tag without taking it. FStream decides the source: when it is null, FPos marks the place in
 * FData, otherwise the device keeps its own position. A tag once taken is not put back, so after
 * an exception the position may lie inside a value.
 */
#include "core/Reader.h"

#include "core/Codepage.h"
#include "core/ExtendedReal.h"

#include <QIODevice>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>

namespace ovd {

namespace {

// Long payloads are read in pieces so that a corrupt length never allocates more than the data holds.
constexpr qint64 kReadChunk = 64 * 1024;
constexpr int kExtendedSize = 10;

[[noreturn]] void ReadError()
{
    throw EReadError(QStringLiteral("Stream read error"));
}

}  // namespace

// The device is not owned and must outlive the reader.
TReader::TReader(QIODevice& stream) : FStream(&stream) {}

// QByteArray shares its data implicitly, so holding it here copies no bytes.
TReader::TReader(const QByteArray& data) : FData(data) {}

TReader::~TReader() = default;

void TReader::PropValueError()
{
    throw EReadError(QStringLiteral("Invalid property value"));
}

void TReader::Read(void* buffer, qint64 count)
{
    if (count <= 0)
        return;
    if (!FStream) {
        // Checked before anything moves, so a failed read over the array leaves FPos where it was.
        if (FData.size() - FPos < count)
            ReadError();
        std::memcpy(buffer, FData.constData() + FPos, static_cast<std::size_t>(count));
        FPos += count;
        return;
    }
    if (FStream->read(static_cast<char*>(buffer), count) != count)
        ReadError();
}

QByteArray TReader::ReadBytes(qint64 count)
{
    if (count < 0)
        PropValueError();
    if (!FStream) {
        if (FData.size() - FPos < count)
            ReadError();
        QByteArray out(FData.constData() + FPos, count);
        FPos += count;
        return out;
    }
    // Only a random-access device can tell how much is left; there a shortage is found before any
    // byte is consumed. A sequential one may still be receiving, so it is left to the loop.
    if (!FStream->isSequential() && FStream->bytesAvailable() < count)
        ReadError();
    QByteArray out;
    while (out.size() < count) {
        // 150000 bytes are read as 65536, 65536 and 18928; the first short piece raises.
        const qint64 piece = std::min(count - out.size(), kReadChunk);
        const QByteArray part = FStream->read(piece);
        if (part.size() != piece)
            ReadError();
        out += part;
    }
    return out;
}

std::uint64_t TReader::ReadUInt(int size)
{
    unsigned char bytes[8];
    Read(bytes, size);
    std::uint64_t value = 0;
    // The lowest byte comes first in the data: 34 12 gives 0x1234 whatever the byte order of the
    // machine. The buffer limits size to 8.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

TValueType TReader::ReadValue()
{
    return static_cast<TValueType>(ReadUInt(1));
}

TValueType TReader::NextValue()
{
    if (!FStream) {
        if (FPos >= FData.size())
            ReadError();
        return static_cast<TValueType>(static_cast<unsigned char>(FData[FPos]));
    }
    char tag = 0;
    // Peeking leaves the tag for the ReadValue that follows.
    if (FStream->peek(&tag, 1) != 1)
        ReadError();
    return static_cast<TValueType>(static_cast<unsigned char>(tag));
}

bool TReader::EndOfList()
{
    return NextValue() == svNull;
}

std::int32_t TReader::ReadIntegerPayload(TValueType value)
{
    // The cast to the signed type of the same width extends the sign: an svInt8 byte of FF gives
    // -1. svInt64 is refused here, which is why ReadInt64 handles it before calling.
    switch (value) {
    case svInt8:
        return static_cast<std::int8_t>(ReadUInt(1));
    case svInt16:
        return static_cast<std::int16_t>(ReadUInt(2));
    case svInt32:
        return static_cast<std::int32_t>(ReadUInt(4));
    default:
        PropValueError();
    }
}

std::int32_t TReader::ReadInteger()
{
    return ReadIntegerPayload(ReadValue());
}

std::int64_t TReader::ReadInt64()
{
    const TValueType value = ReadValue();
    if (value == svInt64)
        return static_cast<std::int64_t>(ReadUInt(8));
    return ReadIntegerPayload(value);
}

bool TReader::ReadBoolean()
{
    const TValueType value = ReadValue();
    if (value == svTrue)
        return true;
    // Consuming only the tag would leave the payload to be read as the next value.
    SkipPayload(value);
    return false;
}

double TReader::ReadFloat()
{
    const TValueType value = ReadValue();
    if (value != svExtended)
        return ReadIntegerPayload(value);
    TExtendedBytes bytes;
    Read(bytes.data(), kExtendedSize);
    return ExtendedToDouble(bytes);
}

TDateTime TReader::ReadDate()
{
    const TValueType value = ReadValue();
    if (value != svDate)
        return ReadIntegerPayload(value);
    // The eight bytes are the bit pattern of a double, not a number to convert.
    return std::bit_cast<double>(ReadUInt(8));
}

qint64 TReader::ReadLength32()
{
    // Lengths are signed 32-bit on disk; a negative one can only come from a corrupt file.
    const auto length = static_cast<std::int32_t>(ReadUInt(4));
    if (length < 0)
        PropValueError();
    return length;
}

QString TReader::ReadUnicodePayload(TValueType value)
{
    // The length counts bytes for svUTF8String but 16-bit units for svWString, hence the doubling
    // below. ReadLength32 returns 64 bits, so the doubling cannot overflow.
    if (value == svUTF8String) {
        // A string's first character may be U+FEFF; fromUtf8 would take it for a byte-order mark.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(ReadBytes(ReadLength32()));
    }
    const QByteArray units = ReadBytes(ReadLength32() * 2);
    QString out(units.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(units[2 * i])
                                             | static_cast<unsigned char>(units[2 * i + 1]) << 8));
    return out;
}

QString TReader::ReadAnsi(qint64 count)
{
    if (FStream)
        return AnsiToString(ReadBytes(count));
    // Over the array the text is converted straight from FData, without the temporary copy
    // ReadBytes would make, so its checks of the count are repeated here.
    if (count < 0)
        PropValueError();
    if (FData.size() - FPos < count)
        ReadError();
    QString text = AnsiToString(FData.constData() + FPos, count);
    FPos += count;
    return text;
}

QByteArray TReader::ReadStr8()
{
    const TValueType value = ReadValue();
    switch (value) {
    case svString:
        // The length of an svString is a single byte, so it holds at most 255 bytes; svLString has
        // a 32-bit length.
        return ReadBytes(static_cast<qint64>(ReadUInt(1)));
    case svLString:
        return ReadBytes(ReadLength32());
    case svWString:
    case svUTF8String:
        return StringToAnsi(ReadUnicodePayload(value));
    default:
        PropValueError();
    }
}

QString TReader::ReadString()
{
    const TValueType value = ReadValue();
    switch (value) {
    case svString:
        return ReadAnsi(static_cast<qint64>(ReadUInt(1)));
    case svLString:
        return ReadAnsi(ReadLength32());
    case svWString:
    case svUTF8String:
        return ReadUnicodePayload(value);
    default:
        PropValueError();
    }
}

QChar TReader::ReadChar()
{
    const QString s = ReadString();
    // Counts UTF-16 units: an empty string is refused, and so is a character that needs a
    // surrogate pair.
    if (s.size() != 1)
        PropValueError();
    return s.front();
}

QString TReader::ReadIdent()
{
    // These constants have tags of their own and no payload, so their names are supplied here.
    switch (ReadValue()) {
    case svIdent:
        return ReadAnsi(static_cast<qint64>(ReadUInt(1)));
    case svFalse:
        return QStringLiteral("False");
    case svTrue:
        return QStringLiteral("True");
    case svNull:
        return QStringLiteral("Null");
    case svNil:
        return QStringLiteral("nil");
    default:
        PropValueError();
    }
}

void TReader::ReadListBegin()
{
    if (ReadValue() != svList)
        PropValueError();
}

void TReader::ReadListEnd()
{
    if (ReadValue() != svNull)
        PropValueError();
}

void TReader::SkipPayload(TValueType value)
{
    // Lists nest; count the depth rather than recurse, so deep garbage cannot exhaust the stack.
    qint64 depth = 0;
    // Each round skips one payload and stops once no list is open. For a list holding one svInt8,
    // depth goes to 1, stays 1 over the integer and returns to 0 at svNull, which ends the loop.
    for (;;) {
        switch (value) {
        case svNull:
            // Outside a list svNull is a complete value, so depth must not fall below 0.
            if (depth > 0)
                --depth;
            break;
        case svList:
            ++depth;
            break;
        case svFalse:
        case svTrue:
        case svNil:
            break;
        case svInt8:
        case svInt16:
        case svInt32:
            // Read only to move past it; the tag gives the size.
            ReadIntegerPayload(value);
            break;
        case svInt64:
        case svDate:
            ReadBytes(8);
            break;
        case svExtended:
            ReadBytes(kExtendedSize);
            break;
        case svString:
        case svIdent:
            ReadBytes(static_cast<qint64>(ReadUInt(1)));
            break;
        case svLString:
        case svUTF8String:
            ReadBytes(ReadLength32());
            break;
        case svWString:
            ReadBytes(ReadLength32() * 2);
            break;
        default:
            PropValueError();
        }
        if (depth == 0)
            return;
        value = ReadValue();
    }
}

void TReader::SkipValue()
{
    SkipPayload(ReadValue());
}

}  // namespace ovd
