/*
 * Checks what happens to a device, its table row and the browser when the node standing for it on
 * a map is created, renamed, deleted or pasted. Every test starts from a map, Floor, below the
 * root, with one Abrin device on it. Table records the writes to the Rps table, Log what the
 * registered browser was told and Messages the warnings shown. SetUp empties all three after
 * building the tree, so the tests can compare whole lists and thereby also prove that nothing else
 * was called.
 */
#include "NodeTreeFixture.h"

#include "devices/framework/CommsSettings.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class DeviceNodeTest : public NodeTreeFixture {
protected:
    void SetUp() override
    {
        NodeTreeFixture::SetUp();
        Root = GetNodeList().GetRoot();
        GetNodeList().RegisterBrowser(&Browser);
        GetNodeList().BuildTreeView(Items);
        Floor = &Map(Root->AddNewNode(*FindNodeClass(QStringLiteral("TMapNode")), &Items)->Node);
        Node = &Device(Floor->AddNewNode(*FindNodeClass(QStringLiteral("TAbrinNode")), &Items)->Node);
        // Creating the two nodes above has already been recorded; without this the exact
        // comparisons in the tests would see those entries too.
        Messages.Entries.clear();
        Table.Calls.clear();
        Log.clear();
    }
    void TearDown() override
    {
        // The browser is a member of this fixture, so it leaves the node list before the base
        // class tears down and before it is destroyed itself.
        GetNodeList().UnregisterBrowser(&Browser);
        NodeTreeFixture::TearDown();
    }

    TRecordingRpsTable Table;
    QStringList Log;
    // Log is declared above because members are constructed in order and the browser is given Log
    // here. Its entries start with the browser's name, as in "A renamed pump room".
    TRecordingBrowser Browser{QStringLiteral("A"), Log};
    TFakeTreeItems Items;
    TMapNode* Root = nullptr;
    THotSpotNode* Floor = nullptr;
    TRpsRootNode* Node = nullptr;
};

TEST_F(DeviceNodeTest, NewDeviceNodeMakesItsDeviceAndRegistersIt)
{
    TRpsRootNode& belko = Device(Floor->AddNewNode(*FindNodeClass(QStringLiteral("TBelkoNode")), &Items)->Node);
    EXPECT_EQ(belko.Caption, QStringLiteral("Belko Hotspot1"));
    ASSERT_TRUE(belko.Rps);
    EXPECT_EQ(belko.Rps->Identity->MonitorType, TMonitorType::Belko);
    EXPECT_EQ(belko.Rps->Name, belko.Caption);
    // The location is the path of captions down to the map that holds the device, without the
    // device's own name.
    EXPECT_EQ(belko.Rps->Location, QStringLiteral("\\Map Level 1\\Map Hotspot1"));
    EXPECT_EQ(belko.GetChildCount(), 1);
    // The new row carries name and location in a single add, with no separate name write after it.
    EXPECT_EQ(Table.Calls, QStringList{QStringLiteral("add %1 Belko Hotspot1 \\Map Level 1\\Map Hotspot1").arg(belko.Rps->RpsId)});
    EXPECT_EQ(Log, QStringList{QStringLiteral("A rps added %1").arg(belko.Rps->RpsId)});
    EXPECT_EQ(Floor->FindMapHotSpotDef(belko.Caption)->BitmapName, QStringLiteral("DEFAULTBelkoBITMAP"));
    // No device node class for the model: nothing is added.
    EXPECT_FALSE(FindDeviceNodeClass(TMonitorType::Lisko));
    // An entry whose last four fields are empty does not make the model available: the lookup
    // still finds nothing.
    RegisterDeviceNodeClass({TMonitorType::Pontal, QStringLiteral("TPontalRootNode"), {}, {}, {}, {}});
    EXPECT_FALSE(FindDeviceNodeClass(TMonitorType::Pontal));
}

