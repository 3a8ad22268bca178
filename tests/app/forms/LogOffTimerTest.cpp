#include "app/forms/LogOffTimer.h"

#include "app/users/CurrentUser.h"
#include "app/users/UserEventLog.h"
#include "core/TempConfigDir.h"
#include "core/UserMessageRecorder.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// Fires only when the test says so.
class TFakeTicker : public ILogOffTicker {
public:
    // Counts the tickers in existence through the fixture's variable, which shows whether stopping
    // the timer really destroys its ticker.
    explicit TFakeTicker(int& live) : FLive(live) { ++FLive; }
    ~TFakeTicker() override { --FLive; }
    void Start(int intervalMs, std::function<void()> onTimeout) override
    {
        IntervalMs = intervalMs;
        OnTimeout = std::move(onTimeout);
    }

    int IntervalMs = 0;
    std::function<void()> OnTimeout;

private:
    int& FLive;
};

class TUserHolder : public ICurrentUserHolder {
public:
    TUserHolder()
    {
        // The test user has to be marked as not default, because the default user is never logged
        // off.
        FUser.IsDefault = false;
        FUser.SetUserId("Operator");
    }
    const TUser& CurrentUser() const override { return FUser; }
    void SetDefaultUser() override { FUser = TUser(); }

private:
    TUser FUser;
};

class TRecordingUserEventLog : public IUserEventLog {
public:
    // Takes the place of the process-wide log and remembers the one before, which the destructor
    // puts back. Nested recorders must therefore end in reverse order.
    TRecordingUserEventLog() : FPrevious(SetUserEventLog(this)) {}
    ~TRecordingUserEventLog() override { SetUserEventLog(FPrevious); }
    int LogUserLogoff(const QString& note) override
    {
        Logoffs.push_back(note);
        return static_cast<int>(Logoffs.size());
    }
    std::vector<QString> Logoffs;

private:
    IUserEventLog* FPrevious;
};

// A form that notes the message that closes open dialogs, and what it saw then.
class TRecordingWindow : public QDialog {
public:
    TRecordingWindow(std::vector<TRecordingWindow*>& order, const TUserHolder& holder)
        : FOrder(order), FHolder(holder)
    {
    }
    bool SawDefaultUser = false;

protected:
    bool event(QEvent* e) override
    {
        // The type is compared before the cast, since other events are not TMessageEvent objects.
        // The message is consumed here without closing the dialog, so the windows remain for the
        // comparison of their order.
        if (e->type() == TMessageEvent::EventType()
            && static_cast<TMessageEvent*>(e)->Message.Msg == WM_CLOSE_MODAL_DIALOGS) {
            FOrder.push_back(this);
            SawDefaultUser = FHolder.CurrentUser().IsDefault;
            return true;
        }
        return QDialog::event(e);
    }

private:
    std::vector<TRecordingWindow*>& FOrder;
    const TUserHolder& FHolder;
};

class LogOffTimerTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("");
        // The timer owns the tickers that this factory makes; FTicker merely borrows the latest
        // one. It dangles once the timer is stopped, so TickAt may be called only while
        // FLiveTickers is 1.
        FTimer = std::make_unique<TLogOffTimer>([this] { return FNowMs; }, [this] {
            auto ticker = std::make_unique<TFakeTicker>(FLiveTickers);
            FTicker = ticker.get();
            ++FTickersMade;
            return ticker;
        });
        FTimer->SetCurrentUserHolder(&FHolder);
    }

    void TearDown() override
    {
        // The timer's callbacks use the fixture's members, so it is destroyed before the
        // configuration is torn down.
        FTimer.reset();
        TempConfigDir::TearDown();
    }

    void Configure(int minutes)
    {
        GetAppConfig().InactivityMinutes = minutes;
        FTimer->Configure();
    }

    // Lets the clock run to the next tick of the timer and fires it.
    void TickAt(qint64 ms)
    {
        FNowMs = ms;
        FTicker->OnTimeout();
    }

    // sendEvent delivers before it returns, so the temporary event lives long enough and its
    // effect can be checked on the next line.
    static void Send(QObject* receiver, QEvent&& event) { QApplication::sendEvent(receiver, &event); }
    static QMouseEvent MouseMove(QPoint global)
    {
        return QMouseEvent(QEvent::MouseMove, QPointF(1, 1), QPointF(global), Qt::NoButton, Qt::NoButton,
                           Qt::NoModifier);
    }

    qint64 FNowMs = 1'000'000;
    int FLiveTickers = 0;
    int FTickersMade = 0;
    TFakeTicker* FTicker = nullptr;
    TUserHolder FHolder;
    std::unique_ptr<TLogOffTimer> FTimer;
};

