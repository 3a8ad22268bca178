#pragma once
// The device-database transaction of the Fyrna: opens, updates and closes the device's database
// with commands written to "ccc-Command", watching "ccc-Status" and, before an update,
// "ccc-Reset-Pending". States in FyrnaStates.h.

#include "comms/base/CommTimer.h"
#include "comms/transactions/StateTransaction.h"

#include <memory>

namespace ovd {

class TFyrnaState;
class TMibSpecCatalogue;

class TFyrnaTransaction : public TStateTransaction<TFyrnaState> {
public:
    // The values written to "ccc-Command", less 400.
    enum TCommand { fcOpen = 0, fcClose = 1, fcUpdate = 2 };
    // The database states, as status - 410.
    static constexpr int kHeldElsewhere = 1;
    static constexpr int kOpen = 2;
    static constexpr int kBusy = 3;
    static constexpr int kOpenNoReads = 4;
    static constexpr int kStorageFailed = 5;
    // "ccc-Reset-Pending" when the device resets to apply the update.
    static constexpr int kResetPending = 421;

    TFyrnaTransaction(TProtocol& appLayer, TConnection& connection);
    TFyrnaTransaction(TProtocol& appLayer, TConnection& connection, TMibSpecCatalogue& catalogue,
                      TCommTimerFactory timerFactory);
    ~TFyrnaTransaction() override;

    bool CanGet() const override;
    bool CanSet() const override;
    void GetStateText(QString& s) const override;
    void Begin(const QString& address) override;
    void EndWithUpdate() override;
    void End() override;
    void Abort() override;

    void SendCommand(TCommand command);
    void ReadStatus();
    void ReadResetPending();
    // The database state of the status read last (one byte); none before a reply filled it.
    std::optional<int> DatabaseState() const;
    bool IsResetPending() const { return HeldInteger(*FResetPending) == kResetPending; }

    // The outcome the closing step reports.
    void SetOutcome(bool success, int code = 0, const QString& text = {});
    bool Succeeded() const { return FSuccess; }
    int FailureCode() const { return FFailureCode; }
    const QString& FailureText() const { return FFailureText; }

    const TCommTimerFactory& TimerFactory() const { return FTimerFactory; }

private:
    TCommTimerFactory FTimerFactory;
    std::unique_ptr<TMibObject> FStatus;
    std::unique_ptr<TMibObject> FCommand;
    std::unique_ptr<TMibObject> FResetPending;
    bool FSuccess = false;
    int FFailureCode = 0;
    QString FFailureText;
};

}  // namespace ovd
