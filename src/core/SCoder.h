#pragma once
// The string scrambler of the scrambled object streams: a keyed obfuscation of the program's own,
// not a cipher. It keeps texts in data files unreadable to a casual eye.

#include "core/CustomCypher.h"

#include <memory>

namespace ovd {

// The key of the scrambled data files: files written with another key read as garbage texts.
QByteArray BuiltInScramblerKey();

class TSCoder : public TCustomCypher {
public:
    static constexpr int kMinKeyLength = 6;

    // Raises EInvalidKey for a key shorter than kMinKeyLength.
    void SetKey(const QByteArray& key) override;
    // Stored only; the scrambling does not use it.
    void SetIV(const QByteArray& iv) override;
    // Defined for texts of two or more characters; both keep the length.
    QByteArray Encrypt(const QByteArray& plain) override;
    QByteArray Decrypt(const QByteArray& cipher) override;

    bool GetSkipFirstMix() const { return FSkipFirstMix; }
    // Interface files are read with it off; every other file with it on.
    void SetSkipFirstMix(bool value) { FSkipFirstMix = value; }

private:
    QByteArray Scramble(const QByteArray& s) const;

    int FKeyLength = 0;
    bool FKeySet = false;
    bool FSkipFirstMix = true;
};

// A scrambler keyed with the built-in key, as the scrambled streams use.
std::unique_ptr<TSCoder> NewStreamScrambler();

}  // namespace ovd
