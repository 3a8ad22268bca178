/*
 * Takes page requests from the local link, sends them one at a time through a modem, and answers
 * each with a result code. Start opens the link, and from then on Qt signals drive the work, so an
 * event loop must run. A request joins FPages; Next opens the modem for the front page, ModemLine
 * takes it from Init to Dial to the message block, and Finish answers, removes the page and starts
 * the pause before the next one. While FState is not Idle, the front of FPages is the page in
 * progress.
 */
#include "pager/PagerMessenger.h"

#include <QCoreApplication>
#include <QSettings>

namespace ovd {

namespace {
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr int kCommandTimeoutMs = 5000;
// A modem needs a moment on the hook after DTR drops before it takes the next call.
constexpr int kHangUpPauseMs = 1000;
}  // namespace

TPagerSettings ReadPagerSettings(const QString& fileName)
{
    // The defaults of TPagerSettings serve as fallbacks, so a missing key leaves them in force.
    TPagerSettings settings;
    QSettings ini(fileName, QSettings::IniFormat);
    settings.Device = ini.value(QStringLiteral("Modem/Device")).toString();
    settings.Baud = ini.value(QStringLiteral("Modem/Baud"), settings.Baud).toInt();
    settings.Init = ini.value(QStringLiteral("Modem/Init"), settings.Init).toString();
    settings.DialTimeoutSec = ini.value(QStringLiteral("Modem/DialTimeout(sec)"), settings.DialTimeoutSec).toInt();
    const QStringList services = ini.value(QStringLiteral("Services/List")).toStringList();
    if (!services.isEmpty())
        settings.Services = services;
    // Each service has a section of its own name that holds its number; a missing one gives an
    // empty string.
    for (const QString& service : settings.Services)
        settings.CentreNumbers[service] = ini.value(service + QStringLiteral("/Number")).toString();
    return settings;
}

QByteArray TapBlock(const QString& number, const QString& message)
{
    QByteArray block;
    block += kStx;
    block += number.toLatin1() + '\r' + message.toLatin1() + '\r';
    block += kEtx;
    // The sum runs from STX to ETX, so it must be complete before its own characters are added.
    // For number "1" and message "A" it is 2+49+13+65+13+3 = 145, hex 091, sent as "091". Digits
    // above nine become the characters from ":" to "?".
    unsigned sum = 0;
    for (char c : block)
        sum += static_cast<unsigned char>(c) & 0x7F;
    // Twelve bits of the sum, four to a character, each offset from "0".
    block += static_cast<char>(0x30 + ((sum >> 8) & 0x0F));
    block += static_cast<char>(0x30 + ((sum >> 4) & 0x0F));
    block += static_cast<char>(0x30 + (sum & 0x0F));
    return block + '\r';
}

TPagerMessenger::TPagerMessenger(TPagerSettings settings, quint16 port) : FSettings(std::move(settings)), FPort(port)
{
    FTimeout.setSingleShot(true);
    // One timer covers both waiting states, the reply to the init string and the call itself.
    connect(&FTimeout, &QTimer::timeout, this, [this] { Finish(QStringLiteral("mer")); });
    connect(&FLink, &QTcpSocket::readyRead, this, [this] { LinkData(); });
    connect(&FLink, &QTcpSocket::connected, this, [this] { SendServices(); });
    connect(&FLink, &QTcpSocket::disconnected, qApp, &QCoreApplication::quit);
    connect(&FLink, &QTcpSocket::errorOccurred, qApp, [] { QCoreApplication::exit(1); });
    connect(&FModem, &QSerialPort::readyRead, this, [this] { ModemData(); });
}

void TPagerMessenger::Start()
{
    FLink.connectToHost(QStringLiteral("127.0.0.1"), FPort);
}

void TPagerMessenger::SendServices()
{
    TPagerLinkMessage::TFields fields;
    // The field name "srv" repeats, once per service.
    for (const QString& service : FSettings.Services)
        fields.emplace_back(QStringLiteral("srv"), service);
    FLink.write(BuildPagerMessage(QStringLiteral("ss"), fields).toUtf8());
}

void TPagerMessenger::Answer(const QString& id, const QString& result)
{
    FLink.write(BuildPagerMessage(QStringLiteral("mc"), {{QStringLiteral("id"), id}, {QStringLiteral("mrt"), result}})
                    .toUtf8());
}

void TPagerMessenger::LinkData()
{
    // A message may arrive in pieces, so the unfinished rest stays in FLinkBuffer until more data
    // comes.
    FLinkBuffer += FLink.readAll();
    for (const QString& text : TakePagerMessages(FLinkBuffer)) {
        try {
            LinkMessage(ParsePagerMessage(text));
        } catch (const std::exception&) {
            // An unreadable message has no id to answer.
        }
    }
}

void TPagerMessenger::LinkMessage(const TPagerLinkMessage& message)
{
    if (message.Type == QLatin1String("ss")) {
        SendServices();
    } else if (message.Type == QLatin1String("pmm")) {
        TPage page{message.Value(QStringLiteral("id")), message.Value(QStringLiteral("srv")),
                   message.Value(QStringLiteral("num")), message.Value(QStringLiteral("msg"))};
        // An unknown service is answered at once and never reaches the queue or the modem.
        if (!FSettings.Services.contains(page.Service, Qt::CaseInsensitive)) {
            Answer(page.Id, QStringLiteral("cer"));
            return;
        }
        FPages.push_back(page);
        Next();
    }
}

void TPagerMessenger::Next()
{
    // Safe to call at any time: a busy modem, the pause after a call or an empty queue makes it do
    // nothing, and the timer set in Finish calls it again.
    if (FState != TState::Idle || !FOnHook || FPages.empty())
        return;
    FModem.setPortName(FSettings.Device);
    FModem.setBaudRate(FSettings.Baud);
    if (!FModem.open(QIODevice::ReadWrite)) {
        // Finish answers and drops this page, so a port that will not open does not block the
        // queue.
        Finish(QStringLiteral("mer"));
        return;
    }
    // Leftovers of the previous call must not be taken for replies to this one.
    FModemBuffer.clear();
    FState = TState::Init;
    FModem.write(FSettings.Init.toLatin1() + '\r');
    FTimeout.start(kCommandTimeoutMs);
}

void TPagerMessenger::ModemData()
{
    FModemBuffer += FModem.readAll();
    for (qsizetype end = FModemBuffer.indexOf('\n'); end >= 0; end = FModemBuffer.indexOf('\n')) {
        const QByteArray line = FModemBuffer.left(end).trimmed();
        FModemBuffer.remove(0, end + 1);
        // The state is tested for each line, because a line can end the call through Finish; the
        // lines after it are then dropped.
        if (!line.isEmpty() && FState != TState::Idle)
            ModemLine(line);
    }
}

void TPagerMessenger::ModemLine(const QByteArray& line)
{
    // Needs a page in the queue, which a state other than Idle ensures. The reference dies when
    // Finish removes the page, so nothing may use it afterwards.
    const TPage& page = FPages.front();
    if (FState == TState::Init) {
        if (line == "OK") {
            FState = TState::Dial;
            const QString service = FSettings.Services.filter(page.Service, Qt::CaseInsensitive).value(0);
            FModem.write("ATDT" + FSettings.CentreNumbers[service].toLatin1() + '\r');
            // Restarting replaces the shorter command timeout, as a call takes longer to be set
            // up.
            FTimeout.start(FSettings.DialTimeoutSec * 1000);
        } else if (line == "ERROR") {
            Finish(QStringLiteral("mer"));
        }
        return;
    }
    if (line.startsWith("CONNECT")) {
        FModem.write(TapBlock(page.Number, page.Message));
        // Waits because Finish closes the port, and bytes still unsent would be lost.
        FModem.waitForBytesWritten(kCommandTimeoutMs);
        Finish(QStringLiteral("msc"));
    } else if (line == "BUSY" || line == "NO CARRIER" || line == "NO DIALTONE" || line == "NO ANSWER" ||
               line == "ERROR") {
        Finish(QStringLiteral("mer"));
    }
}

void TPagerMessenger::Finish(const QString& result)
{
    FTimeout.stop();
    // Closing the port drops DTR, which ends the call.
    if (FModem.isOpen())
        FModem.close();
    FState = TState::Idle;
    if (!FPages.empty()) {
        // The answer needs the page's id, so it goes out before the page is removed.
        Answer(FPages.front().Id, result);
        FPages.pop_front();
    }
    // Holds Next back during the pause, even when a new request arrives meanwhile.
    FOnHook = false;
    QTimer::singleShot(kHangUpPauseMs, this, [this] {
        FOnHook = true;
        Next();
    });
}

}  // namespace ovd
