#pragma once
// The SMTP sender: a worker thread that sends the queued alarm e-mails over one SMTP connection
// (libcurl, one handle per run kept open between messages) and reports each result.

#include "alarms/notify/ThreadedQueue.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ovd {

class TEmailSenderQI : public TThreadedQueueItem {
public:
    QStringList Recipients;
    QStringList Body;
    QString Subject;
    std::function<void()> OnSucceed;
    std::function<void(const QString&)> OnFailure;
};

// What the SMTP exchange reported, as the sender's events.
enum class TSmtpEvent {
    Connect,
    Success,
    Disconnect,
    Failure,
    ConnectionFailed,
    InvalidHost,
    AuthenticationFailed,
    RecipientNotFound,
    ReplyToIncomplete,
    SendToIncomplete,
};

// What the lines of an SMTP exchange tell: whether the server refused the last command, and the
// recipient that command named. The first refusal stays: the closing QUIT comes after it.
class TSmtpReplies {
public:
    void Reset();
    // A command line we sent.
    void Sent(const QByteArray& line);
    // A reply line of the server.
    void Received(const QByteArray& line);
    bool Refused() const { return FRefused; }
    // Empty when the refused command named no recipient.
    const QString& Recipient() const { return FRecipient; }

private:
    QString FRecipient;
    bool FRefused = false;
};

class TEmailSender : public TThreadedQueue {
public:
    // Any thread; the callbacks run on the sender's thread.
    quint32 QueueMessage(const QStringList& recipients, const QStringList& body,
                         std::function<void(const QString&)> onFailure, std::function<void()> onSucceed,
                         const QString& subject);

    // The message shown on the main thread when no connection could be made; tests replace it.
    std::function<void(const QString&)> ShowConnectError;

    // State 2 (connected or sent) or 1 (failed) and the error text after an event.
    static void ApplyEvent(TSmtpEvent event, const QString& recipient, int& state, QString& errorText);
    // The message as sent: header lines, a blank line, the body; lines ended by CR LF.
    static QByteArray ComposeMessage(const QString& sender, const QStringList& recipients, const QString& subject,
                                     const QStringList& body);

protected:
    void Run() override;
};

// A header's text, RFC 2047 encoded when it is not plain ASCII.
QByteArray EncodedHeader(const QString& text);
// False for an address with a line break or another control character: addresses go into header
// lines and mail commands as they stand, where a line break would start lines of its own.
bool IsSafeMailAddress(const QString& address);

// The shared sender, made on first use.
TEmailSender& GetEmailSender();

}  // namespace ovd
