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
    for (int i = 0; i < 3; ++i) {
        states[i]->Enabled = (config.*keys[i].GetEnabled)();
        states[i]->DaysOld = (config.*keys[i].GetDays)();
        states[i]->HoursOld = (config.*keys[i].GetHours)();
    }
}

void SaveStates(const TDataPurgeCondition& condition, const TStateKeys (&keys)[3])
{
    TAppConfig& config = GetAppConfig();
    const TPurgeConditionState* states[] = {&condition.DataLog, &condition.EventLog, &condition.DischargeLog};
    for (int i = 0; i < 3; ++i) {
        (config.*keys[i].SetEnabled)(states[i]->Enabled);
        (config.*keys[i].SetDays)(states[i]->DaysOld);
        (config.*keys[i].SetHours)(states[i]->HoursOld);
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
