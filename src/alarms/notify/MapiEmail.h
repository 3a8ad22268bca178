#pragma once
// The MAPI mail component and the MAPI e-mail kind. There is no Simple MAPI here: the mail
// submission program (sendmail) stands in for it. MAPI counts as installed when a sendmail program
// is found; a message goes to "sendmail -t -i" with its attachments as MIME parts, and the
// program's exit status becomes a MAPI result code.

#include "alarms/notify/TextNotification.h"
#include "core/Exception.h"

#include <functional>

namespace ovd {

class EMapiDllError : public Exception {
public:
    using Exception::Exception;
};

class EMapiUnavailable : public Exception {
public:
    using Exception::Exception;
};

// Declared for callers to catch; nothing raises it.
class EMapiAttachmentError : public Exception {
public:
    using Exception::Exception;
};

// Simple MAPI's result codes that the component gives.
enum : int {
    MAPI_SUCCESS = 0,
    MAPI_E_FAILURE = 2,
    MAPI_E_LOGIN_FAILURE = 3,
    MAPI_E_TOO_MANY_FILES = 9,
    MAPI_E_TOO_MANY_RECIPIENTS = 10,
    MAPI_E_ATTACHMENT_NOT_FOUND = 11,
    MAPI_E_UNKNOWN_RECIPIENT = 14,
    MAPI_E_NETWORK_FAILURE = 23,
};

// Looks for the mail submission program (once at start-up; again when the search path changed).
void LoadMapi();
void UnloadMapi();
bool MapiLoaded();

class TEmail {
public:
    using TEvent = std::function<void(TEmail&)>;
    using TMapiErrorEvent = std::function<void(TEmail&, int errorCode)>;

    TEmail() = default;
    // Logs off when a logon is open.
    virtual ~TEmail();
    TEmail(const TEmail&) = delete;
    TEmail& operator=(const TEmail&) = delete;

    // Raises EMapiUnavailable unless MAPI is installed; every operation calls it first.
    virtual void CheckMapiAvailable() const;
    // The short display name of an attachment.
    virtual QString TruncateFileName(const QString& name) const;

    int Logon();
    int Logoff();
    // The MAPI result code; every failing code also goes to OnMapiError.
    int SendMail();

    bool MapiAvail() const { return MapiLoaded(); }
    bool LoggedOn() const { return FLoggedOn; }
    static QString Version() { return QStringLiteral("2.09.02"); }

    QStringList Recipient;
    QStringList CC;
    QStringList Bcc;
    QStringList Attachment;
    QString Subject;
    QString Text;
    QString Profile;
    QString Password;
    bool UseDefProfile = false;
    bool NewSession = false;
    bool DownLoadFirst = false;
    bool ShowDialog = false;
    bool Acknowledge = false;
    bool TruncAttFN = true;
    bool UnreadOnly = false;
    bool UseLongMessageID = true;

    TEvent OnBeforeLogon, OnAfterLogon, OnBeforeLogoff, OnAfterLogoff;
    TEvent OnBeforeSaveMail, OnAfterSaveMail, OnBeforeSendMail, OnAfterSendMail;
    TMapiErrorEvent OnMapiError;

protected:
    virtual void DoMapiError(int errorCode);

private:
    struct TRecipient {
        QString Name;
        QString Address;
    };
    // Resolves the non-empty lines of list (each becomes its resolved name); the last failing code or 0.
    int BuildRecipients(QStringList& list, std::vector<TRecipient>& resolved);
    int Submit(const QByteArray& message);
    static void Fire(const TEvent& event, TEmail& sender)
    {
        if (event)
            event(sender);
    }

    bool FLoggedOn = false;
};

// The text of a Simple MAPI error code; empty for a code without one (7, above 26).
QString MapiErrorText(int code);

// One thread per message: sends it with a TEmail and reports through the callbacks.
class TMapiEmailMessage {
public:
    QStringList Recipients;
    QString Subject;
    QString Text;
    QString ErrorText;
    std::function<void()> OnSucceed;
    std::function<void(const QString&)> OnFail;

    // The thread body.
    void Send();
    // Sends message on a thread of its own, which frees it.
    static void Start(std::unique_ptr<TMapiEmailMessage> message);
    // Waits until no message thread runs.
    static void WaitAll();
};

class TMapiEmailNotification : public TTextNotification {
public:
    using TTextNotification::TTextNotification;
    QString GetSuccessText() const override;
    bool Execute() override;
    void OnFail(const QString& text) override;

    QStringList Recipients;
    QString UserProfile;
};

}  // namespace ovd
