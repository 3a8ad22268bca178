#pragma once
// A Hayes modem on a serial port, in the role the telephony component plays for the modem device:
// dial with attempts and a retry wait, auto-answer after a number of rings, cancel a call, and
// report connect, port close, failure and call-state changes.

#include "comms/base/CommException.h"
#include "comms/base/CommTimer.h"
#include "comms/devices/NbsComPort.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class EModemNotInstalled : public ECommException {
public:
    using ECommException::ECommException;
};
class EModemBusy : public ECommException {
public:
    using ECommException::ECommException;
};

class TAtModem {
public:
    enum class TMode { Idle, Dialling, Listening, Connected };

    // Call-state reports of OnStatus.
    static constexpr int kCallStateMessage = 2;
    static constexpr int kCallIdle = 1;
    static constexpr int kCallAccepted = 4;
    static constexpr int kCallDisconnected = 0x4000;
    // A modem's reply line is short; bytes beyond this without a line end are noise, and only the
    // last ones are kept.
    static constexpr int kMaxReplyLineLength = 256;

    TAtModem(TNbsComPort& port, TCommTimerFactory timers);
    ~TAtModem();

    QString SelectedDevice;
    int Baud = 9600;
    int MaxDialAttempts = 1;
    int RetryWaitSec = 60;
    int AnswerOnRing = 2;

    TMode Mode() const { return FMode; }
    void Dial(const QString& number);
    void AutoAnswer();
    // Ends the call or releases the auto-answer: DTR drops and the port closes.
    void CancelCall();
    // Takes the port's bytes; answers those that belong to the connected call.
    QByteArray Received(const QByteArray& bytes);
    // The port failed under the call.
    void LineLost();
    // The reply line received so far, without its end.
    qsizetype PendingLineLength() const { return FLine.size(); }

    std::function<void()> OnConnect;
    std::function<void()> OnPortClose;
    std::function<void()> OnFail;
    std::function<void(int message, int param1, int param2)> OnStatus;

private:
    void OpenPort();
    void SendCommand(const QString& command);
    void CommandLine(const QString& line, QByteArray& rest, const QByteArray& after);
    void DialFailed();
    void EndCall();
    QByteArray ScanForCarrierLoss(const QByteArray& bytes);

    TNbsComPort& FPort;
    std::unique_ptr<ICommTimer> FRetryTimer;
    TMode FMode = TMode::Idle;
    QString FNumber;
    int FDialAttemptsLeft = 0;
    QByteArray FLine;
    QByteArray FTail;
};

}  // namespace ovd
