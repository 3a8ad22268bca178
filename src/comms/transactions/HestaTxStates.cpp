/*
 * Carries a session through lock, optional reset, use, and unlock or update, one state object per
 * step. Entering a state that talks to the device sends its request, and the reply handler picks
 * the next state. Where a command needs checking, the same state gets two replies, first for the
 * command and then for the status read, and SecondStep tells them apart. Refusals and silence
 * share the handlers of the common base, except after a failed update, where the first failure is
 * the one to report.
 */
#include "comms/transactions/HestaTxStates.h"

#include "comms/transactions/HestaTransaction.h"

namespace ovd {

namespace {

constexpr int kCodeAccessFailure = 124;
constexpr int kCodeDatabaseBusy = 126;
constexpr int kCodeValidationFailed = 128;

}  // namespace

void THestaTxStateWithComms::ResponseError(int code, const QString& text)
{
    Fail(code, text);
}

void THestaTxStateWithComms::NoResponse()
{
    // Fetched before the change of state, so the disconnect does not go through a state already
    // left.
    THestaTransaction& transaction = Transaction();
    ChangeTo<THestaTxUnlocked>();
    transaction.Connection().Disconnect();
}

void THestaTxStateWithComms::ReadStatusNext()
{
    // Set before the read goes out, so that its reply is taken as the second step.
    SecondStep = true;
    Transaction().ReadStatus();
}

// ---- locking ----------------------------------------------------------------------------------

void THestaTxUnlocked::Begin()
{
    ChangeTo<THestaTxCheckStateB4Lock>();
}

void THestaTxCheckStateB4Lock::Enter()
{
    Transaction().ReadStatus();
}

void THestaTxCheckStateB4Lock::ResponseOK()
{
    // A status without a value equals none of the constants and ends in the last branch, as does
    // 412 when the lock is not known to be ours.
    const std::optional<int> status = Transaction().Status();
    if (status == THestaTransaction::kStatusUnlocked)
        ChangeTo<THestaTxLocking>();
    else if (status == THestaTransaction::kStatusLocked && Transaction().OverOwnLock())
        ChangeTo<THestaTxLocked>();  // still ours: what was written into it goes at the unlock
    else if (status == THestaTransaction::kStatusHeld || status == THestaTransaction::kStatusBusy)
        Fail(kCodeDatabaseBusy, CommCodeText(kCodeDatabaseBusy));
    else
        Fail(kCodeAccessFailure, QStringLiteral("Unexpected database state before lock :") + Transaction().StatusText());
}

void THestaTxLocking::Enter()
{
    Transaction().SendCommand(THestaTransaction::hcLock);
}

void THestaTxLocking::ResponseOK()
{
    // The first reply only says the command was accepted; the lock counts once the status reads
    // 412.
    if (!SecondStep)
        ReadStatusNext();
    else if (Transaction().Status() != THestaTransaction::kStatusLocked)
        Fail(kCodeAccessFailure, QStringLiteral("Unexpected database state after lock :") + Transaction().StatusText());
    else if (Transaction().ResetRequested())
        ChangeTo<THestaTxResetConfig>();
    else
        ChangeTo<THestaTxLocked>();
}

void THestaTxResetConfig::Enter()
{
    Transaction().WriteResetConfig();
}

void THestaTxResetConfig::ResponseOK()
{
    ChangeTo<THestaTxLocked>();
}

void THestaTxLocked::Enter()
{
    Transaction().RaiseBegun();
}

void THestaTxLocked::End()
{
    ChangeTo<THestaTxUnLocking>();
}

void THestaTxLocked::EndWithUpdate()
{
    ChangeTo<THestaTxUpdating>();
}

// ---- unlocking and updating -------------------------------------------------------------------

void THestaTxUnLocking::Enter()
{
    Transaction().SendCommand(THestaTransaction::hcUnlock);
}

void THestaTxUnLocking::ResponseOK()
{
    if (!SecondStep) {
        ReadStatusNext();
        return;
    }
    THestaTransaction& transaction = Transaction();
    if (transaction.Status() == THestaTransaction::kStatusUnlocked) {
        // The state changes first, so the session is already unlocked when its end is raised.
        ChangeTo<THestaTxUnlocked>();
        transaction.RaiseEnded();
    } else {
        Fail(kCodeAccessFailure, QStringLiteral("Unexpected database state after unlock :") + transaction.StatusText());
    }
}

// The poll's callback holds the transaction, not this state; the reply comes back through
// ResponseOK.
THestaTxUpdating::THestaTxUpdating(THestaTransaction& transaction)
    : THestaTxStateWithComms(transaction), FPoll(transaction.TimerFactory(), [&transaction] { transaction.ReadStatus(); })
{
}

void THestaTxUpdating::Enter()
{
    Transaction().SendCommand(THestaTransaction::hcUpdate);
}

void THestaTxUpdating::ResponseOK()
{
    THestaTransaction& transaction = Transaction();
    const std::optional<int> status = transaction.Status();
    if (!SecondStep) {
        // The update runs on; its status is worth reading only after the delay.
        SecondStep = true;
        // The result can be ignored: no poll has been counted yet, so this one is within the
        // limit.
        FPoll.Schedule();
        return;
    }
    // Schedule is called only while busy. After 120 polls it returns false, and 413 then matches
    // neither branch below and ends as failure 124.
    if (status == THestaTransaction::kStatusBusy && FPoll.Schedule())
        return;
    if (status == THestaTransaction::kStatusHeld || status == THestaTransaction::kStatusUnlocked) {
        ChangeTo<THestaTxUnlocked>();
        transaction.RaiseEnded();
        return;
    } else if (status == THestaTransaction::kStatusLocked) {
        ChangeTo<THestaTxUpdateFailed>(kCodeValidationFailed, CommCodeText(kCodeValidationFailed));
        return;
    }
    // Busy for too long, or a status the device should not report.
    ChangeTo<THestaTxUpdateFailed>(kCodeAccessFailure, CommCodeText(kCodeAccessFailure));
}

void THestaTxUpdateFailed::Enter()
{
    Transaction().SendCommand(THestaTransaction::hcUnlock);
}

void THestaTxUpdateFailed::ResponseOK()
{
    // The status read after the unlock is not judged, as the session fails either way.
    if (!SecondStep)
        ReadStatusNext();
    else
        Fail(FCode, FText);
}

void THestaTxUpdateFailed::ResponseError(int code, const QString& text)
{
    // The refusal's own code and text give way to the update failure.
    Fail(FCode, FText);
}

void THestaTxUpdateFailed::NoResponse()
{
    THestaTransaction& transaction = Transaction();
    // Copied first, because the base handler leaves this state before the failure is raised.
    const int code = FCode;
    const QString text = FText;
    THestaTxStateWithComms::NoResponse();
    transaction.RaiseError(code, text);
}

}  // namespace ovd
