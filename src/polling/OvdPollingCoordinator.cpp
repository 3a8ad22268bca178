/*
 * Routes one device's polling between its machine and two connectors, and carries out the session
 * swaps that lock and commit the configuration database. A request goes to a connector; when that
 * connector opens a session, its handle, type and priority are recorded here before the machine
 * gets it. The session's close or failure clears the handle and type again, and a failure is
 * handed back to the connector to retry. SessionHandle is the state they share: zero lets new
 * commands ask for a connection and lets the idle status be written, and a database command
 * replaces it when its new session opens.
 */
#include "polling/OvdPollingCoordinator.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/framework/ShellState.h"
#include "mib/MibObjectList.h"

namespace ovd {
namespace {

constexpr std::uint8_t kPriorityCloseConnection = 1;
// The open and the close of a session swap share this value, so priority alone does not put one
// before the other.
constexpr std::uint8_t kPriorityDatabase = 3;
constexpr std::uint8_t kPrioritySessionRead = 1;

}  // namespace

// The parameter is moved from in the initializer list, so the body passes on the member Services.
// The handlers capture a plain this, which ties the machine and both connectors to the
// coordinator's lifetime.
TOvdPollingCoordinator::TOvdPollingCoordinator(TRps& rps, TPollingServices services)
    : Rps(&rps), Services(std::move(services))
{
    Machine = std::make_unique<TOvdPollingMachine>(rps, Services);
    Machine->OnEnabled = [this] { MachineEnabled(); };
    Machine->OnIdle = [this] { CheckQueuedCommands(); };
    Machine->OnAlarmPollFinished = [this] { AlarmPollFinished(); };
    Machine->OnDataPollFinished = [this] { DataPollFinished(); };
    Machine->OnSessionClosed = [this](std::uint32_t handle, TCommsSettings* settings) { SessionClosed(handle, settings); };
    Machine->OnSessionFailed = [this](std::uint32_t handle, TCommsSettings* settings) { SessionFailed(handle, settings); };
    Machine->OnCloseConnection = [this] { CloseConnection(); };

    AlarmConnector = std::make_unique<TOvdAlarmConnector>(rps, kPriorityBackground, Services);
    AlarmConnector->OnSessionOpened = [this](std::uint32_t handle, TCommsSettings& settings, std::uint8_t priority,
                                             TOvdMetaState pollType) {
        AlarmSessionOpened(handle, settings, priority, pollType);
    };
    AlarmConnector->OnSessionClosed = [this](const QString& text) { ConnectError(text); };
    AlarmConnector->OnStatus = [this](TConnectorStatus state, const QString& text) { SetAlarmStatus(state, text); };

    DataConnector = std::make_unique<TOvdDataConnector>(rps, kPriorityBackground, Services);
    DataConnector->OnSessionOpened = [this](std::uint32_t handle, TCommsSettings& settings, std::uint8_t priority,
                                            TOvdMetaState pollType) {
        DataSessionOpened(handle, settings, priority, pollType);
    };
    DataConnector->OnSessionClosed = [this](const QString& text) { ConnectError(text); };
    DataConnector->OnStatus = [this](TConnectorStatus state, const QString& text) { SetDataStatus(state, text); };
    DataConnector->OnIncomingClosed = [this] { IncomingConnectionClosed(); };
}

TOvdPollingCoordinator::~TOvdPollingCoordinator()
{
    // Done by hand because members would otherwise go in reverse order of declaration: the status
    // fields first, then the data connector, and the machine last. The handlers write those
    // fields, so their owners are freed while the fields still exist.
    Machine.reset();
    AlarmConnector.reset();
    DataConnector.reset();
}

void TOvdPollingCoordinator::SetRps(TRps& rps)
{
    // The machine and both connectors are each given the device separately, so all four must
    // change together.
    Rps = &rps;
    Machine->SetRps(rps);
    AlarmConnector->SetRps(rps);
    DataConnector->SetRps(rps);
}

void TOvdPollingCoordinator::EnableComms()
{
    // Only the machine is started here. The connectors follow in MachineEnabled, when the machine
    // raises OnEnabled.
    Machine->EnableComms(*Rps->CommsSettings);
}

void TOvdPollingCoordinator::DisableComms()
{
    // The connectors are disabled before the machine, the reverse of the enabling order.
    AlarmConnector->Disable();
    DataConnector->Disable();
    Machine->DisableComms();
}

void TOvdPollingCoordinator::RequestAlarmPoll()
{
    // The end of the open session's alarm poll answers this request too, so a session that has
    // read the alarm state already reads it again before it closes: an alarm raised since that
    // read would wait for the next poll.
    if (Machine->AlarmStateRead)
        Machine->RepeatAlarmPoll = true;
    AlarmConnector->ConnectNow(kPriorityUser);
}

void TOvdPollingCoordinator::RequestDataPoll()
{
    DataConnector->ConnectNow(kPriorityUser, msDataPoll);
}

void TOvdPollingCoordinator::RequestBackgroundDataPoll()
{
    // Only the background request looks at the interval; RequestDataPoll goes through even when it
    // is 0.
    if (GetAppConfig().GetPollInterval() != 0)
        DataConnector->ConnectNow(kPriorityBackground, msDataPoll);
}

void TOvdPollingCoordinator::IncomingConnection(TCommsSettings& settings)
{
    // A refused connection is not stored in IncomingSettings, so the connection the open session
    // may be using stays recorded.
    if (SessionType != msIdle) {
        QueueCloseConnection(settings);
        return;
    }
    // Set before the connector is called. Should the connector report the connection closed within
    // that call, IncomingConnectionClosed clears the pointer, and a later assignment would bring
    // it back.
    IncomingSettings = &settings;
    DataConnector->UseIncomingConnection(settings);
}

TCommandHandle TOvdPollingCoordinator::AddCommand(std::unique_ptr<TOvdCommand> command)
{
    // Tested before UsesConfigDatabase, so a command with both flags gets the pair that ends
    // without an update.
    if (command->ReleasesOwnLock) {
        // Takes the lock over and ends it without an update.
        command->UpdateCommand = std::make_unique<TOvdUnlockDatabaseCommand>(*this);
        auto lock = std::make_unique<TOvdLockDatabaseCommand>(*this);
        lock->OverOwnLock = true;
        command->LockCommand = std::move(lock);
    } else if (command->UsesConfigDatabase) {
        command->UpdateCommand = std::make_unique<TOvdDatabaseAndCRCUpdateCommand>(*this);
        command->LockCommand = std::make_unique<TOvdLockDatabaseCommand>(*this);
    }
    // A command that brings its own Comms keeps it.
    if (!command->Comms)
        command->Comms = Services.Comms;
    // Read first: the machine may run and free the command at once.
    const std::uint8_t kind = command->SessionKind;
    const TCommandHandle handle = Machine->AddCommand(std::move(command));
    // With a session open no connection is asked for; a command still queued when the machine
    // becomes idle is picked up by CheckQueuedCommands. Of the other kinds, skAlarmCommand is
    // looked for in MachineEnabled.
    if (SessionHandle == 0) {
        if (kind == skConnectNow)
            AlarmConnector->ConnectNow(kPriorityUser);
        else if (kind == skBackground)
            DataConnector->ConnectNow(kPriorityBackground, msCommandPoll);
    }
    return handle;
}

void TOvdPollingCoordinator::CancelCommand(TCommandHandle handle)
{
    Machine->CancelCommand(handle);
}

void TOvdPollingCoordinator::MachineEnabled()
{
    AlarmConnector->Enable();
    DataConnector->Enable();
    // A waiting alarm command makes the first connection urgent. AlarmSessionOpened looks for
    // kPriorityEnabling and, on a dial-up line, turns that call into a data poll.
    if (Machine->Queue.HasKind(skAlarmCommand))
        AlarmConnector->ConnectNow(kPriorityEnabling);
}

void TOvdPollingCoordinator::CheckQueuedCommands()
{
    // The two kinds are tested independently: with both in the queue, both connectors are asked,
    // the alarm connector first and with user priority.
    if (Machine->Queue.HasKind(skConnectNow))
        AlarmConnector->ConnectNow(kPriorityUser);
    if (Machine->Queue.HasKind(skBackground))
        DataConnector->ConnectNow(kPriorityBackground, msCommandPoll);
    // Comes last, because the requests above may have changed a connector's status.
    UpdateStatus();
}

void TOvdPollingCoordinator::AlarmPollFinished()
{
    // Only the connector is told. SessionHandle and SessionType stay as they are until
    // SessionClosed or SessionFailed runs.
    AlarmConnector->SessionClosed();
}

void TOvdPollingCoordinator::DataPollFinished()
{
    DataConnector->SessionClosed();
}

void TOvdPollingCoordinator::SessionClosed(std::uint32_t, TCommsSettings* settings)
{
    // Cleared before UpdateStatus, which writes nothing while a handle is set.
    SessionHandle = 0;
    SessionType = msIdle;
    UpdateStatus();
    ReleaseIncoming(settings);
}

void TOvdPollingCoordinator::SessionFailed(std::uint32_t, TCommsSettings* settings)
{
    // A retry of a connection the device made is asked with the ordinary user priority.
    if (SessionPriority == kPriorityDevice)
        SessionPriority = kPriorityUser;
    // SessionType selects the connector that retries, so it is reset only further down. A dial-up
    // call that AlarmSessionOpened handed over as a data poll still has msAlarmPoll here and is
    // retried by the alarm connector.
    if (SessionType == msAlarmPoll) {
        // While the handle is still set this stores the error without showing it; a later
        // UpdateStatus, run with the handle cleared, can show it.
        SetAlarmStatus(csError, Machine->LastErrorText);
        AlarmConnector->SessionFailed(SessionPriority);
    } else {
        SetDataStatus(csError, Machine->LastErrorText);
        DataConnector->SessionFailed(SessionPriority, SessionType);
    }
    SessionHandle = 0;
    SessionType = msIdle;
    ReleaseIncoming(settings);
}

void TOvdPollingCoordinator::CloseConnection()
{
    QueueCloseConnection(*Rps->CommsSettings);
}

void TOvdPollingCoordinator::AlarmSessionOpened(std::uint32_t handle, TCommsSettings& settings, std::uint8_t priority,
                                                TOvdMetaState)
{
    // Handle, type and priority are recorded before the machine gets the session: the poll may
    // fail within that call, and SessionFailed reads the type and priority to ask for the retry.
    SessionHandle = handle;
    SessionType = msAlarmPoll;
    SessionPriority = priority;
    // An old error of the data side ends once a session opens; left in place it could keep the
    // Idle text from showing afterwards. No UpdateStatus is needed, as it does nothing while a
    // session is open.
    if (DataStatusState == csError)
        DataStatusState = csNone;
    // The call made for the first alarm poll after enabling also reads all data: a dial-up line is
    // not called again soon.
    if (priority == kPriorityEnabling && settings.IsDialUp())
        Machine->DataSessionConnected(handle, settings, msDataPoll);
    else
        Machine->AlarmSessionConnected(handle, settings);
}

void TOvdPollingCoordinator::DataSessionOpened(std::uint32_t handle, TCommsSettings& settings, std::uint8_t priority,
                                               TOvdMetaState pollType)
{
    SessionHandle = handle;
    SessionPriority = priority;
    SessionType = pollType;
    if (AlarmStatusState == csError)
        AlarmStatusState = csNone;
    // Settings are compared by address. If the session runs on other settings, the waiting
    // connection is closed now; if it runs on the waiting one, the pointer stays so that
    // ReleaseIncoming closes it when the session ends.
    if (IncomingSettings && IncomingSettings != &settings) {
        QueueCloseConnection(*IncomingSettings);
        IncomingSettings = nullptr;
    }
    Machine->DataSessionConnected(handle, settings, pollType);
}

void TOvdPollingCoordinator::IncomingConnectionClosed()
{
    // No close request is queued, since the connection is reported as closed already.
    IncomingSettings = nullptr;
}

void TOvdPollingCoordinator::ConnectError(const QString& text)
{
    Machine->SessionError(text);
}

void TOvdPollingCoordinator::SetAlarmStatus(TConnectorStatus state, const QString& text)
{
    AlarmStatusState = state;
    AlarmStatusText = text;
    // The counter is shared by both sides, so the numbers tell which status was set later: from a
    // count of 5 this side gets 5, and the next status set on either side gets 6.
    AlarmStatusSequence = StatusSequence++;
    UpdateStatus();
}

void TOvdPollingCoordinator::SetDataStatus(TConnectorStatus state, const QString& text)
{
    DataStatusState = state;
    DataStatusText = text;
    DataStatusSequence = StatusSequence++;
    UpdateStatus();
}

void TOvdPollingCoordinator::UpdateStatus()
{
    // While a session is open the polling states write their own texts.
    if (IsApplicationClosing() || SessionHandle != 0)
        return;
    if (AlarmStatusState == csNone && DataStatusState == csNone) {
        Rps->SetStatusText(TranslateText(QStringLiteral("Idle")));
        return;
    }
    // The larger state wins. On a tie of errors the newer one shows: with alarm sequence 7 and
    // data sequence 9, 7 > 9 is false and the data text is taken. On any other tie the higher
    // connector priority decides, and with equal priorities the older status: 7 < 9 is true and
    // the alarm text is taken.
    bool alarmWins;
    if (AlarmStatusState != DataStatusState)
        alarmWins = AlarmStatusState > DataStatusState;
    else if (AlarmStatusState == csError)
        alarmWins = AlarmStatusSequence > DataStatusSequence;
    else if (AlarmConnector->Priority != DataConnector->Priority)
        alarmWins = AlarmConnector->Priority > DataConnector->Priority;
    else
        alarmWins = AlarmStatusSequence < DataStatusSequence;
    Rps->SetStatusText(alarmWins ? AlarmStatusText : DataStatusText);
}

void TOvdPollingCoordinator::QueueCloseConnection(TCommsSettings& settings)
{
    Services.Comms->QueueRequest(settings, std::make_unique<TCloseConnectionRequest>(kPriorityCloseConnection, settings));
}

void TOvdPollingCoordinator::ReleaseIncoming(TCommsSettings* settings)
{
    // A waiting connection that the ended session did not use is kept for the next data session.
    // Null settings never match, because IncomingSettings is tested first.
    if (IncomingSettings && IncomingSettings == settings) {
        QueueCloseConnection(*IncomingSettings);
        IncomingSettings = nullptr;
    }
}

// ---- database commands ----

TOvdDatabaseCommand::TOvdDatabaseCommand(TOvdPollingCoordinator& coordinator, const QString& className)
    : Coordinator(&coordinator), ClassName(className), Trace(QStringLiteral("Db cmd\\") + className)
{
    // AddCommand fills in Comms only for the command it is given, not for the lock and update
    // commands attached to it.
    Comms = coordinator.Services.Comms;
}

TRps& TOvdDatabaseCommand::Device() const
{
    // Until the command has a device of its own, it follows the coordinator's, which SetRps can
    // replace.
    return Rps ? *Rps : *Coordinator->Rps;
}

void TOvdDatabaseCommand::TraceStep(const QString& step) const
{
    if (TTrace::IsOn())
        Trace.Write(ClassName + QLatin1Char('.') + step);
}

// Needs SessionSettings, and SessionHandle must name the session to be ended. Both requests are
// complete, with their ids and flags recorded, before the first is queued, because an answer may
// arrive within QueueRequest.
void TOvdDatabaseCommand::Execute()
{
    TraceStep(QStringLiteral("Execute"));
    // The callbacks hold raw pointers and may run after the command or the coordinator is gone, so
    // each tests the matching life token before it touches the object.
    const std::weak_ptr<int> life = Life();
    const std::weak_ptr<int> coordinatorLife = Coordinator->Life();
    TOvdPollingCoordinator* coordinator = Coordinator;

    auto open = std::make_unique<TSessionCommandRequest>(kPriorityDatabase, *SessionSettings, getOpenLockAction());
    open->OverOwnLock = OverOwnLock;
    // This id becomes the handle of the new session once the open is answered.
    const std::uint32_t openId = open->RequestId();
    open->OnComplete = [life, this] {
        if (!life.expired())
            OpenSessionResponseOk();
    };
    open->OnError = [life, this](const QString& text) {
        if (!life.expired())
            OpenSessionDataError(text);
    };
    // The new session outlives this command: its end reaches the coordinator while it is the
    // coordinator's session.
    open->OnSessionClosed = [coordinatorLife, coordinator, openId](const QString& text) {
        if (!coordinatorLife.expired() && coordinator->SessionHandle == openId)
            coordinator->ConnectError(text);
    };

    auto close = std::make_unique<TSessionCommandRequest>(kPriorityDatabase, *SessionSettings, getCloseLockAction());
    // Copied now, while the field still names the old session; OpenSessionResponseOk later puts
    // the new handle into it.
    close->SessionHandle = SessionHandle;
    close->OnComplete = [life, this] {
        if (!life.expired())
            CloseResponseOK();
    };
    close->OnError = [life, this](const QString& text) {
        if (!life.expired())
            CloseDataError(text);
    };
    close->OnSessionClosed = [life, this](const QString& text) {
        if (!life.expired())
            CloseSessionError(text);
    };

    // An open refused at once clears OpenOutstanding through OpenSessionDataError. Set after
    // queueing, the flag would stay true for a request that has already ended.
    OpenRequestId = openId;
    OpenOutstanding = true;
    CloseRequestId = close->RequestId();
    CloseOutstanding = true;
    Coordinator->Services.Comms->QueueRequest(*SessionSettings, std::move(open));
    // The comm manager may have refused the open at once, failing the session and perhaps
    // freeing this command.
    if (life.expired())
        return;
    // The open has ended but the command is still alive. The close is never queued, so its flag is
    // dropped to keep Cancel from cancelling it; the request itself is freed on return.
    if (!OpenOutstanding) {
        CloseOutstanding = false;
        return;
    }
    Coordinator->Services.Comms->QueueRequest(*SessionSettings, std::move(close));
}

void TOvdDatabaseCommand::Cancel()
{
    TraceStep(QStringLiteral("Cancel"));
    // A command that never ran has both flags false, so SessionSettings is not dereferenced.
    // Cancelling does not run OnSuccess.
    if (OpenOutstanding)
        Coordinator->Services.Comms->CancelRequest(*SessionSettings, OpenRequestId);
    if (CloseOutstanding)
        Coordinator->Services.Comms->CancelRequest(*SessionSettings, CloseRequestId);
    OpenOutstanding = false;
    CloseOutstanding = false;
}

void TOvdDatabaseCommand::CommandComplete()
{
    TraceStep(QStringLiteral("CommandComplete"));
    // Copied first because the handler may free this command and the member with it. Nothing of
    // the command is used after the call.
    const THandleEvent success = OnSuccess;
    if (success)
        success(Handle);
}

void TOvdDatabaseCommand::ForceSessionError(const QString& text)
{
    TraceStep(QStringLiteral("ForceSessionError(%1)").arg(text));
    // Callers do this as their last step, since failing the session may free the command.
    Coordinator->ConnectError(text);
}

void TOvdDatabaseCommand::OpenSessionResponseOk()
{
    TraceStep(QStringLiteral("OpenSessionResponseOk"));
    OpenOutstanding = false;
    SessionHandle = OpenRequestId;
    // From here on the test in the open request's OnSessionClosed holds, so the loss of the new
    // session reaches ConnectError.
    Coordinator->SessionHandle = OpenRequestId;
    // The running command and the polling state move to the new session.
    Coordinator->Machine->SessionHandleChanged(OpenRequestId);
    // Stays last: the step may complete the command, and its owner may then free it.
    ChangeStateAfterOpenSessionResponseOk();
}

void TOvdDatabaseCommand::OpenSessionDataError(const QString& text)
{
    TraceStep(QStringLiteral("OpenSessionDataError(%1)").arg(text));
    // Cleared before the failure is raised, so that a Cancel called on the way does not cancel a
    // request that has ended.
    OpenOutstanding = false;
    ForceSessionError(text);
}

void TOvdDatabaseCommand::CloseResponseOK()
{
    TraceStep(QStringLiteral("CloseResponseOK"));
    // Success of the close only clears its flag; the command moves on when the open is answered.
    CloseOutstanding = false;
}

void TOvdDatabaseCommand::CloseDataError(const QString& text)
{
    TraceStep(QStringLiteral("CloseDataError(%1)").arg(text));
    CloseSessionError(text);
}

void TOvdDatabaseCommand::CloseSessionError(const QString& text)
{
    TraceStep(QStringLiteral("CloseSessionError(%1)").arg(text));
    CloseOutstanding = false;
    // The open waiting behind the failed close is withdrawn, as it would otherwise start a session
    // after the polling session has failed.
    if (OpenOutstanding)
        Coordinator->Services.Comms->CancelRequest(*SessionSettings, OpenRequestId);
    OpenOutstanding = false;
    ForceSessionError(text);
}

TOvdLockDatabaseCommand::TOvdLockDatabaseCommand(TOvdPollingCoordinator& coordinator)
    : TOvdDatabaseCommand(coordinator, QStringLiteral("TOvdLockDatabaseCommand"))
{
}

void TOvdLockDatabaseCommand::Execute()
{
    // The device's polling sessions are opened locked already.
    if (Device().UsesTransactionSession()) {
        TraceStep(QStringLiteral("Execute: session locked already"));
        CommandComplete();
        return;
    }
    TOvdDatabaseCommand::Execute();
}

void TOvdLockDatabaseCommand::ChangeStateAfterOpenSessionResponseOk()
{
    CommandComplete();
}

TOvdUnlockDatabaseCommand::TOvdUnlockDatabaseCommand(TOvdPollingCoordinator& coordinator)
    : TOvdDatabaseCommand(coordinator, QStringLiteral("TOvdUnlockDatabaseCommand"))
{
}

TOvdDatabaseAndCRCUpdateCommand::TOvdDatabaseAndCRCUpdateCommand(TOvdPollingCoordinator& coordinator)
    : TOvdDatabaseCommand(coordinator, QStringLiteral("TOvdDatabaseAndCRCUpdateCommand"))
{
}

TOvdDatabaseAndCRCUpdateCommand::~TOvdDatabaseAndCRCUpdateCommand() = default;

void TOvdDatabaseAndCRCUpdateCommand::Execute()
{
    Device().SetStatusText(TranslateText(QStringLiteral("Updating Rps database...")));
    TOvdDatabaseCommand::Execute();
}

TLockAction TOvdDatabaseAndCRCUpdateCommand::getOpenLockAction() const
{
    // TOvdLockDatabaseCommand takes no lock on a device with transaction sessions, because it
    // expects the session to be locked already. The session opened here must therefore be locked
    // as well.
    return Device().UsesTransactionSession() ? claStartLocked : claStartNotLocked;
}

void TOvdDatabaseAndCRCUpdateCommand::Cancel()
{
    TOvdDatabaseCommand::Cancel();
    // The CRC read is a third request, which the base class does not track.
    if (CrcOutstanding)
        Coordinator->Services.Comms->CancelRequest(*SessionSettings, CrcRequestId);
    CrcOutstanding = false;
}

void TOvdDatabaseAndCRCUpdateCommand::ChangeStateAfterOpenSessionResponseOk()
{
    UploadCRC();
}

void TOvdDatabaseAndCRCUpdateCommand::UploadCRC()
{
    TraceStep(QStringLiteral("UploadCRC"));
    CrcList = std::make_unique<TMibObjectList>();
    TMibObject* crc = Device().PollingManager->ConfigCrcObject;
    if (!crc) {
        // A model without a CRC object has nothing to read back.
        CommandComplete();
        return;
    }
    CrcList->Add(crc);
    // SessionHandle already names the new session here, since OpenSessionResponseOk sets it before
    // this step.
    auto read = std::make_unique<TSessionDataRequest>(kPrioritySessionRead, *SessionSettings, true, txmNone, *CrcList,
                                                      SessionHandle);
    const std::weak_ptr<int> life = Life();
    read->OnComplete = [life, this] {
        if (life.expired())
            return;
        TraceStep(QStringLiteral("UploadCRCResponseOk"));
        CrcOutstanding = false;
        CommandComplete();
    };
    read->OnError = [life, this](const QString& text) {
        if (life.expired())
            return;
        TraceStep(QStringLiteral("UploadCRCDataError(%1)").arg(text));
        CrcOutstanding = false;
        ForceSessionError(text);
    };
    // Recorded before queueing, because the callbacks clear the flag and may run within
    // QueueRequest.
    CrcRequestId = read->RequestId();
    CrcOutstanding = true;
    Coordinator->Services.Comms->QueueRequest(*SessionSettings, std::move(read));
}

// CommandComplete does not lead here: at that point the CRC has been read, but the writing command
// has yet to read its objects back.
void TOvdDatabaseAndCRCUpdateCommand::ConfigObjectsNowUpdated()
{
    TraceStep(QStringLiteral("ConfigObjectsNowUpdated"));
    TPollingManager& manager = *Device().PollingManager;
    manager.resetConfigCrcValue();
    manager.SavePolledValues(*manager.Config1List, 1);
    manager.SavePolledValues(*manager.Config2List, 2);
}

}  // namespace ovd
