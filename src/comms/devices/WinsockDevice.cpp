/*
 * Runs a device's line over a TCP socket and turns the socket's signals into the open states,
 * messages and error reports of TDirectDevice. Configure picks host, port and telnet handling,
 * Open starts the connect, and SocketConnected or SocketError finishes it. Received bytes pass the
 * telnet filter, when it is on, before DataAvailable; frames leave through WriteToSocket, which
 * escapes them. FPendingError ties the failure of an open connection to its later close, so
 * SocketError, HandleMessage and SocketDisconnected work as one sequence.
 */
#include "comms/devices/WinsockDevice.h"

#include "comms/base/WinsockException.h"
#include "core/Codepage.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "platform/Guarded.h"

#include <QDateTime>
#include <QThread>

namespace ovd {

namespace {

constexpr const char* kProxyProductName = "OvidaneII";
constexpr const char* kProxySerialNumber = "s/n";
constexpr const char* kProxyTextFormat =
    "<?wexa.comms.proxy version=\"1.1\"?><config-tarselp-ip-v1 name=\"%s\" serialNumber=\"%s\" "
    "ipHost=\"%s\" ipPort=\"%s\" telnet=\"%s\" tarselpAddr=\"%s\" /><?end?>";

struct TSocketErrorCode {
    QAbstractSocket::SocketError Error;
    int Code;
};

// Qt's socket failures on the Winsock codes the rest of the comms stack knows.
constexpr TSocketErrorCode kSocketErrorCodes[] = {
    {.Error = QAbstractSocket::RemoteHostClosedError, .Code = 0},
    {.Error = QAbstractSocket::ConnectionRefusedError, .Code = 10061},
    {.Error = QAbstractSocket::HostNotFoundError, .Code = 11001},
    {.Error = QAbstractSocket::SocketAccessError, .Code = 10013},
    {.Error = QAbstractSocket::SocketResourceError, .Code = 10055},
    {.Error = QAbstractSocket::SocketTimeoutError, .Code = 10060},
    {.Error = QAbstractSocket::DatagramTooLargeError, .Code = 10040},
    {.Error = QAbstractSocket::NetworkError, .Code = 10050},
    {.Error = QAbstractSocket::AddressInUseError, .Code = 10048},
    {.Error = QAbstractSocket::SocketAddressNotAvailableError, .Code = 10049},
    {.Error = QAbstractSocket::UnsupportedSocketOperationError, .Code = 10045},
    {.Error = QAbstractSocket::UnfinishedSocketOperationError, .Code = 10045},
    {.Error = QAbstractSocket::OperationError, .Code = 10057},
    {.Error = QAbstractSocket::ProxyConnectionRefusedError, .Code = 10061},
    {.Error = QAbstractSocket::ProxyConnectionClosedError, .Code = 10054},
    {.Error = QAbstractSocket::ProxyConnectionTimeoutError, .Code = 10060},
    {.Error = QAbstractSocket::ProxyNotFoundError, .Code = 11001},
};

constexpr int kUnknownSocketErrorCode = 10050;

}  // namespace

// Takes the first row that matches: HostNotFoundError gives 11001, while SslHandshakeFailedError
// has no row and gives 10050, the code NetworkError has too.
int WinsockCodeFor(QAbstractSocket::SocketError error)
{
    for (const TSocketErrorCode& row : kSocketErrorCodes) {
        if (row.Error == error)
            return row.Code;
    }
    return kUnknownSocketErrorCode;
}

TWinsockDevice::TWinsockDevice(QString name, const TDeviceConfig& config, TCommTimerFactory timers, TClock now)
    : TDirectDevice(std::move(name), config, std::move(timers)), FNow(std::move(now))
{
    if (!FNow)
        FNow = [] { return QDateTime::currentMSecsSinceEpoch(); };
    QObject::connect(&FSocket, &TTcpStream::Connected, [this] {
        RunGuarded("socket connected", [this] { SocketConnected(); });
    });
    QObject::connect(&FSocket, &TTcpStream::Disconnected, [this] {
        RunGuarded("socket disconnected", [this] { SocketDisconnected(); });
    });
    QObject::connect(&FSocket, &TTcpStream::ErrorOccurred, [this](QAbstractSocket::SocketError error) {
        // An orderly close by the peer maps to 0 and is no error; the Disconnected signal deals
        // with it.
        const int code = WinsockCodeFor(error);
        if (code != 0)
            RunGuarded("socket error", [this, code] { SocketError(code); });
    });
    FSocket.OnReceived = [this](QByteArrayView bytes) {
        RunGuarded("socket data", [this, bytes] { SocketData(bytes); });
    };
    // Of 100 bytes, a first part of 60 leaves 40 waiting and is passed over; only the part that
    // empties the buffer calls OutputSent.
    FSocket.OnBytesWritten = [this](qint64) {
        if (FSocket.BytesToWrite() == 0)
            RunGuarded("socket output", [this] { OutputSent(); });
    };
}

TWinsockDevice::~TWinsockDevice()
{
    // The handlers capture this, so they are cut off before Abort, which could otherwise signal a
    // disconnect into an object being destroyed.
    QObject::disconnect(&FSocket, nullptr, nullptr, nullptr);
    FSocket.OnReceived = nullptr;
    FSocket.OnBytesWritten = nullptr;
    FSocket.Abort();
}

QString TWinsockDevice::FormatProxyText(const TConnectionSettings& settings)
{
    return Format(QString::fromLatin1(kProxyTextFormat),
                  {kProxyProductName, kProxySerialNumber, settings.IpHost, settings.IpPort,
                   settings.TelnetProcessing ? "true" : "false", settings.Address});
}

void TWinsockDevice::Configure(const TConnectionSettings& settings)
{
    TDirectDevice::Configure(settings);
    if (!settings.UsesProxy) {
        FHost = settings.IpHost;
        FPort = static_cast<quint16>(settings.IpPort.toUShort());
        FTelnetProcessing = settings.TelnetProcessing;
        FProxyText.clear();
    } else {
        FHost = settings.ProxyHost;
        FPort = static_cast<quint16>(settings.ProxyPort);
        // Behind a proxy the telnet flag travels in the proxy text, and this side passes the bytes
        // through unfiltered.
        FTelnetProcessing = false;
        FProxyText = FormatProxyText(settings);
    }
}

void TWinsockDevice::Open()
{
    SetConnectRetries(Config().TarselPConnectRetries);
    // A socket still connected is used again: the telnet state, FPendingError and FOpenedAt stay
    // as they were.
    if (FSocket.State() == QAbstractSocket::ConnectedState) {
        SetOpenState(TOpenState::Open);
        if (OnOpened)
            OnOpened();
        return;
    }
    // State and pending error are set before Abort: if that signals the end of the old connection,
    // SocketDisconnected finds no error and a state other than Open, and returns.
    SetOpenState(TOpenState::Opening);
    FPendingError = 0;
    FTelnet.Reset();
    FOpenedAt = FNow();
    // The connect completes later, through SocketConnected or SocketError.
    FSocket.Abort();
    FSocket.ConnectToHost(FHost, FPort);
}

void TWinsockDevice::SocketConnected()
{
    // The proxy text has to be the first bytes on the connection, so it goes out before OnOpened
    // lets the owner send.
    if (!FProxyText.isEmpty())
        FSocket.Write(StringToAnsi(FProxyText));
    if (FPendingError == 0 && OpenState() == TOpenState::Opening) {
        SetOpenState(TOpenState::Open);
        if (OnOpened)
            OnOpened();
    }
}

void TWinsockDevice::SocketError(int errorCode)
{
    if (OpenState() == TOpenState::Open) {
        // Held until the socket has closed, then reported once.
        FPendingError = errorCode;
        PostDeviceMessage(WM_TCP_PEER_CLOSED);
    } else if (OpenState() == TOpenState::Opening) {
        SetOpenState(TOpenState::Closed);
        ReportSocketError(errorCode, TranslateText(QStringLiteral("Could not establish ethernet connection")));
    }
}

void TWinsockDevice::SocketDisconnected()
{
    if (FClosingLine)
        return;
    if (FPendingError != 0) {
        SetOpenState(TOpenState::Closed);
        // The code is copied and cleared before StopAll and the report, so a second pass through
        // here does not report it again.
        const int code = FPendingError;
        FPendingError = 0;
        StopAll();
        ReportSocketError(code, TranslateText(QStringLiteral("Could not establish ethernet connection")));
        return;
    }
    if (OpenState() != TOpenState::Open)
        return;
    // While the socket still counts as connected the state stays Open, and WM_TCP_ERROR_CLOSE
    // brings control back here when it is handled.
    if (LineIsOpen()) {
        PostDeviceMessage(WM_TCP_ERROR_CLOSE);
    } else {
        SetOpenState(TOpenState::Closed);
        PostDeviceMessage(WM_DEVICE_EVENT);
    }
    StopAll();
}

void TWinsockDevice::SocketData(QByteArrayView raw)
{
    if (!FTelnetProcessing) {
        DataAvailable(raw);
        return;
    }
    QByteArray replies;
    const QByteArray data = FTelnet.Receive(raw, replies);
    // The filter's answers go straight to the socket, past WriteToSocket, which would run them
    // through Escape as if they were data.
    if (!replies.isEmpty())
        FSocket.Write(replies);
    if (!data.isEmpty())
        DataAvailable(data);
}

void TWinsockDevice::HandleMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_TCP_PEER_CLOSED:
        // Zero means the error was already reported by SocketDisconnected or dropped by a new
        // Open.
        if (FPendingError != 0) {
            if (LineIsOpen())
                FSocket.DisconnectFromHost();
            else
                SocketDisconnected();
        }
        break;
    case WM_TCP_ERROR_CLOSE:
        SocketDisconnected();
        break;
    default:
        TDirectDevice::HandleMessage(message);
    }
}

