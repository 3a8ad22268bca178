/*
 * Takes a database session from lock to unlock: a state that talks to the device sends one request
 * in Enter, and its reply handlers choose the next state. Locking and updating are each checked by
 * a read afterwards, while an unlock counts as done once it is acknowledged. The sessions that end
 * well move to Unlocked before raising the end, so a handler that begins a new session finds a
 * state that accepts it.
 */
#include "comms/transactions/AbrinTxStates.h"

#include "comms/transactions/AbrinTransaction.h"
#include "core/Format.h"
#include "core/Translations.h"

namespace ovd {

namespace {

constexpr int kCodeAccessFailure = 124;
constexpr int kCodeDatabaseBusy = 126;
constexpr int kCodeUpdateFailed = 127;
constexpr int kCodeValidationFailed = 128;
constexpr int kCodeMediaFailed = 129;

// With nothing reported the answer is false for every list, so a negated test succeeds; callers
// that must tell the two apart check ReportedState themselves, as TAbrinTxCheckLock does.
bool ReportedIs(const TAbrinTransaction& transaction, std::initializer_list<TAbrinDBState> states)
{
    const std::optional<int> reported = transaction.ReportedState();
    if (!reported)
        return false;
    for (TAbrinDBState state : states) {
        if (*reported == state)
            return true;
    }
    return false;
}

}  // namespace

// ---- base -------------------------------------------------------------------------------------

void TAbrinTxStateWithComms::ResponseError(int code, const QString& text)
{
    Fail(code, text);
}

void TAbrinTxStateWithComms::NoResponse()
{
    ChangeTo<TAbrinTxUnlocked>();
    Transaction().Connection().Disconnect();
}

// ---- states -----------------------------------------------------------------------------------

void TAbrinTxUnlocked::Enter()
{
    Transaction().AppLayer().StopWriteTracking();
}

void TAbrinTxUnlocked::Begin()
{
    ChangeTo<TAbrinTxCheckB4Lock>();
}

void TAbrinTxCheckB4Lock::Enter()
{
    Transaction().ReadState();
}

void TAbrinTxCheckB4Lock::ResponseOK()
{
    // Only dbsLock and dbsUpdate stand in the way of a lock: dbsCalCorrupt (3), for instance, goes
    // on to Locking. A lock of our own skips the lock request, but dbsUpdate gives 126 even then.
    if (!ReportedIs(Transaction(), {dbsLock, dbsUpdate}))
        ChangeTo<TAbrinTxLocking>();
    else if (Transaction().OverOwnLock() && ReportedIs(Transaction(), {dbsLock}))
        ChangeTo<TAbrinTxLocked>();  // still ours: what was written into it goes at the unlock
    else
        Fail(kCodeDatabaseBusy, TranslateText(QStringLiteral("Database unavailable, The monitor is being accessed by the front panel")));
}

void TAbrinTxLocking::Enter()
{
    Transaction().AskFor(dbsLock);
}

void TAbrinTxLocking::ResponseOK()
{
    ChangeTo<TAbrinTxCheckLock>();
}

void TAbrinTxCheckLock::Enter()
{
    Transaction().ReadState();
}

void TAbrinTxCheckLock::ResponseOK()
{
    const std::optional<int> reported = Transaction().ReportedState();
    // The corrupt, invalid and incorrect states also count as locked, so that such a database can
    // still be opened; CanGet and CanSet then limit what may be done with it.
    if (reported && !ReportedIs(Transaction(), {dbsUnlock, dbsUpdate})) {
        ChangeTo<TAbrinTxLocked>();
        return;
    }
    // The state's plain name: support staff read it as it is.
    const QString name = reported ? AbrinDBStateName(*reported) : QStringLiteral("?");
    Fail(kCodeAccessFailure, QStringLiteral("Unexpected database state after lock : ") + name);
}

void TAbrinTxLocked::Enter()
{
    // Tracking starts before the session is announced, so that writes made by the handler are
    // noted too.
    Transaction().AppLayer().StartWriteTracking();
    Transaction().RaiseBegun();
}

bool TAbrinTxLocked::CanGet() const
{
    return ReportedIs(Transaction(), {dbsLock});
}

bool TAbrinTxLocked::CanSet() const
{
    // Wider than CanGet, so a bad configuration can be overwritten though not read:
    // dbsConfigCorrupt (4) allows set but not get, and dbsCalCorrupt (3) allows neither.
    return ReportedIs(Transaction(), {dbsLock, dbsConfigCorrupt, dbsConfigInvalid, dbsConfigIncorrect});
}

void TAbrinTxLocked::End()
{
    ChangeTo<TAbrinTxUnlocking>();
}

void TAbrinTxLocked::EndWithUpdate()
{
    ChangeTo<TAbrinTxUpdating>();
}

void TAbrinTxUnlocking::Enter()
{
    Transaction().AskFor(dbsUnlock);
}

void TAbrinTxUnlocking::ResponseOK()
{
    ChangeTo<TAbrinTxUnlocked>();
    Transaction().RaiseEnded();
}

void TAbrinTxUpdating::Enter()
{
    Transaction().AskFor(dbsUpdate);
}

void TAbrinTxUpdating::ResponseOK()
{
    ChangeTo<TAbrinTxCheckUpdate>();
}

void TAbrinTxUpdating::ResponseError(int code, const QString& text)
{
    // The code and text of the refusal are dropped here; the session reports 128 after the unlock.
    ChangeTo<TAbrinTxUpdateFailed>();
}

void TAbrinTxCheckUpdate::Enter()
{
    Transaction().ReadState();
}

void TAbrinTxCheckUpdate::ResponseOK()
{
    TAbrinTransaction& transaction = Transaction();
    // Only dbsUnlock proves the update went through. Any other value, such as dbsConfigInvalid
    // (5), fails with 127 and its state name in the text.
    if (ReportedIs(transaction, {dbsUnlock})) {
        ChangeTo<TAbrinTxUnlocked>();
        transaction.RaiseEnded();
        return;
    }
    QString stateText;
    transaction.GetStateText(stateText);
    Fail(kCodeUpdateFailed, TranslateFormat(QStringLiteral("Database update failed. (%s)"), {stateText}));
}

void TAbrinTxCheckUpdate::ResponseError(int code, const QString& text)
{
    Fail(kCodeMediaFailed, TranslateText(QStringLiteral("Database Media Failed")));
}

void TAbrinTxCheckUpdate::NoResponse()
{
    // A device that applies certain items restarts and stops answering: that write tracking
    // noted such a write means the update went through.
    TAbrinTransaction& transaction = Transaction();
    // Worked out before the change of state, because entering Unlocked stops the write tracking.
    // Without an OnEnded handler the silence is treated like any other and the link is dropped.
    const bool restarted = transaction.AppLayer().WasWritten() && transaction.OnEnded;
    ChangeTo<TAbrinTxUnlocked>();
    if (restarted)
        transaction.RaiseEnded();
    else
        transaction.Connection().Disconnect();
}

void TAbrinTxUpdateFailed::Enter()
{
    Transaction().AskFor(dbsUnlock);
}

void TAbrinTxUpdateFailed::ResponseOK()
{
    Finish();
}

void TAbrinTxUpdateFailed::ResponseError(int code, const QString& text)
{
    // A refused unlock changes nothing in the report: the failed update is still what the user is
    // told about.
    Finish();
}

void TAbrinTxUpdateFailed::NoResponse()
{
    // The base handler already moves to Unlocked and drops the link, so only the error remains to
    // be raised.
    TAbrinTxStateWithComms::NoResponse();
    Transaction().RaiseError(kCodeValidationFailed, CommCodeText(kCodeValidationFailed));
}

void TAbrinTxUpdateFailed::Finish()
{
    Fail(kCodeValidationFailed, CommCodeText(kCodeValidationFailed));
}

}  // namespace ovd
