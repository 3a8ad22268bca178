/*
 * Writes node trees to byte arrays, reads them back and compares the result as text, for the
 * current stream format and for older ones. Current trees are written by the nodes themselves,
 * while TOldMapWriter builds records as earlier versions had them. ReadTree turns the bytes into
 * nodes and Dump flattens these into one line per node. Node ids come from a counter shared by all
 * nodes, and device nodes are tied to the entries of the global RPS list, so both have to be set
 * up before a read.
 */
#include "TestModels.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using namespace test;

constexpr int kCurrentVersion = 21;

class NodeStreamTest : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        RegisterTestNodeClasses();
        // Fresh ids are drawn from this counter, so the first node without a stored id becomes 41,
        // the next 42. The expected dumps rely on it.
        TNode::SetNodeIdCounter(40);
    }
    void TearDown() override
    {
        UnregisterTestNodeClasses();
        // The counter outlives the fixture, so it is put back for the tests that follow.
        TNode::SetNodeIdCounter(0);
        FrameworkFixture::TearDown();
    }

    static std::unique_ptr<TNode> ReadTree(const QByteArray& data, int version)
    {
        TReader reader(data);
        // The class ident stands before the record and selects the node class. CreateFromStream
        // takes it as an argument, so it must be read first.
        const QString ident = reader.ReadIdent();
        return TNode::CreateFromStream(reader, nullptr, version, ident);
    }

    // One line per node: path, id, image, own behaviour.
    static QStringList Dump(const TNode& node)
    {
        QStringList lines{QStringLiteral("%1 #%2 image %3 %4")
                              .arg(node.GetPath())
                              .arg(node.NodeId)
                              .arg(node.GetImageIndex())
                              .arg(node.HasOwnAlarmBehaviour() ? SoundOf(node.AlarmBehaviour.get()) : "inherits")};
        // Children follow their parent, depth first and in child order, so the list also shows the
        // shape of the tree.
        for (int i = 0; i < node.GetChildCount(); ++i)
            lines << Dump(*node.GetChild(i));
        return lines;
    }
};

// Writes a map record of an older file: the node base part as that version had it.
class TOldMapWriter {
public:
    TOldMapWriter(TWriter& writer, int version) : W(writer), Version(version) {}

    // Opens a map and leaves its child list open: whatever is written before the matching End
    // becomes a child. Calls therefore nest, and every Begin needs its own End.
    void Begin(const QString& caption, int id, const QString& sound = {})
    {
        W.WriteIdent("TMapNode");
        W.WriteString(caption);
        // The record holds a list between the caption and the base part, left empty here.
        W.WriteListBegin();
        W.WriteListEnd();
        Base(id, sound);
        W.WriteListBegin();
    }
    void End() { W.WriteListEnd(); }
    void Base(int id, const QString& sound)
    {
        // The id is written from version 16 on and the behaviour from version 6 on, so a version 5
        // record has neither and the arguments are dropped. The order, id before behaviour, is
        // that of the stream.
        if (Version >= 16)
            W.WriteInteger(id);
        if (Version >= 6) {
            // NABI takes the place of a behaviour record when the node has none of its own; it
            // reads back as "inherits".
            if (sound.isEmpty())
                W.WriteIdent("NABI");
            else
                TTestBehaviour(sound).WriteToStream(W);
        }
    }
    // A device node of files before version 4.
    void OldDevice(const QString& name, const QString& rpsId)
    {
        // Such a record has no base part: the name and the RPS id, as text, are all that follows
        // the ident.
        W.WriteIdent("TRpsNode");
        W.WriteString(name);
        W.WriteString(rpsId);
    }

    TWriter& W;
    int Version;
};

