/*
 * Keeps a queue of pages and passes them to a separate messenger program over a local socket. Send
 * only queues; SendTimerFired writes the waiting pages once the messenger has reported its
 * services, and HandleMessage matches each confirmation to its page by id. FPending and FIds run
 * in parallel: entry i of one belongs to entry i of the other, and an empty id marks a page not
 * yet written. If nothing arrives within the response interval, the messenger is restarted and the
 * ids are cleared so that the pages go out again. Once FFailed is set, nothing here clears it, and
 * pages are refused.
 */
#include "alarms/notify/PagerMessageSender.h"

#include "alarms/AlarmNotifier.h"
#include "core/AppConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "pager/PagerLinkMessages.h"
#include "platform/ProgramEnvironment.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace ovd {

namespace {

constexpr int kPortAttempts = 5;
// bounded() excludes its upper limit, so the random ports run from 49152 to 49152 + 16382 = 65534.
constexpr quint16 kFirstRandomPort = 49152;
constexpr quint32 kRandomPorts = 16383;

class EPagerLink : public Exception {
public:
    using Exception::Exception;
};

// The project's own exceptions carry their text as a QString, which is taken directly; what() of
// the others is read as UTF-8.
QString TextOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Text();
    return QString::fromUtf8(e.what());
}

}  // namespace

// Errors inside the try block end in the log and in FFailed instead of leaving the constructor, so
// the caller still gets an object whose Send reports a failure for each page.
TPagerMessageSender::TPagerMessageSender(TAlarmNotifier& notifier, TCommTimerFactory timers)
    : FNotifier(notifier), FResponseTimer(timers()), FSendTimer(timers())
{
    FResponseTimer->OnTimer = [this] { ResponseTimerFired(); };
    FSendTimer->OnTimer = [this] { SendTimerFired(); };
    try {
        const TAppConfig& config = GetAppConfig();
        // The configured value is in seconds and the timer takes milliseconds: 30 becomes 30000,
        // while 0 or a negative value is raised to one second.
        FResponseInterval = std::max(config.GetPagerRespondTimeOut() * 1000, 1000);
        FCurrentService = config.GetPagerService();
        FProgramPath = config.GetPagerMessenger();
        FServer = std::make_unique<QTcpServer>();
        // Connected before listen, so that no connection can arrive without a handler.
        connect(FServer.get(), &QTcpServer::newConnection, this, [this] { ClientConnected(); });
        const QString port = config.GetPagerComPort();
        if (port.compare(QStringLiteral("random"), Qt::CaseInsensitive) != 0) {
            // A text that is no number converts to 0, for which listen picks a free port; Port()
            // then gives the one really in use.
            if (!FServer->listen(QHostAddress::LocalHost, static_cast<quint16>(port.toUInt())))
                throw EPagerLink(FServer->errorString());
        } else {
            // A random port may already be taken, so up to five are tried; the error of the fifth
            // is the one reported.
            for (int attempt = 1;; ++attempt) {
                const auto random = static_cast<quint16>(kFirstRandomPort + QRandomGenerator::global()->bounded(kRandomPorts));
                if (FServer->listen(QHostAddress::LocalHost, random))
                    break;
                if (attempt == kPortAttempts)
                    throw EPagerLink(FServer->errorString());
            }
        }
        // The program gets the port on its command line, so the server must be listening before
        // this.
        StartProgram();
    } catch (const std::exception& e) {
        Log(QStringLiteral(" Pager Messenger failed to start. ") + TextOf(e));
        FFailed = true;
    }
}

TPagerMessageSender::~TPagerMessageSender()
{
    // The timer handlers capture this object and could restart the program, so they are stopped
    // before it is ended.
    TimersOff();
    if (FProcess && !StopProgram())
        FFailed = true;
    // A socket that disconnected earlier may already have deleted itself; its QPointer is then
    // null and the delete does nothing.
    for (const QPointer<QTcpSocket>& client : FClients)
        delete client.data();
}

