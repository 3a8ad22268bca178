/*
 * Converts a byte buffer to and from numbers and text, least significant byte first whatever the
 * host's order. The setters replace the whole content, and the number getters read it through
 * SaveToBuffer, whose length checks turn an unsuitable buffer into EInvalidByteString. Edits by
 * position do not raise for an index out of range: insertions append and Delete does nothing.
 */
#include "core/ByteString.h"

#include "core/Format.h"

#include <algorithm>
#include <cstring>

namespace ovd {

void TByteString::SetBytes(const void* data, int count)
{
    const auto oldLength = FBytes.size();
    FBytes.resize(std::max(count, 0));
    if (data)
        std::memcpy(FBytes.data(), data, static_cast<size_t>(FBytes.size()));
    else if (FBytes.size() > oldLength)
        std::memset(FBytes.data() + oldLength, 0, static_cast<size_t>(FBytes.size() - oldLength));
}

void TByteString::SetIntegerValue(std::int32_t value, int size)
{
    // A smaller size drops the high bytes: 300 (0x012C) stored in one byte leaves 0x2C.
    size = std::clamp(size, 0, 4);
    std::uint8_t bytes[4];
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(u >> (8 * i));
    SetBytes(bytes, size);
}

void TByteString::SetRealValue(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Passing the bits through an integer gives the real the same byte order as the other numbers.
    SetIntegerValue(static_cast<std::int32_t>(bits), 4);
}

void TByteString::SetByteValue(std::uint8_t value)
{
    SetBytes(&value, 1);
}

void TByteString::SetStringValue(const QByteArray& s)
{
    FBytes = s;
}

void TByteString::SetWideStringValue(const QString& s)
{
    FBytes.clear();
    FBytes.reserve(s.size() * 2);
    for (QChar c : s) {
        // Each UTF-16 unit goes low byte first, without a terminator; a surrogate pair takes four
        // bytes.
        FBytes.append(static_cast<char>(c.unicode() & 0xFF));
        FBytes.append(static_cast<char>(c.unicode() >> 8));
    }
}

std::int32_t TByteString::GetIntegerValue() const
{
    if (FBytes.isEmpty())
        throw EInvalidByteString("Cannot GetIntegerValue from Zero Length String");
    std::uint8_t buffer[4];
    // The last byte is the most significant, so its top bit is the sign and fills the missing
    // bytes: FE alone reads as -2, FE 00 as 254.
    const bool negative = (static_cast<std::uint8_t>(FBytes.back()) & 0x80) != 0;
    std::memset(buffer, negative ? 0xFF : 0x00, 4);
    SaveToBuffer(buffer, 4);
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | buffer[i];
    return static_cast<std::int32_t>(u);
}

std::uint32_t TByteString::GetUnsignedValue() const
{
    // Missing high bytes count as zero, so FE alone reads as 254 here.
    std::uint8_t buffer[4] = {0, 0, 0, 0};
    SaveToBuffer(buffer, 4);
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | buffer[i];
    return u;
}

double TByteString::GetRealValue() const
{
    if (FBytes.size() != 4)
        throw EInvalidByteString(Format("Size of ByteString (%d bytes) incorrect for Real Value", {GetLength()}));
    const auto bits = GetUnsignedValue();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

std::uint8_t TByteString::GetByteValue() const
{
    std::uint8_t value = 0;
    // Raises unless the buffer holds exactly one byte.
    SaveToBuffer(&value, 1);
    return value;
}

void TByteString::SaveToBuffer(void* buffer, int size) const
{
    if (GetLength() > size)
        throw EInvalidByteString(Format("Data too long (%d bytes) to save in %d bytes", {GetLength(), size}));
    if (FBytes.isEmpty())
        throw EInvalidByteString("Cannot Save From a Zero Length ByteString");
    std::memcpy(buffer, FBytes.constData(), static_cast<size_t>(FBytes.size()));
}

void TByteString::ReverseBytes()
{
    std::reverse(FBytes.begin(), FBytes.end());
}

void TByteString::SwapUnicodeBytes()
{
    // Checked before the first swap, so a refused buffer keeps its bytes.
    if (FBytes.size() % 2 != 0)
        throw EInvalidByteString("Invalid Unicode string.");
    for (qsizetype i = 0; i + 1 < FBytes.size(); i += 2)
        std::swap(FBytes[i], FBytes[i + 1]);
}

void TByteString::AppendByte(std::uint8_t value)
{
    FBytes.append(static_cast<char>(value));
}

void TByteString::InsertByte(std::uint8_t value, int index)
{
    if (index < 0 || index >= GetLength())
        AppendByte(value);
    else
        FBytes.insert(index, static_cast<char>(value));
}

void TByteString::Append(const TByteString& other)
{
    FBytes.append(other.FBytes);
}

void TByteString::Insert(const TByteString& other, int index)
{
    if (index < 0 || index >= GetLength())
        Append(other);
    else
        FBytes.insert(index, other.FBytes);
}

void TByteString::Delete(int index, int count)
{
    if (index < 0 || index >= GetLength() || count <= 0)
        return;
    // The count is cut to what follows index: with 5 bytes, index 3 and count 10 remove 2.
    FBytes.remove(index, std::min(count, GetLength() - index));
}

}  // namespace ovd
