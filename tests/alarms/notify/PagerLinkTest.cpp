// The pager messenger's link: a stand-in messenger started by the link (a script that records its
// arguments and stays silent), and the test as the messenger's side of the socket.

#include "alarms/NotifierFixture.h"
#include "alarms/notify/PagerMessageSender.h"
#include "pager/PagerLinkMessages.h"
#include "platform/EventWaits.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Plays the messenger's side of the link's TCP socket: a test builds the sender on hand-fired
// timers, connects to its port, writes XML messages and checks the ids, log, settings and bytes
// that come back. The shell script only shows that a process was started and with which arguments;
// it never connects. Page outcomes gather in the fixture's Results, in the order the sender
// reports them. Pages get ids only once services have been announced and the send timer has fired,
// so Connect comes before Fire(SendTimer()). Socket traffic needs the event loop, hence the waits,
// while timer handlers run directly inside Fire.
struct TPage : IPagerMessage {
    TPage(QString number, QString text, QStringList& results) : Number(std::move(number)), Text(std::move(text)), Results(results) {}
    QString PagerService() const override { return {}; }
    QString PagerNumber() const override { return Number; }
    QString PagerText() const override { return Text; }
    void PagerSucceeded() override { Results << Number + " ok"; }
    void PagerFailed(const QString& text) override { Results << Number + " " + text; }
    QString Number;
    QString Text;
    QStringList& Results;
};

// Runs the event loop until the condition holds.
bool WaitFor(const std::function<bool()>& condition, const std::source_location& where = std::source_location::current())
{
    // The default argument is evaluated at the call site, so where names the line that waits and
    // not this helper.
    return RunEventsUntil(kEventBoundMs, condition, {}, where);
}

