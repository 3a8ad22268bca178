/*
 * Sends the queued e-mails over SMTP and reports each result through the item's callbacks. Run
 * reads the settings, connects once through TSmtpClient and then takes the items in turn:
 * ComposeMessage builds the text, SendMail transfers it and ApplyEvent turns the resulting event
 * into a state and an error text. If the connection fails, the waiting items are failed with its
 * error instead. TSmtpReplies, fed by libcurl's debug callback, finds out which recipient the
 * server refused.
 */
#include "alarms/notify/EmailSender.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/UserMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <curl/curl.h>
#include <algorithm>
#include <cstring>

namespace ovd {

namespace {

const char kProgramName[] = "OvidaneII";

// One run's SMTP client: the libcurl handle and what the exchange told about the failure.
class TSmtpClient {
public:
    // curl_easy_init may return null; Connect tests for that and answers InvalidHost, so SendMail
    // is not reached without a handle.
    TSmtpClient(const QString& host, const QString& userId) : FHandle(curl_easy_init())
    {
        FUrl = "smtp://" + host.trimmed().toUtf8();
        FUserId = userId.toUtf8();
        FErrorBuffer[0] = 0;
    }
    ~TSmtpClient()
    {
        if (FHandle)
            curl_easy_cleanup(FHandle);
    }
    // A copy would clean up the same handle twice, and libcurl holds this object's address for its
    // callbacks and error buffer.
    TSmtpClient(const TSmtpClient&) = delete;
    TSmtpClient& operator=(const TSmtpClient&) = delete;

    // A socket problem ends the exchange with its text, as the client's exception would.
    struct ESocket {
        QString Text;
    };

