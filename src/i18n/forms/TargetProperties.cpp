/*
 * Decides by a list of rules whether a property of a class is translated; names are compared
 * without regard to case.
 */
#include "i18n/forms/TargetProperties.h"

namespace ovd {

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool TIvTargetProperty::Matches(const QString& className, const QString& propertyName) const
{
    if (SameName(PropertyName, propertyName) && (ClassName.isEmpty() || SameName(ClassName, className)))
        return true;
    // A rule without a property name covers every property of its class.
    return PropertyName.isEmpty() && !ClassName.isEmpty() && SameName(ClassName, className);
}

bool TIvTargetProperties::IsTarget(const QString& className, const QString& propertyName) const
{
    bool included = false;
    for (const auto& item : FItems) {
        if (!item.Matches(className, propertyName))
            continue;
        // One matching exclusion outweighs all inclusions, wherever it stands in the list.
        if (item.Kind == TIvTargetKind::ivtkExclude)
            return false;
        included = true;
    }
    return included;
}

}  // namespace ovd
