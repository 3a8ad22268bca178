#pragma once
// The states of a callback server: listening, failed to listen, the identification reads, handing
// the call over, and ending the call's session or connection.

#include "comms/base/CommTimer.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

class TCallBackServer;
class TMibObject;

class TCallBackServerState {
public:
    explicit TCallBackServerState(TCallBackServer& server) : Server(server) {}
    virtual ~TCallBackServerState();
    TCallBackServerState(const TCallBackServerState&) = delete;
    TCallBackServerState& operator=(const TCallBackServerState&) = delete;

    virtual const char* Name() const = 0;
    virtual void Enter() = 0;
    virtual void ConnectionMade() {}
    // Stops the modem's listening.
    virtual void Stop();
    virtual void ResponseOK() {}
    virtual void DataError(const QString& text) { (void)text; }
    virtual void SessionError(const QString& text) { (void)text; }
    virtual void SetupFailed() {}
    virtual void Retry() {}

    bool Outstanding = false;

protected:
    template <class S>
    void ChangeState();
    // Queues a read of the objects (kept by the state) in the call's session.
    void Read(std::vector<std::unique_ptr<TMibObject>> objects);
    // The base Stop, the outstanding request cancelled, then the call ended.
    void StopReading();
    void StartTimer(int ms);

    TCallBackServer& Server;
    TMibObjectList Objects;
    std::vector<std::unique_ptr<TMibObject>> OwnedObjects;
    std::uint32_t RequestId = 0;
    std::unique_ptr<ICommTimer> Timer;
};

// The model whose devices report that Tarsel slave type, in model order; none for -1 or no match.
bool FindModelOfSlaveType(int slaveType, int& model);
// -1 for a model that reports none.
int SlaveTypeOf(int model);

std::unique_ptr<TCallBackServerState> CreateIdleState(TCallBackServer& server);

}  // namespace ovd
