#pragma once
// The byte rules of a Tarsel frame: layout, control byte, stuffing, CRC and the checks a reply
// must pass. RCP frames have no flag, a one-byte address and no stuffing.

#include "core/ByteString.h"

#include <cstdint>

namespace ovd {

struct TTarselFrameFormat {
    int AddressWidth = 2;
    bool Rcp = false;
};

// What the master puts into a frame besides its code and data.
struct TTarselFrameHeader {
    std::uint16_t Address = 0;
    std::uint16_t Subaddress = 0;  // 0: no pass-through
    int Toggle = 0;
};

class TTarselFrame {
public:
    static constexpr std::uint8_t kFlag = 0x7E;
    static constexpr std::uint8_t kEscape = 0x7D;
    static constexpr std::uint8_t kEscapeXor = 0x20;
    static constexpr std::uint8_t kLastControlChar = 0x1F;
    static constexpr std::uint8_t kCodeMask = 0x0F;
    static constexpr int kToggleShift = 5;
    static constexpr std::uint8_t kMasterBit = 0x40;
    static constexpr std::uint8_t kSlaveBit = 0x80;
    static constexpr std::uint8_t kPassThroughMarker[2] = {0x7F, 0xFE};
    static constexpr int kPassThroughHeaderLength = 4;
    static constexpr int kMaxDataLength = 255;
    static constexpr std::uint16_t kAnyTarselAddress = 0;
    static constexpr std::uint16_t kAnyRcpAddress = 255;

    static constexpr int kConnect = 0;
    static constexpr int kDisconnect = 1;
    static constexpr int kData = 5;
    static constexpr int kConnectAck = 6;
    static constexpr int kSlaveOverflow = 7;
    static constexpr int kSlaveUnrecognised = 8;

    static int MinimumLength(int addressWidth, bool noFlag);

    // The unstuffed frame with its CRC. A data field that does not fit the length byte raises
    // ETarselException 206.
    static TByteString Build(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                             const TByteString& data);
    // Escapes every byte after the leading flag, the CRC included.
    static TByteString Stuff(const TByteString& frame, bool escapeControls);
    // Stuff(Build(...)) in one piece: every request sent is made here, so the unstuffed frame
    // stays on the stack.
    static TByteString BuildStuffed(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                                    const TByteString& data, bool escapeControls);
    // BuildStuffed written over out: a link sends a frame per request, and out keeps its buffer
    // from frame to frame unless someone else still holds it. Raising, it leaves out as it was.
    static void BuildStuffed(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                             const TByteString& data, bool escapeControls, QByteArray& out);
    // The data field of an accepted reply; a rejected one raises ETarselException with its code.
    static TByteString Check(const TTarselFrameFormat& format, const TTarselFrameHeader& header,
                             const TByteString& frame, int expectedCode);

private:
    // The frame's length once written; raises as Build does, before writing anything.
    static int Length(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                      const TByteString& data);
    // Writes the unstuffed frame, Length bytes, at out.
    static void Write(const TTarselFrameFormat& format, const TTarselFrameHeader& header, int code,
                      const TByteString& data, std::uint8_t* out);
    static void Stuff(const std::uint8_t* frame, int length, bool escapeControls, QByteArray& out);
};

}  // namespace ovd
