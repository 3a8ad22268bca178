#pragma once
// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.

#include <cstdint>

namespace ovd {

class TXModemCrc {
public:
    static std::uint16_t Calc(const std::uint8_t* data, int count);
};

}  // namespace ovd
