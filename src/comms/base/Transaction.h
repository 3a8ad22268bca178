#pragma once
// The device-database session base: locks, updates and unlocks a device's configuration database
// through the application layer. One class per device model.

#include <QString>
#include <functional>

namespace ovd {

class TConnection;
class TProtocol;

class TTransaction {
public:
    TTransaction(TProtocol& appLayer, TConnection& connection) : FAppLayer(appLayer), FConnection(connection) {}
    virtual ~TTransaction() = default;
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    TProtocol& AppLayer() const { return FAppLayer; }
    TConnection& Connection() const { return FConnection; }

    virtual bool CanGet() const = 0;
    virtual bool CanSet() const = 0;
    virtual void GetStateText(QString& s) const;
    // Locks the device database; ends in OnBegun or OnError.
    virtual void Begin(const QString& address) = 0;
    // Locks it and resets its configuration where the model supports that.
    virtual void BeginWithReset(const QString& address) { Begin(address); }
    // Locks it when a lock that this system took in an earlier run, and never released (the
    // program was ended while it held it), may still hold it: that lock is taken over rather than
    // reported busy. Models whose transaction recovers its own lock anyway keep Begin.
    virtual void BeginOverOwnLock(const QString& address) { Begin(address); }
    // Commits and unlocks; ends in OnEnded or OnError.
    virtual void EndWithUpdate() = 0;
    // Unlocks without an update; ends in OnEnded or OnError.
    virtual void End() = 0;
    // Forgets the session without talking to the device (the link is gone); no event.
    virtual void Abort() = 0;

    std::function<void()> OnBegun;
    std::function<void()> OnEnded;
    std::function<void(int code, const QString& text)> OnError;

private:
    TProtocol& FAppLayer;
    TConnection& FConnection;
};

}  // namespace ovd