TEST_F(NodeStreamTest, ATreeOfMapsAndDevicesReadsBackEqual)
{
    TRps& abrin = GetRpsList().AddRps(NewRps(101));
    TRps& gelvo = GetRpsList().AddRps(NewRps(102, TMonitorType::Gelvo));
    // The first value, false, gives the device its own polling rates, which is why Site 5 shows
    // image 17 in the dump below.
    gelvo.PollingRates.SetProperties({false, true, 900, 45});

    TTestMapNode root("Map Level 1");
    root.NodeId = 1;
    root.AlarmBehaviour = std::make_unique<TTestBehaviour>("root.wav");
    auto& north = root.Add(std::make_unique<TTestMapNode>("North"));
    north.NodeId = 7;
    auto& site = north.Add(std::make_unique<TTestDeviceNode>("Site 4", abrin));
    site.NodeId = 300;
    site.AlarmBehaviour = std::make_unique<TTestBehaviour>("site.wav");
    root.Add(std::make_unique<TTestDeviceNode>("Site 5", gelvo)).NodeId = 12;

    QByteArray data;
    {
        TWriter writer(data);
        root.WriteToStream(writer);
    }
    std::unique_ptr<TNode> read = ReadTree(data, kCurrentVersion);
    // The first comparison would also pass if both trees were wrong in the same way; the literal
    // list after it fixes the actual paths, ids and images.
    EXPECT_EQ(Dump(*read), Dump(root));
    EXPECT_EQ(Dump(*read), (QStringList{"\\Map Level 1 #1 image 13 root.wav", "\\Map Level 1\\North #7 image 0 inherits",
                                        "\\Map Level 1\\North\\Site 4 #300 image 15 site.wav",
                                        "\\Map Level 1\\Site 5 #12 image 17 inherits"}));
    auto* hotSpots = dynamic_cast<TTestMapNode*>(read.get());
    ASSERT_NE(hotSpots, nullptr);
    EXPECT_NE(hotSpots->FindHotSpotDef("Site 5"), nullptr);
    // The node must point at the list's own device, not at an equal one.
    EXPECT_EQ(static_cast<const TTestDeviceNode*>(read->GetChild(1))->Rps, &gelvo);

    // Stored ids raise the counter: new ids come above the highest one read.
    EXPECT_EQ(TNode::GetNodeIdCounter(), 300);
    EXPECT_EQ(TNode::NewNodeId(), 301);
}

TEST_F(NodeStreamTest, IdsAndBehavioursByFileVersion)
{
    struct TCase {
        int Version;
        QStringList Dump;
    } cases[] = {
        // No behaviours before version 6: the root gets the default one; fresh ids before 16.
        {5, {"\\Map Level 1 #41 image 13 default.wav", "\\Map Level 1\\North #42 image 0 inherits"}},
        // From version 6 the stored behaviour decides, for the root too.
        {6, {"\\Map Level 1 #41 image 0 inherits", "\\Map Level 1\\North #42 image 13 north.wav"}},
        {15, {"\\Map Level 1 #41 image 0 inherits", "\\Map Level 1\\North #42 image 13 north.wav"}},
        {16, {"\\Map Level 1 #5 image 0 inherits", "\\Map Level 1\\North #3 image 13 north.wav"}},
    };
    for (const TCase& c : cases) {
        // Each case starts from 40 again, otherwise the ids drawn by one read would shift those
        // expected of the next.
        TNode::SetNodeIdCounter(40);
        QByteArray data;
        TWriter writer(data);
        TOldMapWriter old(writer, c.Version);
        old.Begin("Map Level 1", 5);
        old.Begin("North", 3, "north.wav");
        old.End();
        old.End();
        EXPECT_EQ(Dump(*ReadTree(data, c.Version)), c.Dump) << "version " << c.Version;
        // A stored id below the counter leaves it.
        EXPECT_EQ(TNode::GetNodeIdCounter(), c.Version < 16 ? 42 : 40) << "version " << c.Version;
    }
}

TEST_F(NodeStreamTest, SkipAlarmBehaviourReadsPastWhatTheVersionHolds)
{
    QByteArray data;
    {
        TWriter writer(data);
        TTestBehaviour("skip.wav").WriteToStream(writer);
        writer.WriteIdent("NABI");
        writer.WriteInteger(77);
    }
    TReader reader(data);
    // The first call passes the behaviour record and the second the NABI ident. The third reads
    // nothing, as version 5 holds no behaviour, so the integer 77 is next.
    TNode::SkipAlarmBehaviour(reader, 6);
    TNode::SkipAlarmBehaviour(reader, 21);
    TNode::SkipAlarmBehaviour(reader, 5);
    EXPECT_EQ(reader.ReadInteger(), 77);
}

TEST_F(NodeStreamTest, RecordsThatNameNoKnownClassFail)
{
    QByteArray badBehaviour;
    {
        TWriter writer(badBehaviour);
        writer.WriteInteger(1);
        writer.WriteIdent("TSomethingElse");
    }
    TReader reader(badBehaviour);
    TTestMapNode node("x");
    EXPECT_THROW(node.ReadFromStream(reader, kCurrentVersion), EReadError);

    // A Pontal record without the Pontal library is no device node.
    QByteArray pontal;
    {
        TWriter writer(pontal);
        writer.WriteIdent("TPontalNode");
        writer.WriteString("P");
    }
    EXPECT_THROW(ReadTree(pontal, kCurrentVersion), EStreamError);
    // An empty reader replaces the registered one, so the ident of a device node is refused as
    // well.
    RegisterDeviceNodeReader({});
    QByteArray device;
    {
        TWriter writer(device);
        writer.WriteIdent("TRpsNode");
    }
    EXPECT_THROW(ReadTree(device, kCurrentVersion), EStreamError);
}

