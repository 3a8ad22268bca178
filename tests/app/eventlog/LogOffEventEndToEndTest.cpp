// The inactivity log-off with the facade registered as the user event log, on an upgraded copy of
// the installed database: the event row is read back from the file.

#include "db/facade/EventLogFixture.h"

#include "app/users/CurrentUser.h"
#include "app/eventlog/FacadeUserEventLog.h"
#include "app/forms/LogOffTimer.h"
#include "core/UserMessageRecorder.h"

namespace ovd::test {
namespace {

class TManualTicker : public ILogOffTicker {
public:
    void Start(int, std::function<void()> onTimeout) override { OnTimeout = std::move(onTimeout); }
    std::function<void()> OnTimeout;
};

// The main window's part: who is logged on, and the name the event log stamps on its rows.
class TUserHolder : public ICurrentUserHolder, public IEventLogUser {
public:
    explicit TUserHolder(const QString& userId) : FPrevious(SetEventLogUser(this))
    {
        FUser.IsDefault = false;
        FUser.SetUserId(userId);
    }
    ~TUserHolder() override { SetEventLogUser(FPrevious); }
    const TUser& CurrentUser() const override { return FUser; }
    void SetDefaultUser() override { FUser = TUser(); }
    QString LoggedOnUserName() const override { return FUser.UserId(); }

private:
    TUser FUser;
    IEventLogUser* FPrevious;
};

using LogOffEventTest = EventLogTest;

TEST_F(LogOffEventTest, AnInactivityLogOffWritesTheUserLogoffEventWithTheUsersName)
{
    const std::unique_ptr<IUserEventLog, void (*)(IUserEventLog*)> previousLog(
        SetUserEventLog(&FacadeUserEventLog()), [](IUserEventLog* previous) { SetUserEventLog(previous); });
    TUserMessageRecorder messages;
    TUserHolder holder(QStringLiteral("Nightwatch"));
    qint64 nowMs = 5'000'000;
    TManualTicker* ticker = nullptr;
    TLogOffTimer timer([&nowMs] { return nowMs; }, [&ticker] {
        auto made = std::make_unique<TManualTicker>();
        ticker = made.get();
        return made;
    });
    timer.SetCurrentUserHolder(&holder);
    GetAppConfig().InactivityMinutes = 1;
    timer.Configure();
    ASSERT_TRUE(timer.IsActive());
    ASSERT_NE(ticker, nullptr);

    // Idle ticks until the limit passes; nothing is logged before it.
    int ticks = 0;
    for (; !holder.CurrentUser().IsDefault && ticks < 10; ++ticks) {
        EXPECT_TRUE(Rows(QStringLiteral("SELECT EventTypeID FROM EventLog WHERE EventTypeID = 4")).isEmpty());
        nowMs += TLogOffTimer::kTickMs;
        ticker->OnTimeout();
    }
    ASSERT_TRUE(holder.CurrentUser().IsDefault);
    EXPECT_EQ(ticks, 7);  // half a tick, then six whole ones: 65 idle seconds
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();

    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, EventTypeID, UserID, Note FROM EventLog WHERE EventTypeID = 4")),
              QStringList{"-1|4|Nightwatch|Nightwatch"});
    EXPECT_EQ(messages.Entries.size(), 1u);
}

}  // namespace
}  // namespace ovd::test
