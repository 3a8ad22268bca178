/*
 * Builds the frames a Tarsel master sends and checks the ones it receives. A frame is an optional
 * flag, one or two address bytes, control, data length, data and a CRC. Length rejects oversized
 * data and gives the size, Write fills exactly that many bytes, and Stuff then escapes them for
 * the line. Length has to come before Write, which tests no bounds itself. Check expects a frame
 * with its escapes already removed and returns only the data. The functions keep no state between
 * calls, and format failures are thrown as coded ETarselException.
 */
#include "comms/tarsel/TarselFrame.h"

#include "comms/base/TarselException.h"
#include "comms/tarsel/XModemCrc.h"

#include <algorithm>
#include <array>

namespace ovd {
namespace {

constexpr int kCrcLength = 2;
// Control and length bytes.
constexpr int kHeaderBytesAfterAddress = 2;

constexpr int kErrorInvalidSize = 206;
constexpr int kErrorCrc = 205;
constexpr int kErrorAddress = 207;
constexpr int kErrorNoSlaveBit = 208;
constexpr int kErrorMasterBit = 209;
constexpr int kErrorToggle = 210;

// Picks the error for a reply whose code is not the one awaited, so a slave's overflow or
// unrecognised answer gets its own number; codes not listed give 202.
int UnexpectedCodeError(int code)
{
    switch (code) {
    case TTarselFrame::kConnect:
    case TTarselFrame::kDisconnect:
        return 212;
    case TTarselFrame::kData:
    case TTarselFrame::kConnectAck:
        return 213;
    case TTarselFrame::kSlaveOverflow:
        return 214;
    case TTarselFrame::kSlaveUnrecognised:
        return 215;
    default:
        return 202;
    }
}

// Writes value's width low bytes at out, most significant first; gives the byte after them.
std::uint8_t* PutBigEndian(std::uint8_t* out, std::uint16_t value, int width)
{
    // With width 1 the high byte is dropped: 0x1234 is written as 12 34 for width 2 and as 34 for
    // width 1.
    if (width == 2)
        *out++ = static_cast<std::uint8_t>(value >> 8);
    *out++ = static_cast<std::uint8_t>(value & 0xFF);
    return out;
}

}  // namespace

int TTarselFrame::MinimumLength(int addressWidth, bool noFlag)
{
    // A flagged frame with one address byte takes 1 + 1 + 2 + 2 = 6 bytes, and so does an RCP
    // frame with two.
    return (noFlag ? 0 : 1) + addressWidth + kHeaderBytesAfterAddress + kCrcLength;
}

int TTarselFrame::Length(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                         const TByteString& data)
{
    // Only data frames carry the pass-through header. Write repeats this test, and the two must
    // stay the same or the buffer size no longer fits what is written.
    const bool passThrough = code == kData && header.Subaddress != 0;
    const int length = data.GetLength() + (passThrough ? kPassThroughHeaderLength : 0);
    // The limit covers the pass-through header as well, so less room is left for the caller's
    // data.
    if (length > kMaxDataLength)
        throw ETarselException::CreateCoded(kErrorInvalidSize);
    return MinimumLength(format.AddressWidth, format.Rcp) + length;
}

void TTarselFrame::Write(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                         const TByteString& data, std::uint8_t* out)
{
    const bool passThrough = code == kData && header.Subaddress != 0;
    const int length = data.GetLength() + (passThrough ? kPassThroughHeaderLength : 0);
    // Kept because the CRC is computed from the first byte, flag included.
    std::uint8_t* const start = out;
    if (!format.Rcp)
        *out++ = kFlag;
    out = PutBigEndian(out, header.Address, format.AddressWidth);
    *out++ = static_cast<std::uint8_t>(code | (header.Toggle << kToggleShift) | kMasterBit);
    *out++ = static_cast<std::uint8_t>(length);
    if (passThrough) {
        *out++ = kPassThroughMarker[0];
        *out++ = kPassThroughMarker[1];
        // Two marker bytes and these two make up the header, which is what
        // kPassThroughHeaderLength has to count.
        out = PutBigEndian(out, header.Subaddress, 2);
    }
    if (data.GetLength() > 0)
        out = std::copy_n(data.GetData(), data.GetLength(), out);
    // Appended high byte first, which makes the CRC over the complete frame come out as zero;
    // Check relies on that.
    PutBigEndian(out, TXModemCrc::Calc(start, static_cast<int>(out - start)), 2);
}

TByteString TTarselFrame::Build(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                                const TByteString& data)
{
    // May stay uninitialised because Write fills every byte that Length counted.
    QByteArray frame(Length(format, header, code, data), Qt::Uninitialized);
    Write(format, header, code, data, reinterpret_cast<std::uint8_t*>(frame.data()));
    return TByteString(std::move(frame));
}

TByteString TTarselFrame::BuildStuffed(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                                       const TByteString& data, bool escapeControls)
{
    QByteArray stuffed;
    BuildStuffed(format, header, code, data, escapeControls, stuffed);
    return TByteString(std::move(stuffed));
}

void TTarselFrame::BuildStuffed(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                                const TByteString& data, bool escapeControls, QByteArray& out)
{
    // Room for the largest frame: flag, two address bytes, control and length, data, CRC.
    std::array<std::uint8_t, 1 + 2 + 2 + kMaxDataLength + 2> frame;
    // Throws on oversized data before Write runs, which is what keeps the fixed array large
    // enough.
    const int length = Length(format, header, code, data);
    Write(format, header, code, data, frame.data());
    Stuff(frame.data(), length, escapeControls, out);
}

TByteString TTarselFrame::Stuff(const TByteString& frame, bool escapeControls)
{
    QByteArray stuffed;
    Stuff(frame.GetData(), frame.GetLength(), escapeControls, stuffed);
    return TByteString(std::move(stuffed));
}

void TTarselFrame::Stuff(const std::uint8_t* frame, int length, bool escapeControls, QByteArray& stuffed)
{
    // Written into room for the worst case, then cut.
    stuffed.resize(2 * length);
    // Taken after the resize, which may move the buffer.
    char* out = stuffed.data();
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = frame[i];
        // The first byte goes out as it is, so a leading flag stays a bare flag, while the same
        // value further on is escaped and cannot be taken for a frame start.
        const bool escape = i > 0
            && (b == kFlag || b == kEscape || (escapeControls && b <= kLastControlChar));
        if (escape) {
            *out++ = static_cast<char>(kEscape);
            *out++ = static_cast<char>(b ^ kEscapeXor);
        } else {
            *out++ = static_cast<char>(b);
        }
    }
    // Removes the room left over: 10 bytes with two escapes leave 12 of the 20 reserved.
    stuffed.truncate(out - stuffed.constData());
}

