/*
 * Passes logind's PrepareForSleep signal on to OnSleepState and holds a delay inhibitor so that
 * the callback gets time before the machine sleeps. The inhibitor is a file descriptor: taken once
 * the signal is connected, dropped after the callback for entering sleep, and taken again on
 * waking.
 */
#include "app/shell/SleepWatcher.h"

#include "platform/Guarded.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace ovd {

TLogindSleepWatcher::TLogindSleepWatcher(QDBusConnection bus) : FBus(std::move(bus))
{
    if (!FBus.isConnected())
        return;
    FConnected = FBus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                              QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
    // Without the signal nothing would release the inhibitor before a sleep, so none is taken.
    if (FConnected)
        TakeInhibitor();
}

void TLogindSleepWatcher::TakeInhibitor()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Ovidane") << QStringLiteral("Suspending communications")
         << QStringLiteral("delay");
    const QDBusReply<QDBusUnixFileDescriptor> reply = FBus.call(call);
    // Without one the machine may sleep before the communications are suspended; nothing else changes.
    FInhibitor = reply.isValid() ? reply.value() : QDBusUnixFileDescriptor();
}

void TLogindSleepWatcher::PrepareForSleep(bool entering)
{
    // Runs before the descriptor is dropped, while sleep is still held back; guarded, so an
    // exception does not skip the release.
    if (OnSleepState)
        RunGuarded("sleep state", [&] { OnSleepState(entering); });
    if (entering)
        FInhibitor = QDBusUnixFileDescriptor();  // closing it lets the machine sleep
    else if (!FInhibitor.isValid())
        TakeInhibitor();
}

std::unique_ptr<ISleepWatcher> CreateSystemSleepWatcher()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Callers must accept null and run without sleep notice.
    if (!bus.isConnected())
        return nullptr;
    return std::make_unique<TLogindSleepWatcher>(bus);
}

}  // namespace ovd