// Three captions are set but two writes result. "PUMP ROOM" differs from "pump room" in case alone
// and still counts as a change; setting it a second time does not.
TEST_F(DeviceNodeTest, RenameWritesOnlyARealChangeCaseSensitively)
{
    const int id = Node->Rps->RpsId;
    Node->SetCaption(QStringLiteral("pump room"));
    Node->SetCaption(QStringLiteral("PUMP ROOM"));
    Node->SetCaption(QStringLiteral("PUMP ROOM"));
    EXPECT_EQ(Table.Calls, (QStringList{QStringLiteral("name %1 pump room").arg(id), QStringLiteral("name %1 PUMP ROOM").arg(id)}));
    EXPECT_EQ(Node->Rps->Name, QStringLiteral("PUMP ROOM"));
    EXPECT_EQ(Floor->FindMapHotSpotDef(QStringLiteral("PUMP ROOM"))->Node, Node);
    EXPECT_EQ(Log, (QStringList{"A renamed pump room", "A renamed PUMP ROOM"}));

    // Through the properties, as the dialog does; a clash is refused with a warning.
    Floor->AddNewNode(*FindNodeClass(QStringLiteral("TBelkoNode")), nullptr);
    // The Belko node just added took "Belko Hotspot1" as its default name, which makes that name a
    // clash on the same map.
    auto props = Node->GetProperties();
    props->Name = QStringLiteral("Belko Hotspot1");
    EXPECT_FALSE(Node->ValidateProperties(*props));
    // Fatal on purpose, since the next line indexes the first entry.
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Warning);
    props->Name = QStringLiteral("Pumps");
    ASSERT_TRUE(Node->ValidateProperties(*props));
    Node->SetProperties(*props);
    EXPECT_EQ(Node->Rps->Name, QStringLiteral("Pumps"));
}

// Overlay 1 marks a device that is not communicating, either because its comms are off, as on a
// new device, or because it is suspended; -1 means no overlay.
TEST_F(DeviceNodeTest, OverlayAndDeviceMessages)
{
    TRps& rps = *Node->Rps;
    EXPECT_EQ(Node->GetOverlayIndex(), 1);
    rps.CommsEnabled = true;
    EXPECT_EQ(Node->GetOverlayIndex(), -1);
    rps.Suspended = true;
    EXPECT_EQ(Node->GetOverlayIndex(), 1);

    TMessage message;
    message.Msg = WM_RPS_COMMS_STATE_CHANGED;
    // The node observes its device and passes the change on to the browser. The single log entry
    // also shows that assigning the fields above told nobody; only the message does.
    rps.NotifyObservers(message);
    EXPECT_EQ(Log, QStringList{QStringLiteral("A image %1").arg(Node->Caption)});
}

// The window needs all three conditions: a modem link, comms enabled on the device and comms not
// suspended for the whole program. The first case meets them, and each other case breaks exactly
// one.
TEST_F(DeviceNodeTest, WaitWindowOnlyForAnEnabledModemDevice)
{
    TRecordingDeleteWindow window;
    const struct {
        TLinkType Link;
        bool Enabled;
        bool Suspended;
        bool Shown;
    } cases[] = {
        {ltTapiModem, true, false, true},
        {ltTapiModem, false, false, false},
        {ltTapiModem, true, true, false},
        {ltEthernet, true, false, false},
    };
    for (const auto& c : cases) {
        TRpsRootNode& node = Device(Floor->AddNewNode(*FindNodeClass(QStringLiteral("TAbrinNode")), &Items)->Node);
        const int id = node.Rps->RpsId;
        node.Rps->CommsSettings->LinkType = c.Link;
        node.Rps->CommsEnabled = c.Enabled;
        GetAppConfig().SetCommsSuspended(c.Suspended);
        // Cleared inside the loop because adding the node has just logged "rps added".
        window.Log.clear();
        Log.clear();
        // Caption and id are copied beforehand, as node must not be used once DeleteChildNode has
        // removed it.
        const QString caption = node.Caption;
        Floor->DeleteChildNode(node);
        // The setting is program-wide, so it is put back before the checks and the next case.
        GetAppConfig().SetCommsSuspended(false);
        const QStringList expected =
            c.Shown ? QStringList{QStringLiteral("Deleting Rps: %1 / Please wait...").arg(caption), QStringLiteral("closed")} : QStringList{};
        EXPECT_EQ(window.Log, expected) << c.Link << c.Enabled << c.Suspended;
        EXPECT_FALSE(GetRpsList().FindRps(id));
        EXPECT_FALSE(Floor->FindMapHotSpotDef(caption));
        EXPECT_EQ(Log, QStringList{QStringLiteral("A rps deleted %1").arg(id)});
    }
}

