/*
 * Converts numbers, dates and times to and from the byte forms used on the line, and builds or
 * measures replies. The functions keep no state, so they can be called in any order. Values that
 * do not fit a form raise kOutOfRange when encoded, and malformed bytes raise
 * kIncorrectApplicationData when a real, date, time or reply bit is decoded.
 */
#include "comms/lisko/LiskoCoding.h"

#include "comms/lisko/LiskoException.h"

#include <QDate>
#include <cmath>

namespace ovd {
namespace {

const QDate kEpoch(1970, 1, 1);
constexpr int kSecondsPerDay = 86400;

[[noreturn]] void RaiseOutOfRange()
{
    throw ELiskoException::CreateCoded(ELiskoException::kOutOfRange);
}

[[noreturn]] void RaiseBadFormat()
{
    throw ELiskoException::CreateCoded(ECommCodedException::kIncorrectApplicationData);
}

// Eight decimal digits packed two to a byte.
QByteArray PackDigits(int a, int b, int c, int d)
{
    QByteArray bytes;
    // Each value must lie in 0..99 so that its tens fit the high nibble: 59 becomes 0x59.
    for (int v : {a, b, c, d})
        bytes.append(static_cast<char>(((v / 10) << 4) | (v % 10)));
    return bytes;
}

// The byte's two digits as a number 0..99; a nibble above 9 is no digit.
int UnpackByte(const QByteArray& bytes, int i)
{
    const auto b = static_cast<std::uint8_t>(bytes.at(i));
    if ((b >> 4) > 9 || (b & 0x0F) > 9)
        RaiseBadFormat();
    return (b >> 4) * 10 + (b & 0x0F);
}

void CheckSize(const QByteArray& bytes, int size)
{
    if (bytes.size() != size)
        RaiseBadFormat();
}

}  // namespace

QByteArray TLiskoCoding::EncodeReal(double value)
{
    const float x = static_cast<float>(value);
    if (!std::isfinite(x))
        RaiseOutOfRange();
    // The logarithm is taken at full precision and only then rounded to single: the float
    // overload rounds differently just above some powers of ten and picks another power.
    const float lg = x == 0.0f ? 0.0f : static_cast<float>(std::log10(static_cast<double>(std::fabs(x))));
    // The first guess aims at a five-digit mantissa. For 1.5 the logarithm truncates to 0, so e is
    // -4 and the mantissa 15000; 50000 gives e = 0, and the loop below brings it to 5000 with e =
    // 1.
    int e = static_cast<int>(std::trunc(lg)) - kMantissaDigits;
    // Multiplying by an exact power of ten keeps 1.5 at exactly 15000.
    const double scaled = e < 0 ? double(x) * std::pow(10.0, -e) : double(x) / std::pow(10.0, e);
    auto m = static_cast<std::int64_t>(std::nearbyint(scaled));  // ties to even
    // A negative mantissa never goes with a negative power: the devices read it that way, so
    // -2.5 goes out as -2 with power 0.
    while (m > kMantissaMax || m < kMantissaMin || e < kMinPower || (m < 0 && e < 0)) {
        // Integer division drops the last digit without rounding. A tiny value runs out of digits
        // before the power reaches -8, so 1e-9 goes out as zero.
        m /= 10;
        ++e;
    }
    // 3e11 still fits as 30000 with power 7; 4e11 needs power 8 and raises.
    if (e > kMaxPower)
        RaiseOutOfRange();
    // The mantissa is a 20-bit two's complement number whose top four bits share the first byte
    // with the power: 1.5 is C0 3A 98, and -2 with power 0 is 0F FF FE.
    const auto bits = static_cast<std::uint32_t>(m) & 0xFFFFFF;
    QByteArray bytes;
    bytes.append(static_cast<char>(((e & 0x0F) << 4) | ((bits >> 16) & 0x0F)));
    bytes.append(static_cast<char>((bits >> 8) & 0xFF));
    bytes.append(static_cast<char>(bits & 0xFF));
    return bytes;
}

float TLiskoCoding::DecodeReal(const QByteArray& bytes)
{
    CheckSize(bytes, kRealSize);
    const auto b0 = static_cast<std::uint8_t>(bytes.at(0));
    int e = b0 >> 4;
    // Nibbles 8 to 15 stand for the powers -8 to -1, so 0xC is -4.
    if (e > kMaxPower)
        e -= 16;
    std::int32_t m = ((b0 & 0x0F) << 16) | (static_cast<std::uint8_t>(bytes.at(1)) << 8)
                     | static_cast<std::uint8_t>(bytes.at(2));
    // Bit 19 is the sign: 0xFFFFE less 0x100000 gives -2.
    if (m & 0x80000)
        m -= 0x100000;
    return static_cast<float>(m * std::pow(10.0, e));
}

QByteArray TLiskoCoding::EncodeDate(int daysSince1970)
{
    const QDate date = kEpoch.addDays(daysSince1970);
    // Four digits hold no year above 9999. Day counts below zero are accepted and give dates
    // before 1970.
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        RaiseOutOfRange();
    return PackDigits(date.year() / 100, date.year() % 100, date.month(), date.day());
}

QByteArray TLiskoCoding::EncodeTime(int secondsOfDay)
{
    // The last second of a day, 86399, is sent as 23 59 59 00.
    if (secondsOfDay < 0 || secondsOfDay >= kSecondsPerDay)
        RaiseOutOfRange();
    return PackDigits(secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60, 0);
}

int TLiskoCoding::DecodeDate(const QByteArray& bytes)
{
    CheckSize(bytes, kDateTimeSize);
    const QDate date(UnpackByte(bytes, 0) * 100 + UnpackByte(bytes, 1), UnpackByte(bytes, 2), UnpackByte(bytes, 3));
    // Catches digits that form no calendar date, such as 30 February; four zero bytes raise too,
    // so a caller must expect that.
    if (!date.isValid())
        RaiseBadFormat();
    return static_cast<int>(kEpoch.daysTo(date));
}

int TLiskoCoding::DecodeTime(const QByteArray& bytes)
{
    CheckSize(bytes, kDateTimeSize);
    UnpackByte(bytes, 3);  // the two trailing digits must be digits too
    return UnpackByte(bytes, 0) * 3600 + UnpackByte(bytes, 1) * 60 + UnpackByte(bytes, 2);
}

std::uint16_t TLiskoCoding::Command(int dataId, bool isWrite)
{
    // Data id 32 is read with command 0x20 and written with 0xA0.
    return static_cast<std::uint16_t>(dataId ^ (isWrite ? kWriteFlag : 0));
}

QByteArray TLiskoCoding::IntegerReply(std::int32_t value, int size)
{
    QByteArray bytes;
    // Value 258 in two bytes becomes 02 01; a size of 0 gives an empty reply.
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray TLiskoCoding::ZeroReply(TSysType type, int maxSize)
{
    switch (type) {
    case TSysType::stInteger:
        return QByteArray(maxSize, '\0');
    case TSysType::stReal:
        // A real has a fixed length whatever maxSize says, and DecodeReal accepts no other.
        return QByteArray(kRealSize, '\0');
    case TSysType::stBoolean:
        return QByteArray(1, '\0');
    default:
        return {};
    }
}

QByteArray TLiskoCoding::PadTo(const QByteArray& data, int size)
{
    // Data already longer than the size is returned whole, not cut.
    return data.size() >= size ? data : data + QByteArray(size - data.size(), '\0');
}

int TLiskoCoding::CommandReplyLength(int sumOfItemSizes, int sumOfTypeSizes)
{
    // When the type sizes add up to zero, the item sizes are counted as bits: 8 bits need 1 byte
    // and 9 need 2. A sum of 0 still gives 1, because -1 / 8 truncates to 0.
    if (sumOfTypeSizes != 0)
        return sumOfItemSizes;
    return (sumOfItemSizes - 1) / 8 + 1;
}

bool TLiskoCoding::ReplyBit(const QByteArray& reply, int bit)
{
    const int index = static_cast<int>(reply.size()) - 1 - bit / 8;
    // A negative bit needs its own test, since -1 / 8 is 0 and would pass as the last byte. In a
    // three-byte reply, bit 10 is bit 2 of the middle byte.
    if (bit < 0 || index < 0)
        RaiseBadFormat();
    return ((static_cast<std::uint8_t>(reply.at(index)) >> (bit % 8)) & 1) != 0;
}

}  // namespace ovd
