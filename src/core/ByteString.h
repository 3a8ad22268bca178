#pragma once
// The growable byte buffer through which the protocol layers and the MIB objects exchange wire data.

#include "core/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace ovd {

class EInvalidByteString : public Exception {
public:
    using Exception::Exception;
};

class TByteString {
public:
    TByteString() = default;
    explicit TByteString(QByteArray bytes) : FBytes(std::move(bytes)) {}

    // Sets the length to count; copies count bytes from data unless it is null, in which case new
    // bytes are zero (never left undefined).
    void SetBytes(const void* data, int count);
    void SetIntegerValue(std::int32_t value, int size);
    void SetRealValue(float value);
    void SetByteValue(std::uint8_t value);
    void SetStringValue(const QByteArray& s);
    void SetWideStringValue(const QString& s);

    std::int32_t GetIntegerValue() const;
    std::uint32_t GetUnsignedValue() const;
    double GetRealValue() const;
    std::uint8_t GetByteValue() const;
    QByteArray GetStringValue() const { return FBytes; }

    // Copies every byte to the start of buffer; bytes beyond the length keep their values.
    void SaveToBuffer(void* buffer, int size) const;
    const std::uint8_t* GetData() const { return reinterpret_cast<const std::uint8_t*>(FBytes.constData()); }
    std::uint8_t* GetData() { return reinterpret_cast<std::uint8_t*>(FBytes.data()); }
    int GetLength() const { return static_cast<int>(FBytes.size()); }
    std::uint8_t operator[](int index) const { return static_cast<std::uint8_t>(FBytes.at(index)); }

    void ReverseBytes();
    void SwapUnicodeBytes();
    void AppendByte(std::uint8_t value);
    void InsertByte(std::uint8_t value, int index);
    void Append(const TByteString& other);
    void Insert(const TByteString& other, int index);
    void Delete(int index, int count);
    void Clear() { FBytes.clear(); }
    void Reserve(int size) { FBytes.reserve(size); }

    const QByteArray& Bytes() const { return FBytes; }
    bool operator==(const TByteString& other) const = default;

private:
    QByteArray FBytes;
};

}  // namespace ovd
