#pragma once
// What the polling-engine tests share: a comm manager stand-in that keeps every queued request so
// the test can raise its events, timers the test fires, and a device whose ages, registration and
// comms-lost reports the test sets and reads.

#include "devices/framework/TestModels.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/PollingComms.h"
#include "polling/Trace.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace ovd::test {

class TRecordingComms : public IPollingComms {
public:
    std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request) override
    {
        const std::uint32_t id = request->RequestId();
        SettingsOf[id] = &settings;
        // The port keeps a session's end handler while the session is open.
        if (auto* command = dynamic_cast<TSessionCommandRequest*>(request.get()); command && command->OnSessionClosed)
            SessionEnds[command->StartsSession() ? id : command->SessionHandle] = command->OnSessionClosed;
        Queued.push_back(id);
        Requests[id] = std::move(request);
        return id;
    }
    void CancelRequest(const ICommsSettings&, std::uint32_t requestId) override
    {
        Cancelled.push_back(requestId);
        Requests.erase(requestId);
    }
    bool IsConnectionRequestWaiting(const ICommsSettings&, bool includeBackground) const override
    {
        return Waiting || (includeBackground && BackgroundWaiting);
    }

    // The newest request still held, as its class.
    template <class R = TRequest>
    R* Last()
    {
        for (auto it = Queued.rbegin(); it != Queued.rend(); ++it) {
            if (Requests.count(*it))
                return dynamic_cast<R*>(Requests[*it].get());
        }
        return nullptr;
    }
    std::uint32_t LastId() { return Last() ? Last()->RequestId() : 0; }
    // Ends the newest request; the comm layer frees a request before its end event.
    void Complete()
    {
        auto request = Take();
        if (request->OnComplete)
            request->OnComplete();
    }
    void Fail(int code, const QString& text)
    {
        auto request = Take();
        request->DoError(code, text);
    }
    void Progress(TRequestState state)
    {
        TRequest* r = Last();
        r->State = state;
        if (r->OnProgress)
            r->OnProgress(0, 1, state);
    }
    // A read: the objects get the value first.
    void CompleteRead(int value)
    {
        for (int i = 0; i < Last<TDataRequest>()->Objects().Count(); ++i)
            Last<TDataRequest>()->Objects().GetMibObject(i)->SetIntegerValue(value);
        Complete();
    }

    // The line of an open session dropped: its requests go without an event.
    void EndSession(std::uint32_t session, const QString& text)
    {
        std::erase_if(Requests, [session](const auto& entry) {
            const auto* data = dynamic_cast<const TSessionDataRequest*>(entry.second.get());
            return data && data->SessionHandle == session;
        });
        SessionEnds.at(session)(text);
    }

    std::map<std::uint32_t, std::unique_ptr<TRequest>> Requests;
    std::map<std::uint32_t, std::function<void(const QString&)>> SessionEnds;
    std::map<std::uint32_t, const ICommsSettings*> SettingsOf;
    std::vector<std::uint32_t> Queued;
    std::vector<std::uint32_t> Cancelled;
    // Another session-opening request waits for the line; a background request waits.
    bool Waiting = false;
    bool BackgroundWaiting = false;

private:
    std::unique_ptr<TRequest> Take()
    {
        const std::uint32_t id = LastId();
        auto request = std::move(Requests[id]);
        Requests.erase(id);
        return request;
    }
};

class TTestTimer : public ICommTimer {
public:
    explicit TTestTimer(std::vector<TTestTimer*>& live) : FLive(live) { FLive.push_back(this); }
    ~TTestTimer() override { FLive.erase(std::find(FLive.begin(), FLive.end(), this)); }
    void Start(int intervalMs) override
    {
        Interval = intervalMs;
        Active = true;
    }
    void Stop() override { Active = false; }
    bool IsActive() const override { return Active; }
    void SetCoarse(bool coarse) override { Coarse = coarse; }
    int Interval = 0;
    bool Active = false;
    bool Coarse = false;

private:
    std::vector<TTestTimer*>& FLive;
};

