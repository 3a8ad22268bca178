// The Caspe's root node: its class, picture, caption and page tree, a new device made from the
// map, and the alarm indicator passed up only on a change.

#include "CaspePagesWorld.h"
#include "app/model/NodeTreeFixture.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "app/model/MapModel.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "devices/caspe/CaspeModel.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/TestNodes.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class CaspeNodeTest : public CaspePagesWorld {
protected:
    void SetUp() override
    {
        // The class table is emptied before the registrations, so each test starts from just the
        // classes registered here.
        CaspePagesWorld::SetUp();
        ResetNodeClassTable();
        RegisterNodeTreeClasses();
        RegisterTestNodeClasses();
        RegisterCaspeNode();
    }
    void TearDown() override
    {
        // The nodes are released while their classes are still registered, and the base class
        // tears down last, in the reverse of SetUp.
        ReleaseNodeList();
        UnregisterTestNodeClasses();
        ResetNodeClassTable();
        CaspePagesWorld::TearDown();
    }
};

TEST_F(CaspeNodeTest, ANewNodeFromTheMapMakesACaspeWithItsIdentificationPage)
{
    RegisterCaspeModel();
    Make();
    THotSpotNode& root = *GetNodeList().GetRoot();
    // Counted after Make, so the increase of one checked below can only be the device that
    // CreateNew makes for its node.
    const int before = GetRpsList().GetCount();
    const TNodeClass* nodeClass = FindNodeClass(QStringLiteral("TCaspeNode"));
    ASSERT_TRUE(nodeClass);
    std::unique_ptr<TNode> node = nodeClass->CreateNew(QStringLiteral("Caspe Hotspot1"), root);
    auto* caspe = dynamic_cast<ovd::TCaspeNode*>(node.get());
    ASSERT_TRUE(caspe);
    ASSERT_TRUE(dynamic_cast<TCaspe*>(caspe->Rps));
    EXPECT_EQ(static_cast<int>(caspe->Rps->Identity->MonitorType), 7);
    EXPECT_EQ(GetRpsList().GetCount(), before + 1);
    EXPECT_EQ(caspe->GetDefaultCaption(), "Caspe Hotspot");
    EXPECT_TRUE(IsDefaultBitmapName(caspe->GetBitmapName()));
    EXPECT_TRUE(caspe->PageFormClass);
    ASSERT_EQ(caspe->GetChildCount(), 1);
    const auto* identity = dynamic_cast<const TRpsChildNode*>(caspe->GetChild(0));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->Caption, "System Identification");
    EXPECT_EQ(identity->ImageKind, 12);
    EXPECT_TRUE(identity->PageFormClass);
    // The node refers to its device through Rps, so it is destroyed before the list is reset.
    node.reset();
    ResetRpsList();
}

TEST_F(CaspeNodeTest, TheAlarmIndicatorFollowsTheDevicesAlarmListOnlyOnAChange)
{
    UseAlarmList();
    TTestCaspe& rps = Make();
    TCountingMap map(QStringLiteral("Floor"));
    ovd::TCaspeNode node(QStringLiteral("Plant"), rps, &map);
    // With no alarm active the state stays 0, and an unchanged state does not reach the map.
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(map.Updates, 0);

    auto* alarm = new TSystemAlarm(rps, 3);
    alarm->SetUrgent(true);
    {
        // The batch ends with this block, before the checks. NotifyAlarmsChanged is not called in
        // between, so the indicator must follow from activating the alarm itself.
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
    }
    EXPECT_NE(node.AlarmState, 0);
    EXPECT_EQ(map.Updates, 1);
    // A repeated notification with the same alarm active leaves the count at 1.
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(map.Updates, 1);
    // The alarm is gone after this call and its pointer must not be used again. Clearing adds
    // exactly one update, from 1 to 2, even with the extra notification that follows.
    alarm->RemoveAndFree();
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(node.AlarmState, 0);
    EXPECT_EQ(map.Updates, 2);
}

}  // namespace
}  // namespace ovd::test
