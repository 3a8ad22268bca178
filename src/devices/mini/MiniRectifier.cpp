/*
 * Follows one rectifier through the polling and sends its shutdown and restart commands. The group
 * 1 flags decide whether the output current is polled in group 2, so that value costs nothing for
 * an empty position. A queued command is remembered in Command and CommandHandle until its success
 * or failure handler clears them. Separately, each complete poll compares the shutdown flag with
 * the last logged state and writes a log entry when they differ.
 */
#include "devices/mini/MiniRectifier.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/mini/MiniCommands.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// Control-function event states of a rectifier.
constexpr std::uint8_t kStateRestart = 13;
constexpr std::uint8_t kStateShutdown = 14;

}  // namespace

// A missing or unread object counts as false, so callers need no null check; an unread shutdown
// flag therefore looks like a running rectifier.
bool TMiniRectifier::Flag(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() && obj->GetBooleanValue();
}

void TMiniRectifier::BindCells(const QString& valueTable, const QString& controlTable, int number, bool phaseFailed)
{
    const QList<int> index{number};
    auto cell = [&](const QString& table, const char* item) {
        // With the table "rectt" and the item "Failed" of a rectifier, the name becomes
        // "rrectt-Rectifier-Failed"; the rectifier number is the single index.
        return CreateRealTimeTableObject(QStringLiteral("r%1-%2").arg(table, QLatin1String(item)), index, 1);
    };
    Present = cell(valueTable, "Rectifier-Present");
    Failed = cell(valueTable, "Rectifier-Failed");
    if (phaseFailed)
        PhaseFailed = cell(valueTable, "Rectifier-Phase-Failed");
    ShutdownObject = cell(controlTable, "Shutdown");
    OutputCurrent = cell(valueTable, "Output-Current");
    // OutputCurrent is left out because it joins group 2 only while the rectifier is present.
    // PhaseFailed may be null.
    for (TMibObject* obj : std::initializer_list<TMibObject*>{Present, Failed, PhaseFailed, ShutdownObject}) {
        if (obj)
            RegisterRealTime1Object(obj);
    }
}

void TMiniRectifier::DestroyMibObjects()
{
    // Has to come before OutputCurrent is released, since unregistering needs the object.
    StopPollingOutputCurrent();
    for (TPackedObjectRef* obj : {&Present, &Failed, &PhaseFailed, &ShutdownObject}) {
        if (*obj)
            UnregisterRealTime1Object(*obj);
        ReleaseMibObject(*obj);
    }
    ReleaseMibObject(OutputCurrent);
    Command = TMiniRectifierCommand::None;
}

void TMiniRectifier::PollingDisabled()
{
    Command = TMiniRectifierCommand::None;
    CommandHandle = 0;
}

bool TMiniRectifier::Queue(TMiniRectifierCommand command)
{
    if (!ShutdownObject || !ShutdownObject->GetValueIsSet())
        return false;
    const bool shutdown = command == TMiniRectifierCommand::Shutdown;
    // The wanted value goes into a clone, so ShutdownObject keeps what the device last reported
    // until it is read again.
    std::unique_ptr<TMibObject> control = TMibObject::CreateClone(*ShutdownObject);
    control->SetBooleanValue(shutdown);
    // A restart reads the rectifier back at once.
    TMibObjectList followUps;
    for (TMibObject* obj : std::initializer_list<TMibObject*>{Present, Failed, PhaseFailed, OutputCurrent}) {
        if (obj)
            followUps.Add(obj);
    }
    auto sent = std::make_unique<TCMiniSetProcessState>(*control, shutdown ? nullptr : &followUps, *ShutdownObject);
    sent->SessionKind = skConnectNow;
    sent->SetOnSuccess([this, command](TCommandHandle) { CommandSucceeded(command); });
    sent->SetOnFailure([this](TCommandHandle, const QString&) { CommandFailed(); });
    Command = command;
    CommandHandle = Rps.AddCommand(std::move(sent));
    return true;
}

void TMiniRectifier::CommandSucceeded(TMiniRectifierCommand command)
{
    if (command == TMiniRectifierCommand::Shutdown) {
        // A shut-down rectifier that is still present keeps its current polled; only absence stops
        // it.
        UpdateOutputCurrentPolling();
    } else if (Flag(Present) && !Flag(Failed) && !Flag(ShutdownObject) && !Flag(PhaseFailed)) {
        // Polled again at once when the restart brought the rectifier back without a fault.
        PollOutputCurrent();
    }
    Command = TMiniRectifierCommand::None;
    CommandHandle = 0;
    Rps.NotifyControlStateChanged();
}

void TMiniRectifier::CommandFailed()
{
    Command = TMiniRectifierCommand::None;
    CommandHandle = 0;
    Rps.NotifyControlStateChanged();
}

void TMiniRectifier::PollOutputCurrent()
{
    // The flag makes repeated calls harmless: group 1 events arrive again and again, but the
    // object is registered once and later unregistered once.
    if (OutputCurrent && !OutputCurrentPolled) {
        RegisterRealTime2Object(OutputCurrent);
        OutputCurrentPolled = true;
    }
}

void TMiniRectifier::StopPollingOutputCurrent()
{
    if (OutputCurrent && OutputCurrentPolled)
        UnregisterRealTime2Object(OutputCurrent);
    OutputCurrentPolled = false;
}

void TMiniRectifier::UpdateOutputCurrentPolling()
{
    if (Flag(Present))
        PollOutputCurrent();
    else
        StopPollingOutputCurrent();
}

void TMiniRectifier::RealTime2Changed()
{
    // Only stops the polling; starting it is left to the group 1 events and a successful restart.
    if (!Flag(Present))
        StopPollingOutputCurrent();
}

void TMiniRectifier::RpsRegistered()
{
    // Starting from "not shut down" makes a rectifier that is already shut down count as a change,
    // logged with the registration time if the setting asks for it. LoggedState is brought level
    // below either way, so the next PollComplete does not log the same state.
    LoggedState.ShutDown = false;
    CurrentState.ShutDown = Flag(ShutdownObject);
    if (GetAppConfig().GetLogControlProcessesOnRegistration())
        LogShutdownChange(Rps.RegisteredTime);
    LoggedState = CurrentState;
}

void TMiniRectifier::PollComplete()
{
    // For flags read as false, true, true, false over four polls, the second logs state 14, the
    // third nothing and the fourth state 13.
    CurrentState.ShutDown = Flag(ShutdownObject);
    LogShutdownChange(Rps.LastPollTime);
    LoggedState = CurrentState;
}

void TMiniRectifier::LogShutdownChange(TDateTime time)
{
    if (CurrentState == LoggedState)
        return;
    // The device's own event texts, spelling and all.
    const bool shutDown = CurrentState.ShutDown;
    const QString text = TranslateFormat(shutDown ? QStringLiteral("Rectifer %d Shutdown") : QStringLiteral("Rectifer %d Restart"),
                                         {EventNumber()});
    GetDeviceEventLog().LogControlFunction(Rps.RpsId, shutDown ? kStateShutdown : kStateRestart, true, -1, text, 0, time);
}

}  // namespace ovd
