/*
 * Enciphers and deciphers 64-bit blocks in place with a context that BlowfishInit must fill first.
 * The block functions load eight bytes as two big-endian halves, run one direction and store the
 * halves back. The key schedule calls BlowfishEncipher on the same tables it is still replacing,
 * so the order of its steps decides the result.
 */
#include "core/Blowfish.h"

namespace ovd {

namespace {

std::uint32_t F(const TBlowfishContext& c, std::uint32_t x)
{
    // The sums must wrap modulo 2^32, which the unsigned type gives, and the grouping matters
    // because + and ^ do not mix freely.
    return ((c.S[0][x >> 24] + c.S[1][(x >> 16) & 0xFF]) ^ c.S[2][(x >> 8) & 0xFF]) + c.S[3][x & 0xFF];
}

std::uint32_t LoadBigEndian(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void StoreBigEndian(std::uint32_t value, std::uint8_t* p)
{
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}

using THalvesFunction = void (*)(const TBlowfishContext&, std::uint32_t&, std::uint32_t&);

void ApplyToBlock(THalvesFunction function, const TBlowfishContext& context, std::uint8_t* block)
{
    std::uint32_t l = LoadBigEndian(block);
    std::uint32_t r = LoadBigEndian(block + 4);
    function(context, l, r);
    StoreBigEndian(l, block);
    StoreBigEndian(r, block + 4);
}

}  // namespace

void BlowfishEncipher(const TBlowfishContext& context, std::uint32_t& left, std::uint32_t& right)
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    // One pass does two rounds with l and r trading roles, which saves a swap per round; the
    // halves cross over in the final assignments.
    for (int i = 0; i < kBlowfishRounds; i += 2) {
        l ^= context.P[i];
        r ^= F(context, l);
        r ^= context.P[i + 1];
        l ^= F(context, r);
    }
    left = r ^ context.P[kBlowfishRounds + 1];
    right = l ^ context.P[kBlowfishRounds];
}

void BlowfishDecipher(const TBlowfishContext& context, std::uint32_t& left, std::uint32_t& right)
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    // The same rounds with P taken backwards, 17 down to 2, leaving P[1] and P[0] for the end.
    for (int i = kBlowfishRounds + 1; i > 1; i -= 2) {
        l ^= context.P[i];
        r ^= F(context, l);
        r ^= context.P[i - 1];
        l ^= F(context, r);
    }
    left = r ^ context.P[0];
    right = l ^ context.P[1];
}

void BlowfishInit(TBlowfishContext& context, const std::uint8_t* key, int keyLength)
{
    context.P = kBlowfishInitialP;
    context.S = kBlowfishInitialS;
    int k = 0;
    for (std::uint32_t& p : context.P) {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            // The key repeats cyclically: bytes A B C give the words ABCA, BCAB, CABC. A keyLength
            // of 0 would divide by zero below.
            word = word << 8 | key[k];
            k = (k + 1) % keyLength;
        }
        p ^= word;
    }
    std::uint32_t l = 0;
    std::uint32_t r = 0;
    for (std::size_t i = 0; i < context.P.size(); i += 2) {
        // l and r carry over from call to call, and each call already uses the entries replaced
        // before it.
        BlowfishEncipher(context, l, r);
        context.P[i] = l;
        context.P[i + 1] = r;
    }
    for (auto& box : context.S) {
        for (std::size_t i = 0; i < box.size(); i += 2) {
            BlowfishEncipher(context, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

void BlowfishEncryptBlock(const TBlowfishContext& context, std::uint8_t* block)
{
    ApplyToBlock(BlowfishEncipher, context, block);
}

void BlowfishDecryptBlock(const TBlowfishContext& context, std::uint8_t* block)
{
    ApplyToBlock(BlowfishDecipher, context, block);
}

}  // namespace ovd
