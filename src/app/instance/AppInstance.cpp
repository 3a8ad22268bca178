/*
 * Lets processes find each other by name, through a named lock and broadcast messages. Instances
 * live in one registry, which makes them on first request and owns them until FreeAppInstances.
 * Each instance listens to the shared broadcast socket and raises its event when a message carries
 * its own name.
 */
#include "app/instance/AppInstance.h"

#include "core/Translations.h"
#include "platform/BroadcastSocket.h"
#include "platform/Guarded.h"

#include <QTextStream>

#include <stdexcept>
#include <vector>

namespace ovd {

namespace {

std::vector<std::unique_ptr<TAppInstance>>& Registry()
{
    static std::vector<std::unique_ptr<TAppInstance>> registry;
    return registry;
}

template <class T>
T& GetRegistered(const QString& name)
{
    // A name keeps the kind it was first registered with, since one lookup serves both reporters
    // and observers.
    if (TAppInstance* found = FindAppInstance(name)) {
        if (auto* typed = dynamic_cast<T*>(found))
            return *typed;
        throw std::logic_error("instance registered as the other kind: " + name.toStdString());
    }
    auto made = std::make_unique<T>(name);
    T& result = *made;
    Registry().push_back(std::move(made));
    return result;
}

}  // namespace

TAppInstance::TAppInstance(QString name) : FName(std::move(name))
{
    // Passing this as context ends the connection with the object, so a freed instance receives
    // nothing more.
    connect(&GetBroadcastSocket(), &TBroadcastSocket::Received, this,
            [this](const QByteArray& message) { RunGuarded("instance message", [&] { ApplicationMessage(message); }); });
}

QByteArray TAppInstance::MessageName(TKind kind) const
{
    // Indexed by TKind, so the order must follow the enumerators: akClosedByUser is 1 and picks
    // the second suffix.
    static const char* const kSuffixes[] = {"Kavrin-HeartBeat", "Kavrin-ClosedByUser", "Kavrin-StartupCommence",
                                            "Kavrin-StartupComplete"};
    return FName.toUtf8() + kSuffixes[kind];
}

void TAppInstance::DeliverPendingMessages()
{
    GetBroadcastSocket().ReadPending();
}

void TAppInstance::Broadcast(TKind kind) const
{
    GetBroadcastSocket().Broadcast(MessageName(kind));
}

bool TAppInstance::ApplicationMessage(const QByteArray& message)
{
    for (TKind kind : {akHeartBeat, akClosedByUser, akStartupCommence, akStartupComplete}) {
        // The whole message is compared, so a name that begins with another instance's name does
        // not raise that one's events.
        if (message != MessageName(kind))
            continue;
        const TEvent& event = kind == akHeartBeat        ? OnHeartBeat
                              : kind == akClosedByUser   ? OnClosedByUser
                              : kind == akStartupCommence ? OnStartupCommence
                                                         : OnStartupComplete;
        if (event)
            event(*this);
        // The message counts as recognised even when no handler is assigned.
        return true;
    }
    return false;
}

// The base is built first, so Name() is ready for the lock. A null FLock means the name was not
// obtained, and IsFirstInstance reports false.
TAppInstanceReporter::TAppInstanceReporter(QString name)
    : TAppInstance(std::move(name)), FLock(TNamedLock::TryAcquire(Name()))
{
}

bool TAppInstanceObserver::IsRunning() const
{
    return TNamedLock::IsHeld(Name());
}

TAppInstanceReporter& GetAppInstanceReporter(const QString& name)
{
    return GetRegistered<TAppInstanceReporter>(name);
}

TAppInstanceObserver& GetAppInstanceObserver(const QString& name)
{
    return GetRegistered<TAppInstanceObserver>(name);
}

TAppInstance* FindAppInstance(const QString& name)
{
    for (const auto& instance : Registry()) {
        if (instance->Name() == name)
            return instance.get();
    }
    return nullptr;
}

void FreeAppInstances()
{
    // References handed out by the Get functions dangle after this; asking again for a name makes
    // a new object.
    auto& registry = Registry();
    while (!registry.empty())
        registry.pop_back();
}

void TAppInstanceReporter::SayAlreadyRunning()
{
    QTextStream(stderr) << TranslateText(QStringLiteral("Ovidane is already running.")) << '\n';
}

}  // namespace ovd
