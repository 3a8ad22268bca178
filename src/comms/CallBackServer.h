#pragma once
// Keeps one modem listening for devices that call in, finds out who called (Tarsel slave type and
// serial number, or the Lisko identity), and hands the answered line to the registered RPS with
// that model and serial number, or to its request that waited for exactly this call. The device
// framework and the windows sit above this library: they register what the server needs of them
// in GetCallBackServices().

#include "comms/Port.h"
#include "comms/base/CommTimer.h"
#include "core/MonitorType.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovd {

class ICommsSettings;
class TCallBackServerState;
class TMibSpecCatalogue;
class TRequest;

// A registered RPS found by model and serial number.
struct TCallbackRps {
    const ICommsSettings* Settings = nullptr;
    // "site\name", for the trace.
    QString Location;
    // The RPS polls over the answered line; it keeps the settings as long as it uses them.
    std::function<void(std::shared_ptr<ICommsSettings> settings)> ConnectUsing;
};

// What the device framework provides.
class ICallbackRegistry {
public:
    virtual ~ICallbackRegistry() = default;
    // Settings of a callback modem: the model's defaults for Fyrna, that RPS id, link type TAPI
    // modem, the modem's name, port "0", address "0", protocol Tarsel-P, no phone number.
    virtual std::shared_ptr<ICommsSettings> CreateCallbackSettings(const QString& modemName, int rpsId) = 0;
    virtual std::optional<TCallbackRps> FindRegisteredRps(TMonitorType monitorType, const QString& serialNumber) = 0;
};

// The comm manager's calls the server makes; tests record them.
class ICallbackComms {
public:
    virtual ~ICallbackComms() = default;
    virtual std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request) = 0;
    virtual void CancelRequest(const ICommsSettings& settings, std::uint32_t requestId) = 0;
    virtual void StartCallbackListening(ICommsSettings& settings, std::function<void()> onSetupFailed,
                                        TSessionClosedEvent onSessionClosed, TSessionOpenedEvent onSessionOpened) = 0;
    virtual void StopCallbackListening(const ICommsSettings& settings) = 0;
    virtual bool CallbackArrived(const ICommsSettings& settings) = 0;
};

// The warning window shown while the modem cannot listen.
class IRetryCallbackWindow {
public:
    virtual ~IRetryCallbackWindow() = default;
    // Shows the window (modally, in the program); onClosed runs when it has closed, which may be
    // before Show returns.
    virtual void Show(const QString& modemName, std::function<void()> onClosed) = 0;
    // Closes the window with the result OK.
    virtual void Close() = 0;
};

struct TCallBackServices {
    // Null: the comm manager.
    ICallbackComms* Comms = nullptr;
    ICallbackRegistry* Registry = nullptr;
    std::function<std::unique_ptr<IRetryCallbackWindow>()> RetryWindows;
    // Empty: Qt timers.
    TCommTimerFactory Timers;
    // Null: the shared catalogue.
    TMibSpecCatalogue* Catalogue = nullptr;
    // Empty: the debug log.
    std::function<void(const QString& line)> Trace;
};

TCallBackServices& GetCallBackServices();

class TCallBackServer {
public:
    // Starts listening; raises what the comm manager raises (such as code 134, no such modem).
    TCallBackServer(const QString& modemName, int rpsId);
    ~TCallBackServer();
    TCallBackServer(const TCallBackServer&) = delete;
    TCallBackServer& operator=(const TCallBackServer&) = delete;

    void Stop();

    // The handlers given to the comm manager and to requests.
    void SessionOpened(std::uint32_t sessionHandle);
    void SessionError(const QString& text);
    void SetupFailed();
    void ResponseOK();
    void DataError(const QString& text);
    void Retry();

    void SetMonitorType(TMonitorType monitorType);
    ICommsSettings& CurrentSettings() const;
    void UseAlternativeSettings(const ICommsSettings& settings);
    void ClearAlternativeSettings() { FAltSettings = nullptr; }
    void ShowRetryForm();
    void CloseRetryForm();
    bool RetryFormShown() const { return FRetryShown; }

    void ChangeState(std::unique_ptr<TCallBackServerState> next);
    TCallBackServerState& State() const { return *FState; }
    QString StateName() const;

    const std::shared_ptr<ICommsSettings>& Settings() const { return FSettings; }
    ICallbackComms& Comms() const;
    ICallbackRegistry& Registry() const;
    TMibSpecCatalogue& Catalogue() const;
    std::unique_ptr<ICommTimer> CreateTimer() const;
    void Trace(const QString& line) const;
    // Handlers that do nothing once the server is gone.
    std::function<void()> Guarded(void (TCallBackServer::*handler)());
    std::function<void(const QString&)> Guarded(void (TCallBackServer::*handler)(const QString&));
    std::function<void(std::uint32_t)> Guarded(void (TCallBackServer::*handler)(std::uint32_t));

    TMonitorType MonitorType = TMonitorType::Fyrna;
    std::uint32_t SessionHandle = 0;
    int ConfigVersion = 0;
    QString SerialNumber;
    const QString ModemName;

private:
    template <class F>
    void Dispatch(F&& f);
    void ShowRetryFormNow();
    std::unique_ptr<IRetryCallbackWindow> FRetryForm;
    bool FRetryShown = false;
    bool FRetryPosted = false;

    std::shared_ptr<ICommsSettings> FSettings;
    const ICommsSettings* FAltSettings = nullptr;
    std::unique_ptr<TCallBackServerState> FState;
    // States that asked for a change, freed once the event that ran them has returned.
    std::vector<std::unique_ptr<TCallBackServerState>> FRetired;
    int FDepth = 0;
    std::shared_ptr<TCallBackServer*> FAlive;
    QObject FWindow;
};

}  // namespace ovd
