/*
 * Drives the closing form through a fake database and a fake window timer, so the wait for the
 * database threads advances one tick at a time. By the time the fixture is built, the form has
 * taken its starting count and asked the threads to stop, so the queue length must be set first.
 * The tests then change the fake's queue or finished flag, fire the timer and read the label, the
 * interval and the recorded calls.
 */
#include "app/shell/CloseFrm.h"

#include "db/FakeWindowTimer.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ovd {
namespace {

class TFakeCloseDatabase : public ICloseFormDatabase {
public:
    int Queue = 0;
    bool Finished = false;
    QStringList Calls;

    int QueueCount() const override { return Queue; }
    void StopThreads() override { Calls << QStringLiteral("StopThreads"); }
    bool ThreadsFinished() const override { return Finished; }
    void DiscardPendingLogItems() override
    {
        Calls << QStringLiteral("Discard");
        // Leaves a count that differs from the one before, so a restarted total can be told apart
        // from the old one.
        Queue = 2;
    }
    void WaitForPollingToStop() override { Calls << QStringLiteral("WaitForPollingToStop"); }
};

struct CloseFormFixture {
    explicit CloseFormFixture(int queued)
    {
        Database.Queue = queued;
        auto timer = std::make_unique<test::TFakeWindowTimer>();
        // Taken before the move, which gives the timer to the form; the pointer is good only while
        // the form lives.
        Timer = timer.get();
        Form = CreateForm<TCloseForm>(Database, std::move(timer));
        Form->show();
    }

    // Declared before Form, so it is destroyed after it.
    TFakeCloseDatabase Database;
    test::TFakeWindowTimer* Timer = nullptr;
    std::unique_ptr<TCloseForm> Form;
};

QString Progress(int done, int of)
{
    return QStringLiteral("Please wait while the upoaded logs are written to the database (%1 of %2)").arg(done).arg(of);
}

TEST(CloseFormTest, CountsTheQueueDownAtAGrowingIntervalUntilTheThreadsEnd)
{
    CloseFormFixture f(12);
    EXPECT_EQ(f.Database.Calls, QStringList{"StopThreads"});
    EXPECT_EQ(f.Form->windowTitle(), QStringLiteral("OvidaneII - Database busy"));
    EXPECT_EQ(f.Form->Label1->text(), Progress(0, 12));
    EXPECT_TRUE(f.Form->SkipButton->isVisible());
    EXPECT_EQ(f.Form->SkipButton->toolTip(),
              QStringLiteral("Skip uploaded logs, they will be uploaded next time OVD2 runs."));
    f.Form->grab().save(QStringLiteral("/tmp/ovd-close-form-busy.png"));

    QList<int> intervals{f.Timer->Interval()};
    for (int tick = 0; tick < 7; ++tick) {
        f.Database.Queue = 10 - tick;
        f.Timer->Fire();
        intervals << f.Timer->Interval();
    }
    // The interval grows by 300 per tick from 100 and stops at 1900, so the seventh tick changes
    // nothing.
    EXPECT_EQ(intervals, (QList<int>{100, 400, 700, 1000, 1300, 1600, 1900, 1900}));
    // The last tick left 10 - 6 = 4 queued, so 12 - 4 = 8 are done.
    EXPECT_EQ(f.Form->Label1->text(), Progress(8, 12));

    f.Database.Finished = true;
    f.Timer->Fire();
    EXPECT_FALSE(f.Timer->Enabled());
    // The fake's queue still holds 4: the finished flag alone completes the count.
    EXPECT_EQ(f.Form->Label1->text(), Progress(12, 12));
    EXPECT_EQ(f.Database.Calls, (QStringList{"StopThreads", "WaitForPollingToStop"}));
    EXPECT_FALSE(f.Form->isVisible());
}

TEST(CloseFormTest, SkipDiscardsOnceAndRestartsTheCount)
{
    CloseFormFixture f(9);
    f.Timer->Fire();
    f.Timer->Fire();
    EXPECT_EQ(f.Timer->Interval(), 700);
    f.Form->SkipButton->click();
    EXPECT_EQ(f.Form->InitialCount, 2);
    EXPECT_FALSE(f.Form->SkipButton->isEnabled());
    EXPECT_EQ(f.Timer->Interval(), 100);
    // Called directly because the disabled button no longer passes clicks on; a second discard
    // would show in the list below.
    f.Form->Skip();
    EXPECT_EQ(f.Database.Calls, (QStringList{"StopThreads", "Discard"}));
    f.Database.Queue = 1;
    f.Timer->Fire();
    EXPECT_EQ(f.Form->Label1->text(), Progress(1, 2));
}

TEST(CloseFormTest, AFewItemsShowOnlyThePleaseWait)
{
    CloseFormFixture f(1);
    EXPECT_EQ(f.Form->Label1->text(), QStringLiteral("Please wait while OvidaneII exits."));
    EXPECT_FALSE(f.Form->SkipButton->isVisible());
    EXPECT_EQ(f.Form->height(), 80);
    f.Form->grab().save(QStringLiteral("/tmp/ovd-close-form-exit.png"));
    // Closing from outside does not end the wait.
    f.Form->close();
    EXPECT_TRUE(f.Form->isVisible());
}

}  // namespace
}  // namespace ovd
