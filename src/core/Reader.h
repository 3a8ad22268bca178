#pragma once
// The object-stream reader: the counterpart of TWriter. It reads exactly the bytes of the values
// asked for; a truncated stream raises "Stream read error", a value of the wrong kind
// "Invalid property value" (both EReadError). Over a byte array it reads in place: the lists of a
// start with thousands of devices are tens of thousands of small values each.

#include "core/DateTime.h"
#include "core/Filer.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>

class QIODevice;

namespace ovd {

class TReader {
public:
    // Reads from the stream's current position and leaves it just behind the last value read.
    explicit TReader(QIODevice& stream);
    explicit TReader(const QByteArray& data);
    virtual ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // svInt8, svInt16 or svInt32, sign-extended.
    std::int32_t ReadInteger();
    // As ReadInteger, or svInt64.
    std::int64_t ReadInt64();
    // True only for svTrue; any other value is skipped whole and reads as False.
    bool ReadBoolean();
    // 8-bit strings in the program's code page, svWString and svUTF8String as written.
    virtual QString ReadString();
    QString ReadIdent();
    // svExtended or an integer.
    double ReadFloat();
    // svDate or an integer.
    TDateTime ReadDate();
    QChar ReadChar();
    void ReadListBegin();
    void ReadListEnd();
    // True when the next value is the end of a list; consumes nothing.
    bool EndOfList();
    TValueType NextValue();
    // Skips one value, a list with everything in it.
    void SkipValue();
    // Raw bytes without a tag (fixed-size records).
    void Read(void* buffer, qint64 count);
    QByteArray ReadBytes(qint64 count);

    // A string value as 8-bit bytes: svString and svLString as they are, the Unicode forms
    // converted to the program's code page.
    QByteArray ReadStr8();

protected:
    TValueType ReadValue();
    [[noreturn]] static void PropValueError();

private:
    std::uint64_t ReadUInt(int size);
    std::int32_t ReadIntegerPayload(TValueType value);
    QString ReadUnicodePayload(TValueType value);
    // The next count bytes as 8-bit text.
    QString ReadAnsi(qint64 count);
    qint64 ReadLength32();
    void SkipPayload(TValueType value);

    // Null over a byte array: then FData from FPos on.
    QIODevice* FStream = nullptr;
    QByteArray FData;
    qint64 FPos = 0;
};

}  // namespace ovd
