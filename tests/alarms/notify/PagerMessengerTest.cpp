// The "TAP" gateway end to end: the pager kind hands its messages to the link, the link starts the
// project's own messenger, and the messenger dials the scripted modem on a pseudo-terminal and
// sends number and message as one TAP block.

#include "alarms/NotifierFixture.h"
#include "alarms/notify/NotificationKinds.h"
#include "comms/AtModemSim.h"
#include "pager/PagerMessenger.h"
#include "TestPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class PagerMessengerTest : public NotifierTest {
protected:
    void SetUp() override
    {
        NotifierTest::SetUp();
        Notifier.SetKinds(&RealKinds);
        const QString ini = Scratch.filePath(QStringLiteral("Pager.ini"));
        QFile file(ini);
        file.open(QIODevice::WriteOnly);
        file.write("[Modem]\nDevice=/dev/" + Pty.SlaveName().toUtf8() +
                   "\n[Services]\nList=TAP\n[TAP]\nNumber=5550100\n");
        file.close();
        qputenv("OVD_PAGER_INI", ini.toUtf8());
    }
    void TearDown() override
    {
        FreePagerMessageSender();
        qunsetenv("OVD_PAGER_INI");
        NotifierTest::TearDown();
    }
    QByteArray ConfigBody() const override
    {
        return NotifierTest::ConfigBody() + "[Notifications]\nSMS Gateway=TAP\nPagerMessenger="
               + QFile::encodeName(PagerMessenger()) + "\n";
    }
    bool WaitForLog(const QString& text)
    {
        return WaitUntil([&] { return LogText().contains(text); }, kEventBoundMs, {&Pty});
    }

    TQuickPagerTimers QuickTimers;
    TNotificationKinds RealKinds;
    QTemporaryDir Scratch;
    TPseudoTerminal Pty;
    TAtModemSim Modem{Pty};
};

TEST_F(PagerMessengerTest, TheMessengerDialsAndSendsTheBlockThenTheClearingMessage)
{
    Behaviour().Critical.Immediate.PagerEnabled = true;
    Behaviour().Critical.Immediate.PagerMessage = QStringLiteral("[AlarmDescription] [AlarmActive]");
    Behaviour().Critical.Immediate.PagerNumber = QStringLiteral("0123");
    TAlarm& alarm = RaiseOn(1, asCritical, QStringLiteral("Fuse"));
    // The block reaches the modem through the pseudo-terminal's buffers, the log line comes over the
    // link: neither waits for the other.
    const QByteArray block = TapBlock(QStringLiteral("0123"), QStringLiteral("Fuse true"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return LogText().contains(" : Pager Notification Ok, Pager Number: 0123, Alarm: 1 - Fuse\r\n") &&
                   Modem.DataReceived() == block;
        },
        30000, {&Pty}))
        << LogText().toStdString();
    EXPECT_TRUE(LogText().contains(" Pager Messenger has started.\r\n"));
    // The messenger offers "TAP" only: the empty configured service is switched for this run.
    EXPECT_TRUE(LogText().contains(" Current pager service changed to TAP.\r\n"));

    alarm.Deactivate(false, -1);
    // The result line is written after the notification leaves the queue: wait for both.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Notifier.PendingCount() == 0 &&
                   LogText().count(" : Pager Notification Ok, Pager Number: 0123") == 2 &&
                   Modem.DataReceived() == block + TapBlock(QStringLiteral("0123"), QStringLiteral("Fuse false"));
        },
        30000, {&Pty}))
        << LogText().toStdString();
    EXPECT_EQ(Modem.Commands(), QStringList({"ATZ", "ATDT5550100", "ATZ", "ATDT5550100"}));
    EXPECT_EQ(LogText().count(" : Pager Notification Ok, Pager Number: 0123"), 2);

    // A call that does not go through fails its page.
    Modem.DialAnswer = QStringLiteral("BUSY");
    RaiseOn(2, asCritical, QStringLiteral("Door"));
    ASSERT_TRUE(WaitForLog(QStringLiteral("ERROR - Error sending paging message.\r")));
}

TEST(TapBlock, CarriesNumberAndMessageWithTheirChecksum)
{
    // STX 1 2 CR h i CR ETX: 0x02+0x31+0x32+0x0D+0x68+0x69+0x0D+0x03 = 0x153.
    EXPECT_EQ(TapBlock(QStringLiteral("12"), QStringLiteral("hi")), QByteArray("\x02" "12\rhi\r\x03" "153\r"));
}

}  // namespace
}  // namespace ovd::test
