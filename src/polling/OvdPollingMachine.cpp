/*
 * Passes operations on the polling machine to its current state, and gives requesting states the
 * means to queue session and data requests. What an operation does thus depends on the state that
 * Dispatch finds. A requesting state builds a request, wires its callbacks, records its id and
 * queues it; the answer returns as ResponseOK, as Progress, or as an error that the machine
 * records before dispatching it. The machine's SessionSettings must be set before a state queues
 * anything.
 */
#include "polling/OvdPollingMachine.h"

#include "core/Exception.h"
#include "devices/framework/CommsSettings.h"
#include "polling/EnablingStates.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "mib/MibObjectList.h"

#include <array>

namespace ovd {

const char* MetaStateName(TOvdMetaState state)
{
    // Indexed by the enum's value: msIdle is 3 and names[3] is "msIdle". A new state needs its
    // name at the same position and a larger array; a value past the end gives "?".
    static constexpr std::array<const char*, 9> names = {
        "msDisabled", "msEnabling",    "msReenabling", "msIdle",     "msAlarmPoll",
        "msCommandPoll", "msDataPoll", "msDataPollWithoutBckgndCmds", "msStopping",
    };
    return state < names.size() ? names[state] : "?";
}

void TOvdRequestingState::Wire(TRequest& request)
{
    // Outstanding is cleared before ResponseOK, which may queue the next request and set it again;
    // cleared afterwards, that request could no longer be cancelled.
    request.OnComplete = Guarded([this] {
        Outstanding = false;
        ResponseOK();
    });
    // Errors go to the machine, not straight to the state, so that the flag, text and code are
    // stored before the state reacts.
    request.OnDataError = Guarded([this](int code, const QString& text) { Machine.DataError(code, text); });
}

void TOvdRequestingState::WireSessionEnd(TSessionCommandRequest& request, std::uint32_t session)
{
    // The session's end reaches the machine whichever state is current, but only while the
    // machine is still in that session.
    request.OnSessionClosed = [life = Machine.Life(), machine = &Machine, session](const QString& text) {
        // Once the machine has moved from session 12 to 15, the end of 12 no longer matches and is
        // dropped.
        if (!life.expired() && machine->SessionHandle == session)
            machine->SessionError(text);
    };
}

void TOvdRequestingState::ReadList(const TMibObjectList& list)
{
    QueueData(list, true);
}

void TOvdRequestingState::WriteList(const TMibObjectList& list)
{
    QueueData(list, false);
}

void TOvdRequestingState::QueueData(const TMibObjectList& list, bool isGet)
{
    auto request = std::make_unique<TSessionDataRequest>(kPriorityEnabling, *Machine.SessionSettings, isGet, txmNone,
                                                         list, Machine.SessionHandle);
    Wire(*request);
    // Read before the request is moved into the queue, which leaves the pointer empty. Outstanding
    // is also set first, as an answer within QueueRequest clears it.
    RequestId = request->RequestId();
    Outstanding = true;
    Machine.Services.Comms->QueueRequest(*Machine.SessionSettings, std::move(request));
}

void TOvdRequestingState::OpenSession(std::uint8_t priority)
{
    auto request = CreateSessionRequest(*Machine.Rps, *Machine.SessionSettings, priority);
    Wire(*request);
    request->OnProgress = Guarded([this](int, int, TRequestState state) { Progress(state); });
    // The new session's handle will be this request's own id, so the id is watched here;
    // CloseSession watches the machine's present handle.
    WireSessionEnd(*request, request->RequestId());
    RequestId = request->RequestId();
    Outstanding = true;
    Machine.Services.Comms->QueueRequest(*Machine.SessionSettings, std::move(request));
}

void TOvdRequestingState::CloseSession(std::uint8_t priority, TLockAction lockAction)
{
    auto request = std::make_unique<TSessionCommandRequest>(priority, *Machine.SessionSettings, lockAction);
    request->SessionHandle = Machine.SessionHandle;
    Wire(*request);
    WireSessionEnd(*request, Machine.SessionHandle);
    RequestId = request->RequestId();
    Outstanding = true;
    Machine.Services.Comms->QueueRequest(*Machine.SessionSettings, std::move(request));
}

void TOvdRequestingState::CancelRequest()
{
    // Without settings there is no line to cancel on, but the flag is cleared in either case.
    if (Outstanding && Machine.SessionSettings)
        Machine.Services.Comms->CancelRequest(*Machine.SessionSettings, RequestId);
    Outstanding = false;
}

// On false the machine has already been given the error and may have left this state, so the
// caller should return without further work. Exceptions of other types pass through.
bool TOvdRequestingState::CallManager(const std::function<void(TPollingManager&)>& operation)
{
    try {
        operation(Machine.Manager());
        return true;
    } catch (const EDontLikeThoseMibObjects& e) {
        // The message carries a stack dump behind a zero character.
        Machine.DataError(0, e.Text());
        return false;
    }
}

TOvdPollingMachine::TOvdPollingMachine(TRps& rps, TPollingServices services)
    : Rps(&rps), Services(std::move(services))
{
    // Entered during construction, before the owner can have set the machine's event handlers.
    FStates.ChangeTo<TESDisabled>(*this);
}

TOvdPollingMachine::~TOvdPollingMachine() = default;

TPollingManager& TOvdPollingMachine::Manager() const
{
    return *Rps->PollingManager;
}

void TOvdPollingMachine::TraceLine(const QString& line) const
{
    if (TTrace::IsOn())
        Trace.Write(QStringLiteral("(RpsId %1) %2").arg(Rps->RpsId).arg(line));
}

void TOvdPollingMachine::TraceChange(const char* oldName, const char* newName) const
{
    if (!TTrace::IsOn())
        return;
    TraceLine(QStringLiteral("%1  -> %2; metaState: %3 Handle: %4  ")
                  .arg(QLatin1String(oldName), QLatin1String(newName), QLatin1String(MetaStateName(MetaState)))
                  .arg(SessionHandle));
}

void TOvdPollingMachine::EnableComms(TCommsSettings& settings)
{
    TraceLine(QStringLiteral("EnableComms"));
    Dispatch([&settings](TOvdPollingState& s) { s.EnableComms(settings); });
}

void TOvdPollingMachine::DisableComms()
{
    TraceLine(QStringLiteral("DisableComms"));
    Dispatch([](TOvdPollingState& s) { s.DisableComms(); });
}

void TOvdPollingMachine::AlarmSessionConnected(std::uint32_t handle, TCommsSettings& settings)
{
    TraceLine(QStringLiteral("AlarmSessionConnected"));
    Dispatch([&](TOvdPollingState& s) { s.AlarmSessionConnected(handle, settings); });
}

void TOvdPollingMachine::DataSessionConnected(std::uint32_t handle, TCommsSettings& settings, TOvdMetaState pollType)
{
    TraceLine(QStringLiteral("DataSessionConnected"));
    Dispatch([&](TOvdPollingState& s) { s.DataSessionConnected(handle, settings, pollType); });
}

void TOvdPollingMachine::SessionHandleChanged(std::uint32_t handle)
{
    TraceLine(QStringLiteral("SessionHandleChanged"));
    Dispatch([handle](TOvdPollingState& s) { s.SessionHandleChanged(handle); });
}

TCommandHandle TOvdPollingMachine::AddCommand(std::unique_ptr<TOvdCommand> command)
{
    // The handle is kept because the dispatch may run the command and free it before this returns.
    const TCommandHandle handle = Queue.Add(std::move(command));
    Dispatch([](TOvdPollingState& s) { s.CommandQueued(); });
    return handle;
}

bool TOvdPollingMachine::CancelCommand(TCommandHandle handle)
{
    const QString active = FActiveCommand ? QString::number(FActiveCommand->Handle) : QStringLiteral("nil");
    TraceLine(QStringLiteral("CancelCommand; handle: %1; Commands in queue: %2; FActiveCommand: %3")
                  .arg(handle)
                  .arg(Queue.GetCount())
                  .arg(active));
    // A running command is cancelled by the current state, and the result is true whatever that
    // state does. For other handles the queue's own answer is returned.
    if (FActiveCommand && FActiveCommand->Handle == handle) {
        Dispatch([handle](TOvdPollingState& s) { s.CancelCommand(handle); });
        return true;
    }
    return Queue.Remove(handle);
}

void TOvdPollingMachine::DataError(int code, const QString& text)
{
    TraceLine(QStringLiteral("State %1; DataError( %2, %3 )").arg(QLatin1String(StateName())).arg(code).arg(text));
    // Stored before the dispatch because the coordinator's SessionFailed takes its status text
    // from LastErrorText.
    DataErrorFlag = true;
    LastErrorText = FormatConnectionError(*Rps, code, text);
    LastErrorCode = code;
    // The state gets a copy, since a further error raised while it works would overwrite
    // LastErrorText.
    Dispatch([code, text = LastErrorText](TOvdPollingState& s) { s.DataError(code, text); });
}

void TOvdPollingMachine::SessionError(const QString& text)
{
    TraceLine(QStringLiteral("State %1; SessionError( %2 )").arg(QLatin1String(StateName()), text));
    SessionErrorFlag = true;
    LastErrorText = text;
    // The end of a session carries no code, so 0 replaces the code of an earlier data error.
    LastErrorCode = 0;
    Dispatch([text](TOvdPollingState& s) { s.SessionError(text); });
}

void TOvdPollingMachine::CommandFinished(TCommandHandle handle)
{
    Dispatch([handle](TOvdPollingState& s) { s.CommandFinished(handle); });
}

}  // namespace ovd
