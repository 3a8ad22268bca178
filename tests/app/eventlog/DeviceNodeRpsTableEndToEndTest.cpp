// The node tree's device nodes with the facade registered for the Rps table, on an upgraded copy of
// the installed database: a device added, renamed and moved reaches its row, read back by isql-fb.

#include "app/eventlog/NodeTreeRpsTableFixture.h"

#include "app/eventlog/FacadeRegisteredSerialStore.h"

namespace ovd::test {
namespace {

using DeviceNodeRpsTableTest = NodeTreeRpsTableTest;

// Checks that changes made to device nodes in the tree arrive in the Rps table, and that the
// serial number store reads and writes the same table. The tree is changed through the node list,
// never by SQL. The result is read back by query and, after the last change, by isql-fb.
TEST_F(DeviceNodeRpsTableTest, ADeviceNodeAddedRenamedAndMovedReachesItsRow)
{
    TNodeList& nodes = GetNodeList();
    TFakeTreeItems items;
    nodes.BuildTreeView(items);
    TMapNode& root = *nodes.GetRoot();
    auto& floor = dynamic_cast<THotSpotNode&>(*root.AddNewNode(*FindNodeClass(QStringLiteral("TMapNode")), &items)->Node);
    TNode& hut = *root.AddNewNode(*FindNodeClass(QStringLiteral("TMapNode")), &items)->Node;
    auto& device =
        dynamic_cast<TRpsRootNode&>(*floor.AddNewNode(*FindNodeClass(QStringLiteral("TAbrinNode")), &items)->Node);
    ASSERT_TRUE(device.Rps);
    const QString select = QStringLiteral("SELECT Name, Location FROM Rps WHERE RpsID = %1").arg(device.Rps->RpsId);
    // Location is the path of the parent nodes, without the device's own caption.
    EXPECT_EQ(Rows(select), QStringList{"Abrin Hotspot1|\\Map Level 1\\Map Hotspot1"});

    device.SetCaption(QStringLiteral("Pump room"));
    ASSERT_TRUE(nodes.CanMoveNode(device, hut, TNodeList::mmInto));
    // The parent changes from Map Hotspot1 to Map Hotspot2, so with the new caption both columns
    // differ from the first query.
    nodes.MoveNode(device, hut, TNodeList::mmInto);
    EXPECT_EQ(GetDBAccess().LastErrorText(), QString());
    EXPECT_EQ(Isql(select + QLatin1Char(';')), QStringList{"Pump room \\Map Level 1\\Map Hotspot2"});
}

TEST_F(DeviceNodeRpsTableTest, TheFrameworksRegisteredSerialNumberIsTheRpsRows)
{
    // The store is process-wide, so the previous one is kept and put back at the end.
    IRegisteredSerialStore* previous = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
    IRegisteredSerialStore& store = GetRegisteredSerialStore();
    EXPECT_EQ(store.GetLastRegisteredSerialNumber(7), "-1");  // no row
    GetDBQueuer().AddRps(7, QStringLiteral("Site"), QStringLiteral("\\Map"));
    // A row without a number gives an empty string, which keeps it apart from the -1 of a missing
    // row.
    EXPECT_EQ(store.GetLastRegisteredSerialNumber(7), QString());
    store.SetLastRegisteredSerialNumber(7, QStringLiteral("SN-4711"));
    EXPECT_EQ(store.GetLastRegisteredSerialNumber(7), "SN-4711");
    EXPECT_EQ(Isql(QStringLiteral("SELECT LastRegisteredSerialNumber FROM Rps WHERE RpsID = 7;")), QStringList{"SN-4711"});
    SetRegisteredSerialStore(previous);
}

}  // namespace
}  // namespace ovd::test
