#pragma once
// The object-stream writer: typed values, each behind a one-byte tag, in the encoding that every
// data file of the program shares.

#include "core/DateTime.h"
#include "core/Filer.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>

class QBuffer;
class QIODevice;

namespace ovd {

class TWriter {
public:
    // Writes at the stream's current position; the stream must be open for writing.
    explicit TWriter(QIODevice& stream);
    // Appends to buffer.
    explicit TWriter(QByteArray& buffer);
    virtual ~TWriter();
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    // The smallest of svInt8, svInt16, svInt32 that holds the value.
    void WriteInteger(std::int32_t value);
    // An integer when it fits 32 bits, else svInt64.
    void WriteInt64(std::int64_t value);
    void WriteBoolean(bool value);
    // Pure 7-bit text as svString (up to 255 characters) or svLString, any other as svUTF8String.
    virtual void WriteString(const QString& value);
    // "False", "True", "Null", "nil" (any case) as their own tags; others svIdent, cut to 255.
    void WriteIdent(const QString& ident);
    void WriteFloat(double value);
    void WriteDate(TDateTime value);
    void WriteChar(QChar value);
    void WriteListBegin();
    void WriteListEnd();
    // Raw bytes without a tag (fixed-size records).
    void Write(const void* buffer, qint64 count);
    void Write(const QByteArray& bytes);

    // svString below 256 bytes, else svLString; the bytes are written as they are (cipher text).
    void WriteStr8(const QByteArray& bytes);

protected:
    void WriteValue(TValueType value);

private:
    void WriteUInt(std::uint64_t value, int size);

    std::unique_ptr<QBuffer> FOwnBuffer;
    QIODevice* FStream;
};

}  // namespace ovd
