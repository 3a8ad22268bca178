#pragma once
// What a purge removes: for each of the three kinds of log data, whether it is purged and from what
// age on. The manual and the automatic conditions live in the [Purging] settings; the automatic ones
// carry the schedule too.

#include "core/DateTime.h"
#include "core/Exception.h"

namespace ovd {

class TPurgeConditionState {
public:
    bool Enabled = false;
    int DaysOld = 1;   // 0 to 1440
    int HoursOld = 0;  // 0 to 23
};

class TDataPurgeCondition {
public:
    virtual ~TDataPurgeCondition() = default;
    virtual void Load() = 0;
    virtual void Save() const = 0;
    bool AnyEnabled() const { return DataLog.Enabled || EventLog.Enabled || DischargeLog.Enabled; }

    TPurgeConditionState DataLog;
    TPurgeConditionState EventLog;
    TPurgeConditionState DischargeLog;
};

class TManualPurgeCondition : public TDataPurgeCondition {
public:
    void Load() override;
    void Save() const override;
};

class TAutoPurgeCondition : public TDataPurgeCondition {
public:
    void Load() override;
    void Save() const override;

    int ScheduleFrequency = 1;            // days between automatic purges, 1 to 14
    TDateTime ScheduledTime = 0;          // time of day
    int SimultaneousExecutionDelay = 20;  // minutes, 1 to 1440
};

// A value of the conditions form or the Data Logging dialog out of its range; shown as a warning
// and never let out of the window.
class EDataPurgeCondition : public Exception {
public:
    using Exception::Exception;
};

class EDataPurgeValidationFailure : public Exception {
public:
    using Exception::Exception;
};

constexpr int kMaxPurgeDaysOld = 1440;
constexpr int kMaxPurgeHoursOld = 23;
constexpr int kMinPurgeFrequency = 1;
constexpr int kMaxPurgeFrequency = 14;
constexpr int kMinPurgeDelay = 1;
constexpr int kMaxPurgeDelay = 1440;

}  // namespace ovd
