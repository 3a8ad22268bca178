/*
 * Splits the behaviour of a port into one class per phase, all answering the same events about the
 * link, the call, the request and the transaction. TPortState does nothing on nearly all of them,
 * so a class overrides just those that need another reaction in its phase. States reach shared
 * data through the port, which holds the current request; a few also carry values of their own,
 * such as the outcome of a closing transaction. Several session states derive from their
 * single-request counterparts and replace the ways a request can end.
 */
#pragma once
// The states of a port: connecting and plain requests, data requests inside a device-database
// transaction, sessions, and the callback handshake. A state that does not handle an event
// behaves as its parent.

#include "comms/Port.h"

#include <QString>
#include <cstdint>

namespace ovd {

// Forward declarations are enough because the header uses these types only by reference or
// pointer.
class ICommsSettings;
class TDataRequest;
class TRequest;

// "Callback Error %d %s" with the code's text.
QString CallbackErrorText(int code);

// Holds a reference to the port and no copy of its data, so the port must outlive its states.
class TPortState {
public:
    explicit TPortState(TPort& port) : FPort(port) {}
    // Virtual so that deleting a state through a TPortState pointer also runs a derived destructor
    // such as that of TPSOpen.
    virtual ~TPortState() = default;
    // Deleting the copy operations here bars copying in the derived states too.
    TPortState(const TPortState&) = delete;
    TPortState& operator=(const TPortState&) = delete;

    virtual const char* Name() const = 0;

    virtual void LinkConnected() {}
    virtual void LinkClosed() {}
    // Calls the virtual LinkClosed, so a state that treats a failure like an ordinary close
    // overrides only that one. The code and text are dropped on this path; a state that has to
    // report them must override LinkFailed itself.
    virtual void LinkFailed(int code, const QString& text) { LinkClosed(); }
    virtual void CallAccepted() {}
    virtual void CallLost() {}
    virtual void CallAnswered(ICommsSettings& settings, std::uint32_t sessionHandle, TSessionOpenedEvent onSessionOpened,
                              TSessionClosedEvent onSessionClosed)
    {
    }
    virtual void RequestDone() {}
    virtual void RequestError(int code, const QString& text) {}
    virtual void NoResponse() {}
    virtual void TransactionBegun() {}
    virtual void TransactionEnded() {}
    virtual void TransactionError(int code, const QString& text) {}
    // Only TPSOpen reacts to this; in the other states it does nothing.
    virtual void Shut() {}
    virtual void CallbackWaitOver() {}
    // The states that are running a request do not override this, so a release that arrives
    // meanwhile has no effect in them.
    virtual void ReleaseLine() {}
    virtual void CancelRequest() {}
    // Refusal is the default. A state that returns true must also override ProcessRequest, as
    // TPSClosed, TPSOpen and TPSSessionOpen do.
    virtual bool CanProcessRequest() const { return false; }
    virtual bool IsSessionOpen() const { return false; }
    virtual bool CanTakeCallback() const { return false; }
    virtual void Enter() {}
    // The empty default drops the request without completing or failing it, so ask
    // CanProcessRequest first.
    virtual void ProcessRequest(TRequest& request) {}

protected:
    TPort& Port() const { return FPort; }
    // Asks the port on each call instead of keeping the pointer, so a state does not hold on to a
    // request the port has since replaced.
    TRequest* Current() const { return FPort.CurrentRequest(); }

    void CompleteRequest();
    void FailRequest(int code, const QString& text);
    // Fails with a comms code and its table text.
    void FailWithCode(int code);
    void EndSession(const QString& text);
    void StartDataRequest(TDataRequest& request);
    static void ProgressToProcessing(TRequest& request);
    void PortReleased();
    void AbortTransaction();
    void ResetAppLayer();
    // A request of a transaction session without an answer, or with its link gone, ends the
    // session as a whole.
    void TransactionSessionNoResponse();
    void TransactionSessionLinkFailed(const QString& text);

private:
    TPort& FPort;
};

class TPSClosed : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSClosed"; }
    bool CanProcessRequest() const override { return true; }
    void ProcessRequest(TRequest& request) override;
    void CallAccepted() override;
    void CancelRequest() override;
};

// The phase between asking for a link and having one. CanProcessRequest stays false here, so a
// further request is not taken until the state changes.
class TPSOpening : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSOpening"; }
    void LinkConnected() override;
    // A plain close is ignored while the link is still being set up; only LinkFailed ends the
    // attempt. Derived states that must notice a close have to override this again, as TPSOpen and
    // TPSPromptingCallback do.
    void LinkClosed() override {}
    void LinkFailed(int code, const QString& text) override;
    void ReleaseLine() override;
    void CancelRequest() override;

protected:
    // Runs the current request on the open link.
    void RunOnOpenLink();
};

