#include "polling/PollingStates.h"

#include "core/Translations.h"
#include "polling/EnablingStates.h"
#include "polling/OvdCommands.h"
#include "polling/PSIdle.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"

#include <algorithm>
#include <utility>

namespace ovd {
namespace {

bool IsDataPoll(TOvdMetaState state)
{
    return state == msDataPoll || state == msDataPollWithoutBckgndCmds;
}

bool ForcesDataPoll(const TOvdCommand& command)
{
    return dynamic_cast<const TCForceDataPoll*>(&command) != nullptr;
}

}  // namespace

void TPSCheckIdentity::Initiate()
{
    Machine.Rps->SetStatusText(TranslateText(QStringLiteral("Checking RPS...")));
    ReadList(*Machine.Manager().SerialNumberList);
}

void TPSCheckIdentity::ResponseOK()
{
    try {
        Machine.Manager().CheckIdentity();
    } catch (const ERPSInterfaceVersionsHaveChanged&) {
        // Stopping the device's polling closes this session; polling starts again once stopped.
        Machine.Rps->RestartPolling();
        return;
    } catch (const EDontLikeThoseMibObjects& e) {
        Machine.DataError(0, e.Text());
        return;
    }
    Machine.ChangeState<TPSGetCRC>();
}

void TPSCheckIdentity::DataError(int, const QString&)
{
    // Counts as a session failure even when the close request fails as well.
    Outstanding = false;
    Machine.SessionErrorFlag = true;
    Machine.ChangeState<TPSCloseSession>();
}

TPSGetCRC::TPSGetCRC(TOvdPollingMachine& machine) : TPSGetMibObjects(machine) {}

TPSGetCRC::~TPSGetCRC() = default;

void TPSGetCRC::Initiate()
{
    TMibObject* crc = Machine.Manager().ConfigCrcObject;
    // A Lisko has no configuration CRC to read.
    if (Machine.Rps->Identity->MonitorType == TMonitorType::Lisko || !crc) {
        Machine.ChangeState<TPSGetAlarmState>();
        return;
    }
    FList = std::make_unique<TMibObjectList>();
    FList->Add(crc);
    ReadList(*FList);
}

void TPSGetCRC::ResponseOK()
{
    Polled<TPSGetAlarmState>([](TPollingManager& m) { m.ConfigCrcPolled(); });
}

void TPSGetAlarmState::Initiate()
{
    Machine.AlarmStateRead = true;
    ++Machine.AlarmStateReads;
    Machine.Rps->SetStatusText(TranslateText(QStringLiteral("Checking Alarms...")));
    // As for the real-time groups: a request without objects would be refused.
    if (Machine.Manager().AlarmStateList->Count() == 0)
        ResponseOK();
    else
        ReadList(*Machine.Manager().AlarmStateList);
}

void TPSGetAlarmState::ResponseOK()
{
    if (!CallManager([](TPollingManager& m) { m.AlarmStatePolled(); }))
        return;
    if (Machine.Queue.HasKind(skAlarmCommand) || Machine.MetaState == msDataPoll)
        Machine.ChangeState<TPSClearAlarmReportFlag>();
    else
        Machine.ChangeState<TPSAlarmPollComplete>();
}

TPSClearAlarmReportFlag::TPSClearAlarmReportFlag(TOvdPollingMachine& machine) : TPSGetMibObjects(machine) {}

TPSClearAlarmReportFlag::~TPSClearAlarmReportFlag() = default;

void TPSClearAlarmReportFlag::Initiate()
{
    FFlag = Machine.Manager().GetAlarmReportFlagObject(FStamp);
    if (!FFlag) {
        Machine.ChangeState<TPSProcessAlarmCommands>();
        return;
    }
    FList = std::make_unique<TMibObjectList>();
    FList->Add(FFlag.get());
    WriteList(*FList);
}

void TPSClearAlarmReportFlag::ResponseOK()
{
    Machine.Manager().ClearAlarmReportFlagObject(FStamp);
    Machine.ChangeState<TPSProcessAlarmCommands>();
}

TPSGetConfig::TPSGetConfig(TOvdPollingMachine& machine, int group, bool again)
    : TPSGetMibObjects(machine), FGroup(group), FAgain(again), FList(std::make_unique<TMibObjectList>())
{
}

TPSGetConfig::~TPSGetConfig() = default;

void TPSGetConfig::Load()
{
    TPollingManager& manager = Machine.Manager();
    TMibObjectList& group = FGroup == 1 ? *manager.Config1List : *manager.Config2List;
    manager.LoadPolledValues(group, FGroup, *FList);
    if (FList->Count() == 0) {
        ResponseOK();
        return;
    }
    // Six dots tell the second group from the first.
    Machine.Rps->SetStatusText(TranslateText(FGroup == 1 ? QStringLiteral("Uploading config data...")
                                                         : QStringLiteral("Uploading config data......")));
    ReadList(*FList);
}

void TPSGetConfig1::Initiate()
{
    // The second pass follows a read that has just taken the CRC as known.
    if (!FAgain && !Machine.Manager().hasConfigCrcChanged()) {
        // The configuration the device had last time is current.
        Machine.ChangeState<TPSGetRealTime1>();
        return;
    }
    Load();
}

void TPSGetConfig1::ResponseOK()
{
    const bool read = FList->Count() > 0;
    if (CallManager([read](TPollingManager& m) {
            if (read)
                m.SavePolledValues(*m.Config1List, 1);
            m.Config1Polled();
        }))
        Machine.ChangeState<TPSGetConfig2>(FAgain);
}

void TPSGetConfig2::Initiate()
{
    Load();
}

void TPSGetConfig2::ResponseOK()
{
    const bool read = FList->Count() > 0;
    TPollingManager& manager = Machine.Manager();
    const int bound = manager.Config1List->Count() + manager.Config2List->Count();
    if (!CallManager([read](TPollingManager& m) {
            if (read)
                m.SavePolledValues(*m.Config2List, 2);
            m.Config2Polled();
            m.resetConfigCrcValue();
        }))
        return;
    // Once only: a device whose every read binds more cannot hold the session.
    const bool grew = Machine.Manager().Config1List->Count() + Machine.Manager().Config2List->Count() > bound;
    if (grew && !FAgain)
        Machine.ChangeState<TPSGetConfig1>(true);
    else
        Machine.ChangeState<TPSGetRealTime1>();
}

void TPSGetRealTime1::Initiate()
{
    Machine.Rps->SetStatusText(TranslateText(QStringLiteral("Uploading realtime data...")));
    // A device refuses a request without objects ("Packet Contained no legal objects"): a model with
    // nothing in the first group would fail every poll.
    if (Machine.Manager().RealTime1List->Count() == 0)
        ResponseOK();
    else
        ReadList(*Machine.Manager().RealTime1List);
}

void TPSGetRealTime1::ResponseOK()
{
    Polled<TPSGetRealTime2>([](TPollingManager& m) { m.RealTime1Polled(); });
}

void TPSGetRealTime2::Initiate()
{
    Machine.Rps->SetStatusText(TranslateText(QStringLiteral("Uploading realtime data......")));
    if (Machine.Manager().RealTime2List->Count() == 0)
        ResponseOK();
    else
        ReadList(*Machine.Manager().RealTime2List);
}

void TPSGetRealTime2::ResponseOK()
{
    if (!CallManager([](TPollingManager& m) {
            m.RealTime2Polled();
            m.PollComplete();
        }))
        return;
    // The data connector restarts its timer.
    if (Machine.OnDataPollFinished)
        Machine.OnDataPollFinished();
    Machine.ChangeState<TPSProcessCommands>();
}

void TPSCommandState::Start(std::unique_ptr<TOvdCommand> command)
{
    command->SessionSettings = Machine.SessionSettings;
    command->SessionHandle = Machine.SessionHandle;
    command->SetRps(Machine.Rps);
    if (!command->Comms)
        command->Comms = Machine.Services.Comms;
    command->OnFinished = [machine = &Machine](TCommandHandle handle) { machine->CommandFinished(handle); };
    Machine.FActiveCommand = std::move(command);
    TOvdCommand& active = *Machine.FActiveCommand;
    if (!active.StatusText.isEmpty())
        Machine.Rps->SetStatusText(active.StatusText);
    ++FExecuting;
    active.Execute();
    if (--FExecuting == 0)
        FDone.clear();
}

void TPSCommandState::FreeActive()
{
    std::unique_ptr<TOvdCommand> command = std::move(Machine.FActiveCommand);
    // A command that finished inside its Execute is still on the stack.
    if (FExecuting > 0)
        FDone.push_back(std::move(command));
}

void TPSCommandState::CommandFinished(TCommandHandle)
{
    if (!Machine.FActiveCommand)
        return;
    Finished(*Machine.FActiveCommand);
    FreeActive();
    RunNext();
}

void TPSCommandState::CancelCommand(TCommandHandle)
{
    if (Machine.FActiveCommand)
        Machine.FActiveCommand->Cancel();
    FreeActive();
    RunNext();
}

void TPSCommandState::DisableComms()
{
    if (Machine.FActiveCommand)
        Machine.FActiveCommand->Cancel();
    FreeActive();
    Machine.MetaState = msStopping;
    Machine.ChangeState<TPSCloseSession>();
}

void TPSCommandState::SessionError(const QString& text)
{
    if (Machine.FActiveCommand)
        Machine.FActiveCommand->SessionError(text);
    FreeActive();
    Machine.ChangeState<TPSSessionClosed>();
}

void TPSProcessAlarmCommands::Initiate()
{
    if (Machine.Queue.HasKind(skAlarmCommand))
        Machine.Rps->SetStatusText(TranslateText(QStringLiteral("Processing Alarms...")));
    RunNext();
}

void TPSProcessAlarmCommands::RunNext()
{
    std::unique_ptr<TOvdCommand> command = Machine.Queue.PopFirstOfKind(skAlarmCommand);
    if (!command) {
        Machine.ChangeState<TPSAlarmPollComplete>();
        return;
    }
    if (ForcesDataPoll(*command)) {
        if (Machine.MetaState == msAlarmPoll)
            Machine.MetaState = msDataPollWithoutBckgndCmds;
        else if (Machine.MetaState == msCommandPoll)
            Machine.MetaState = msDataPoll;
    }
    Start(std::move(command));
}

void TPSAlarmPollComplete::Initiate()
{
    // The alarm connector restarts its timer.
    if (Machine.OnAlarmPollFinished)
        Machine.OnAlarmPollFinished();
    if (IsDataPoll(Machine.MetaState))
        Machine.ChangeState<TPSGetConfig1>();
    else
        Machine.ChangeState<TPSProcessCommands>();
}

void TPSProcessCommands::Initiate()
{
    RunNext();
}

std::unique_ptr<TOvdCommand> TPSProcessCommands::TakeNext()
{
    if (std::unique_ptr<TOvdCommand> command = Machine.Queue.PopFirstNotOfKind(skBackground))
        return command;
    if (Machine.MetaState == msAlarmPoll)
        return nullptr;
    IPollingComms& comms = *Machine.Services.Comms;
    if (Machine.MetaState == msDataPollWithoutBckgndCmds
        && comms.IsConnectionRequestWaiting(*Machine.SessionSettings, true))
        return nullptr;
    if (Machine.BackgroundCount > 0 && comms.IsConnectionRequestWaiting(*Machine.SessionSettings, false)) {
        Machine.TraceLine(QStringLiteral("Skipping Background Commands due to another connection request, %1 "
                                         "commands still in queue")
                              .arg(Machine.Queue.GetCount()));
        return nullptr;
    }
    return Machine.Queue.PopFirst();
}

void TPSProcessCommands::RunNext()
{
    if (std::unique_ptr<TOvdCommand> command = TakeNext()) {
        if (command->RequestsAlarmPoll)
            Machine.RepeatAlarmPoll = true;
        if (command->SessionKind == skBackground)
            ++Machine.BackgroundCount;
        Start(std::move(command));
    } else if (!Machine.HoldList.empty()) {
        Machine.ChangeState<TPSHoldConnection>();
    } else if (Machine.RepeatAlarmPoll) {
        Machine.RepeatAlarmPoll = false;
        Machine.MetaState = msAlarmPoll;
        Machine.TraceLine(QStringLiteral("Repeating alarm poll because we processed a command that requested it"));
        Machine.ChangeState<TPSGetAlarmState>();
    } else {
        Machine.ChangeState<TPSCloseSession>();
    }
}

void TPSProcessCommands::Finished(TOvdCommand& command)
{
    std::vector<TCommandHandle>& holds = Machine.HoldList;
    if (command.HoldAction == haHold)
        holds.push_back(command.Handle);
    else if (command.HoldAction == haRelease) {
        if (const auto it = std::find(holds.begin(), holds.end(), command.HoldHandle); it != holds.end())
            holds.erase(it);
    }
}

void TPSProcessCommands::SessionHandleChanged(std::uint32_t handle)
{
    // A database command of the active command ended the session and opened another.
    Machine.SessionHandle = handle;
    if (Machine.FActiveCommand)
        Machine.FActiveCommand->SessionHandle = handle;
}

void TPSHoldConnection::Initiate()
{
    StartTimer(kHoldMs, [this] {
        Machine.Trace.Write(
            QStringLiteral("TPSHoldConnection.TimerFired, HoldConnection timed out after %1 msec").arg(kHoldMs));
        // Every hold is dropped.
        Machine.HoldList.clear();
        StopTimer();
        Machine.ChangeState<TPSProcessCommands>();
    });
}

void TPSHoldConnection::CommandQueued()
{
    StopTimer();
    Machine.ChangeState<TPSProcessCommands>();
}

void TPSHoldConnection::DisableComms()
{
    StopTimer();
    Machine.MetaState = msStopping;
    Machine.ChangeState<TPSCloseSession>();
}

void TPSHoldConnection::SessionError(const QString&)
{
    StopTimer();
    Machine.ChangeState<TPSSessionClosed>();
}

void TPSCloseSession::Initiate()
{
    FDataErrorBefore = Machine.DataErrorFlag;
    FSessionErrorBefore = Machine.SessionErrorFlag;
    TOvdClosingState::Initiate();
}

void TPSCloseSession::CommandQueued()
{
    // The session's command phase is over, so the command was never tried: failing it at the
    // close would lose it (an operator's set-flag, say) without a reason.
    Machine.QueuedWhileClosing.push_back(Machine.Queue.LastHandle);
}

void TPSCloseSession::DataError(int, const QString&)
{
    // An error of the close request alone does not fail the session.
    Outstanding = false;
    Machine.DataErrorFlag = FDataErrorBefore;
    Machine.ChangeState<TPSSessionClosed>();
}

void TPSCloseSession::SessionError(const QString&)
{
    // The session is gone, which is what closing it was for.
    Outstanding = false;
    Machine.SessionErrorFlag = FSessionErrorBefore;
    Machine.ChangeState<TPSSessionClosed>();
}

void TPSSessionClosed::Initiate()
{
    const bool failed = Machine.SessionErrorFlag || Machine.DataErrorFlag;
    // Commands left over fail with this session's error, or with no text when it had none; those
    // that came while a sound session closed wait for the next (the idle state asks for it).
    const std::vector<TCommandHandle> late = std::exchange(Machine.QueuedWhileClosing, {});
    if (Machine.MetaState == msStopping)
        Machine.Queue.Flush(TOvdCommandQueue::kCommsDisabled);
    else if (failed)
        Machine.Queue.Flush(Machine.LastErrorText);
    else
        Machine.Queue.Flush(QString(), late);
    const std::uint32_t handle = Machine.SessionHandle;
    TCommsSettings* settings = Machine.SessionSettings;
    if (failed) {
        ReportCommsFailure(*Machine.Rps, Machine.LastErrorCode, Machine.LastErrorText);
        if (Machine.OnSessionFailed)
            Machine.OnSessionFailed(handle, settings);
    } else {
        // Only a session that went through clears the comms-lost alarm: a device that answers the
        // connection but fails every session keeps it raised.
        Machine.Rps->CommsRestored();
        if (Machine.OnSessionClosed)
            Machine.OnSessionClosed(handle, settings);
    }
    Machine.SessionHandle = 0;
    Machine.SessionSettings = nullptr;
    Machine.DataErrorFlag = false;
    Machine.SessionErrorFlag = false;
    Machine.HoldList.clear();
    Machine.RepeatAlarmPoll = false;
    Machine.AlarmStateRead = false;
    Machine.BackgroundCount = 0;
    if (!LeaveClosedSession(Machine))
        Machine.ChangeState<TPSIdle>();
}

}  // namespace ovd
