#pragma once
// The generic commands that elements and device models queue on their device to get work done in a
// polling session: two markers that only shape sessions, a read of an object list (optionally
// through the polled-value cache), a clock write, a write of one object, and a write of one
// configuration object under the device-database lock. The polling states give each its session
// settings, session handle and device before Execute.

#include "polling/CommandRequest.h"
#include "devices/framework/OvdCommand.h"
#include "polling/RyndoLoginCommand.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace ovd {

class TMibObject;

// Completes at once. Queued to shape sessions: kind 1 runs the next session's alarm-command step,
// kind 4 opens a command poll, a hold action holds or releases a session.
class TCTokenCommand : public TOvdCommand {
public:
    void Execute() override { CommandComplete(); }
    void Cancel() override {}
};

// Completes at once; run in the alarm-command step it turns the session into a data poll.
class TCForceDataPoll : public TOvdCommand {
public:
    void Execute() override { CommandComplete(); }
    void Cancel() override {}
};

// The base of the commands that wait for one request of their own.
class TCRequestCommand : public TOvdCommand {
public:
    void Cancel() override;
    void SessionError(const QString& errorText) override;

protected:
    // A request error: the device shows the text and the command fails with an empty reason.
    void ShowErrorAndFail(const QString& text);

    TCommandRequest Request;
};

// Reads a list of objects; through the polled-value cache, only those the cache cannot supply.
class TCGetObjectList : public TCRequestCommand {
public:
    // The objects are the caller's and must outlive the command.
    explicit TCGetObjectList(TMibObjectList& objects) : Objects(&objects) {}
    // Before the command is queued; the cache index is 1 or 2.
    void UsePolledValueCache(std::uint8_t cacheIndex);
    void Execute() override;

    TMibObjectList* const Objects;
    TMibObjectList UncachedObjects;
    bool UseCache = false;
    std::uint8_t CacheIndex = 0;

private:
    void Read(const TMibObjectList& list);
    void ReadComplete();
};

// Writes the device's clock: copies of the time and date objects, either may be missing.
class TCRpsSetClock : public TCRequestCommand {
public:
    TCRpsSetClock(const TMibObject* timeObject, const TMibObject* dateObject);
    ~TCRpsSetClock() override;
    void Execute() override;

    std::unique_ptr<TMibObject> TimeObject;
    std::unique_ptr<TMibObject> DateObject;
    TMibObjectList Objects;
};

// The writing commands: they log in before the write and out after it where the device asks.
class TCLoginWriteCommand : public TCRequestCommand {
public:
    ~TCLoginWriteCommand() override;
    void Cancel() override;
    // The log-in command hears of it first.
    void SessionError(const QString& errorText) override;

    TMibObjectList Objects;
    // Null when the device needs no log-in.
    std::unique_ptr<TRyndoLoginCommand> LoginCommand;
    // The log-in, lock or update command now running, if any; not owned.
    TOvdCommand* CurrentSubCommand = nullptr;

protected:
    // Logs in when the device gives log-in details, then next; a failed log-in fails the command
    // with its text.
    void Login(std::function<void()> next);
    // Logs out when logged in, then next, whether the log-out succeeded or not.
    void Logout(std::function<void()> next);
    // Gives the sub-command this command's session and device, and runs it.
    void RunSubCommand(TOvdCommand& sub, std::function<void()> success, std::function<void(const QString&)> failure);
};

// Writes one object, logged in where the device asks for it.
class TCSetObject : public TCLoginWriteCommand {
public:
    // Keeps a copy of the object with the value to write.
    explicit TCSetObject(const TMibObject& obj);
    ~TCSetObject() override;
    void Execute() override;

    std::unique_ptr<TMibObject> ValueObject;

private:
    void Write();
};

// Writes one configuration object under the device-database lock: log-in, lock, write, update
// (commit and CRC read in a new session), read-back, log-out.
class TCSetConfigMibObject : public TCLoginWriteCommand {
public:
    // The live object is the device's; the new value's object becomes the command's.
    TCSetConfigMibObject(TMibObject* liveObject, std::unique_ptr<TMibObject> newValueObject);
    ~TCSetConfigMibObject() override;
    void Execute() override;

    TMibObject* const LiveObject;
    std::unique_ptr<TMibObject> NewValueObject;

private:
    void Lock();
    void Write();
    void Update();
    void ReadBack();
    void ReadBackComplete();
};

}  // namespace ovd
