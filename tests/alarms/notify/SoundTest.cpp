// The sound kind: when it plays, which file, what is skipped, and its failure report; the sound
// system itself is replaced at the player's seam by a recorder.

#include "alarms/notify/ActionKindsFixture.h"

#include <QMutex>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class SoundTest : public ActionKindsTest {
protected:
    void SetUp() override
    {
        ActionKindsTest::SetUp();
        TSoundPlayer::SetOutput([this](const QString& file) {
            QMutexLocker lock(&PlayedLock);
            // The test thread waits for the players before it moves the clock.
            Played << QStringLiteral("%1@%2").arg(QFileInfo(file).fileName()).arg(std::lround((Clock - Start) * 1440));
        });
        Immediate = WriteFile(QStringLiteral("now.wav"), "RIFF");
        Delayed = WriteFile(QStringLiteral("later.wav"), "RIFF");
    }
    void TearDown() override
    {
        TSoundPlayer::SetOutput(nullptr);
        ActionKindsTest::TearDown();
    }
    QStringList TakePlayed()
    {
        QMutexLocker lock(&PlayedLock);
        return std::exchange(Played, {});
    }
    TDateTime Minutes(double m) const { return Start + m / 1440.0; }

    const TDateTime Start = Clock;
    QString Immediate;
    QString Delayed;
    QMutex PlayedLock;
    QStringList Played;
};

TEST_F(SoundTest, NextPlayTimeAndHasNextPlayOverTheImmediateAndDelayedPhases)
{
    TAlarm& alarm = RaiseOn(1, asCritical, QStringLiteral("Fuse"));
    struct TCase {
        double Repeat, DelayedStart, DelayedRepeat, Due, Now;
        bool HasNext;
        double Next;
    };
    // Minutes from the start; a delayed start of 0 is no delayed phase.
    const TCase cases[] = {
        {5, 0, 0, 0, 0, true, 5},      // the immediate repeat
        {0, 0, 0, 0, 0, false, 0},     // played once
        {5, 20, 0, 0, 0, true, 5},     // the delayed phase starts after the next repeat
        {5, 3, 10, 0, 0, true, 3},     // it starts before: its start is next
        {5, 3, 10, 3, 4, true, 13},    // it has begun and repeats
        {5, 3, 0, 3, 4, false, 0},     // it has begun and does not repeat
        {0, 3, 0, 0, 1, true, 3},      // only a delayed phase, still to come
    };
    for (const TCase& c : cases) {
        TSoundNotification s(Notifier, &alarm);
        s.SetRepeat(static_cast<int>(c.Repeat));
        s.SetDelayedRepeat(static_cast<int>(c.DelayedRepeat));
        s.DelayedStart = c.DelayedStart > 0 ? Minutes(c.DelayedStart) : 0;
        s.DueTime = Minutes(c.Due);
        Clock = Minutes(c.Now);
        EXPECT_EQ(s.HasNextPlay(), c.HasNext) << c.Repeat << " " << c.DelayedStart << " " << c.Now;
        if (c.HasNext) {
            EXPECT_EQ(std::lround((s.NextPlayTime() - Start) * 1440), std::lround(c.Next)) << c.DelayedStart << " " << c.Now;
        }
    }
}

TEST_F(SoundTest, PlaysAtOnceRepeatsSwitchesToTheDelayedFileAndStopsWhenAcknowledged)
{
    TAlarmBehaviour& b = Behaviour().Critical;
    b.Immediate.SoundEnabled = true;
    b.Immediate.SoundFile = Immediate;
    b.Immediate.SoundRepeat = 2;
    b.Delayed.SoundEnabled = true;
    b.Delayed.SoundFile = Delayed;
    b.Delayed.SoundRepeat = 3;
    b.Delayed.SoundDelay = 5;
    TAlarm& alarm = RaiseOn(1, asCritical, QStringLiteral("Fuse"));
    Settle();
    for (int i = 0; i < 4; ++i) {
        FireTimer();
        Settle();
    }
    EXPECT_EQ(TakePlayed(), QStringList({"now.wav@0", "now.wav@2", "now.wav@4", "later.wav@5", "later.wav@8"}));
    Advance(1);
    alarm.Acknowledge();
    FireTimer();
    Settle();
    EXPECT_EQ(TakePlayed(), QStringList());
    EXPECT_EQ(Notifier.PendingCount(), 0);
    EXPECT_EQ(LogText().count(" : Sound Notification Ok, Alarm: 1 - Fuse\r\n"), 5);
}

TEST_F(SoundTest, ASoundDueWhileAnotherPlaysIsSkippedNotPostponed)
{
    TAlarmBehaviour& b = Behaviour().Critical;
    b.Immediate.SoundEnabled = true;
    b.Immediate.SoundFile = Immediate;
    RaiseOn(1, asCritical, QStringLiteral("First"));
    // The first is still playing (its report has not reached the main thread).
    ASSERT_TRUE(Notifier.SoundPlaying);
    RaiseOn(2, asCritical, QStringLiteral("Second"));
    Settle();
    EXPECT_EQ(TakePlayed(), QStringList({"now.wav@0"}));
    EXPECT_FALSE(Notifier.SoundPlaying);
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(SoundTest, AMissingFileFailsWithItsNameAndTheReportEndsWithItsTitle)
{
    TAlarmBehaviour& b = Behaviour().Critical;
    b.Immediate.SoundEnabled = true;
    b.Immediate.SoundFile = Scratch.filePath(QStringLiteral("gone.wav"));
    RaiseOn(4, asCritical, QStringLiteral("Door"));
    Settle();
    const QString title = QStringLiteral("******   SOUND NOTIFICATION FAILURE   ******");
    const QString n(23, ' ');
    EXPECT_TRUE(LogText().contains("\r" + title + "\r\rERROR - Error : Unable to open sound file " +
                                   b.Immediate.SoundFile + " for alarm notification.\r\r" +
                                   "NOTIFICATION DETAILS - Notification Time : 01/03/2026 08:00:00\r" + n +
                                   "Sound File : " + b.Immediate.SoundFile + "\r\r"))
        << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Alarm Desc : Door\r\r" + title + "\r"));
    EXPECT_EQ(TakePlayed(), QStringList());
    EXPECT_FALSE(Notifier.SoundPlaying);
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

}  // namespace
}  // namespace ovd::test
