/*
 * Binds the fast charge's settings, state, start time and stop command, and keeps the start time
 * in real-time group 2 while the charge is active or pending. Changes in either real-time group
 * lead to the same polling check, and a stop brings its own callback to end that polling.
 */
#include "devices/belko/BelkoFastChargeElement.h"

#include "core/Translations.h"
#include "devices/belko/BelkoParts.h"
#include "devices/framework/PollingManager.h"

namespace ovd {

TBelkoFastCharge::TBelkoFastCharge(TBelkoParts& rps) : TBelkoStoppableProcess(rps)
{
    StartTimeList = kPollRealTime2;
}

void TBelkoFastCharge::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cfc-Fast-Charge"));
    Voltage = CreateEditableObject(QStringLiteral("cfc-Voltage"));
    MaxDuration = CreateEditableObject(QStringLiteral("cfc-Max-Duration"));
    AmpHrThreshold = CreateEditableObject(QStringLiteral("cfc-Amp-Hr-Threshold"));
    VoltsThreshold = CreateEditableObject(QStringLiteral("cfc-Volts-Threshold"));
    RechargePercentage = CreateEditableObject(QStringLiteral("cfc-Recharge-Percentage"));
    StateObject = CreateRealTimeObject(QStringLiteral("rfc-Fast-Charge"));
    StartTime = CreateRealTimeObject(QStringLiteral("rfc-Start-Time"));
    StopObject = CreateRealTimeObject(QStringLiteral("rfc-Stop"));
}

void TBelkoFastCharge::RealTime1Changed()
{
    TBelkoStoppableProcess::RealTime1Changed();
    UpdateStartTimePolling();
}

void TBelkoFastCharge::UpdateStartTimePolling()
{
    // Pending counts as running: an enabled charge with state value 32 has its start time polled
    // before it becomes active.
    SetPolled(StartTime, kPollRealTime2, StartTimeRegistered, IsRunning());
}

void TBelkoFastCharge::GetControlName(QString& name) const
{
    name = TranslateText(QStringLiteral("Fast Charge"));
}

void TBelkoFastCharge::Stop()
{
    // The start time and the seconds-on counter are handed over to be read again after the stop.
    QueueStop({StartTime, Belko.SecondsOn()},
              [this] { SetPolled(StartTime, kPollRealTime2, StartTimeRegistered, false); });
}

}  // namespace ovd
