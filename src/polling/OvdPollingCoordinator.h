#pragma once
// The hub of one device's polling: it owns the polling machine and the alarm and data connectors,
// hands the sessions the connectors open to the machine and the machine's results back to them,
// keeps the device's idle status text, and gives every command that changes the device's
// configuration database the two database commands that lock that database and commit it. Each
// model's polling manager creates one and forwards its operations to it.

#include "polling/OvdAlarmConnector.h"
#include "devices/framework/OvdCommand.h"
#include "polling/OvdDataConnector.h"
#include "polling/OvdMetaState.h"
#include "polling/OvdPollingMachine.h"
#include "devices/framework/PollingComms.h"
#include "polling/Trace.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ovd {

class TCommsSettings;
class TMibObjectList;
class TRps;

class TOvdPollingCoordinator {
public:
    // Wires the machine's seven events and both connectors' events to this coordinator.
    explicit TOvdPollingCoordinator(TRps& rps, TPollingServices services = DefaultPollingServices());
    // Frees the machine, then the alarm connector, then the data connector.
    ~TOvdPollingCoordinator();
    TOvdPollingCoordinator(const TOvdPollingCoordinator&) = delete;
    TOvdPollingCoordinator& operator=(const TOvdPollingCoordinator&) = delete;

    // For the polling manager.
    void SetRps(TRps& rps);
    void EnableComms();
    void DisableComms();
    void RequestAlarmPoll();
    void RequestDataPoll();
    // Nothing when the global data poll interval is 0.
    void RequestBackgroundDataPoll();
    // The device made a connection: used for the next data session when none is open, closed at
    // once otherwise.
    void IncomingConnection(TCommsSettings& settings);
    // Attaches the lock and update commands to a command that uses the configuration database,
    // queues it and asks for the session its kind needs at once. The command may have run and
    // gone on return.
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command);
    void CancelCommand(TCommandHandle handle);

    // The machine's events.
    void MachineEnabled();
    // The machine became idle.
    void CheckQueuedCommands();
    void AlarmPollFinished();
    void DataPollFinished();
    void SessionClosed(std::uint32_t handle, TCommsSettings* settings);
    void SessionFailed(std::uint32_t handle, TCommsSettings* settings);
    // Comms were disabled: the device's connection is closed.
    void CloseConnection();

    // The connectors' events.
    void AlarmSessionOpened(std::uint32_t handle, TCommsSettings& settings, std::uint8_t priority,
                            TOvdMetaState pollType);
    void DataSessionOpened(std::uint32_t handle, TCommsSettings& settings, std::uint8_t priority,
                           TOvdMetaState pollType);
    void IncomingConnectionClosed();
    // The session ended with an error: the whole polling session fails with the text. Also how
    // the database commands fail a session.
    void ConnectError(const QString& text);
    void SetAlarmStatus(TConnectorStatus state, const QString& text);
    void SetDataStatus(TConnectorStatus state, const QString& text);
    // Shows the connectors' status as the device's status text while no session is open.
    void UpdateStatus();

    std::weak_ptr<int> Life() const { return FLife.Watch(); }

    TRps* Rps;
    const TPollingServices Services;
    std::unique_ptr<TOvdPollingMachine> Machine;
    std::unique_ptr<TOvdAlarmConnector> AlarmConnector;
    std::unique_ptr<TOvdDataConnector> DataConnector;
    // Not owned: a connection the device made, waiting to be used or in use by a data session.
    TCommsSettings* IncomingSettings = nullptr;
    // The open session; 0 when none is.
    std::uint32_t SessionHandle = 0;
    // msIdle, msAlarmPoll, msCommandPoll or msDataPoll.
    TOvdMetaState SessionType = msIdle;
    std::uint8_t SessionPriority = 0;
    TConnectorStatus AlarmStatusState = csNone;
    TConnectorStatus DataStatusState = csNone;
    QString AlarmStatusText;
    QString DataStatusText;
    // StatusSequence when each side's status was last set.
    int AlarmStatusSequence = 0;
    int DataStatusSequence = 0;
    int StatusSequence = 0;

