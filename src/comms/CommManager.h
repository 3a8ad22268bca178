#pragma once
// The single entry point of the comms stack: one comm server per line (port key), each with its
// request queue and port. It also chooses the protocol stack a port builds (by protocol) and the
// device-database transaction (by model) from a registration table that every stack fills in.

#include "comms/base/CommTimer.h"
#include "comms/Port.h"
#include "comms/tarsel/TarselLinkLayer.h"
#include "core/CommTypes.h"
#include "core/MonitorType.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace ovd {

class ICommsSettings;
class TCommServer;
class TConnection;
class TDevice;
class TProtocol;
class TRequest;
class TTransaction;

// A link layer and application layer class pair, with how to make each.
struct TProtocolStack {
    std::type_index LinkClass = typeid(void);
    std::type_index AppLayerClass = typeid(void);
    std::function<std::unique_ptr<TConnection>(const QString& portKey, const TDeviceFactory& devices)> CreateLink;
    std::function<std::unique_ptr<TProtocol>(TConnection& link)> CreateAppLayer;
};

struct TTransactionClass {
    std::type_index Class = typeid(void);
    std::function<std::unique_ptr<TTransaction>(TProtocol& appLayer, TConnection& link)> Create;
};

using TListenFailedEvent = std::function<void()>;
using TPortGrantedEvent = void (*)(void* data, TPort& port, const ICommsSettings& settings);
using TReleaseLineEvent = void (*)(void* data);
// The comms settings of an RPS by its id (the RPS list); null when there is no such RPS.
using TRpsSettingsLookup = std::function<const ICommsSettings*(int rpsId)>;

class TCommManager {
public:
    explicit TCommManager(TCommTimerFactory timers = CreateQtCommTimer);
    virtual ~TCommManager();
    TCommManager(const TCommManager&) = delete;
    TCommManager& operator=(const TCommManager&) = delete;

    // The table. A stack or model registered again replaces the earlier entry.
    template <class TLink, class TApp>
    void RegisterProtocolStack(TCommProtocol protocol,
                               std::function<std::unique_ptr<TLink>(const QString&, const TDeviceFactory&)> createLink,
                               std::function<std::unique_ptr<TApp>(TLink&)> createApp)
    {
        TProtocolStack stack;
        stack.LinkClass = typeid(TLink);
        stack.AppLayerClass = typeid(TApp);
        stack.CreateLink = [createLink](const QString& key, const TDeviceFactory& devices) {
            return std::unique_ptr<TConnection>(createLink(key, devices));
        };
        stack.CreateAppLayer = [createApp](TConnection& link) {
            return std::unique_ptr<TProtocol>(createApp(static_cast<TLink&>(link)));
        };
        FStacks[protocol] = std::move(stack);
    }
    template <class T>
    void RegisterTransaction(TMonitorType model,
                             std::function<std::unique_ptr<T>(TProtocol&, TConnection&)> create = nullptr)
    {
        TTransactionClass entry;
        entry.Class = typeid(T);
        if constexpr (std::is_constructible_v<T, TProtocol&, TConnection&>) {
            if (!create)
                create = [](TProtocol& a, TConnection& c) { return std::make_unique<T>(a, c); };
        }
        entry.Create = [create](TProtocol& a, TConnection& c) { return std::unique_ptr<TTransaction>(create(a, c)); };
        FTransactions[model] = std::move(entry);
    }
    const TProtocolStack* FindProtocolStack(TCommProtocol protocol) const;
    const TTransactionClass* GetTransactionClass(TMonitorType model) const;
    // How a link layer creates the device of a line; by default by the settings' link type.
    void SetDeviceFactory(TDeviceFactory factory) { FDeviceFactory = std::move(factory); }
    void SetRpsSettingsLookup(TRpsSettingsLookup lookup) { FRpsLookup = std::move(lookup); }

    std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request);
    bool CancelRequest(const ICommsSettings& settings, std::uint32_t requestId);
    bool IsConnectionRequestWaiting(const ICommsSettings& settings, bool includeBackground) const;
    // The timers of the manager's lines, which also time the recurring requests queued on them.
    const TCommTimerFactory& Timers() const { return FTimers; }

    // Makes a port's three layers fit the settings; an ECommException leaves all three empty.
    void OpenLayers(TPort& port, const ICommsSettings& settings, std::unique_ptr<TConnection>& connection,
                    std::unique_ptr<TTransaction>& transaction, std::unique_ptr<TProtocol>& appLayer);
    // Replaces the transaction when it is not of the model's class; True when it did.
    bool ReplaceTransaction(TMonitorType model, TProtocol& appLayer, TConnection& connection,
                            std::unique_ptr<TTransaction>& transaction) const;
    // The connection's modem device, created when it has none; empty for a line without a modem.
    std::shared_ptr<TDevice> CallbackDeviceOf(TConnection& connection, const ICommsSettings& settings) const;

    void StartCallbackListening(ICommsSettings& settings, TListenFailedEvent onListenFailed,
                                TSessionClosedEvent onSessionClosed, TSessionOpenedEvent onSessionOpened);
    void StopCallbackListening(const ICommsSettings& settings);
    bool CallbackArrived(const ICommsSettings& settings);

    // The hooks of a line arbiter: the line is granted at once and never taken back.
    virtual void RequestPort(TPort& port, const ICommsSettings& settings, TPortGrantedEvent onGranted, void* data,
                             std::uint8_t priority);
    virtual void PortReleased(TPort& port) {}
    virtual void PortIdle(TPort& port, TReleaseLineEvent releaseCallback, void* data) {}
    virtual void PortRequestCancelled(TPort& port) {}
    virtual void PortDestroyed(TPort& port) {}

    TCommServer* FindServer(const QString& portKey) const;
    int ServerCount() const { return static_cast<int>(FServers.size()); }

private:
    TCommServer& ServerOf(const QString& portKey);
    // On a shared TCP slot a socket bound to another host must not be reused.
    bool IsSameLine(const ICommsSettings& settings, const TConnection* connection) const;
    std::shared_ptr<TDevice> CreateDevice(const TConnectionSettings& settings) const;

    TCommTimerFactory FTimers;
    TDeviceFactory FDeviceFactory;
    TRpsSettingsLookup FRpsLookup;
    std::map<TCommProtocol, TProtocolStack> FStacks;
    std::map<TMonitorType, TTransactionClass> FTransactions;
    // In order of creation; keys compared without regard to case.
    std::vector<std::unique_ptr<TCommServer>> FServers;
    // The same servers by case-folded key: every request looks up its line.
    QHash<QString, TCommServer*> FServerIndex;
    // The same servers by the keys as callers spelled them, so that a line's key is folded once.
    mutable QHash<QString, TCommServer*> FServerBySpelling;
    bool FDestroying = false;
};

TCommManager& GetCommManager();
// Frees the single instance (finalisation, tests).
void ResetCommManager();
// Makes the single instance with these timers (tests); frees any earlier one.
TCommManager& CreateCommManager(TCommTimerFactory timers);
// Runs while the single instance is still whole, just before it is freed: what waits for an answer
// to the requests it holds gets none afterwards.
void SetCommManagerEndHandler(std::function<void()> handler);

// Registers the stacks and transactions of this library: Tarsel, RCP and the transaction models.
void RegisterBuiltInStacks(TCommManager& manager);

}  // namespace ovd
