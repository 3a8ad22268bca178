#pragma once
// The Blowfish block cipher as published by its author: 64-bit blocks, 16 Feistel rounds, keys of
// 1 to 56 bytes. Blocks are two 32-bit halves, each taken big-endian from the block's bytes.

#include "core/BlowfishTables.h"

#include <array>
#include <cstdint>

namespace ovd {

constexpr int kBlowfishBlockSize = 8;
constexpr int kBlowfishMaxKeyBytes = 56;

struct TBlowfishContext {
    std::array<std::array<std::uint32_t, 256>, 4> S{};
    std::array<std::uint32_t, kBlowfishRounds + 2> P{};
};

// Runs the key schedule; the caller checks the key's length.
void BlowfishInit(TBlowfishContext& context, const std::uint8_t* key, int keyLength);
void BlowfishEncipher(const TBlowfishContext& context, std::uint32_t& left, std::uint32_t& right);
void BlowfishDecipher(const TBlowfishContext& context, std::uint32_t& left, std::uint32_t& right);
void BlowfishEncryptBlock(const TBlowfishContext& context, std::uint8_t* block);
void BlowfishDecryptBlock(const TBlowfishContext& context, std::uint8_t* block);

}  // namespace ovd
