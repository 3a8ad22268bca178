// The Morra's nodes: a new Morra placed from the map with its database rows and pages, the string
// and bloc nodes following the unit's configuration with "Log Management" last, the RPS list saved
// on a change of structure, captions, the codes the log views filter on, and the alarm indicator
// passed up only on a change.

#include "MorraPagesWorld.h"
#include "app/model/NodeTreeFixture.h"

#include "app/model/MapModel.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "core/IntList.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/morra/MorraModel.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Checks a Morra's node tree against changes in the unit. SetUp fills the shared node class table
// and registers a recording browser with the node list, and TearDown undoes both. The tests get
// their node from the class table, from MakeNode or from the constructor, then change the reported
// configuration or an alarm flag and let a poll carry it to the node. Results are read as
// flattened captions, as lists of ids, and from the browser's log, whose order matters too.
// TCountingMap stands in as the parent node and counts how often an alarm state reaches it.
class TCountingMap : public TTestNode {
public:
    using TTestNode::TTestNode;
    void UpdateAlarmState() override { ++Updates; }
    int Updates = 0;
};

class TRecordingMorraTable : public TRecordingRpsTable {
public:
    void AddMorra(int id, const QString& name, const QString& location) override
    {
        // The two-argument arg fills %2 and %3 in one pass, so a percent sign in the name is not
        // taken for the place of the location.
        Calls << QStringLiteral("morra %1 %2 %3").arg(id).arg(name, location);
    }
};

class MorraNodeTest : public MorraPagesWorld {
protected:
    void SetUp() override
    {
        MorraPagesWorld::SetUp();
        ResetNodeClassTable();
        RegisterNodeTreeClasses();
        RegisterTestNodeClasses();
        RegisterMorraNode();
        GetNodeList().RegisterBrowser(&TreeBrowser);
    }
    // The closing flag is cleared here, so a test that sets it cannot leak it into the next one
    // even when it fails. The browser leaves before any node is destroyed, and Node goes before
    // ResetRpsList because it was built on a reference to its device.
    void TearDown() override
    {
        SetApplicationClosing(false);
        GetNodeList().UnregisterBrowser(&TreeBrowser);
        Node.reset();
        ReleaseNodeList();
        ResetRpsList();
        UnregisterTestNodeClasses();
        ResetNodeClassTable();
        MorraPagesWorld::TearDown();
    }
    // Depth first, without the node itself. Each level adds "- ", so a string with one bloc gives
    // "String 1", "- Bloc 1".
    static QStringList Tree(const TNode& node, const QString& indent = {})
    {
        QStringList texts;
        for (int i = 0; i < node.GetChildCount(); ++i) {
            texts << indent + node.GetChild(i)->Caption;
            texts += Tree(*node.GetChild(i), indent + QStringLiteral("- "));
        }
        return texts;
    }
    static QList<int> Ids(const TNode& node)
    {
        TIntList list;
        node.AddRpsIds(list);
        QList<int> ids;
        for (int i = 0; i < list.Count(); ++i)
            ids << list.GetItem(i);
        return ids;
    }
    // A cast to a reference throws when the child is of another class, so a wrong node fails the
    // test instead of being read as a page node.
    static const TMorraChildNode& Child(const TNode& node, int index)
    {
        return dynamic_cast<const TMorraChildNode&>(*node.GetChild(index));
    }

    QStringList TreeLog;
    TRecordingBrowser TreeBrowser{QStringLiteral("b"), TreeLog};
};

TEST_F(MorraNodeTest, ANewNodeFromTheMapMakesAMorraWithItsRowsAndPages)
{
    RegisterMorraModel();
    TRecordingMorraTable table;
    THotSpotNode& root = *GetNodeList().GetRoot();
    const TNodeClass* nodeClass = FindNodeClass(QStringLiteral("TMorraNode"));
    ASSERT_TRUE(nodeClass);
    EXPECT_EQ(nodeClass->BitmapName, "DEFAULTMORRABITMAP");
    EXPECT_EQ(nodeClass->DefaultCaption, "Morra Hotspot");
    std::unique_ptr<TNode> node = nodeClass->CreateNew(QStringLiteral("Morra Hotspot1"), root);
    auto* morra = dynamic_cast<ovd::TMorraNode*>(node.get());
    ASSERT_TRUE(morra);
    ASSERT_TRUE(morra->Morra());
    // The id is given out when the device is made, so the expected row and log texts are built
    // from it.
    const int id = morra->Rps->RpsId;
    EXPECT_EQ(table.Calls, QStringList{QStringLiteral("morra %1 Morra Hotspot1 %2").arg(id).arg(root.GetPath())});
    EXPECT_TRUE(TreeLog.contains(QStringLiteral("b rps added %1").arg(id)));
    EXPECT_TRUE(morra->PageFormClass);
    EXPECT_TRUE(morra->HasLogManagement);
    // The unit's strings are not known yet.
    EXPECT_EQ(Tree(*morra), (QStringList{"Identification", "Log Management"}));
    // Strings and blocs are numbered from 1 in their nodes, so 0 means that the page belongs to
    // neither.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Child(*morra, i).ImageKind, 12);
        EXPECT_EQ(Child(*morra, i).StringNumber, 0);
        EXPECT_EQ(Child(*morra, i).BlocNumber, 0);
    }
    // Order counts: the device's own id comes first. The two codes differ from the -3002 and -4012
    // that a registered unit gives in the captions test.
    EXPECT_EQ(Ids(*morra), (QList<int>{id, -3004, -4025}));
}

