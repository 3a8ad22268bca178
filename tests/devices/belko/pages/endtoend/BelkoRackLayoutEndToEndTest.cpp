// The rack layout panel over a Belko polled against the device simulator: the device's record
// gives the arrangement, arrangement changes are written to the device as pending changes, and a
// rectifier is shut down from the panel's menu.

#include "../../endtoend/BelkoEndToEnd.h"
#include "../BelkoTestNode.h"
#include "app/pages/UserMainForm.h"

#include "app/controls/DeviceImage.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/belko/pages/BelkoRackLayoutFrm.h"
#include "mib/EditableMibObject.h"

#include <QAbstractButton>

namespace ovd::test {
namespace {

class BelkoRackLayoutEndToEnd : public BelkoEndToEnd {
protected:
    void SetUp() override
    {
        BelkoEndToEnd::SetUp();
        Main = RackOperator();
    }
    void TearDown() override
    {
        Panel.reset();
        Node.reset();
        Main.reset();
        BelkoEndToEnd::TearDown();
    }
    TBelkoRackLayoutForm& Open(TBelko& rps)
    {
        Node = std::make_unique<TBelkoTestNode>(rps);
        Panel = std::make_unique<QWidget>();
        Panel->resize(500, 400);
        auto* page = new TBelkoRackLayoutForm(nullptr, *Node, Panel.get(), 250, 100);
        page->CreateStep();
        Panel->show();
        return *page;
    }
    // Sends the pending changes and waits for the next complete poll.
    bool Send(TBelko& rps)
    {
        rps.SendPendingChanges();
        return WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges(); }) && PollData(rps);
    }
    static void AnswerYes()
    {
        AnswerModal([](QWidget* box) {
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("Yes")) {
                    b->click();
                    break;
                }
        });
    }

    std::unique_ptr<TUserMainForm> Main;
    std::unique_ptr<TBelkoTestNode> Node;
    std::unique_ptr<QWidget> Panel;
};

TEST_F(BelkoRackLayoutEndToEnd, ArrangesFromTheDeviceWritesChangesAndShutsDownARectifier)
{
    TBelko& rps = AddBelko(6);
    const int hostData = Spec->GetItemSpec(QStringLiteral("csys-Host-Data")).DataId;
    Device->SetData(hostData, RackPresetRecord(1));
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
    TBelkoRackLayoutForm& page = Open(rps);
    ASSERT_EQ(page.Images().size(), 28u);
    EXPECT_EQ(page.Image(1, 0)->pos(), RackImagePos(4, 1));
    EXPECT_EQ(page.Image(1, 4)->pos(), RackImagePos(1, 2));

    // A swap in edit mode, written to the device, read back.
    page.MREditRackLayoutClick();
    TDeviceImage* a = page.Image(1, 1);
    TDeviceImage* b = page.Image(1, 4);
    ASSERT_NE(a->BeginDrag({2, 2}), nullptr);
    b->DropFrom(a);
    a->EndDrag();
    QCoreApplication::sendPostedEvents(&page);
    auto& layout = dynamic_cast<TEditableMibObject&>(*rps.System->HostData);
    ASSERT_EQ(layout.GetState(), TEditableItemState::pcsPending);
    const QByteArray swapped = *layout.GetNewRawValue();
    ASSERT_TRUE(Send(rps)) << Trail(rps);
    EXPECT_EQ(Device->Data(hostData), swapped) << Trail(rps);
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Open"))) << Trail(rps);
    // Sending the changes left edit mode.
    EXPECT_FALSE(page.EditingRackLayout());
    EXPECT_FALSE(RackLayoutEditingFlag());
    EXPECT_EQ(layout.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(*layout.GetPolledRawValue(), swapped);

    // Preset 2: the master alone in one row, its monitor in column 3.
    page.MRLPresetClick(2);
    ASSERT_TRUE(Send(rps)) << Trail(rps);
    EXPECT_EQ(Device->Data(hostData), RackPresetRecord(2));
    EXPECT_EQ(page.Image(1, 0)->pos(), RackImagePos(3, 1));

    // The master's rectifier 4 is present in the simulator: shut it down from its image.
    page.PopupOn(page.Image(1, 4));
    ASSERT_TRUE(page.MDShutdown->isVisible());
    EXPECT_EQ(page.MDShutdown->text(), "&Shutdown Rectifier");
    AnswerYes();
    page.MDShutdownStartupClick();
    TBelkoRectifier& rectifier = rps.Monitors->GetMonitor(1).Rectifiers->GetRectifier(4);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rectifier.Command == TMiniRectifierCommand::None; })) << Trail(rps);
    EXPECT_EQ(Device->Cell(CellId("rrectct-Shutdown"), 4), QByteArray(1, '\xFF'));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_TRUE(page.Image(1, 4)->DrawnLayers() & rlShutDown);
}

}  // namespace
}  // namespace ovd::test
