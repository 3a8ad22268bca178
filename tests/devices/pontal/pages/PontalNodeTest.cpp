// The Pontal node on the node tree: its device and members, its group nodes following the groups
// with their hot spots placed down the grid, renames reaching every Pontal, the node file read back
// and repaired, and its page with the Pontal's rules, drawn where OVD_RENDER_DIR asks.

#include "devices/pontal/pages/PontalGroupPageFixture.h"

#include "app/browser/ViewServices.h"
#include "core/IntList.h"
#include "core/UserMessages.h"
#include "devices/pontal/pages/PontalFrm.h"
#include "devices/pontal/pages/PontalHotSpotPlacement.h"
#include "devices/pontal/pages/PontalNode.h"

#include <QDir>

namespace ovd::test {
namespace {

// Checks a Pontal's group nodes in two ways: PlaceNewHotSpots is called directly with plain
// points, and whole node trees are built on the fixture's Root. The tree tests share one path:
// AddPontal makes the node and its device, AddMember hangs a member with channels under it, and
// then a channel's group, a caption or the node file is changed and the children, hot spots and
// page are read again. Changes to a channel's group are followed by Config2Changed before anything
// is checked. Node list, RPS list, group names and message sink are reached through global
// functions, so what one Pontal does can be seen from another.
class TRecordingMessages : public IUserMessageSink {
public:
    // Installing the sink happens while FPrevious is initialised. Texts is declared earlier and so
    // already exists if a message arrives at once.
    TRecordingMessages() : FPrevious(SetUserMessageSink(this)) {}
    // The earlier sink is put back before Texts is destroyed. Nested recorders must end in reverse
    // order, or a dead one would be reinstalled.
    ~TRecordingMessages() override { SetUserMessageSink(FPrevious); }
    void ShowNonModalMessage(const QString& text, const QString&, TUserMessageKind) override { Texts << text; }
    void ShowModalMessage(const QString& text, TUserMessageKind) override { Texts << text; }
    QStringList Texts;

private:
    IUserMessageSink* FPrevious;
};

// Appends the given number of unplaced entries behind the fixed positions, runs the placement and
// returns just the new points, in the order they were added.
QList<QPoint> Placed(int unplaced, std::vector<QPoint> positions = {}, const std::vector<QPoint>& labels = {})
{
    std::vector<int> groups;
    for (int i = 0; i < unplaced; ++i) {
        // The index is taken before the push, so it names the entry about to be added: with one
        // fixed position the first new group is 1.
        groups.push_back(static_cast<int>(positions.size()));
        positions.push_back(kUnplacedHotSpot);
    }
    // The random source is replaced by one that returns the highest value below its bound, which
    // makes the left-edge height repeatable.
    PlaceNewHotSpots(positions, groups, labels, [](int bound) { return bound - 1; });
    QList<QPoint> placed;
    for (int group : groups)
        placed << positions[std::size_t(group)];
    return placed;
}

TEST(PontalHotSpotPlacement, DownTheColumnsClearOfOthersThenAlongTheLeftEdge)
{
    // Rows are 60 apart from 940 down to 100, which is fifteen to a column, so the sixteenth point
    // opens the next column at 280.
    const QList<QPoint> sixteen = Placed(16);
    EXPECT_EQ(sixteen.mid(0, 8), (QList<QPoint>{{60, 940}, {60, 880}, {60, 820}, {60, 760}, {60, 700}, {60, 640},
                                                 {60, 580}, {60, 520}}));
    EXPECT_EQ(sixteen[14], QPoint(60, 100));
    EXPECT_EQ(sixteen[15], QPoint(280, 940));
    // A hot spot and a label already there are kept clear of.
    EXPECT_EQ(Placed(1, {{100, 950}}, {{0, 890}}), (QList<QPoint>{{60, 820}}));
    // Five columns of fifteen fill the grid; the next goes to the left edge at a random height.
    const QList<QPoint> full = Placed(76);
    EXPECT_EQ(full[74], QPoint(940, 100));
    EXPECT_EQ(full[75], QPoint(20, 959));
}

class PontalNodeTest : public PontalPagesFixture {
protected:
    // PontalPage was handed a node, the Timers factory and the address of Browser, so it is
    // destroyed before the base fixture takes its own state down.
    void TearDown() override
    {
        Page.reset();
        PontalPage.reset();
        PontalPagesFixture::TearDown();
    }
    TPontalNode& AddPontal()
    {
        TMapHotSpotDef* def = Root->AddNewNode(*FindNodeClass(kPontalNodeIdent), &Browser.Items);
        // The cast is to a reference, so a node of another class throws and fails the test instead
        // of giving a null pointer.
        return dynamic_cast<TPontalNode&>(*def->Node);
    }
    // A Kemba placed under the Pontal with one channel in each group, polled once.
    TFakeMember& AddMember(TPontalNode& pontal, std::initializer_list<int> groups)
    {
        TMapHotSpotDef* def = pontal.AddNewNode(*FindNodeClass(TKembaNode::ClassName()), &Browser.Items);
        auto& member = dynamic_cast<TFakeMember&>(const_cast<TRps&>(*def->Node->GetNodeRps()));
        // Channel numbers start at 1 and follow the order of the list, while member.Channels is
        // indexed from 0: with {5, 1}, Channels[1] is the channel in group 1.
        int number = 0;
        for (int group : groups)
            member.AddChannel(*Spec, 6, ++number, group);
        member.Register();
        return member;
    }
    static QStringList Children(const TNode& node)
    {
        QStringList captions;
        for (int i = 0; i < node.GetChildCount(); ++i)
            captions << node.GetChild(i)->Caption;
        return captions;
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
    // The edit mode is set before the page exists, so the page meets it already in place. The
    // returned reference lasts until PontalPage is reset or another page is opened.
    TPontalForm& OpenPontalPage(TPontalNode& node, bool editMode)
    {
        Browser.Editing = editMode;
        PontalPage = std::make_unique<TPontalForm>(nullptr, node, nullptr, Timers.Factory());
        PontalPage->CreateStep();
        PontalPage->resize(QSize(640, 480));
        PontalPage->SetBrowser(&Browser);
        PontalPage->show();
        PontalPage->Layout();
        return *PontalPage;
    }

    std::unique_ptr<TPontalForm> PontalPage;
};

TEST_F(PontalNodeTest, PlacedOnAMapItMakesItsDeviceTakesMembersAfterItsGroupsAndFollowsTheGroups)
{
    TPontalNode& pontal = AddPontal();
    TPontalRps* device = pontal.GetPontal();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name, pontal.Caption);
    EXPECT_EQ(device->Location, Root->GetPath());

