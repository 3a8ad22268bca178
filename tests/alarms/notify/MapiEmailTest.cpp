// The MAPI mail component over the mail submission program (a stand-in that records what it got),
// and the MAPI e-mail kind.

#include "alarms/notify/ActionKindsFixture.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class MapiEmailTest : public ActionKindsTest {
protected:
    // The component with every event written to Events.
    void Watch(TEmail& email)
    {
        // Builds a handler that appends its fixed text. The handlers hold the fixture's pointer,
        // so the component must not outlive the test.
        auto note = [this](const char* what) { return [this, what](TEmail&) { Events << what; }; };
        email.OnBeforeLogon = note("before logon");
        email.OnAfterLogon = note("after logon");
        email.OnBeforeLogoff = note("before logoff");
        email.OnAfterLogoff = note("after logoff");
        email.OnBeforeSendMail = note("before send");
        email.OnAfterSendMail = note("after send");
        email.OnMapiError = [this](TEmail&, int code) { Events << QStringLiteral("error %1").arg(code); };
    }
    TSendmailStandIn Sendmail;
    QStringList Events;
};

TEST_F(MapiEmailTest, TruncateFileNameKeepsShortNamesAndShortensLongOnes)
{
    // Names of up to 12 characters stay as they are; longer ones keep their last 12, so the 16 of
    // "longfilename.txt" become "filename.txt". A dot left at the front is dropped as well:
    // ".ghijklmnopq" gives 11 characters.
    const std::pair<QString, QString> cases[] = {
        {"longfilename.txt", "filename.txt"},
        {"Report-for-a-very-long-name.txt", "ong-name.txt"},
        {"abc.verylongextension", "ongextension"},
        {"abcdef.ghijklmnopq", "ghijklmnopq"},
        {"twelve12.txt", "twelve12.txt"},
        {"a.b", "a.b"},
    };
    TEmail email;
    for (const auto& [name, shortName] : cases)
        EXPECT_EQ(email.TruncateFileName(name), shortName) << name.toStdString();
}

TEST_F(MapiEmailTest, SendMailResolvesTheRecipientsAndHandsTheMessageWithItsAttachmentToSendmail)
{
    const QString attachment = WriteFile(QStringLiteral("Report-for-a-very-long-name.txt"), "attached text");
    TEmail email;
    Watch(email);
    // "Nobody" has no address: it raises error 14 and is left out, but the mail still goes to the
    // others. The empty entry is skipped without an event, and the bracketed and named forms are
    // reduced to their plain addresses.
    email.Recipient = {"ops@site", "Nobody", "", "[SMTP:boss@hq]", "Ops Two <two@site>"};
    email.CC = {"cc@site"};
    email.Bcc = {"hidden@site"};
    email.Attachment = {attachment};
    email.Subject = QStringLiteral("Alarm 7");
    email.Text = QStringLiteral("Line one\nLine two");
    EXPECT_EQ(email.SendMail(), 0);

    // SendMail logs on by itself when nobody has, and then logs off again. The recipient error
    // falls between logon and sending.
    EXPECT_EQ(Events, QStringList({"before logon", "after logon", "error 14", "before send", "after send",
                                   "before logoff", "after logoff"}));
    EXPECT_FALSE(email.LoggedOn());
    // With -t sendmail takes the recipients from the message's headers, which is why the Bcc line
    // has to be in the message; -i keeps a line with a single dot from ending it.
    EXPECT_EQ(Sendmail.Arguments(), QStringList({"-t", "-i"}));
    // The environment the program received, without what the suites' main set for itself.
    EXPECT_TRUE(Sendmail.Environment().contains("OVD_SENDMAIL_RECORD=" + qEnvironmentVariable("OVD_SENDMAIL_RECORD")));
    EXPECT_FALSE(Sendmail.Environment().contains(QStringLiteral("QT_NO_GLIB=1")));
    const QString m = Sendmail.Message();
    EXPECT_TRUE(m.startsWith("To: ops@site, boss@hq, two@site\r\nCc: cc@site\r\nBcc: hidden@site\r\n"
                             "Subject: Alarm 7\r\n"))
        << m.toStdString();
    // Line feeds in the text become CR LF, and the "--" after it opens the boundary before the
    // attachment.
    EXPECT_TRUE(m.contains("\r\n\r\nLine one\r\nLine two\r\n--")) << m.toStdString();
    EXPECT_TRUE(m.contains("Content-Disposition: attachment; filename=\"ong-name.txt\"\r\n\r\n" +
                           QString::fromLatin1(QByteArray("attached text").toBase64())));
}

