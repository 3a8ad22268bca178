#pragma once
// The states of the Hesta transaction (statuses: 410 held, 411 unlocked, 412 locked by us or
// validation failed, 413 busy):
//
//   Unlocked          Begin -> CheckStateB4Lock
//   CheckStateB4Lock  (read)           411 -> Locking; 410, 413 -> Unlocked, 126; else -> Unlocked, 124
//   Locking           (lock, read)     412 -> ResetConfig when asked for, else Locked;
//                                      else -> Unlocked, 124
//   ResetConfig       (write "r-Reset-Config")  done -> Locked
//   Locked            (OnBegun)        End -> UnLocking; EndWithUpdate -> Updating
//   UnLocking         (unlock, read)   411 -> Unlocked, OnEnded; else -> Unlocked, 124
//   Updating          (update, then poll the status at the configured delay, bounded)
//                                      413 -> poll again; 410, 411 -> Unlocked, OnEnded;
//                                      412 -> UpdateFailed (128); else or too many polls ->
//                                      UpdateFailed (124)
//   UpdateFailed      (unlock, read)   answered either way -> Unlocked, the failure
//
// States that talk to the device end in Unlocked on a refusal (its code) or on no response (the
// link is dropped). Abort cancels the request out and goes to Unlocked from anywhere.

#include "comms/transactions/StatePoll.h"
#include "comms/transactions/TransactionState.h"

namespace ovd {

class THestaTransaction;

class THestaTxUnlocked;

class THestaTxState : public TTransactionState<THestaTransaction, THestaTxUnlocked> {
public:
    using TTransactionState::TTransactionState;
};

class THestaTxUnlocked : public THestaTxState {
public:
    using THestaTxState::THestaTxState;
    void Enter() override {}
    bool CanGet() const override { return true; }
    void Begin() override;
};

class THestaTxStateWithComms : public THestaTxState {
public:
    using THestaTxState::THestaTxState;
    void ResponseError(int code, const QString& text) override;
    void NoResponse() override;

protected:
    // For the states that send a command and then read the status: true once the command is done.
    bool SecondStep = false;
    // The command is done: read the status for the second step.
    void ReadStatusNext();
};

class THestaTxCheckStateB4Lock : public THestaTxStateWithComms {
public:
    using THestaTxStateWithComms::THestaTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
};

class THestaTxLocking : public THestaTxStateWithComms {
public:
    using THestaTxStateWithComms::THestaTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
};

class THestaTxResetConfig : public THestaTxStateWithComms {
public:
    using THestaTxStateWithComms::THestaTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
};

class THestaTxLocked : public THestaTxState {
public:
    using THestaTxState::THestaTxState;
    void Enter() override;
    bool CanGet() const override { return true; }
    bool CanSet() const override { return true; }
    void End() override;
    void EndWithUpdate() override;
};

class THestaTxUnLocking : public THestaTxStateWithComms {
public:
    using THestaTxStateWithComms::THestaTxStateWithComms;
    void Enter() override;
    void ResponseOK() override;
};

class THestaTxUpdating : public THestaTxStateWithComms {
public:
    explicit THestaTxUpdating(THestaTransaction& transaction);
    void Enter() override;
    void ResponseOK() override;

private:
    TStatePoll FPoll;
};

// Unlocks after a failed update; the failure is reported once the database is unlocked, so that
// the port sends nothing else while the unlock is out.
class THestaTxUpdateFailed : public THestaTxStateWithComms {
public:
    THestaTxUpdateFailed(THestaTransaction& transaction, int code, QString text)
        : THestaTxStateWithComms(transaction), FCode(code), FText(std::move(text))
    {
    }
    void Enter() override;
    void ResponseOK() override;
    void ResponseError(int code, const QString& text) override;
    void NoResponse() override;

private:
    int FCode;
    QString FText;
};

}  // namespace ovd