TEST_F(MorraNodeTest, StringAndBlocNodesFollowTheUnitWithLogManagementLast)
{
    TTestMorra& rps = Online(2, 3);
    ovd::TMorraNode& node = MakeNode();
    EXPECT_EQ(Tree(node), (QStringList{"Identification", "String 1", "- Bloc 1", "- Bloc 2", "- Bloc 3", "String 2",
                                       "- Bloc 1", "- Bloc 2", "- Bloc 3", "Log Management"}));
    // Child 0 is the identification, so child 2 is String 2, and its child 1 is Bloc 2.
    const TMorraChildNode& bloc = Child(*node.GetChild(2), 1);
    EXPECT_EQ(bloc.StringNumber, 2);
    EXPECT_EQ(bloc.BlocNumber, 2);
    EXPECT_EQ(bloc.Rps, &rps);

    TreeLog.clear();
    // From 2 strings of 3 blocs to 4 of 2, so one poll has to add strings and remove blocs at
    // once.
    Report(4, 2);
    ConfigurationPoll();
    EXPECT_EQ(Tree(node), (QStringList{"Identification", "String 1", "- Bloc 1", "- Bloc 2", "String 2", "- Bloc 1",
                                       "- Bloc 2", "String 3", "- Bloc 1", "- Bloc 2", "String 4", "- Bloc 1", "- Bloc 2",
                                       "Log Management"}));
    // The new strings come first, then Bloc 3 leaves each of the two old strings, and last the new
    // strings get their two blocs each.
    EXPECT_EQ(TreeLog, (QStringList{"b added String 3", "b added String 4", "b deleting Bloc 3", "b deleting Bloc 3",
                                    "b added Bloc 1", "b added Bloc 2", "b added Bloc 1", "b added Bloc 2"}));

    TreeLog.clear();
    Report(3, 2);
    ConfigurationPoll();
    // Identification and three strings of three lines each make 10 entries, so only the last node
    // is left after them.
    EXPECT_EQ(Tree(node).mid(10), (QStringList{"Log Management"}));
    // Removing a string is logged once, with no entries for the blocs below it.
    EXPECT_EQ(TreeLog, QStringList{"b deleting String 4"});
}

TEST_F(MorraNodeTest, AChangeOfStructureSavesTheListUnlessClosing)
{
    RegisterMorraModel();
    auto& rps = dynamic_cast<TMorra&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Morra)));
    // Clears any save left pending by adding the device, so the one seen below comes from the
    // change of structure.
    GetRpsList().FlushSave();
    ovd::TMorraNode node(QStringLiteral("Batteries"), rps, nullptr);
    node.CreateChildNodes();
    rps.StructureChanged();
    EXPECT_TRUE(GetRpsList().SavePending());
    GetRpsList().FlushSave();
    SetApplicationClosing(true);
    rps.StructureChanged();
    EXPECT_FALSE(GetRpsList().SavePending());
}

TEST_F(MorraNodeTest, CaptionsAndTheCodesTheLogViewsFilterOn)
{
    TTestMorra& rps = Online(2, 12);
    ovd::TMorraNode& node = MakeNode();
    const TNode& string = *node.GetChild(2);
    // Child 4 is Bloc 5, since blocs are numbered from 1.
    const auto& bloc = dynamic_cast<const TMorraChildNode&>(*string.GetChild(4));
    EXPECT_EQ(string.GetDisplayCaption(), "String 2");
    EXPECT_EQ(bloc.GetDisplayCaption(), "Bloc 5");
    EXPECT_EQ(bloc.GetQualifiedCaption(), "String 2 / Bloc 5");
    EXPECT_EQ(Child(node, 0).GetQualifiedCaption(), "Identification");
    const int id = rps.RpsId;
    struct TCase {
        const TNode* Node;
        QList<int> Ids;
    };
    // Only the string and bloc nodes add -1002; the root, the identification and the log
    // management share one list.
    const TCase cases[] = {
        {&node, {id, -3002, -4012}},
        {node.GetChild(0), {id, -3002, -4012}},
        {&string, {id, -1002, -3002, -4012}},
        {&bloc, {id, -1002, -3002, -4012}},
        {node.GetChild(node.GetChildCount() - 1), {id, -3002, -4012}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Ids(*c.Node), c.Ids) << c.Node->Caption.toStdString();
}

TEST_F(MorraNodeTest, TheAlarmIndicatorIsPassedUpOnlyOnAChange)
{
    TTestMorra& rps = Online(2, 3);
    // Declared before the node, so the node, which holds a pointer to it, is destroyed first.
    TCountingMap map(QStringLiteral("Floor"));
    ovd::TMorraNode node(QStringLiteral("Batteries"), rps, &map);
    // A notification with no alarm raised leaves the state as it was, so nothing goes up to the
    // map.
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(map.Updates, 0);
    SetFlag(*rps.BatteryAlarms, false, true);
    const std::uint8_t raised = node.AlarmState;
    EXPECT_NE(raised, 0);
    EXPECT_EQ(map.Updates, 1);
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(map.Updates, 1);
    // An urgent alarm on top of the non-urgent one changes the state again, which makes the second
    // update.
    SetFlag(*rps.BatteryAlarms, true, true);
    EXPECT_NE(node.AlarmState, raised);
    EXPECT_EQ(node.AlarmState, rps.GetRpsAlarmList()->GetAlarmState());
    EXPECT_EQ(map.Updates, 2);
}

}  // namespace
}  // namespace ovd::test
