/*
 * Computes a CRC-16 a byte at a time from a table built at compile time, and reads the result back
 * by byte index.
 */
#include "devices/framework/CheckSum.h"

#include <array>

namespace ovd {
namespace {

// Each entry is the CRC of its index as a single byte: entry 1 becomes 0xA001 after the first
// shift and 0xC0C1 after the eighth.
constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned crc = n;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[n] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrc16Table = MakeCrc16Table();

}  // namespace

std::uint8_t TBasicCheckSum::GetByte(int index) const
{
    if (index < 0 || index >= Size)
        throw ECheckSumRangeError(QStringLiteral("Checksum byte index %1 out of range 0..%2").arg(index).arg(Size - 1));
    return GetByteUnchecked(index);
}

std::uint8_t TCheckSum16::GetByteUnchecked(int index) const
{
    switch (index) {
    case 0:
        return static_cast<std::uint8_t>(FValue >> 8);
    case 1:
        return static_cast<std::uint8_t>(FValue & 0xFF);
    default:
        return 0;
    }
}

// Continues from the current value, so a block may be fed in pieces; call Reset before an
// unrelated one. From 0, the byte 0x01 gives 0xC0C1, read back as 0xC0, then 0xC1.
void TCheckSum16::Update(const void* data, int length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (int i = 0; i < length; ++i)
        FValue = static_cast<std::uint16_t>(kCrc16Table[(bytes[i] ^ FValue) & 0xFF] ^ (FValue >> 8));
}

}  // namespace ovd