// Derives from TPSOpening to share RunOnOpenLink, but replaces its handling of close, failure,
// release and cancel, because here a link exists that can be lost.
class TPSOpen : public TPSOpening {
public:
    explicit TPSOpen(TPort& port);
    ~TPSOpen() override;
    const char* Name() const override { return "TPSOpen"; }
    bool CanProcessRequest() const override { return true; }
    void ProcessRequest(TRequest& request) override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void Shut() override;
    void ReleaseLine() override;
    void CancelRequest() override;
};

// This is the one of the three closing states that reacts to both a line release and a cancel.
// TPSHardClosing reacts to a cancel only and TPSClosing to neither. In all three a link failure
// counts as the close having happened, and new requests are refused.
class TPSClosingForNewRps : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSClosingForNewRps"; }
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override { LinkClosed(); }
    void ReleaseLine() override;
    void CancelRequest() override;
};

class TPSClosing : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSClosing"; }
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override { LinkClosed(); }
};

class TPSHardClosing : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSHardClosing"; }
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override { LinkClosed(); }
    void CancelRequest() override;
};

// A request on the link can end in an answer, an error, silence, a lost link or a cancel, and each
// has its own handler. Transaction events are ignored here because plain requests run without one.
class TPSProcessingRequest : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSProcessingRequest"; }
    void RequestDone() override;
    void RequestError(int code, const QString& text) override;
    void NoResponse() override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void CancelRequest() override;
};

// Waits for the transaction to begin. RequestDone, RequestError and NoResponse keep their empty
// defaults, so only the transaction, the link or a cancel can move this state on.
class TPSBeginningTransaction : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSBeginningTransaction"; }
    void TransactionBegun() override;
    void TransactionError(int code, const QString& text) override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void CancelRequest() override;
};

class TPSPerformingTransaction : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSPerformingTransaction"; }
    void RequestDone() override;
    void RequestError(int code, const QString& text) override;
    void NoResponse() override;
    void CancelRequest() override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
};

// How the request ended, fixed before its transaction is closed so that the result can wait for
// the close.
enum class TTransactionOutcome : std::uint8_t { Done, Failed, Cancelled };

// Carries the result of the request across the end of the transaction. For a failure, code and
// text travel along; for Done and Cancelled the defaults 0 and an empty string suffice.
class TPSClosingTransaction : public TPortState {
public:
    TPSClosingTransaction(TPort& port, TTransactionOutcome outcome, int code = 0, QString text = {})
        : TPortState(port), FOutcome(outcome), FCode(code), FText(std::move(text))
    {
    }
    const char* Name() const override { return "TPSClosingTransaction"; }
    void TransactionEnded() override;
    void TransactionError(int code, const QString& text) override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void ReleaseLine() override;
    // Does not interrupt the close: it only changes the outcome to be used afterwards. A state
    // built with Failed and code 118 becomes Cancelled, while FCode keeps 118 and FText its text,
    // so read FOutcome before either of them.
    void CancelRequest() override { FOutcome = TTransactionOutcome::Cancelled; }

protected:
    TTransactionOutcome FOutcome;
    int FCode;
    QString FText;
};

// Starts out as Cancelled, so the inherited CancelRequest changes nothing. It also handles
// TransactionBegun, since a cancel can come before the answer to the begin.
class TPSCancellingTransaction : public TPSClosingTransaction {
public:
    explicit TPSCancellingTransaction(TPort& port) : TPSClosingTransaction(port, TTransactionOutcome::Cancelled) {}
    const char* Name() const override { return "TPSCancellingTransaction"; }
    void TransactionBegun() override;
    // Overridden as empty to switch off the release handling of TPSClosingTransaction.
    void ReleaseLine() override {}
};

class TPSQuittingTransaction : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSQuittingTransaction"; }
    void TransactionEnded() override;
    // An error while ending is treated as the end itself, so this state cannot get stuck on a
    // refused end.
    void TransactionError(int code, const QString& text) override { TransactionEnded(); }
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override { LinkClosed(); }
};

// An idle session. IsSessionOpen is true here and in the states derived from it, but not in the
// states that process a session request, which inherit false. It therefore means open and idle,
// not merely that a session exists.
class TPSSessionOpen : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSSessionOpen"; }
    bool CanProcessRequest() const override { return true; }
    bool IsSessionOpen() const override { return true; }
    bool CanTakeCallback() const override { return true; }
    void ProcessRequest(TRequest& request) override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void ReleaseLine() override;
};

class TPSProcessingSessionRequest : public TPSProcessingRequest {
public:
    using TPSProcessingRequest::TPSProcessingRequest;
    const char* Name() const override { return "TPSProcessingSessionRequest"; }
    void RequestDone() override;
    void RequestError(int code, const QString& text) override;
    void NoResponse() override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void CancelRequest() override;
};

