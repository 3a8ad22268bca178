// Events written through the facade on the writer thread into the program's own database (the
// installed template, upgraded), read back through the log-view reader and with isql-fb.

#include "EventLogFixture.h"

#include <QThread>
#include <mutex>

namespace ovd::test {
namespace {

// Noon of the given day in January 2026: a TDateTime counts in days, so 0.5 adds twelve hours, and
// Jan(4) + 0.25 is 18:00 on the 4th.
TDateTime Jan(int day)
{
    return EncodeDate(2026, 1, day) + 0.5;
}

// A log view that keeps every row of its query, each as its columns joined by '|'.
class TRowsView : public TMessageWindow {
public:
    // The hooks keep a pointer to this view, so it has to outlive the read they are passed to.
    TDataReaderHooks Hooks()
    {
        TDataReaderHooks hooks;
        // Nothing to fill in: these queries pass 0 where TEventView puts its last id through %1.
        hooks.OnBeforeQuery = [](TDataReaderQI&, TIBSQL&) {};
        hooks.OnPrepared = [](TDataReaderQI&, TIBSQL&) {};
        hooks.OnRows = [this](TDataReaderQI& item, TIBSQL& sql) {
            // Rows are added on the reader thread and taken on the test's thread, so both sides
            // hold FLock.
            std::lock_guard lock(FLock);
            for (; !sql.Eof() && !item.Cancelled; sql.Next()) {
                QStringList columns;
                for (int i = 0; i < sql.FieldCount(); ++i)
                    columns << sql.Fields(i).AsString().trimmed();
                FRows << columns.join(QLatin1Char('|'));
            }
        };
        return hooks;
    }
    QStringList TakeRows()
    {
        std::lock_guard lock(FLock);
        return std::exchange(FRows, {});
    }

    TWindowHandle Handle{this};
    int Received = 0;

protected:
    // Counts any message without looking at it. Read waits for the count to reach 1.
    void HandleMessage(TMessage&) override { ++Received; }

private:
    std::mutex FLock;
    QStringList FRows;
};

// Built on FacadeTest and not on EventLogTest, which starts from an upgraded copy: here the test
// itself upgrades the bare template.
class EventLogEndToEndTest : public FacadeTest {
protected:
    // Putting FPreviousFactory back makes UpgradeDatabase run the real upgrade. FPath has to be
    // set before the test calls Configure.
    void SetUp() override
    {
        FacadeTest::SetUp();
        SetUpgradeItemFactory(FPreviousFactory);
        FPath = FFiles.path() + QStringLiteral("/DataLogv5.FDB");
        MakeTemplateDatabase(FPath);
    }

    void TearDown() override
    {
        FacadeTest::TearDown();
        WaitForServicesToSettle();
    }

    // Makes one full trip through the reader: queue the query, wait for the view's message, then
    // take the rows. The view is a local that the hooks point to, so the wait also keeps it alive
    // while the reader fills it.
    QStringList Read(const QString& sql)
    {
        TRowsView view;
        TDateRestriction window;
        window.Kind = TDateRestriction::rkBetween;
        window.DateFrom = EncodeDate(2026, 1, 1);
        // The far end leaves room for the startup and logon rows, which are logged without a time
        // from the test and so do not fall in January 2026 like the Jan() ones.
        window.DateTo = EncodeDate(2030, 1, 1);
        TIntList ids;
        // Id 0 brings in the application's own events, which are stored with RpsID -1.
        for (int id : {0, 105, 106})
            ids.Add(id);
        EXPECT_GT(GetDBQueuer().ReadData(TDataReaderQI::rkFull, sql, nullptr, window, view.Hooks(), view.Handle.Get(), ids), 0);
        EXPECT_TRUE(WaitFor([&] { return view.Received == 1; }));
        return view.TakeRows();
    }

