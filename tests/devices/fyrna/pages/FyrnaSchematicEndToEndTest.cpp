// The operator's road in the real main window over real node-tree and RPS-list files and the real
// facade: a Fyrna placed on the map with the edit toolbar's Fyrna tool is given the simulator's TCP
// address, map editing is left (saving), the device polls a release-3 controller in the device
// simulator, and its node's System page is the schematic with the controller's values and racks;
// an alarmed rectifier's LED is red, a hovered position hints, a click reaches the rectifier-window
// opener, and the rack layout changed through the page's menu and the properties dialog is written
// inside the controller's database lock and redrawn.

#include "../FyrnaWorld.h"
#include "app/browser/ModalAnswer.h"
#include "app/maps/endtoend/MainWindowMapEdit.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "app/maps/FyrnaRackLayoutPropertiesFrm.h"
#include "app/properties/PropertiesFrm.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "devices/fyrna/pages/FyrnaRectifierOpener.h"
#include "devices/fyrna/pages/FyrnaSchematicFrm.h"

#include <QLineEdit>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace ovd::test {
namespace {

constexpr int kPerUnitId = 16427;
constexpr int kRegistrationId = 16494;
constexpr int kOutputCurrentId = 16495;

class FyrnaSchematicEndToEnd : public FyrnaWorldOn<MainWindowMapEditTest> {
protected:
    void RegisterNodeClasses() override
    {
        RegisterFyrnaModel();
        RegisterFyrnaNode();
    }
    void TearDown() override
    {
        SetFyrnaRectifierOpener({});
        FyrnaWorldOn<MainWindowMapEditTest>::TearDown();
    }
};

TEST_F(FyrnaSchematicEndToEnd, APlacedFyrnaPollsTheControllerAndItsSystemPageIsTheSchematic)
{
    CreateDevice(130, 40);
    Device->SetData(kPerUnitId, QByteArray(1, 3));
    for (int number : {1, 2})
        Device->SetCell(kRegistrationId, number, QByteArray(1, 2));
    QList<int> opened;
    SetFyrnaRectifierOpener([&](TFyrna&, TFyrnaRectifier& rectifier) { opened << rectifier.Number(); });

    // Browser > Edit Layout, the Fyrna tool, a click on the map.
    Main->SetEditLayoutMode(true);
    TMapForm* map = MapPage();
    ASSERT_TRUE(map);
    QAction* tool = ToolButton(QStringLiteral("Fyrna"));
    ASSERT_TRUE(tool);
    tool->setChecked(true);
    QTest::mouseClick(map, Qt::LeftButton, {}, map->PictureArea().center());
    TMapHotSpotDef* def = GetNodeList().GetRoot()->FindMapHotSpotDef(QStringLiteral("Fyrna Hotspot1"));
    ASSERT_TRUE(def);
    auto* node = dynamic_cast<ovd::TFyrnaNode*>(def->Node);
    ASSERT_TRUE(node && node->Rps);
    const int id = node->Rps->RpsId;
    // The device's TCP address: the simulator's.
    ASSERT_TRUE(Connect(Listed(id)));
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);

    Listed(id).EnableComms();
    ASSERT_TRUE(WaitForIdle(id, [](TFyrna& r) { return r.Registered; })) << Trail(id);
    Device->Log.clear();
    Listed(id).PollDataNow();
    const QString lastRead = QStringLiteral("Read %1").arg(kOutputCurrentId);
    ASSERT_TRUE(WaitForIdle(id, [&](TFyrna&) { return Device->Log.contains(lastRead); })) << Trail(id);

    // The System page of the device's node.
    Browser().SelectNode(node);
    auto* page = qobject_cast<TFyrnaSchematicForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    TFyrna& rps = Listed(id);
    EXPECT_EQ(&page->GetFyrna(), &rps);
    TMessage changed;
    changed.Msg = WM_RPS_CHANGED;
    rps.NotifyObservers(changed);
    EXPECT_EQ(page->Voltage->text(), QStringLiteral("53.50"));
    EXPECT_EQ(page->MeanACVoltsIn->text(), QStringLiteral("230"));
    TFyrnaRack& rack = page->Rack(1);
    EXPECT_EQ(rack.PositionState(1, 1), kRackRunning);
    EXPECT_EQ(rack.PositionState(1, 2), kRackRunning);
    EXPECT_EQ(rack.PositionState(1, 3), kRackEmpty);

