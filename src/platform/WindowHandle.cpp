#include "platform/WindowHandle.h"

#include "platform/Guarded.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <memory>
#include <mutex>

namespace ovd {

namespace {

// The message and the handle it is addressed to, on its way to the main thread.
class THandleEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    THandleEvent(HWND window, const TMessage& message) : QEvent(EventType()), Window(window), Message(message) {}
    HWND Window;
    TMessage Message;
};

// Lives on the main thread; every posted handle message passes through it.
class TDispatcher : public QObject {
public:
    bool event(QEvent* e) override;
};

struct TRegistry {
    std::mutex Lock;
    QHash<std::uintptr_t, QPointer<QObject>> Receivers;
    std::uintptr_t LastHandle = 0;
    std::unique_ptr<TDispatcher> Dispatcher;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// Made on the first registration, which is on the main thread; kept until the process ends because
// a worker may post to a handle at any time.
TDispatcher* Dispatcher()
{
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Lock);
    if (!registry.Dispatcher) {
        registry.Dispatcher = std::make_unique<TDispatcher>();
        if (QCoreApplication* app = QCoreApplication::instance())
            registry.Dispatcher->moveToThread(app->thread());
    }
    return registry.Dispatcher.get();
}

QObject* Resolve(HWND window)
{
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Lock);
    return registry.Receivers.value(static_cast<std::uintptr_t>(window)).data();
}

bool TDispatcher::event(QEvent* e)
{
    if (e->type() != THandleEvent::EventType())
        return QObject::event(e);
    auto* he = static_cast<THandleEvent*>(e);
    if (QObject* receiver = Resolve(he->Window)) {
        RunGuarded("posted message", [&] {
            TMessageEvent message(he->Message);
            QCoreApplication::sendEvent(receiver, &message);
        });
    }
    return true;
}

}  // namespace

HWND AllocateHWnd(QObject* receiver)
{
    Dispatcher();
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Lock);
    const std::uintptr_t handle = ++registry.LastHandle;
    registry.Receivers.insert(handle, receiver);
    return HWND(handle);
}

void DeallocateHWnd(HWND window)
{
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Lock);
    registry.Receivers.remove(static_cast<std::uintptr_t>(window));
}

void PostMessage(HWND window, unsigned msg, WParam wParam, LParam lParam)
{
    if (window == kNoWindow)
        return;
    QCoreApplication::postEvent(Dispatcher(), new THandleEvent(window, {msg, wParam, lParam, 0}));
}

}  // namespace ovd
