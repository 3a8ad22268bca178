#include "comms/CommManager.h"

#include "comms/base/CommException.h"
#include "comms/CommServer.h"
#include "comms/devices/Connection.h"
#include "comms/devices/DirectDevice.h"
#include "comms/base/ICommsSettings.h"
#include "comms/base/Protocol.h"
#include "comms/base/Request.h"
#include "comms/devices/TapiDevice.h"
#include "comms/lisko/LiskoConnection.h"
#include "comms/base/Transaction.h"
#include "comms/devices/WinsockDevice.h"
#include "core/AppConfig.h"
#include "core/Translations.h"

#include <QThread>

namespace ovd {

namespace {

std::unique_ptr<TCommManager>& Instance()
{
    static std::unique_ptr<TCommManager> instance;
    return instance;
}

std::function<void()>& EndHandler()
{
    static std::function<void()> handler;
    return handler;
}

void FreeInstance()
{
    if (EndHandler())
        EndHandler()();
    Instance().reset();
    // Outside the event loop (the program's end) a log-off still under way can never finish: none
    // outlives the manager, nor the timers it was made with. Inside it they finish on their own.
    if (QThread::currentThread()->loopLevel() == 0)
        TLiskoConnection::EndPendingLogOffs();
}

template <class T>
bool IsExactly(const T* object, std::type_index type)
{
    return object && std::type_index(typeid(*object)) == type;
}

}  // namespace

TCommManager& GetCommManager()
{
    if (!Instance())
        Instance() = std::make_unique<TCommManager>();
    return *Instance();
}

void ResetCommManager()
{
    FreeInstance();
}

void SetCommManagerEndHandler(std::function<void()> handler)
{
    EndHandler() = std::move(handler);
}

TCommManager& CreateCommManager(TCommTimerFactory timers)
{
    FreeInstance();
    Instance() = std::make_unique<TCommManager>(std::move(timers));
    return *Instance();
}

TCommManager::TCommManager(TCommTimerFactory timers) : FTimers(std::move(timers))
{
    RegisterBuiltInStacks(*this);
}

TCommManager::~TCommManager()
{
    FDestroying = true;
    for (auto& server : FServers) {
        FServerIndex.remove(server->PortKey().toCaseFolded());
        FServerBySpelling.removeIf([&server](const auto& it) { return it.value() == server.get(); });
        server.reset();
    }
    FServers.clear();
}

const TProtocolStack* TCommManager::FindProtocolStack(TCommProtocol protocol) const
{
    const auto it = FStacks.find(protocol);
    return it == FStacks.end() ? nullptr : &it->second;
}

const TTransactionClass* TCommManager::GetTransactionClass(TMonitorType model) const
{
    const auto it = FTransactions.find(model);
    return it == FTransactions.end() ? nullptr : &it->second;
}

TCommServer* TCommManager::FindServer(const QString& portKey) const
{
    if (TCommServer* server = FServerBySpelling.value(portKey, nullptr))
        return server;
    TCommServer* server = FServerIndex.value(portKey.toCaseFolded(), nullptr);
    if (server)
        FServerBySpelling.insert(portKey, server);
    return server;
}

TCommServer& TCommManager::ServerOf(const QString& portKey)
{
    if (TCommServer* server = FindServer(portKey))
        return *server;
    FServers.push_back(std::make_unique<TCommServer>(portKey, *this, FTimers));
    FServerIndex.insert(portKey.toCaseFolded(), FServers.back().get());
    return *FServers.back();
}

std::uint32_t TCommManager::QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request)
{
    const std::uint32_t id = request->RequestId();
    if (FDestroying)
        return id;
    // Only a line that cannot be served fails the request here: its handler is not copied ahead
    // for every request, as that cost a heap block each.
    TCommServer* server = nullptr;
    try {
        server = &ServerOf(settings.GetPortKey());
    } catch (const ECommException& e) {
        if (request->OnError)
            request->OnError(e.Text());
        return id;
    }
    server->QueueRequest(std::move(request));
    return id;
}

bool TCommManager::CancelRequest(const ICommsSettings& settings, std::uint32_t requestId)
{
    if (FDestroying)
        return true;
    // Nothing can have been queued on a line without a server: the request was never there.
    TCommServer* server = FindServer(settings.GetPortKey());
    return server ? server->CancelRequest(requestId) : false;
}

bool TCommManager::IsConnectionRequestWaiting(const ICommsSettings& settings, bool includeBackground) const
{
    if (FDestroying)
        return false;
    const TCommServer* server = FindServer(settings.GetPortKey());
    return server && server->IsConnectionRequestWaiting(includeBackground);
}

bool TCommManager::IsSameLine(const ICommsSettings& settings, const TConnection* connection) const
{
    // Asked at every session: the line's own fields are compared, the connection settings (which
    // read the proxy options from the configuration file) are not made.
    if (settings.GetLinkType() != ltEthernet || settings.GetProtocol() == cpSNMP
        || GetAppConfig().GetTcpSimultaneousConnectionLimit() <= 0 || !connection)
        return true;
    // The socket stays connected after its session: it is kept only for the host it was made for,
    // which its own RPS may have been pointed away from meanwhile.
    const TTcpLine wanted = settings.GetTcpLine();
    if (connection->RemoteEnd().Tcp != wanted)
        return false;
    if (connection->RpsId() == settings.GetRpsId())
        return true;
    const ICommsSettings* other = FRpsLookup ? FRpsLookup(connection->RpsId()) : nullptr;
    return other && other->GetTcpLine() == wanted;
}

