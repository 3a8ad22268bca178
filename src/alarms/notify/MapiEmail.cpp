/*
 * Composes a MIME message and pipes it to the local sendmail program, behind an interface of
 * logon, send and result codes. LoadMapi must have found the program first, or the TEmail
 * operations throw. A notification's Execute fills a TMapiEmailMessage and starts it on its own
 * thread; there Send drives a TEmail, whose SendMail resolves recipients, builds the text and
 * hands it to Submit. The outcome travels back through the OnSucceed and OnFail callbacks, which
 * run on that thread. The program path is the state shared between threads, guarded by MapiLock.
 */
#include "alarms/notify/MapiEmail.h"

#include "alarms/notify/EmailSender.h"
#include "alarms/notify/ThreadedQueue.h"
#include "core/AppConfig.h"
#include "core/FaultReporter.h"
#include "core/Translations.h"
#include "platform/ProgramEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

namespace ovd {

namespace {

// The largest number of recipients or files the component takes.
constexpr qsizetype kMaxMapiRecords = 89478485;
// A submission program that has not ended by then has failed.
constexpr int kSendmailTimeoutMs = 60000;

// Guards SendmailProgram, which message threads read while LoadMapi or UnloadMapi may be replacing
// it.
QMutex MapiLock;
// Empty means that no program was found or that UnloadMapi was called; MapiLoaded tests just that.
QString SendmailProgram;

QString FindSendmail()
{
    // The search path comes first; the fixed directories are a fallback, as /usr/sbin is often not
    // on an ordinary user's path.
    QString found = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("sendmail"),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});
    return found;
}

QString Sendmail()
{
    // The caller gets its own copy, so the lock is not held while the program runs.
    QMutexLocker lock(&MapiLock);
    return SendmailProgram;
}

// The address a recipient line names: the line itself or the part in angle brackets; empty when
// the line names none.
QString AddressOf(const QString& line)
{
    // One "@" with text on both sides, and no blanks, angle or square brackets in either part. It
    // checks the form only, not that the domain exists.
    static const QRegularExpression address(QStringLiteral("^[^@\\s<>\\[\\]]+@[^@\\s<>\\[\\]]+$"));
    QString text = line.trimmed();
    // The last "<" counts, so a display name may hold one itself. For "X <a@b>" the size is 7 and
    // open is 2, so mid(3, 3) gives "a@b".
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && text.endsWith(QLatin1Char('>')))
        text = text.mid(open + 1, text.size() - open - 2);
    return address.match(text).hasMatch() ? text : QString();
}

// "[SMTP:address]" (or any "[type:address]") gives the address.
QString TypedAddressOf(const QString& line)
{
    static const QRegularExpression typed(QStringLiteral("^\\s*\\[\\s*\\w+:(.+)\\]\\s*$"));
    const QRegularExpressionMatch m = typed.match(line);
    // The part after the type goes through AddressOf too, so "[SMTP:X <a@b>]" also gives "a@b".
    return m.hasMatch() ? AddressOf(m.captured(1)) : QString();
}

int ExitStatusCode(int status)
{
    // The numbers are the conventional sysexits values that mail programs exit with; a status not
    // listed counts as a general failure.
    switch (status) {
    case 0:
        return MAPI_SUCCESS;
    case 67:  // no such user
    case 68:  // no such host
        return MAPI_E_UNKNOWN_RECIPIENT;
    case 75:  // temporary failure
        return MAPI_E_NETWORK_FAILURE;
    default:
        return MAPI_E_FAILURE;
    }
}

TOneShotThreads& MessageThreads()
{
    // Made on first use and shared by Start and WaitAll, so that waiting covers the threads of
    // every message started here.
    static TOneShotThreads threads;
    return threads;
}

}  // namespace

void LoadMapi()
{
    // The directories are searched before the lock is taken, so readers do not wait on the file
    // system.
    const QString found = FindSendmail();
    QMutexLocker lock(&MapiLock);
    SendmailProgram = found;
}

void UnloadMapi()
{
    QMutexLocker lock(&MapiLock);
    SendmailProgram.clear();
}

bool MapiLoaded()
{
    return !Sendmail().isEmpty();
}

// TEmail

TEmail::~TEmail()
{
    // Logoff throws if the program has been unloaded meanwhile, and its event handlers may throw
    // as well; an exception leaving a destructor would end the program.
    if (FLoggedOn) {
        try {
            Logoff();
        } catch (...) {
        }
    }
}

void TEmail::CheckMapiAvailable() const
{
    if (!MapiLoaded())
        throw EMapiUnavailable(QStringLiteral("MAPI services are not available on this system"));
}

