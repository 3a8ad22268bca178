/*
 * Converts between a double and the ten bytes of an extended real using integer operations alone.
 * Both directions split the number into sign, exponent and significand, move the exponent from one
 * bias to the other and treat infinities, NaNs, zeros and subnormals apart. Widening loses
 * nothing, while narrowing has to round and may overflow or vanish.
 */
#include "core/ExtendedReal.h"

#include <bit>
#include <cstring>
#include <limits>

namespace ovd {

namespace {

constexpr int kDoubleBias = 1023;
constexpr int kExtendedBias = 16383;
constexpr int kDoubleFractionBits = 52;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t(1) << kDoubleFractionBits) - 1;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t(1) << 62;
constexpr int kExtendedMaxExponent = 0x7FFF;
constexpr int kDoubleMaxExponent = 0x7FF;

double FromBits(std::uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

double SignedInfinity(bool negative)
{
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

}  // namespace

TExtendedBytes DoubleToExtended(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> kDoubleFractionBits) & kDoubleMaxExponent);
    const std::uint64_t fraction = bits & kDoubleFractionMask;

    std::uint64_t mantissa = 0;
    int extExponent = 0;
    if (exponent == kDoubleMaxExponent) {
        extExponent = kExtendedMaxExponent;
        // Infinity has the integer bit alone; a NaN also gets the quiet bit and keeps its payload.
        mantissa = fraction == 0 ? kIntegerBit : (kIntegerBit | kQuietBit | (fraction << 11));
    } else if (exponent == 0 && fraction != 0) {
        // A subnormal double is a normal extended: shift its leading one into the integer bit.
        const int shift = std::countl_zero(fraction);
        mantissa = fraction << shift;
        // The smallest subnormal has fraction 1, so shift is 63 and the exponent 16383 - 1074 =
        // 15309.
        extExponent = 63 - shift - (kDoubleBias - 1 + kDoubleFractionBits) + kExtendedBias;
    } else if (exponent != 0) {
        // The shift by 11 puts the 52 fraction bits directly below the integer bit, which a double
        // only implies.
        mantissa = kIntegerBit | (fraction << 11);
        extExponent = exponent - kDoubleBias + kExtendedBias;
    }

    TExtendedBytes out{};
    // The lowest byte comes first, whatever the byte order of the machine.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    const auto signExponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | extExponent);
    out[8] = static_cast<std::uint8_t>(signExponent);
    out[9] = static_cast<std::uint8_t>(signExponent >> 8);
    return out;
}

double ExtendedToDouble(const TExtendedBytes& bytes)
{
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | bytes[i];
    const int signExponent = bytes[8] | (bytes[9] << 8);
    const bool negative = (signExponent & 0x8000) != 0;
    const int exponent = signExponent & kExtendedMaxExponent;
    const std::uint64_t sign = negative ? kIntegerBit : 0;

    if (exponent == kExtendedMaxExponent) {
        if ((mantissa & ~kIntegerBit) == 0)
            return SignedInfinity(negative);
        // Bit 51 is set because the shift may drop the whole payload, and a NaN with an empty
        // fraction would read as infinity.
        return FromBits(sign | (std::uint64_t(kDoubleMaxExponent) << kDoubleFractionBits)
                        | std::uint64_t(1) << 51 | ((mantissa & ~kIntegerBit) >> 11));
    }
    if (mantissa == 0)
        return FromBits(sign);

    // value = mantissa * 2^(e - bias - 63), the zero exponent standing for 1 (denormals and unnormals
    // included); normalise so that bit 63 is set, then round the significand to the double's width.
    const int lead = std::countl_zero(mantissa);
    mantissa <<= lead;
    const int unbiased = (exponent == 0 ? 1 : exponent) - kExtendedBias - lead;
    if (unbiased > kDoubleBias)
        return SignedInfinity(negative);

    constexpr int kMinNormal = 1 - kDoubleBias;
    // A normal result drops 11 bits and keeps 53. Below 2^-1022 each further power costs one more
    // bit: at 2^-1074 it is 63, which leaves a single bit.
    const int dropped = 63 - kDoubleFractionBits + (unbiased < kMinNormal ? kMinNormal - unbiased : 0);
    // Such a value is less than half the smallest subnormal and rounds to zero.
    if (dropped > 64)
        return FromBits(sign);
    // A shift by 64 is undefined in C++, so that case is handled apart.
    std::uint64_t kept = dropped == 64 ? 0 : mantissa >> dropped;
    const std::uint64_t rest = dropped == 64 ? mantissa : mantissa & ((std::uint64_t(1) << dropped) - 1);
    const std::uint64_t half = std::uint64_t(1) << (dropped - 1);
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept;

    if (unbiased < kMinNormal)  // a carry into bit 52 makes the smallest normal, as it should
        return FromBits(sign | kept);
    int biased = unbiased + kDoubleBias;
    // Rounding up 53 one bits carries into bit 53; halving the significand and raising the
    // exponent keeps the value.
    if (kept >> (kDoubleFractionBits + 1) != 0) {
        kept >>= 1;
        ++biased;
    }
    // The carry can lift the largest exponent, 2046, to 2047, so overflow is tested again here.
    if (biased >= kDoubleMaxExponent)
        return SignedInfinity(negative);
    return FromBits(sign | (std::uint64_t(biased) << kDoubleFractionBits) | (kept & kDoubleFractionMask));
}

}  // namespace ovd
