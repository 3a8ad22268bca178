/*
 * Lets a test drive a callback server by hand and read back what it asked for. CallBackWorld puts
 * its recorders into the shared services before each test. Requests then wait in the comm recorder
 * until the test ends them with Complete or Fail, and session events are raised by calling the
 * stored callbacks. The registry and the retry window log their calls in the same way. The
 * services hold addresses of the fixture's members, so they are cleared in TearDown before those
 * members die.
 */
#pragma once
// What the callback-server tests share: a comm manager stand-in that keeps the requests and the
// listening calls, a device list of RPSs found by model and serial number, a retry window that
// records, hand-fired timers and the interface catalogue over the shipped interface files.

#include "comms/CallBackServer.h"
#include "comms/ManualTimers.h"
#include "comms/PortWorld.h"
#include "comms/base/CommException.h"
#include "comms/base/Request.h"
#include "core/UserMessageRecorder.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <map>

namespace ovd::test {

class TCallbackCommsRecorder : public ICallbackComms {
public:
    std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request) override
    {
        // The id is read before the move below, which leaves the pointer empty. The settings are
        // kept by address and must outlive any use of SettingsOf.
        const std::uint32_t id = request->RequestId();
        SettingsOf[id] = &settings;
        Queued.push_back(id);
        Requests[id] = std::move(request);
        return id;
    }
    void CancelRequest(const ICommsSettings&, std::uint32_t requestId) override
    {
        // Neither OnComplete nor an error is raised. The id stays in Queued, so after the newest
        // request is cancelled Last() gives null rather than an older one.
        Cancelled.push_back(requestId);
        Requests.erase(requestId);
    }
    void StartCallbackListening(ICommsSettings& settings, std::function<void()> onSetupFailed,
                                TSessionClosedEvent onSessionClosed, TSessionOpenedEvent onSessionOpened) override
    {
        // Counted before the throw, so a refused attempt shows in Listens too, while ListeningOn
        // and the callbacks keep their former values.
        ++Listens;
        if (FailListening)
            throw ECommException(QStringLiteral("Modem not installed (134)"));
        ListeningOn = &settings;
        OnSetupFailed = std::move(onSetupFailed);
        OnSessionClosed = std::move(onSessionClosed);
        OnSessionOpened = std::move(onSessionOpened);
    }
    void StopCallbackListening(const ICommsSettings&) override { ++Stops; }
    bool CallbackArrived(const ICommsSettings&) override { return Waiting; }

    template <class R = TRequest>
    R* Last()
    {
        // Null when nothing was queued, when the newest request has ended or been cancelled, or
        // when it is not an R.
        return Queued.empty() || !Requests.count(Queued.back()) ? nullptr
                                                                  : dynamic_cast<R*>(Requests[Queued.back()].get());
    }
    // Ends the newest request; the comm layer frees a request before its end event.
    void Complete(const QString& value = {})
    {
        auto request = Take();
        // A null string, the default, leaves the object as it was; an empty but non-null one is
        // written. The value goes in before OnComplete, so the handler can read it.
        if (auto* data = dynamic_cast<TDataRequest*>(request.get()); data && !value.isNull())
            data->Objects().GetMibObject(0)->SetValueAsString(value);
        if (request->OnComplete)
            request->OnComplete();
    }
    void Fail(const QString& text)
    {
        auto request = Take();
        request->DoError(1, text);
    }

    std::map<std::uint32_t, std::unique_ptr<TRequest>> Requests;
    std::map<std::uint32_t, const ICommsSettings*> SettingsOf;
    std::vector<std::uint32_t> Queued;
    std::vector<std::uint32_t> Cancelled;
    int Listens = 0;
    int Stops = 0;
    bool FailListening = false;
    bool Waiting = false;
    ICommsSettings* ListeningOn = nullptr;
    std::function<void()> OnSetupFailed;
    TSessionClosedEvent OnSessionClosed;
    TSessionOpenedEvent OnSessionOpened;

private:
    std::unique_ptr<TRequest> Take()
    {
        // Something must have been queued. Ids are not removed from Queued: with 1 and 2 queued
        // and 2 ended, a second call throws from at() instead of ending 1.
        const std::uint32_t id = Queued.back();
        auto request = std::move(Requests.at(id));
        Requests.erase(id);
        return request;
    }
};