    TFakeMember& member = AddMember(pontal, {5, 1});
    EXPECT_TRUE(device->IsMember(member));
    // Two group nodes come first, so the member is child 2. Its caption is kept because its index
    // drops to 1 once a group goes.
    const QString memberCaption = pontal.GetChild(2)->Caption;
    EXPECT_EQ(Children(pontal), (QStringList{"General", "User Specified Group 5", memberCaption}));
    EXPECT_EQ(pontal.FindMapHotSpotDef("General")->X, 60);
    EXPECT_EQ(pontal.FindMapHotSpotDef("General")->Y, 940);
    EXPECT_EQ(pontal.FindMapHotSpotDef("User Specified Group 5")->Y, 880);
    EXPECT_EQ(Ids(pontal), (QList<int>{device->RpsId, -256, member.RpsId}));
    // A group node gives the device's id followed by its group number negated, so group 5 appears
    // as -5.
    EXPECT_EQ(Ids(*pontal.GetGroupNode(1)), (QList<int>{device->RpsId, -5}));
    TBrowserModelServices& services = BrowserModelServices();
    EXPECT_EQ(services.PontalOfNode(*pontal.GetGroupNode(1)), device);
    EXPECT_EQ(services.GroupNumberOfNode(*pontal.GetGroupNode(1)), 5);
    EXPECT_EQ(services.GroupNumberOfNode(pontal), -1);