    // A rectifier alarm in the device's list: rectifier 1's LED red.
    auto* alarm = new TRectifierAlarm(rps, 7, 1, QStringLiteral("01:1"));
    alarm->SetUrgent(true);
    GetGlobalAlarmList().Add(*alarm, false);
    alarm->Activate(false, -1, false);
    page->UpdateAlarmIndicators();
    EXPECT_EQ(rack.LedState(1, 1), 5);

    // Hovering twice within rectifier 2 hints; a click opens rectifier 1's window.
    const QPoint second = RackCellOrigin(rack.RectifierSize(), rack.MagazineCount(), 1, 2) + QPoint(10, 30);
    for (QPoint at : {second, second + QPoint(1, 0)}) {
        QMouseEvent move(QEvent::MouseMove, at, rack.Image()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rack.Image(), &move);
    }
    EXPECT_EQ(rack.Image()->toolTip(), QStringLiteral("Click here to view rectifier %1 ").arg(rps.Rectifiers->GetRectifier(2)->Name()));
    QTest::mouseClick(rack.Image(), Qt::LeftButton, {}, second - QPoint(34, 0));
    EXPECT_EQ(opened, QList<int>{1});

    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(Window->parentWidget()))
            sub->showMaximized();
        Main->grab().save(out + QStringLiteral("/FyrnaSchematicMainWindow.png"));
    }

    // The rack layout through the page's menu and the properties dialog: two racks of 5 and 4.
    auto user = std::make_unique<TUser>(Main->CurrentUser());
    user->SetRight(ar_ConfigChanges, true);
    Main->SetCurrentUser(std::move(user));
    page->systemMenuPopup();
    ASSERT_TRUE(page->RackLayout1->isVisible());
    ASSERT_TRUE(page->RackLayout1->isEnabled());
    AnswerModal([](QWidget* dialog) {
        auto* layout = dialog->findChild<TFyrnaRackLayoutPropertiesForm*>();
        ASSERT_TRUE(layout);
        layout->NumberOfRacksEdit->setText(QStringLiteral("2"));
        ASSERT_TRUE(layout->CheckRackCount());
        layout->RackMagazineCount[0]->setText(QStringLiteral("5"));
        layout->RackMagazineCount[1]->setText(QStringLiteral("4"));
        layout->ChangeMade();
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (QString(button->text()).remove(QLatin1Char('&')) == QStringLiteral("OK")) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no OK button";
    });
    Device->Log.clear();
    page->RackLayout1->trigger();
    EXPECT_EQ(rps.RackLayout->RackCount, 2);
    const QString write = QStringLiteral("Write %1").arg(kFyrnaLayoutId);
    ASSERT_TRUE(RunUntil([&] { return Device->Log.contains(write) && Device->Log.contains(QStringLiteral("Update")); },
                         [this] { CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay()); }))
        << Trail(id);
    EXPECT_LT(Device->Log.indexOf(QStringLiteral("Open")), Device->Log.indexOf(write)) << Trail(id);
    TRackLayout written;
    ASSERT_TRUE(ControllerLayout(rps, written));
    EXPECT_EQ(written.RackCount, 2);
    EXPECT_EQ(written.MagazinesPerRack[0], 5);
    // Redrawn: the expand button offers the second rack, and showing all draws it.
    EXPECT_FALSE(page->ExpandRackButtonPanel->isHidden());
    QTest::mouseClick(page->ExpandRackButton, Qt::LeftButton);
    ASSERT_EQ(page->RackCount(), 2);
    EXPECT_EQ(page->Rack(2).RectifierNumber(1, 1), 16);
    EXPECT_EQ(page->Rack(1).RectifierNumber(6, 1), kRackNoPosition);
}

}  // namespace
}  // namespace ovd::test
