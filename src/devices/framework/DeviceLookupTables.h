#pragma once
// Name tables that device models and list views share. Names are untranslated: item names are
// used as they stand in the interface files, display names are translated where they are shown.

#include <QString>
#include <array>

namespace ovd {

// Registration states of a device in the RPS list, indexed by state.
extern const std::array<const char*, 4> kRegistrationStateNames;

// States of a Kemba multi-state digital output, indexed by state; also the values of its
// enumerated type "DO Values".
extern const std::array<const char*, 8> kDigitalOutputStateNames;

// The five Belko alarm tables, each numbered from 1.
enum class TBelkoAlarmTable { System, Master, Slave1, Slave2, Slave3 };

int GetBelkoAlarmCount(TBelkoAlarmTable table);
// The configuration item that holds the alarm's threshold; empty when the alarm has none or the
// number is outside the table.
QString GetBelkoThresholdName(TBelkoAlarmTable table, int alarmNumber);

}  // namespace ovd
