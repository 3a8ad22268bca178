#pragma once
// The states of the Fyrna transaction (d is the database state read from the status):
//
//   DatabaseClosed          Begin -> OpeningDatabase
//   OpeningDatabase         (open)   done -> CheckDatabaseOpen; refused -> SynchroniseAccessState;
//                                    no response -> DatabaseClosed, link dropped
//   SynchroniseAccessState  (read)   d 1 -> RetryingOpen; d 2, 4, 5 -> ClosingOpenDatabase;
//                                    d 3 -> read again (bounded); else -> DatabaseClosed, 124;
//                                    refused -> DatabaseClosed, 125 (802) or 124
//   ClosingOpenDatabase     (close)  done -> RetryingOpen
//   RetryingOpen            (open)   done -> CheckDatabaseOpen
//   CheckDatabaseOpen       (read)   d 2, 4 -> DatabaseOpen, OnBegun; d 1 -> DatabaseClosed, 126;
//                                    else -> DatabaseClosed, 124
//   DatabaseOpen            End -> ClosingDatabase (success); EndWithUpdate -> CheckResetPending
//   CheckResetPending       (read the reset-pending flag)  done -> InitiateUpdate
//   InitiateUpdate          (update) done -> UpdatingDatabase
//   UpdatingDatabase        (poll the status at the configured delay, bounded)
//                                    d 2 -> ClosingDatabase (success); d 3 -> poll again;
//                                    d 1, 4, 5, other, refused, too many polls -> ClosingDatabase
//                                    (failure); no response -> DatabaseClosed, link dropped,
//                                    OnEnded when a reset was pending, else 124
//   ClosingDatabase         (close)  done -> DatabaseClosed, OnEnded or the failure
//
// The states from SynchroniseAccessState on take refusals as it does, and no response as
// OpeningDatabase does. Abort cancels the request out (resets the application layer while
// updating) and goes to DatabaseClosed from anywhere.

#include "comms/transactions/StatePoll.h"
#include "comms/transactions/TransactionState.h"

namespace ovd {

class TFyrnaTransaction;

class TSSDatabaseClosed;

class TFyrnaState : public TTransactionState<TFyrnaTransaction, TSSDatabaseClosed> {
public:
    using TTransactionState::TTransactionState;
};

class TSSDatabaseClosed : public TFyrnaState {
public:
    using TFyrnaState::TFyrnaState;
    void Begin() override;
    void Abort() override {}
};

class TSSOpeningDatabase : public TFyrnaState {
public:
    using TFyrnaState::TFyrnaState;
    void Enter() override;
    void ResponseOK() override;
    void ResponseError(int code, const QString& text) override;
    void NoResponse() override;
};

class TSSSynchroniseAccessState : public TSSOpeningDatabase {
public:
    // Reads of a busy database before the open is given up.
    static constexpr int kMaxBusyReads = 50;

    using TSSOpeningDatabase::TSSOpeningDatabase;
    void Enter() override;
    void ResponseOK() override;
    void ResponseError(int code, const QString& text) override;

private:
    int FBusyReads = 0;
};

class TSSClosingOpenDatabase : public TSSSynchroniseAccessState {
public:
    using TSSSynchroniseAccessState::TSSSynchroniseAccessState;
    void Enter() override;
    void ResponseOK() override;
};

class TSSRetryingOpen : public TSSSynchroniseAccessState {
public:
    using TSSSynchroniseAccessState::TSSSynchroniseAccessState;
    void Enter() override;
    void ResponseOK() override;
};

class TSSCheckDatabaseOpen : public TSSSynchroniseAccessState {
public:
    using TSSSynchroniseAccessState::TSSSynchroniseAccessState;
    void Enter() override;
    void ResponseOK() override;
};

class TSSDatabaseOpen : public TFyrnaState {
public:
    TSSDatabaseOpen(TFyrnaTransaction& transaction, bool readsAllowed)
        : TFyrnaState(transaction), FReadsAllowed(readsAllowed)
    {
    }
    bool CanGet() const override { return FReadsAllowed; }
    bool CanSet() const override { return true; }
    void EndWithUpdate() override;
    void End() override;

private:
    bool FReadsAllowed;
};

class TSSCheckResetPending : public TSSSynchroniseAccessState {
public:
    using TSSSynchroniseAccessState::TSSSynchroniseAccessState;
    void Enter() override;
    void ResponseOK() override;
};

class TSSInitiateUpdate : public TSSSynchroniseAccessState {
public:
    using TSSSynchroniseAccessState::TSSSynchroniseAccessState;
    void Enter() override;
    void ResponseOK() override;
};

class TSSUpdatingDatabase : public TFyrnaState {
public:
    explicit TSSUpdatingDatabase(TFyrnaTransaction& transaction);
    void Enter() override;
    void ResponseOK() override;
    void ResponseError(int code, const QString& text) override;
    void NoResponse() override;
    void Abort() override;

private:
    // To ClosingDatabase, which reports the failure once the database is closed.
    void CloseFailed(int code, const QString& text);

    TStatePoll FPoll;
};

class TSSClosingDatabase : public TSSSynchroniseAccessState {
public:
    using TSSSynchroniseAccessState::TSSSynchroniseAccessState;
    void Enter() override;
    void ResponseOK() override;
};

}  // namespace ovd
