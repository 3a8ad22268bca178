#pragma once
// The application layer base: reads and writes lists of MIB objects over a link layer.

#include <QString>
#include <functional>

namespace ovd {

class TConnection;
class TMibObjectList;

class TProtocol {
public:
    explicit TProtocol(TConnection& connection) : FConnection(connection) {}
    virtual ~TProtocol() = default;
    TProtocol(const TProtocol&) = delete;
    TProtocol& operator=(const TProtocol&) = delete;

    TConnection& Connection() const { return FConnection; }

    // Notes whether a write touched an object that needs special handling (for transactions).
    virtual void StartWriteTracking() {}
    virtual void StopWriteTracking() {}
    virtual bool WasWritten() const { return false; }
    // Reads into the caller's objects; ends in OnComplete, OnError or OnNoResponse.
    virtual void Get(const QString& address, TMibObjectList& objects) = 0;
    virtual void Set(const QString& address, TMibObjectList& objects) = 0;
    // Stops the request in progress; no end event follows.
    virtual void Cancel() = 0;
    // Back to idle after the link went down.
    virtual void Reset() { Cancel(); }

    std::function<void()> OnComplete;
    std::function<void(int position, int total)> OnProgress;
    std::function<void(int code, const QString& text)> OnError;
    std::function<void()> OnNoResponse;

private:
    TConnection& FConnection;
};

}  // namespace ovd
