#pragma once
// The one converter between the 8-bit text of stored files and the wire (Windows-1252) and QString.

#include <QByteArray>
#include <QString>

namespace ovd {

QString AnsiToString(const QByteArray& bytes);
// Characters outside the code page become "?".
QByteArray StringToAnsi(const QString& text);
bool IsAnsiRepresentable(const QString& text);

}  // namespace ovd
