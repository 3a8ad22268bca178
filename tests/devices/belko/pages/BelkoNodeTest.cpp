// The Belko's root node over a Belko of the program's own class: its class, picture, caption and
// page tree; the slave pages following the slaves the registered device reports, announced to the
// browsers and freed once they have let them go; the caption order of the two nodes whose children
// come and go; and the alarm indicator.

#include "BelkoPagesWorld.h"
#include "app/model/NodeTreeFixture.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/model/NodeClassTable.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/framework/RpsList.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// A browser that checks that a node it is told to let go is still in the tree while it does.
class TCheckingBrowser : public TRecordingBrowser {
public:
    using TRecordingBrowser::TRecordingBrowser;
    void NodeDeleting(TNode& node) override
    {
        TRecordingBrowser::NodeDeleting(node);
        StillInTree = StillInTree && node.GetParent() && node.GetParent()->IndexOfChild(node) >= 0;
    }
    bool StillInTree = true;
};

class BelkoNodeTest : public BelkoPagesWorld {
protected:
    void SetUp() override
    {
        BelkoPagesWorld::SetUp();
        ResetNodeClassTable();
        RegisterNodeTreeClasses();
        RegisterBelkoNode();
    }
    void TearDown() override
    {
        if (TNodeList* list = FindNodeList())
            list->UnregisterBrowser(&Browser);
        ResetNodeClassTable();
        BelkoPagesWorld::TearDown();
    }
    // The captions below node, a child of the line above marked by a leading dash, with images.
    static QStringList Tree(const TNode& node, const QString& indent = {})
    {
        QStringList lines;
        for (int i = 0; i < node.GetChildCount(); ++i) {
            const TNode& child = *node.GetChild(i);
            lines << QStringLiteral("%1%2 %3").arg(indent, child.Caption).arg(child.ImageKind);
            lines += Tree(child, indent + QStringLiteral("- "));
        }
        return lines;
    }
    static QStringList Children(const TNode& node)
    {
        QStringList captions;
        for (int i = 0; i < node.GetChildCount(); ++i)
            captions << node.GetChild(i)->Caption;
        return captions;
    }
    void SetPresent(int slave, int value) { Rps->Monitors->GetMonitor(slave + 1).PresentObject->SetIntegerValue(value); }

    QStringList Log;
    TCheckingBrowser Browser{QStringLiteral("b"), Log};
    TFakeTreeItems Items;
};

TEST_F(BelkoNodeTest, ClassPictureCaptionAndPageTreeFromTheStoredFlags)
{
    const TDeviceNodeClass* nodeClass = FindDeviceNodeClass(TMonitorType::Belko);
    ASSERT_TRUE(nodeClass);
    EXPECT_EQ(nodeClass->ClassName, "TBelkoNode");
    EXPECT_EQ(nodeClass->BitmapName, "DEFAULTBELKOBITMAP");
    EXPECT_TRUE(IsDefaultBitmapName(nodeClass->BitmapName));
    EXPECT_EQ(nodeClass->DefaultCaption, "Belko Hotspot");

    TStatedBelko& rps = Make();
    TCountingMap map(QStringLiteral("Floor"));
    std::unique_ptr<TRpsRootNode> node = TRpsRootNode::Create(*nodeClass, QStringLiteral("Plant"), rps, &map);
    ASSERT_TRUE(dynamic_cast<ovd::TBelkoNode*>(node.get()));
    EXPECT_EQ(node->ImageKind, 2);
    EXPECT_TRUE(node->PageFormClass);
    const QStringList common = {"System Identification 12", "Control Processes 10", "- Active Voltage Control 11",
                                "- Manual Equalise 11", "- Periodic Equalise 11", "- Temperature Compensation 11",
                                "- Fast Charge 11", "- Battery Current Limit 11", "- Battery Test 11",
                                "- Master LVD 11"};
    EXPECT_EQ(Tree(*node), (common + QStringList{"- Master LVD 2 11", "System Alarm Configuration 11",
                                                 "- Master Alarm Configuration 11"}));
    EXPECT_TRUE(dynamic_cast<TBelkoChildNode*>(node->FindChild(QStringLiteral("System Alarm Configuration"))));
    EXPECT_TRUE(dynamic_cast<TBelkoChildNode*>(
        node->FindChild(QStringLiteral("Control Processes"))->FindChild(QStringLiteral("Master LVD"))));

    // Slaves 3 and 1 stored as fitted: their pages, in caption order.
    rps.Slave1Fitted = true;
    rps.Slave3Fitted = true;
    node = TRpsRootNode::Create(*nodeClass, QStringLiteral("Plant"), rps, &map);
    EXPECT_EQ(Tree(*node), (common + QStringList{"- - Slave 1 LVD 11", "- - Slave 3 LVD 11", "- Master LVD 2 11",
                                                 "System Alarm Configuration 11", "- Master Alarm Configuration 11",
                                                 "- Slave 1 Alarm Configuration 11", "- Slave 3 Alarm Configuration 11"}));
    // The identity, control summary and every alarm configuration node open their pages.
    TNode* alarms = node->FindChild(QStringLiteral("System Alarm Configuration"));
    for (TNode* child : {node->GetChild(0), node->FindChild(QStringLiteral("Control Processes")), alarms,
                         alarms->FindChild(QStringLiteral("Master Alarm Configuration")),
                         alarms->FindChild(QStringLiteral("Slave 1 Alarm Configuration")),
                         alarms->FindChild(QStringLiteral("Slave 3 Alarm Configuration"))})
        EXPECT_TRUE(dynamic_cast<TRpsNode*>(child)->PageFormClass) << child->Caption.toStdString();
}

