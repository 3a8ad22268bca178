/*
 * Answers from constant tables how many alarms a Belko alarm table has and which item holds an
 * alarm's threshold, and defines the shared state names. Both functions get their table from
 * Thresholds, so the count and the accepted alarm numbers agree. The slave tables share one array,
 * whose names are adapted to the slave on lookup.
 */
#include "devices/framework/DeviceLookupTables.h"

#include <span>

namespace ovd {
namespace {

constexpr int kSystemAlarmCount = 22;
constexpr int kMasterAlarmCount = 21;
constexpr int kSlaveAlarmCount = 22;

// Indexed by alarm number - 1; nullptr: no threshold object.
const std::array<const char*, kSystemAlarmCount> kSystemThresholds = {
    "ca-Low-Float-Threshold", "ca-Low-Load-Threshold", "ca-High-Float-Threshold", "ca-High-Load-Threshold",
    "ca-High-Current-Threshold",
};

// The braces set every entry to nullptr, so alarms 1 to 17 have no threshold. Writing the index as
// number - 1 keeps the alarm number readable: 18 fills entry 17.
const std::array<const char*, kMasterAlarmCount> kMasterThresholds = [] {
    std::array<const char*, kMasterAlarmCount> names{};
    names[18 - 1] = "cam-Batt-Temp-Threshold";
    names[19 - 1] = "cam-Aux-Temp-Threshold";
    names[20 - 1] = "cam-High-AC-Volts-Threshold";
    names[21 - 1] = "cam-Low-AC-Volts-Threshold";
    return names;
}();

// Slave 1's names; slaves 2 and 3 put their own number after "cas".
const std::array<const char*, kSlaveAlarmCount> kSlaveThresholds = [] {
    std::array<const char*, kSlaveAlarmCount> names{};
    names[17 - 1] = "cas1-High-Volts-Threshold";
    names[18 - 1] = "cas1-Low-Volts-Threshold";
    names[19 - 1] = "cas1-Temp-1-Threshold";
    names[20 - 1] = "cas1-Temp-2-Threshold";
    names[21 - 1] = "cas1-High-AC-Volts-Threshold";
    names[22 - 1] = "cas1-Low-AC-Volts-Threshold";
    return names;
}();
// Its length decides how much of a name is replaced, so it must match the start of every name in
// kSlaveThresholds.
const QString kSlave1Prefix = QStringLiteral("cas1-");

// The span points into the static arrays above and stays valid for the whole run.
std::span<const char* const> Thresholds(TBelkoAlarmTable table)
{
    switch (table) {
    case TBelkoAlarmTable::System:
        return kSystemThresholds;
    case TBelkoAlarmTable::Master:
        return kMasterThresholds;
    case TBelkoAlarmTable::Slave1:
    case TBelkoAlarmTable::Slave2:
    case TBelkoAlarmTable::Slave3:
        break;
    }
    return kSlaveThresholds;
}

int SlaveNumber(TBelkoAlarmTable table)
{
    switch (table) {
    case TBelkoAlarmTable::Slave2:
        return 2;
    case TBelkoAlarmTable::Slave3:
        return 3;
    default:
        return 1;
    }
}

}  // namespace

const std::array<const char*, 4> kRegistrationStateNames = {"Not Registered", "Registering", "Registered", "Resetting"};

const std::array<const char*, 8> kDigitalOutputStateNames = {
    "Active", "Inactive", "Missing", "Disabled", "Conflict", "Active-Manual", "Inactive-Manual", "Automatic",
};

int GetBelkoAlarmCount(TBelkoAlarmTable table)
{
    return static_cast<int>(Thresholds(table).size());
}

QString GetBelkoThresholdName(TBelkoAlarmTable table, int alarmNumber)
{
    const auto names = Thresholds(table);
    // The range is tested before the entry is read, as the number may come from outside the table.
    if (alarmNumber < 1 || alarmNumber > static_cast<int>(names.size()) || !names[alarmNumber - 1])
        return {};
    QString name = QString::fromLatin1(names[alarmNumber - 1]);
    // Replaces by position, so a later "1-" stays: for Slave3, "cas1-Temp-1-Threshold" becomes
    // "cas3-Temp-1-Threshold".
    if (const int slave = SlaveNumber(table); slave != 1)
        name.replace(0, kSlave1Prefix.size(), QStringLiteral("cas%1-").arg(slave));
    return name;
}

}  // namespace ovd
