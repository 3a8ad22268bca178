// The Abrin's root node: its class, picture, caption and page tree, a new device from the map, and
// the alarm indicator passed up only on a change.

#include "AbrinPagesWorld.h"
#include "app/model/NodeTreeFixture.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/model/NodeClassTable.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/framework/RpsList.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Builds the Abrin root node in three ways: through its class table entry with a map, by class
// name as the map makes a new one, and by its constructor. The class table is shared by the tests,
// so it is filled after the base world is up and reset before that world goes down. Two recursive
// helpers turn the page tree into lists of strings, so that a whole tree is checked in one
// comparison.
class AbrinNodeTest : public AbrinPagesWorld {
protected:
    void SetUp() override
    {
        AbrinPagesWorld::SetUp();
        // Reset before registering, so that nothing an earlier test registered is left in the
        // table.
        ResetNodeClassTable();
        RegisterNodeTreeClasses();
        RegisterAbrinNode();
    }
    void TearDown() override
    {
        ResetNodeClassTable();
        AbrinPagesWorld::TearDown();
    }
    // The captions below node, a child of the line above marked by a leading dash, with images.
    static QStringList Tree(const TNode& node, const QString& indent = {})
    {
        QStringList lines;
        for (int i = 0; i < node.GetChildCount(); ++i) {
            const TNode& child = *node.GetChild(i);
            // Indent and caption go in together, then the picture number takes %3: LVD below
            // Control Processes reads "- LVD 11".
            lines << QStringLiteral("%1%2 %3").arg(indent, child.Caption).arg(child.ImageKind);
            // Depth first: the children of a node follow it directly, one dash deeper than their
            // parent.
            lines += Tree(child, indent + QStringLiteral("- "));
        }
        return lines;
    }
    // The captions of the nodes below node that open no page.
    static QStringList Pageless(const TNode& node)
    {
        QStringList captions;
        for (int i = 0; i < node.GetChildCount(); ++i) {
            const TNode& child = *node.GetChild(i);
            // The cast is to a reference, so a child that is no TRpsNode throws and fails the test
            // instead of being passed over.
            if (!dynamic_cast<const TRpsNode&>(child).PageFormClass)
                captions << child.Caption;
            captions += Pageless(child);
        }
        return captions;
    }
};

TEST_F(AbrinNodeTest, ClassPictureCaptionAndPageTree)
{
    const TDeviceNodeClass* nodeClass = FindDeviceNodeClass(TMonitorType::Abrin);
    ASSERT_TRUE(nodeClass);
    EXPECT_EQ(nodeClass->ClassName, "TAbrinNode");
    EXPECT_EQ(nodeClass->BitmapName, "DEFAULTABRINBITMAP");
    // The picture list spells the name in another case.
    EXPECT_TRUE(IsDefaultBitmapName(nodeClass->BitmapName));
    EXPECT_EQ(nodeClass->DefaultCaption, "Abrin Hotspot");
    TTestAbrin& rps = Make();
    TCountingMap map(QStringLiteral("Floor"));
    std::unique_ptr<TRpsRootNode> node = TRpsRootNode::Create(*nodeClass, QStringLiteral("Plant"), rps, &map);
    ASSERT_TRUE(dynamic_cast<ovd::TAbrinNode*>(node.get()));
    EXPECT_TRUE(node->PageFormClass);
    // Create has already made the page nodes; no call to CreateChildNodes is needed here.
    EXPECT_EQ(Tree(*node), (QStringList{"System Identification 11", "Control Processes 10",
                                        "- Temperature Compensation 11", "- Manual Equalise 11", "- Fast Charge 11",
                                        "- Battery Current Limit 11", "- LVD 11", "- Active Voltage Control 11",
                                        "Digital Inputs 11", "Relays 11", "Alarm Configuration 11"}));
    // Every node opens its page.
    EXPECT_EQ(Pageless(*node), QStringList{});
}

TEST_F(AbrinNodeTest, ANewNodeFromTheMapMakesAnAbrinOfMonitorType1)
{
    RegisterAbrinModel();
    Make();
    THotSpotNode& root = *GetNodeList().GetRoot();
    // Counted after Make, so only what CreateNew adds makes the difference of one checked below.
    const int before = GetRpsList().GetCount();
    std::unique_ptr<TNode> node = FindNodeClass(QStringLiteral("TAbrinNode"))->CreateNew(QStringLiteral("Abrin Hotspot"), root);
    auto* abrin = dynamic_cast<ovd::TAbrinNode*>(node.get());
    ASSERT_TRUE(abrin);
    ASSERT_TRUE(dynamic_cast<TAbrin*>(abrin->Rps));
    EXPECT_EQ(static_cast<int>(abrin->Rps->Identity->MonitorType), 1);
    EXPECT_EQ(GetRpsList().GetCount(), before + 1);
    EXPECT_EQ(GetRpsList().FindRps(abrin->Rps->RpsId), abrin->Rps);
    EXPECT_EQ(abrin->Caption, "Abrin Hotspot");
    // Direct children only; the six process pages hang below Control Processes.
    EXPECT_EQ(abrin->GetChildCount(), 5);
    // The node goes before the list is reset, because its Rps points to a device found in that
    // list.
    node.reset();
    ResetRpsList();
}

TEST_F(AbrinNodeTest, TheAlarmIndicatorFollowsTheDevicesAlarmListOnlyOnAChange)
{
    UseAlarmList();
    TTestAbrin& rps = Make();
    TCountingMap map(QStringLiteral("Floor"));
    ovd::TAbrinNode node(QStringLiteral("Plant"), rps, &map);
    rps.NotifyAlarmsChanged();
    // A notification that leaves the alarm state as it was does not reach the map.
    EXPECT_EQ(map.Updates, 0);
    auto* alarm = new TSystemAlarm(rps, 3);
    alarm->SetSeverityValue(asMajor);
    {
        // The batch ends with this scope, so the checks below run after it has closed.
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
    }
    EXPECT_EQ(node.AlarmState, StateImageIndexOf(asMajor, true, false, false));
    EXPECT_EQ(map.Updates, 1);
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(map.Updates, 1);
    alarm->RemoveAndFree();
}

}  // namespace
}  // namespace ovd::test
