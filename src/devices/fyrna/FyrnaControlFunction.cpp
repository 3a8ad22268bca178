/*
 * Starts and stops a control function on the controller and follows its state. Start or Stop
 * writes 1 to the command object, a fast poll then reads command and state until the state matches
 * or a timeout passes, and Release writes 2 if the command still stands. RequestedAction ties this
 * together: while it is set, further commands are refused and the ordinary polling hooks leave the
 * state to the fast poll. The timed function adds the start time, read with the first poll, with
 * the fast poll or on its own, and StartTimeValid tells whether the last reading still counts.
 */
#include "devices/fyrna/FyrnaControlFunction.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/Rps.h"
#include "mib/MibObject.h"

#include <cmath>

namespace ovd {
namespace {

constexpr int kFastPollIntervalMs = 500;
// A command object is set to 1 to ask for the action and to 2 to withdraw it.
constexpr int kCommandSet = 1;
constexpr int kCommandReleased = 2;
// Control-function events at registration: running, or enabled but idle.
constexpr std::uint8_t kLogActive = 1;
constexpr std::uint8_t kLogInactive = 2;

}  // namespace

// ---- TFyrnaControlFunction ----

TFyrnaControlFunction::TFyrnaControlFunction(IFyrnaDevice& device, std::span<const TFyrnaObjectRow> rows,
                                             const char* name)
    : TFyrnaFunction(device, rows), FName(name)
{
}

TFyrnaControlFunction::~TFyrnaControlFunction()
{
    // The fast poll's callbacks capture this without the life check that QueueOneOff adds, so the
    // poll has to end before the object does.
    StopFastPoll();
    CancelOneOff(CommandWritePending, CommandWriteId);
    CancelOneOff(ReleaseWritePending, ReleaseWriteId);
}

bool TFyrnaControlFunction::IsActive() const
{
    // Judged by the state the controller last reported, not by the command sent, so a Start does
    // not make the function active by itself.
    return FyrnaHolds(StateObject(), kFyrnaProcessActive);
}

QString TFyrnaControlFunction::GetName() const
{
    return TranslateText(QString::fromLatin1(FName));
}

void TFyrnaControlFunction::MibSpecAvailable()
{
    TFyrnaFunction::MibSpecAvailable();
    // The pointer is borrowed from the function's objects, which may just have been bound anew.
    // The next Start or Stop picks it again.
    CommandObject = nullptr;
}

void TFyrnaControlFunction::DestroyMibObjects()
{
    ResetCommandState();
    // A queued request holds the objects that are about to go.
    CancelRequests();
    CommandObject = nullptr;
    TFyrnaFunction::DestroyMibObjects();
}

void TFyrnaControlFunction::SetRequestedAction(std::uint8_t action)
{
    // Listeners are told of real changes only, so callers can set raNone freely.
    if (RequestedAction == action)
        return;
    RequestedAction = action;
    Rps().NotifyControlStateChanged();
}

void TFyrnaControlFunction::Start()
{
    if (RequestedAction != raNone || !Object(cfStart))
        return;
    // Set before the write is queued, so that a second Start or Stop is refused while the first
    // still waits.
    SetRequestedAction(raStart);
    CommandObject = Object(cfStart);
    SendCommand();
}

void TFyrnaControlFunction::Stop()
{
    // A Stop during a running start is ignored, not queued for later.
    if (RequestedAction != raNone || !Object(cfStop))
        return;
    SetRequestedAction(raStop);
    CommandObject = Object(cfStop);
    SendCommand();
}

// Queues a single read or write and returns the id that CancelOneOff needs. Both callbacks are
// dropped once this object is gone, so callers may capture this in them.
std::uint32_t TFyrnaControlFunction::QueueOneOff(bool isGet, const TMibObjectList& objects,
                                                 std::function<void()> complete,
                                                 std::function<void(const QString& text)> error)
{
    const ICommsSettings& settings = *Rps().CommsSettings;
    auto request = std::make_unique<TOneOffDataRequest>(kPriorityUser, settings, isGet, txmNone, objects);
    const std::weak_ptr<int> life = FLife.Watch();
    request->OnComplete = [life, complete = std::move(complete)] {
        if (!life.expired())
            complete();
    };
    request->OnError = [life, error = std::move(error)](const QString& text) {
        if (!life.expired())
            error(text);
    };
    // Taken now, because the request is given away on the next line.
    const std::uint32_t id = request->RequestId();
    Device().GetPollingServices().Comms->QueueRequest(settings, std::move(request));
    return id;
}

void TFyrnaControlFunction::CancelOneOff(bool& pending, std::uint32_t requestId)
{
    // The id means something only while the request is pending. Clearing the flag afterwards makes
    // a second call do nothing.
    if (pending)
        Device().GetPollingServices().Comms->CancelRequest(*Rps().CommsSettings, requestId);
    pending = false;
}

// Writes whatever value CommandObject already holds, so the caller sets it first and makes sure
// the pointer is not null. The continuation runs on success and on failure alike.
void TFyrnaControlFunction::WriteRelease(std::function<void()> next)
{
    TMibObjectList objects;
    objects.Add(CommandObject);
    ReleaseWritePending = true;
    ReleaseWriteId = QueueOneOff(
        false, objects,
        [this, next] {
            ReleaseWritePending = false;
            next();
        },
        [this, next](const QString&) {
            ReleaseWritePending = false;
            next();
        });
}

void TFyrnaControlFunction::SendCommand()
{
    CommandObject->SetIntegerValue(kCommandSet);
    TMibObjectList objects;
    objects.Add(CommandObject);
    CommandWritePending = true;
    CommandWriteId = QueueOneOff(
        false, objects,
        [this] {
            CommandWritePending = false;
            // The timeout starts only once the write has gone through, so time spent waiting in
            // the queue does not count against the controller. The timer is made on first use and
            // kept for later commands.
            if (!StateChangeTimer)
                StateChangeTimer = Device().GetPollingServices().Timers();
            if (!StateChangeTimer->IsActive()) {
                StateChangeTimer->OnTimer = [this] { StateChangeTimedOut(); };
                // The setting is in seconds: 2.5 becomes 2500 ms.
                StateChangeTimer->Start(static_cast<int>(std::lround(GetAppConfig().GetControlStateChangeTimeOut() * 1000.0)));
            }
            StartFastPoll();
        },
        [this](const QString& text) {
            CommandWritePending = false;
            // The command never took effect, so no fast poll starts, and clearing the action lets
            // the user try again.
            SetRequestedAction(raNone);
            ShowError(text);
        });
}

void TFyrnaControlFunction::ShowError(const QString& text)
{
    Rps().SetStatusText(text);
}

void TFyrnaControlFunction::StartFastPoll()
{
    if (!CommandObject || !StateObject())
        return;
    TMibObjectList objects;
    objects.Add(CommandObject);
    objects.Add(StateObject());
    // Lets a derived function have its own values read in the same request as the state.
    AddFastPollObjects(objects);
    FastPoll.Start(Device().GetPollingServices(), *Rps().CommsSettings, kPriorityUser, true, objects,
                   kFastPollIntervalMs, [this] { FastPollReceived(); }, [this](const QString& text) { ShowError(text); });
}

void TFyrnaControlFunction::StopFastPoll()
{
    FastPoll.Stop();
}

void TFyrnaControlFunction::FastPollReceived()
{
    const bool done = (RequestedAction == raStart && IsActive()) || (RequestedAction == raStop && !IsActive());
    // The raNone case is the read-back after a release: it ends the poll after one reading. If
    // that reading still shows the command at 1, the release is written again.
    if (done || RequestedAction == raNone) {
        StopStateChangeTimer();
        SetRequestedAction(raNone);
        StopFastPoll();
        // A controller that has cleared the command itself needs no release.
        if (FyrnaHolds(CommandObject, kCommandSet))
            Release();
    }
    // Compared on each reading, not just the last, so a change is reported once, including one
    // that shows up only in the read-back.
    const bool active = IsActive();
    if (active == LastActive)
        return;
    LastActive = active;
    ActiveChanged(active);
    Rps().NotifyControlStateChanged();
    if (active)
        Rps().PollDataNow();
    else
        Rps().PollAlarmsNow();
}

void TFyrnaControlFunction::StateChangeTimedOut()
{
    // The state did not follow in time, so the command is withdrawn. The read-back that Release
    // starts can still pick up a late change.
    Release();
}

void TFyrnaControlFunction::Release()
{
    StopStateChangeTimer();
    CancelForRelease();
    SetRequestedAction(raNone);
    // A command already read as 2 is not written again, and then no read-back follows either.
    if (!CommandObject || FyrnaHolds(CommandObject, kCommandReleased))
        return;
    CommandObject->SetIntegerValue(kCommandReleased);
    // Read the state back once, whatever became of the write.
    WriteRelease([this] { StartFastPoll(); });
}

void TFyrnaControlFunction::StopStateChangeTimer()
{
    if (StateChangeTimer)
        StateChangeTimer->Stop();
}

void TFyrnaControlFunction::CancelRequests()
{
    CancelOneOff(CommandWritePending, CommandWriteId);
    StopFastPoll();
    CancelOneOff(ReleaseWritePending, ReleaseWriteId);
}

void TFyrnaControlFunction::RealTime2Available()
{
    if (!GetAppConfig().GetLogControlProcessesOnRegistration())
        return;
    std::uint8_t state = 0;
    if (IsActive()) {
        LastActive = true;
        state = kLogActive;
    } else if (IsEnabled()) {
        state = kLogInactive;
    } else {
        // A function that is neither running nor enabled leaves no entry in the log.
        return;
    }
    GetDeviceEventLog().LogControlFunction(Rps().RpsId, state, true, -1, GetName(), 0, NowDateTime());
}

void TFyrnaControlFunction::RealTime2Changed()
{
    // While a start or stop runs, the fast poll follows the state.
    if (RequestedAction != raNone)
        return;
    // Keeps the baseline current, so that the next fast poll reports only a change against the
    // latest known state.
    LastActive = IsActive();
}

void TFyrnaControlFunction::PollingDisabled()
{
    CancelRequests();
    StopStateChangeTimer();
    SetRequestedAction(raNone);
}

void TFyrnaControlFunction::ResetCommandState()
{
    LastActive = false;
    // Assigned directly, so no change notice goes out, unlike in PollingDisabled.
    RequestedAction = raNone;
    StopStateChangeTimer();
}

// ---- TFyrnaTimedFunction ----

TFyrnaTimedFunction::~TFyrnaTimedFunction()
{
    CancelOneOff(StartTimeReadPending, StartTimeReadId);
}

std::uint32_t TFyrnaTimedFunction::GetStartTime() const
{
    const TMibObject* start = StartTimeObject();
    // 0 stands for a start time that is not bound or not read yet.
    return start && start->GetValueIsSet() ? start->GetCardinalValue() : 0;
}

void TFyrnaTimedFunction::ReleaseStartTime()
{
    // The flag pairs each registration with one removal, as this is called both after the first
    // poll and on cancelling.
    if (StartTimeRegistered && StartTimeObject())
        UnregisterRealTime2(StartTimeObject());
    StartTimeRegistered = false;
}

void TFyrnaTimedFunction::CancelRequests()
{
    CancelOneOff(StartTimeReadPending, StartTimeReadId);
    ReleaseStartTime();
    StartTimeValid = false;
    TFyrnaControlFunction::CancelRequests();
}

void TFyrnaTimedFunction::Config2Available()
{
    // The start time is read with the first real-time group 2 poll only.
    if (StartTimeObject() && !StartTimeRegistered) {
        // The flag keeps a repeated hook from registering the object twice before the first
        // real-time poll has released it.
        RegisterRealTime2(StartTimeObject());
        StartTimeRegistered = true;
    }
}

void TFyrnaTimedFunction::RealTime2Available()
{
    TFyrnaControlFunction::RealTime2Available();
    if (IsActive()) {
        // The start time was registered for this same poll, so it has arrived together with the
        // state and needs no request of its own.
        StartTimeValid = true;
        // The base sets this only when logging at registration is enabled, so it is set here
        // whatever that setting says.
        LastActive = true;
        ProcessStarted();
    }
    ReleaseStartTime();
}

void TFyrnaTimedFunction::RealTime2Changed()
{
    if (GetRequestedAction() != raNone)
        return;
    const bool active = IsActive();
    if (active != LastActive) {
        LastActive = active;
        if (active) {
            ReadStartTime();
            ProcessStarted();
        } else {
            ProcessEnded();
        }
    } else if (active) {
        // The process was active at the last reading too, but it may have stopped and started in
        // between, so the start time is read again.
        ReadStartTime();
    }
}

void TFyrnaTimedFunction::MonitorReset(TDateTime)
{
    // The controller's counter started again: the start time read before means nothing now.
    if (IsEnabled() && IsActive()) {
        StartTimeValid = false;
        ReadStartTime();
    }
}

void TFyrnaTimedFunction::ResetCommandState()
{
    TFyrnaControlFunction::ResetCommandState();
    StartTimeValid = false;
}

void TFyrnaTimedFunction::AddFastPollObjects(TMibObjectList& objects)
{
    // Only a start needs these values; a stop, or the read-back after a release, polls command and
    // state alone.
    if (!IsStarting() || !StartTimeObject() || !SecondsOnObject())
        return;
    objects.Add(StartTimeObject());
    objects.Add(SecondsOnObject());
    // The old start time belongs to an earlier run, so it stays invalid until ActiveChanged sees
    // the function running.
    StartTimeValid = false;
}

void TFyrnaTimedFunction::ActiveChanged(bool active)
{
    if (active) {
        StartTimeValid = true;
        ProcessStarted();
    } else {
        ProcessEnded();
    }
}

void TFyrnaTimedFunction::ReadStartTime()
{
    // One read at a time: a call while another is pending relies on the answer already under way.
    if (!StartTimeObject() || !SecondsOnObject() || StartTimeReadPending)
        return;
    TMibObjectList objects;
    objects.Add(StartTimeObject());
    // Read in the same request as the start time, so that the two values belong together.
    objects.Add(SecondsOnObject());
    StartTimeReadPending = true;
    StartTimeReadId = QueueOneOff(
        true, objects,
        [this] {
            StartTimeReadPending = false;
            StartTimeValid = true;
            Rps().NotifyControlStateChanged();
        },
        [this](const QString& text) {
            StartTimeReadPending = false;
            // After a failed read the value is not to be used; the next reading that finds the
            // function active tries again.
            StartTimeValid = false;
            ShowError(text);
        });
}

}  // namespace ovd
