#include "core/MonitorType.h"

namespace ovd {

const std::array<const char*, kMonitorTypeCount> MonitorTypeNames = {
    "Fyrna", "Abrin", "Lisko", "Belko", "Gelvo", "Morra", "Pontal", "Caspe",
    "Nolva", "Varel", "Dumar", "Eskel", "Hesta", "Ivorn", "Eskelio", "Hestaio",
    "Zorvel", "Kemba", "Jarol", "Eskel-00C", "Hesta-00C", "Eskel-100C",
};

QString MonitorTypeName(TMonitorType type)
{
    return QString::fromLatin1(MonitorTypeNames.at(static_cast<size_t>(Ord(type))));
}

bool IsValidMonitorType(int ordinal)
{
    return ordinal >= 0 && ordinal < kMonitorTypeCount;
}

}  // namespace ovd
