/*
 * Binds the periodic equalise's settings, state, start time and stop command. SetPolling is the
 * one place here that moves the start time in or out of real-time group 1, so that it follows the
 * state's polling; Stop leaves that polling alone.
 */
#include "devices/belko/BelkoPeriodicEqualiseElement.h"

#include "core/Translations.h"
#include "devices/framework/PollingManager.h"

namespace ovd {

TBelkoPeriodicEqualise::TBelkoPeriodicEqualise(TBelkoParts& rps) : TBelkoStoppableProcess(rps)
{
    StartTimeList = kPollRealTime1;
}

void TBelkoPeriodicEqualise::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cpe-Periodic-Equalise"));
    Voltage = CreateEditableObject(QStringLiteral("cpe-Voltage"));
    Duration = CreateEditableObject(QStringLiteral("cpe-Duration"));
    Interval = CreateEditableObject(QStringLiteral("cpe-Interval"));
    StateObject = CreateRealTimeObject(QStringLiteral("rpe-Periodic-Equalise"));
    StartTime = CreateRealTimeObject(QStringLiteral("rpe-Start-Time"));
    StopObject = CreateRealTimeObject(QStringLiteral("rpe-Stop"));
}

void TBelkoPeriodicEqualise::SetPolling(bool polled)
{
    // The base class acts on the same value first, then the start time joins or leaves with it.
    TBelkoStoppableProcess::SetPolling(polled);
    SetPolled(StartTime, kPollRealTime1, StartTimeRegistered, polled);
}

void TBelkoPeriodicEqualise::GetControlName(QString& name) const
{
    name = TranslateText(QStringLiteral("Periodic Equalise"));
}

void TBelkoPeriodicEqualise::Stop()
{
    // Nothing is handed over to be read again, and the callback has nothing to undo.
    QueueStop({}, [] {});
}

}  // namespace ovd
