/*
 * Parses number text and checks it against inclusive limits, with a separate exception type for
 * each kind of rejection.
 */
#include "devices/framework/ValidationError.h"

#include "core/Translations.h"
#include "core/VexUtils.h"

namespace ovd {

int StrToIntInRange(const QString& text, const QString& fieldName, int min, int max)
{
    int value = 0;
    try {
        value = StrToSignedInt(text);
    } catch (const EConvertError& e) {
        // Converted so that a page catching EValidationError also receives parse failures, with
        // the parser's reason kept after the field name.
        throw EConvertValidationError(TranslateFormat(QStringLiteral("Error in the %s: %s"), {fieldName, e.Text()}));
    }
    if (value > max)
        throw EOverRangeValidationError(
            TranslateFormat(QStringLiteral("The %s cannot be greater than %d."), {fieldName, max}));
    if (value < min)
        throw EUnderRangeValidationError(
            TranslateFormat(QStringLiteral("The %s cannot be less than %d."), {fieldName, min}));
    return value;
}

}  // namespace ovd