void TCommManager::OpenLayers(TPort& port, const ICommsSettings& settings, std::unique_ptr<TConnection>& connection,
                              std::unique_ptr<TTransaction>& transaction, std::unique_ptr<TProtocol>& appLayer)
{
    const TProtocolStack* stack = FindProtocolStack(settings.GetProtocol());
    const TTransactionClass* txClass = GetTransactionClass(settings.GetMonitorType());
    const bool sameLine = IsSameLine(settings, connection.get());
    const bool sameTransaction = txClass ? IsExactly(transaction.get(), txClass->Class) : !transaction;
    const bool sameStack = stack && IsExactly(connection.get(), stack->LinkClass)
                           && IsExactly(appLayer.get(), stack->AppLayerClass) && sameTransaction;
    if (sameStack && sameLine)
        return;
    const TCommServer* server = FindServer(port.PortKey());
    const bool listening = server && server->Listening();
    // Each session of a shared TCP slot may go to another host: the stack is kept and only
    // forgets its peer, which costs far less than building it again.
    if (sameStack && !listening && connection->Reset()) {
        appLayer->Reset();
        return;
    }

    std::shared_ptr<TDevice> device;
    if (listening)
        device = server->CallbackDevice();
    else if (stack && sameLine && IsExactly(connection.get(), stack->LinkClass))
        device = connection->SharedDevice();
    // The retired link is freed later, and freeing it would clear the device's handlers that
    // the new link has set by then: it lets go of the device now.
    if (device && connection && connection->SharedDevice() == device)
        connection->SetDevice(nullptr);

    port.RetireLayers(std::move(transaction), std::move(appLayer), std::move(connection));
    if (!stack)
        throw ECommException(TranslateFormat(QStringLiteral("The protocol %s has no protocol stack"),
                                             {QString::fromLatin1(CommProtocolNames.at(settings.GetProtocol()))}));
    try {
        connection = stack->CreateLink(port.PortKey(), [this](const TConnectionSettings& s) { return CreateDevice(s); });
        appLayer = stack->CreateAppLayer(*connection);
        if (txClass)
            transaction = txClass->Create(*appLayer, *connection);
        if (device)
            connection->SetDevice(std::move(device));
    } catch (const ECommException&) {
        port.RetireLayers(std::move(transaction), std::move(appLayer), std::move(connection));
        throw;
    }
}

bool TCommManager::ReplaceTransaction(TMonitorType model, TProtocol& appLayer, TConnection& connection,
                                      std::unique_ptr<TTransaction>& transaction) const
{
    const TTransactionClass* txClass = GetTransactionClass(model);
    if (txClass ? IsExactly(transaction.get(), txClass->Class) : !transaction)
        return false;
    transaction.reset();
    if (txClass)
        transaction = txClass->Create(appLayer, connection);
    return true;
}

std::shared_ptr<TDevice> TCommManager::CreateDevice(const TConnectionSettings& settings) const
{
    if (FDeviceFactory)
        return FDeviceFactory(settings);
    switch (settings.LinkType) {
    case ltDirect:
        return std::make_shared<TDirectDevice>(settings.Port, TDeviceConfig::FromConfig(GetAppConfig()), FTimers);
    case ltEthernet:
        return std::make_shared<TWinsockDevice>(settings.IpHost, TDeviceConfig::FromConfig(GetAppConfig()), FTimers);
    case ltTapiModem:
    case ltModemPool:
        return std::make_shared<TTapiDevice>(settings.ModemName, TModemConfig::FromConfig(GetAppConfig()), FTimers);
    default:
        return {};
    }
}

std::shared_ptr<TDevice> TCommManager::CallbackDeviceOf(TConnection& connection, const ICommsSettings& settings) const
{
    if (std::shared_ptr<TDevice> device = connection.SharedDevice())
        return device;
    std::shared_ptr<TDevice> device = CreateDevice(settings.GetConnectionSettings());
    if (device)
        connection.SetDevice(device);
    return device;
}

void TCommManager::StartCallbackListening(ICommsSettings& settings, TListenFailedEvent onListenFailed,
                                          TSessionClosedEvent onSessionClosed, TSessionOpenedEvent onSessionOpened)
{
    ServerOf(settings.GetPortKey())
        .StartCallbackListening(settings, std::move(onListenFailed), std::move(onSessionClosed),
                                std::move(onSessionOpened));
}

void TCommManager::StopCallbackListening(const ICommsSettings& settings)
{
    ServerOf(settings.GetPortKey()).StopCallbackListening();
}

bool TCommManager::CallbackArrived(const ICommsSettings& settings)
{
    return ServerOf(settings.GetPortKey()).CallbackArrived(settings.GetRpsId());
}

void TCommManager::RequestPort(TPort& port, const ICommsSettings& settings, TPortGrantedEvent onGranted, void* data,
                               std::uint8_t)
{
    if (onGranted)
        onGranted(data, port, settings);
}

}  // namespace ovd
