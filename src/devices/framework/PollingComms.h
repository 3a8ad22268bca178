#pragma once
// What the polling engine asks of the comms layer, and the comms policies it shares: the session
// request its connecting states queue, which failures raise the comms-lost alarm and which words
// the user sees for them. The comm manager and the timers come in through TPollingServices, so
// that tests drive both.

#include "comms/base/CommTimer.h"
#include "comms/base/Request.h"

#include <QString>
#include <functional>
#include <cstdint>
#include <memory>

namespace ovd {

class ICommsSettings;
class TRps;

class IPollingComms {
public:
    virtual ~IPollingComms() = default;
    // Answers the request's id.
    virtual std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request) = 0;
    virtual void CancelRequest(const ICommsSettings& settings, std::uint32_t requestId) = 0;
    // Another session-opening request (or, when asked, a background one) waits for the line.
    virtual bool IsConnectionRequestWaiting(const ICommsSettings& settings, bool includeBackground) const = 0;
    // The timers that pace the recurring requests queued here.
    virtual TCommTimerFactory RequestTimers() const { return CreateQtCommTimer; }
};

struct TPollingServices {
    IPollingComms* Comms = nullptr;
    TCommTimerFactory Timers;
};

// The comm manager's single instance and the program's Qt timers.
TPollingServices DefaultPollingServices();

// Priorities of the session requests.
constexpr std::uint8_t kPriorityBackground = 0;
constexpr std::uint8_t kPriorityEnabling = 1;
constexpr std::uint8_t kPriorityUser = 2;
// A connection that the device made.
constexpr std::uint8_t kPriorityDevice = 3;

// What a connector tells its coordinator of its state, with a text.
enum TConnectorStatus : std::uint8_t { csNone, csError, csWaiting, csConnecting };

// Lets a callback that outlives its object (a request's, a timer's) find out that it is gone.
class TLifeToken {
public:
    TLifeToken() = default;
    TLifeToken(const TLifeToken&) = delete;
    TLifeToken& operator=(const TLifeToken&) = delete;
    std::weak_ptr<int> Watch() const { return FAlive; }

private:
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// A session-opening request; it starts a device-database transaction session when the device
// asks for one.
std::unique_ptr<TSessionCommandRequest> CreateSessionRequest(const TRps& rps, const ICommsSettings& settings,
                                                             std::uint8_t priority);

// The request a connector's connecting state has queued, with the events the comm manager raises.
struct TConnectorRequest {
    std::uint32_t RequestId = 0;
    bool Outstanding = false;
    bool ConnectingShown = false;

    struct TEvents {
        std::function<void()> Opened;
        std::function<void(TRequestState state)> Progress;
        std::function<void(int code, const QString& text)> Failed;
        // The session, once open, ended with an error.
        std::function<void(const QString& text)> SessionClosed;
    };
    void Queue(const TPollingServices& services, const TRps& rps, const ICommsSettings& settings, std::uint8_t priority,
               bool background, TEvents events);
    // Withdraws the request when it is still outstanding.
    void Cancel(const TPollingServices& services, const ICommsSettings& settings);
};

// A recurring data request queued on the comms of a device's settings; its one-off requests go
// through the same comms. The request is withdrawn by Stop and when this object goes. The events
// run while the request lives; a handler may Stop it.
class TRecurringPoll : private IRequestQueuer {
public:
    TRecurringPoll() = default;
    ~TRecurringPoll();
    TRecurringPoll(const TRecurringPoll&) = delete;
    TRecurringPoll& operator=(const TRecurringPoll&) = delete;

    // A running one is stopped first. The objects must outlive the request.
    void Start(const TPollingServices& services, const ICommsSettings& settings, std::uint8_t priority, bool isGet,
               const TMibObjectList& objects, int intervalMs, std::function<void()> complete,
               std::function<void(const QString& text)> error);
    void Stop();
    bool Running() const { return FComms != nullptr; }

private:
    void QueueRequest(std::unique_ptr<TRequest> request) override;
    void CancelRequest(std::uint32_t requestId) override;

    IPollingComms* FComms = nullptr;
    const ICommsSettings* FSettings = nullptr;
    std::uint32_t FRequestId = 0;
};

// [Polling] "Registration Retry Interval(sec)" in milliseconds: the wait after lost communication.
int RegistrationRetryIntervalMs();

// Error codes the comms-failure policy knows by number.
constexpr int kCodeDatabaseInUseElsewhere = 125;
constexpr int kCodeDatabaseInUseAtPanel = 126;
constexpr int kCodeConnectionRefused = 10061;

// Raises the device's comms-lost alarm, except for a device database in use elsewhere and, when so
// configured, a refused connection.
void ReportCommsFailure(TRps& rps, int code, const QString& text);
// The user's words for a failed connection: a refused one says whether the settings have worked.
QString FormatConnectionError(TRps& rps, int code, const QString& text);

}  // namespace ovd
