/*
 * Lets the operator start and stop a manual equalise and tracks its start time while it is active.
 * Start and Stop share Queue, which marks the command as sent, queues it and leaves the outcome to
 * one of two callbacks. StartSent and StopSent show a command in flight; success, failure, loss of
 * polling and teardown clear them.
 */
#include "devices/belko/BelkoManualEqualiseElement.h"

#include "core/Translations.h"
#include "devices/belko/BelkoParts.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibObject.h"

namespace ovd {

TBelkoManualEqualise::TBelkoManualEqualise(TBelkoParts& rps) : TBelkoPolledStateElement(rps)
{
    ReevaluateAtRealTime1 = true;
}

void TBelkoManualEqualise::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cme-Manual-Equalise"));
    Voltage = CreateEditableObject(QStringLiteral("cme-Voltage"));
    Duration = CreateEditableObject(QStringLiteral("cme-Duration"));
    StateObject = CreateRealTimeObject(QStringLiteral("rme-Manual-Equalise"));
    StartTime = CreateRealTimeObject(QStringLiteral("rme-Start-Time"));
    StartObject = CreateRealTimeObject(QStringLiteral("rme-Start"));
}

void TBelkoManualEqualise::DestroyMibObjects()
{
    // The start time is released here with its own list and flag, before the base class takes down
    // its part.
    Release(StartTime, kPollRealTime2, StartTimeRegistered);
    ReleaseMibObject(StartObject);
    StartSent = false;
    StopSent = false;
    TBelkoPolledStateElement::DestroyMibObjects();
}

void TBelkoManualEqualise::RealTime1Changed()
{
    TBelkoPolledStateElement::RealTime1Changed();
    UpdateStartTimePolling();
}

void TBelkoManualEqualise::UpdateStartTimePolling()
{
    SetPolled(StartTime, kPollRealTime2, StartTimeRegistered, IsActive());
}

void TBelkoManualEqualise::PollingDisabled()
{
    StartSent = false;
    StopSent = false;
}

void TBelkoManualEqualise::GetControlName(QString& name) const
{
    name = TranslateText(QStringLiteral("Manual Equalise"));
}

void TBelkoManualEqualise::Start()
{
    Queue(true);
}

void TBelkoManualEqualise::Stop()
{
    Queue(false);
}

void TBelkoManualEqualise::Queue(bool start)
{
    // A refused command leaves no trace: no flag is set and no listener is told.
    if (!CanCommand(StartObject, StateObject))
        return;
    // One object carries both commands: true starts the process, false stops it.
    StartObject->SetBooleanValue(start);
    // Just a start has values to read again, since it gives the process a new start time; a stop
    // passes an empty list.
    QList<TMibObject*> followUps;
    if (start)
        followUps = {StartTime, Belko.SecondsOn()};
    (start ? StartSent : StopSent) = true;
    CommandHandle = QueueProcessCommand(
        *StartObject, *StateObject, followUps,
        [this, start] {
            // Polling follows the command at once instead of waiting for the next real-time event
            // to show the new state.
            SetPolled(StartTime, kPollRealTime2, StartTimeRegistered, start);
            (start ? StartSent : StopSent) = false;
            LogControlState(false);
            Rps.NotifyControlStateChanged();
        },
        [this] { Failed(); });
    // Announces the command as pending; the callbacks announce again when it has ended.
    Rps.NotifyControlStateChanged();
}

void TBelkoManualEqualise::Failed()
{
    // The handler is not told which command failed, so it clears both flags.
    StartSent = false;
    StopSent = false;
    Rps.NotifyControlStateChanged();
}

}  // namespace ovd