    static void WaitForWriter()
    {
        ASSERT_TRUE(WaitFor([] {
            return GetDBThreadedAccess().IsDrained();
        })) << "the database writer to run everything queued";
        // A drained writer has run its items, but what it posted to the main window may still be
        // waiting. Delivering it here lets a test compare the window's messages right after the
        // call.
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(EventLogEndToEndTest, EventsWrittenOnTheWriterThreadAreReadBackThroughTheLogViewsAndByIsql)
{
    Configure(true);
    TTestMainWindow mainWindow;
    // The fake user and alarm list install themselves in their constructors and restore the
    // previous ones in their destructors, so both must exist before the first event is logged.
    TFakeUser user;
    // Nineteen characters on purpose: the rows read back hold the first fifteen,
    // "NightShiftOpera".
    user.Name = QStringLiteral("NightShiftOperatorX");
    TFakeAlarmList alarms;
    for (int id : {105, 106})
        GetRpsList().AddRps(TRps::CreateNew(id, CreateRpsIdentity(TMonitorType::Abrin)));
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_TRUE(queuer.IsDatabaseReady());
    // The template has no Version table, so the version selected below also proves that the
    // upgrade ran.
    queuer.UpgradeDatabase();
    ASSERT_EQ(Isql(QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (105, 'one-o-five');\n"
                                  "INSERT INTO Rps (RpsID, Name) VALUES (106, 'one-o-six');\nCOMMIT;\n"
                                  "SELECT TheVersion FROM Version;")),
              QStringList{QString::number(kCurrentSchemaVersion)});

    TFakeEventAlarm alarm(41);
    alarm.FNote = QStringLiteral("check the fuse");
    alarms.Add(alarm);
    queuer.LogApplicationStartup(QStringLiteral("started"));
    queuer.LogUserLogon(QString());
    queuer.LogSystemAlarm(105, kEventStateActive, false, -1, &alarm, 0, QStringLiteral("Fuse Fail"), 3, 8, Jan(3));
    queuer.SendEventUpdates();
    queuer.LogDatabaseUpdated(106, 40, Jan(4));
    // The same device and record number 40 again, six hours later. It must not add a second row,
    // yet it still posts its own WM_EVENT_LOG_CHANGED.
    queuer.LogDatabaseUpdated(106, 40, Jan(4) + 0.25);
    queuer.RefreshDataLogForms(106);
    WaitForWriter();
    // One message for each of the seven calls above, in the order they were queued.
    EXPECT_EQ(mainWindow.Received,
              (std::vector<unsigned>{WM_EVENT_LOG_CHANGED, WM_EVENT_LOG_CHANGED, WM_EVENT_LOG_CHANGED, WM_EVENT_UPDATES_SENT,
                                     WM_EVENT_LOG_CHANGED, WM_EVENT_LOG_CHANGED, WM_DATA_LOG_CHANGED}));
    // The clearing is built after the activation completed: it carries the activation's note id.
    const int noteId = alarm.NoteId();
    // The fake alarm starts with note id -1, so a positive id shows that the written activation
    // handed its note back to the alarm.
    ASSERT_GT(noteId, 0);
    queuer.LogSystemAlarm(105, kEventStateInactive, false, -1, &alarm, 0, QStringLiteral("Fuse Fail"), 3, 8, Jan(5));
    // No argument here is 5, the priority expected from RectifierAlarmEvents below, so that value
    // is set on the way to the view.
    queuer.LogRectifierAlarm(106, kEventStateActive, false, -1, nullptr, QStringLiteral("Rect Fail"), QStringLiteral("2"),
                             false, 3, Jan(6));
    // The new value goes in before the old one: "54.0", "53.5" here is read back as old 53.5, new
    // 54.0.
    queuer.LogConfigChange(105, 3, true, -1, nullptr, 0, QStringLiteral("54.0"), QStringLiteral("53.5"),
                           QStringLiteral("Float Voltage"), Jan(7));
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();

    // Through the log views on the reader thread.
    const QString note = QString::number(noteId);
    const QStringList all =
        Read(QStringLiteral("SELECT aeRpsID, aeUserID, aeStateID, aeDescription, aeNoteID FROM AllEvents(0, :gt, :lt) "
                            "ORDER BY aeEventID"));
    // Eight events were logged and the repeated upload is dropped, which leaves seven. Ordered by
    // id they follow the calls: startup, logon, activation, upload, clearing, rectifier alarm,
    // configuration change.
    ASSERT_EQ(all.size(), 7) << all.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(all[0].startsWith(QStringLiteral("-1||0||"))) << all[0].toStdString();
    EXPECT_TRUE(all[1].startsWith(QStringLiteral("-1|NightShiftOpera|0||"))) << all[1].toStdString();
    EXPECT_EQ(all[2], "105|NightShiftOpera|1|Fuse Fail|" + note);
    EXPECT_EQ(all[4], "105|NightShiftOpera|2|Fuse Fail|" + note);
    // Both rows carry the note of the activation. The call's 3 and 8 come back as priority 3 and
    // alarm number 8.
    EXPECT_EQ(Read(QStringLiteral("SELECT saeRpsID, saeStateID, saeAlarmNumber, saePriorityID, saeNoteID, saeNote "
                                  "FROM SystemAlarmEvents(0, :gt, :lt) ORDER BY saeEventID")),
              (QStringList{"105|1|8|3|" + note + "|check the fuse", "105|2|8|3|" + note + "|check the fuse"}));
    EXPECT_EQ(Read(QStringLiteral("SELECT raeRpsID, raeStateID, raePriorityID, raeThePosition, raeDescription "
                                  "FROM RectifierAlarmEvents(0, :gt, :lt)")),
              QStringList{"106|1|5|2|Rect Fail"});
    EXPECT_EQ(Read(QStringLiteral("SELECT cceRpsID, cceInitiatedFromID, cceConfigItem, cceOldValue, cceNewValue "
                                  "FROM ConfigChangeEvents(0, :gt, :lt)")),
              QStringList{"105|3|Float Voltage|53.5|54.0"});

    // And by isql-fb: the duplicate upload stored once and the latest number advanced by it.
    EXPECT_EQ(Isql(QStringLiteral("SELECT RpsID, EventTypeID, RecordNumber FROM EventLog WHERE RecordNumber >= 0;\n"
                                  "SELECT LatestEventlogNumber FROM Rps WHERE RpsID = 106;\n"
                                  "SELECT count(DISTINCT NoteID) FROM EventLog WHERE EventTypeID = 5;\n"
                                  "SELECT count(*) FROM EventLog WHERE RpsID = -1;")),
              (QStringList{"106 32 40", "40", "1", "2"}));
}

}  // namespace
}  // namespace ovd::test
