#pragma once
// Bytes written as hexadecimal digits, as the worked values of the formats are given.

#include <QByteArray>

namespace ovd::test {

inline QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

}  // namespace ovd::test
