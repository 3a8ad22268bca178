#pragma once
// The common base of the string scrambler and the Blowfish cipher, and the text armour that turns
// cipher bytes into printable characters for text files. All texts here are 8-bit strings.

#include "core/Exception.h"

#include <QByteArray>

namespace ovd {

class ECypherException : public Exception {
public:
    using Exception::Exception;
};

class EInvalidKey : public ECypherException {
public:
    using ECypherException::ECypherException;
};

// Malformed text armour.
class EInvalidCode : public ECypherException {
public:
    using ECypherException::ECypherException;
};

class TCustomCypher {
public:
    // The armour's length character holds 6 bits, so longer data could not be read back.
    static constexpr int kMaxCipherTextData = 63;

    virtual ~TCustomCypher() = default;

    virtual void SetKey(const QByteArray& key) = 0;
    virtual void SetIV(const QByteArray& iv) = 0;
    virtual QByteArray Encrypt(const QByteArray& plain) = 0;
    virtual QByteArray Decrypt(const QByteArray& cipher) = 0;

    // A length character, then four characters from blank to underscore per three bytes.
    // Raises ECypherException for data longer than kMaxCipherTextData.
    static QByteArray EncodeCipherText(const QByteArray& data);
    // Raises EInvalidCode ("Invalid UUEncoded String") for text that is not such armour.
    static QByteArray DecodeCipherText(const QByteArray& text);

protected:
    // Raises EInvalidKey unless keySet: enciphering with no key would store the text unprotected.
    static void CheckKeySet(bool keySet);

    QByteArray FKey;
    QByteArray FIV;
};

}  // namespace ovd
