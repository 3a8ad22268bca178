#pragma once
// The device models. The ordinal is stored in files and indexes factory tables: never reorder.

#include <QString>
#include <array>

namespace ovd {

enum class TMonitorType : int {
    Fyrna, Abrin, Lisko, Belko, Gelvo, Morra, Pontal, Caspe, Nolva, Varel, Dumar,
    Eskel, Hesta, Ivorn, Eskelio, Hestaio, Zorvel, Kemba, Jarol, Eskel_00c, Hesta_00c, Eskel_100c,
};

constexpr int kMonitorTypeCount = 22;

// Display names, indexed by ordinal; also the stem of interface-file names.
extern const std::array<const char*, kMonitorTypeCount> MonitorTypeNames;

QString MonitorTypeName(TMonitorType type);
// The enumeration value's own name ("Eskel_00c", where the display name is "Eskel-00C"): the stem
// of the polled-value cache file names.
QString MonitorTypeEnumName(TMonitorType type);
constexpr int Ord(TMonitorType type) { return static_cast<int>(type); }
bool IsValidMonitorType(int ordinal);

}  // namespace ovd
