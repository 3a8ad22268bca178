// A Fyrna device placed on a map in the real main window, in a real browser window, over real
// node-tree and RPS-list files and the real facade on an upgraded embedded database: the edit
// toolbar's Fyrna tool and a click give a Fyrna node with its page nodes and a listed Fyrna
// device with its Rps row, and both are found again in the saved files.

#include "app/maps/endtoend/MainWindowMapEdit.h"
#include "app/browser/ModalAnswer.h"

#include "devices/fyrna/FyrnaModel.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "devices/fyrna/pages/FyrnaIdentityFrm.h"
#include "devices/fyrna/pages/FyrnaSummaryGaugeFrm.h"

#include <QTest>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

class FyrnaMapEditEndToEndTest : public MainWindowMapEditTest {
protected:
    void RegisterNodeClasses() override
    {
        RegisterFyrnaModel();
        RegisterFyrnaNode();
    }
    static QStringList ItemTexts(const QTreeWidgetItem& item)
    {
        QStringList texts;
        for (int i = 0; i < item.childCount(); ++i)
            texts << item.child(i)->text(0);
        return texts;
    }
};

TEST_F(FyrnaMapEditEndToEndTest, TheFyrnaToolPlacesAFyrnaNodeAndDeviceThatAreSaved)
{
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Fyrna"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->BitmapName, QStringLiteral("DEFAULTRPSBITMAP"));
    auto* node = dynamic_cast<ovd::TFyrnaNode*>(def->Node);
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->Rps);
    const int rpsId = node->Rps->RpsId;
    EXPECT_EQ(GetRpsList().FindRps(rpsId), node->Rps);
    EXPECT_TRUE(dynamic_cast<TFyrnaIdentity*>(node->Rps->Identity.get()));
    const QStringList pages = {"System Summary", "System Identification", "Control Processes",
                               "Alarm Configuration", "Log Management"};
    QTreeWidgetItem* item = Browser().ItemOf(*node);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemTexts(*item), pages);
    EXPECT_EQ(Browser().ItemOf(*node->ControlProcessesNode())->childCount(), 8);

    // A page node shows its page.
    Browser().SelectNode(node->GetChild(1));
    EXPECT_EQ(Browser().CurrentNode(), node->GetChild(1));
    EXPECT_TRUE(dynamic_cast<TFyrnaIdentityForm*>(Browser().SystemPage()));
    Browser().SelectNode(node->GetChild(0));
    EXPECT_TRUE(dynamic_cast<TFyrnaSummaryGaugeForm*>(Browser().SystemPage()));

    WaitForWriter();
    const QString select = QStringLiteral("SELECT Name FROM Rps WHERE RpsID = %1").arg(rpsId);
    EXPECT_EQ(Rows(select), QStringList{"Fyrna Hotspot1"});
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    EXPECT_FALSE(Browser().EditMode());

    // Both files read again from scratch.
    CloseWindows();
    ReleaseNodeList();
    ResetRpsList();
    GetRpsList().LoadFromFile();
    TRps* listed = GetRpsList().FindRps(rpsId);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->Identity->MonitorType, TMonitorType::Fyrna);
    EXPECT_TRUE(dynamic_cast<TFyrna*>(listed));
    ASSERT_FALSE(GetNodeList().LoadFailed());
    const TMapHotSpotDef* found = GetNodeList().GetRoot()->FindMapHotSpotDef(QStringLiteral("Fyrna Hotspot1"));
    ASSERT_TRUE(found);
    auto* reloaded = dynamic_cast<const ovd::TFyrnaNode*>(found->Node);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->Rps, listed);
    EXPECT_EQ(reloaded->GetChildCount(), pages.size());
}

}  // namespace
}  // namespace ovd::test
