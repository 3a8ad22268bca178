/*
 * Drives a modem by AT commands over a serial port and separates its replies from the data of the
 * call. Dial and AutoAnswer open the port, set FMode and send a command; the port's bytes then
 * come in through Received. Until CONNECT they are cut into reply lines for CommandLine;
 * afterwards they pass through ScanForCarrierLoss, which hands on the data and watches for the
 * hang-up. FMode decides how bytes are read, and EndCall brings it back to Idle.
 */
#include "comms/devices/AtModem.h"

#include "core/Codepage.h"

namespace ovd {

namespace {

constexpr int kMsPerSecond = 1000;
const QByteArray kNoCarrier = QByteArrayLiteral("NO CARRIER");

// Matches the start of the line, case-sensitively, so a reply with more text after "BUSY" still
// counts.
bool IsDialFailure(const QString& line)
{
    static const char* const kFailures[] = {"BUSY", "NO CARRIER", "NO DIALTONE", "NO DIAL TONE", "NO ANSWER", "ERROR"};
    for (const char* failure : kFailures) {
        if (line.startsWith(QLatin1String(failure)))
            return true;
    }
    return false;
}

}  // namespace

TAtModem::TAtModem(TNbsComPort& port, TCommTimerFactory timers) : FPort(port), FRetryTimer(timers())
{
    FRetryTimer->OnTimer = [this] {
        // Redials only if the call is still being dialled when the wait ends.
        if (FMode == TMode::Dialling)
            SendCommand(QStringLiteral("ATD") + FNumber);
    };
}

TAtModem::~TAtModem()
{
    FRetryTimer->OnTimer = nullptr;
}

void TAtModem::OpenPort()
{
    if (FPort.IsOpen())
        FPort.Close();
    if (SelectedDevice.isEmpty())
        throw EModemNotInstalled(QStringLiteral("No modem selected"));
    FPort.SetPortName(SelectedDevice);
    FPort.SetBaud(Baud);
    try {
        FPort.InitPort();
    } catch (const EComPortMissing& e) {
        throw EModemNotInstalled(e.Message());
    } catch (const EComPortInUse& e) {
        throw EModemBusy(e.Message());
    }
    FPort.SetDataTerminalReady(true);
    // Leftovers of an earlier call must not join the first reply of this one.
    FLine.clear();
    FTail.clear();
}

void TAtModem::SendCommand(const QString& command)
{
    FPort.Write(StringToAnsi(command) + '\r');
}

void TAtModem::Dial(const QString& number)
{
    OpenPort();
    FNumber = number;
    // The dial below is the first attempt: with MaxDialAttempts 3, two retries are left.
    FDialAttemptsLeft = MaxDialAttempts - 1;
    // Set before the command goes out, because Received drops all bytes while Idle.
    FMode = TMode::Dialling;
    SendCommand(QStringLiteral("ATD") + number);
}

void TAtModem::AutoAnswer()
{
    OpenPort();
    FMode = TMode::Listening;
    SendCommand(QStringLiteral("ATS0=%1").arg(AnswerOnRing));
}

void TAtModem::CancelCall()
{
    FRetryTimer->Stop();
    if (!FPort.IsOpen()) {
        FMode = TMode::Idle;
        return;
    }
    try {
        // An armed auto-answer would otherwise outlive us in the modem.
        if (FMode == TMode::Listening) {
            // Has to be sent before EndCall closes the port.
            SendCommand(QStringLiteral("ATS0=0"));
            FPort.Drain();
        }
    } catch (const ECommException&) {
        // The port is closed below in any case.
    }
    EndCall();
    if (OnPortClose)
        OnPortClose();
}

void TAtModem::EndCall()
{
    FPort.SetDataTerminalReady(false);
    FPort.Close();
    FMode = TMode::Idle;
}

void TAtModem::LineLost()
{
    if (FMode == TMode::Idle)
        return;
    FRetryTimer->Stop();
    EndCall();
    if (OnPortClose)
        OnPortClose();
}

QByteArray TAtModem::Received(const QByteArray& bytes)
{
    if (FMode == TMode::Connected)
        return ScanForCarrierLoss(bytes);
    if (FMode == TMode::Idle)
        return {};
    QByteArray rest;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            FLine += c;
            if (FLine.size() > kMaxReplyLineLength)
                FLine.remove(0, FLine.size() - kMaxReplyLineLength);
            continue;
        }
        const QString line = AnsiToString(FLine).trimmed();
        FLine.clear();
        if (line.isEmpty())
            continue;
        CommandLine(line, rest, bytes.mid(i + 1));
        // The bytes after this line have already gone to CommandLine, which returned the call's
        // data in rest; reading on would take that data for replies.
        if (FMode != TMode::Dialling && FMode != TMode::Listening)
            return rest;
    }
    return rest;
}

