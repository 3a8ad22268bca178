#pragma once
// Conversion between QString and the 8-bit text of a Windows code page (1250..1258, 874, 932,
// 936, 949, 950, 1361). Windows-1252 goes through the program's shared converter, the others
// through iconv; a code page that the system lacks is treated as Windows-1252.

#include <QByteArray>
#include <QString>

namespace ovd {

QString CodePageToString(const QByteArray& bytes, int codePage);
// Characters the code page cannot hold become "?", as the platform's default character.
QByteArray StringToCodePage(const QString& text, int codePage);
bool IsCodePageConvertible(int codePage);

}  // namespace ovd
