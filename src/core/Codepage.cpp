/*
 * Converts between Windows-1252 bytes and text, one byte per UTF-16 unit. Encode undoes Decode for
 * all 256 byte values, so bytes survive a trip through text and back; text that has no byte is
 * lost to a question mark, which IsAnsiRepresentable can tell beforehand.
 */
#include "core/Codepage.h"

#include <QStringDecoder>

#include <array>

namespace ovd {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes, which map to themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t Decode(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && kHighControls[b - 0x80] != 0)
        return kHighControls[b - 0x80];
    return b;
}

int Encode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // U+20AC gives 0x80 and U+0081 gives 0x81, but U+0080 gives -1, as its byte belongs to U+20AC.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c || (kHighControls[i] == 0 && c == 0x80 + i))
            return 0x80 + i;
    return -1;
}

}  // namespace

QString AnsiToString(const QByteArray& bytes)
{
    return AnsiToString(bytes.constData(), bytes.size());
}

QString AnsiToString(const char* bytes, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar* text = out.data();
    for (qsizetype i = 0; i < size; ++i)
        text[i] = QChar(Decode(static_cast<unsigned char>(bytes[i])));
    return out;
}

QByteArray StringToAnsi(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is two units and becomes two question marks.
        const int b = Encode(text[i].unicode());
        out[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

bool IsAnsiRepresentable(const QString& text)
{
    for (QChar c : text)
        if (Encode(c.unicode()) < 0)
            return false;
    return true;
}

QString Utf8OrAnsiToString(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end an error instead of input held for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so hasError means something only after it.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return AnsiToString(bytes);
}

}  // namespace ovd