void TAtModem::CommandLine(const QString& line, QByteArray& rest, const QByteArray& after)
{
    if (line.startsWith(QLatin1String("CONNECT"))) {
        // Read before FMode changes; only an answered call reports kCallAccepted, a dialled one
        // just OnConnect.
        const bool answered = FMode == TMode::Listening;
        FMode = TMode::Connected;
        if (answered && OnStatus)
            OnStatus(kCallStateMessage, kCallAccepted, 0);
        if (OnConnect)
            OnConnect();
        // Whatever follows the CONNECT line is the call's first data; skip the line end.
        qsizetype start = 0;
        while (start < after.size() && (after[start] == '\n' || after[start] == '\r'))
            ++start;
        rest = ScanForCarrierLoss(after.mid(start));
        return;
    }
    if (FMode == TMode::Dialling && IsDialFailure(line)) {
        DialFailed();
        return;
    }
    if (FMode == TMode::Listening && line.startsWith(QLatin1String("NO CARRIER"))) {
        // An answer that did not reach a carrier: the listen ends.
        EndCall();
        if (OnStatus)
            OnStatus(kCallStateMessage, kCallIdle, 0);
        if (OnPortClose)
            OnPortClose();
    }
}

// FMode stays Dialling during the wait, which the timer's check relies on. A RetryWaitSec of 60
// starts the timer with 60000 ms. With no attempts left the port closes before OnFail.
void TAtModem::DialFailed()
{
    if (FDialAttemptsLeft > 0) {
        --FDialAttemptsLeft;
        FRetryTimer->Start(RetryWaitSec * kMsPerSecond);
        return;
    }
    EndCall();
    if (OnFail)
        OnFail();
}

QByteArray TAtModem::ScanForCarrierLoss(const QByteArray& bytes)
{
    // Over a line without a carrier-detect signal the modem's "NO CARRIER" is the hang-up.
    const QByteArray window = FTail + bytes;
    const qsizetype at = window.indexOf(kNoCarrier);
    if (at < 0) {
        // Keeps the last 9 bytes, one less than the message, so a "NO CARRIER" split over two
        // reads is still found.
        FTail = window.right(kNoCarrier.size() - 1);
        return bytes;
    }
    FTail.clear();
    // Converts the position in window to one in bytes. With "abcNO CAR" kept and "RIER" arriving,
    // the match is at 3 and the kept part is 9 long, so 3 - 9 is raised to 0: no new data.
    const qsizetype dataEnd = qMax<qsizetype>(0, at - (window.size() - bytes.size()));
    QByteArray data = bytes.left(dataEnd);
    // Drops the line end in front of the message: "data\r\nNO CARRIER" yields "data". Line ends
    // that closed the data itself go too.
    while (!data.isEmpty() && (data.endsWith('\n') || data.endsWith('\r')))
        data.chop(1);
    EndCall();
    if (OnStatus)
        OnStatus(kCallStateMessage, kCallDisconnected, 0);
    if (OnPortClose)
        OnPortClose();
    return data;
}

}  // namespace ovd