TEST_F(BelkoNodeTest, ANewNodeFromTheMapMakesABelkoDevice)
{
    RegisterBelkoModel();
    Make();
    THotSpotNode& root = *GetNodeList().GetRoot();
    const int before = GetRpsList().GetCount();
    std::unique_ptr<TNode> node = FindNodeClass(QStringLiteral("TBelkoNode"))->CreateNew(QStringLiteral("Belko Hotspot1"), root);
    auto* belko = dynamic_cast<ovd::TBelkoNode*>(node.get());
    ASSERT_TRUE(belko);
    ASSERT_TRUE(dynamic_cast<TBelko*>(belko->Rps));
    EXPECT_EQ(static_cast<int>(belko->Rps->Identity->MonitorType), 3);
    EXPECT_EQ(GetRpsList().GetCount(), before + 1);
    EXPECT_EQ(GetRpsList().FindRps(belko->Rps->RpsId), belko->Rps);
    EXPECT_EQ(belko->Rps->Name, "Belko Hotspot1");
    EXPECT_EQ(belko->GetChildCount(), 3);
    node.reset();
    ResetRpsList();
}

TEST_F(BelkoNodeTest, ChildNodesStandInCaptionOrderWhateverTheOrderTheyCameIn)
{
    TStatedBelko& rps = Make();
    TCountingMap map(QStringLiteral("Floor"));
    TBelkoChildNode folder(QStringLiteral("Master LVD"), 11, &rps, map);
    for (const char* caption : {"Slave 3 LVD", "Slave 1 LVD", "Slave 2 LVD"})
        folder.AddChild(std::make_unique<TRpsChildNode>(QString::fromLatin1(caption), 11, &rps, folder), 0);
    EXPECT_EQ(Children(folder), (QStringList{"Slave 1 LVD", "Slave 2 LVD", "Slave 3 LVD"}));
    EXPECT_EQ(folder.GetChild(1)->GetParent(), &folder);
    std::unique_ptr<TNode> removed = folder.RemoveChild(*folder.GetChild(1));
    ASSERT_TRUE(removed);
    folder.AddChild(std::move(removed), 2);
    EXPECT_EQ(Children(folder), (QStringList{"Slave 1 LVD", "Slave 2 LVD", "Slave 3 LVD"}));
}

TEST_F(BelkoNodeTest, SlavePagesFollowTheReportedSlavesOnceRegistered)
{
    TStatedBelko& rps = Make();
    rps.Slave1Fitted = true;
    ovd::TBelkoNode& node = PlaceNode(rps);
    GetNodeList().RegisterBrowser(&Browser);
    GetNodeList().BuildTreeView(Items);
    const TNode& masterLvd = *node.FindChild(QStringLiteral("Control Processes"))->FindChild(QStringLiteral("Master LVD"));
    const TNode& alarms = *node.FindChild(QStringLiteral("System Alarm Configuration"));
    const QStringList stored = Tree(node);

    // Before the first complete poll the subtree stays the one of the stored flags.
    SetPresent(1, 21);
    SetPresent(2, 20);
    rps.NotifyValuesChanged();
    EXPECT_EQ(Tree(node), stored);
    EXPECT_TRUE(rps.Slave1Fitted);
    EXPECT_EQ(Log, QStringList{});

    // Registered: slave 1 goes, slave 2 comes, both announced; the flags follow.
    rps.Registered = true;
    rps.NotifyValuesChanged();
    EXPECT_EQ(Children(masterLvd), QStringList{"Slave 2 LVD"});
    EXPECT_EQ(Children(alarms), (QStringList{"Master Alarm Configuration", "Slave 2 Alarm Configuration"}));
    EXPECT_EQ(Log, (QStringList{"b deleting Slave 1 LVD", "b deleting Slave 1 Alarm Configuration", "b added Slave 2 LVD",
                                "b added Slave 2 Alarm Configuration"}));
    EXPECT_TRUE(Browser.StillInTree);
    EXPECT_FALSE(rps.Slave1Fitted);
    EXPECT_TRUE(rps.Slave2Fitted);
    EXPECT_FALSE(rps.Slave3Fitted);

    // Slave 3 found, then slave 1: the pages stand in slave order; a refresh with no change is quiet.
    SetPresent(3, 20);
    rps.NotifyValuesChanged();
    SetPresent(1, 20);
    rps.NotifyValuesChanged();
    EXPECT_EQ(Children(masterLvd), (QStringList{"Slave 1 LVD", "Slave 2 LVD", "Slave 3 LVD"}));
    EXPECT_EQ(Children(alarms), (QStringList{"Master Alarm Configuration", "Slave 1 Alarm Configuration",
                                             "Slave 2 Alarm Configuration", "Slave 3 Alarm Configuration"}));
    Log.clear();
    rps.NotifyValuesChanged();
    EXPECT_EQ(Log, QStringList{});
    EXPECT_TRUE(rps.Slave1Fitted && rps.Slave2Fitted && rps.Slave3Fitted);

    // Any value but 20 reads as absent.
    SetPresent(2, 0);
    rps.NotifyValuesChanged();
    EXPECT_EQ(Children(masterLvd), (QStringList{"Slave 1 LVD", "Slave 3 LVD"}));
    EXPECT_FALSE(rps.Slave2Fitted);
}

TEST_F(BelkoNodeTest, TheAlarmIndicatorFollowsTheDevicesAlarmListOnlyOnAChange)
{
    UseAlarmList();
    TStatedBelko& rps = Make();
    TCountingMap map(QStringLiteral("Floor"));
    ovd::TBelkoNode node(QStringLiteral("Plant"), rps, &map);
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(map.Updates, 0);

    // An alarm of the device raised: the node shows it and the map hears of it once.
    auto* alarm = new TSystemAlarm(rps, 3);
    alarm->SetSeverityValue(asMajor);
    {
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
