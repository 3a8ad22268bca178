// The Belko's identity, control summary and alarm configuration pages in the real main window and
// browser over a Belko with its master and slaves 1 and 3 polled against the device simulator, as
// an operator uses them: each page shows the simulator's values; the summary's "Temp Comp" leads
// to the temperature compensation page; a threshold edited in place on the system alarm page is
// written inside the device's database lock and read back; the slaves' alarm pages show their
// tables and slave 2 set present brings its page. With OVD_RENDER_DIR set the pages are saved
// there as pictures.

#include "BelkoMapEditWorld.h"

#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/pages/BelkoAlarmConfigurationFrm.h"
#include "devices/belko/pages/BelkoControlSummaryFrm.h"
#include "devices/belko/pages/BelkoIdentityFrm.h"
#include "devices/belko/pages/BelkoProcessFrm.h"
#include "mib/MibSpec.h"
#include "polling/RpsPendingChangeList.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>

namespace ovd::test {
namespace {

class BelkoSummaryPagesEndToEnd : public BelkoMapEditWorld {
protected:
    // The page of the node at that path below the device's node, selected in the browser.
    template <class TPage>
    TPage* Select(TNode& node, const QStringList& path)
    {
        TNode* target = &node;
        for (const QString& caption : path)
            if (target)
                target = target->FindChild(caption);
        if (!target)
            return nullptr;
        Browser().SelectNode(target);
        auto* page = dynamic_cast<TPage*>(Browser().SystemPage());
        if (page)
            page->GetRps().NotifyValuesChanged();
        return page;
    }
    void Render(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        Main->resize(1300, 800);
        if (QMdiSubWindow* window = Main->MdiArea()->subWindowList().value(0))
            window->showMaximized();
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/BelkoSummary-MainWindow-") + name + QStringLiteral(".png"));
    }
    // The row (from 1) of the alarm of that name on the page; 0 when none.
    static int RowOf(const TBelkoAlarmConfigurationForm& page, const QString& name)
    {
        for (int row = 1; row <= page.GetAlarmCount(); ++row)
            if (page.Cell(0, row).Text == name)
                return row;
        return 0;
    }
};

TEST_F(BelkoSummaryPagesEndToEnd, AnOperatorReadsTheSummaryIdentityAndAlarmPagesAndEditsAThresholdInPlace)
{
    StartEditingAs({ar_EditMapLayout, ar_ConfigChanges, ar_ControlProcesses});
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Belko"));
    ASSERT_TRUE(def);
    auto* node = dynamic_cast<ovd::TBelkoNode*>(def->Node);
    ASSERT_TRUE(node);
    auto* rps = dynamic_cast<TBelko*>(node->Rps);
    ASSERT_TRUE(rps);
    ASSERT_TRUE(ServeTo(*node));
    Simulate(QStringLiteral("ca-Low-Float-Threshold 46"));
    Simulate(QStringLiteral("csv-Max-System-Voltage 57"));
    ASSERT_TRUE(LeaveEditingUntilRegistered(*rps)) << rps->StatusText.toStdString();

    // Identity.
    auto* identity = Select<TBelkoIdentityForm>(*node, {"System Identification"});
    ASSERT_TRUE(identity);
    const auto value = [&](int i) { return identity->Values()[static_cast<size_t>(i)]->text(); };
    EXPECT_EQ(value(0), "Belko");
    EXPECT_EQ(value(1), "Hall");
    EXPECT_EQ(value(9), "6.10");
    EXPECT_EQ(value(11), "6");
    EXPECT_NE(value(6), "?");
    Render(QStringLiteral("Identity"));

    // Control summary, and its way to temperature compensation.
    auto* summary = Select<TBelkoControlSummaryForm>(*node, {"Control Processes"});
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->FloatVoltageValue->text(), "54.5");
    EXPECT_EQ(summary->BusVoltageValue->text(), "53.5");
    EXPECT_EQ(summary->MaxVoltageValue->text(), "57");
    EXPECT_EQ(summary->BatteryCurrentValue->text(), "-2");
    EXPECT_TRUE(summary->FloatVoltageValue->isEnabled());
    Render(QStringLiteral("ControlSummary"));
    QTest::mouseClick(summary->ProcessButtons[4], Qt::LeftButton);
    EXPECT_TRUE(dynamic_cast<TBelkoTempCompForm*>(Browser().SystemPage()));