    // Devices go after the groups; group nodes stay among the groups; no maps or Pontals inside.
    TNode& other = *AddDevice(500, 500).Node;
    // The number is the position asked for among General (0), group 5 (1) and the member (2). A
    // device at 1 would split the groups, while 2 is just behind them and 3 is the end.
    EXPECT_FALSE(pontal.CanAcceptChild(other, 1));
    EXPECT_TRUE(pontal.CanAcceptChild(other, 2));
    EXPECT_TRUE(pontal.CanAcceptChild(other, 3));
    EXPECT_TRUE(pontal.CanAcceptChild(*pontal.GetGroupNode(0), 2));
    EXPECT_FALSE(pontal.CanAcceptChild(*pontal.GetGroupNode(0), 3));
    EXPECT_FALSE(pontal.CanAcceptChild(AddPontal(), 3));
    EXPECT_FALSE(pontal.CanAcceptChild(*Root, 3));

    // Group 1 loses its only channel: its node and hot spot go.
    TFakeMember::SetGroup(*member.Channels[1], 5);
    member.Config2Changed();
    EXPECT_EQ(Children(pontal), (QStringList{"User Specified Group 5", memberCaption}));
    EXPECT_EQ(pontal.FindMapHotSpotDef("General"), nullptr);

    // Deleting the member's node ends its membership.
    pontal.DeleteChildNode(*pontal.GetChild(1));
    EXPECT_EQ(device->GetMemberCount(), 0);
}

TEST_F(PontalNodeTest, AUserGroupsNewNameReachesEveryPontalAndTheListAndTheDefaultsStay)
{
    TPontalNode& first = AddPontal();
    TPontalNode& second = AddPontal();
    AddMember(first, {1, 5});
    AddMember(second, {5});
    // GetGroupNode takes a position, not a group number: group 5 is at 1 in the first Pontal, but
    // at 0 in the second, which has no group 1.
    TPontalChildNode& groupOne = *first.GetGroupNode(0);
    TPontalChildNode& groupFive = *first.GetGroupNode(1);
    EXPECT_FALSE(groupOne.CanRename());
    EXPECT_TRUE(groupFive.CanRename());
    EXPECT_FALSE(groupFive.CanDelete());
    QString error;
    // General is already the name of group 1, so it is refused and the reason is put in error.
    EXPECT_FALSE(groupFive.ValidateCaption(QStringLiteral("General"), error));
    EXPECT_FALSE(error.isEmpty());

    groupFive.SetCaption(QStringLiteral("Batteries"));
    EXPECT_EQ(GetGroupNameList().GetGroupName(5), QStringLiteral("Batteries"));
    TPontalChildNode& elsewhere = *second.GetGroupNode(0);
    EXPECT_EQ(elsewhere.Caption, QStringLiteral("Batteries"));
    EXPECT_EQ(elsewhere.GetDisplayCaption(), QStringLiteral("Batteries"));
    // Hot spots are looked up by caption, so the rename has to reach the other Pontal's hot spot
    // as well as its node.
    EXPECT_NE(second.FindMapHotSpotDef(QStringLiteral("Batteries")), nullptr);

    std::unique_ptr<TCopiedNodeContainer> copy = groupFive.CreateCopy();
    EXPECT_EQ(copy->Kind, cnkPontalGroupNode);
    EXPECT_EQ(copy->ClassName, kPontalChildNodeIdent);
}

TEST_F(PontalNodeTest, TheNodeFileReadsBackAndRepairsAMissingDeviceAndAMissingGroupHotSpot)
{
    TPontalNode& pontal = AddPontal();
    // Both ids are kept as plain numbers, because the objects are looked up afresh after the node
    // list is released and read again.
    const int pontalId = pontal.GetPontal()->RpsId;
    TFakeMember& member = AddMember(pontal, {3, 4});
    const int memberId = member.RpsId;
    // The hot spot is removed before saving, so the file itself lacks it and the repair has to
    // happen on reading.
    pontal.DeleteHotSpotDef(QStringLiteral("User Specified Group 4"));
    ASSERT_TRUE(GetNodeList().SaveToFile());
    ReleaseNodeList();
    // The RPS list lost the Pontal: the node brings it back with its identity.
    GetRpsList().DeleteRps(pontalId);

    // The recorder must be in place before GetNodeList reads the file, since the repair reports
    // during that read.
    TRecordingMessages messages;
    GetNodeList();
    auto* read = dynamic_cast<TPontalNode*>(GetNodeList().GetRoot()->FindChild(QStringLiteral("Pontal Hotspot1")));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetPontal(), nullptr);
    EXPECT_EQ(read->GetPontal()->RpsId, pontalId);
    EXPECT_TRUE(read->GetPontal()->IsMember(*GetRpsList().FindRps(memberId)));
    EXPECT_EQ(read->GetGroupNodeCount(), 2);
    ASSERT_NE(read->FindMapHotSpotDef(QStringLiteral("User Specified Group 4")), nullptr);
    // The whole list is compared, so the hot spot's repair must report exactly once and the return
    // of the device must add no message.
    EXPECT_EQ(messages.Texts,
              (QStringList{"The hotspot for 'User Specified Group 4' on the 'Pontal Hotspot1' page has been recreated with default settings "
                           "due to an internal error. If this problem persists please contact your Velmark representative."}));
}

TEST_F(PontalNodeTest, ThePagePlacesDevicesAndLabelsOnlyAndShowsGroupsAsTheyCome)
{
    SetBackground();
    TPontalNode& pontal = AddPontal();
    TFakeMember& first = AddMember(pontal, {2, 3, 4, 5, 6, 7});
    AddMember(pontal, {8, 9, 10, 11, 12, 13});
    // Groups 2 to 13 take children 0 to 11, which leaves 12 and 13 for the two members. Together
    // they make the 14 hot spots counted below.
    pontal.FindMapHotSpotDef(pontal.GetChild(12)->Caption)->X = 700;
    pontal.FindMapHotSpotDef(pontal.GetChild(13)->Caption)->X = 850;
    pontal.Background = Root->Background;
    TPontalForm& page = OpenPontalPage(pontal, true);
    EXPECT_EQ(page.HotSpots().size(), 14U);
    if (const QString dir = qEnvironmentVariable("OVD_RENDER_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(page.grab().save(dir + QStringLiteral("/pontal-page.png")));
    }

    Browser.Tool = {TMapTool::mtNode, FindNodeClass(TKembaNode::ClassName())};
    EXPECT_TRUE(page.IsPlacingNewItem());
    // The same two node classes that CanAcceptChild turns away are refused here already at the
    // tool, before anything is placed.
    for (const QString& refused : {kMapNodeIdent, kPontalNodeIdent}) {
        Browser.Tool = {TMapTool::mtNode, FindNodeClass(refused)};
        EXPECT_FALSE(page.IsPlacingNewItem());
    }
    Browser.Tool = {TMapTool::mtLabel, nullptr};
    EXPECT_TRUE(page.IsPlacingNewItem());
    GetCopyNodeBuffer().SetContent(std::make_unique<TCopiedNodeContainer>(cnkMapNode));
    EXPECT_FALSE(page.CanPaste());
    GetCopyNodeBuffer().SetContent(std::make_unique<TCopiedNodeContainer>(cnkDeviceNode));
    EXPECT_TRUE(page.CanPaste());

    // A group that comes shows on the page at once; one that goes leaves it.
    first.AddChannel(*Spec, 6, 7, 14);
    first.Config2Changed();
    EXPECT_EQ(page.HotSpots().size(), 15U);
    // Channels[0] was the only channel in group 2, so moving it to group 3 empties group 2 and the
    // count falls back to 14.
    TFakeMember::SetGroup(*first.Channels[0], 3);
    first.Config2Changed();
    EXPECT_EQ(page.HotSpots().size(), 14U);
}

}  // namespace
}  // namespace ovd::test
