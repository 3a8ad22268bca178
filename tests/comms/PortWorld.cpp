/*
 * Scripted communication layers and the fixture that drives a TCommManager over them. The manager
 * builds links, protocols and transactions through the factories registered in SetUp; each one
 * makes itself the current layer in the shared World and writes the calls it receives to
 * World.Log. Calls such as Open or Begin complete nothing by themselves: a test raises the outcome
 * through the current layer, runs Pump to deliver queued events, and compares the log. Requests
 * add their own end events to that log, so it shows the order across layers.
 */
#include "comms/PortWorld.h"

#include "comms/base/CommException.h"

namespace ovd::test {

TScriptedLink::TScriptedLink(const QString& portKey, TLayerWorld& world) : TConnection(portKey), FWorld(world)
{
    // The newest link takes the slot even while an older one is still alive.
    FWorld.Link = this;
    ++FWorld.LinksMade;
}

TScriptedLink::~TScriptedLink()
{
    // Clears the slot only if it still points here. If a replacement link was constructed before
    // this one is destroyed, World.Link already names the replacement and must stay.
    if (FWorld.Link == this)
        FWorld.Link = nullptr;
}

void TScriptedLink::Open(const TConnectionSettings& settings)
{
    TConnection::Open(settings);
    FWorld.Log << QStringLiteral("Open %1").arg(settings.RpsId);
}

void TScriptedLink::Disconnect()
{
    // Connected is left as it was: the link counts as up until the test calls Down or Fail.
    FWorld.Log << QStringLiteral("Disconnect");
}

void TScriptedLink::Cancel()
{
    FWorld.Log << QStringLiteral("Cancel link");
}

void TScriptedLink::HardDisconnect()
{
    FWorld.Log << QStringLiteral("HardDisconnect");
}

void TScriptedLink::ConnectOpenDevice(const TConnectionSettings& settings)
{
    // This path does not go through Open, so the settings are recorded here. The log line carries
    // the address, where Open logs the RpsId.
    SetOpenedFor(settings);
    FWorld.Log << QStringLiteral("ConnectOpenDevice %1").arg(settings.Address);
}

bool TScriptedLink::Reset()
{
    FWorld.Log << QStringLiteral("Reset link");
    return CanReset;
}

TScriptedApp::TScriptedApp(TConnection& link, TLayerWorld& world) : TProtocol(link), FWorld(world)
{
    FWorld.App = this;
}

TScriptedApp::~TScriptedApp()
{
    if (FWorld.App == this)
        FWorld.App = nullptr;
}

void TScriptedApp::Get(const QString& address, TMibObjectList&)
{
    // The exchange disarms the refusal before throwing, so it hits one call only, whichever of Get
    // and Set comes first. With RefuseNextWith = 5, the next Get throws code 5 and logs nothing;
    // the one after it logs "Get 1" as usual.
    if (const int code = std::exchange(RefuseNextWith, 0))
        throw ECommCodedException::CreateCoded(code);
    FWorld.Log << QStringLiteral("Get %1").arg(address);
}

void TScriptedApp::Set(const QString& address, TMibObjectList&)
{
    if (const int code = std::exchange(RefuseNextWith, 0))
        throw ECommCodedException::CreateCoded(code);
    FWorld.Log << QStringLiteral("Set %1").arg(address);
}

void TScriptedApp::Cancel()
{
    FWorld.Log << QStringLiteral("Cancel app");
}

void TScriptedApp::Reset()
{
    FWorld.Log << QStringLiteral("Reset app");
}

// The permissions are copied from the world at construction. Changing World.AllowGet later affects
// only transactions made afterwards; for an existing one, set its own AllowGet.
TScriptedTx::TScriptedTx(TProtocol& app, TConnection& link, TLayerWorld& world)
    : TTransaction(app, link), AllowGet(world.AllowGet), AllowSet(world.AllowSet), FWorld(world)
{
    FWorld.Tx = this;
}

TScriptedTx::~TScriptedTx()
{
    if (FWorld.Tx == this)
        FWorld.Tx = nullptr;
}

void TScriptedTx::Begin(const QString& address)
{
    FWorld.Log << QStringLiteral("Begin %1").arg(address);
}

void TScriptedTx::BeginWithReset(const QString& address)
{
    FWorld.Log << QStringLiteral("BeginWithReset %1").arg(address);
}

void TScriptedTx::EndWithUpdate()
{
    FWorld.Log << QStringLiteral("EndWithUpdate");
}

void TScriptedTx::End()
{
    FWorld.Log << QStringLiteral("End");
}

void TScriptedTx::Abort()
{
    FWorld.Log << QStringLiteral("Abort");
}

bool TRunQueueCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::SockAct)
        ++Posted;
    // The base filter returns false, so the counted event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void PortWorld::SetUp()
{
    TempConfigDir::SetUp();
    WriteConfig("");
    Manager = std::make_unique<TCommManager>(Timers.Factory());
    // The factories capture the fixture and hand out references to World, so World has to outlive
    // the manager; it is declared before Manager for that reason too.
    Manager->RegisterProtocolStack<TScriptedLink, TScriptedApp>(
        cpTarselP, [this](const QString& key, const TDeviceFactory&) { return std::make_unique<TScriptedLink>(key, World); },
        [this](TScriptedLink& link) { return std::make_unique<TScriptedApp>(link, World); });
    Manager->RegisterProtocolStack<TOtherLink, TScriptedApp>(
        cpLisko, [this](const QString& key, const TDeviceFactory&) { return std::make_unique<TOtherLink>(key, World); },
        [this](TOtherLink& link) { return std::make_unique<TScriptedApp>(link, World); });
    for (TMonitorType model : {TMonitorType::Fyrna, TMonitorType::Lisko, TMonitorType::Gelvo})
        Manager->RegisterTransaction<TScriptedTx>(
            model, [this](TProtocol& app, TConnection& link) { return std::make_unique<TScriptedTx>(app, link, World); });
}

