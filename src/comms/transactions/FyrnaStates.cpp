/*
 * Opens the Fyrna database, applies an update if asked and closes it again, one state per request.
 * A refused open leads to a status read that decides whether to close, retry or give up; an
 * accepted one is still checked by a read. An update is polled until it settles, and its outcome
 * is stored in the transaction with SetOutcome before the closing state is entered.
 * TSSClosingDatabase reports that outcome only once the close is acknowledged.
 */
#include "comms/transactions/FyrnaStates.h"

#include "comms/transactions/FyrnaTransaction.h"
#include "core/Format.h"
#include "core/Translations.h"

namespace ovd {

namespace {

constexpr int kCodeAccessFailure = 124;
constexpr int kCodeOtherSoftware = 125;
constexpr int kCodeFrontPanel = 126;
constexpr int kErrorNoSuchVariable = 802;

// Links a status read after an update to the code and text reported for it. The text is translated
// where it is used.
struct TUpdateFailure {
    int DatabaseState;
    int Code;
    const char* Text;
};

const TUpdateFailure kUpdateFailures[] = {
    {.DatabaseState = 1, .Code = 127, .Text = "The final state of the Fyrna database could not be determined"},
    {.DatabaseState = 4, .Code = 128, .Text = "Fyrna Database Update Failed Due to Validation Errors"},
    {.DatabaseState = 5, .Code = 129, .Text = "Fyrna Database Update Failed Due to a Failure in the Data Storage Media"},
};

// Null means the status is not a listed failure, and the caller falls back to 124.
const TUpdateFailure* FindUpdateFailure(int databaseState)
{
    for (const TUpdateFailure& failure : kUpdateFailures) {
        if (failure.DatabaseState == databaseState)
            return &failure;
    }
    return nullptr;
}

}  // namespace

// ---- opening ----------------------------------------------------------------------------------

void TSSDatabaseClosed::Begin()
{
    ChangeTo<TSSOpeningDatabase>();
}

void TSSOpeningDatabase::Enter()
{
    Transaction().SendCommand(TFyrnaTransaction::fcOpen);
}

void TSSOpeningDatabase::ResponseOK()
{
    ChangeTo<TSSCheckDatabaseOpen>();
}

void TSSOpeningDatabase::ResponseError(int code, const QString& text)
{
    // A refusal is not final: the status read next shows what stands in the way, so this code and
    // text are not passed on.
    ChangeTo<TSSSynchroniseAccessState>();
}

void TSSOpeningDatabase::NoResponse()
{
    TFyrnaTransaction& transaction = Transaction();
    ChangeTo<TSSDatabaseClosed>();
    transaction.Connection().Disconnect();
}

void TSSSynchroniseAccessState::Enter()
{
    Transaction().ReadStatus();
}

void TSSSynchroniseAccessState::ResponseOK()
{
    // A status without a value is handled as 0.
    switch (Transaction().DatabaseState().value_or(0)) {
    // Held elsewhere, the open is simply tried again; a database that is open or has failed
    // storage is closed first, so that the retry starts from a closed one.
    case TFyrnaTransaction::kHeldElsewhere:
        ChangeTo<TSSRetryingOpen>();
        return;
    case TFyrnaTransaction::kOpen:
    case TFyrnaTransaction::kOpenNoReads:
    case TFyrnaTransaction::kStorageFailed:
        ChangeTo<TSSClosingOpenDatabase>();
        return;
    case TFyrnaTransaction::kBusy:
        // The count goes up before the comparison, so the busy answer that brings it to
        // kMaxBusyReads sends no further read and ends in the failure below.
        if (++FBusyReads < kMaxBusyReads) {
            Transaction().ReadStatus();
            return;
        }
        break;
    default:
        break;
    }
    // A state the device should not report, or one that never settles.
    Fail(kCodeAccessFailure, CommCodeText(kCodeAccessFailure));
}

void TSSSynchroniseAccessState::ResponseError(int code, const QString& text)
{
    // Error 802 is reported as 125; any other refusal becomes 124 with the device's own text in
    // the message.
    if (code == kErrorNoSuchVariable)
        Fail(kCodeOtherSoftware, CommCodeText(kCodeOtherSoftware));
    else
        Fail(kCodeAccessFailure, TranslateFormat(QStringLiteral("Fyrna Access Error (%s)"), {text}));
}

void TSSClosingOpenDatabase::Enter()
{
    Transaction().SendCommand(TFyrnaTransaction::fcClose);
}

void TSSClosingOpenDatabase::ResponseOK()
{
    ChangeTo<TSSRetryingOpen>();
}

void TSSRetryingOpen::Enter()
{
    Transaction().SendCommand(TFyrnaTransaction::fcOpen);
}

void TSSRetryingOpen::ResponseOK()
{
    ChangeTo<TSSCheckDatabaseOpen>();
}

void TSSCheckDatabaseOpen::Enter()
{
    Transaction().ReadStatus();
}

void TSSCheckDatabaseOpen::ResponseOK()
{
    TFyrnaTransaction& transaction = Transaction();
    const int state = transaction.DatabaseState().value_or(0);
    if (state == TFyrnaTransaction::kOpen || state == TFyrnaTransaction::kOpenNoReads) {
        // Both open states begin a session; the flag is true only for kOpen, which tells the new
        // state whether reads are possible. The session is announced after the change, so the
        // handler finds the database open.
        ChangeTo<TSSDatabaseOpen>(state == TFyrnaTransaction::kOpen);
        transaction.RaiseBegun();
    } else if (state == TFyrnaTransaction::kHeldElsewhere) {
        Fail(kCodeFrontPanel, CommCodeText(kCodeFrontPanel));
    } else {
        Fail(kCodeAccessFailure, CommCodeText(kCodeAccessFailure));
    }
}

// ---- open and closing -------------------------------------------------------------------------

void TSSDatabaseOpen::EndWithUpdate()
{
    ChangeTo<TSSCheckResetPending>();
}

void TSSDatabaseOpen::End()
{
    // Set before closing, because TSSClosingDatabase chooses between end and error by it.
    Transaction().SetOutcome(true);
    ChangeTo<TSSClosingDatabase>();
}

void TSSCheckResetPending::Enter()
{
    // Asked before the update starts, since TSSUpdatingDatabase needs the answer just when the
    // device has stopped responding.
    Transaction().ReadResetPending();
}

void TSSCheckResetPending::ResponseOK()
{
    ChangeTo<TSSInitiateUpdate>();
}

void TSSInitiateUpdate::Enter()
{
    Transaction().SendCommand(TFyrnaTransaction::fcUpdate);
}

void TSSInitiateUpdate::ResponseOK()
{
    // The acknowledgement only covers the command; the result has to be polled for.
    ChangeTo<TSSUpdatingDatabase>();
}

TSSUpdatingDatabase::TSSUpdatingDatabase(TFyrnaTransaction& transaction)
    : TFyrnaState(transaction), FPoll(transaction.TimerFactory(), [&transaction] { transaction.ReadStatus(); })
{
}

void TSSUpdatingDatabase::Enter()
{
    FPoll.Schedule();
}

void TSSUpdatingDatabase::ResponseOK()
{
    const int state = Transaction().DatabaseState().value_or(0);
    // Schedule is called only while the device is busy. When it returns false the busy state falls
    // through to the checks below, which end the polling.
    if (state == TFyrnaTransaction::kBusy && FPoll.Schedule())
        return;
    if (state == TFyrnaTransaction::kOpen) {
        Transaction().SetOutcome(true);
        ChangeTo<TSSClosingDatabase>();
    } else if (const TUpdateFailure* failure = FindUpdateFailure(state)) {
        // A status of 5, for example, stores 129 and closes the database; the error is raised
        // after that.
        CloseFailed(failure->Code, TranslateText(QString::fromLatin1(failure->Text)));
    } else {
        // Busy for too long, or a state the device should not report.
        CloseFailed(kCodeAccessFailure, CommCodeText(kCodeAccessFailure));
    }
}

void TSSUpdatingDatabase::ResponseError(int code, const QString& text)
{
    CloseFailed(kCodeAccessFailure, TranslateFormat(QStringLiteral("Access Failure (%s) - Fyrna State Unknown"), {text}));
}

void TSSUpdatingDatabase::NoResponse()
{
    // A device with a reset pending restarts to apply the update and drops off the line.
    TFyrnaTransaction& transaction = Transaction();
    // Without a pending reset the silence is a failure and gives 124. Either way no close command
    // is sent, as nothing answers.
    const bool restarted = transaction.IsResetPending();
    ChangeTo<TSSDatabaseClosed>();
    if (transaction.Connection().IsConnected())
        transaction.Connection().Disconnect();
    if (restarted)
        transaction.RaiseEnded();
    else
        transaction.RaiseError(kCodeAccessFailure, CommCodeText(kCodeAccessFailure));
}

void TSSUpdatingDatabase::Abort()
{
    TFyrnaTransaction& transaction = Transaction();
    // Leaves for the closed state without a close command or a report, then resets the protocol
    // layer.
    ChangeTo<TSSDatabaseClosed>();
    transaction.AppLayer().Reset();
}

void TSSUpdatingDatabase::CloseFailed(int code, const QString& text)
{
    Transaction().SetOutcome(false, code, text);
    ChangeTo<TSSClosingDatabase>();
}

void TSSClosingDatabase::Enter()
{
    Transaction().SendCommand(TFyrnaTransaction::fcClose);
}

void TSSClosingDatabase::ResponseOK()
{
    TFyrnaTransaction& transaction = Transaction();
    // Closed is entered before the outcome is raised, so a handler may begin again at once. A
    // failed update gets here too, with the code and text kept by SetOutcome.
    ChangeTo<TSSDatabaseClosed>();
    if (transaction.Succeeded())
        transaction.RaiseEnded();
    else
        transaction.RaiseError(transaction.FailureCode(), transaction.FailureText());
}

}  // namespace ovd
