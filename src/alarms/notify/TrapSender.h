#pragma once
// The sender of the SNMP version 1 traps: traps queued within the batching delay leave together,
// in queue order, when its main-thread timer fires; each one is a Trap-PDU built and sent over UDP
// by Net-SNMP to its manager's address and port. A host name is looked up without blocking the
// event loop, the batch going on when the answer comes.

#include "comms/base/CommTimer.h"
#include "core/DateTime.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace ovd {

class TSnmpManagers;

constexpr const char* kTrapEnterprise = "1.3.6.1.4.1.32473.4";

// One variable binding; the INTEGER values as decimal text.
struct TTrapVariable {
    enum TType { vtOctetString, vtInteger };
    TType Type;
    QString Value;
    friend bool operator==(const TTrapVariable&, const TTrapVariable&) = default;
};

// What a trap carries besides the settings all traps share.
struct TTrapContent {
    QString Destination;
    std::int32_t TrapType = 0;
    // Bound as "<enterprise>.2.n.0", n from 1.
    std::vector<TTrapVariable> Variables;
};

// A notification the sender transmits and reports back to.
class ITrapMessage {
public:
    virtual ~ITrapMessage() = default;
    virtual TTrapContent TrapContent() const = 0;
    virtual void TrapSent() = 0;
    virtual void TrapFailed(const QString& text) = 0;
};

// The settings a trap takes from the SNMP managers' file.
struct TTrapSettings {
    QString Community;
    QString AgentAddress;
    int RemotePort = 162;
};

class TTrapSender {
public:
    using TClock = std::function<TDateTime()>;
    using TSettings = std::function<TTrapSettings()>;

    // startTime: the program's start, from which the traps' time stamps count.
    TTrapSender(TSettings settings, TCommTimerFactory timers, TClock clock, TDateTime startTime);
    TTrapSender(const TTrapSender&) = delete;
    TTrapSender& operator=(const TTrapSender&) = delete;

    // Main thread. The first trap of a batch starts the batching timer.
    void Queue(ITrapMessage& message);
    // A message being freed is taken out of the batch.
    void Forget(ITrapMessage& message);
    bool TimerActive() const { return FTimer->IsActive(); }
    TTrapSettings Settings() const { return FSettings(); }

    // A batch is being sent (it may wait for a host name's address).
    bool IsSending() const { return !FSending.empty(); }

    // The library's error text, or empty when the trap left. Destination is an IP address here.
    QString Send(const TTrapContent& trap) const;
    // Hundredths of seconds since the program started.
    std::uint32_t TimeStamp() const;

private:
    void SendAll();
    void Report(std::size_t index, const QString& error);


    TSettings FSettings;
    std::unique_ptr<ICommTimer> FTimer;
    TClock FClock;
    TDateTime FStartTime;
    std::vector<ITrapMessage*> FBatch;
    std::vector<ITrapMessage*> FSending;
    // The slot of FSending sent next.
    std::size_t FNext = 0;
    // Receives the host name look-ups; freed with the sender, which drops a pending answer.
    std::unique_ptr<QObject> FLookups;
};

// The shared sender, made on first use with the shared managers' settings and the program's timer.
TTrapSender& GetTrapSender();
// The program's start as the trap time stamps count it; fixed on the first call.
TDateTime ProgramStartTime();

}  // namespace ovd
