// The text, e-mail and pager kinds against real SMTP and HTTP peers on loopback.

#include "alarms/NotifierFixture.h"
#include "alarms/notify/EmailSender.h"
#include "alarms/notify/HttpMethod.h"
#include "alarms/notify/LoopbackServers.h"
#include "alarms/notify/NotificationKinds.h"
#include "alarms/notify/SmsHttpExecutioner.h"
#include "core/Translations.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Runs the text, SMTP e-mail and HTTP pager kinds over real sockets to servers on loopback that
// record what reaches them. A raised alarm makes its kind queue work for the e-mail or HTTP
// worker, whose result is posted back to the main thread and written to the log, so Settle has to
// come before the log is read. The servers take whatever port is free; hence they are built first
// and the configuration is pointed at them before anything is queued. Configuration and workers
// are shared through global accessors, and the finer rules are tested by calling the sender, the
// HTTP method or a notification directly.
class KindsTest : public NotifierTest {
protected:
    void SetUp() override
    {
        NotifierTest::SetUp();
        Notifier.SetKinds(&RealKinds);
    }
    QString WriteReport(const QByteArray& text)
    {
        // The name is fixed, so a second call in one test replaces the first report. The file is
        // closed on return, before the notifier can open it.
        const QString path = Scratch.filePath(QStringLiteral("report.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }
    // Waits for the workers and delivers what they posted to the main thread.
    void Settle()
    {
        // The workers come first because their callbacks post the messages delivered below. The
        // second delivery takes in what handling the first may have posted.
        GetEmailSender().Wait();
        GetSmsHttpExecutioner().Wait();
        DeliverMessages();
        DeliverMessages();
    }
    void UseSmsServer(quint16 port)
    {
        GetAppConfig().SetSmsGateway(QStringLiteral("HTTP"));
        // [msg] and [num] stay in the configured address and are filled in for each page.
        GetAppConfig().SetSmsUrl(QStringLiteral("http://127.0.0.1:%1/send?msg=[msg]&phone=[num]").arg(port));
    }

    TNotificationKinds RealKinds;
    QTemporaryDir Scratch;
};

TEST_F(KindsTest, SubstitutionCutsAtTheEndMarkerQuotesAndNeverExpandsAValueAgain)
{
    // The device is named like a variable: if values were expanded again, the name would not come
    // out unchanged.
    TAlarmedRps& rps = AddDevice(1, QStringLiteral("[AlarmRpsName]"));
    TAlarm& alarm = RaiseOn(7, asCritical, QStringLiteral("Mains fail"));
    // Built by hand and not through the notifier, so that Substitute and GetValue can be called on
    // a known alarm.
    TPagerNotification n(Notifier, &alarm, {}, {});
    struct TCase {
        QString Text;
        bool Quote;
        QString Result;
    };
    // [EndText] cuts off the rest, so the first case ends after the line feed. Quoting wraps the
    // values and not the text between them. Names in a text must match in case, so [alarmnumber]
    // stays as written.
    const TCase cases[] = {
        {"Alarm [AlarmNumber][LineFeed][EndText] more [AlarmNumber]", false, "Alarm 7\n"},
        {"[AlarmRpsName]/[AlarmRpsName]", false, "[AlarmRpsName]/[AlarmRpsName]"},
        {"[AlarmNumber] [AlarmLocation]", true, "\"7\" \"" + alarm.GetLocation() + "\""},
        {"[AlarmDescription] is [AlarmActive], [alarmnumber] stays", false, "Mains fail is true, [alarmnumber] stays"},
        {"[CriticalActiveCount]/[MajorActiveCount]", false, "1/0"},
        {"", true, ""},
    };
    (void)rps;
    for (const TCase& c : cases)
        EXPECT_EQ(n.Substitute(c.Text, c.Quote), c.Result) << c.Text.toStdString();
    // Unlike Substitute, GetValue ignores case; an unknown name gives an empty string.
    EXPECT_EQ(n.GetValue(QStringLiteral("[ALARMNUMBER]")), "7");
    EXPECT_EQ(n.GetValue(QStringLiteral("[Nothing]")), "");
}

// A dictionary that translates some report variables.
class TVariableDictionary : public ITextDictionary {
public:
    bool GetActive() const override { return true; }
    // A text without a translation comes back unchanged, so variables missing from the table keep
    // their English names.
    QString Translate(const QString& s) const override
    {
        static const std::map<QString, QString> words{{"[AlarmRpsName]", "[NomRps]"},
                                                      {"[AlarmNumber]", "[NumeroAlarme]"},
                                                      {"[EndText]", "[FinTexte]"}};
        const auto found = words.find(s);
        return found == words.end() ? s : found->second;
    }
};

TEST_F(KindsTest, TranslatedVariablesAreFoundBesideTheEnglishOnes)
{
    TVariableDictionary dictionary;
    // The dictionary is set for the whole program but lives on this test's stack. It is taken out
    // again before the checks, with the results already in local variables.
    SetMainWindowDictionary(&dictionary);
    AddDevice(1, QStringLiteral("North"));
    TAlarm& alarm = RaiseOn(7, asCritical, QStringLiteral("Fuse"));
    TPagerNotification n(Notifier, &alarm, {}, {});
    // Both names of a variable work in one text, the translated name is as strict about case as
    // the English one, and [FinTexte] cuts off " gone" as [EndText] would.
    const QString text = n.Substitute(QStringLiteral("[NomRps] [AlarmRpsName] [numeroalarme] [NumeroAlarme][FinTexte] gone"), false);
    const QString value = n.GetValue(QStringLiteral("[NUMEROALARME]"));
    SetMainWindowDictionary(nullptr);
    EXPECT_EQ(text, "North North [numeroalarme] 7");
    EXPECT_EQ(value, "7");
}

TEST_F(KindsTest, SmtpEmailGoesToTheSinkWithTheFirstLineAsSubjectAndIsLogged)
{
    TSmtpSink sink;
    GetAppConfig().SetEmailType(QStringLiteral("SMTP"));
    // The host setting can carry a port after a colon, which lets the sender reach the sink on its
    // free port.
    GetAppConfig().SetEmailSmtpHost(QStringLiteral("127.0.0.1:%1").arg(sink.Port()));
    GetAppConfig().SetEmailSmtpSender(QStringLiteral("ops@site"));
    TImmediateBehaviour& i = Behaviour().Critical.Immediate;
    i.EmailEnabled = true;
    i.EmailSendTo = QStringLiteral("a@x; b@x");
    // The first line becomes the subject and the others the body. The last line begins with a dot
    // because SMTP ends the data at a line holding a single dot.
    i.EmailTextFile = WriteReport("Alarm [AlarmNumber] on [AlarmRpsName]\r\nIt is [AlarmDescription].\r\n.dot\r\n");
    RaiseOn(4, asCritical, QStringLiteral("Mains fail"));
    Settle();

    const QList<TReceivedMail> mails = sink.Mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].From, "<ops@site>");
    // Both recipients travel in the envelope of one mail; the list is split at the semicolon and
    // trimmed.
    EXPECT_EQ(mails[0].To, QList<QByteArray>({"<a@x>", "<b@x>"}));
    EXPECT_TRUE(mails[0].Data.contains("\r\nSubject: Alarm 4 on Rps 1\r\n")) << mails[0].Data.toStdString();
    EXPECT_TRUE(mails[0].Data.contains("From: \"OvidaneII\" <ops@site>\r\nReply-To: ops@site\r\n"));
    // The body after the blank line, the leading dot stuffed on the wire.
    EXPECT_TRUE(mails[0].Data.endsWith("\r\n\r\nIt is Mains fail.\r\n..dot\r\n")) << mails[0].Data.toStdString();
    EXPECT_TRUE(LogText().contains(" : Email Notification (SMTP) Ok, Sent to: a@x,b@x, Alarm: 4 - Mains fail\r\n"))
        << LogText().toStdString();
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(KindsTest, AOneLineReportIsASubjectWithAnEmptyBodyAndAnUnreadableOneFailsWithTheOpenError)
{
    QStringList report{QStringLiteral("Only line")};
    QString subject;
    // The first line is moved out of the list and not copied, so a report of one line leaves an
    // empty body.
    TTextNotification::SplitSubject(report, subject);
    EXPECT_EQ(subject, "Only line");
    EXPECT_TRUE(report.isEmpty());

    GetAppConfig().SetEmailType(QStringLiteral("SMTP"));
    GetAppConfig().SetEmailSmtpHost(QStringLiteral("mail.host"));
    GetAppConfig().SetEmailSmtpUserId(QStringLiteral("ovd"));
    GetAppConfig().SetEmailSmtpSender(QStringLiteral("ops@site"));
    TImmediateBehaviour& i = Behaviour().Critical.Immediate;
    i.EmailEnabled = true;
    i.EmailSendTo = QStringLiteral("a@x;b@x");
    i.EmailTextFile = Scratch.filePath(QStringLiteral("missing.txt"));
    TAlarm& alarm = RaiseOn(2, asCritical, QStringLiteral("D"));
    // Delivering is enough here: the report cannot be opened, so the failure is known without the
    // sender's worker, and the host is not contacted.
    DeliverMessages();
    const QString n = QStringLiteral("                       ");  // "NOTIFICATION DETAILS - "
    const QString a = QStringLiteral("                ");         // "ALARM DETAILS - "
    // Lines inside a failure report end in a bare CR. The recipients are listed one a line, and
    // further lines are indented to the width of their section's title.
    const QString expected = "\r******   EMAIL NOTIFICATION (SMTP) FAILURE   ******\r\rERROR - No such file or directory\r\r"
                             "NOTIFICATION DETAILS - Notification Time : 01/03/2026 08:00:00\r" +
                             n + "User ID. : ovd\r" + n + "Host : mail.host\r" + n + "Reply to : ops@site\r" + n +
                             "Send to : a@x\r" + n + "Send to : b@x\r" + n + "Text file : " + i.EmailTextFile +
                             "\r\rALARM DETAILS - Time  : " + DateTimeToStr(alarm.ActivationTime()) + "\r" + a + "RPS ID. : 1\r" + a +
                             "Alarm Number : 2\r" + a + "Alarm Desc : D\r\r" + QString(49, '*') + "\r";
    EXPECT_TRUE(LogText().contains(expected)) << LogText().toStdString();
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

// Each e-mail's callbacks as "ok <n>" or "fail <n>: <text>".
struct TResults {
    // The callbacks run on the sender's thread. Tests read Lines without the lock, which holds as
    // long as they have called Wait first.
    std::mutex Lock;
    QStringList Lines;
    void Add(const QString& line)
    {
        std::lock_guard lock(Lock);
        Lines << line;
    }
};

// Queues one e-mail whose subject and body carry its number. The callbacks keep a reference to
// results, so the caller must wait for the sender before results goes out of scope.
void QueueNumbered(TResults& results, int number, const QStringList& to)
{
    GetEmailSender().QueueMessage(
        to, {QStringLiteral("body %1").arg(number)},
        [&results, number](const QString& text) { results.Add(QStringLiteral("fail %1: %2").arg(number).arg(text)); },
        [&results, number] { results.Add(QStringLiteral("ok %1").arg(number)); }, QStringLiteral("mail %1").arg(number));
}

TEST_F(KindsTest, TheSenderUsesOneConnectionInQueueOrderAndARefusedRecipientFailsOnlyItsEmail)
{
    TSmtpSink sink;
    // The sink compares all that follows "RCPT TO:", so the angle brackets belong to the entry. It
    // reads this list on its own thread without a lock; therefore it is filled before anything is
    // queued.
    sink.Refused << "<bad@x>";
    GetAppConfig().SetEmailSmtpHost(QStringLiteral("127.0.0.1:%1").arg(sink.Port()));
    GetAppConfig().SetEmailSmtpSender(QStringLiteral("ops@site"));
    TResults results;
    // With the greeting held back, the first e-mail cannot finish before the others are queued.
    // Otherwise the connection might close in between and the count of one below would depend on
    // timing.
    sink.Hold();
    for (int number = 1; number <= 3; ++number)
        QueueNumbered(results, number, {QStringLiteral("a@x")});
    sink.Open();
    GetEmailSender().Wait();
    EXPECT_EQ(results.Lines, QStringList({"ok 1", "ok 2", "ok 3"}));
    EXPECT_EQ(sink.Server.Connections, 1);
    ASSERT_EQ(sink.Mails().size(), 3);
    EXPECT_TRUE(sink.Mails()[2].Data.contains("Subject: mail 3\r\n"));

    results.Lines.clear();
    sink.Hold();
    QueueNumbered(results, 4, {QStringLiteral("a@x"), QStringLiteral("bad@x")});
    QueueNumbered(results, 5, {QStringLiteral("a@x")});
    sink.Open();
    // One refused recipient fails the whole of e-mail 4, although a@x was accepted.
    GetEmailSender().Wait();
    // The second e-mail does not carry the first one's error.
    EXPECT_EQ(results.Lines, QStringList({"fail 4: Recipient not found : 'bad@x'", "ok 5"}));
}

TEST_F(KindsTest, ARecipientWithALineBreakFailsItsEmailAndNothingReachesTheServer)
{
    TSmtpSink sink;
    GetAppConfig().SetEmailSmtpHost(QStringLiteral("127.0.0.1:%1").arg(sink.Port()));
    GetAppConfig().SetEmailSmtpSender(QStringLiteral("ops@site"));
    // The recipients come from the stored behaviours, which keep line breaks; the configured
    // sender cannot carry one (the configuration file keeps values on one line).
    for (const QString& recipient : {QStringLiteral("a@x\r\nBcc: spy@else"), QStringLiteral("a@x\nBcc: spy@else")}) {
        TResults results;
        // The good address comes first, so the empty sink at the end shows that the list is
        // checked before any part of the e-mail is sent. Both CR LF and a lone LF are tried.
        QueueNumbered(results, 1, {QStringLiteral("b@x"), recipient});
        GetEmailSender().Wait();
        EXPECT_EQ(results.Lines, QStringList({"fail 1: Missing or invalid 'Send to' email address"}));
    }
    EXPECT_TRUE(sink.Mails().isEmpty());
}

TEST_F(KindsTest, ANoConnectionFailsEveryQueuedEmailWithItsText)
{
    struct TCase {
        QString Host;
        bool MessageBox;
        QString Text;
    };
    // Nothing listens on port 1: curl's connect error; an empty host never reaches the network.
    const TCase cases[] = {
        {"127.0.0.1:1", false, {}},
        {"", true, "Missing or invalid 'Host IP Address'"},
    };
    for (const TCase& c : cases) {
        GetAppConfig().SetEmailSmtpHost(c.Host);
        QStringList boxes;
        // Stands in for the message box. It refers to this pass's list, so it is taken out again
        // before the list goes.
        GetEmailSender().ShowConnectError = [&boxes](const QString& text) { boxes << text; };
        TResults results;
        QueueNumbered(results, 1, {QStringLiteral("a@x")});
        QueueNumbered(results, 2, {QStringLiteral("b@x")});
        GetEmailSender().Wait();
        GetEmailSender().ShowConnectError = nullptr;
        ASSERT_EQ(results.Lines.size(), 2) << c.Host.toStdString();
        // Curl's wording is not fixed here: the text is taken from the first result, and the
        // second must carry the same one. It is compared with a known text just for the empty
        // host.
        const QString text = results.Lines[0].mid(QStringLiteral("fail 1: ").size());
        EXPECT_FALSE(text.isEmpty());
        if (!c.Text.isEmpty()) {
            EXPECT_EQ(text, c.Text);
        }
        EXPECT_EQ(results.Lines, QStringList({"fail 1: " + text, "fail 2: " + text}));
        // Two e-mails fail but one box is shown, and that for the missing host alone; a refused
        // connection shows none.
        EXPECT_EQ(boxes.size(), c.MessageBox ? 1 : 0);
        if (c.MessageBox) {
            EXPECT_EQ(boxes[0], c.Text + "\r\rHost IP address : \rUser id : ");
        }
    }
}

TEST_F(KindsTest, HttpGetFollowsAtMostFiveRequestsOfRedirects)
{
    struct TCase {
        QList<int> Statuses;
        int Result;
        int Requests;
    };
    // The limit of five counts the first request. Four redirects and a 200 just fit; in the second
    // case the fifth answer is still a 302, which becomes the result, and the scripted 200 is not
    // asked for.
    const TCase cases[] = {
        {{302, 301, 303, 307, 200}, 200, 5},
        {{302, 302, 302, 302, 302, 200}, 302, 5},
        {{404}, 404, 1},
        {{200}, 200, 1},
    };
    for (const TCase& c : cases) {
        THttpServer server(c.Statuses);
        EXPECT_EQ(THttpMethod::Get(QStringLiteral("http://127.0.0.1:%1/first").arg(server.Port())), c.Result);
        const QStringList targets = server.Targets();
        ASSERT_EQ(targets.size(), c.Requests);
        // The server's Location is a bare path, so it has to be resolved against the address of
        // the request before it.
        EXPECT_EQ(targets.first(), "/first");
        if (c.Requests > 1) {
            EXPECT_EQ(targets.last(), "/next");
        }
    }
    // -1 stands for no usable HTTP answer, as here where nothing listens.
    EXPECT_EQ(THttpMethod::Get(QStringLiteral("http://127.0.0.1:1/")), -1);
    // The header's name is matched without regard to case, and the spaces around its value are
    // trimmed.
    EXPECT_EQ(THttpMethod::FindLocation("HTTP/1.1 302 X\r\nlocation:  /there \r\n\r\n"), "/there");
}

TEST_F(KindsTest, AGatewayThatStaysSilentAnswersWithoutEndOrRedirectsToAnotherProtocolFails)
{
    TLoopbackServer silent(StaySilent);
    TLoopbackServer endless(AnswerWithoutEnd);
    // Answers nothing; it is there so that its count of connections shows whether the other
    // protocol was tried.
    TLoopbackServer dict([](int) {});
    THttpServer redirecting({302}, "dict://127.0.0.1:" + QByteArray::number(dict.Port()) + "/d:word");
    struct TCase {
        const char* Peer;
        quint16 Port;
        THttpLimits Limits;
    };
    // The endless body would run to the time limit without its bound on the reply.
    const TCase cases[] = {
        {"silent", silent.Port(), {.ConnectMs = 5000, .TotalMs = 300, .MaxReplyBytes = 1 << 20}},
        {"endless", endless.Port(), {.ConnectMs = 5000, .TotalMs = 30000, .MaxReplyBytes = 64 << 10}},
        {"redirect", redirecting.Port(), {}},
    };
    for (const TCase& c : cases) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(THttpMethod::Get(QStringLiteral("http://127.0.0.1:%1/send").arg(c.Port), c.Limits), -1) << c.Peer;
        // 15 seconds is half the endless peer's time limit, so passing shows that the bound on the
        // reply ended it and not the clock.
        EXPECT_LT(clock.elapsed(), 15000) << c.Peer;
    }
    EXPECT_EQ(dict.Connections, 0);
    // The other protocol is refused as a first address too, not just as the target of a redirect.
    EXPECT_EQ(THttpMethod::Get(QStringLiteral("dict://127.0.0.1:%1/d:word").arg(dict.Port())), -1);
    EXPECT_EQ(dict.Connections, 0);
}

TEST_F(KindsTest, ASilentGatewayFailsEachPageInTheLogAndHoldsNoLaterOne)
{
    TLoopbackServer silent(StaySilent);
    UseSmsServer(silent.Port());
    // The executioner is shared by the tests, so its limits are saved here and put back once
    // Settle has seen both pages through.
    const THttpLimits before = GetSmsHttpExecutioner().Limits;
    GetSmsHttpExecutioner().Limits.TotalMs = 200;
    Behaviour().Critical.Immediate.PagerEnabled = true;
    Behaviour().Critical.Immediate.PagerMessage = QStringLiteral("[AlarmDescription]");
    Behaviour().Critical.Immediate.PagerNumber = QStringLiteral("0123");
    RaiseOn(1, asCritical, QStringLiteral("Fuse"));
    RaiseOn(2, asCritical, QStringLiteral("Door"));
    Settle();
    GetSmsHttpExecutioner().Limits = before;
    EXPECT_EQ(LogText().count("ERROR - Failed to send SMS message via HTTP gateway.  Server response = -1\r"), 2)
        << LogText().toStdString();
    // The second page made its own connection after the first had run out of time, so one failure
    // does not drop what is queued behind it.
    EXPECT_EQ(silent.Connections, 2);
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(KindsTest, PagerOverHttpSendsTheEncodedMessageThenTheClearingOneAndFailsWithTheStatus)
{
    // Each occurrence of a placeholder is replaced and the values are percent-encoded as UTF-8: a
    // space gives %20, a plus sign %2B and é the two bytes %C3%A9. The message's own & cannot
    // start a new parameter.
    EXPECT_EQ(TSMSHttpExecutioner::BuildUrl(QStringLiteral("http://h/s?m=[msg]&n=[num]&again=[msg]"),
                                            QStringLiteral("a b&c/é"), QStringLiteral("+44 1")),
              "http://h/s?m=a%20b%26c%2F%C3%A9&n=%2B44%201&again=a%20b%26c%2F%C3%A9");
    // One answer for each request in order: the raised alarm, its clearing, and the second alarm,
    // which gets the 500.
    THttpServer server({200, 200, 500});
    UseSmsServer(server.Port());
    Behaviour().Critical.Immediate.PagerEnabled = true;
    Behaviour().Critical.Immediate.PagerMessage = QStringLiteral("[AlarmDescription] [AlarmActive]");
    Behaviour().Critical.Immediate.PagerNumber = QStringLiteral("0123");
    TAlarm& alarm = RaiseOn(1, asCritical, QStringLiteral("Fuse"));
    Settle();
    // The first page is finished by now, so clearing the alarm sends the message again, this time
    // with [AlarmActive] as "false".
    alarm.Deactivate(false, -1);
    Settle();
    EXPECT_EQ(server.Targets(), QStringList({"/send?msg=Fuse%20true&phone=0123", "/send?msg=Fuse%20false&phone=0123"}));
    // The line names the number and the alarm but not the message, so both pages log the same text
    // and are counted.
    EXPECT_EQ(LogText().count(" : Pager Notification Ok, Pager Number: 0123, Alarm: 1 - Fuse\r\n"), 2);
    EXPECT_EQ(Notifier.PendingCount(), 0);

    RaiseOn(2, asCritical, QStringLiteral("Door"));
    Settle();
    const QString n(23, ' ');
    EXPECT_TRUE(LogText().contains(
        "\r******   PAGER NOTIFICATION FAILURE   ******\r\rERROR - Failed to send SMS message via HTTP gateway.  "
        "Server response = 500\r\rNOTIFICATION DETAILS - Notification Time : 01/03/2026 08:00:00\r" +
        n + "Service : \r" + n + "Message : Door true\r" + n + "Number: 0123\r\r")) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Alarm Desc : Door\r\r" + QString(44, '*') + "\r"));
}

TEST_F(KindsTest, APageInFlightWhenItsAlarmIsRemovedEndsWithItsReportAndNoClearingMessage)
{
    THttpServer server({200, 200});
    UseSmsServer(server.Port());
    Behaviour().Critical.Immediate.PagerEnabled = true;
    Behaviour().Critical.Immediate.PagerMessage = QStringLiteral("[AlarmDescription] [AlarmActive]");
    Behaviour().Critical.Immediate.PagerNumber = QStringLiteral("0123");
    TAlarm& alarm = RaiseOn(1, asCritical, QStringLiteral("Fuse"));
    // The page is with the HTTP worker when the alarm goes.
    alarm.DeactivateAndRemove(false, -1);
    Settle();
    // The text still says "true", the state when the alarm was raised, and there is no second
    // request for the clearing.
    EXPECT_EQ(server.Targets(), QStringList({"/send?msg=Fuse%20true&phone=0123"}));
    // The report can still name the alarm's number and description after its removal.
    EXPECT_EQ(LogText().count(" : Pager Notification Ok, Pager Number: 0123, Alarm: 1 - Fuse\r\n"), 1);
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(KindsTest, APagerWithoutAGatewayEndsAtOnceWithoutALine)
{
    GetAppConfig().SetSmsGateway(QStringLiteral("DISABLED"));
    Behaviour().Critical.Immediate.PagerEnabled = true;
    Behaviour().Critical.Immediate.PagerMessage = QStringLiteral("m");
    const QString before = LogText();
    RaiseOn(1, asCritical, QStringLiteral("A"));
    RaiseOn(2, asCritical, QStringLiteral("B"));
    // No worker is waited for: without a gateway the notification ends by itself, leaving nothing
    // pending and the log as it was.
    DeliverMessages();
    EXPECT_EQ(Notifier.PendingCount(), 0);
    EXPECT_EQ(LogText(), before);
}

}  // namespace
}  // namespace ovd::test
