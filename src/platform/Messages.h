#pragma once
// Window messages carried on Qt's event loop: a posted or dispatched (message, WParam, LParam)
// triple delivered to a receiver object, keeping the program's own message numbers.

#include <QEvent>
#include <QObject>
#include <cstdint>

namespace ovd {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

constexpr unsigned WM_USER = 1024;

// Message numbers that cross subsystems; each owning subsystem adds its own beside these.
// The event-log views, a batch of event-log updates, and one device's data-log views are out of date;
// data-log rows or events were purged.
constexpr unsigned WM_EVENT_LOG_CHANGED = 1110;
constexpr unsigned WM_EVENT_UPDATES_SENT = 1111;
constexpr unsigned WM_DATA_LOG_CHANGED = 1112;
constexpr unsigned WM_DATA_LOG_PURGED = 1115;
constexpr unsigned WM_EVENT_LOG_PURGED = 1116;
constexpr unsigned WM_RPS_CHANGED = 1424;
constexpr unsigned WM_RPS_STATUS_CHANGED = 1425;
constexpr unsigned WM_RPS_ALARMS_CHANGED = 1426;
constexpr unsigned WM_RPS_BATTERY_TEST_SAMPLE = 1427;
constexpr unsigned WM_RPS_COMMS_STATE_CHANGED = 1432;
// A Lisko battery-test sample; LParam the sample, which its element keeps owning.
constexpr unsigned WM_LISKO_BATTERY_TEST_SAMPLE = 1441;
constexpr unsigned WM_RPS_REPLACED = 1446;
constexpr unsigned WM_RPS_DESTROYED = 1447;
constexpr unsigned WM_RPS_PROPERTIES_CHANGED = 1448;
constexpr unsigned WM_RPS_LOG_CHANGED = 1449;
constexpr unsigned WM_CLOSE_MODAL_DIALOGS = 1450;
constexpr unsigned WM_CALLBACK_SETUP_FAILED = 1451;
constexpr unsigned WM_RPS_LOGS_RELOADED = 1452;
constexpr unsigned WM_DB_CONNECTION_LOST = 1453;
constexpr unsigned WM_RUN_REQUEST_QUEUE = 1455;
constexpr unsigned WM_DEVICE_EVENT = 1459;
constexpr unsigned WM_LINK_LOST = 1460;
constexpr unsigned WM_RPS_LOG_STATUS_CHANGED = 1473;
constexpr unsigned WM_TCP_PEER_CLOSED = 1478;
constexpr unsigned WM_TCP_ERROR_CLOSE = 1479;

struct TMessage {
    unsigned Msg = 0;
    WParam WParam_ = 0;
    LParam LParam_ = 0;
    LParam Result = 0;
};

// The Qt event that carries one message.
class TMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    explicit TMessageEvent(const TMessage& message) : QEvent(EventType()), Message(message) {}
    TMessage Message;
};

// A receiver of messages, in the role of a (hidden) window. Subclasses handle HandleMessage;
// it runs inside the catch-at-the-edge guard, so an exception never reaches the event loop.
class TMessageWindow : public QObject {
    Q_OBJECT
public:
    explicit TMessageWindow(QObject* parent = nullptr) : QObject(parent) {}

protected:
    virtual void HandleMessage(TMessage& message) { (void)message; }
    bool event(QEvent* e) override;
};

// Queues the message for the receiver; delivered later by the event loop of its thread.
void PostMessage(QObject* receiver, unsigned msg, WParam wParam = 0, LParam lParam = 0);
// Delivers the message at once and returns its result.
LParam SendMessage(QObject* receiver, unsigned msg, WParam wParam = 0, LParam lParam = 0);

}  // namespace ovd