TEST_F(MapiEmailTest, FailuresComeBeforeAnythingIsSentAndTheLogonIsLeftAsFound)
{
    struct TCase {
        const char* What;
        QStringList Recipients;
        QStringList Attachments;
        bool ShowDialog;
        int Status;
        int Code;
        bool Sent;
    };
    // The first three cases fail before sendmail is started, so their Status plays no part. In the
    // last three it runs and its exit status is mapped: 67 to 14, 75 to 23 and 1 to 2.
    const TCase cases[] = {
        {"missing attachment", {"a@x"}, {"/nonexistent/file.txt"}, false, 0, 11, false},
        {"no recipient left", {"Nobody"}, {}, false, 0, 14, false},
        {"the recipient dialog", {"a@x"}, {}, true, 0, 14, false},
        {"an unknown user", {"a@x"}, {}, false, 67, 14, true},
        {"a temporary failure", {"a@x"}, {}, false, 75, 23, true},
        {"any other status", {"a@x"}, {}, false, 1, 2, true},
    };
    for (bool loggedOn : {false, true}) {
        for (const TCase& c : cases) {
            // Without this the arguments recorded for an earlier case would make an unsent mail
            // look sent.
            Sendmail.Forget();
            TSendmailStandIn::SetStatus(c.Status);
            TEmail email;
            // Logging on before Watch keeps this logon's events out of the list.
            if (loggedOn)
                email.Logon();
            Events.clear();
            Watch(email);
            email.Recipient = c.Recipients;
            email.Attachment = c.Attachments;
            email.ShowDialog = c.ShowDialog;
            EXPECT_EQ(email.SendMail(), c.Code) << c.What;
            EXPECT_EQ(!Sendmail.Arguments().isEmpty(), c.Sent) << c.What;
            EXPECT_TRUE(Events.contains(QStringLiteral("error %1").arg(c.Code))) << c.What;
            EXPECT_EQ(email.LoggedOn(), loggedOn) << c.What;
            // A logoff is expected just where SendMail did the logon itself; a session the caller
            // opened stays open after a failure.
            EXPECT_EQ(Events.contains("after logoff"), !loggedOn) << c.What;
        }
    }
}

TEST_F(MapiEmailTest, WithoutSendmailMapiIsUnavailable)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(Scratch.path()));
    // Availability is worked out when MAPI is loaded, so a changed search path needs a reload,
    // both here and after it is put back.
    LoadMapi();
    TEmail email;
    email.Recipient = {"a@x"};
    const bool available = email.MapiAvail();
    QString message;
    try {
        email.SendMail();
    } catch (const EMapiUnavailable& e) {
        // Without the exception the message stays empty and the comparison at the end fails.
        message = e.Text();
    }
    qputenv("PATH", path);
    LoadMapi();
    EXPECT_FALSE(available);
    // The program's exceptions end their message with a full stop.
    EXPECT_EQ(message, "MAPI services are not available on this system.");
}

TEST_F(MapiEmailTest, TheKindMailsTheReportAndReportsTheMapiErrorText)
{
    // 7 and 27 have no text and give an empty string, which the kind replaces with its unspecified
    // error.
    const std::pair<int, QString> texts[] = {{0, "Success"}, {3, "Login failue"}, {7, ""},
                                             {14, "Unknown recipent"}, {26, "MAPI not supported"}, {27, ""}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(MapiErrorText(code), text) << code;

    GetAppConfig().SetEmailType(QStringLiteral("MAPI"));
    GetAppConfig().SetEmailMapiProfile(QStringLiteral("Operators"));
    TImmediateBehaviour& i = Behaviour().Critical.Immediate;
    i.EmailEnabled = true;
    // The list is split at the semicolon and trimmed. The message gets the plain address b@y,
    // while the log shows the entry as configured.
    i.EmailSendTo = QStringLiteral("a@x; [SMTP:b@y]");
    // The first line becomes the subject and the rest the body, which is sent without the file's
    // last line break.
    i.EmailTextFile = WriteFile(QStringLiteral("report.txt"), "Alarm [AlarmNumber]\r\n[AlarmDescription] on\r\n");
    RaiseOn(4, asCritical, QStringLiteral("Mains fail"));
    Settle();
    EXPECT_TRUE(Sendmail.Message().startsWith("To: a@x, b@y\r\nSubject: Alarm 4\r\n"));
    EXPECT_TRUE(Sendmail.Message().endsWith("\r\n\r\nMains fail on"));
    EXPECT_TRUE(LogText().contains(" : Email Notification (MAPI) Ok, Sent to: a@x,[SMTP:b@y], Alarm: 4 - Mains fail\r\n"));

    // Exit status 1 becomes MAPI code 2, whose text "Failure" appears in the report.
    TSendmailStandIn::SetStatus(1);
    RaiseOn(5, asCritical, QStringLiteral("Door"));
    Settle();
    const QString n(23, ' ');
    EXPECT_TRUE(LogText().contains("\r******   EMAIL NOTIFICATION (MAPI) FAILURE   ******\r\rERROR - Failure\r\r"
                                   "NOTIFICATION DETAILS - Notification Time : 01/03/2026 08:00:00\r" +
                                   n + "UserProfile : Operators\r" + n + "Password : <not shown>\r" + n +
                                   "Send to : a@x\r" + n + "Send to : [SMTP:b@y]\r" + n + "Text file : " +
                                   i.EmailTextFile + "\r\r"))
        << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Alarm Desc : Door\r\r" + QString(49, '*') + "\r"));

    // A code without a text (7) gives the unspecified text.
    TMapiEmailNotification unspecified(Notifier, nullptr);
    unspecified.OnFail(QString());
    DeliverMessages();
    EXPECT_TRUE(LogText().contains("ERROR - Unspecified MAPI Email notification error\r\r"));
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

}  // namespace
}  // namespace ovd::test
