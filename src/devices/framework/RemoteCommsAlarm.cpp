/*
 * Failures and successes meet in FailureCount: a failure raises it and, from the configured
 * threshold on, activates the alarm, while a success resets it and deactivates the alarm.
 */
#include "devices/framework/RemoteCommsAlarm.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/AlarmServices.h"

namespace ovd {
namespace {

constexpr int kCommsLostAlarmId = 0;

}  // namespace

void TRemoteCommsAlarm::CommsFailed(const QString& reason)
{
    ++FailureCount;
    // With a threshold of 3, the first two failures end here and the third goes on.
    if (FailureCount < GetAppConfig().GetCommsLostAlarmThreshold())
        return;
    ISystemAlarm* alarm = AlarmList.FindSystemAlarm(kCommsLostAlarmId);
    std::unique_ptr<ISystemAlarm> created;
    if (!alarm) {
        created = GetAlarmList().CreateSystemAlarm(Rps, kCommsLostAlarmId);
        if (!created)
            return;
        created->SetSeverity(static_cast<TAlarmSeverity>(GetAppConfig().GetCommsLostAlarmSeverity()));
        alarm = created.get();
    }
    // Further failures keep the time and reason of the one that raised the alarm.
    if (alarm->IsActive())
        return;
    TAlarmUpdateBatch batch;
    alarm->SetActivationTime(NowDateTime());
    alarm->SetDescription(TranslateText(QStringLiteral("Remote Communications Lost")) + QStringLiteral(" - ") + reason);
    alarm->Activate(true, -1, true);
    // The lists own it now.
    created.release();
}

void TRemoteCommsAlarm::CommsRestored()
{
    if (FailureCount == 0)
        return;
    // Reset even when the threshold was not reached, so that failures separated by a success do
    // not add up.
    FailureCount = 0;
    ISystemAlarm* alarm = AlarmList.FindSystemAlarm(kCommsLostAlarmId);
    if (!alarm || !alarm->IsActive())
        return;
    TAlarmUpdateBatch batch;
    alarm->SetDeactivationTime(NowDateTime());
    alarm->Deactivate(true, -1);
}

}  // namespace ovd
