/*
 * Turns byte strings into scrambled ones and back with a stored key. Encrypt passes the text
 * through Scramble and then chains neighbouring bytes by XOR; Decrypt unchains them first and then
 * calls Scramble again. A key must have been set through SetKey before either runs, as Scramble
 * checks the flag set there.
 */
#include "core/SCoder.h"

#include "core/Translations.h"

namespace ovd {

QByteArray BuiltInScramblerKey()
{
    return QByteArray::fromHex("2c6e55d41ad9b3851e7f0b5a71f2b2f11a");
}

std::unique_ptr<TSCoder> NewStreamScrambler()
{
    auto coder = std::make_unique<TSCoder>();
    coder->SetKey(BuiltInScramblerKey());
    return coder;
}

void TSCoder::SetKey(const QByteArray& key)
{
    // The length is tested before any field changes, so a rejected key leaves an earlier one in
    // force.
    if (key.size() < kMinKeyLength)
        throw EInvalidKey(
            TranslateFormat(QStringLiteral("Supplied Key must be at least %d characters to be secure"), {kMinKeyLength}));
    FKey = key;
    FKeyLength = static_cast<int>(key.size());
    FKeySet = true;
}

void TSCoder::SetIV(const QByteArray& iv)
{
    FIV = iv;
}

// XOR with a key stream drawn from an evolving copy of the key; the stream depends only on the key,
// the flag and the length, so scrambling twice gives the input back. Positions below are 0-based.
QByteArray TSCoder::Scramble(const QByteArray& s) const
{
    CheckKeySet(FKeySet);
    const int n = FKeyLength;
    QByteArray k = FKey;
    QByteArray r = s;
    // The starting place depends on the length: with a 6-byte key, 8 bytes start at place 2.
    // Chaining keeps the length, so Decrypt starts at the same place.
    int a = static_cast<int>(s.size() % n);
    for (qsizetype i = 0; i < r.size(); ++i) {
        auto x = static_cast<unsigned char>(r[i] ^ k[a]);
        if (!(FSkipFirstMix && a == 0)) {
            const int p = a == 0 ? n - 1 : a - 1;
            x ^= static_cast<unsigned char>((a + 1) * static_cast<unsigned char>(k[p]) % 255);
        }
        r[i] = static_cast<char>(x);
        k[a] = static_cast<char>(k[a] ^ k[(a + 1) % n]);
        a = (a + 1) % n;
    }
    return r;
}

QByteArray TSCoder::Encrypt(const QByteArray& plain)
{
    QByteArray r = Scramble(plain);
    const qsizetype len = r.size();
    for (qsizetype i = 0; i + 1 < len; ++i) {
        r[i + 1] = static_cast<char>(r[i + 1] ^ r[i]);
        r[len - 2 - i] = static_cast<char>(r[len - 2 - i] ^ r[len - 1 - i]);
    }
    return r;
}

QByteArray TSCoder::Decrypt(const QByteArray& cipher)
{
    QByteArray d = cipher;
    const qsizetype len = d.size();
    // Runs the steps of Encrypt backwards: i here is len - 2 - i there, and the two XORs of each
    // round swap their order.
    for (qsizetype i = 0; i + 1 < len; ++i) {
        d[i] = static_cast<char>(d[i + 1] ^ d[i]);
        d[len - 1 - i] = static_cast<char>(d[len - 2 - i] ^ d[len - 1 - i]);
    }
    return Scramble(d);
}

}  // namespace ovd
