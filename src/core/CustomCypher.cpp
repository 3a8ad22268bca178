/*
 * Turns bytes into printable text and back, six bits to a character, behind one character that
 * holds the byte count. Encoding pads the data with zero bytes to whole groups of three, and
 * decoding uses the count to cut that padding off again. Text that does not fit this shape ends in
 * InvalidCode.
 */
#include "core/CustomCypher.h"

#include "core/Translations.h"

namespace ovd {

namespace {

constexpr int kArmourOffset = 32;
constexpr int kSixBits = 63;

char ArmourChar(int value)
{
    // The mask lets callers pass shifted bytes with surplus high bits; only the low six count.
    return static_cast<char>((value & kSixBits) + kArmourOffset);
}

int ArmourValue(char c)
{
    return (static_cast<unsigned char>(c) - kArmourOffset) & kSixBits;
}

[[noreturn]] void InvalidCode()
{
    throw EInvalidCode(TranslateText(QStringLiteral("Invalid UUEncoded String")));
}

}  // namespace

void TCustomCypher::CheckKeySet(bool keySet)
{
    if (!keySet)
        throw EInvalidKey(TranslateText(QStringLiteral("No key has been set")));
}

QByteArray TCustomCypher::EncodeCipherText(const QByteArray& data)
{
    if (data.size() > kMaxCipherTextData)
        throw ECypherException(TranslateFormat(QStringLiteral("Cipher text can hold at most %d bytes, not %d"),
                                               {kMaxCipherTextData, static_cast<int>(data.size())}));
    QByteArray padded = data;
    // The outer remainder turns 3 into 0, so data already in whole groups gets no padding.
    padded.append((3 - padded.size() % 3) % 3, '\0');
    QByteArray text;
    text.reserve(1 + padded.size() / 3 * 4);
    text.append(ArmourChar(static_cast<int>(data.size())));
    // The single byte 65 gives "!" for the length, then 16, 16, 0, 0, which is "00" and two
    // blanks.
    for (qsizetype i = 0; i < padded.size(); i += 3) {
        const int b0 = static_cast<unsigned char>(padded[i]);
        const int b1 = static_cast<unsigned char>(padded[i + 1]);
        const int b2 = static_cast<unsigned char>(padded[i + 2]);
        text.append(ArmourChar(b0 >> 2));
        text.append(ArmourChar((b0 << 4) | (b1 >> 4)));
        text.append(ArmourChar((b1 << 2) | (b2 >> 6)));
        text.append(ArmourChar(b2));
    }
    return text;
}

QByteArray TCustomCypher::DecodeCipherText(const QByteArray& text)
{
    const qsizetype n = text.size() - 1;
    if (n <= 0 || n % 4 != 0)
        InvalidCode();
    const int length = ArmourValue(text[0]);
    QByteArray data;
    data.reserve(n / 4 * 3);
    for (qsizetype i = 1; i < text.size(); i += 4) {
        const int a = ArmourValue(text[i]);
        const int b = ArmourValue(text[i + 1]);
        const int c = ArmourValue(text[i + 2]);
        const int d = ArmourValue(text[i + 3]);
        data.append(static_cast<char>(a * 4 + (b >> 4)));
        data.append(static_cast<char>(b * 16 + (c >> 2)));
        data.append(static_cast<char>(c * 64 + d));
    }
    // A count of 5 over one group is refused, as four characters yield only three bytes.
    if (data.size() < length)
        InvalidCode();
    data.truncate(length);
    return data;
}

}  // namespace ovd