class PagerLinkTest : public NotifierTest {
protected:
    void SetUp() override
    {
        NotifierTest::SetUp();
        QFile script(Scratch.filePath(QStringLiteral("messenger.sh")));
        script.open(QIODevice::WriteOnly);
        // Appending gives one line per start, which lets the restart test count starts. The exec
        // puts sleep in the shell's own process, so ending the started process leaves no sleep
        // behind.
        script.write("#!/bin/sh\necho \"$@\" >> \"" + Scratch.filePath(QStringLiteral("args.txt")).toUtf8() +
                     "\"\nexec sleep 600\n");
        script.close();
        // A newly written file has no execute bit, and without it the script could not be started
        // by its path.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QByteArray ConfigBody() const override
    {
        return NotifierTest::ConfigBody() + "[Notifications]\nPagerMessenger=" + MessengerPath().toUtf8() +
               "\nPagerService=B\nPagerRespondTimeOut(sec)=0\n";
    }
    // Virtual so that a derived fixture can configure a path where no messenger exists.
    virtual QString MessengerPath() const { return Scratch.filePath(QStringLiteral("messenger.sh")); }
    std::unique_ptr<TPagerMessageSender> MakeSender()
    {
        Timers.clear();
        // The sender owns the timers its factory hands out; Timers keeps bare pointers in creation
        // order, valid only while that sender lives. Clearing the list first makes the indexes
        // start again at the new sender's timers.
        return std::make_unique<TPagerMessageSender>(Notifier, [this] {
            auto timer = std::make_unique<TManualTimer>();
            Timers.push_back(timer.get());
            return timer;
        });
    }
    // Indexes 0 and 1 depend on the sender asking for its response timer before its send timer;
    // swapping that order there swaps these two accessors.
    TManualTimer& ResponseTimer() { return *Timers.at(0); }
    TManualTimer& SendTimer() { return *Timers.at(1); }
    static void Fire(TManualTimer& timer)
    {
        // Stopped before the handler runs, so a timer found Active after Fire was started again by
        // the handler itself.
        timer.Stop();
        timer.OnTimer();
    }
    // Connects as the messenger and announces the services.
    void Connect(TPagerMessageSender& sender, const QByteArray& services)
    {
        Client = std::make_unique<QTcpSocket>();
        Client->connectToHost(QStringLiteral("127.0.0.1"), sender.Port());
        // The connection can complete before the sender has handled it; the sender takes it and
        // reads the services only when the event loop runs in the wait below. A failed ASSERT here
        // leaves this method only, not the calling test.
        ASSERT_TRUE(Client->waitForConnected(kEventBoundMs));
        Say("<XML>\r\nv1.03\r\n<Type>ss</Type>\r\n" + services + "</XML>\r\n");
        ASSERT_TRUE(WaitFor([&] { return sender.Connected(); }));
    }
    void Say(const QByteArray& text)
    {
        Client->write(text);
        Client->flush();
    }
    // Everything the link has written to the messenger so far.
    QByteArray Heard(int atLeast)
    {
        // atLeast counts from the start of the test, since Received keeps what earlier calls read.
        // The wait's result is ignored: too few bytes show up in the caller's comparison.
        WaitFor([&] { return Received.size() + Client->bytesAvailable() >= atLeast; });
        Received += Client->readAll();
        return Received;
    }
    // The tests pair three results with outcomes: "msc" is success, "mer" an error in sending and
    // "cer" an error in creating the message.
    static QByteArray Confirmation(const QByteArray& id, const QByteArray& result)
    {
        return "<XML>\r\nv1.03\r\n<Type>mc</Type>\r\n<id>" + id + "</id>\r\n<mrt>" + result + "</mrt>\r\n</XML>\r\n";
    }

    QTemporaryDir Scratch;
    std::vector<TManualTimer*> Timers;
    std::unique_ptr<QTcpSocket> Client;
    QByteArray Received;
    QStringList Results;
};

TEST_F(PagerLinkTest, StartsTheMessengerOnARandomPortAndSendsPagesOnlyAfterTheServices)
{
    auto sender = MakeSender();
    ASSERT_FALSE(sender->Failed());
    EXPECT_GE(sender->Port(), 49152);
    EXPECT_LE(sender->Port(), 65534);
    const QString args = Scratch.filePath(QStringLiteral("args.txt"));
    // Waits for content and not for existence, because the shell's redirection creates the file
    // empty before echo writes to it.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(args).size() > 0; }));
    EXPECT_EQ(QString::fromLatin1(ReadFile(args)), QStringLiteral("/Port=%1\n").arg(sender->Port()));
    EXPECT_TRUE(LogText().contains(" Pager Messenger has started.\r\n"));

    TPage first(QStringLiteral("0123"), QStringLiteral("a<b & 'c'"), Results);
    TPage second(QString(), QStringLiteral("two"), Results);
    sender->Send(first);
    sender->Send(second);
    EXPECT_TRUE(SendTimer().Active && ResponseTimer().Active);
    // Connected by hand because Connect would announce the services at once, and this step needs a
    // link without them.
    Client = std::make_unique<QTcpSocket>();
    Client->connectToHost(QStringLiteral("127.0.0.1"), sender->Port());
    ASSERT_TRUE(Client->waitForConnected(kEventBoundMs));
    ASSERT_TRUE(WaitFor([] { return true; }));
    Fire(SendTimer());
    // Nothing goes out before the services are known, and the timer goes on.
    EXPECT_TRUE(SendTimer().Active);
    EXPECT_EQ(sender->Ids(), QStringList({"", ""}));

    Say("<XML>\r\nv1.03\r\n<Type>ss</Type>\r\n<srv>A</srv>\r\n<srv>b</srv>\r\n</XML>\r\n");
    ASSERT_TRUE(WaitFor([&] { return sender->Connected(); }));
    // The configured "B" matches the announced "b" regardless of case, and the configured spelling
    // is the one kept and sent in <srv>.
    EXPECT_EQ(sender->GetServices(), QStringList({"A", "b"}));
    EXPECT_EQ(sender->GetCurrentService(), "B");
    // One firing sends both queued pages; ids are given at sending, not at queuing.
    Fire(SendTimer());
    EXPECT_EQ(sender->Ids(), QStringList({"1", "2"}));
    const QByteArray expected = "<XML>\r\nv1.03\r\n<Type>pmm</Type>\r\n<id>1</id>\r\n<srv>B</srv>\r\n<num>0123</num>\r\n"
                                "<msg>a&#60;b &#38; &#39;c&#39;</msg>\r\n</XML>\r\n"
                                "<XML>\r\nv1.03\r\n<Type>pmm</Type>\r\n<id>2</id>\r\n<srv>B</srv>\r\n<num/>\r\n"
                                "<msg>two</msg>\r\n</XML>\r\n";
    EXPECT_EQ(Heard(expected.size()), expected);

    // Two confirmations and a wrong id, split and joined across the writes.
    const QByteArray replies = Confirmation("2", "mer") + Confirmation("9", "msc") + Confirmation("1", "msc");
    Say(replies.left(30));
    Say(replies.mid(30, 100));
    Say(replies.mid(130));
    ASSERT_TRUE(WaitFor([&] { return Results.size() == 2; }));
    // Results follow the order of the confirmations, not of the pages: id 2 came first, and its
    // empty number leaves the leading space.
    EXPECT_EQ(Results, QStringList({" Error sending paging message.", "0123 ok"}));
    EXPECT_EQ(sender->PendingCount(), 0);
    EXPECT_TRUE(LogText().contains(" Wrong MsgId(9) or message is already confirmed.\r\n"));
    EXPECT_TRUE(LogText().contains(" Received string:  " + QString::fromLatin1(Confirmation("9", "msc")) + "\r\n"))
        << LogText().toStdString();
}

TEST_F(PagerLinkTest, AnUnlistedServiceIsSwitchedForThisRunAndTheQueueOverflowsAt500)
{
    auto sender = MakeSender();
    Connect(*sender, "<srv>X</srv>\r\n<srv>Y</srv>\r\n");
    // The configured "B" is not on offer, so the first announced service takes over, while the
    // stored setting stays "B".
    EXPECT_EQ(sender->GetCurrentService(), "X");
    EXPECT_EQ(GetAppConfig().GetPagerService(), "B");
    EXPECT_TRUE(LogText().contains(" Current pager service changed to X.\r\n"));

    std::vector<std::unique_ptr<TPage>> pages;
    for (int i = 0; i < 501; ++i) {
        // Held by pointer so that a page keeps its address while the vector grows; its callbacks
        // can come after Send has returned.
        pages.push_back(std::make_unique<TPage>(QString::number(i), QStringLiteral("m"), Results));
        sender->Send(*pages.back());
    }
    EXPECT_EQ(sender->PendingCount(), 500);
    // Pages 0 to 499 fill the queue, and the 501st is failed inside Send. The leading 500 is that
    // page's number, not the limit.
    EXPECT_EQ(Results, QStringList({"500 Pager Messenger queue overflow."}));

    // With pages pending the user is asked first; no answer, no request.
    QStringList asked;
    sender->OpenConfiguration(77, [&](const QString& text) {
        asked << text;
        return false;
    });
    sender->OpenConfiguration(77, [](const QString&) { return true; });
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Pager module is currently processing 500 pager messages."));
    const QByteArray request = "<XML>\r\nv1.03\r\n<Type>pmsc</Type>\r\n<hwnd>77</hwnd>\r\n</XML>\r\n";
    // The send timer was never fired, so the request is the only output; a request from the
    // refused call would make the bytes differ.
    EXPECT_EQ(Heard(request.size()), request);
    // Unlike the automatic switch to X, an explicit choice is written to the configuration.
    sender->SetCurrentService(QStringLiteral("Y"));
    EXPECT_EQ(GetAppConfig().GetPagerService(), "Y");
}

TEST_F(PagerLinkTest, ASilentMessengerIsRestartedAndThePagesGoAgainWithNewIds)
{
    auto sender = MakeSender();
    const QString args = Scratch.filePath(QStringLiteral("args.txt"));
    // The first start must have written its line before the messenger is terminated, or the count
    // of 2 below would never be reached.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(args).count('\n') == 1; }));
    Connect(*sender, "<srv>B</srv>\r\n");
    TPage page(QStringLiteral("1"), QStringLiteral("m"), Results);
    sender->Send(page);
    // The response time-out is at least a second.
    EXPECT_EQ(ResponseTimer().Interval, 1000);
    Fire(SendTimer());
    EXPECT_EQ(sender->Ids(), QStringList({"1"}));

    // No confirmation came for id 1, so the time-out drops the connection and puts the page back
    // to wait without an id.
    Fire(ResponseTimer());
    EXPECT_FALSE(sender->Connected());
    EXPECT_EQ(sender->Ids(), QStringList({""}));
    EXPECT_TRUE(LogText().contains(" Pager Messenger was terminated.\r\n"));
    EXPECT_TRUE(LogText().contains(" Pager Messenger was restarted.\r\n"));
    EXPECT_TRUE(ResponseTimer().Active);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(args).count('\n') == 2; })) << ReadFile(args).toStdString();

    Connect(*sender, "<srv>B</srv>\r\n");
    Fire(SendTimer());
    // Numbering goes on across the restart, so a late confirmation for id 1 could not be taken for
    // the page sent again.
    EXPECT_EQ(sender->Ids(), QStringList({"2"}));
    Say(Confirmation("2", "cer"));
    ASSERT_TRUE(WaitFor([&] { return !Results.isEmpty(); }));
    EXPECT_EQ(Results, QStringList({"1 Error creating paging message - check paging service settings."}));
}

