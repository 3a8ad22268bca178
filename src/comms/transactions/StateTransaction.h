#pragma once
// What the device-database transactions that are state machines share: one request at a time with
// the application layer, whose end events go to the current state, and the session's outcome
// (OnBegun, OnEnded, OnError). The outcome is raised only once the outermost event has settled,
// because its handler may start the next session on this transaction or free it.

#include "comms/base/CommException.h"
#include "comms/devices/Connection.h"
#include "comms/base/Protocol.h"
#include "comms/base/StateMachine.h"
#include "comms/base/Transaction.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"

#include <functional>
#include <optional>
#include <utility>

namespace ovd {

// The comms table's text of a code.
inline QString CommCodeText(int code)
{
    QString s;
    ECommCodedException::GetErrorText(code, QStringLiteral("Unknown Error"), s);
    return s;
}

// The integer an object holds; none when it holds no value (a reply that never filled it).
inline std::optional<int> HeldInteger(const TMibObject& object)
{
    if (!object.GetValueIsSet())
        return std::nullopt;
    return object.GetIntegerValue();
}

// TState: the family's state base, with Enter, ResponseOK, ResponseError(code, text) and NoResponse.
template <class TState>
class TStateTransaction : public TTransaction {
public:
    using TTransaction::TTransaction;
    // A request still out would answer into a freed transaction.
    ~TStateTransaction() override
    {
        if (FRequestPending) {
            TProtocol& appLayer = AppLayer();
            appLayer.Cancel();
            appLayer.OnComplete = nullptr;
            appLayer.OnError = nullptr;
            appLayer.OnNoResponse = nullptr;
        }
    }

    TState& State() const { return FMachine.Current(); }
    bool RequestPending() const { return FRequestPending; }
    const QString& Address() const { return FAddress; }

    // Makes a new state current and runs its entry; the old state lives until the event is over.
    template <class TNext, class... Args>
    TNext& ChangeTo(Args&&... args)
    {
        TNext& next = FMachine.template ChangeTo<TNext>(std::forward<Args>(args)...);
        next.Enter();
        return next;
    }

    // Runs one event on the current state, then raises the outcome it left.
    template <class F>
    void Run(F&& event)
    {
        struct TDepthGuard {
            int& Depth;
            explicit TDepthGuard(int& depth) : Depth(depth) { ++Depth; }
            ~TDepthGuard() { --Depth; }
        };
        {
            TDepthGuard guard(FDepth);
            if (FDepth == 1)
                FOutcome = nullptr;
            FMachine.Dispatch(std::forward<F>(event));
        }
        if (FDepth == 0 && FOutcome) {
            // Nothing of this object is touched once the handler runs.
            const std::function<void()> outcome = std::exchange(FOutcome, nullptr);
            outcome();
        }
    }

    void Read(TMibObject& object) { Send(object, true); }
    void Write(TMibObject& object) { Send(object, false); }
    void CancelRequest()
    {
        if (FRequestPending) {
            FRequestPending = false;
            AppLayer().Cancel();
        }
    }

    void RaiseBegun() { Raise(OnBegun); }
    void RaiseEnded() { Raise(OnEnded); }
    void RaiseError(int code, const QString& text)
    {
        FOutcome = [handler = OnError, code, text] {
            if (handler)
                handler(code, text);
        };
    }

protected:
    void KeepAddress(const QString& address) { FAddress = address; }

private:
    void Raise(const std::function<void()>& event)
    {
        FOutcome = [handler = event] {
            if (handler)
                handler();
        };
    }

    // The application layer's end events, routed to this transaction. Named types, so that a
    // routing already in place is kept: the next request is often sent from inside the handler
    // of the last one's answer, which must not be replaced while it runs.
    struct TCompleteRoute {
        TStateTransaction* Transaction;
        void operator()() const
        {
            Transaction->Answered([](TState& s) { s.ResponseOK(); });
        }
    };
    struct TErrorRoute {
        TStateTransaction* Transaction;
        void operator()(int code, const QString& text) const
        {
            Transaction->Answered([&](TState& s) { s.ResponseError(code, text); });
        }
    };
    struct TNoResponseRoute {
        TStateTransaction* Transaction;
        void operator()() const
        {
            Transaction->Answered([](TState& s) { s.NoResponse(); });
        }
    };

    template <class TRoute, class THandler>
    void RouteTo(THandler& handler)
    {
        const TRoute* current = handler.template target<TRoute>();
        if (!current || current->Transaction != this)
            handler = TRoute{this};
    }

    void Send(TMibObject& object, bool isGet)
    {
        TProtocol& appLayer = AppLayer();
        RouteTo<TCompleteRoute>(appLayer.OnComplete);
        RouteTo<TErrorRoute>(appLayer.OnError);
        RouteTo<TNoResponseRoute>(appLayer.OnNoResponse);
        FRequest.Clear();
        FRequest.Add(&object);
        FRequestPending = true;
        if (isGet)
            appLayer.Get(FAddress, FRequest);
        else
            appLayer.Set(FAddress, FRequest);
    }

    template <class F>
    void Answered(F&& event)
    {
        FRequestPending = false;
        Run(std::forward<F>(event));
    }

    TStateMachine<TState> FMachine;
    TMibObjectList FRequest;
    QString FAddress;
    bool FRequestPending = false;
    std::function<void()> FOutcome;
    int FDepth = 0;
};

}  // namespace ovd
