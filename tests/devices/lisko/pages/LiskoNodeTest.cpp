// The Lisko's root node: its class, picture, caption and page tree, a new device made from the
// map, the alarm indicator passed up only on a change, and the pages refusing another model.

#include "LiskoPagesWorld.h"
#include "app/model/NodeTreeFixture.h"

#include "alarms/Alarm.h"
#include "app/model/MapModel.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/TestNodes.h"
#include "devices/lisko/LiskoModel.h"
#include "devices/lisko/pages/LiskoSchematicFrm.h"
#include "devices/lisko/pages/LiskoSystemIDFrm.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Adds the node classes to the pages' world. The class table is shared between tests, so it is
// reset both before registering and after the test.
class LiskoNodeTest : public LiskoPagesWorld {
protected:
    void SetUp() override
    {
        LiskoPagesWorld::SetUp();
        ResetNodeClassTable();
        RegisterNodeTreeClasses();
        RegisterTestNodeClasses();
        RegisterLiskoNode();
    }
    void TearDown() override
    {
        // Nodes go before the classes they were made from, and the base fixture is taken down
        // last, the reverse of SetUp.
        ReleaseNodeList();
        UnregisterTestNodeClasses();
        ResetNodeClassTable();
        LiskoPagesWorld::TearDown();
    }
};

// Captions from the device node, one line per node: "parent > caption image page?".
QStringList TreeOf(const TNode& node, const QString& path = {})
{
    // Depth first: a node's line is followed by its whole subtree before its next sibling. The
    // expected list therefore fixes the order as well as the nesting.
    QStringList lines;
    for (int i = 0; i < node.GetChildCount(); ++i) {
        // A cast to a reference throws when a child is of another kind, so an unexpected node ends
        // the test instead of being skipped.
        const auto& child = dynamic_cast<const TRpsChildNode&>(*node.GetChild(i));
        const QString childPath = path.isEmpty() ? child.Caption : path + QStringLiteral(" > ") + child.Caption;
        // The word " page" brings its own leading blank, so a node without a page class ends right
        // after its image number.
        lines << QStringLiteral("%1 %2%3").arg(childPath).arg(child.ImageKind).arg(child.PageFormClass ? " page" : "");
        lines << TreeOf(child, childPath);
    }
    return lines;
}

TEST_F(LiskoNodeTest, ANewNodeFromTheMapMakesALiskoWithEveryPageNodeInOrder)
{
    RegisterLiskoModel();
    THotSpotNode& root = *GetNodeList().GetRoot();
    // Counted beforehand because the list may already hold the fixture's device. Making the node
    // must add exactly one more.
    const int before = GetRpsList().GetCount();
    const TNodeClass* nodeClass = FindNodeClass(QStringLiteral("TLiskoNode"));
    ASSERT_TRUE(nodeClass);
    // Made through the class table by name, not by calling the constructor, so the registration in
    // SetUp is tested too.
    std::unique_ptr<TNode> node = nodeClass->CreateNew(QStringLiteral("Tarsel Hotspot1"), root);
    auto* lisko = dynamic_cast<ovd::TLiskoNode*>(node.get());
    ASSERT_TRUE(lisko);
    ASSERT_TRUE(dynamic_cast<TLisko*>(lisko->Rps));
    EXPECT_EQ(static_cast<int>(lisko->Rps->Identity->MonitorType), 2);
    EXPECT_EQ(GetRpsList().GetCount(), before + 1);
    EXPECT_EQ(lisko->GetDefaultCaption(), "Tarsel Hotspot");
    EXPECT_EQ(lisko->GetBitmapName(), "DEFAULTTARSELBITMAP");
    EXPECT_TRUE(IsDefaultBitmapName(lisko->GetBitmapName()));
    EXPECT_TRUE(lisko->PageFormClass);
    EXPECT_EQ(TreeOf(*lisko), (QStringList{
                                  "System Identification 11 page",
                                  "Control Processes 10 page",
                                  "Control Processes > Temperature Compensation 11 page",
                                  "Control Processes > Equalise 11 page",
                                  "Control Processes > Equalise > Periodic Equalise 11 page",
                                  "Control Processes > Equalise > Fast Charge 11 page",
                                  "Control Processes > LVD 11 page",
                                  "Control Processes > Battery Test 11 page",
                                  "Control Processes > Active Alarm Callback 11 page",
                                  "Alarm Configuration 11 page",
                              }));
    // The node refers to a device held in the list, so the node is destroyed before the list is
    // reset.
    node.reset();
    ResetRpsList();
}

TEST_F(LiskoNodeTest, TheAlarmIndicatorFollowsTheDevicesAlarmListOnlyOnAChange)
{
    Online();
    TCountingMap map(QStringLiteral("Floor"));
    ovd::TLiskoNode node(QStringLiteral("Plant"), *Rps, &map);
    // With no alarm the indicator stays as it was, so a notification alone must not reach the map.
    Rps->NotifyAlarmsChanged();
    EXPECT_EQ(map.Updates, 0);

    auto* alarm = new TSystemAlarm(*Rps, 3);
    alarm->SetUrgent(true);
    {
        // The activation happens within the batch's scope. The checks come after the closing
        // brace, when the batch has ended.
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
    }
    EXPECT_NE(node.AlarmState, 0);
    EXPECT_EQ(map.Updates, 1);
    // The same alarm reported again leaves the state unchanged, so the map's count must stay at 1.
    Rps->NotifyAlarmsChanged();
    EXPECT_EQ(map.Updates, 1);
    // The alarm frees itself here, so the pointer must not be used afterwards. The indicator
    // returns to 0, which is a change and brings the count to 2.
    alarm->RemoveAndFree();
    Rps->NotifyAlarmsChanged();
    EXPECT_EQ(node.AlarmState, 0);
    EXPECT_EQ(map.Updates, 2);
}

TEST_F(LiskoNodeTest, APageRefusesANodeThatIsNoLiskos)
{
    QWidget panel;
    TCountingMap map(QStringLiteral("Floor"));
    // A map is a node, but not a device's node, so the page must throw while it is being made.
    EXPECT_THROW(CreatePage<TLiskoSchematicForm>(nullptr, map, &panel), ELiskoPageError);
    // This one has the child node type and hangs below the real device node, yet it is built with
    // a null third argument and must be refused as well.
    TRpsChildNode orphan(QStringLiteral("Orphan"), 11, nullptr, *Node);
    EXPECT_THROW(CreatePage<TLiskoSystemIDForm>(nullptr, orphan, &panel), ELiskoPageError);
}

}  // namespace
}  // namespace ovd::test
