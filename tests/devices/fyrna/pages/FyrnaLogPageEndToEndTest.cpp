// The log management page of a release-4 Fyrna as the operator meets it in the real main window: the
// device placed on the map polls a controller in the device simulator whose event log and data log
// hold numbered records, with the facade on an upgraded embedded database.
// - the remote event log switched on makes the automatic uploader store the controller's events
//   while the page's outstanding count falls to nothing;
// - a manual data-log upload of a range typed the wrong way round shows its progress to the end
//   and stores every record of the range once;
// - a database that goes away turns the page into "Logging Unavailable." with the reason, and
//   the sheets come back with it.

#include "FyrnaPagesEndToEnd.h"

#include "app/eventlog/FyrnaLogUploadFixture.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsClasses.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "devices/fyrna/pages/FyrnaLogFrm.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>

namespace ovd::test {
namespace {

class FyrnaLogPageEndToEnd : public FyrnaPagesEndToEnd {
protected:
    void TearDown() override
    {
        if (Observer)
            Rps().RemoveObserver(Observer.get());
        Observer.reset();
        FyrnaPagesEndToEnd::TearDown();
    }

    // Configuration 200 (release 4) with the real-time interface that has both logs.
    void CreateRelease4Controller()
    {
        CreateDevice(200, 39);
        Device->SetData(kFyrnaRectifiersPerUnitId, Byte(3));
    }
    // Placed, polled until registered, and the operator may manage logs; the log page shown.
    TFyrnaLogForm& ShowLogPage()
    {
        ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
        EXPECT_TRUE(dynamic_cast<TFyrnar4*>(&Rps()));
        auto user = std::make_unique<TUser>(Main->CurrentUser());
        user->SetRight(ar_LogManagement, true);
        Main->SetCurrentUser(std::move(user));
        TNode* logNode = node.FindChild(QStringLiteral("Log Management"));
        if (!logNode)
            throw Exception(QStringLiteral("No log management node"));
        Browser().SelectNode(logNode);
        auto* page = qobject_cast<TFyrnaLogForm*>(Browser().SystemPage());
        if (!page)
            throw Exception(QStringLiteral("No log page"));
        return *page;
    }
    static QString Table(bool dataLog) { return dataLog ? QStringLiteral("DataLog") : QStringLiteral("EventLog"); }
    // The record numbers of the device's uploaded rows.
    QList<int> Numbers(bool dataLog) const
    {
        QList<int> numbers;
        for (const QString& row : Rows(QStringLiteral("SELECT RecordNumber FROM %1 WHERE RpsID = %2 AND RecordNumber > 0 "
                                                      "ORDER BY RecordNumber")
                                           .arg(Table(dataLog))
                                           .arg(Id)))
            numbers << row.toInt();
        return numbers;
    }
    // Real-time polls until that uploader rests and the writer has stored everything.
    bool SettleUploads(const std::function<bool()>& busy)
    {
        auto resting = [&] {
            return !busy() && GetDBThreadedAccess().IsDrained();
        };
        for (int turn = 0; turn < 20; ++turn) {
            const qsizetype sessions = Device->Log.count(QStringLiteral("Close"));
            Rps().PollDataNow();
            if (WaitForIdle(Id, [&](TFyrna&) { return Device->Log.count(QStringLiteral("Close")) > sessions && resting(); }))
                break;
        }
        WaitForWriter();
        return resting();
    }
    // Whatever the page's text shows at each log message, in order, without repeats.
    void WatchText(TFyrnaLogElement& log, QLabel* text)
    {
        Seen = QStringList{text->text()};
        Observer = std::make_unique<TLogPageObserver>(Rps(), log);
        Observer->OnMessage = [this, text](TMessage&) {
            // Read after the page's own handling of the same message.
            QMetaObject::invokeMethod(
                text,
                [this, text] {
                    if (Seen.isEmpty() || Seen.last() != text->text())
                        Seen << text->text();
                },
                Qt::QueuedConnection);
        };
    }
    // A click on the box itself: a stretched check box takes no click right of its text.
    static void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    // Typed into the spin box, as the operator does.
    void TypeValue(QSpinBox* edit, int value)
    {
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    std::unique_ptr<TLogPageObserver> Observer;
    QStringList Seen;
};

TEST_F(FyrnaLogPageEndToEnd, TheRemoteEventLogSwitchedOnStoresTheEventsWhileTheOutstandingCountFalls)
{
    CreateRelease4Controller();
    HoldLogRecords(*Device, false, 500, 530);
    TFyrnaLogForm& page = ShowLogPage();
    TFyrnaLogElement& events = *Rps().EventLog;
    ASSERT_FALSE(events.IsAutomatic());
    PollData();
    // A new controller's numbering starts at its newest record, stored on the writer: nothing is
    // outstanding.
    WaitForWriter();
    EXPECT_EQ(GetDBQueuer().GetLatestEventLogNumber(Id), 530);
    EXPECT_EQ(page.EventRecordsLeftStatic->text(), QStringLiteral("0"));
    EXPECT_FALSE(page.RemoteEventLogCb->isChecked());
    ASSERT_TRUE(page.RemoteEventLogCb->isEnabled());
    EXPECT_FALSE(page.EventLogSkipButton->isEnabled());

    WatchText(events, page.EventRecordsLeftStatic);
    Tick(page.RemoteEventLogCb);
    ASSERT_TRUE(events.IsAutomatic());
    EXPECT_TRUE(page.EventRecordsLeftStatic->isEnabled());
    EXPECT_TRUE(page.EventLogSkipButton->isEnabled());
    // The controller logs 25 events; the next polls bring them in, once a second read bears out
    // the new latest number.
    HoldLogRecords(*Device, false, 500, 555);
    PollData();
    ASSERT_TRUE(SettleUploads([&] { return events.AutomaticUploader->IsBusy(); })) << Trail(Id);

    EXPECT_EQ(Numbers(false), Range(531, 555)) << Trail(Id);
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT EventTypeID FROM EventLog WHERE RpsID = %1 AND RecordNumber > 0").arg(Id)),
              QStringList{QStringLiteral("20")})
        << "the controller's real-time changes";
    EXPECT_EQ(GetDBQueuer().GetLatestEventLogNumber(Id), 555);
    // 25 outstanding once read, a batch of at most ten at a time, none at the end.
    ASSERT_GE(Seen.size(), 4) << Seen.join(' ').toStdString();
    EXPECT_EQ(Seen.mid(0, 2), (QStringList{QStringLiteral("0"), QStringLiteral("25")})) << Seen.join(' ').toStdString();
    EXPECT_EQ(Seen.last(), QStringLiteral("0")) << Seen.join(' ').toStdString();
    for (qsizetype i = 2; i < Seen.size(); ++i)
        EXPECT_LT(Seen[i].toInt(), Seen[i - 1].toInt()) << Seen.join(' ').toStdString();
    EXPECT_EQ(page.EventRecordsLeftStatic->text(), QStringLiteral("0"));

