/*
 * Converts between message fields and the hexadecimal text on the wire, keeping no state between
 * calls. Build wraps a payload in header and checksum; Parse unwraps a reply, testing it step by
 * step and raising an ELiskoException at the first failure. A return code other than OK is turned
 * into its error through the table here.
 */
#include "comms/lisko/LiskoLine.h"

#include "comms/lisko/LiskoException.h"

namespace ovd {
namespace {

struct TReturnCodeRow {
    std::uint8_t ReturnCode;
    int Error;
};

const TReturnCodeRow kReturnCodes[] = {
    {0x00, ELiskoException::kCommandFailed},
    {0xF8, ELiskoException::kLocalLockout},
    {0xF9, ELiskoException::kEndOfFile},
    {0xFA, ELiskoException::kAccessDenied},
    {0xFB, ELiskoException::kOutOfRange},
    {0xFC, ELiskoException::kBusy},
    {0xFD, ELiskoException::kNotAvailable},
    {0xFE, ELiskoException::kInvalidCommand},
    {0xFF, ELiskoException::kUnspecified},
};

[[noreturn]] void Raise(int code)
{
    throw ELiskoException::CreateCoded(code);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

// The negated sum modulo 256: bytes 01 80 05 00 add up to 0x86, so the checksum is 0x7A and the
// total wraps to zero.
std::uint8_t TLiskoLine::Checksum(const QByteArray& bytes)
{
    std::uint8_t sum = 0;
    for (char c : bytes)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return static_cast<std::uint8_t>(-sum);
}

// Address 1, command 0x0005 and no data give 01 80 05 00 and checksum 7A, sent as "*018005007A\r".
QByteArray TLiskoLine::Build(std::uint8_t address, std::uint16_t command, const TByteString& data)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(address));
    bytes.append(static_cast<char>(((command >> 8) + kCommandFlag) & 0xFF));
    bytes.append(static_cast<char>(command & 0xFF));
    bytes.append(static_cast<char>(data.GetLength() & 0xFF));
    bytes.append(data.Bytes());
    bytes.append(static_cast<char>(Checksum(bytes)));
    return kStart + bytes.toHex().toUpper() + kEnd;
}

int TLiskoLine::ReturnCodeError(std::uint8_t returnCode)
{
    for (const TReturnCodeRow& row : kReturnCodes) {
        if (row.ReturnCode == returnCode)
            return row.Error;
    }
    return ELiskoException::kUnrecognisedReturnCode;
}

TByteString TLiskoLine::Parse(const QByteArray& body)
{
    if (body.isEmpty())
        Raise(ELiskoException::kNullMessage);
    if (body.size() % 2 != 0)
        Raise(ELiskoException::kCorruptData);
    // QByteArray::fromHex skips characters that are not hexadecimal, so without this test a
    // damaged line could pass as a shorter one.
    for (char c : body) {
        if (!IsHexDigit(c))
            Raise(ELiskoException::kCorruptData);
    }
    QByteArray bytes = QByteArray::fromHex(body);
    if (bytes.size() < kReplyOverhead)
        Raise(ELiskoException::kInsufficientData);
    const auto at = [&](int i) { return static_cast<std::uint8_t>(bytes.at(i)); };
    const bool verify = (at(1) & kChecksumFlag) != 0;
    const std::uint8_t received = at(static_cast<int>(bytes.size()) - 1);
    bytes.chop(1);
    // Compared before the address and return code are judged, so that a damaged byte is not
    // reported as either; a reply without the flag skips the comparison.
    if (verify && Checksum(bytes) != received)
        Raise(ELiskoException::kChecksum);
    if (at(0) != 0)
        Raise(ELiskoException::kIncorrectAddress);
    if ((at(1) & ~kChecksumFlag) != 0)
        Raise(ELiskoException::kUnexpectedCommandField);
    if (at(2) != kReturnOk)
        Raise(ReturnCodeError(at(2)));
    const int length = at(3);
    // The checksum is already chopped off: a length byte of 2 requires 6 bytes here, four of
    // header and two of payload.
    if (bytes.size() != length + 4)
        Raise(ELiskoException::kPacketSize);
    return TByteString(bytes.mid(4, length));
}

}  // namespace ovd
