// The operator's road to a Fyrna's schematic in the real main window over real node-tree and
// RPS-list files and the real facade: a Fyrna placed on the map with the edit toolbar's Fyrna tool is
// given the simulator's TCP address through its properties dialog and polls a release-3 controller in
// the device simulator; its node's System page is the schematic, which follows the controller's values
// and racks as they are polled; a hovered position hints, and the rack layout changed through the
// page's menu and the properties dialog is written inside the controller's database lock and redrawn.
// The schematic's alarm LEDs and its click into the rectifier window are the pages end to end's.

#include "FyrnaPagesEndToEnd.h"

#include "app/maps/FyrnaRackLayoutPropertiesFrm.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "simulator/HandServed.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QToolButton>

namespace ovd::test {
namespace {

// Of configuration interface 130.
constexpr int kPerUnitConfigId = 16427;

// The README's Fyrna (configuration 60, real-time 39) as the simulator program serves it carries its
// 18 A on rectifiers the schematic draws: a magazine of three, each running.
TEST_F(FyrnaPagesEndToEnd, TheReadmesFyrnaDrawsTheRectifiersThatCarryItsLoad)
{
    CreateDevice(60, 39);
    FillFyrnaPlant(*Device, FixtureCatalogue(60, false).LoadInterface(TMonitorType::Fyrna, 60, false),
                   FixtureCatalogue(39, true).LoadInterface(TMonitorType::Fyrna, 39, true));
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrnaSchematicForm* page = ShowSchematic(node);
    ASSERT_TRUE(page);
    PollData();
    EXPECT_EQ(page->RectifierCurrent->text(), QStringLiteral("18"));
    TFyrnaRack& rack = page->Rack(1);
    for (int column : {1, 2, 3})
        EXPECT_EQ(rack.PositionState(1, column), kRackRunning) << column;
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(Window->parentWidget()))
            sub->showMaximized();
        Main->grab().save(out + QStringLiteral("/FyrnaSchematicReadme.png"));
    }
}

TEST_F(FyrnaPagesEndToEnd, APlacedFyrnaPollsTheControllerAndItsSystemPageIsTheSchematic)
{
    CreateDevice(130, 40);
    Device->SetData(kPerUnitConfigId, Byte(3));
    for (int number : {1, 2})
        Device->SetCell(kRegistrationId, number, Byte(2));
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrnaSchematicForm* page = ShowSchematic(node);
    ASSERT_TRUE(page);
    EXPECT_EQ(&page->GetFyrna(), &Rps());

    // The controller's next values reach the open page with the poll that reads them.
    Device->SetData(kFyrnaAnalogsId, Single(54.25f) + Single(20) + Single(-2) + Single(25));
    Device->SetCell(kFyrnaInternalValueId, 5, Single(231));
    PollData();
    EXPECT_EQ(page->Voltage->text(), QStringLiteral("54.25"));
    EXPECT_EQ(page->MeanACVoltsIn->text(), QStringLiteral("231"));
    TFyrnaRack& rack = page->Rack(1);
    EXPECT_EQ(rack.PositionState(1, 1), kRackRunning);
    EXPECT_EQ(rack.PositionState(1, 2), kRackRunning);
    EXPECT_EQ(rack.PositionState(1, 3), kRackEmpty);

    // Hovering twice within rectifier 2 hints.
    const QPoint second = CellPoint(rack, 2);
    for (QPoint at : {second, second + QPoint(1, 0)}) {
        QMouseEvent move(QEvent::MouseMove, at, rack.Image()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rack.Image(), &move);
    }
    EXPECT_EQ(rack.Image()->toolTip(),
              QStringLiteral("Click here to view rectifier %1 ").arg(Rps().Rectifiers->GetRectifier(2)->Name()));

    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(Window->parentWidget()))
            sub->showMaximized();
        Main->grab().save(out + QStringLiteral("/FyrnaSchematicMainWindow.png"));
    }

    // The rack layout through the page's menu and the properties dialog: two racks of 5 and 4.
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
    EXPECT_EQ(Rps().RackLayout->RackCount, 2);
    const QString write = QStringLiteral("Write %1").arg(kFyrnaLayoutId);
    ASSERT_TRUE(WaitForDevice([&] { return Device->Log.contains(write) && Device->Log.contains(QStringLiteral("Update")); }))
        << Trail(Id);
    EXPECT_TRUE(WrittenInsideLock(kFyrnaLayoutId)) << Trail(Id);
    TRackLayout written;
    ASSERT_TRUE(ControllerLayout(Rps(), written));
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
