/*
 * Turns a device model's ordinal into its display name or its enumerator name through two tables
 * that must both follow the order of TMonitorType.
 */
#include "core/MonitorType.h"

namespace ovd {

const std::array<const char*, kMonitorTypeCount> MonitorTypeNames = {
    "Fyrna", "Abrin", "Lisko", "Belko", "Gelvo", "Morra", "Pontal", "Caspe",
    "Nolva", "Varel", "Dumar", "Eskel", "Hesta", "Ivorn", "Eskelio", "Hestaio",
    "Zorvel", "Kemba", "Jarol", "Eskel-00C", "Hesta-00C", "Eskel-100C",
};

namespace {

// Differs from the display names only in the last three entries, such as "Eskel_100c" for
// "Eskel-100C".
const std::array<const char*, kMonitorTypeCount> kEnumNames = {
    "Fyrna", "Abrin", "Lisko", "Belko", "Gelvo", "Morra", "Pontal", "Caspe",
    "Nolva", "Varel", "Dumar", "Eskel", "Hesta", "Ivorn", "Eskelio", "Hestaio",
    "Zorvel", "Kemba", "Jarol", "Eskel_00c", "Hesta_00c", "Eskel_100c",
};

}  // namespace

QString MonitorTypeEnumName(TMonitorType type)
{
    // A negative ordinal becomes a huge size_t, so at() raises std::out_of_range for it too.
    return QString::fromLatin1(kEnumNames.at(static_cast<size_t>(Ord(type))));
}

QString MonitorTypeName(TMonitorType type)
{
    return QString::fromLatin1(MonitorTypeNames.at(static_cast<size_t>(Ord(type))));
}

bool IsValidMonitorType(int ordinal)
{
    return ordinal >= 0 && ordinal < kMonitorTypeCount;
}

}  // namespace ovd
