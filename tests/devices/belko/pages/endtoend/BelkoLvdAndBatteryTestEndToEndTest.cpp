// The Belko's LVD and battery test pages in the real main window and browser over a Belko polled
// against the device simulator: the master LVD's disconnect voltage typed is written inside the
// device's database lock and read back; a failed-LVD alarm on the simulator shows Failed; slave 1's
// LVD page, present, goes back to "Control Processes"; a battery test started from its page runs on the simulator,
// is sampled while the chart grows point by point, and ends; a test the simulator reports failed is
// reset from the page. With OVD_RENDER_DIR set the pages are saved there as pictures.

#include "BelkoMapEditWorld.h"

#include "app/browser/ModalAnswer.h"
#include "app/pages/TestChart.h"
#include "core/AppConfig.h"
#include "devices/belko/BelkoBatteryTestElement.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoBatteryTestFrm.h"
#include "devices/belko/pages/BelkoLvdFrm.h"
#include "devices/belko/pages/BelkoNode.h"
#include "mib/MibSpec.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/BelkoDevice.h"
#include "simulator/BelkoProcesses.h"

#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace ovd::test {
namespace {

// Long enough that the live timer never ticks by itself during a test.
constexpr int kSampleSeconds = 7;

// Each test gets its device from Registered, opens a page with Select and then drives that page's
// widgets. Device changes go in through PollChanged and are waited for with RunUntil, because the
// exchange with the simulator finishes only while events are being run.
class BelkoLvdAndBatteryTestEndToEnd : public BelkoMapEditWorld {
protected:
    // Finds pages directly below Control Processes only, and the caption must exist there. The
    // result is null when the browser shows a page of another type, so callers assert it before
    // use.
    template <class TPage>
    TPage* Select(ovd::TBelkoNode& node, const char* caption)
    {
        Browser().SelectNode(node.FindChild(ovd::TBelkoNode::kControlProcesses)->FindChild(QString::fromLatin1(caption)));
        auto* page = dynamic_cast<TPage*>(Browser().SystemPage());
        // Has the page take up the device's current values now, so a test can read its labels
        // straight away.
        if (page)
            page->GetRps().NotifyValuesChanged();
        return page;
    }
    void Render(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        Main->resize(1300, 900);
        // value(0) gives null when no window is open, and maximizing is then skipped.
        if (QMdiSubWindow* window = Main->MdiArea()->subWindowList().value(0))
            window->showMaximized();
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/BelkoLvdTest-MainWindow-") + name + QStringLiteral(".png"));
    }
    // A Belko placed, served by the simulator and registered.
    TBelko* Registered(ovd::TBelkoNode*& node)
    {
        // The order matters: the tool can place a device only while the map is being edited, the
        // placed node must be pointed at the simulator next, and only then does leaving editing
        // lead to registration. A step that fails gives null, which each test asserts.
        StartEditingAs({ar_EditMapLayout, ar_ConfigChanges, ar_ControlProcesses});
        TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Belko"));
        node = def ? dynamic_cast<ovd::TBelkoNode*>(def->Node) : nullptr;
        auto* rps = node ? dynamic_cast<TBelko*>(node->Rps) : nullptr;
        if (!rps || !ServeTo(*node))
            return nullptr;
        return LeaveEditingUntilRegistered(*rps) ? rps : nullptr;
    }
    // Returns void because ASSERT_TRUE can only be used in such a function; a failure there leaves
    // this helper, not the calling test.
    void Type(QLineEdit* edit, const QString& text)
    {
        Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
        edit->setFocus(Qt::MouseFocusReason);
        // Selecting the old text makes the keys replace it: typing 43 over 42 gives 43, not a mix
        // of both.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(BelkoLvdAndBatteryTestEndToEnd, TheMasterLvdsDisconnectVoltageIsWrittenInsideTheLockAndReadBack)
{
    ovd::TBelkoNode* node = nullptr;
    TBelko* rps = Registered(node);
    ASSERT_TRUE(rps);
    // The device starts at 42, so the 43 typed later is a real change.
    ASSERT_TRUE(PollChanged(*rps, QStringLiteral("clvd-Disconnect-Voltage 42")));
    auto* page = Select<TBelkoMasterLVDForm>(*node, "Master LVD");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->DisconnectVoltageValue->text(), "42");
    EXPECT_EQ(page->BusVoltageValue->text(), "53.5");
    Render(QStringLiteral("MasterLvd"));

    Type(page->DisconnectVoltageValue, QStringLiteral("43"));
    // Return only queues the change; nothing goes to the device until SendPendingChanges.
    ASSERT_EQ(rps->GetPendingChangeList()->GetCount(), 1);
    // Emptied so that the positions looked up below belong to this send and not to earlier
    // polling.
    Device().Log.clear();
    rps->SendPendingChanges();
    // Both conditions are needed: the sending must be over and the queue must be empty. On a
    // timeout the device log is printed.
    ASSERT_TRUE(RunUntil([&] { return !rps->IsSendingPendingChanges() && rps->GetPendingChangeList()->GetCount() == 0; }))
        << Device().Log.join(QLatin1Char(' ')).toStdString();
    const QString write =
        QStringLiteral("Write %1").arg(Spec->GetItemSpec(QStringLiteral("clvd-Disconnect-Voltage")).DataId);
    // First Open, first write and last Close must come in that order. indexOf gives -1 for a
    // missing entry, so positions 0, 2, 4 pass, while a missing write gives 0 < -1 and fails.
    const qsizetype open = Device().Log.indexOf(QStringLiteral("Open"));
    const qsizetype written = Device().Log.indexOf(write);
    const qsizetype closed = Device().Log.lastIndexOf(QStringLiteral("Close"));
    EXPECT_TRUE(open >= 0 && open < written && written < closed) << Device().Log.join(QLatin1Char(' ')).toStdString();
    // Polls again so that the text is checked against what the device now holds, not just what was
    // typed.
    ASSERT_TRUE(PollChanged(*rps));
    EXPECT_EQ(page->DisconnectVoltageValue->text(), "43");
}

TEST_F(BelkoLvdAndBatteryTestEndToEnd, AFailedLvdAlarmShowsFailedAndASlavesLvdGoesBackToControlProcesses)
{
    ovd::TBelkoNode* node = nullptr;
    TBelko* rps = Registered(node);
    ASSERT_TRUE(rps);
    Simulate(QStringLiteral("clvd-Low-Volts-Disconnect 20"));
    ASSERT_TRUE(PollChanged(*rps, QStringLiteral("ramt-Active 15 1")));
    // The page is opened only once the device object reports state 10, so the label check does not
    // race the alarm.
    ASSERT_TRUE(RunUntil([&] { return rps->GetLvdState(1) == 10; }));
    auto* master = Select<TBelkoMasterLVDForm>(*node, "Master LVD");
    ASSERT_TRUE(master);
    EXPECT_EQ(master->StatusText->text(), "Failed");
    Render(QStringLiteral("MasterLvdFailed"));

    ASSERT_TRUE(PollChanged(*rps, QStringLiteral("ci-Slave-1-Present 20")));
    // This node hangs below Master LVD, one level deeper than Select looks, so it is found and
    // opened by hand.
    TNode* slaveNode = node->FindChild(ovd::TBelkoNode::kControlProcesses)
                           ->FindChild(QStringLiteral("Master LVD"))
                           ->FindChild(QStringLiteral("Slave 1 LVD"));
    ASSERT_TRUE(slaveNode);
    Browser().SelectNode(slaveNode);
    auto* slave = dynamic_cast<TBelkoSlave1LVDForm*>(Browser().SystemPage());
    ASSERT_TRUE(slave);
    rps->NotifyValuesChanged();
    // Checks only that the slave's state has been read, not which state it is.
    EXPECT_NE(slave->StatusText->text(), "Unknown");
    QTest::mouseClick(slave->GoToControlSummary, Qt::LeftButton);
    ASSERT_TRUE(Browser().CurrentNode());
    // The button goes up two levels, past Master LVD.
    EXPECT_EQ(Browser().CurrentNode()->GetPath(), node->GetPath() + QStringLiteral("\\Control Processes"));
}

TEST_F(BelkoLvdAndBatteryTestEndToEnd, ATestStartedFromItsPageIsChartedUntilItEndsAndAFailedOneIsReset)
{
    // Set before the test is started, so that sampling runs on the 7-second interval the loop
    // below fires.
    GetAppConfig().SetBatteryTestPollInterval(kSampleSeconds);
    ovd::TBelkoNode* node = nullptr;
    TBelko* rps = Registered(node);
    ASSERT_TRUE(rps);
    ScriptBelkoProcesses(Device(), *Spec, {.BatteryTestReads = 3});
    ASSERT_TRUE(PollChanged(*rps, QStringLiteral("cbt-Termination-Voltage 46")));
    auto* page = Select<TBelkoBatteryTestForm>(*node, "Battery Test");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->StatusText->text(), "Enabled");
    ASSERT_TRUE(page->StartButton->isEnabled()) << page->StartButton->toolTip().toStdString();
    Render(QStringLiteral("BatteryTestBefore"));