void PortWorld::TearDown()
{
    // The manager goes first, while World can still take the log lines its layers write as they
    // are destroyed. Pump then delivers what is still queued before the temporary directory is
    // torn down.
    Manager.reset();
    Pump();
    TempConfigDir::TearDown();
}

namespace {

// Counts the events the application delivers, to see when a round of posted events was empty.
class TDeliveryCounter : public QObject {
public:
    int Delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        ++Delivered;
        return false;
    }
};

}  // namespace

void PortWorld::Pump()
{
    // Each round delivers what the previous one posted or asked the reactor for: drain until a
    // round delivers nothing, so that no chain is cut short however long it is. A chain that never
    // ends is a fault.
    constexpr int kRoundLimit = 10000;
    TDeliveryCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    int rounds = 0;
    // Starting at -1 forces a first round. If that round delivers 3 events, before is 0 and the
    // count 3, so a second runs; if it delivers none, both are 3 and the loop stops with rounds at
    // 2.
    for (int before = -1; counter.Delivered != before && rounds < kRoundLimit; ++rounds) {
        before = counter.Delivered;
        QCoreApplication::processEvents();
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    EXPECT_LT(rounds, kRoundLimit) << "posted events keep posting more";
}

void PortWorld::Watch(TRequest& request)
{
    // The id is copied so that the handlers do not refer to the request, which the manager owns
    // once it is queued.
    const std::uint32_t id = request.RequestId();
    request.OnComplete = [this, id] { World.Log << QStringLiteral("Complete %1").arg(id); };
    request.OnError = [this, id](const QString& text) { World.Log << QStringLiteral("Error %1: %2").arg(id).arg(text); };
}

std::uint32_t PortWorld::Read(const TTestSettings& settings, TTransactionMode mode)
{
    return Queue<TOneOffDataRequest>(settings, true, mode, Objects);
}

std::uint32_t PortWorld::Write(const TTestSettings& settings, TTransactionMode mode)
{
    return Queue<TOneOffDataRequest>(settings, false, mode, Objects);
}

std::uint32_t PortWorld::SessionRead(const TTestSettings& settings, std::uint32_t session, bool isGet)
{
    // With isGet false this queues a write in the session, despite the method's name.
    return Queue<TSessionDataRequest>(settings, isGet, txmNone, Objects, session);
}

std::uint32_t PortWorld::StartSession(const TTestSettings& settings, TLockAction action)
{
    auto request = std::make_unique<TSessionCommandRequest>(std::uint8_t{1}, settings, action);
    Watch(*request);
    request->OnSessionClosed = [this](const QString& text) { World.Log << QStringLiteral("SessionClosed: %1").arg(text); };
    return Manager->QueueRequest(settings, std::move(request));
}

std::uint32_t PortWorld::EndSession(const TTestSettings& settings, std::uint32_t session, TLockAction action)
{
    auto request = std::make_unique<TSessionCommandRequest>(std::uint8_t{1}, settings, action);
    // The handle has to be set before the request is moved into the queue, as the pointer is empty
    // afterwards.
    request->SessionHandle = session;
    Watch(*request);
    return Manager->QueueRequest(settings, std::move(request));
}

}  // namespace ovd::test