// Only a successful begin differs from the single-request case; errors, link loss and cancel are
// handled by the parent.
class TPSBeginningTransactionSession : public TPSBeginningTransaction {
public:
    using TPSBeginningTransaction::TPSBeginningTransaction;
    const char* Name() const override { return "TPSBeginningTransactionSession"; }
    void TransactionBegun() override;
};

class TPSTransactionSessionOpen : public TPSSessionOpen {
public:
    using TPSSessionOpen::TPSSessionOpen;
    const char* Name() const override { return "TPSTransactionSessionOpen"; }
    void ProcessRequest(TRequest& request) override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void ReleaseLine() override;
};

class TPSProcessingTransactionSessionRequest : public TPSPerformingTransaction {
public:
    using TPSPerformingTransaction::TPSPerformingTransaction;
    const char* Name() const override { return "TPSProcessingTransactionSessionRequest"; }
    void RequestDone() override;
    void RequestError(int code, const QString& text) override;
    void NoResponse() override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void CancelRequest() override;

protected:
    // Where a finished or cancelled request returns to.
    virtual void BackToSession();
};

// Derives from the plain session request, not from TPSProcessingTransactionSessionRequest, so
// BackToSession is not available here and all six endings are overridden.
class TPSProcessingTransactionSessionWithSetRequest : public TPSProcessingSessionRequest {
public:
    using TPSProcessingSessionRequest::TPSProcessingSessionRequest;
    const char* Name() const override { return "TPSProcessingTransactionSessionWithSetRequest"; }
    void RequestDone() override;
    void RequestError(int code, const QString& text) override;
    void NoResponse() override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
    void CancelRequest() override;
};

// Only the start of a request differs from TPSTransactionSessionOpen; link loss and line release
// stay the same.
class TPSTransactionSessionWithSetOpen : public TPSTransactionSessionOpen {
public:
    using TPSTransactionSessionOpen::TPSTransactionSessionOpen;
    const char* Name() const override { return "TPSTransactionSessionWithSetOpen"; }
    void ProcessRequest(TRequest& request) override;
};

// Replaces what follows the end of the transaction or the loss of the link, but keeps the parent's
// ReleaseLine and CancelRequest, so a cancel still only changes FOutcome.
class TPSClosingTransactionSession : public TPSClosingTransaction {
public:
    using TPSClosingTransaction::TPSClosingTransaction;
    const char* Name() const override { return "TPSClosingTransactionSession"; }
    void TransactionEnded() override;
    void TransactionError(int code, const QString& text) override;
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override;
};

// The callback handshake and wait.

class TPSPromptingCallback : public TPSOpening {
public:
    using TPSOpening::TPSOpening;
    const char* Name() const override { return "TPSPromptingCallback"; }
    void LinkConnected() override;
    // Must be overridden because TPSOpening ignores a close, whereas here the link going down is
    // an event to act on. LinkFailed below leads to the same place.
    void LinkClosed() override;
    void LinkFailed(int code, const QString& text) override { LinkClosed(); }
};

// Still accepts a call and a cancel as TPSClosed does, but refuses requests until
// CallbackWaitOver. Both CanProcessRequest and ProcessRequest are overridden, so even an unchecked
// call cannot start one.
class TPSIdleAfterCallbackPrompt : public TPSClosed {
public:
    using TPSClosed::TPSClosed;
    const char* Name() const override { return "TPSIdleAfterCallbackPrompt"; }
    bool CanProcessRequest() const override { return false; }
    void ProcessRequest(TRequest& request) override {}
    void CallbackWaitOver() override;
};

class TPSAnsweringCallback : public TPortState {
public:
    using TPortState::TPortState;
    const char* Name() const override { return "TPSAnsweringCallback"; }
    void CallAnswered(ICommsSettings& settings, std::uint32_t sessionHandle, TSessionOpenedEvent onSessionOpened,
                      TSessionClosedEvent onSessionClosed) override;
    void CallLost() override;
};

class TPSOpeningForCallback : public TPortState {
public:
    TPSOpeningForCallback(TPort& port, TSessionOpenedEvent onSessionOpened)
        : TPortState(port), FOnSessionOpened(std::move(onSessionOpened))
    {
    }
    const char* Name() const override { return "TPSOpeningForCallback"; }
    void Setup(ICommsSettings& settings);
    void LinkConnected() override;
    void LinkClosed() override {}
    void LinkFailed(int code, const QString& text) override;
    void ReleaseLine() override;
    // With no plain close handled in this phase, a cancel takes the same way out as a line
    // release.
    void CancelRequest() override { ReleaseLine(); }

private:
    // Null after construction, since the constructor takes only the event. The class has no
    // destructor that frees it, so the settings are owned elsewhere.
    ICommsSettings* FSettings = nullptr;
    TCommProtocol FAnsweredProtocol = cpTarselP;
    TSessionOpenedEvent FOnSessionOpened;
};

}  // namespace ovd