class TCallbackRegistryRecorder : public ICallbackRegistry {
public:
    std::shared_ptr<ICommsSettings> CreateCallbackSettings(const QString& modemName, int rpsId) override
    {
        if (modemName == QLatin1String("Broken"))
            throw ECommException(QStringLiteral("No such modem"));
        auto settings = std::make_shared<TTestSettings>(rpsId, QStringLiteral("TAPI:") + modemName, ltTapiModem);
        settings->Address = QStringLiteral("0");
        // The list and the caller share one object, so a test sees what is later changed in it.
        Made.push_back(settings);
        return settings;
    }
    std::optional<TCallbackRps> FindRegisteredRps(TMonitorType model, const QString& serial) override
    {
        // Logged before the match, so failed look-ups show as well. Only the serial decides the
        // result; the model is just recorded.
        Asked.push_back(MonitorTypeEnumName(model) + QLatin1Char('/') + serial);
        if (serial != KnownSerial)
            return std::nullopt;
        TCallbackRps rps;
        rps.Settings = &RpsSettings;
        rps.Location = QStringLiteral("Site\\Rps");
        rps.ConnectUsing = [this](std::shared_ptr<ICommsSettings> settings) { Connected.push_back(settings); };
        return rps;
    }

    QString KnownSerial = QStringLiteral("SN-1");
    TTestSettings RpsSettings{7, QStringLiteral("TAPI:Modem A"), ltTapiModem};
    std::vector<std::shared_ptr<TTestSettings>> Made;
    QStringList Asked;
    std::vector<std::shared_ptr<ICommsSettings>> Connected;
};

// Kept apart from the window so that the events can still be read, and OnClosed still called, once
// the window is destroyed.
struct TRetryWindowLog {
    QStringList Events;
    std::function<void()> OnClosed;
};

class TRetryWindowRecorder : public IRetryCallbackWindow {
public:
    explicit TRetryWindowRecorder(TRetryWindowLog& log) : FLog(log) {}
    void Show(const QString& modemName, std::function<void()> onClosed) override
    {
        FLog.Events << QStringLiteral("Show ") + modemName;
        FLog.OnClosed = std::move(onClosed);
    }
    void Close() override
    {
        FLog.Events << QStringLiteral("Close");
        // The callback is taken out before it runs, so a Close from inside it, or a second Close,
        // is logged but does not call it again.
        if (auto closed = std::exchange(FLog.OnClosed, nullptr))
            closed();
    }

private:
    TRetryWindowLog& FLog;
};

class CallBackWorld : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig({});
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        TCallBackServices& services = GetCallBackServices();
        services.Comms = &Comms;
        services.Registry = &Registry;
        services.Timers = Timers.Factory();
        services.Catalogue = &Catalogue;
        services.RetryWindows = [this] { return std::make_unique<TRetryWindowRecorder>(Window); };
        services.Trace = [this](const QString& line) { TraceLines << line; };
    }
    void TearDown() override
    {
        // Drops the member addresses and the lambdas that capture this fixture, which would
        // otherwise dangle into the next test.
        GetCallBackServices() = {};
        TempConfigDir::TearDown();
    }

    TCallbackCommsRecorder Comms;
    TCallbackRegistryRecorder Registry;
    TManualTimers Timers;
    TMibSpecCatalogue Catalogue{FixturesPath("link-interfaces/")};
    TRetryWindowLog Window;
    QStringList TraceLines;
    TUserMessageRecorder Messages;
};

}  // namespace ovd::test
