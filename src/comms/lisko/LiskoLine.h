#pragma once
// The Lisko line format: a request is "*", its bytes as upper-case hexadecimal pairs and "\r";
// the last byte is a checksum that makes all bytes sum to zero.

#include "core/ByteString.h"

#include <QByteArray>
#include <cstdint>

namespace ovd {

struct TLiskoLine {
    static constexpr char kStart = '*';
    static constexpr char kEnd = '\r';
    // The reply header (address, flags, return code, length) and the checksum.
    static constexpr int kReplyOverhead = 5;
    // The longest reply body: header, 255 payload bytes and checksum, two digits each.
    static constexpr int kMaxReplyChars = 2 * (4 + 255 + 1);

    static constexpr std::uint8_t kReturnOk = 0x01;
    static constexpr std::uint8_t kChecksumFlag = 0x80;
    static constexpr std::uint8_t kCommandFlag = 0x80;

    // The whole request line, start and end characters included.
    static QByteArray Build(std::uint8_t address, std::uint16_t command, const TByteString& data);
    // The characters between "*" and "\r" of a reply; answers the payload or raises
    // ELiskoException with the reply's code.
    static TByteString Parse(const QByteArray& body);
    // The code a return code other than OK stands for.
    static int ReturnCodeError(std::uint8_t returnCode);
    static std::uint8_t Checksum(const QByteArray& bytes);
};

}  // namespace ovd
