/*
 * Enciphers and deciphers byte arrays block by block with the key schedule that SetKey builds, so
 * SetKey comes before Encrypt or Decrypt. Both directions share Transform, which works on a copy
 * and leaves the caller's bytes alone.
 */
#include "core/BlowfishECB.h"

#include "core/Translations.h"

#include <QRandomGenerator>

namespace ovd {

namespace {

constexpr int kRandomFillBound = 255;  // fill bytes are 0..254

}  // namespace

TBlowfishECB::~TBlowfishECB()
{
    // Through a volatile pointer so that the compiler cannot drop the stores to a dying object.
    volatile auto* bytes = reinterpret_cast<volatile unsigned char*>(&FContext);
    for (std::size_t i = 0; i < sizeof(FContext); ++i)
        bytes[i] = 0;
}

void TBlowfishECB::SetKey(const QByteArray& key)
{
    // Checked before anything is assigned, so a refused key leaves the former one in use.
    if (key.isEmpty() || key.size() > kBlowfishMaxKeyBytes)
        throw EInvalidKey(TranslateText(QStringLiteral("Blowfish: Key must be between 1 and 56 bytes long")));
    FKey = key;
    BlowfishInit(FContext, reinterpret_cast<const std::uint8_t*>(key.constData()), static_cast<int>(key.size()));
    FKeySet = true;
}

void TBlowfishECB::SetIV(const QByteArray& iv)
{
    FIV = iv;
}

QByteArray TBlowfishECB::Transform(const QByteArray& data,
                                   void (*block)(const TBlowfishContext&, std::uint8_t*)) const
{
    CheckKeySet(FKeySet);
    QByteArray out = data;
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    // A trailing partial block is copied unchanged: of 20 bytes, 16 are transformed and the last 4
    // stay.
    for (qsizetype i = 0; i + kBlowfishBlockSize <= out.size(); i += kBlowfishBlockSize)
        block(FContext, bytes + i);
    return out;
}

QByteArray TBlowfishECB::Encrypt(const QByteArray& plain)
{
    QByteArray padded = plain;
    // 13 bytes grow to 16; a length that is already a multiple of 8, zero included, gets no fill.
    while (padded.size() % kBlowfishBlockSize != 0)
        padded.append(FRandomPadding ? static_cast<char>(QRandomGenerator::global()->bounded(kRandomFillBound)) : '\0');
    return Transform(padded, BlowfishEncryptBlock);
}

QByteArray TBlowfishECB::Decrypt(const QByteArray& cipher)
{
    return Transform(cipher, BlowfishDecryptBlock);
}

}  // namespace ovd
