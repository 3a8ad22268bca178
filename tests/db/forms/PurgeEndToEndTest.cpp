// The purges from the Data Logging dialog and from the automatic purger, through the real facade
// into an upgraded database seeded with old and new rows.

#include "../FakeWindowTimer.h"
#include "../../i18n/forms/ModalSafety.h"
#include "db/facade/PurgeFixture.h"

#include "db/forms/AutoPurgeWarningFrm.h"
#include "db/forms/DataPurgeFrm.h"
#include "db/purge/AutoPurger.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace ovd::test {

namespace {

// Row ages and scheduled times are measured back or forward from the real current time, so the
// tests keep no fixed day.
TDateTime WallClock()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

// Each test starts with data log rows 400, 90, 40, 20 and 2 days old and Pontal rows 60 and 1 days
// old. A limit of 30 days therefore leaves two and one, a limit of 10 days one and one.
class PurgeEndToEnd : public PurgeTest {
protected:
    void SetUp() override
    {
        PurgeTest::SetUp();
        const TDateTime now = WallClock();
        for (int age : {400, 90, 40, 20, 2})
            InsertDataLog(105, now - age);
        for (int age : {60, 1})
            InsertPontalRow(now - age);
    }
    void TearDown() override
    {
        // The hook is global and would outlive the test that registered it.
        SetAutoPurgeWarningHook({});
        PurgeTest::TearDown();
    }
    // Data logging on, with these [Purging] settings.
    void Purging(const QByteArray& lines)
    {
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Enabled=1\n[Purging]\n" + lines);
    }
    int IsqlCount(const QString& table) { return Isql("SELECT count(*) FROM " + table + ";").value(0).toInt(); }
};

}  // namespace

TEST_F(PurgeEndToEnd, PurgeNowInTheDialogPurgesAndRefreshesTheFigures)
{
    Purging("Manual Purge DL Condition=1\nManual Purge DL Days Old=30\n");
    TPurgeManager manager;
    TAutoPurger purger(manager, std::make_unique<TFakeWindowTimer>());
    auto form = CreateForm<TDataPurgeForm>(manager, purger);
    form->show();
    // Stops the form's own queue polling, so that it cannot run between the steps below.
    form->ChkQTimer->stop();
    form->PurgePC->setCurrentIndex(TDataPurgeForm::pgManualPurge);
    ASSERT_TRUE(form->PurgeNowBTN->isEnabled());

    QTest::mouseClick(form->PurgeNowBTN, Qt::LeftButton);
    EXPECT_EQ(manager.State(), pmsManualPurge);
    EXPECT_FALSE(form->PurgeNowBTN->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return manager.State() == pmsIdle; }));
    EXPECT_TRUE(form->PurgeNowBTN->isEnabled());
    // The end of the purge has read the figures again.
    EXPECT_FALSE(form->RefreshBTN->isEnabled());
    // The button comes back only when the reads are answered; before that the labels do not yet
    // hold the new figures.
    ASSERT_TRUE(WaitFor([&] { return form->RefreshBTN->isEnabled(); }));
    // The figure adds both tables: two data log rows and one Pontal row.
    EXPECT_EQ(form->DatalogCountST->text(), QStringLiteral(" 3 "));
    EXPECT_EQ(form->DatalogEarliestST->text(), QStringLiteral(" 20 days old "));
    EXPECT_EQ(form->OldestFullDischargeST->text(), QStringLiteral(" No entries "));
    EXPECT_GT(GetAppConfig().GetLastManualPurge(), 0);
    form.reset();

    // The rows older than 30 days are gone from the data log and the Pontal's table.
    EXPECT_EQ(IsqlCount(QStringLiteral("DataLog")), 2);
    EXPECT_EQ(IsqlCount(QStringLiteral("Pontal120")), 1);
}

TEST_F(PurgeEndToEnd, AutomaticPurgerWarnsAtItsTimeAndPurgesWhenTheCountdownRunsOut)
{
    const TDateTime start = WallClock();
    const TDateTime inAnHour = start + 1.0 / 24;
    // The scheduled time is a fraction of a day, so the date part is cut off: 18:00 would be
    // written as 0.75.
    Purging("Auto Purge DL Condition=1\nAuto Purge DL Days Old=10\nAuto Purge Scheduled Time="
            + QByteArray::number(inAnHour - std::floor(inAnHour), 'f', 10) + "\n");
    TDateTime now = start;
    // The manager reads this variable by reference, so assigning to it moves the clock.
    TPurgeManager manager(nullptr, [&now] { return now; });
    auto timer = std::make_unique<TFakeWindowTimer>();
    // Taken before the move; the purger owns the timer afterwards, and the reference is good while
    // the purger lives.
    TFakeWindowTimer& fakeTimer = *timer;
    TAutoPurger purger(manager, std::move(timer));
    RegisterAutoPurgeWindows();
    purger.Start();
    ASSERT_EQ(purger.State(), apsScheduled);
    EXPECT_NEAR(fakeTimer.Interval(), 3600000, 1);

    // The clock at the scheduled time: the warning counts down, and at 0 the purge starts.
    TModalSafety safety;
    bool warned = false;
    // Queued before Fire(), which does not return while the modal warning is open; the lambda runs
    // inside the warning's event loop.
    QTimer::singleShot(0, [&] {
        auto* warning = qobject_cast<TAutoPurgeWarningFM*>(QApplication::activeModalWidget());
        ASSERT_NE(warning, nullptr);
        warned = true;
        EXPECT_EQ(purger.State(), apsWarning);
        warning->CountdownTimer->stop();
        // Lets the clock follow the 30 seconds that the ticks below count down.
        now += 30.0 / 86400;
        while (warning->isVisible())
            warning->Tick();
    });
    now = inAnHour;
    fakeTimer.Fire();
    EXPECT_TRUE(warned);
    EXPECT_EQ(manager.State(), pmsAutomaticPurge);
    EXPECT_EQ(purger.State(), apsScheduled);
    // The next run is due a day after the scheduled time, and 30 seconds of that day have passed:
    // 86400000 - 30000 = 86370000 ms.
    EXPECT_NEAR(fakeTimer.Interval(), 86400000 - 30000, 1);
    ASSERT_TRUE(WaitFor([&] { return manager.State() == pmsIdle; }));
    EXPECT_NEAR(GetAppConfig().GetLastAutomaticPurge(), inAnHour + 30.0 / 86400, 1e-6);

    EXPECT_EQ(IsqlCount(QStringLiteral("DataLog")), 1);
    EXPECT_EQ(IsqlCount(QStringLiteral("Pontal120")), 1);
}

}  // namespace ovd::test
