#pragma once
// The one converter between the 8-bit text of stored files and the wire (Windows-1252) and QString.

#include <QByteArray>
#include <QString>

namespace ovd {

QString AnsiToString(const QByteArray& bytes);
QString AnsiToString(const char* bytes, qsizetype size);
// Characters outside the code page become "?".
QByteArray StringToAnsi(const QString& text);
bool IsAnsiRepresentable(const QString& text);
// Text files that were once written in the code page and are now written in UTF-8: UTF-8 when
// the bytes are valid UTF-8, the code page otherwise. A leading UTF-8 byte-order mark is dropped.
QString Utf8OrAnsiToString(QByteArray bytes);

}  // namespace ovd