    // The answer is arranged before the click, because the click does not return until the
    // question it raises is answered.
    AnswerNextModal(QStringLiteral("Yes"));
    QTest::mouseClick(page->StartButton, Qt::LeftButton);
    ASSERT_TRUE(rps->BatteryTest->StartSent);
    // StartSent holds from the click until the start has been dealt with; sampling must then be
    // under way.
    ASSERT_TRUE(RunUntil([&] { return !rps->BatteryTest->StartSent && rps->BatteryTest->IsSampling(); }));
    // The first point arrives without the timer being fired.
    ASSERT_TRUE(RunUntil([&] { return page->Chart->BusVoltageSeries->count() == 1; }));
    EXPECT_EQ(page->StatusText->text(), "Active");
    EXPECT_EQ(page->BusVoltageValue->text(), "53.5");
    // Every fired tick must add a point before the next one is fired. The limit of six ends the
    // loop should the simulated test never finish, and the check after it then fails.
    for (int tick = 0; tick < 6 && rps->BatteryTest->IsSampling(); ++tick) {
        const int before = page->Chart->BusVoltageSeries->count();
        // The timer is picked by its interval in milliseconds, 7 * 1000 = 7000, and fired by hand
        // instead of waiting.
        ASSERT_TRUE(CommTimers.FireOne(kSampleSeconds * 1000));
        ASSERT_TRUE(RunUntil([&] { return page->Chart->BusVoltageSeries->count() > before; }));
    }
    EXPECT_FALSE(rps->BatteryTest->IsSampling());
    // The chart must hold one point for each stored result, with none lost or drawn twice.
    EXPECT_EQ(page->Chart->BusVoltageSeries->count(), rps->BatteryTest->GetResultCount());
    EXPECT_GE(page->Chart->BusVoltageSeries->count(), 2);
    rps->NotifyValuesChanged();
    EXPECT_EQ(page->StatusText->text(), "Enabled");
    Render(QStringLiteral("BatteryTestAfter"));

    // The device reports the test failed: Reset Status clears it.
    ASSERT_TRUE(PollChanged(*rps, QStringLiteral("rbt-Battery-Test 33")));
    rps->NotifyValuesChanged();
    // Asserted, since the reset below means nothing unless the page first shows the failure.
    ASSERT_EQ(page->StatusText->text(), "Failed");
    ASSERT_TRUE(page->ResetButton->isEnabled()) << page->ResetButton->toolTip().toStdString();
    AnswerNextModal(QStringLiteral("Yes"));
    QTest::mouseClick(page->ResetButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !rps->BatteryTest->ResetSent; }));
    // The label follows polled data, so the cleared status is read back before it is checked.
    ASSERT_TRUE(PollChanged(*rps));
    EXPECT_EQ(page->StatusText->text(), "Enabled");
}

}  // namespace
}  // namespace ovd::test