QString TEmail::TruncateFileName(const QString& name) const
{
    // Twelve characters is the length of an 8.3 name. "monthlyreport.txt" has its first dot at
    // index 13, so mid(5) leaves "lyreport.txt", which is exactly 12.
    if (name.size() <= 12)
        return name;
    QString result = name;
    const qsizetype dot = result.indexOf(QLatin1Char('.'));
    // After position 9, counting from 1.
    if (dot > 8)
        result = result.mid(dot - 8);
    // Still too long when the first dot comes early or a long tail follows it:
    // "archive.tar.listing" is cut to ".tar.listing".
    if (result.size() > 12)
        result = result.right(12);
    // The cut can fall just before a dot; ".tar.listing" becomes "tar.listing", so the name does
    // not start with one.
    while (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    return result;
}

int TEmail::Logon()
{
    CheckMapiAvailable();
    // A second logon succeeds without firing the events again.
    if (FLoggedOn)
        return MAPI_SUCCESS;
    // The submission program needs no session: the logon always succeeds.
    Fire(OnBeforeLogon, *this);
    // The flag changes between the two events: a handler of OnBeforeLogon still sees LoggedOn()
    // false, one of OnAfterLogon sees it true.
    FLoggedOn = true;
    Fire(OnAfterLogon, *this);
    return MAPI_SUCCESS;
}

int TEmail::Logoff()
{
    CheckMapiAvailable();
    if (!FLoggedOn)
        return MAPI_SUCCESS;
    Fire(OnBeforeLogoff, *this);
    // Cleared before OnAfterLogoff, so its handler sees the session closed and a nested Logoff
    // does nothing.
    FLoggedOn = false;
    Fire(OnAfterLogoff, *this);
    return MAPI_SUCCESS;
}

void TEmail::DoMapiError(int errorCode)
{
    if (OnMapiError)
        OnMapiError(*this, errorCode);
}

int TEmail::BuildRecipients(QStringList& list, std::vector<TRecipient>& resolved)
{
    // A bad line does not stop the others. With "a@b" and "junk" the first is resolved, the second
    // is reported through DoMapiError, and the result is MAPI_E_UNKNOWN_RECIPIENT.
    int result = MAPI_SUCCESS;
    for (QString& line : list) {
        if (line.isEmpty())
            continue;
        // The bracketed form is tried first, since AddressOf rejects square brackets. A line of
        // blanks is not empty, so it is reported as an unknown recipient.
        const QString typed = TypedAddressOf(line);
        const QString address = typed.isEmpty() ? AddressOf(line) : typed;
        if (address.isEmpty()) {
            result = MAPI_E_UNKNOWN_RECIPIENT;
            DoMapiError(result);
            continue;
        }
        if (typed.isEmpty())
            line = line.trimmed();
        resolved.push_back({line, address});
    }
    return result;
}

int TEmail::SendMail()
{
    CheckMapiAvailable();
    // The limits are checked before the logon, so these returns have no session to close.
    if (Recipient.size() + CC.size() + Bcc.size() > kMaxMapiRecords) {
        DoMapiError(MAPI_E_TOO_MANY_RECIPIENTS);
        return MAPI_E_TOO_MANY_RECIPIENTS;
    }
    if (Attachment.size() > kMaxMapiRecords) {
        DoMapiError(MAPI_E_TOO_MANY_FILES);
        return MAPI_E_TOO_MANY_FILES;
    }
    // Remembers whether the caller had logged on: a session opened here is closed by finish, the
    // caller's own stays open. Each return after the logon must therefore go through finish.
    const bool wasLoggedOn = FLoggedOn;
    if (Logon() != MAPI_SUCCESS) {
        DoMapiError(MAPI_E_LOGIN_FAILURE);
        return MAPI_E_LOGIN_FAILURE;
    }
    auto finish = [&](int code) {
        if (!wasLoggedOn)
            Logoff();
        return code;
    };

    std::vector<TRecipient> to, cc, bcc;
    // The results are not used: unresolved lines have already been reported, and the message still
    // goes to the recipients that did resolve. It fails further down only if none of the three
    // lists has one.
    BuildRecipients(Recipient, to);
    BuildRecipients(CC, cc);
    BuildRecipients(Bcc, bcc);

    struct TPart {
        QString Path;
        QString Name;
    };
    std::vector<TPart> parts;
    // Each path is checked before anything is composed or sent, so one missing file stops the
    // whole message.
    for (const QString& path : Attachment) {
        const QFileInfo file(path);
        if (!file.isFile()) {
            DoMapiError(MAPI_E_ATTACHMENT_NOT_FOUND);
            return finish(MAPI_E_ATTACHMENT_NOT_FOUND);
        }
        parts.push_back({file.absoluteFilePath(), TruncAttFN ? TruncateFileName(file.fileName()) : file.fileName()});
    }

    // Where Simple MAPI would let the user pick the recipients in its dialog, there is no one to ask.
    if ((to.empty() && cc.empty() && bcc.empty()) || ShowDialog) {
        DoMapiError(MAPI_E_UNKNOWN_RECIPIENT);
        return finish(MAPI_E_UNKNOWN_RECIPIENT);
    }

    const QByteArray crlf("\r\n");
    // Only the bare addresses go into the header; display names are left out.
    auto addresses = [](const std::vector<TRecipient>& list) {
        QStringList a;
        for (const TRecipient& r : list)
            a << r.Address;
        return a.join(QStringLiteral(", ")).toUtf8();
    };
    QByteArray m;
    if (!to.empty())
        m += "To: " + addresses(to) + crlf;
    if (!cc.empty())
        m += "Cc: " + addresses(cc) + crlf;
    // With -t, sendmail takes recipients from this line too and removes it before delivery, so the
    // others do not see it.
    if (!bcc.empty())
        m += "Bcc: " + addresses(bcc) + crlf;
    if (!Subject.isEmpty())
        m += "Subject: " + EncodedHeader(Subject) + crlf;
    m += "X-Mailer: OvidaneII" + crlf;
    m += "MIME-Version: 1.0" + crlf;
    QByteArray body = Text.toUtf8();
    // Existing CRLF pairs are reduced to LF first; otherwise the next step would turn "\r\n" into
    // "\r\r\n".
    body.replace("\r\n", "\n");
    body.replace('\n', crlf);
    const QByteArray textHeaders = "Content-Type: text/plain; charset=utf-8" + crlf + "Content-Transfer-Encoding: 8bit" + crlf;
    if (parts.empty()) {
        m += textHeaders + crlf + body;
    } else {
        // The random 32 hex digits make it practically impossible for the text to contain the
        // boundary.
        const QByteArray boundary = "=_ovd_" + QUuid::createUuid().toByteArray(QUuid::Id128);
        m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + crlf + crlf;
        // The line break after the body belongs to the next boundary marker, not to the text.
        m += "--" + boundary + crlf + textHeaders + crlf + body + crlf;
        for (const TPart& part : parts) {
            QFile file(part.Path);
            // The file passed the earlier check but may have gone or be unreadable by now. Nothing
            // has been submitted yet, so the message is simply dropped.
            if (!file.open(QIODevice::ReadOnly)) {
                DoMapiError(MAPI_E_ATTACHMENT_NOT_FOUND);
                return finish(MAPI_E_ATTACHMENT_NOT_FOUND);
            }
            m += "--" + boundary + crlf;
            m += "Content-Type: application/octet-stream" + crlf;
            m += "Content-Transfer-Encoding: base64" + crlf;
            m += "Content-Disposition: attachment; filename=\"" + EncodedHeader(part.Name) + "\"" + crlf + crlf;
            const QByteArray data = file.readAll().toBase64();
            // MIME allows at most 76 characters in a base64 line: 100 bytes encode to 136
            // characters, giving lines of 76 and 60. An empty file adds no line.
            for (qsizetype at = 0; at < data.size(); at += 76)
                m += data.mid(at, 76) + crlf;
        }
        // The trailing "--" marks the end of the last part.
        m += "--" + boundary + "--" + crlf;
    }

    // The message is already composed, so a handler that changes Subject or Text here does not
    // alter what is sent.
    Fire(OnBeforeSendMail, *this);
    const int code = Submit(m);
    if (code != MAPI_SUCCESS)
        DoMapiError(code);
    else
        Fire(OnAfterSendMail, *this);
    return finish(code);
}

int TEmail::Submit(const QByteArray& message)
{
    QProcess sendmail;
    sendmail.setProgram(Sendmail());
    // The recipients come from the header lines; a line with only a dot does not end the text.
    sendmail.setArguments({QStringLiteral("-t"), QStringLiteral("-i")});
    sendmail.setStandardOutputFile(QProcess::nullDevice());
    UseProgramEnvironment(sendmail);
    sendmail.start();
    // Also the way out when UnloadMapi has emptied the path since SendMail checked it.
    if (!sendmail.waitForStarted())
        return MAPI_E_FAILURE;
    sendmail.write(message);
    // End of input is what ends the message for sendmail, given -i; without the close it would
    // wait for more until the time-out.
    sendmail.closeWriteChannel();
    if (!sendmail.waitForFinished(kSendmailTimeoutMs)) {
        sendmail.kill();
        // Collects the killed process before the QProcess object is destroyed.
        sendmail.waitForFinished();
        return MAPI_E_FAILURE;
    }
    // After a crash the exit code means nothing, so it is not translated.
    if (sendmail.exitStatus() != QProcess::NormalExit)
        return MAPI_E_FAILURE;
    return ExitStatusCode(sendmail.exitCode());
}

QString MapiErrorText(int code)
{
    // Indexed by the code itself, so the order matters and the null at 7 keeps later texts in
    // place: 14 is "Unknown recipent", 23 "Network failure".
    static const char* const texts[] = {
        "Success",
        "User abort",
        "Failure",
        "Login failue",
        "Disk full",
        "Insufficient memory",
        "Access denied",
        nullptr,
        "Too many sessions",
        "Too many files",
        "Too many recipients",
        "Attachment not found",
        "Attachment open failure",
        "Attachment write failure",
        "Unknown recipent",
        "Bad recipt type",
        "No messages",
        "Invalid message",
        "Text too large",
        "Invalid session",
        "Type not supported",
        "Ambigous recipient",
        "Message in use",
        "Network failure",
        "Invalid edit fields",
        "Invalid receipts",
        "MAPI not supported",
    };
    if (code < 0 || code >= static_cast<int>(std::size(texts)) || !texts[code])
        return {};
    return QString::fromLatin1(texts[code]);
}

// TMapiEmailMessage

void TMapiEmailMessage::Send()
{
    try {
        TEmail email;
        // SendMail calls this on the same thread before it returns, so ErrorText is ready for
        // OnFail. A later error overwrites an earlier one.
        email.OnMapiError = [this](TEmail&, int code) { ErrorText = MapiErrorText(code); };
        email.Profile = GetAppConfig().GetEmailMapiProfile();
        email.Password = GetAppConfig().GetEmailMapiPassword();
        email.Recipient = Recipients;
        email.Subject = Subject;
        email.Text = Text;
        if (email.SendMail() != MAPI_SUCCESS) {
            if (OnFail)
                OnFail(ErrorText);
        } else if (OnSucceed) {
            OnSucceed();
        }
    } catch (const EMapiUnavailable& e) {
        if (OnFail)
            OnFail(e.Text());
    } catch (const EMapiDllError& e) {
        if (OnFail)
            OnFail(e.Text());
    } catch (const EMapiAttachmentError& e) {
        if (OnFail)
            OnFail(e.Text());
    } catch (const std::exception& e) {
        // Anything else would end the program on this thread: it goes to the fault report.
        ReportCurrentException();
        if (OnFail)
            OnFail(ExceptionText(e));
    }
}

void TMapiEmailMessage::Start(std::unique_ptr<TMapiEmailMessage> message)
{
    // A lambda that owned a unique_ptr could not be copied; the shared pointer can be, and it
    // keeps the message alive until the thread's function is released.
    std::shared_ptr<TMapiEmailMessage> shared(std::move(message));
    MessageThreads().Start([shared] { shared->Send(); });
}

void TMapiEmailMessage::WaitAll()
{
    MessageThreads().WaitAll();
}

// TMapiEmailNotification

QString TMapiEmailNotification::GetSuccessText() const
{
    return TranslateFormat(QStringLiteral("Email Notification (MAPI) Ok, Sent to: %s, Alarm: %s - %s"),
                           {Recipients.join(QLatin1Char(',')), AlarmNumberText, DescriptionText});
}

bool TMapiEmailNotification::Execute()
{
    // False means that nothing was started and no callback will come from here.
    if (!TAlarmNotification::Execute() || !LoadReport())
        return false;
    try {
        auto message = std::make_unique<TMapiEmailMessage>();
        message->Recipients = Recipients;
        // A copy, because SplitSubject may change the list and Report has to stay whole.
        QStringList body = *Report;
        SplitSubject(body, message->Subject);
        message->Text = body.join(QLatin1Char('\n'));
        // The callbacks hold a bare this and run on the message's thread, so the notification must
        // outlive the sending.
        message->OnSucceed = [this] { OnSucceed(); };
        message->OnFail = [this](const QString& text) { OnFail(text); };
        TMapiEmailMessage::Start(std::move(message));
    } catch (const std::exception&) {
        // A message that could not be built or started is reported as a failure at once, and
        // Execute still returns true because the outcome has been given.
        OnFail(QString());
    }
    return true;
}

void TMapiEmailNotification::OnFail(const QString& text)
{
    QStringList details{TranslateFormat(QStringLiteral("UserProfile : %s"), {UserProfile}),
                        TranslateText(QStringLiteral("Password : <not shown>"))};
    for (const QString& r : Recipients)
        details << TranslateFormat(QStringLiteral("Send to : %s"), {r});
    details << TranslateFormat(QStringLiteral("Text file : %s"), {TextFile});
    // Qualified, since a plain OnFail would call this override again.
    TAlarmNotification::OnFail(
        FailureReport({"******   EMAIL NOTIFICATION (MAPI) FAILURE   ******", "Unspecified MAPI Email notification error",
                       49},
                      text, details));
}

}  // namespace ovd