TEST_F(LogOffTimerTest, ConfigureStartsAndStopsTheTimerAsTheMinutesTurnOnAndOff)
{
    QWidget target;
    Configure(0);
    EXPECT_FALSE(FTimer->IsActive());
    EXPECT_EQ(FLiveTickers, 0);

    Configure(2);
    EXPECT_TRUE(FTimer->IsActive());
    EXPECT_EQ(FTimer->LimitSeconds(), 120);
    ASSERT_EQ(FLiveTickers, 1);
    EXPECT_EQ(FTicker->IntervalMs, 10000);

    Configure(3);  // a new limit keeps the running timer
    EXPECT_EQ(FTimer->LimitSeconds(), 180);
    EXPECT_EQ(FTickersMade, 1);

    // The clock has not moved, yet this first tick counts 5 seconds, half of the 10-second
    // interval. The check after the key press relies on that 5: a key that still reached the timer
    // would have made it 0.
    TickAt(FNowMs);
    Configure(0);
    EXPECT_FALSE(FTimer->IsActive());
    EXPECT_EQ(FLiveTickers, 0);
    // Unhooked: keys no longer reach it.
    Send(&target, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    EXPECT_EQ(FTimer->IdleSeconds(), 5);

    Configure(1);
    EXPECT_EQ(FTickersMade, 2);
    EXPECT_EQ(FLiveTickers, 1);
}

TEST_F(LogOffTimerTest, KeysButtonsAndRealMovementsCountAsActivity)
{
    QWidget target;
    Configure(30);
    // Gives the timer a known mouse position, against which the first move in the table counts as
    // no movement.
    Send(&target, MouseMove({40, 50}));

    struct TCase {
        const char* Name;
        std::function<void()> Act;
        bool Active;
    };
    // The order of the cases matters, because a move is judged by the position left before it:
    // from (40, 50) to (41, 50) is activity, the repeated (41, 50) is not. Releasing a key counts,
    // releasing a mouse button does not.
    const std::vector<TCase> cases{
        {"key down", [&] { Send(&target, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier)); }, true},
        {"key up", [&] { Send(&target, QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier)); }, true},
        {"button down",
         [&] {
             Send(&target, QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(40, 50), Qt::LeftButton,
                                       Qt::LeftButton, Qt::NoModifier));
         },
         true},
        {"move to where the mouse already is", [&] { Send(&target, MouseMove({40, 50})); }, false},
        {"move elsewhere", [&] { Send(&target, MouseMove({41, 50})); }, true},
        {"repeated move", [&] { Send(&target, MouseMove({41, 50})); }, false},
        {"button up", [&] {
             Send(&target, QMouseEvent(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(41, 50), Qt::LeftButton,
                                       Qt::NoButton, Qt::NoModifier));
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A tick first lifts the idle count above zero; otherwise a reset could not be told from a
        // count that never began.
        TickAt(FNowMs + 10000);
        ASSERT_GT(FTimer->IdleSeconds(), 0);
        c.Act();
        EXPECT_EQ(FTimer->IdleSeconds() == 0, c.Active);
    }
}

