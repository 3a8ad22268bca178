/*
 * Supplies a translated "unknown" as state text for transactions without their own.
 */
#include "comms/base/Transaction.h"

#include "core/Translations.h"

namespace ovd {

void TTransaction::GetStateText(QString& s) const
{
    s = TranslateText(QStringLiteral("unknown"));
}

}  // namespace ovd
