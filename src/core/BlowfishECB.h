#pragma once
// Blowfish in electronic-codebook mode: each 8-byte block enciphered by itself. Used for the
// stored secrets of the program (the mail password, the modem scripts).

#include "core/Blowfish.h"
#include "core/CustomCypher.h"

namespace ovd {

class TBlowfishECB : public TCustomCypher {
public:
    TBlowfishECB() = default;
    // Wipes the key schedule.
    ~TBlowfishECB() override;

    // Raises EInvalidKey, changing nothing, for a key outside 1..56 bytes.
    void SetKey(const QByteArray& key) override;
    // Kept for the key; codebook mode never chains.
    void SetIV(const QByteArray& iv) override;
    // Fills the last block with zeros, or with random bytes 0..254 when random fill is on; the result
    // has the filled length.
    QByteArray Encrypt(const QByteArray& plain) override;
    // Deciphers every whole block; the fill stays at the end for the caller to remove.
    QByteArray Decrypt(const QByteArray& cipher) override;
    void SetRandomPadding(bool value) { FRandomPadding = value; }

private:
    QByteArray Transform(const QByteArray& data, void (*block)(const TBlowfishContext&, std::uint8_t*)) const;

    TBlowfishContext FContext;
    bool FKeySet = false;
    bool FRandomPadding = false;
};

}  // namespace ovd
