#pragma once
// The link to the pager messenger: the program is started with the port of a local listening
// socket, connects to it, and exchanges small XML messages: pages out, confirmations and the list
// of paging services back. A messenger that stops answering is restarted and the pending pages
// are sent again with new ids. Main thread only.

#include "comms/base/CommTimer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QProcess;
class QTcpServer;
class QTcpSocket;

namespace ovd {

class TAlarmNotifier;

// One page as the link sees it; its result is reported once.
class IPagerMessage {
public:
    virtual ~IPagerMessage() = default;
    // Empty: the current service is used.
    virtual QString PagerService() const = 0;
    virtual QString PagerNumber() const = 0;
    virtual QString PagerText() const = 0;
    virtual void PagerSucceeded() = 0;
    virtual void PagerFailed(const QString& text) = 0;
};

class TPagerMessageSender : public QObject {
public:
    static constexpr int kMaxPending = 500;
    static constexpr int kSendInterval = 3000;
    static constexpr int kStopWait = 60000;

    // Listens, starts the program; a failure leaves the link failed (see Failed).
    explicit TPagerMessageSender(TAlarmNotifier& notifier, TCommTimerFactory timers = CreateQtCommTimer);
    // Ends the program; pending pages are forgotten without a result.
    ~TPagerMessageSender() override;

    void Send(IPagerMessage& message);
    bool Failed() const { return FFailed; }
    // Asks the messenger to open its service configuration; confirm is asked when pages are pending.
    void OpenConfiguration(qintptr windowHandle, const std::function<bool(const QString&)>& confirm);
    void RequestServices();
    QStringList GetServices() const { return FServices; }
    QString GetCurrentService() const { return FCurrentService; }
    // For this run and in the configuration.
    void SetCurrentService(const QString& name);

    quint16 Port() const;
    bool Connected() const { return FConnected; }
    int PendingCount() const { return static_cast<int>(FPending.size()); }
    QStringList Ids() const { return FIds; }
    // Forgets a page whose notification ends without its result (it must not be called back).
    void Forget(IPagerMessage& message);

private:
    void StartProgram();
    bool LaunchProgram();
    bool StopProgram();
    void ClientConnected();
    void DataAvailable(QTcpSocket* client);
    void HandleMessage(const QString& text);
    void SendTimerFired();
    void ResponseTimerFired();
    void TimersOn();
    void TimersOff();
    void Log(const QString& text);
    QTcpSocket* FirstClient() const;

    TAlarmNotifier& FNotifier;
    std::unique_ptr<QTcpServer> FServer;
    std::vector<QPointer<QTcpSocket>> FClients;
    QByteArray FBuffer;
    std::vector<IPagerMessage*> FPending;
    QStringList FIds;
    QStringList FServices;
    std::unique_ptr<ICommTimer> FResponseTimer;
    std::unique_ptr<ICommTimer> FSendTimer;
    int FResponseInterval = 60000;
    QString FCurrentService;
    QString FProgramPath;
    bool FFailed = false;
    quint32 FNextId = 1;
    bool FConnected = false;
    std::unique_ptr<QProcess> FProcess;
};

// The shared link, made on first use (on the main thread) with that notifier's log; freed when the
// program ends.
TPagerMessageSender& GetPagerMessageSender(TAlarmNotifier& notifier);
void FreePagerMessageSender();
// The timers the shared link is made with from now on (Qt's by default).
void SetPagerSenderTimers(TCommTimerFactory timers);
// Takes the page off the shared link, when there is one.
void ForgetPagerMessage(IPagerMessage& message);

}  // namespace ovd
