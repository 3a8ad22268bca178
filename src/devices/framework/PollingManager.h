#pragma once
// The device model's side of the polling engine: every device owns one, of its model's class. This
// holds what the device itself calls on: start and stop, polls on request, the command queue and
// the poll lists of the five poll kinds.

#include "core/Exception.h"
#include "mib/MibObjectList.h"

#include <array>
#include <memory>

namespace ovd {

class TOvdCommand;
class TRps;

// The device's identity, interface version, serial number or comms setting is not acceptable;
// the message becomes the device's status and error text.
class EDontLikeThoseMibObjects : public Exception {
public:
    using Exception::Exception;
};

// Kinds of the poll lists.
constexpr int kPollAlarmState = 0;
constexpr int kPollConfig1 = 1;
constexpr int kPollConfig2 = 2;
constexpr int kPollRealTime1 = 3;
constexpr int kPollRealTime2 = 4;
constexpr int kPollKindCount = 5;

class TPollingManager {
public:
    TPollingManager();
    virtual ~TPollingManager() = default;
    TPollingManager(const TPollingManager&) = delete;
    TPollingManager& operator=(const TPollingManager&) = delete;

    // Comms enabled: the coordinator starts.
    virtual void StartPolling() = 0;
    // Comms disabled; the device's PollingStopped follows once polling has stopped.
    virtual void StopPolling() = 0;
    // The device was replaced by an object of another class.
    virtual void SetRps(TRps& rps) { (void)rps; }
    virtual void PollAlarmsNow() = 0;
    virtual void PollDataNow() = 0;
    virtual void RequestDataPoll() = 0;
    // Queues the command; the result is its handle.
    virtual int AddCommand(std::unique_ptr<TOvdCommand> command) = 0;
    virtual void CancelCommand(int handle) = 0;

    // Null for a kind outside 0 .. kPollKindCount - 1. The lists hold references, never the objects.
    TMibObjectList* PollList(int pollKind) const;

private:
    std::array<TMibObjectListRef, kPollKindCount> FPollLists;
};

}  // namespace ovd
