/*
 * Converts the stored real to display units through the item's specification before formatting it,
 * so FormatValue expects a value already converted.
 */
#include "mib/PrecisionMibObject.h"

#include "core/Format.h"

namespace ovd {

QString TPrecisionMibObject::GetValueAsString() const
{
    if (!GetValueIsSet())
        return QStringLiteral("?");
    return FormatValue(GetSpec()->ToDisplayReal(GetRealValue()));
}

QString TPrecisionMibObject::FormatValue(double value) const
{
    return GetSpec()->NotAvailableUnlessNumber(FloatToStrFixed(value, FPrecision.Decimals));
}

}  // namespace ovd
