/*
 * Checks a label before it is stored, by the single-byte or the double-byte rule depending on the
 * primary language. Both rules return a reason text, and Validate turns a non-empty one into an
 * exception.
 */
#include "devices/fyrna/FyrnaStringValidator.h"

#include "core/Translations.h"
#include "mib/Range.h"

namespace ovd {
namespace {

bool IsAllowedLabelCharacter(QChar c)
{
    return c.unicode() >= 32 && c.unicode() <= 126;
}

QString InvalidEnglishCharacter(QChar c)
{
    return TranslateFormat(QStringLiteral("This label contains the invalid english character %s."), {QString(c)});
}

}  // namespace

void TFyrnaStringValidator::Validate(const QString& text, int primaryLanguage)
{
    // Any language other than 4 falls under the single-byte rule.
    const QString reason = primaryLanguage == kPrimaryLanguageChinese ? ValidateDoubleByteLabel(text)
                                                                        : ValidateSingleByteLabel(text);
    if (!reason.isEmpty())
        throw EMibObjectStringContentsError(reason);
}

QString TFyrnaStringValidator::ValidateSingleByteLabel(const QString& text)
{
    // Twenty characters pass, twenty-one are refused before any character is examined.
    if (text.size() > kMaxSingleByteLength)
        return TranslateFormat(QStringLiteral("This label is too long. The maximum length is %d characters."),
                               {kMaxSingleByteLength});
    for (QChar c : text)
        if (!IsAllowedLabelCharacter(c))
            return InvalidEnglishCharacter(c);
    return {};
}

QString TFyrnaStringValidator::ValidateDoubleByteLabel(const QString& text)
{
    // The device's GB2312 range is not checked: every character beyond ASCII passes, as the
    // controllers in the field have always accepted.
    QString reason;
    // Four Chinese characters and four ASCII ones make 4 * 2 + 4 = 12 bytes and pass; one more
    // ASCII character makes 13.
    int bytes = 0;
    for (QChar c : text) {
        if (c.unicode() < 128) {
            if (!IsAllowedLabelCharacter(c)) {
                reason = InvalidEnglishCharacter(c);
                break;
            }
            ++bytes;
        } else {
            bytes += 2;
        }
    }
    // The length message replaces an invalid-character reason found after more than 12 bytes.
    if (bytes > kMaxDoubleByteBytes)
        reason = TranslateText(QStringLiteral("The label is too long!"));
    return reason;
}

}  // namespace ovd