TByteString TTarselFrame::Check(const TTarselFrameFormat& format, const TTarselFrameHeader& header,
                                const TByteString& frame, int expectedCode)
{
    const int size = frame.GetLength();
    // Run over the whole frame with its CRC, so zero means intact. It comes before any field is
    // read, and damage is therefore reported as a CRC error rather than as a wrong address or
    // code.
    if (TXModemCrc::Calc(frame.GetData(), size) != 0)
        throw ETarselException::CreateCoded(kErrorCrc);
    const int minimum = MinimumLength(format.AddressWidth, format.Rcp);
    // From here on the address, control and length bytes are known to be present, so the indexing
    // below stays inside the frame.
    if (size < minimum)
        throw ETarselException::CreateCoded(kErrorInvalidSize);

    // The flag is stepped over, not compared.
    int pos = format.Rcp ? 0 : 1;
    std::uint16_t address = frame[pos++];
    if (format.AddressWidth == 2)
        address = static_cast<std::uint16_t>((address << 8) | frame[pos++]);
    // A header holding the wildcard accepts a reply from whatever address; RCP and Tarsel have
    // different ones.
    const std::uint16_t wildcard = format.Rcp ? kAnyRcpAddress : kAnyTarselAddress;
    if (header.Address != wildcard && address != header.Address)
        throw ETarselException::CreateCoded(kErrorAddress);

    const std::uint8_t control = frame[pos++];
    const int code = control & kCodeMask;
    // The code is tested before the direction bits and the toggle, so an unexpected code is the
    // error reported when several of them are wrong.
    if (code != expectedCode)
        throw ETarselException::CreateCoded(UnexpectedCodeError(code));
    if (!(control & kSlaveBit))
        throw ETarselException::CreateCoded(kErrorNoSlaveBit);
    if (control & kMasterBit)
        throw ETarselException::CreateCoded(kErrorMasterBit);
    // The reply must repeat the toggle bit of the header it is checked against, so one left from
    // an exchange with the other toggle is refused.
    if (((control >> kToggleShift) & 1) != header.Toggle)
        throw ETarselException::CreateCoded(kErrorToggle);

    const int length = frame[pos++];
    // The length byte must account for the frame exactly: with a minimum of 6 and a length of 3,
    // only 9 bytes pass. A length of 0 is valid and gives empty data.
    if (size != minimum + length)
        throw ETarselException::CreateCoded(kErrorInvalidSize);
    TByteString data;
    data.SetBytes(frame.GetData() + pos, length);
    return data;
}

}  // namespace ovd