TEST_F(LogOffTimerTest, TicksCountHalfATickAfterActivityThenTheWholeSecondsElapsed)
{
    Configure(30);
    // The clock jumps back from 1'000'000 here, but the first tick after the start counts half an
    // interval whatever the clock says.
    TickAt(50'000);
    EXPECT_EQ(FTimer->IdleSeconds(), 5);
    // 10'999 ms since the last tick count as 10 seconds, so 5 becomes 15. The next gap of 9'001 ms
    // adds 9 and gives 24; carrying the rest would give 25.
    TickAt(60'999);
    EXPECT_EQ(FTimer->IdleSeconds(), 15);
    TickAt(70'000);  // the 999 ms left over are not carried
    EXPECT_EQ(FTimer->IdleSeconds(), 24);
    TickAt(70'000);  // a clock that stands still or runs back counts one tick
    EXPECT_EQ(FTimer->IdleSeconds(), 34);
    TickAt(3'000);
    EXPECT_EQ(FTimer->IdleSeconds(), 44);
    // The tick at 3'000 became the new reference although the clock had run back, so this gap is
    // 30 seconds and 44 becomes 74.
    TickAt(33'000);
    EXPECT_EQ(FTimer->IdleSeconds(), 74);
}

// With one minute the user goes between 60 and 70 seconds after the last activity, whichever moment
// of the timer's period that activity fell in.
TEST_F(LogOffTimerTest, OneMinuteLogsOffBetweenSixtyAndSeventySecondsAfterActivity)
{
    QWidget target;
    TUserMessageRecorder messages;
    Configure(1);
    // The phase is the time from the last activity to the next tick: 1 ms is just before it,
    // 10'000 ms is right at the tick before.
    for (const qint64 phaseMs : {1LL, 4'000LL, 9'999LL, 10'000LL}) {
        SCOPED_TRACE(phaseMs);
        FHolder = TUserHolder();
        Send(&target, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        TickAt(FNowMs + 10000);
        const qint64 activity = FNowMs + 10000 - phaseMs;
        FNowMs = activity;
        Send(&target, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        qint64 tick = activity + phaseMs;
        // The second condition ends the loop if no log-off comes; the upper bound checked below
        // then fails.
        while (!FHolder.CurrentUser().IsDefault && tick - activity < 200'000) {
            TickAt(tick);
            tick += 10000;
        }
        // The ticks bring the count to 5, 15 and so on up to 65, so the seventh one passes the
        // limit of 60. It comes 60'000 ms after the first: 60'001 ms after the activity for a
        // phase of 1, 70'000 for a phase of 10'000.
        const qint64 loggedOffAfter = FNowMs - activity;
        EXPECT_GE(loggedOffAfter, 60'000);
        EXPECT_LE(loggedOffAfter, 70'000);
    }
}

TEST_F(LogOffTimerTest, LogOffLogsTheEventClosesDialogsLastWindowFirstAndTellsTheUser)
{
    TRecordingUserEventLog log;
    TUserMessageRecorder messages;
    std::vector<TRecordingWindow*> order;
    std::vector<std::unique_ptr<TRecordingWindow>> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(std::make_unique<TRecordingWindow>(order, FHolder));
        windows.back()->show();
    }
    // A form embedded in a window, as a browser's page is.
    TRecordingWindow embedded(order, FHolder);
    // The embedded form is a local declared after windows, so it is destroyed first and leaves its
    // parent. In the other order the parent would delete an object on the stack.
    embedded.setParent(windows[1].get(), Qt::Widget);
    embedded.show();
    Configure(2);
    // Twelve ticks give 5 + 11 * 10 = 115 seconds, still under the limit of 120.
    for (qint64 t = 0; t <= 110'000; t += 10000)
        TickAt(FNowMs + 10000);
    EXPECT_TRUE(log.Logoffs.empty());
    TickAt(FNowMs + 10000);  // 125 idle seconds

    EXPECT_EQ(log.Logoffs, std::vector<QString>{"Operator"});
    EXPECT_TRUE(FHolder.CurrentUser().IsDefault);
    // Windows are told in reverse order of their creation, and an embedded form before the window
    // that holds it.
    EXPECT_EQ(order, (std::vector<TRecordingWindow*>{windows[2].get(), &embedded, windows[1].get(), windows[0].get()}));
    // The first dialog told to close already sees the default user, so the switch comes before the
    // closing.
    EXPECT_TRUE(order[0]->SawDefaultUser);
    ASSERT_EQ(messages.Entries.size(), 1u);
    EXPECT_FALSE(messages.Entries[0].Modal);
    EXPECT_EQ(messages.Entries[0].Kind, TUserMessageKind::Information);
    // The text names the user who has gone, so the name must be taken before the switch. The 2
    // minutes are the configured limit, not the 125 seconds counted.
    EXPECT_EQ(messages.Entries[0].Text, "User 'Operator' logged off after 2 minutes inactivity.");

    // The default user is never logged off, though the idle count runs on.
    TickAt(FNowMs + 10000);
    EXPECT_EQ(FTimer->IdleSeconds(), 135);
    EXPECT_EQ(log.Logoffs.size(), 1u);
    EXPECT_EQ(messages.Entries.size(), 1u);
}

TEST_F(LogOffTimerTest, WithoutADatabaseTheLogOffEventIsDropped)
{
    // No recorder is installed here. The recorder numbers its entries from 1, so -1 cannot be
    // mistaken for one of them.
    EXPECT_EQ(GetUserEventLog().LogUserLogoff("Operator"), -1);
}

}  // namespace
}  // namespace ovd
