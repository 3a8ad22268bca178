/*
 * Scans the configured names in order and gives the integer of the first that matches; later
 * entries with the same name have no effect.
 */
#include "mib/PrecisionModifiers.h"

#include "core/AppConfig.h"
#include "core/IntList.h"

namespace ovd {

std::optional<int> FindPrecisionModifier(const QString& componentName)
{
    const TIntStringList& modifiers = GetAppConfig().GetPrecisionModifiers();
    for (int i = 0; i < modifiers.Count(); ++i)
        if (modifiers.GetString(i).compare(componentName, Qt::CaseInsensitive) == 0)
            return modifiers.GetInteger(i);
    return std::nullopt;
}

}  // namespace ovd
