// A Belko placed on a map in the real main window, in a real browser window, over real node-tree
// and RPS-list files and the real facade on an upgraded embedded database, as an operator does it:
// the Belko tool and a click give its node with the page tree; its properties point it at the
// simulated Belko over loopback TCP; leaving map editing saves; the device polls and registers and
// the system page shows the simulator's values and racks; the slave pages follow the slaves the
// simulator reports, in the open browser's tree; the capacity typed on the page is written inside
// the device's database lock. With OVD_RENDER_DIR set the page is saved there as a picture.

#include "BelkoMapEditWorld.h"

#include "app/browser/FormStateFile.h"
#include "app/controls/DeviceImage.h"
#include "app/controls/OurSpeedButton.h"
#include "app/maps/HotSpot.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoNode.h"
#include "devices/belko/pages/BelkoRackLayoutFrm.h"
#include "devices/belko/pages/BelkoSystemFrm.h"
#include "mib/MibSpec.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/BelkoDevice.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

class BelkoMapEditEndToEnd : public BelkoMapEditWorld {
protected:
    TBelkoSystemForm* SystemPage() const { return dynamic_cast<TBelkoSystemForm*>(Browser().SystemPage()); }
};

TEST_F(BelkoMapEditEndToEnd, APlacedBelkoPollsShowsItsSystemPageAndFollowsItsSlaves)
{
    // An operator with the edit and configuration rights: Browser > Edit Layout, the Belko tool
    // and a click on the map.
    StartEditingAs({ar_EditMapLayout, ar_ConfigChanges});
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Belko"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->BitmapName, "DEFAULTBELKOBITMAP");
    EXPECT_TRUE(MapPage()->FindHotSpot(def->Name)->HasPicture());
    auto* node = dynamic_cast<ovd::TBelkoNode*>(def->Node);
    ASSERT_TRUE(node);
    auto* rps = dynamic_cast<TBelko*>(node->Rps);
    ASSERT_TRUE(rps);
    EXPECT_EQ(GetRpsList().FindRps(rps->RpsId), rps);
    QTreeWidgetItem* item = Browser().ItemOf(*node);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemTree(*item), NodeTree(*node));
    EXPECT_TRUE(ItemTree(*item).contains(QStringLiteral("- Master LVD")));

    // Its properties point it at the simulated Belko, with comms on.
    ASSERT_TRUE(ServeTo(*node));

    // Leaving map editing saves the layout; the device polls and registers.
    ASSERT_TRUE(LeaveEditingUntilRegistered(*rps)) << rps->StatusText.toStdString();
    EXPECT_EQ(rps->LastSerialNumber, kBelkoSerial);

    // The system page: the simulator's values, and its racks with slaves 1 and 3.
    Browser().SelectNode(node);
    TBelkoSystemForm* page = SystemPage();
    ASSERT_TRUE(page);
    rps->NotifyValuesChanged();
    EXPECT_EQ(page->BusVoltageValue->text(), "53.5");
    EXPECT_EQ(page->LoadCurrentValue->text(), "20");
    EXPECT_EQ(page->BatteryCurrentValue->text(), "-2");
    EXPECT_EQ(page->TotalRectifierCurrentValue->text(), "18");
    EXPECT_TRUE(page->ArrowNegative());
    EXPECT_EQ(page->BatteryCellsPerStringValue->text(), "0");
    EXPECT_EQ(page->BatteryCapacityValue->text(), "0");
    ASSERT_EQ(page->RackLayout()->Images().size(), 28u);
    EXPECT_TRUE(page->RackLayout()->Image(1, 4)->isVisible());
    EXPECT_TRUE(page->RackLayout()->Image(2, 2)->isVisible());
    EXPECT_TRUE(rps->Slave1Fitted && rps->Slave3Fitted && !rps->Slave2Fitted);
    EXPECT_TRUE(ItemTree(*item).contains(QStringLiteral("- - Slave 1 LVD")));
    EXPECT_TRUE(ItemTree(*item).contains(QStringLiteral("- - Slave 3 LVD")));
    EXPECT_TRUE(!page->Button(TBelkoSystemForm::cbLVDS1)->isHidden() && page->Button(TBelkoSystemForm::cbLVDS2)->isHidden());
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty()) {
        Main->resize(1400, 800);
        if (QMdiSubWindow* window = Main->MdiArea()->subWindowList().value(0))
            window->showMaximized();
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/BelkoSystem-MainWindow.png"));
    }

    // Slave 2 set present on the simulator: its pages join the open browser's tree.
    ASSERT_TRUE(PollChanged(*rps, QStringLiteral("ci-Slave-2-Present 20")));
    EXPECT_TRUE(rps->Slave2Fitted);
    EXPECT_EQ(ItemTree(*item), NodeTree(*node));
    const QStringList withSlave2 = ItemTree(*item);
    const qsizetype lvd1 = withSlave2.indexOf(QStringLiteral("- - Slave 1 LVD"));
    EXPECT_EQ(withSlave2.mid(lvd1, 3), (QStringList{"- - Slave 1 LVD", "- - Slave 2 LVD", "- - Slave 3 LVD"}));
    EXPECT_TRUE(withSlave2.contains(QStringLiteral("- Slave 2 Alarm Configuration")));
    EXPECT_FALSE(page->Button(TBelkoSystemForm::cbLVDS2)->isHidden());

    // A browser on "Slave 1 LVD" when slave 1 goes moves to "Master LVD"; the page node and its
    // tree item are gone.
    page->ControlButtonClick(TBelkoSystemForm::cbLVDS1);
    ASSERT_EQ(Browser().CurrentNode()->Caption, "Slave 1 LVD");
    ASSERT_TRUE(PollChanged(*rps, QStringLiteral("ci-Slave-1-Present 21")));
    ASSERT_TRUE(Browser().CurrentNode());
    EXPECT_EQ(Browser().CurrentNode()->GetPath(), node->GetPath() + QStringLiteral("\\Control Processes\\Master LVD"));
    EXPECT_FALSE(rps->Slave1Fitted);
    EXPECT_EQ(ItemTree(*item), NodeTree(*node));
    EXPECT_FALSE(ItemTree(*item).contains(QStringLiteral("- - Slave 1 LVD")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The capacity typed on the system page is written inside the device's database lock.
    Browser().SelectNode(node);
    page = SystemPage();
    ASSERT_TRUE(page);
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    QLineEdit* capacity = page->BatteryCapacityValue;
    ASSERT_TRUE(capacity->isEnabled());
    capacity->setFocus(Qt::MouseFocusReason);
    capacity->selectAll();
    QTest::keyClicks(capacity, QStringLiteral("350"));
    QTest::keyClick(capacity, Qt::Key_Return);
    ASSERT_EQ(rps->GetPendingChangeList()->GetCount(), 1);
    Device().Log.clear();
    rps->SendPendingChanges();
    ASSERT_TRUE(RunUntil([&] { return !rps->IsSendingPendingChanges() && rps->GetPendingChangeList()->GetCount() == 0; }))
        << Device().Log.join(QLatin1Char(' ')).toStdString();
    const int capacityId = Spec->GetItemSpec(QStringLiteral("cb-Total-Battery-Capacity")).DataId;
    EXPECT_TRUE(Device().Data(capacityId).contains(QByteArray::fromHex("015E"))) << Device().Data(capacityId).toHex().toStdString();
    const QString write = QStringLiteral("Write %1").arg(capacityId);
    const qsizetype open = Device().Log.indexOf(QStringLiteral("Open"));
    const qsizetype written = Device().Log.indexOf(write);
    const qsizetype closed = Device().Log.lastIndexOf(QStringLiteral("Close"));
    EXPECT_TRUE(open >= 0 && open < written && written < closed) << Device().Log.join(QLatin1Char(' ')).toStdString();
    rps->LastPollTime = 0;
    rps->PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return rps->LastPollTime != 0; }));
    EXPECT_EQ(page->BatteryCapacityValue->text(), "350");

    // The racks' show-load choice goes with the page into the window-layout file and comes back.
    page->RackLayout()->SetShowLoad(true);
    Browser().SelectNode(GetNodeList().GetRoot());
    SaveLayout(*Main);
    CloseWindows();
    RestoreLayout(*Main);
    Window = ActiveBrowserWindow(*Main);
    ASSERT_TRUE(Window);
    Browser().SelectNode(node);
    ASSERT_TRUE(SystemPage());
    EXPECT_TRUE(SystemPage()->RackLayout()->GetShowLoad());
}

}  // namespace
}  // namespace ovd::test
