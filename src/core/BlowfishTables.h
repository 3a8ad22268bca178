#pragma once
// The initial P-array and S-boxes of the Blowfish key schedule.

#include <array>
#include <cstdint>

namespace ovd {

constexpr int kBlowfishRounds = 16;

extern const std::array<std::uint32_t, kBlowfishRounds + 2> kBlowfishInitialP;
extern const std::array<std::array<std::uint32_t, 256>, 4> kBlowfishInitialS;

}  // namespace ovd