TEST_F(DeviceNodeTest, DeletingAMapDeletesEveryDeviceBelowIt)
{
    // The id is kept because Floor's deletion takes Node and its device along; neither pointer may
    // be used afterwards.
    const int id = Node->Rps->RpsId;
    Root->DeleteChildNode(*Floor);
    EXPECT_FALSE(GetRpsList().FindRps(id));
    EXPECT_EQ(Root->GetChildCount(), 0);
    EXPECT_TRUE(Root->HotSpots.empty());
}

TEST_F(DeviceNodeTest, PastedDeviceKeepsSettingsWithCommsOffAndNoExpectedSerial)
{
    TRps& rps = *Node->Rps;
    rps.CommsEnabled = true;
    // GetProperties yields a separate set of values, so the edits reach the device only through
    // SetProperties.
    TCommsSettingsProperties comms = rps.CommsSettings->GetProperties();
    comms.Address = QStringLiteral("17");
    comms.PhoneNumber = QStringLiteral("0123 456");
    comms.SerialNumber = QStringLiteral("SN-1");
    rps.CommsSettings->SetProperties(comms);
    // Moved before CreateCopy, so the pasted hot spots show whether the position travels with the
    // copy.
    Floor->FindMapHotSpotDef(Node->Caption)->Y = 777;
    GetCopyNodeBuffer().SetContent(Node->CreateCopy());

    // The same buffer content is pasted twice: pasting does not use it up, and the second copy
    // gets a number because "Copy of Abrin Hotspot1" is taken.
    const TPasteResult first = Floor->PasteItem(*GetCopyNodeBuffer().GetContent(), &Items);
    const TPasteResult second = Floor->PasteItem(*GetCopyNodeBuffer().GetContent(), &Items);
    ASSERT_TRUE(first.HotSpot && second.HotSpot);
    EXPECT_EQ(first.HotSpot->Name, QStringLiteral("Copy of Abrin Hotspot1"));
    EXPECT_EQ(second.HotSpot->Name, QStringLiteral("Copy 2 of Abrin Hotspot1"));
    EXPECT_EQ(first.HotSpot->Y, 777);
    EXPECT_EQ(first.HotSpot->BitmapName, QStringLiteral("DEFAULTAbrinBITMAP"));
    TRps& copy = *Device(first.HotSpot->Node).Rps;
    // A pasted node gets a device of its own. Address and phone number come along, but the serial
    // number is emptied and comms start off, while the original stays enabled.
    EXPECT_NE(copy.RpsId, rps.RpsId);
    EXPECT_EQ(copy.Name, QStringLiteral("Copy of Abrin Hotspot1"));
    EXPECT_FALSE(copy.CommsEnabled);
    EXPECT_EQ(copy.CommsSettings->GetProperties().Address, QStringLiteral("17"));
    EXPECT_EQ(copy.CommsSettings->GetProperties().PhoneNumber, QStringLiteral("0123 456"));
    EXPECT_TRUE(copy.CommsSettings->GetProperties().SerialNumber.isEmpty());
    EXPECT_TRUE(rps.CommsEnabled);

    // A class name outside the device node classes pastes nothing.
    TMapCopiedNodeContainer unknown(cnkDeviceNode, std::make_unique<TRpsNodeProperties>(), nullptr, QStringLiteral("TZorvelNode"));
    // The count before and after shows that a refused paste leaves no child node behind.
    const int count = Floor->GetChildCount();
    EXPECT_FALSE(Floor->PasteItem(unknown, nullptr).HotSpot);
    EXPECT_EQ(Floor->GetChildCount(), count);
}

}  // namespace
}  // namespace ovd::test