private:
    // A close-connection request, which drops the line of those settings.
    void QueueCloseConnection(TCommsSettings& settings);
    // After any session ends: a connection the device made for it is closed.
    void ReleaseIncoming(TCommsSettings* settings);

    TLifeToken FLife;
};

// Ends the command's current session and opens a new one, both at priority 3: the port serves
// the open session's requests first, so the close runs before the open. The new session's handle
// goes to the coordinator and the machine. Any failure fails the whole polling session.
class TOvdDatabaseCommand : public TOvdCommand {
public:
    TOvdDatabaseCommand(TOvdPollingCoordinator& coordinator, const QString& className);

    void Execute() override;
    // Cancels whichever request is outstanding.
    void Cancel() override;
    // OnSuccess alone: the database command is a sub-step of the machine's active command.
    void CommandComplete() override;

    TOvdPollingCoordinator* Coordinator;
    std::uint32_t OpenRequestId = 0;
    bool OpenOutstanding = false;
    std::uint32_t CloseRequestId = 0;
    bool CloseOutstanding = false;
    // A locking open finds a lock that this system left in an earlier run: it is taken over, not
    // refused as busy.
    bool OverOwnLock = false;

protected:
    virtual void ChangeStateAfterOpenSessionResponseOk() = 0;
    virtual TLockAction getOpenLockAction() const = 0;
    virtual TLockAction getCloseLockAction() const = 0;

    void ForceSessionError(const QString& text);
    TRps& Device() const;
    void TraceStep(const QString& step) const;
    std::weak_ptr<int> Life() const { return FLife.Watch(); }

    const QString ClassName;
    const TTrace Trace;

private:
    void OpenSessionResponseOk();
    void OpenSessionDataError(const QString& text);
    void CloseResponseOK();
    void CloseDataError(const QString& text);
    void CloseSessionError(const QString& text);

    TLifeToken FLife;
};

// Opens a locked session for the write that follows, unless the device's sessions are opened
// locked already.
class TOvdLockDatabaseCommand : public TOvdDatabaseCommand {
public:
    explicit TOvdLockDatabaseCommand(TOvdPollingCoordinator& coordinator);
    void Execute() override;

protected:
    void ChangeStateAfterOpenSessionResponseOk() override;
    TLockAction getOpenLockAction() const override { return claStartLocked; }
    TLockAction getCloseLockAction() const override { return claEndWithoutUpdate; }
};

// Ends the locked session without an update, which unlocks the device's configuration database
// and drops what was written into it, and opens an unlocked one.
class TOvdUnlockDatabaseCommand : public TOvdDatabaseCommand {
public:
    explicit TOvdUnlockDatabaseCommand(TOvdPollingCoordinator& coordinator);

protected:
    void ChangeStateAfterOpenSessionResponseOk() override { CommandComplete(); }
    TLockAction getOpenLockAction() const override { return claStartNotLocked; }
    TLockAction getCloseLockAction() const override { return claEndWithoutUpdate; }
};

// Ends the locked session with an update, which commits the device's configuration database, and
// reads the configuration CRC in the new session.
class TOvdDatabaseAndCRCUpdateCommand : public TOvdDatabaseCommand {
public:
    explicit TOvdDatabaseAndCRCUpdateCommand(TOvdPollingCoordinator& coordinator);
    ~TOvdDatabaseAndCRCUpdateCommand() override;

    void Execute() override;
    void Cancel() override;
    // After the writing command read its objects back: the CRC just read becomes the known one
    // and both polled-value caches are rewritten from the objects.
    void ConfigObjectsNowUpdated();

    std::unique_ptr<TMibObjectList> CrcList;
    std::uint32_t CrcRequestId = 0;
    bool CrcOutstanding = false;

protected:
    void ChangeStateAfterOpenSessionResponseOk() override;
    TLockAction getOpenLockAction() const override;
    TLockAction getCloseLockAction() const override { return claEndWithUpdate; }

private:
    void UploadCRC();
};

}  // namespace ovd
