// An Abrin placed on a map in the real main window, in a real browser window, over real node-tree
// and RPS-list files and the real facade on an upgraded embedded database, as an operator does it:
// the Abrin tool and a click give its node with the page tree; its properties point it at the
// simulated Abrin over loopback TCP; leaving map editing saves; the device polls and registers and
// the system page shows the simulator's values and rectifiers; rectifier 2 shut down from the
// rack's menu is shut down on the simulator and drawn so after the next poll; the load bars go
// with the saved window layout. With OVD_RENDER_DIR set the page is saved there as a picture.

#include "AbrinMapEditWorld.h"

#include "app/browser/FormStateFile.h"
#include "app/controls/DeviceImage.h"
#include "app/maps/HotSpot.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/abrin/pages/AbrinNode.h"
#include "devices/abrin/pages/AbrinRackLayoutFrm.h"
#include "devices/abrin/pages/AbrinSystemFrm.h"
#include "mib/MibSpec.h"
#include "simulator/AbrinDevice.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

class AbrinMapEditEndToEnd : public AbrinMapEditWorld {
protected:
    TAbrinSystemForm* SystemPage() const { return dynamic_cast<TAbrinSystemForm*>(Browser().SystemPage()); }
};

TEST_F(AbrinMapEditEndToEnd, APlacedAbrinPollsShowsItsSystemPageAndShutsARectifierDown)
{
    // An operator with the edit and rectifier-shutdown rights: Browser > Edit Layout, the Abrin
    // tool and a click on the map.
    auto user = std::make_unique<TUser>(Main->CurrentUser());
    user->SetUserId(QStringLiteral("Operator"));
    for (TUserAccessRights right : {ar_EditMapLayout, ar_ConfigChanges, ar_RectifierShutdown})
        user->SetRight(right, true);
    Main->SetCurrentUser(std::move(user));
    Main->SetEditLayoutMode(true);
    Editing = true;
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Abrin"));
    ASSERT_TRUE(def);
    EXPECT_TRUE(def->BitmapName.compare(QStringLiteral("DEFAULTABRINBITMAP"), Qt::CaseInsensitive) == 0);
    EXPECT_TRUE(MapPage()->FindHotSpot(def->Name)->HasPicture());
    auto* node = dynamic_cast<ovd::TAbrinNode*>(def->Node);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->Caption.startsWith(QStringLiteral("Abrin Hotspot")));
    auto* rps = dynamic_cast<TAbrin*>(node->Rps);
    ASSERT_TRUE(rps);
    QTreeWidgetItem* item = Browser().ItemOf(*node);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemTree(*item), NodeTree(*node));
    EXPECT_TRUE(ItemTree(*item).contains(QStringLiteral("- Active Voltage Control")));

    // Its properties point it at the simulated Abrin, with comms on.
    ASSERT_TRUE(ServeTo(*node));

    // Leaving map editing saves the layout; the device polls and registers.
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    Editing = false;
    ASSERT_TRUE(RunUntil([&] { return rps->Registered; })) << rps->StatusText.toStdString();

    // The system page: the simulator's values and its two rectifiers.
    Browser().SelectNode(node);
    TAbrinSystemForm* page = SystemPage();
    ASSERT_TRUE(page);
    rps->NotifyValuesChanged();
    EXPECT_EQ(page->BusVoltageValue->text(), "53.5");
    EXPECT_EQ(page->LoadCurrentValue->text(), "20");
    EXPECT_EQ(page->BatteryCurrentValue->text(), "-2");
    EXPECT_EQ(page->TotalRectifierCurrentValue->text(), "18");
    EXPECT_TRUE(page->ArrowNegative());
    TAbrinRackLayoutForm& rack = *page->RackLayout();
    ASSERT_EQ(rack.Images().size(), 6u);
    const auto layers = [&rack](int n) { return rack.Images()[static_cast<size_t>(n)]->DrawnLayers(); };
    EXPECT_EQ(layers(1) & (rlRectifierSmall | rlRectifierLarge), layers(1) & ~rlEmpty);
    EXPECT_NE(layers(2) & (rlRectifierSmall | rlRectifierLarge), 0);
    EXPECT_EQ(layers(3), rlEmpty);
    EXPECT_EQ(rack.Images()[2]->toolTip(), "Rectifier 2, Current 12.5 A");

    // Rectifier 2 shut down from the rack's menu, confirmed: shut down on the simulator and drawn
    // so after the next poll.
    rack.PopupOn(rack.Images()[2]);
    ASSERT_TRUE(rack.MDShutdown->isVisible());
    EXPECT_EQ(rack.MDShutdown->text(), "&Shutdown Rectifier");
    QStringList texts;
    AnswerNextModal(QStringLiteral("Yes"), &texts);
    rack.MDShutdown->trigger();
    EXPECT_EQ(texts.size(), 1);
    TAbrinRectifier& rectifier = rps->Rectifiers->GetRectifier(2);
    ASSERT_TRUE(RunUntil([&] { return rectifier.Command == TMiniRectifierCommand::None; }));
    const int shutdownId = Spec->GetColumnSpec(QStringLiteral("rrectc-Shutdown")).DataId;
    EXPECT_EQ(Device().Cell(shutdownId, 2), QByteArray(1, '\xFF'));
    ASSERT_TRUE(PollData(*rps));
    EXPECT_NE(layers(2) & rlShutDown, 0);
    rack.PopupOn(rack.Images()[2]);
    EXPECT_EQ(rack.MDShutdown->text(), "&Startup Rectifier");

    rack.SetShowLoad(true);
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty()) {
        Main->resize(1400, 800);
        if (QMdiSubWindow* window = Main->MdiArea()->subWindowList().value(0))
            window->showMaximized();
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/AbrinSystem-MainWindow.png"));
    }

    // The load bars go with the page into the window-layout file and come back.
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