quint16 TPagerMessageSender::Port() const
{
    return FServer ? FServer->serverPort() : 0;
}

void TPagerMessageSender::Log(const QString& text)
{
    FNotifier.WriteLog(DateTimeToStr(FNotifier.Now()) + text, false);
}

// Leaves FProcess set only when the program has started, so a non-null FProcess means there is
// something to stop. It blocks until the start succeeds or fails.
bool TPagerMessageSender::LaunchProgram()
{
    // The configured default still carries the Windows suffix, which the messenger here does not.
    QString program = FProgramPath;
    // Only a path that does not exist is shortened: "messenger.exe" becomes "messenger", while a
    // file really named with the suffix is started as it is.
    if (!QFileInfo::exists(program) && program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        program.chop(4);
    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    UseProgramEnvironment(*FProcess);
    FProcess->start(program, {QStringLiteral("/Port=%1").arg(Port())});
    if (FProcess->waitForStarted())
        return true;
    FProcess.reset();
    return false;
}

void TPagerMessageSender::StartProgram()
{
    if (!LaunchProgram()) {
        FFailed = true;
        return;
    }
    Log(QStringLiteral(" Pager Messenger has started."));
}

// Blocks for up to kStopWait, one minute, while the killed program ends. On failure FProcess is
// kept, because the program may still be running, and both callers then mark the link as failed.
bool TPagerMessageSender::StopProgram()
{
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        if (!FProcess->waitForFinished(kStopWait)) {
            Log(QStringLiteral(" Pager Messenger has failed to terminate."));
            return false;
        }
    }
    FProcess.reset();
    return true;
}

