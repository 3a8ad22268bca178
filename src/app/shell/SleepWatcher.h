#pragma once
// The system's sleep and wake as the program hears of them: logind's PrepareForSleep signal on the
// system bus. While awake the watcher holds a delay inhibitor, so that the machine waits for the
// program to suspend its communications before it sleeps; it lets go once the handler has run and
// takes a new one on waking. Without a system bus (or without logind) it hears nothing.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <functional>
#include <memory>

namespace ovd {

class ISleepWatcher {
public:
    virtual ~ISleepWatcher() = default;
    // True when the system goes to sleep, false when it has woken.
    std::function<void(bool entering)> OnSleepState;
};

class TLogindSleepWatcher : public QObject, public ISleepWatcher {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.login1";
    static constexpr const char* kPath = "/org/freedesktop/login1";
    static constexpr const char* kInterface = "org.freedesktop.login1.Manager";

    explicit TLogindSleepWatcher(QDBusConnection bus);

    bool Connected() const { return FConnected; }
    bool HoldsInhibitor() const { return FInhibitor.isValid(); }

public slots:
    void PrepareForSleep(bool entering);

private:
    void TakeInhibitor();

    QDBusConnection FBus;
    QDBusUnixFileDescriptor FInhibitor;
    bool FConnected = false;
};

// The watcher of the system bus; null without one.
std::unique_ptr<ISleepWatcher> CreateSystemSleepWatcher();

}  // namespace ovd
