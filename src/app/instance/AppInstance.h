#pragma once
// The two processes of the program (the main program and the Guardian) find and watch each other
// by name: the process that owns a name holds the named lock for its life (a reporter), and both
// broadcast four messages named after it to every other process; a process watching a name (an
// observer) probes the lock and hears the messages. Messages are never delivered to their sender.

#include "platform/NamedLock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace ovd {

constexpr const char* kMainInstanceName = "Trelvanco-Kavrin";
constexpr const char* kGuardianInstanceName = "Trelvanco-Kavrin-Guardian";

class TAppInstance : public QObject {
    Q_OBJECT
public:
    enum TKind { akHeartBeat, akClosedByUser, akStartupCommence, akStartupComplete };
    using TEvent = std::function<void(TAppInstance&)>;

    explicit TAppInstance(QString name);

    const QString& Name() const { return FName; }
    // The name of one of the four messages: the instance name followed by its suffix.
    QByteArray MessageName(TKind kind) const;

    TEvent OnHeartBeat;
    TEvent OnClosedByUser;
    TEvent OnStartupCommence;
    TEvent OnStartupComplete;

    // Raises now the events of the messages that have already arrived from other processes.
    static void DeliverPendingMessages();
    // A message received: true when it is one of the four of this name (its event, when
    // assigned, has then been raised).
    bool ApplicationMessage(const QByteArray& message);

protected:
    void Broadcast(TKind kind) const;

private:
    QString FName;
};

class TAppInstanceReporter : public TAppInstance {
    Q_OBJECT
public:
    // Takes the named lock when nobody holds it.
    explicit TAppInstanceReporter(QString name);
    bool IsFirstInstance() const { return static_cast<bool>(FLock); }
    // A second instance says on standard error why it ends at once; the running one comes to the
    // front on its start-up message.
    static void SayAlreadyRunning();

    // Usable from any thread.
    void SendHeartBeat() const { Broadcast(akHeartBeat); }
    void SendClosedByUser() const { Broadcast(akClosedByUser); }
    void SendStartupCommence() const { Broadcast(akStartupCommence); }
    void SendStartupComplete() const { Broadcast(akStartupComplete); }

private:
    std::unique_ptr<TNamedLock> FLock;
};

class TAppInstanceObserver : public TAppInstance {
    Q_OBJECT
public:
    using TAppInstance::TAppInstance;
    // True while the watched process holds its lock.
    bool IsRunning() const;
};

// The registered object of that name, made and registered on first use; exact, case-sensitive
// names. Asking for a name registered as the other kind throws std::logic_error.
TAppInstanceReporter& GetAppInstanceReporter(const QString& name);
TAppInstanceObserver& GetAppInstanceObserver(const QString& name);
TAppInstance* FindAppInstance(const QString& name);
// Frees every registered object, last first.
void FreeAppInstances();

}  // namespace ovd
