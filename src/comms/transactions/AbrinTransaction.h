#pragma once
// The device-database transaction of most models: locks the configuration database by writing the
// wanted state to "ccc-Database-State" and reading it back, tracks the writes made while it is
// locked, and unlocks it or asks for an update and checks the outcome. States in AbrinTxStates.h.

#include "comms/transactions/StateTransaction.h"

#include <memory>

namespace ovd {

class TAbrinTxState;
class TMibSpecCatalogue;

// The values of "ccc-Database-State".
enum TAbrinDBState : int {
    dbsLock = 0,
    dbsUnlock = 1,
    dbsUpdate = 2,
    dbsCalCorrupt = 3,
    dbsConfigCorrupt = 4,
    dbsConfigInvalid = 5,
    dbsConfigIncorrect = 6,
};

// The enumeration name ("dbsUnlock"); a value outside the enumeration as its number.
QString AbrinDBStateName(int state);

class TAbrinTransaction : public TStateTransaction<TAbrinTxState> {
public:
    TAbrinTransaction(TProtocol& appLayer, TConnection& connection);
    TAbrinTransaction(TProtocol& appLayer, TConnection& connection, TMibSpecCatalogue& catalogue);
    ~TAbrinTransaction() override;

    bool CanGet() const override;
    bool CanSet() const override;
    void GetStateText(QString& s) const override;
    void Begin(const QString& address) override;
    void BeginOverOwnLock(const QString& address) override;
    void EndWithUpdate() override;
    void End() override;
    void Abort() override;

    // The state the device reported last; none before the first reply.
    std::optional<int> ReportedState() const { return HeldInteger(*FDatabaseState); }
    // Writes the state wanted.
    void AskFor(TAbrinDBState state);
    void ReadState();
    // A lock found before locking is this system's own, left from an earlier run.
    bool OverOwnLock() const { return FOverOwnLock; }

private:
    void Start(const QString& address, bool overOwnLock);

    bool FOverOwnLock = false;
    std::unique_ptr<TMibObject> FDatabaseState;
};

}  // namespace ovd
