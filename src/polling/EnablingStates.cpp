/*
 * Takes a device from disabled to idle polling: a session is opened, identifying reads run one
 * after another, the session is closed, and the outcome is judged after that. The states share
 * their data through Machine. MetaState tells whether the machine is enabling, stopping or
 * re-enabling, and the two error flags tell whether the attempt failed. TESSessionClosed weighs
 * MetaState first and the flags second. TESCommsLost clears the flags before a retry, so old
 * errors do not spoil the next attempt.
 */
#include "polling/EnablingStates.h"

#include "core/Translations.h"
#include "devices/framework/CommsSettings.h"
#include "polling/PSIdle.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/framework/ShellState.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibSpecCatalogue.h"

namespace ovd {

void TESDisabled::Initiate()
{
    Machine.MetaState = msDisabled;
    Machine.DataErrorFlag = false;
    Machine.SessionErrorFlag = false;
    // The creators of waiting commands learn of it from the device's state.
    Machine.Queue.Flush(TOvdCommandQueue::kCommsDisabled);
    if (!IsApplicationClosing())
        Machine.Rps->CommsRestored();
    Machine.SessionSettings = nullptr;
    if (Machine.OnCloseConnection)
        Machine.OnCloseConnection();
    Machine.Manager().PollingStopped();
}

// Settings and meta-state must be in place before the change, as TESConnecting opens a session on
// entry. Just the address is kept, so the settings have to outlive the session.
void TESDisabled::EnableComms(TCommsSettings& settings)
{
    Machine.SessionSettings = &settings;
    Machine.MetaState = msEnabling;
    Machine.ChangeState<TESConnecting>();
}

void TESConnecting::Initiate()
{
    Machine.Rps->SetStatusText(TranslateText(QStringLiteral("Waiting to Connect...")));
    OpenSession(kPriorityEnabling);
}

void TESConnecting::Progress(TRequestState state)
{
    // The text is set once, however often the connecting state is reported.
    if (FConnectingShown || state != rqsConnecting)
        return;
    FConnectingShown = true;
    Machine.Rps->SetStatusText(TranslateText(QStringLiteral("Connecting...")));
}

void TESConnecting::ResponseOK()
{
    // The id of the request that opened the session serves as the handle for the reads that
    // follow, until TESSessionClosed resets it to 0.
    Machine.SessionHandle = RequestId;
    Machine.Rps->SetStatusText(TranslateText(QStringLiteral("Identifying RPS...")));
    Machine.ChangeState<TESCheckSlaveType>();
}

// No session was opened, so there is none to close and the path leads straight to TESCommsLost.
void TESConnecting::DataError(int, const QString&)
{
    Outstanding = false;
    Machine.ChangeState<TESCommsLost>();
}

void TESConnecting::DisableComms()
{
    CancelRequest();
    Machine.ChangeState<TESDisabled>();
}

// The failure is reported from the machine's last error before the flags are cleared.
void TESCommsLost::Initiate()
{
    ReportCommsFailure(*Machine.Rps, Machine.LastErrorCode, Machine.LastErrorText);
    Machine.Rps->SetStatusText(TranslateText(Machine.LastErrorText));
    Machine.DataErrorFlag = false;
    Machine.SessionErrorFlag = false;
    // Returning here starts no retry timer, so the machine stays in this state until it is told
    // otherwise.
    if (Machine.Rps->BindingGivenUp) {
        // A device that cannot be bound would fail every session, and might hang the next start.
        Machine.Rps->GiveUpComms();
        return;
    }
    // Enabling starts again; the meta-state stays enabling.
    StartTimer(RegistrationRetryIntervalMs(), [this] {
        // Stopped first, so the timer cannot fire again for a state that has been left.
        StopTimer();
        Machine.ChangeState<TESConnecting>();
    });
}

void TESCommsLost::DisableComms()
{
    StopTimer();
    Machine.ChangeState<TESDisabled>();
}

// With skipWhenEmpty false, even an empty list is sent to the device. Skipping also passes over
// the manager's operation for that list, since ResponseOK is then not reached.
template <class TNext>
void TESGetMibObjects::ReadOrSkip(const TMibObjectList& list, bool skipWhenEmpty)
{
    if (skipWhenEmpty && list.Count() == 0)
        Machine.ChangeState<TNext>();
    else
        ReadList(list);
}

template <class TNext>
void TESGetMibObjects::Polled(void (TPollingManager::*operation)())
{
    TOvdReadingState::Polled<TNext>([operation](TPollingManager& manager) { (manager.*operation)(); });
}

TESCheckSlaveType::TESCheckSlaveType(TOvdPollingMachine& machine) : TESGetMibObjects(machine) {}

TESCheckSlaveType::~TESCheckSlaveType() = default;

void TESCheckSlaveType::Initiate()
{
    // A Lisko line has no slave type; a Fyrna proves its kind by its interface files. The model
    // classes live above this library, so the identity's model tells a Fyrna.
    if (Machine.SessionSettings->Protocol == cpLisko || Machine.Rps->Identity->MonitorType == TMonitorType::Fyrna) {
        Machine.ChangeState<TESGetMibVersions>();
        return;
    }
    // The list holds a bare pointer to the object, and the answer is read from the object in
    // ResponseOK, so both are members and last as long as the state.
    FSlaveType = GetMibSpecCatalogue().CreateSlaveTypeObject();
    FList = std::make_unique<TMibObjectList>();
    FList->Add(FSlaveType.get());
    ReadList(*FList);
}

void TESCheckSlaveType::ResponseOK()
{
    const int value = FSlaveType->GetIntegerValue();
    // A mismatch is raised as a data error of the machine, so it takes the same way out as a
    // failed read. A device answering 7 where 5 is expected gives "Slave device = 7. Incorrect
    // Slave Device".
    if (value == Machine.Rps->GetSlaveDeviceType())
        Machine.ChangeState<TESGetMibVersions>();
    else
        Machine.DataError(0, TranslateFormat(QStringLiteral("Slave device = %d. Incorrect Slave Device"), {value}));
}

void TESGetMibVersions::Initiate()
{
    ReadOrSkip<TESGetSerialNumber>(*Machine.Manager().InterfaceVersionsList, false);
}

void TESGetMibVersions::ResponseOK()
{
    Polled<TESGetSerialNumber>(&TPollingManager::MibVersionsPolled);
}

void TESGetSerialNumber::Initiate()
{
    ReadOrSkip<TESCheckCommsEnabled>(*Machine.Manager().SerialNumberList, false);
}

void TESGetSerialNumber::ResponseOK()
{
    Polled<TESCheckCommsEnabled>(&TPollingManager::SerialNumberPolled);
}

// A device without such objects goes straight on to the alarm state, and CheckCommsEnabled is not
// run for it.
void TESCheckCommsEnabled::Initiate()
{
    ReadOrSkip<TESGetAlarmState>(*Machine.Manager().CommsEnableList, true);
}

void TESCheckCommsEnabled::ResponseOK()
{
    Polled<TESGetAlarmState>(&TPollingManager::CheckCommsEnabled);
}

void TESGetAlarmState::Initiate()
{
    // A device refuses a request without objects; the poll event is raised all the same.
    if (Machine.Manager().AlarmStateList->Count() == 0)
        ResponseOK();
    else
        ReadList(*Machine.Manager().AlarmStateList);
}

// The last read of the sequence; the session is closed next, before polling can begin.
void TESGetAlarmState::ResponseOK()
{
    Polled<TESCloseSession>(&TPollingManager::AlarmStatePolled);
}

void TESCloseSession::DataError(int, const QString&)
{
    // The data-error flag stays set: the enabling failed.
    Outstanding = false;
    Machine.ChangeState<TESSessionClosed>();
}

void TESCloseSession::SessionError(const QString&)
{
    // The session is gone, which is what closing it was for.
    Outstanding = false;
    Machine.SessionErrorFlag = false;
    Machine.ChangeState<TESSessionClosed>();
}

bool LeaveClosedSession(TOvdPollingMachine& machine)
{
    // The exchange hands over the remembered settings and clears them, so they serve for one
    // reconnection. Any other meta-state is left to the caller, which then judges the error flags.
    if (machine.MetaState == msStopping) {
        machine.ChangeState<TESDisabled>();
    } else if (machine.MetaState == msReenabling) {
        machine.SessionSettings = std::exchange(machine.PendingSettings, nullptr);
        machine.MetaState = msEnabling;
        machine.ChangeState<TESConnecting>();
    } else {
        return false;
    }
    return true;
}

void TESSessionClosed::Initiate()
{
    Machine.SessionHandle = 0;
    // Asked before the error flags, so a machine told to stop during a failed attempt ends
    // disabled instead of waiting for a retry.
    if (LeaveClosedSession(Machine))
        return;
    if (Machine.DataErrorFlag || Machine.SessionErrorFlag)
        Machine.ChangeState<TESCommsLost>();
    else
        Machine.ChangeState<TESEnabled>();
}

// Reached after the enabling session has closed, so its settings are dropped first. OnEnabled and
// the manager hear of the success before the machine goes idle.
void TESEnabled::Initiate()
{
    Machine.SessionSettings = nullptr;
    Machine.Rps->CommsRestored();
    if (Machine.OnEnabled)
        Machine.OnEnabled();
    Machine.Manager().EnablingComplete();
    Machine.ChangeState<TPSIdle>();
}

}  // namespace ovd