class PagerLinkWithoutMessengerTest : public PagerLinkTest {
protected:
    QString MessengerPath() const override { return Scratch.filePath(QStringLiteral("none")); }
};

TEST_F(PagerLinkWithoutMessengerTest, AMessengerThatCannotStartFailsEveryPage)
{
    auto sender = MakeSender();
    EXPECT_TRUE(sender->Failed());
    TPage page(QStringLiteral("1"), QStringLiteral("m"), Results);
    // The page fails during Send itself, which is why Results is checked without a wait.
    sender->Send(page);
    EXPECT_EQ(Results, QStringList({"1 Pager Messenger has failed to initialize."}));
    EXPECT_FALSE(LogText().contains("Pager Messenger"));
}

TEST(PagerLinkMessageText, WholeMessagesAreTakenUpToTheirEndLine)
{
    QByteArray buffer = "<XML>\r\nv1.03\r\n</XML>\r\n<XML>\r\nv1.";
    // Whole messages are cut from the front of the buffer, and the unfinished tail stays for the
    // next read.
    EXPECT_EQ(TakePagerMessages(buffer), QStringList({"<XML>\r\nv1.03\r\n</XML>\r\n"}));
    EXPECT_EQ(buffer, "<XML>\r\nv1.");
    buffer += "03\r\n</XML>";
    // The end tag alone completes a message; the line break after it is taken along when present,
    // but not waited for.
    EXPECT_EQ(TakePagerMessages(buffer), QStringList({"<XML>\r\nv1.03\r\n</XML>"}));
    EXPECT_TRUE(buffer.isEmpty());
}

}  // namespace
}  // namespace ovd::test
