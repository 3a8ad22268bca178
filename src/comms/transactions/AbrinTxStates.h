#pragma once
// The states of the Abrin transaction, event by event:
//
//   Unlocked       (stop write tracking)   Begin -> CheckB4Lock
//   CheckB4Lock    (read the state)        dbsLock, dbsUpdate -> Unlocked, 126; else -> Locking
//   Locking        (ask for dbsLock)       done -> CheckLock
//   CheckLock      (read the state)        dbsUnlock, dbsUpdate -> Unlocked, 124; else -> Locked
//   Locked         (start write tracking, OnBegun)
//                                          End -> Unlocking; EndWithUpdate -> Updating
//   Unlocking      (ask for dbsUnlock)     done -> Unlocked, OnEnded
//   Updating       (ask for dbsUpdate)     done -> CheckUpdate; refused -> UpdateFailed
//   CheckUpdate    (read the state)        dbsUnlock -> Unlocked, OnEnded; else -> Unlocked, 127;
//                                          refused -> Unlocked, 129; no response after a
//                                          tracked write -> Unlocked, OnEnded
//   UpdateFailed   (ask for dbsUnlock)     answered either way -> Unlocked, 128
//
// States that talk to the device end in Unlocked on a refusal (its code) or on no response (the
// link is dropped). Abort cancels the request out and goes to Unlocked from anywhere.

#include "comms/transactions/TransactionState.h"

namespace ovd {

class TAbrinTransaction;

class TAbrinTxUnlocked;

class TAbrinTxState : public TTransactionState<TAbrinTransaction, TAbrinTxUnlocked> {
public:
    using TTransactionState::TTransactionState;
};

class TAbrinTxUnlocked : public TAbrinTxState {
public:
    using TAbrinTxState::TAbrinTxState;
    void Enter() override;
    void Begin() override;
};

class TAbrinTxStateWithComms : public TAbrinTxState {
public:
    using TAbrinTxState::TAbrinTxState;
    void ResponseError(int code, const QString& text) override;
    void NoResponse() override;
};

class TAbrinTxCheckB4Lock : public TAbrinTxStateWithComms {
public:
    using TAbrinTxStateWithComms::TAbrinTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
};

class TAbrinTxLocking : public TAbrinTxStateWithComms {
public:
    using TAbrinTxStateWithComms::TAbrinTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
};

class TAbrinTxCheckLock : public TAbrinTxStateWithComms {
public:
    using TAbrinTxStateWithComms::TAbrinTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
};

class TAbrinTxLocked : public TAbrinTxState {
public:
    using TAbrinTxState::TAbrinTxState;
    void Enter() override;
    bool CanGet() const override;
    bool CanSet() const override;
    void End() override;
    void EndWithUpdate() override;
};

class TAbrinTxUnlocking : public TAbrinTxStateWithComms {
public:
    using TAbrinTxStateWithComms::TAbrinTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
};

class TAbrinTxUpdating : public TAbrinTxStateWithComms {
public:
    using TAbrinTxStateWithComms::TAbrinTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
    void ResponseError(int code, const QString& text) override;
};

class TAbrinTxCheckUpdate : public TAbrinTxState {
public:
    using TAbrinTxState::TAbrinTxState;
    void Enter() override;
    void ResponseOK() override;
    void ResponseError(int code, const QString& text) override;
    void NoResponse() override;
};

// Unlocks after a refused update; the failure is reported once the database is unlocked, so that
// the port sends nothing else while the unlock is out.
class TAbrinTxUpdateFailed : public TAbrinTxStateWithComms {
public:
    using TAbrinTxStateWithComms::TAbrinTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
    void ResponseError(int code, const QString& text) override;
    void NoResponse() override;

private:
    void Finish();
};

}  // namespace ovd