    // The system alarms: the mains fail maps to an urgent LED; the low float threshold edited in place.
    auto* alarms = Select<TBelkoAlarmConfigurationForm>(*node, {"System Alarm Configuration"});
    ASSERT_TRUE(alarms);
    ASSERT_EQ(alarms->GetAlarmCount(), rps->AlarmElement->GetTableCount(btSystem));
    EXPECT_EQ(alarms->Cell(2, kBelkoMainsFailAlarm).Text, "51");
    const int lowFloat = RowOf(*alarms, QStringLiteral("Low Float"));
    ASSERT_GT(lowFloat, 0);
    EXPECT_EQ(alarms->Cell(1, lowFloat).Text, "46");
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    const QPoint at = alarms->Grid->CellRect(1, lowFloat).center();
    QTest::mouseClick(alarms->AlarmTable->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(alarms->AlarmTable->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(alarms->Grid->IsOpen());
    alarms->EditBox->selectAll();
    QTest::keyClicks(alarms->EditBox, QStringLiteral("45.5"));
    Render(QStringLiteral("SystemAlarmsEditor"));
    QTest::keyClick(alarms->EditBox, Qt::Key_Return);
    ASSERT_EQ(rps->GetPendingChangeList()->GetCount(), 1);
    EXPECT_FALSE(alarms->EditBox->isVisible());

    Device().Log.clear();
    rps->SendPendingChanges();
    ASSERT_TRUE(RunUntil([&] { return !rps->IsSendingPendingChanges() && rps->GetPendingChangeList()->GetCount() == 0; }))
        << Device().Log.join(QLatin1Char(' ')).toStdString();
    const QString write = QStringLiteral("Write %1").arg(Spec->GetItemSpec(QStringLiteral("ca-Low-Float-Threshold")).DataId);
    const qsizetype open = Device().Log.indexOf(QStringLiteral("Open"));
    const qsizetype written = Device().Log.indexOf(write);
    const qsizetype closed = Device().Log.lastIndexOf(QStringLiteral("Close"));
    EXPECT_TRUE(open >= 0 && open < written && written < closed) << Device().Log.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(PollChanged(*rps));
    EXPECT_EQ(alarms->Cell(1, lowFloat).Text, "45.5");
    EXPECT_EQ(alarms->Cell(1, lowFloat).Color, alarms->GetStateColor(TEditableItemState::pcsNormal));
    Render(QStringLiteral("SystemAlarms"));

    // The master's and the fitted slaves' tables; slave 2 set present brings its page.
    auto* master = Select<TBelkoAlarmConfigurationForm>(*node, {"System Alarm Configuration", "Master Alarm Configuration"});
    ASSERT_TRUE(master);
    EXPECT_EQ(master->Cell(2, 3).Text, "52");
    Render(QStringLiteral("MasterAlarms"));
    for (const char* slave : {"Slave 1 Alarm Configuration", "Slave 3 Alarm Configuration"}) {
        auto* page = Select<TBelkoAlarmConfigurationForm>(*node, {"System Alarm Configuration", slave});
        ASSERT_TRUE(page) << slave;
        ASSERT_GT(page->GetAlarmCount(), 0);
        // Every entry maps to the LED that raises nothing.
        EXPECT_EQ(page->Cell(2, 1).Text, "50") << slave;
    }
    Render(QStringLiteral("Slave3Alarms"));
    EXPECT_FALSE(Select<TBelkoAlarmConfigurationForm>(*node, {"System Alarm Configuration", "Slave 2 Alarm Configuration"}));
    ASSERT_TRUE(PollChanged(*rps, QStringLiteral("ci-Slave-2-Present 20")));
    auto* slave2 = Select<TBelkoAlarmConfigurationForm>(*node, {"System Alarm Configuration", "Slave 2 Alarm Configuration"});
    ASSERT_TRUE(slave2);
    EXPECT_EQ(slave2->Table, btSlave2);
}

}  // namespace
}  // namespace ovd::test
