#pragma once
// The Lisko value formats and reply rules the Lisko translator and application layer build on:
// the three-byte decimal real, packed decimal dates and times, command numbers, the replies that
// stand in for a refused read, and bit lookup in a command reply.

#include "mib/MibTypes.h"

#include <QByteArray>
#include <cstdint>

namespace ovd {

struct TLiskoCoding {
    static constexpr int kRealSize = 3;
    static constexpr int kDateTimeSize = 4;
    // The power of ten fits a signed nibble.
    static constexpr int kMinPower = -8;
    static constexpr int kMaxPower = 7;
    static constexpr int kMantissaMax = 32767;
    static constexpr int kMantissaMin = -32768;
    // Trunc(log10(kMantissaMax)): the first guess at the power keeps this many digits.
    static constexpr int kMantissaDigits = 4;
    static constexpr std::uint16_t kWriteFlag = 0x80;
    // The data id whose short replies are padded with zero bytes to the type's size.
    static constexpr int kPaddedDataId = 32;
    // A device that answers busy is asked again at most this often for one request.
    static constexpr int kMaxBusyRepeats = 5;

    // m x 10^e with e from -8 to 7 and m from -32768 to 32767. A value too large for the form
    // (or not a number) raises ELiskoException 517 rather than wrapping the power.
    static QByteArray EncodeReal(double value);
    static float DecodeReal(const QByteArray& bytes);

    // Days since 1970-01-01 as "yyyymmdd", two digits a byte, first digit high.
    static QByteArray EncodeDate(int daysSince1970);
    // Seconds of the day as "hhmmss00".
    static QByteArray EncodeTime(int secondsOfDay);
    // A date or time that is no packed decimal, or no real date, raises 101.
    static int DecodeDate(const QByteArray& bytes);
    static int DecodeTime(const QByteArray& bytes);

    // Reads use the data id as the command; writes set bit 7 of its low byte.
    static std::uint16_t Command(int dataId, bool isWrite);

    // An integer of the given size, least significant byte first: the enumeration value a
    // read of a flag item is answered with when the device has no such option.
    static QByteArray IntegerReply(std::int32_t value, int size);
    // What a read refused with "not available" (505) reads as: zero of the item's kind.
    static QByteArray ZeroReply(TSysType type, int maxSize);
    // Zero bytes appended up to the size (replies of data id 32 may come short).
    static QByteArray PadTo(const QByteArray& data, int size);

    // The reply length a command accepts: the sum of its items' sizes for sized items, or one
    // bit per bit item rounded up to whole bytes.
    static int CommandReplyLength(int sumOfItemSizes, int sumOfTypeSizes);
    // Bit p of a command reply, counted from the least significant bit of its last byte, so a
    // reply that is shorter than the interface's layout still finds its bits. A bit beyond the
    // reply raises 101.
    static bool ReplyBit(const QByteArray& reply, int bit);
};

}  // namespace ovd
