// The main window over the real facade on an upgraded copy of the installed database: written
// events and data-log rows refresh the registered views, a lost connection is reported with the
// facade's reason, and Reset reconnects once the file is back.

#include "MainFormFixture.h"
#include "db/TestItems.h"
#include "db/facade/EventLogFixture.h"

#include "db/DBQueueItem.h"
#include "TestPaths.h"

namespace ovd::test {
namespace {

class TCountingEventView : public IEventLogView {
public:
    void RefreshLog(bool) override { ++Refreshes; }
    void ResetLog() override { ++Resets; }
    int Refreshes = 0;
    int Resets = 0;
};

class TCountingDataView : public IDataLogView {
public:
    int RpsId() const override { return 105; }
    void RefreshLog() override { ++Refreshes; }
    void ReloadLog() override {}
    int Refreshes = 0;
};

class MainFormEndToEndTest : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        ASSERT_TRUE(QFile::copy(SecurityFile(), GetAppConfig().GetUserListFileName()));
        MainWindowOpeners() = {};
        Form = CreateForm<TMainForm>(std::make_unique<TMemoryDictionary>(MainFormRows()));
        Form->RegisterEventLogForm(&Events);
        Form->RegisterDataLogForm(&Data);
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != Form.get() && w->isVisible())
                w->close();
        Form.reset();
        EventLogTest::TearDown();
    }

    std::unique_ptr<TMainForm> Form;
    TCountingEventView Events;
    TCountingDataView Data;
};

TEST_F(MainFormEndToEndTest, WritesRefreshTheViewsALostConnectionIsReportedAndResetReconnects)
{
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_NE(queuer.LogCommsEnabled(105), -1);
    WaitForWriter();
    EXPECT_GE(Events.Refreshes, 1);
    ASSERT_NE(queuer.AddLocalDataLogRecord(105, {1, 2, 3, 4, 5, 6, 7, 8}, EncodeDate(2026, 1, 10)), -1);
    WaitForWriter();
    EXPECT_EQ(Data.Refreshes, 1);

    // An uploader's bracket: the views wait for its token.
    const int before = Events.Refreshes;
    Form->BeginEventLogUpdate();
    queuer.LogCommsDisabled(105);
    WaitForWriter();
    EXPECT_EQ(Events.Refreshes, before);
    Form->EndEventLogUpdate();
    WaitForWriter();
    EXPECT_EQ(Form->PendingEventLogUpdates(), 0);
    EXPECT_EQ(Events.Refreshes, before + 1);

    // The writer loses its connection: the warning names the facade's reason, the bracket is dropped.
    Form->BeginEventLogUpdate();
    queuer.QueueWriter(std::make_unique<TTestWriter>([](TIBSQL&) { throw EDBQIFatalError("connection reset by peer"); }));
    WaitForWriter();
    ASSERT_TRUE(WaitFor([&] { return Form->PendingEventLogUpdates() == 0; }));
    bool warned = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        warned = warned
                 || (w->isVisible()
                     && WindowText(w).contains("The database has reported the following error: \nconnection reset by peer.\n"
                                               "New events are kept and will be written to the database when it is "
                                               "available again."));
    EXPECT_TRUE(warned);

    // Reset while the file is away leaves the database unready; with it back it reconnects.
    LoseConnectionsAndMoveTheFileAway();
    Form->UpdateMenus();
    ASSERT_TRUE(Form->ResetItem->isEnabled());
    Form->ResetItem->trigger();
    EXPECT_FALSE(queuer.IsDatabaseReady());
    MoveTheFileBack();
    Form->ResetItem->trigger();
    EXPECT_TRUE(queuer.IsDatabaseReady());
    EXPECT_EQ(Events.Resets, 1);
    Form->UpdateMenus();
    EXPECT_FALSE(Form->ResetItem->isEnabled());
}

// The user logged on at the main window is the user of the log-on, of every later event and of the
// log-off, as read back from the database; the log-off ends it.
TEST_F(MainFormEndToEndTest, EveryEventCarriesTheUserLoggedOnAtTheMainWindow)
{
    TUserList& list = GetUserList();
    auto administrator = std::make_unique<TUser>(*list.FindUser(QStringLiteral("administrator")));
    list.Release();
    TDBQueuer& queuer = GetDBQueuer();
    const QString defaultId = Form->CurrentUser().UserId();
    Form->SetCurrentUser(std::move(administrator));
    queuer.LogUserLogon(QStringLiteral("Administrator"));
    queuer.LogCommsEnabled(105);
    AnswerModal([](QWidget* w) { ClickButton(w, "Yes"); });
    Form->LogOffItem->trigger();
    queuer.LogCommsDisabled(105);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT EventTypeID, UserID FROM EventLog ORDER BY EventID")),
              QStringList({"3|Administrator", "13|Administrator", "4|Administrator",
                           QStringLiteral("14|%1").arg(defaultId.isEmpty() ? QStringLiteral("null") : defaultId)}));
}

}  // namespace
}  // namespace ovd::test