void TWinsockDevice::CloseAndReport()
{
    // A socket closes at once; unlike a serial line there is nothing to let settle.
    SetClosed(true);
    PostDeviceMessage(WM_DEVICE_EVENT);
}

bool TWinsockDevice::EscapesControlChars(const TConnectionSettings& settings) const
{
    // Reads the settings passed in, since FTelnetProcessing is false behind a proxy even when they
    // ask for telnet.
    return settings.TelnetProcessing;
}

bool TWinsockDevice::HardCloseDue() const
{
    // A negative limit turns the check off. Time counts from the start of the connect in Open, and
    // the limit itself is not yet due: with 5000 ms and an open at 10000, 15000 gives false and
    // 15001 true.
    const int limitMs = Config().WinsockHardCloseMs;
    if (limitMs < 0)
        return false;
    return FNow() - FOpenedAt > limitMs;
}

bool TWinsockDevice::LineIsOpen() const
{
    return FSocket.State() == QAbstractSocket::ConnectedState;
}

void TWinsockDevice::CloseLine()
{
    // Abort can signal the disconnect before it returns; the flag makes SocketDisconnected ignore
    // it.
    FClosingLine = true;
    FSocket.Abort();
    FClosingLine = false;
}

bool TWinsockDevice::WaitForInput(int ms)
{
    return LineIsOpen() && FSocket.WaitForReadyRead(ms);
}

void TWinsockDevice::WriteFrame(const QByteArray& data, bool nineBit)
{
    if (!LineIsOpen())
        throw EComPortNotOpen(TranslateText(QStringLiteral("The ethernet socket is not connected")));
    if (!SendSlowly()) {
        WriteToSocket(data);
        return;
    }
    // A terminal server passes on what each write brings: every character goes out in its own
    // write, handed to the system at once, with the pause after it, as on a serial line.
    for (char c : data) {
        WriteToSocket(QByteArray(1, c));
        FSocket.Flush();
        QThread::msleep(static_cast<unsigned long>(CharDelay()));
    }
}

void TWinsockDevice::WriteToSocket(const QByteArray& data)
{
    const QByteArray bytes = FTelnetProcessing ? TTelnetFilter::Escape(data) : data;
    // The count is checked against the escaped bytes, which can be more than data holds; a short
    // write raises ECommException.
    if (FSocket.Write(bytes) != bytes.size())
        throw ECommException(FSocket.ErrorString());
}

void TWinsockDevice::ReportSocketError(int code, const QString& defaultText)
{
    QString text;
    EWinsockException::GetErrorText(code, defaultText, text);
    ReportError(code, text);
}

}  // namespace ovd
