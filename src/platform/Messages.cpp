/*
 * Carries a message to its receiver inside a Qt event, queued by PostMessage or delivered at once
 * by SendMessage. A TMessageWindow unpacks either kind in event and passes the message on by
 * reference.
 */
#include "platform/Messages.h"

#include "platform/Guarded.h"

#include <QCoreApplication>

namespace ovd {

QEvent::Type TMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool TMessageWindow::event(QEvent* e)
{
    if (e->type() != TMessageEvent::EventType())
        return QObject::event(e);
    auto* me = static_cast<TMessageEvent*>(e);
    RunGuarded("message handler", [&] { HandleMessage(me->Message); });
    return true;
}

void PostMessage(QObject* receiver, unsigned msg, WParam wParam, LParam lParam)
{
    // On the heap, because the event queue takes ownership and deletes it.
    QCoreApplication::postEvent(receiver, new TMessageEvent({msg, wParam, lParam, 0}));
}

LParam SendMessage(QObject* receiver, unsigned msg, WParam wParam, LParam lParam)
{
    // The handler writes Result into this very object; untouched, it stays 0. sendEvent needs a
    // receiver living on the calling thread.
    TMessageEvent e({msg, wParam, lParam, 0});
    QCoreApplication::sendEvent(receiver, &e);
    return e.Message.Result;
}

}  // namespace ovd
