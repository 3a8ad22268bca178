#include "alarms/notify/PagerMessageSender.h"

#include "alarms/AlarmNotifier.h"
#include "core/AppConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "xml/XMLParser.h"

#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace ovd {

namespace {

const QByteArray kMessageEnd = "</XML>";
constexpr int kPortAttempts = 5;
constexpr quint16 kFirstRandomPort = 49152;
constexpr quint32 kRandomPorts = 16383;

// The escaped form of a value, as the XML parser writes it.
QString Escaped(const QString& value)
{
    TXMLNode node;
    node.SetText(value);
    return node.Value();
}

class EPagerLink : public Exception {
public:
    using Exception::Exception;
};

QString TextOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Text();
    return QString::fromUtf8(e.what());
}

}  // namespace

QString TPagerMessageSender::BuildMessage(const QString& type, const std::vector<std::pair<QString, QString>>& fields)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("<XML>") + crlf + QLatin1String(kXMLVersion) + crlf;
    std::vector<std::pair<QString, QString>> all{{QStringLiteral("Type"), type}};
    all.insert(all.end(), fields.begin(), fields.end());
    for (const auto& [name, value] : all) {
        if (value.isEmpty())
            text += QLatin1Char('<') + name + QStringLiteral("/>") + crlf;
        else
            text += QLatin1Char('<') + name + QLatin1Char('>') + Escaped(value) + QStringLiteral("</") + name +
                    QLatin1Char('>') + crlf;
    }
    return text + QStringLiteral("</XML>") + crlf;
}

QStringList TPagerMessageSender::TakeMessages(QByteArray& buffer)
{
    QStringList messages;
    for (;;) {
        const qsizetype end = buffer.indexOf(kMessageEnd);
        if (end < 0)
            break;
        qsizetype after = end + kMessageEnd.size();
        // The line's own end belongs to the message.
        while (after < buffer.size() && (buffer[after] == '\r' || buffer[after] == '\n'))
            ++after;
        messages << QString::fromUtf8(buffer.left(after));
        buffer.remove(0, after);
    }
    return messages;
}

TPagerMessageSender::TPagerMessageSender(TAlarmNotifier& notifier, TCommTimerFactory timers)
    : FNotifier(notifier), FResponseTimer(timers()), FSendTimer(timers())
{
    FResponseTimer->OnTimer = [this] { ResponseTimerFired(); };
    FSendTimer->OnTimer = [this] { SendTimerFired(); };
    try {
        const TAppConfig& config = GetAppConfig();
        FResponseInterval = std::max(config.GetPagerRespondTimeOut() * 1000, 1000);
        FCurrentService = config.GetPagerService();
        FProgramPath = config.GetPagerMessenger();
        FServer = std::make_unique<QTcpServer>();
        connect(FServer.get(), &QTcpServer::newConnection, this, [this] { ClientConnected(); });
        const QString port = config.GetPagerComPort();
        if (port.compare(QStringLiteral("random"), Qt::CaseInsensitive) != 0) {
            if (!FServer->listen(QHostAddress::LocalHost, static_cast<quint16>(port.toUInt())))
                throw EPagerLink(FServer->errorString());
        } else {
            for (int attempt = 1;; ++attempt) {
                const auto random = static_cast<quint16>(kFirstRandomPort + QRandomGenerator::global()->bounded(kRandomPorts));
                if (FServer->listen(QHostAddress::LocalHost, random))
                    break;
                if (attempt == kPortAttempts)
                    throw EPagerLink(FServer->errorString());
            }
        }
        StartProgram();
    } catch (const std::exception& e) {
        Log(QStringLiteral(" Pager Messenger failed to start. ") + TextOf(e));
        FFailed = true;
    }
}

