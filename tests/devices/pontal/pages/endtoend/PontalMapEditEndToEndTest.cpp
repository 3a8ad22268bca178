// A Pontal placed as an operator would, in the real main window over real node-tree and RPS-list
// files and the real facade on an upgraded embedded database: the Pontal tool makes its node, its
// Rps and Pontals rows and its value table; on its page a device tool places a member under it and
// the map tool places nothing; the saved layout reads back with the Pontal and its member.

#include "app/maps/endtoend/MainWindowMapEdit.h"

#include "app/browser/ModalAnswer.h"
#include "app/browser/ViewServices.h"
#include "devices/pontal/PontalModel.h"
#include "devices/pontal/PontalRps.h"
#include "devices/pontal/pages/PontalFrm.h"
#include "devices/pontal/pages/PontalNode.h"

namespace ovd::test {
namespace {

class PontalMapEditEndToEnd : public MainWindowMapEditTest {
protected:
    void RegisterNodeClasses() override
    {
        RegisterPontalModel();
        RegisterPontalNode();
    }
    void TearDown() override
    {
        MainWindowMapEditTest::TearDown();
        ResetBrowserServices();
    }
};

TEST_F(PontalMapEditEndToEnd, ThePontalToolMakesItsRowsAndTableItsPageTakesAMemberAndTheLayoutReadsBack)
{
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Pontal"), QStringLiteral("Pontal Hotspot1"));
    ASSERT_TRUE(def);
    auto& pontal = dynamic_cast<TPontalNode&>(*def->Node);
    ASSERT_TRUE(pontal.GetPontal());
    const int pontalId = pontal.GetPontal()->RpsId;
    EXPECT_EQ(Rows(QStringLiteral("SELECT Name FROM Rps WHERE RpsID = %1").arg(pontalId)), QStringList{"Pontal Hotspot1"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(ValueTableName) FROM Pontals WHERE PontalID = %1").arg(pontalId)),
              QStringList{QStringLiteral("Pontal%1").arg(pontalId)});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PONTAL%1'").arg(pontalId)),
              QStringList{"1"});

    Browser().GoToNode(pontal);
    auto* page = dynamic_cast<TPontalForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    ToolButton(QStringLiteral("Map hotspot"))->setChecked(true);
    EXPECT_FALSE(page->IsPlacingNewItem());
    ToolButton(QStringLiteral("Abrin"))->setChecked(true);
    ASSERT_TRUE(page->IsPlacingNewItem());
    QTest::mouseClick(page, Qt::LeftButton, {}, page->PictureArea().center());
    TMapHotSpotDef* member = pontal.FindMapHotSpotDef(QStringLiteral("Abrin Hotspot1"));
    ASSERT_TRUE(member);
    const int memberId = member->Node->GetNodeRps()->RpsId;
    EXPECT_TRUE(pontal.GetPontal()->IsMember(*member->Node->GetNodeRps()));
    EXPECT_EQ(BrowserModelServices().PontalOfNode(pontal), pontal.GetPontal());

    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    WaitForWriter();
    CloseWindows();
    ReleaseNodeList();
    ASSERT_FALSE(GetNodeList().LoadFailed());
    auto* read = dynamic_cast<TPontalNode*>(GetNodeList().GetRoot()->FindChild(QStringLiteral("Pontal Hotspot1")));
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->GetPontal());
    EXPECT_EQ(read->GetPontal()->RpsId, pontalId);
    ASSERT_EQ(read->GetPontal()->GetMemberCount(), 1);
    EXPECT_EQ(read->GetPontal()->GetMember(0)->RpsId, memberId);
    EXPECT_EQ(GetDBAccess().LastErrorText(), QString());
}

}  // namespace
}  // namespace ovd::test
