#include "db/purge/PurgeConditions.h"

#include "core/AppConfig.h"

namespace ovd {

namespace {

// The three settings of one kind in one set of conditions.
struct TStateKeys {
    bool (TAppConfig::*GetEnabled)() const;
    void (TAppConfig::*SetEnabled)(bool);
    int (TAppConfig::*GetDays)() const;
    void (TAppConfig::*SetDays)(int);
    int (TAppConfig::*GetHours)() const;
    void (TAppConfig::*SetHours)(int);
};

constexpr TStateKeys kManualKeys[] = {
    {&TAppConfig::GetManualPurgeDLCondition, &TAppConfig::SetManualPurgeDLCondition,
     &TAppConfig::GetManualPurgeDLDaysOld, &TAppConfig::SetManualPurgeDLDaysOld,
     &TAppConfig::GetManualPurgeDLHoursOld, &TAppConfig::SetManualPurgeDLHoursOld},
    {&TAppConfig::GetManualPurgeELCondition, &TAppConfig::SetManualPurgeELCondition,
     &TAppConfig::GetManualPurgeELDaysOld, &TAppConfig::SetManualPurgeELDaysOld,
     &TAppConfig::GetManualPurgeELHoursOld, &TAppConfig::SetManualPurgeELHoursOld},
    {&TAppConfig::GetManualPurgeDischargeLogCondition, &TAppConfig::SetManualPurgeDischargeLogCondition,
     &TAppConfig::GetManualPurgeDischargeLogDaysOld, &TAppConfig::SetManualPurgeDischargeLogDaysOld,
     &TAppConfig::GetManualPurgeDischargeLogHoursOld, &TAppConfig::SetManualPurgeDischargeLogHoursOld},
};

constexpr TStateKeys kAutoKeys[] = {
    {&TAppConfig::GetAutoPurgeDLCondition, &TAppConfig::SetAutoPurgeDLCondition, &TAppConfig::GetAutoPurgeDLDaysOld,
     &TAppConfig::SetAutoPurgeDLDaysOld, &TAppConfig::GetAutoPurgeDLHoursOld, &TAppConfig::SetAutoPurgeDLHoursOld},
    {&TAppConfig::GetAutoPurgeELCondition, &TAppConfig::SetAutoPurgeELCondition, &TAppConfig::GetAutoPurgeELDaysOld,
     &TAppConfig::SetAutoPurgeELDaysOld, &TAppConfig::GetAutoPurgeELHoursOld, &TAppConfig::SetAutoPurgeELHoursOld},
    {&TAppConfig::GetAutoPurgeDischargeLogCondition, &TAppConfig::SetAutoPurgeDischargeLogCondition,
     &TAppConfig::GetAutoPurgeDischargeLogDaysOld, &TAppConfig::SetAutoPurgeDischargeLogDaysOld,
     &TAppConfig::GetAutoPurgeDischargeLogHoursOld, &TAppConfig::SetAutoPurgeDischargeLogHoursOld},
};

void LoadStates(TDataPurgeCondition& condition, const TStateKeys (&keys)[3])
{
    const TAppConfig& config = GetAppConfig();
    TPurgeConditionState* states[] = {&condition.DataLog, &condition.EventLog, &condition.DischargeLog};
    // Walked by pointer: GCC's bounds check takes the indexed form of this loop for an index of -1.
    const TStateKeys* key = keys;
    for (TPurgeConditionState* state : states) {
        state->Enabled = (config.*key->GetEnabled)();
        state->DaysOld = (config.*key->GetDays)();
        state->HoursOld = (config.*key->GetHours)();
        ++key;
    }
}

void SaveStates(const TDataPurgeCondition& condition, const TStateKeys (&keys)[3])
{
    TAppConfig& config = GetAppConfig();
    const TPurgeConditionState* states[] = {&condition.DataLog, &condition.EventLog, &condition.DischargeLog};
    const TStateKeys* key = keys;
    for (const TPurgeConditionState* state : states) {
        (config.*key->SetEnabled)(state->Enabled);
        (config.*key->SetDays)(state->DaysOld);
        (config.*key->SetHours)(state->HoursOld);
        ++key;
    }
}

}  // namespace

void TManualPurgeCondition::Load()
{
    LoadStates(*this, kManualKeys);
}

void TManualPurgeCondition::Save() const
{
    SaveStates(*this, kManualKeys);
}

void TAutoPurgeCondition::Load()
{
    LoadStates(*this, kAutoKeys);
    const TAppConfig& config = GetAppConfig();
    ScheduleFrequency = config.GetAutoPurgeScheduleFrequency();
    ScheduledTime = config.GetAutoPurgeScheduledTime();
    SimultaneousExecutionDelay = config.GetAutoPurgeSimultaneousExecutionDelay();
}

void TAutoPurgeCondition::Save() const
{
    SaveStates(*this, kAutoKeys);
    TAppConfig& config = GetAppConfig();
    config.SetAutoPurgeScheduleFrequency(ScheduleFrequency);
    config.SetAutoPurgeScheduledTime(ScheduledTime);
    config.SetAutoPurgeSimultaneousExecutionDelay(SimultaneousExecutionDelay);
}

}  // namespace ovd
