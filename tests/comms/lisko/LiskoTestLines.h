#pragma once
// Lisko reply lines as a device writes them, for the link, log-on and connection tests.

#include "comms/lisko/LiskoLine.h"

#include <QByteArray>

namespace ovd::test {

// "*", the hexadecimal bytes and "\r"; the checksum is flagged and right unless told otherwise.
inline QByteArray LiskoReply(std::uint8_t returnCode, const QByteArray& payload = {}, bool flagChecksum = true)
{
    QByteArray bytes;
    bytes.append('\0');
    bytes.append(static_cast<char>(flagChecksum ? TLiskoLine::kChecksumFlag : 0));
    bytes.append(static_cast<char>(returnCode));
    bytes.append(static_cast<char>(payload.size()));
    bytes.append(payload);
    bytes.append(static_cast<char>(TLiskoLine::Checksum(bytes)));
    return '*' + bytes.toHex().toUpper() + '\r';
}

inline QByteArray LiskoOk(const QByteArray& payload = {})
{
    return LiskoReply(TLiskoLine::kReturnOk, payload);
}

// A site-identity payload of 28 bytes carrying the site id at bytes 22 and 23.
inline QByteArray SiteIdentity(std::uint16_t siteId, int length = 28)
{
    QByteArray p(length, '\0');
    if (length >= 24) {
        p[22] = static_cast<char>(siteId >> 8);
        p[23] = static_cast<char>(siteId & 0xFF);
    }
    return p;
}

}  // namespace ovd::test