void TPagerMessageSender::ClientConnected()
{
    // One signal can stand for several waiting connections, so the queue is emptied completely.
    while (QTcpSocket* client = FServer->nextPendingConnection()) {
        // The server owns the sockets it hands out; the new parent ties them to this object
        // instead.
        client->setParent(this);
        FClients.emplace_back(client);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { DataAvailable(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

// Entries of closed connections stay in FClients after a restart, as null pointers or sockets no
// longer connected, so both are passed over.
QTcpSocket* TPagerMessageSender::FirstClient() const
{
    for (const QPointer<QTcpSocket>& client : FClients)
        if (client && client->state() == QAbstractSocket::ConnectedState)
            return client;
    return nullptr;
}

void TPagerMessageSender::TimersOn()
{
    FResponseTimer->Start(FResponseInterval);
    FSendTimer->Start(kSendInterval);
}

void TPagerMessageSender::TimersOff()
{
    FResponseTimer->Stop();
    FSendTimer->Stop();
}

// Never writes to the socket itself. The page must stay alive until its result is reported or
// Forget is called, since only its address is stored.
void TPagerMessageSender::Send(IPagerMessage& message)
{
    if (FFailed) {
        const QString text = TranslateText(QStringLiteral("Pager Messenger has failed to initialize."));
        std::vector<IPagerMessage*> pending;
        // The queue is emptied before the callbacks run, so a handler that calls Send or Forget
        // does not change the list being walked. Pages accepted before the link failed get their
        // result here, together with the new one.
        pending.swap(FPending);
        FIds.clear();
        for (IPagerMessage* p : pending)
            p->PagerFailed(text);
        message.PagerFailed(text);
        return;
    }
    if (FPending.size() < kMaxPending) {
        FPending.push_back(&message);
        // The empty id keeps both lists the same length and marks the page as unsent.
        FIds << QString();
        TimersOn();
        return;
    }
    // With 500 pages pending, the new page fails at once and the queued ones are left alone.
    message.PagerFailed(TranslateText(QStringLiteral("Pager Messenger queue overflow.")));
}

void TPagerMessageSender::Forget(IPagerMessage& message)
{
    for (size_t i = 0; i < FPending.size(); ++i)
        if (FPending[i] == &message) {
            // The id goes with the page; otherwise later confirmations would be matched to the
            // wrong neighbour. A confirmation still to come for this id is then only logged as
            // wrong.
            FPending.erase(FPending.begin() + static_cast<std::ptrdiff_t>(i));
            FIds.removeAt(static_cast<qsizetype>(i));
            return;
        }
}

// Writes the pages that have no id yet, oldest first. Before the messenger has sent its service
// list nothing is written, and the timer is only started again.
void TPagerMessageSender::SendTimerFired()
{
    if (FConnected) {
        try {
            for (size_t i = 0; i < FPending.size(); ++i) {
                if (!FIds[static_cast<qsizetype>(i)].isEmpty())
                    continue;
                QTcpSocket* client = FirstClient();
                // With no connected client the remaining pages keep their empty ids and wait for a
                // later tick.
                if (!client)
                    break;
                const QString id = QString::number(FNextId++);
                IPagerMessage* p = FPending[i];
                const QString service = p->PagerService().isEmpty() ? FCurrentService : p->PagerService();
                const QString text = BuildPagerMessage(QStringLiteral("pmm"), {{QStringLiteral("id"), id},
                                                                          {QStringLiteral("srv"), service},
                                                                          {QStringLiteral("num"), p->PagerNumber()},
                                                                          {QStringLiteral("msg"), p->PagerText()}});
                if (client->write(text.toUtf8()) < 0)
                    throw EPagerLink(client->errorString());
                // Stored only after the write was accepted, so a page whose write failed is tried
                // again, under a new id.
                FIds[static_cast<qsizetype>(i)] = id;
            }
        } catch (const std::exception& e) {
            Log(QStringLiteral(" ") + TextOf(e));
        }
    }
    // Until every page has gone out the timer keeps running.
    if (!FPending.empty() && FIds.contains(QString()))
        FSendTimer->Start(kSendInterval);
}

void TPagerMessageSender::DataAvailable(QTcpSocket* client)
{
    // Data of any kind shows that the messenger is alive, so the response wait starts afresh below
    // if pages are still pending.
    TimersOff();
    const QByteArray data = client->readAll();
    if (data.isEmpty()) {
        if (!FPending.empty())
            FResponseTimer->Start(FResponseInterval);
        return;
    }
    // TCP does not keep message borders: a read may end inside a message or hold several. The
    // bytes are therefore collected across reads, and messages are taken from the buffer.
    FBuffer += data;
    for (const QString& text : TakePagerMessages(FBuffer)) {
        // Caught for each message, so that one bad message does not stop those after it in the
        // same read.
        try {
            HandleMessage(text);
        } catch (const std::exception& e) {
            Log(QStringLiteral(" ") + TextOf(e));
            Log(Format(QStringLiteral(" Received string:  %s"), {text}));
        }
    }
    if (!FPending.empty())
        TimersOn();
}

void TPagerMessageSender::HandleMessage(const QString& text)
{
    const TPagerLinkMessage reply = ParsePagerMessage(text);
    if (reply.Type == QLatin1String("mc")) {
        const QString id = reply.Value(QStringLiteral("id"));
        const QString result = reply.Value(QStringLiteral("mrt"));
        // An empty id must not be looked up, because it would match the first page not yet sent.
        const qsizetype index = id.isEmpty() ? -1 : FIds.indexOf(id);
        if (index < 0)
            throw EPagerLink(Format(QStringLiteral("Wrong MsgId(%s) or message is already confirmed."), {id}));
        IPagerMessage* p = FPending[static_cast<size_t>(index)];
        // Removed from both lists before the result is reported, since the handler may call Send
        // or Forget and so shift the indexes.
        FPending.erase(FPending.begin() + index);
        FIds.removeAt(index);
        if (result == QLatin1String("msc"))
            p->PagerSucceeded();
        else if (result == QLatin1String("cer"))
            p->PagerFailed(QStringLiteral("Error creating paging message - check paging service settings."));
        else if (result == QLatin1String("mer"))
            p->PagerFailed(QStringLiteral("Error sending paging message."));
    } else if (reply.Type == QLatin1String("ss")) {
        FServices = reply.Values(QStringLiteral("srv"));
        if (!FServices.isEmpty() && !FServices.contains(FCurrentService, Qt::CaseInsensitive)) {
            // When the messenger does not offer the service in use, its first one is taken for
            // this run; unlike SetCurrentService, this leaves the configuration alone.
            FCurrentService = FServices.first();
            Log(Format(QStringLiteral(" Current pager service changed to %s."), {FCurrentService}));
        }
        // The service list doubles as the ready signal: a socket connection alone does not let
        // pages out.
        FConnected = true;
    }
}

void TPagerMessageSender::ResponseTimerFired()
{
    FResponseTimer->Stop();
    FConnected = false;
    // Clearing the ids makes the pages unsent again. If two pages went out as 1 and 2, they next
    // go out as 3 and 4, and a confirmation that still names 1 is rejected instead of being taken
    // for the new attempt.
    for (QString& id : FIds)
        id.clear();
    if (FProcess) {
        if (!StopProgram()) {
            FFailed = true;
            return;
        }
        Log(QStringLiteral(" Pager Messenger was terminated."));
    }
    if (!LaunchProgram()) {
        Log(QStringLiteral(" Pager Messenger has failed to restart."));
        FFailed = true;
        return;
    }
    Log(QStringLiteral(" Pager Messenger was restarted."));
    // Only the response timer is started here. The send timer follows in DataAvailable, when the
    // new messenger first reports.
    if (!FPending.empty())
        FResponseTimer->Start(FResponseInterval);
}

// The question is asked only while pages are pending, and a refusal ends the call silently. A
// missing client and a failed write both lead to the same error box and log entry.
void TPagerMessageSender::OpenConfiguration(qintptr windowHandle, const std::function<bool(const QString&)>& confirm)
{
    if (!FPending.empty() &&
        !confirm(TranslateFormat(QStringLiteral("Pager module is currently processing %d pager messages. Changing "
                                                "service settings may result in some of messages being undelivered. "
                                                "Proceed anyway?"),
                                 {static_cast<int>(FPending.size())})))
        return;
    QTcpSocket* client = FirstClient();
    if (client && client->write(BuildPagerMessage(QStringLiteral("pmsc"), {{QStringLiteral("hwnd"),
                                                                        QString::number(windowHandle)}})
                                    .toUtf8()) >= 0)
        return;
    const QString text = QStringLiteral("Error opening pager configuration.");
    ShowErrorBox(TranslateText(text));
    Log(QStringLiteral(" ") + TranslateText(text));
}

// Does not wait for the answer; the list arrives later through HandleMessage. Without a connected
// client nothing happens.
void TPagerMessageSender::RequestServices()
{
    if (QTcpSocket* client = FirstClient())
        if (client->write(BuildPagerMessage(QStringLiteral("ss"), {}).toUtf8()) < 0)
            Log(QStringLiteral(" ") + client->errorString());
}

void TPagerMessageSender::SetCurrentService(const QString& name)
{
    FCurrentService = name;
    GetAppConfig().SetPagerService(name);
}

namespace {
std::unique_ptr<TPagerMessageSender> SharedPagerSender;
TCommTimerFactory SharedPagerTimers = CreateQtCommTimer;
}

// The notifier counts only in the call that creates the link; later calls get the same link
// whatever they pass.
TPagerMessageSender& GetPagerMessageSender(TAlarmNotifier& notifier)
{
    if (!SharedPagerSender)
        SharedPagerSender = std::make_unique<TPagerMessageSender>(notifier, SharedPagerTimers);
    return *SharedPagerSender;
}

void SetPagerSenderTimers(TCommTimerFactory timers)
{
    // Read only when the link is created, so this has no effect on a link that already exists.
    SharedPagerTimers = std::move(timers);
}

void FreePagerMessageSender()
{
    SharedPagerSender.reset();
}

// Does not create the link, so a page can be forgotten even if the pager was never used or the
// link is already freed.
void ForgetPagerMessage(IPagerMessage& message)
{
    if (SharedPagerSender)
        SharedPagerSender->Forget(message);
}

}  // namespace ovd