    // Greets the server and checks it with NOOP; the connection stays open for the messages.
    TSmtpEvent Connect(const QString& host)
    {
        if (!FHandle || host.trimmed().isEmpty())
            return TSmtpEvent::InvalidHost;
        Prepare();
        curl_easy_setopt(FHandle, CURLOPT_UPLOAD, 0L);
        // Together with NOBODY this makes libcurl greet the server and send this one command, so
        // host and user are tried before a message is taken from the queue.
        curl_easy_setopt(FHandle, CURLOPT_CUSTOMREQUEST, "NOOP");
        curl_easy_setopt(FHandle, CURLOPT_NOBODY, 1L);
        const CURLcode code = curl_easy_perform(FHandle);
        // Options stay on the handle between calls, so both are undone before SendMail uses it for
        // a transfer.
        curl_easy_setopt(FHandle, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(FHandle, CURLOPT_NOBODY, 0L);
        switch (code) {
        case CURLE_OK:
            return TSmtpEvent::Connect;
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return TSmtpEvent::InvalidHost;
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return TSmtpEvent::AuthenticationFailed;
        case CURLE_WEIRD_SERVER_REPLY:
            return TSmtpEvent::ConnectionFailed;
        // Other trouble, such as a refused connection or a timeout, leaves as an exception with
        // libcurl's text, which Run gives to the queued items.
        default:
            throw ESocket{ErrorText(code)};
        }
    }

    TSmtpEvent SendMail(const QString& sender, const QStringList& recipients, const QByteArray& message,
                        QString& refused)
    {
        if (sender.trimmed().isEmpty() || !IsSafeMailAddress(sender))
            return TSmtpEvent::ReplyToIncomplete;
        // all_of is true for an empty list, so the missing recipients need a test of their own.
        if (recipients.isEmpty() || !std::all_of(recipients.begin(), recipients.end(), IsSafeMailAddress))
            return TSmtpEvent::SendToIncomplete;
        Prepare();
        const QByteArray from = '<' + sender.trimmed().toUtf8() + '>';
        curl_easy_setopt(FHandle, CURLOPT_MAIL_FROM, from.constData());
        curl_slist* rcpt = nullptr;
        // curl_slist_append copies the string, so the temporary may go at once.
        for (const QString& r : recipients)
            rcpt = curl_slist_append(rcpt, ('<' + r.toUtf8() + '>').constData());
        curl_easy_setopt(FHandle, CURLOPT_MAIL_RCPT, rcpt);
        // ReadPayload reads from FPayload at FSent. Both are set anew for each message, or the
        // next one would begin where the last ended.
        FPayload = message;
        FSent = 0;
        curl_easy_setopt(FHandle, CURLOPT_READFUNCTION, ReadPayload);
        curl_easy_setopt(FHandle, CURLOPT_READDATA, this);
        curl_easy_setopt(FHandle, CURLOPT_UPLOAD, 1L);
        // A refusal sticks until the reset; without it, one from the greeting or from an earlier
        // message would be taken for this one's.
        FReplies.Reset();
        const CURLcode code = curl_easy_perform(FHandle);
        // The handle keeps the list's pointer and not a copy, so it is withdrawn before the list
        // is freed.
        curl_easy_setopt(FHandle, CURLOPT_MAIL_RCPT, nullptr);
        curl_slist_free_all(rcpt);
        // A refusal counts only if the transfer failed too. A server may refuse EHLO and accept
        // the HELO that follows, and the message still goes out.
        if (code != CURLE_OK && FReplies.Refused()) {
            // The server refused a command: a recipient, or the message.
            if (!FReplies.Recipient().isEmpty()) {
                refused = FReplies.Recipient();
                return TSmtpEvent::RecipientNotFound;
            }
            return TSmtpEvent::Failure;
        }
        switch (code) {
        case CURLE_OK:
            return TSmtpEvent::Success;
        // Transport trouble carries libcurl's own text. Run catches it, fails this one item and
        // goes on with the next.
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
            throw ESocket{ErrorText(code)};
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return TSmtpEvent::AuthenticationFailed;
        default:
            return TSmtpEvent::Failure;
        }
    }

private:
    // Sets what the check and the transfers have in common. The error buffer is emptied first,
    // because ErrorText takes any text in it as the latest call's.
    void Prepare()
    {
        FErrorBuffer[0] = 0;
        curl_easy_setopt(FHandle, CURLOPT_URL, FUrl.constData());
        // Keeps libcurl from using signals, which concern the whole process, while it works on
        // this worker thread.
        curl_easy_setopt(FHandle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(FHandle, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(FHandle, CURLOPT_ERRORBUFFER, FErrorBuffer);
        curl_easy_setopt(FHandle, CURLOPT_DEBUGFUNCTION, Trace);
        curl_easy_setopt(FHandle, CURLOPT_DEBUGDATA, this);
        // libcurl calls the debug function in verbose mode only; without this line Trace would see
        // nothing and no refused recipient could be named.
        curl_easy_setopt(FHandle, CURLOPT_VERBOSE, 1L);
        if (!FUserId.isEmpty())
            curl_easy_setopt(FHandle, CURLOPT_USERNAME, FUserId.constData());
    }

    QString ErrorText(CURLcode code) const
    {
        // The buffer holds the more exact text when libcurl filled it; the code's general text
        // stands in otherwise.
        return FErrorBuffer[0] ? QString::fromUtf8(FErrorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    }

    // The commands sent and the replies read, to tell which recipient the server refused.
    static int Trace(CURL*, curl_infotype type, char* data, size_t size, void* client)
    {
        auto* self = static_cast<TSmtpClient*>(client);
        // The data has no terminating zero, so the size has to go with it.
        const QByteArray line(data, static_cast<qsizetype>(size));
        if (type == CURLINFO_HEADER_OUT)
            self->FReplies.Sent(line);
        else if (type == CURLINFO_HEADER_IN)
            self->FReplies.Received(line);
        // libcurl requires 0 from a debug callback.
        return 0;
    }

    // Hands libcurl the next piece of the message. With 100000 bytes and room for 65536 the calls
    // return 65536, then 34464, then 0, and the 0 tells libcurl that the message is complete.
    static size_t ReadPayload(char* buffer, size_t size, size_t count, void* client)
    {
        auto* self = static_cast<TSmtpClient*>(client);
        const size_t room = size * count;
        const size_t left = static_cast<size_t>(self->FPayload.size()) - self->FSent;
        const size_t n = std::min(room, left);
        std::memcpy(buffer, self->FPayload.constData() + self->FSent, n);
        self->FSent += n;
        return n;
    }

    CURL* FHandle;
    QByteArray FUrl;
    QByteArray FUserId;
    QByteArray FPayload;
    size_t FSent = 0;
    TSmtpReplies FReplies;
    char FErrorBuffer[CURL_ERROR_SIZE];
};

// Keeps the text before the first null character; a text without one comes back whole.
QString CutAtNul(QString text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

}  // namespace

void TSmtpReplies::Reset()
{
    FRecipient.clear();
    FRefused = false;
}

// Keeps the address of a RCPT command and forgets it at any other command, so that a refusal finds
// the recipient of the very command it answers, or none.
void TSmtpReplies::Sent(const QByteArray& line)
{
    if (FRefused)
        return;
    const QByteArray command = line.trimmed();
    if (command.startsWith("RCPT TO:")) {
        // 8 is the length of the prefix tested above. The angle brackets go as well, so that the
        // error text shows the bare address.
        QByteArray address = command.mid(8).trimmed();
        if (address.startsWith('<') && address.endsWith('>'))
            address = address.mid(1, address.size() - 2);
        FRecipient = QString::fromUtf8(address);
    } else {
        FRecipient.clear();
    }
}

void TSmtpReplies::Received(const QByteArray& line)
{
    const QByteArray reply = line.trimmed();
    // SMTP reply codes starting with 4 are temporary refusals and those with 5 permanent ones; 250
    // or 354 changes nothing.
    if (reply.size() >= 3 && (reply[0] == '4' || reply[0] == '5'))
        FRefused = true;
}

QByteArray EncodedHeader(const QString& text)
{
    // One character outside 32 to 126 has the whole text encoded: Über becomes
    // =?utf-8?B?w5xiZXI=?=. Line breaks fall under this too, so a subject cannot end its header
    // line early.
    for (QChar c : text)
        if (c.unicode() > 126 || c.unicode() < 32)
            return "=?utf-8?B?" + text.toUtf8().toBase64() + "?=";
    return text.toUtf8();
}

// An empty address passes, which is why SendMail tests the sender for emptiness separately.
bool IsSafeMailAddress(const QString& address)
{
    return std::none_of(address.begin(), address.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

// The successful events and Disconnect return without touching errorText, so a caller that reuses
// the string has to clear it, as Run does for each e-mail.
void TEmailSender::ApplyEvent(TSmtpEvent event, const QString& recipient, int& state, QString& errorText)
{
    switch (event) {
    case TSmtpEvent::Connect:
    case TSmtpEvent::Success:
        state = 2;
        return;
    case TSmtpEvent::Disconnect:
        state = 1;
        return;
    case TSmtpEvent::Failure:
        errorText = TranslateText(QStringLiteral("Email notification failed to send"));
        break;
    case TSmtpEvent::ConnectionFailed:
        errorText = TranslateText(QStringLiteral("Connection to SMTP host failed"));
        break;
    case TSmtpEvent::InvalidHost:
        errorText = TranslateText(QStringLiteral("Missing or invalid 'Host IP Address'"));
        break;
    case TSmtpEvent::AuthenticationFailed:
        errorText = TranslateText(QStringLiteral("Authentication Failed - Missing or invalid 'User ID'"));
        break;
    case TSmtpEvent::RecipientNotFound:
        // Only the fixed words go through the translation; the address is added afterwards.
        errorText = TranslateText(QStringLiteral("Recipient not found : '") + recipient + QLatin1Char('\''));
        break;
    case TSmtpEvent::ReplyToIncomplete:
        errorText = TranslateText(QStringLiteral("Missing or invalid 'Reply to' email address"));
        break;
    case TSmtpEvent::SendToIncomplete:
        errorText = TranslateText(QStringLiteral("Missing or invalid 'Send to' email address"));
        break;
    }
    // Reached by the cases that break out of the switch, which are the failures.
    state = 1;
}

QByteArray TEmailSender::ComposeMessage(const QString& sender, const QStringList& recipients,
                                        const QString& subject, const QStringList& body)
{
    const QByteArray crlf = "\r\n";
    QByteArray m;
    // Mail dates need English day and month names, which the C locale gives whatever the user's
    // language is.
    m += "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), "ddd, dd MMM yyyy hh:mm:ss t").toUtf8() + crlf;
    m += QByteArray("From: \"") + kProgramName + "\" <" + sender.toUtf8() + '>' + crlf;
    m += "Reply-To: " + sender.toUtf8() + crlf;
    m += "To: " + recipients.join(QStringLiteral(", ")).toUtf8() + crlf;
    if (!subject.isEmpty())
        m += "Subject: " + EncodedHeader(subject) + crlf;
    m += QByteArray("X-Mailer: ") + kProgramName + crlf;
    m += "MIME-Version: 1.0" + crlf;
    // The body is written as plain UTF-8 bytes, so the character set and the 8bit encoding named
    // here must stay in step with the loop below.
    m += "Content-Type: text/plain; charset=utf-8" + crlf;
    m += "Content-Transfer-Encoding: 8bit" + crlf;
    m += crlf;
    for (const QString& line : body)
        m += line.toUtf8() + crlf;
    return m;
}

quint32 TEmailSender::QueueMessage(const QStringList& recipients, const QStringList& body,
                                   std::function<void(const QString&)> onFailure, std::function<void()> onSucceed,
                                   const QString& subject)
{
    auto item = std::make_unique<TEmailSenderQI>();
    item->Recipients = recipients;
    item->Body = body;
    item->Subject = subject;
    item->OnFailure = std::move(onFailure);
    item->OnSucceed = std::move(onSucceed);
    return Add(std::move(item));
}

void TEmailSender::Run()
{
    // The settings are read once for each run, so a change made meanwhile counts from the next run
    // on.
    const TAppConfig& config = GetAppConfig();
    const QString host = config.GetEmailSmtpHost();
    const QString userId = config.GetEmailSmtpUserId();
    const QString sender = config.GetEmailSmtpSender();
    int state = 0;
    QString errorText;
    // Empties the queue and fails each item. errorText is captured by reference, so it must hold
    // the final text before the call.
    auto failAll = [this, &errorText] {
        while (auto taken = Take()) {
            auto& item = static_cast<TEmailSenderQI&>(*taken);
            item.SetResult(false);
            if (item.OnFailure)
                item.OnFailure(errorText);
        }
    };
    TSmtpClient client(host, userId);
    try {
        ApplyEvent(client.Connect(host), {}, state, errorText);
    } catch (const TSmtpClient::ESocket& e) {
        // ApplyEvent was not reached, so the text comes from the exception alone, and no message
        // is shown to the user on this path.
        errorText = CutAtNul(e.Text);
        failAll();
        return;
    }
    if (state != 2) {
        const QString text = errorText + QStringLiteral("\r\r") + TranslateText(QStringLiteral("Host IP address")) +
                             QStringLiteral(" : ") + host + QLatin1Char('\r') + TranslateText(QStringLiteral("User id")) +
                             QStringLiteral(" : ") + userId;
        // ShowConnectError is called right here on the worker's thread. Otherwise the message is
        // posted to the application object, since widgets belong to the main thread; without an
        // application nothing is shown.
        if (ShowConnectError)
            ShowConnectError(text);
        else if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [text] { ShowNonModalUserMessage(text); }, Qt::QueuedConnection);
        // Every queued e-mail gets its failure, so that none stays pending for ever.
        failAll();
        return;
    }
    while (auto taken = Take()) {
        auto& item = static_cast<TEmailSenderQI&>(*taken);
        // Each e-mail reports its own error, never the one before.
        errorText.clear();
        state = 0;
        try {
            QString refused;
            const QByteArray message = ComposeMessage(sender, item.Recipients, item.Subject, item.Body);
            ApplyEvent(client.SendMail(sender, item.Recipients, message, refused), refused, state, errorText);
        } catch (const TSmtpClient::ESocket& e) {
            if (errorText.isEmpty())
                errorText = CutAtNul(e.Text);
            // The exception skipped ApplyEvent, so the failure is set by hand and the item is
            // reported like any other failed one.
            state = 1;
        }
        item.SetResult(state == 2);
        if (state == 2) {
            if (item.OnSucceed)
                item.OnSucceed();
        } else if (item.OnFailure) {
            item.OnFailure(errorText);
        }
    }
}

TEmailSender& GetEmailSender()
{
    // The language has a local static initialised once even if several threads call this first at
    // the same time.
    static TEmailSender sender;
    return sender;
}

}  // namespace ovd