    // Switched off, a further event stays on the controller and counts as outstanding.
    Tick(page.RemoteEventLogCb);
    ASSERT_FALSE(events.IsAutomatic());
    HoldLogRecords(*Device, false, 500, 556);
    PollData();
    PollData();
    WaitForWriter();
    EXPECT_EQ(Numbers(false), Range(531, 555));
    EXPECT_EQ(page.EventRecordsLeftStatic->text(), QStringLiteral("1"));
    EXPECT_FALSE(page.EventLogSkipButton->isEnabled());

    // The switches are kept in the RPS list file: on again, local logging off, read back from scratch.
    Tick(page.RemoteEventLogCb);
    ASSERT_TRUE(page.LocalDataLogCb->isChecked());
    Tick(page.LocalDataLogCb);
    ASSERT_FALSE(Rps().DataLog->LocalLogging);
    Rps().RemoveObserver(Observer.get());
    Observer.reset();
    CloseWindows();
    ReleaseNodeList();
    ResetRpsList();
    // The list also holds the database fixture's two plain devices of another model.
    RegisterRpsClass(TMonitorType::Abrin, [] { return std::make_unique<TTestRps>(); });
    GetRpsList().LoadFromFile();
    auto* back = dynamic_cast<TFyrnar4*>(GetRpsList().FindRps(Id));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->EventLog->IsAutomatic());
    EXPECT_FALSE(back->DataLog->IsAutomatic());
    EXPECT_FALSE(back->DataLog->LocalLogging);
}

TEST_F(FyrnaLogPageEndToEnd, AManualDataLogUploadShowsItsProgressToTheEndAndStoresTheRange)
{
    CreateRelease4Controller();
    HoldLogRecords(*Device, true, 100, 160);
    TFyrnaLogForm& page = ShowLogPage();
    TFyrnaLogElement& data = *Rps().DataLog;
    ASSERT_FALSE(data.IsAutomatic());
    PollData();
    page.PageControl->setCurrentWidget(page.ManualDataLogSheet);
    EXPECT_EQ(page.DataEarliestFyrnaIndexStatic->text(), QStringLiteral("101"));
    EXPECT_EQ(page.DataLatestFyrnaIndexStatic->text(), QStringLiteral("160"));
    ASSERT_TRUE(page.DataManualStartButton->isEnabled());
    EXPECT_FALSE(page.DataManualCancelButton->isEnabled());
    // The uploader stores the device's latest number through the queue: read it once written.
    WaitForWriter();
    const int storedLatest = GetDBQueuer().GetLatestDataLogNumber(Id);

    QList<int> progress;
    QObject::connect(page.ManualDataProgressBar, &QProgressBar::valueChanged, page.ManualDataProgressBar,
                     [&](int value) { progress << value; });
    // Typed the wrong way round: 155 to 105.
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    TypeValue(page.DataFromIndexEdit, 155);
    TypeValue(page.DataToIndexEdit, 105);
    ASSERT_EQ(page.DataFromIndexEdit->value(), 155);
    QTest::mouseClick(page.DataManualStartButton, Qt::LeftButton);
    ASSERT_TRUE(data.IsManualBusy());
    EXPECT_TRUE(page.DataManualCancelButton->isEnabled());
    EXPECT_FALSE(page.DataManualStartButton->isEnabled());
    ASSERT_TRUE(SettleUploads([&] { return data.IsManualBusy(); })) << Trail(Id);

    EXPECT_EQ(Numbers(true), Range(105, 155)) << Trail(Id);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RecordNumber, DataSourceID, ACVoltage, BusVoltage FROM DataLog WHERE RpsID = %1 "
                                  "AND RecordNumber IN (105, 155) ORDER BY RecordNumber")
                       .arg(Id)),
              (QStringList{QStringLiteral("105|2|305|53.5"), QStringLiteral("155|2|355|53.5")}));
    // The bar climbs to its end; the finished uploader then rests at 0 for the next run.
    const qsizetype end = progress.indexOf(100);
    ASSERT_GE(end, 1) << QDebug::toString(progress).toStdString();
    EXPECT_GT(progress.first(), 0);
    for (qsizetype i = 1; i <= end; ++i)
        EXPECT_GE(progress[i], progress[i - 1]) << QDebug::toString(progress).toStdString();
    EXPECT_EQ(progress.mid(end + 1), QList<int>{0}) << QDebug::toString(progress).toStdString();
    EXPECT_TRUE(page.DataManualStartButton->isEnabled());
    EXPECT_FALSE(page.DataManualCancelButton->isEnabled());
    // Manual uploads leave the automatic bookkeeping alone.
    EXPECT_EQ(GetDBQueuer().GetLatestDataLogNumber(Id), storedLatest);
}

