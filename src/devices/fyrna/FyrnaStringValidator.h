#pragma once
// The label texts a Fyrna controller stores: printable ASCII, 20 characters; with a Chinese
// dictionary 12 bytes of the device's double-byte code, an ASCII character taking one byte and any
// other character two.

#include <QString>

namespace ovd {

class TFyrnaStringValidator {
public:
    static constexpr int kPrimaryLanguageChinese = 4;
    static constexpr int kMaxSingleByteLength = 20;
    static constexpr int kMaxDoubleByteBytes = 12;

    // Raises EMibObjectStringContentsError with the reason.
    static void Validate(const QString& text, int primaryLanguage);
    // The reason a text is refused; empty when it passes.
    static QString ValidateSingleByteLabel(const QString& text);
    static QString ValidateDoubleByteLabel(const QString& text);
};

}  // namespace ovd