TPagerMessageSender::~TPagerMessageSender()
{
    TimersOff();
    if (FProcess && !StopProgram())
        FFailed = true;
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

bool TPagerMessageSender::LaunchProgram()
{
    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    FProcess->start(FProgramPath, {QStringLiteral("/Port=%1").arg(Port())});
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
    while (QTcpSocket* client = FServer->nextPendingConnection()) {
        client->setParent(this);
        FClients.emplace_back(client);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { DataAvailable(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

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

void TPagerMessageSender::Send(IPagerMessage& message)
{
    if (FFailed) {
        const QString text = TranslateText(QStringLiteral("Pager Messenger has failed to initialize."));
        std::vector<IPagerMessage*> pending;
        pending.swap(FPending);
        FIds.clear();
        for (IPagerMessage* p : pending)
            p->PagerFailed(text);
        message.PagerFailed(text);
        return;
    }
    if (FPending.size() < kMaxPending) {
        FPending.push_back(&message);
        FIds << QString();
        TimersOn();
        return;
    }
    message.PagerFailed(TranslateText(QStringLiteral("Pager Messenger queue overflow.")));
}

void TPagerMessageSender::Forget(IPagerMessage& message)
{
    for (size_t i = 0; i < FPending.size(); ++i)
        if (FPending[i] == &message) {
            FPending.erase(FPending.begin() + static_cast<std::ptrdiff_t>(i));
            FIds.removeAt(static_cast<qsizetype>(i));
            return;
        }
}

void TPagerMessageSender::SendTimerFired()
{
    if (FConnected) {
        try {
            for (size_t i = 0; i < FPending.size(); ++i) {
                if (!FIds[static_cast<qsizetype>(i)].isEmpty())
                    continue;
                QTcpSocket* client = FirstClient();
                if (!client)
                    break;
                const QString id = QString::number(FNextId++);
                IPagerMessage* p = FPending[i];
                const QString service = p->PagerService().isEmpty() ? FCurrentService : p->PagerService();
                const QString text = BuildMessage(QStringLiteral("pmm"), {{QStringLiteral("id"), id},
                                                                          {QStringLiteral("srv"), service},
                                                                          {QStringLiteral("num"), p->PagerNumber()},
                                                                          {QStringLiteral("msg"), p->PagerText()}});
                if (client->write(text.toUtf8()) < 0)
                    throw EPagerLink(client->errorString());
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
    TimersOff();
    const QByteArray data = client->readAll();
    if (data.isEmpty()) {
        if (!FPending.empty())
            FResponseTimer->Start(FResponseInterval);
        return;
    }
    FBuffer += data;
    for (const QString& text : TakeMessages(FBuffer)) {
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

TPagerMessageSender::TReply TPagerMessageSender::ParseReply(const QString& text)
{
    TXMLNode root;
    root.LoadFromText(text);
    auto child = [&root](const char* name) {
        const TXMLNode* node = root.FindChild(QLatin1String(name));
        return node ? node->GetText() : QString();
    };
    TReply reply{.Type = child("Type"), .Id = child("id"), .Result = child("mrt"), .Services = {}};
    std::vector<TXMLNode*> services;
    root.FindChildren(QStringLiteral("srv"), services);
    for (const TXMLNode* service : services)
        reply.Services << service->GetText();
    return reply;
}

void TPagerMessageSender::HandleMessage(const QString& text)
{
    const TReply reply = ParseReply(text);
    if (reply.Type == QLatin1String("mc")) {
        const qsizetype index = reply.Id.isEmpty() ? -1 : FIds.indexOf(reply.Id);
        if (index < 0)
            throw EPagerLink(Format(QStringLiteral("Wrong MsgId(%s) or message is already confirmed."), {reply.Id}));
        IPagerMessage* p = FPending[static_cast<size_t>(index)];
        FPending.erase(FPending.begin() + index);
        FIds.removeAt(index);
        if (reply.Result == QLatin1String("msc"))
            p->PagerSucceeded();
        else if (reply.Result == QLatin1String("cer"))
            p->PagerFailed(QStringLiteral("Error creating paging message - check paging service settings."));
        else if (reply.Result == QLatin1String("mer"))
            p->PagerFailed(QStringLiteral("Error sending paging message."));
    } else if (reply.Type == QLatin1String("ss")) {
        FServices = reply.Services;
        if (!FServices.isEmpty() && !FServices.contains(FCurrentService, Qt::CaseInsensitive)) {
            FCurrentService = FServices.first();
            Log(Format(QStringLiteral(" Current pager service changed to %s."), {FCurrentService}));
        }
        FConnected = true;
    }
}

void TPagerMessageSender::ResponseTimerFired()
{
    FResponseTimer->Stop();
    FConnected = false;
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
    if (!FPending.empty())
        FResponseTimer->Start(FResponseInterval);
}

void TPagerMessageSender::OpenConfiguration(qintptr windowHandle, const std::function<bool(const QString&)>& confirm)
{
    if (!FPending.empty() &&
        !confirm(TranslateFormat(QStringLiteral("Pager module is currently processing %d pager messages. Changing "
                                                "service settings may result in some of messages being undelivered. "
                                                "Proceed anyway?"),
                                 {static_cast<int>(FPending.size())})))
        return;
    QTcpSocket* client = FirstClient();
    if (client && client->write(BuildMessage(QStringLiteral("pmsc"), {{QStringLiteral("hwnd"),
                                                                        QString::number(windowHandle)}})
                                    .toUtf8()) >= 0)
        return;
    const QString text = QStringLiteral("Error opening pager configuration.");
    ShowErrorBox(TranslateText(text));
    Log(QStringLiteral(" ") + TranslateText(text));
}

void TPagerMessageSender::RequestServices()
{
    if (QTcpSocket* client = FirstClient())
        if (client->write(BuildMessage(QStringLiteral("ss"), {}).toUtf8()) < 0)
            Log(QStringLiteral(" ") + client->errorString());
}

void TPagerMessageSender::SetCurrentService(const QString& name)
{
    FCurrentService = name;
    GetAppConfig().SetPagerService(name);
}

namespace {
std::unique_ptr<TPagerMessageSender> SharedPagerSender;
}

TPagerMessageSender& GetPagerMessageSender()
{
    if (!SharedPagerSender)
        SharedPagerSender = std::make_unique<TPagerMessageSender>(GetAlarmNotifier());
    return *SharedPagerSender;
}

void FreePagerMessageSender()
{
    SharedPagerSender.reset();
}

void ForgetPagerMessage(IPagerMessage& message)
{
    if (SharedPagerSender)
        SharedPagerSender->Forget(message);
}

}  // namespace ovd
