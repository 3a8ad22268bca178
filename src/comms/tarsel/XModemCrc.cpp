/*
 * Computes the checksum one byte at a time, using a table built at compile time.
 */
#include "comms/tarsel/XModemCrc.h"

#include <array>

namespace ovd {
namespace {

constexpr std::array<std::uint16_t, 256> MakeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeTable();

}  // namespace

std::uint16_t TXModemCrc::Calc(const std::uint8_t* data, int count)
{
    std::uint16_t crc = 0;
    // The high CRC byte XORed with the data byte picks the entry: a single byte 0x01 gives
    // kCrcTable[1], 0x1021. A count of 0 gives 0.
    for (int i = 0; i < count; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

}  // namespace ovd
