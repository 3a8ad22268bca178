#pragma once
// The device-database transaction of the Eskel, Hesta, Ivorn and Kemba: locks, unlocks and
// updates the configuration database with commands written to "ccc-Command" and checks each in
// "ccc-Status"; it can reset the configuration right after the lock. States in HestaTxStates.h.

#include "comms/base/CommTimer.h"
#include "comms/transactions/StateTransaction.h"

#include <memory>

namespace ovd {

class THestaTxState;
class TMibSpecCatalogue;

class THestaTransaction : public TStateTransaction<THestaTxState> {
public:
    // The values written to "ccc-Command", less 400.
    enum TCommand { hcLock = 0, hcUnlock = 1, hcUpdate = 2 };
    // The values read from "ccc-Status".
    static constexpr int kStatusHeld = 410;
    static constexpr int kStatusUnlocked = 411;
    static constexpr int kStatusLocked = 412;
    static constexpr int kStatusBusy = 413;

    THestaTransaction(TProtocol& appLayer, TConnection& connection);
    THestaTransaction(TProtocol& appLayer, TConnection& connection, TMibSpecCatalogue& catalogue,
                      TCommTimerFactory timerFactory);
    ~THestaTransaction() override;

    bool CanGet() const override;
    bool CanSet() const override;
    void GetStateText(QString& s) const override;
    void Begin(const QString& address) override;
    void BeginWithReset(const QString& address) override;
    void BeginOverOwnLock(const QString& address) override;
    void EndWithUpdate() override;
    void End() override;
    void Abort() override;

    void SendCommand(TCommand command);
    void ReadStatus();
    // Writes "r-Reset-Config"; the request is used up.
    void WriteResetConfig();
    bool ResetRequested() const { return FResetRequested; }
    // A lock found before locking is this system's own, left from an earlier run.
    bool OverOwnLock() const { return FOverOwnLock; }
    // None before a reply filled the status.
    std::optional<int> Status() const { return HeldInteger(*FStatus); }
    // The status as the device's messages quote it.
    QString StatusText() const { return FStatus->GetValueAsString(); }
    const TCommTimerFactory& TimerFactory() const { return FTimerFactory; }

private:
    void Start(const QString& address, bool reset, bool overOwnLock = false);

    TMibSpecCatalogue& FCatalogue;
    TCommTimerFactory FTimerFactory;
    std::unique_ptr<TMibObject> FStatus;
    std::unique_ptr<TMibObject> FCommand;
    std::unique_ptr<TMibObject> FResetConfig;
    bool FResetRequested = false;
    bool FOverOwnLock = false;
};

}  // namespace ovd