class TTestTimers {
public:
    TCommTimerFactory Factory()
    {
        return [this] { return std::make_unique<TTestTimer>(FLive); };
    }
    // The running timers' intervals.
    std::vector<int> Running() const { return OfRunning(&TTestTimer::Interval); }
    // Whether each running timer is coarse, in the order of Running().
    std::vector<bool> RunningCoarse() const { return OfRunning(&TTestTimer::Coarse); }
    // The last running timer's interval within (fromMs, toMs], 0 when none: the data timer of a
    // device whose interval has partly run, say.
    int RunningWithin(int fromMs, int toMs) const
    {
        int found = 0;
        for (int ms : Running()) {
            if (ms > fromMs && ms <= toMs)
                found = ms;
        }
        return found;
    }
    // Fires the one running timer (of that interval, when given); false when none runs.
    bool Fire(int intervalMs = -1)
    {
        for (TTestTimer* t : FLive) {
            if (t->Active && (intervalMs < 0 || t->Interval == intervalMs)) {
                t->Active = false;
                t->OnTimer();
                return true;
            }
        }
        return false;
    }
    // Fires once each timer of that interval that runs now (one that restarts itself is not fired
    // again); answers how many fired.
    int FireEach(int intervalMs)
    {
        std::vector<TTestTimer*> due;
        for (TTestTimer* t : FLive) {
            if (t->Active && t->Interval == intervalMs)
                due.push_back(t);
        }
        int fired = 0;
        for (TTestTimer* t : due) {
            // An earlier one's handler may have stopped or freed it.
            if (std::find(FLive.begin(), FLive.end(), t) == FLive.end() || !t->Active)
                continue;
            t->Active = false;
            t->OnTimer();
            ++fired;
        }
        return fired;
    }

private:
    template <class T>
    std::vector<T> OfRunning(T TTestTimer::*field) const
    {
        std::vector<T> result;
        for (const TTestTimer* t : FLive) {
            if (t->Active)
                result.push_back(t->*field);
        }
        return result;
    }
    std::vector<TTestTimer*> FLive;
};

// Records every slot the enabling calls; Refuse makes the named one refuse the device.
class TEnablingManager : public TStubPollingManager {
public:
    explicit TEnablingManager(QStringList& log) : Log(log) {}
    void EnablingComplete() override { Call("EnablingComplete"); }
    void PollingStopped() override { Call("PollingStopped"); }
    void MibVersionsPolled() override { Call("MibVersionsPolled"); }
    void SerialNumberPolled() override { Call("SerialNumberPolled"); }
    void CheckCommsEnabled() override { Call("CheckCommsEnabled"); }
    void AlarmStatePolled() override { Call("AlarmStatePolled"); }

    QString Refuse;
    QString RefusalText;

private:
    void Call(const QString& slot)
    {
        Log << slot;
        if (slot == Refuse)
            throw EDontLikeThoseMibObjects(RefusalText);
    }
    QStringList& Log;
};

class TPollRps : public TTestRps {
public:
    TPollRps(TMonitorType model = TMonitorType::Abrin)
    {
        RpsId = 5;
        Identity = CreateRpsIdentity(model);
        CommsSettings = std::make_unique<TCommsSettings>(model, RpsId);
        PollingManager = std::make_unique<TEnablingManager>(Log);
    }
    double GetAlarmDataAge() override { return AlarmAge; }
    double GetRealTimeDataAge() override { return RealTimeAge; }
    void CommsFailed(const QString& reason) override { Log << "CommsFailed " + reason; }
    void CommsRestored() override { Log << "CommsRestored"; }
    bool UsesTransactionSession() const override { return Transactions; }
    TEnablingManager& Manager() { return static_cast<TEnablingManager&>(*PollingManager); }

    QStringList Log;
    double AlarmAge = -1;
    double RealTimeAge = -1;
    bool Transactions = false;
};

class TRecordingTrace : public ITraceSink {
public:
    TRecordingTrace() : FPrevious(SetTraceSink(this)) {}
    ~TRecordingTrace() override { SetTraceSink(FPrevious); }
    void TraceLine(const QString& category, const QString& line) override { Lines << category + ": " + line; }
    QStringList Lines;

private:
    ITraceSink* FPrevious;
};

constexpr double kSecondsPerDay = 86400;
// The default "Registration Retry Interval(sec)".
constexpr int kRetryMs = 60000;

class PollingWorld : public FrameworkFixture {
public:
    TPollingServices Services() { return {.Comms = &Comms, .Timers = Timers.Factory()}; }

    TRecordingComms Comms;
    TTestTimers Timers;
};

}  // namespace ovd::test