TEST_F(NodeStreamTest, TreesNestedDeeperThanAThousandLevelsAreRefused)
{
    // Both sides of the limit are tried: 1000 levels must still load and 1001 must fail. All maps
    // are opened before the first is closed, so they nest instead of standing side by side.
    for (int levels : {1000, 1001}) {
        QByteArray data;
        TWriter writer(data);
        TOldMapWriter maps(writer, kCurrentVersion);
        for (int i = 0; i < levels; ++i)
            maps.Begin("Map", i);
        for (int i = 0; i < levels; ++i)
            maps.End();
        if (levels == 1000)
            EXPECT_NO_THROW(ReadTree(data, kCurrentVersion));
        else
            EXPECT_THROW(ReadTree(data, kCurrentVersion), EReadError);
    }
}

// Version 3: Map Level 1 > North > Site 4 (RPS 105, unlisted), Site 5 (RPS 106, listed as "Kept").
class OldDeviceNodeTest : public NodeStreamTest {
protected:
    // Version 3 stores neither ids nor behaviours, so the zeros passed to Begin are not written
    // and the nodes get fresh ids from 41. The second RPS id can be replaced to make the read
    // fail.
    QByteArray OldFile(const QString& secondId = "106")
    {
        QByteArray data;
        TWriter writer(data);
        TOldMapWriter old(writer, 3);
        old.Begin("Map Level 1", 0);
        old.Begin("North", 0);
        old.OldDevice("Site 4", "105");
        old.OldDevice("Site 5", secondId);
        old.End();
        old.End();
        return data;
    }
};

TEST_F(OldDeviceNodeTest, UnlistedDevicesAreAddedToTheSavedRpsList)
{
    TRps& kept = GetRpsList().AddRps(NewRps(106, TMonitorType::Fyrna));
    kept.Name = "Kept";
    std::unique_ptr<TNode> root = ReadTree(OldFile(), 3);
    EXPECT_EQ(Dump(*root), (QStringList{"\\Map Level 1 #41 image 13 default.wav", "\\Map Level 1\\North #42 image 0 inherits",
                                        "\\Map Level 1\\North\\Site 4 #43 image 2 inherits",
                                        "\\Map Level 1\\North\\Site 5 #44 image 2 inherits"}));
    const TNode& north = *root->GetChild(0);
    EXPECT_EQ(static_cast<const TTestDeviceNode*>(north.GetChild(1))->Rps, &kept);
    EXPECT_EQ(kept.Name, "Kept");

    const TRps* added = GetRpsList().FindRps(105);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(static_cast<const TTestDeviceNode*>(north.GetChild(0))->Rps, added);
    EXPECT_EQ(added->Identity->MonitorType, TMonitorType::Fyrna);

    // The list file holds the added device.
    root.reset();
    ResetRpsList();
    GetRpsList().LoadFromFile();
    ASSERT_TRUE(GetRpsList().LoadWasClean());
    const TRps* saved = GetRpsList().FindRps(105);
    ASSERT_NE(saved, nullptr);
    // The new device is named after its node, and its location is the path of the map that holds
    // the node.
    EXPECT_EQ(saved->Name, "Site 4");
    EXPECT_EQ(saved->Location, "\\Map Level 1\\North");
    EXPECT_EQ(saved->Identity->MonitorType, TMonitorType::Fyrna);
    EXPECT_TRUE(Messages.Entries.empty());
}

TEST_F(OldDeviceNodeTest, ADeviceOfAnotherModelOrABadIdFailsTheRead)
{
    GetRpsList().AddRps(NewRps(106, TMonitorType::Abrin));
    // RPS 106 is listed here as another model than the Fyrna that old device records stand for, so
    // the node cannot be tied to it.
    EXPECT_THROW(ReadTree(OldFile(), 3), ENodeListRpsListMismatch);
    // The id is text in the file; "1x" is not a number and fails as a read error instead.
    EXPECT_THROW(ReadTree(OldFile("1x"), 3), EReadError);
}

}  // namespace
}  // namespace ovd