TEST_F(FyrnaLogPageEndToEnd, ADatabaseThatGoesAwayLeavesOnlyLoggingUnavailableAndTheReason)
{
    CreateRelease4Controller();
    TFyrnaLogForm& page = ShowLogPage();
    ASSERT_TRUE(page.LMPanel->isVisible());
    EXPECT_FALSE(page.NoDatabaseLable->isVisible());

    // The file gone: the operator's Data Logging > Reset fails, and the next poll shows why.
    LoseConnectionsAndMoveTheFileAway();
    Main->ResetItem->trigger();
    PollData();
    ASSERT_FALSE(GetDBQueuer().IsDatabaseReady());
    QString reason;
    GetDBQueuer().GetUnavailableReason(reason);
    EXPECT_FALSE(page.LMPanel->isVisible());
    EXPECT_TRUE(page.NoDatabaseLable->isVisible());
    EXPECT_EQ(page.NoDatabaseLable->text(), QStringLiteral("Logging Unavailable."));
    EXPECT_TRUE(page.ReasonLabel->isVisible());
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(page.ReasonLabel->text(), reason);
    EXPECT_EQ(page.ReasonLabel->width(), page.width() - page.ReasonLabel->x() - 20);

    // Back through Data Logging > Reset: the sheets return at the next poll.
    MoveTheFileBack();
    Main->ResetItem->trigger();
    GetDBQueuer().GetUnavailableReason(reason);
    ASSERT_TRUE(GetDBQueuer().IsDatabaseReady()) << reason.toStdString();
    PollData();
    EXPECT_TRUE(page.LMPanel->isVisible());
    EXPECT_FALSE(page.NoDatabaseLable->isVisible());
    EXPECT_FALSE(page.ReasonLabel->isVisible());
}

}  // namespace
}  // namespace ovd::test
