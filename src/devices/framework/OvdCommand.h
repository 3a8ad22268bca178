#pragma once
// A queued unit of device work, run inside a session of its device. The command queue owns each
// command from the moment it is handed to the device, the polling machine while it runs; the
// machine frees it when it has finished, failed, been cancelled or met a session error.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace ovd {

class IPollingComms;
class TCommsSettings;
class TRps;

// Given by the command queue: 1 to 4294967295, then 1 again; 0 means no command.
using TCommandHandle = std::uint32_t;

// When, and in which session, a queued command runs.
enum TCommandSessionKind : std::uint8_t {
    // The alarm-command step of the next session that reads the alarm state, else the command step.
    skAlarmCommand = 1,
    // The command step of the next session of any kind.
    skAnySession = 2,
    // The command step of the next session, which the alarm connector opens at once.
    skConnectNow = 3,
    // Data sessions only, one at a time, opened at once by the data connector.
    skBackground = 4,
};

// What happens to the session's connection when the command finishes.
enum TCommandHoldAction : std::uint8_t {
    haNone = 0,
    // The command's handle joins the machine's hold list.
    haHold = 1,
    // HoldHandle leaves the hold list.
    haRelease = 2,
};

class TOvdCommand {
public:
    using THandleEvent = std::function<void(TCommandHandle handle)>;
    using TFailureEvent = std::function<void(TCommandHandle handle, const QString& errorText)>;

    TOvdCommand() = default;
    // Cancels and frees the lock command, then the update command.
    virtual ~TOvdCommand();
    TOvdCommand(const TOvdCommand&) = delete;
    TOvdCommand& operator=(const TOvdCommand&) = delete;

    // Fires OnSuccess, then OnFinished, both with the handle read before OnSuccess: OnFinished
    // frees the command, and OnSuccess may free whatever created it.
    virtual void CommandComplete();
    // The same with OnFailure.
    virtual void CommandFailed(const QString& errorText);
    // Starts the work in the session of SessionSettings and SessionHandle; ends sooner or later in
    // exactly one CommandComplete or CommandFailed, unless the machine calls Cancel or
    // SessionError first.
    virtual void Execute() = 0;
    // Cancels every request the command has outstanding; no event fires.
    virtual void Cancel() = 0;
    // OnFailure alone: the machine frees the command itself. Descendants first cancel or forward
    // to their sub-command.
    virtual void SessionError(const QString& errorText);

    // Fires OnStarted the first time only; called when the comms layer reports one of the
    // command's requests in progress.
    void NotifyStarted();

    void SetOnStarted(THandleEvent event) { OnStarted = std::move(event); }
    void SetOnSuccess(THandleEvent event) { OnSuccess = std::move(event); }
    void SetOnFailure(TFailureEvent event) { OnFailure = std::move(event); }
    void SetRps(TRps* rps) { Rps = rps; }

    bool Started = false;
    TCommandHandle Handle = 0;
    std::uint8_t SessionKind = skAnySession;
    // Not owned; set by the machine before Execute.
    TCommsSettings* SessionSettings = nullptr;
    // The id of the request that opened the session; a database command's new session replaces it.
    std::uint32_t SessionHandle = 0;
    TRps* Rps = nullptr;
    // Where the command's requests go; null for the comm manager. The coordinator gives the
    // commands it queues its own, and a command gives its sub-commands the same.
    IPollingComms* Comms = nullptr;
    IPollingComms& RequestComms() const;
    // Stays queued when the queue is flushed at the end of a session or when comms are disabled.
    bool KeepQueued = false;
    // The session reads the alarm state again after the command.
    bool RequestsAlarmPoll = false;
    std::uint8_t HoldAction = haNone;
    TCommandHandle HoldHandle = 0;
    // Changes the device's configuration database: the coordinator attaches the two sub-commands.
    bool UsesConfigDatabase = false;
    // Takes over the configuration-database lock that this system left in an earlier run and
    // releases it: the coordinator attaches a lock command that takes it and an unlock command.
    bool ReleasesOwnLock = false;
    // The database-and-CRC update and the database lock; run as sub-commands, never queued.
    std::unique_ptr<TOvdCommand> UpdateCommand;
    std::unique_ptr<TOvdCommand> LockCommand;
    THandleEvent OnStarted;
    THandleEvent OnSuccess;
    TFailureEvent OnFailure;
    // Set by the polling machine, never by creators.
    THandleEvent OnFinished;
    // When not empty, the device's status text as the command starts to execute.
    QString StatusText;
};

}  // namespace ovd
