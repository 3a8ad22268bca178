/*
 * Exercises the behaviour of single nodes and of their parent and child links: captions, paths,
 * translation, images, alarm state, inherited alarm behaviour, moving and pasting. The fixture
 * builds one small tree over one device in the RPS list, and a recording node tree collects the
 * change notifications the nodes send. Translation is off until a test calls Translate, which
 * installs the German dictionary globally. The dictionary and the purge state source are global,
 * so TearDown clears both before the fixture's members go.
 */
#include "TestModels.h"
#include "TestNodes.h"

#include "core/Translations.h"

#include <QHash>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using namespace test;

class TGermanDictionary : public ITextDictionary {
public:
    bool GetActive() const override { return true; }
    // A text without an entry comes back unchanged, so names such as North pass through
    // translation as they are.
    QString Translate(const QString& s) const override { return Words.value(s, s); }
    QHash<QString, QString> Words{
        {"Map Level 1", "Ebene 1"}, {"Map", "Karte"},     {"Alarms", "Alarme"},
        {"Top", "Oben"},            {"RPS", "Anlage"},    {"Copy of ", "Kopie von "},
        {"Copy %d of ", "Kopie %d von "},
    };
};

// Map Level 1 (own behaviour) > North (map) > Site 4 (device) > Alarms (page); Map Level 1 > Map 2.
class NodeTest : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        RegisterTestNodeClasses();
        Root = std::make_unique<TTestMapNode>("Map Level 1");
        Root->AlarmBehaviour = std::make_unique<TTestBehaviour>("root.wav");
        North = &Root->Add(std::make_unique<TTestMapNode>("North"));
        // The device has to be in the list before the node that refers to it is made.
        Rps = &GetRpsList().AddRps(NewRps(101));
        Site = &North->Add(std::make_unique<TTestDeviceNode>("Site 4", *Rps));
        // The page is handed over to Site, so the pointer to it is fetched back from the tree.
        Site->AddChild(std::make_unique<TTestPageNode>("Alarms"));
        Page = Site->GetChild(0);
        Map2 = &Root->Add(std::make_unique<TTestMapNode>("Map 2"));
        Tree.Root = Root.get();
    }
    void TearDown() override
    {
        // Drops the pointer to German, a member of this fixture, before that member is destroyed.
        SetMainWindowDictionary(nullptr);
        // The purge test installs a lambda that refers to a local variable, gone by now, so the
        // source must not be called again.
        SetPurgeStateSource({});
        // The tree holds a reference to the device in the RPS list, so it is destroyed before the
        // base class tears down the framework.
        Root.reset();
        UnregisterTestNodeClasses();
        FrameworkFixture::TearDown();
    }
    void Translate() { SetMainWindowDictionary(&German); }

    TGermanDictionary German;
    TRecordingNodeTree Tree;
    std::unique_ptr<TTestMapNode> Root;
    // These are borrowed pointers: Root owns the nodes and the RPS list owns the device. They
    // dangle once Root is reset.
    TTestMapNode* North = nullptr;
    TRps* Rps = nullptr;
    TTestDeviceNode* Site = nullptr;
    TNode* Page = nullptr;
    TTestMapNode* Map2 = nullptr;
};

TEST_F(NodeTest, PathsUseRawCaptionsAndDisplayPathsTranslateDefaultWordsAndFixedCaptions)
{
    Translate();
    EXPECT_EQ(Site->GetPath(), "\\Map Level 1\\North\\Site 4");
    EXPECT_EQ(Page->GetPath(), "\\Map Level 1\\North\\Site 4\\Alarms");
    // Map Level 1 and Alarms are replaced, while North and Site 4 stay because they are names
    // given by a user or have no entry.
    EXPECT_EQ(Page->GetDisplayPath(), "\\Ebene 1\\North\\Site 4\\Alarme");
    EXPECT_EQ(Map2->GetDisplayCaption(), "Karte 2");
    EXPECT_EQ(Map2->GetDisplayPath(), "\\Ebene 1\\Karte 2");
    // Only the first occurrence of the default word is translated.
    Map2->Caption = "Map of Map";
    EXPECT_EQ(Map2->GetDisplayCaption(), "Karte of Map");

    // The root is translated only under its default name, even when the dictionary knows another.
    Root->Caption = "Top";
    EXPECT_EQ(Root->GetDisplayCaption(), "Top");
    // The trailing blank makes it a different name, so the comparison with the default name is
    // exact.
    Root->Caption = "Map Level 1 ";
    EXPECT_EQ(Root->GetDisplayCaption(), "Map Level 1 ");
}

TEST_F(NodeTest, FindChildByCaptionOrDisplayCaption)
{
    Translate();
    EXPECT_EQ(Root->FindChild("Map 2"), Map2);
    // A display caption matches only when the second argument asks for it. The search is also case
    // sensitive, as "north" shows.
    EXPECT_EQ(Root->FindChild("Karte 2"), nullptr);
    EXPECT_EQ(Root->FindChild("Karte 2", true), Map2);
    EXPECT_EQ(Root->FindChild("north"), nullptr);
    EXPECT_FALSE(Root->IsChildNameFree("North"));
    EXPECT_TRUE(Root->IsChildNameFree("north"));
    EXPECT_TRUE(Page->IsChildNameFree("Anything"));
}

TEST_F(NodeTest, ImageIndexByBehaviourPollingRatesAndKind)
{
    // Kind is the image a node starts with. For kinds 2 and 3, own rates without an own behaviour
    // give 17, but with both they part into 18 and 16. An own behaviour alone turns 2 into 15 and
    // 0 into 13, while kinds 4 and 9 keep their image.
    struct TCase {
        std::uint8_t Kind;
        bool OwnBehaviour;
        bool OwnRates;
        int Image;
    } cases[] = {
        {2, true, true, 18}, {2, false, true, 17}, {2, true, false, 15}, {2, false, false, 2},
        // Own rates show only on the device kind when the node also has its own behaviour.
        {3, true, true, 16}, {3, false, true, 17},
        {0, true, false, 13}, {0, false, false, 0}, {4, true, false, 4}, {9, true, false, 9},
    };
    for (const TCase& c : cases) {
        Site->ImageKind = c.Kind;
        Site->AlarmBehaviour = c.OwnBehaviour ? std::make_unique<TTestBehaviour>() : nullptr;
        // The first value is the reverse of own rates: true means that the device does not use its
        // own. The negation keeps the table readable.
        Rps->PollingRates.SetProperties({!c.OwnRates, true, 600, 60});
        EXPECT_EQ(Site->HasOwnPollingRates(), c.OwnRates);
        EXPECT_EQ(Site->GetImageIndex(), c.Image) << "kind " << int(c.Kind) << " own behaviour " << c.OwnBehaviour
                                                  << " own rates " << c.OwnRates;
    }
    EXPECT_FALSE(North->HasOwnPollingRates());
    EXPECT_EQ(North->GetOverlayIndex(), -1);
}

TEST_F(NodeTest, OnlyNodesBelowTheRootCanBeDeletedAndNeverDuringALogPurge)
{
    int state = psIdle;
    // The lambda captures by reference, so changing state in the loop is enough for the next
    // CanDelete to see it.
    SetPurgeStateSource([&state] { return state; });
    for (int s : {psIdle, psManualPurge, psAutomaticPurge, psDeletingDevice}) {
        state = s;
        // A running device deletion does not block, unlike the two purges, whereas the root is
        // refused in all four states.
        EXPECT_EQ(Site->CanDelete(), s == psIdle || s == psDeletingDevice) << "purge state " << s;
        EXPECT_FALSE(Root->CanDelete()) << "purge state " << s;
    }
}

// Counts how often an update reaches the node, which shows whether a child passed its change on.
class TCountingMapNode : public TTestMapNode {
public:
    using TTestMapNode::TTestMapNode;
    void UpdateAlarmState() override
    {
        ++Updates;
        TTestMapNode::UpdateAlarmState();
    }
    int Updates = 0;
};

TEST_F(NodeTest, AlarmStateClimbsToTheRootOnlyWhenTheHighestStateChanges)
{
    auto root = std::make_unique<TCountingMapNode>("Map Level 1");
    auto& map = root->Add(std::make_unique<TTestMapNode>("North"));
    auto& a = map.Add(std::make_unique<TTestDeviceNode>("A", *Rps));
    auto& b = map.Add(std::make_unique<TTestDeviceNode>("B", *Rps));

    // As a signed byte 200 would be -56 and lose against 0.
    a.AlarmState = 200;  // compared as unsigned bytes
    map.UpdateAlarmState();
    EXPECT_EQ(map.AlarmState, 200);
    EXPECT_EQ(root->AlarmState, 200);
    EXPECT_EQ(root->Updates, 1);

    // The highest state under the map is still 200, so the map has nothing to pass on and the
    // root's count stays at 1.
    b.AlarmState = 3;
    map.UpdateAlarmState();
    EXPECT_EQ(root->Updates, 1);

    // The state is worked out anew from the children and can fall: with A at 0, B's 3 is the
    // highest, and this change climbs again.
    a.AlarmState = 0;
    map.UpdateAlarmState();
    EXPECT_EQ(map.AlarmState, 3);
    EXPECT_EQ(root->AlarmState, 3);
    EXPECT_EQ(root->Updates, 2);
}

TEST_F(NodeTest, SetCaptionRenamesTheHotSpotAndTellsTheNodeList)
{
    Translate();
    North->SetCaption("Nord");
    EXPECT_EQ(North->Caption, "Nord");
    // The hot spot belongs to the parent map and is found by caption, so it has to be renamed
    // together with the node or the lookup by the new name fails.
    EXPECT_EQ(Root->FindHotSpotDef("North"), nullptr);
    ASSERT_NE(Root->FindHotSpotDef("Nord"), nullptr);
    EXPECT_EQ(Tree.Changed, std::vector<TNode*>{North});

    // The same caption, or the same display caption, changes nothing.
    North->SetCaption("Nord");
    // Karte 2 is what the user already sees for Map 2. Storing it would replace the translatable
    // default word by fixed German text.
    Map2->SetCaption("Karte 2");
    EXPECT_EQ(Map2->Caption, "Map 2");
    EXPECT_EQ(Tree.Changed.size(), 1u);

    // A page has no hot spot on its device node; the rename still goes to the list.
    Page->SetCaption("Events");
    EXPECT_EQ(Tree.Changed.size(), 2u);
}

TEST_F(NodeTest, ValidateCaption)
{
    auto& hidden = *North;  // a child of North without a hot spot
    hidden.AddChild(std::make_unique<TTestMapNode>("Hidden"));
    // A node's own caption is no clash with itself, and 255 characters is the longest allowed.
    // Hidden has no hot spot, so the check of the level misses it and the check of the whole path
    // reports it. The root has no siblings, so North is free for it, but the length limit still
    // applies.
    struct TCase {
        const TNode* Node;
        QString Name;
        bool Valid;
        QString Error;
    } cases[] = {
        {Map2, "Map 2", true, ""},
        {Map2, "", false, "The name cannot be empty."},
        {Map2, QString(255, 'x'), true, ""},
        {Map2, QString(256, 'x'), false, "The name cannot be longer than 255 characters."},
        {Map2, "North", false, "The name 'North' is already being used on this level."},
        {Site, "Hidden", false, "The path '\\Map Level 1\\North\\Hidden' is already being used."},
        // The node list skips parts that match nothing and finds North: no clash.
        {Site, "Elsewhere", true, ""},
        {Root.get(), "North", true, ""},
        {Root.get(), QString(256, 'x'), false, "The name cannot be longer than 255 characters."},
    };
    for (const TCase& c : cases) {
        QString error;
        EXPECT_EQ(c.Node->ValidateCaption(c.Name, error), c.Valid) << c.Name.left(20).toStdString();
        // A valid name leaves the error text empty.
        EXPECT_EQ(error, c.Error);
    }
}

TEST_F(NodeTest, UniqueChildNamesCountTheCopies)
{
    North->AddChild(std::make_unique<TTestMapNode>("Site"));
    EXPECT_EQ(North->GetUniqueChildName("Depot"), "Depot");
    // The first copy carries no number; counting starts at 2 with the next one and goes on until a
    // name is free.
    EXPECT_EQ(North->GetUniqueChildName("Site"), "Copy of Site");
    North->AddChild(std::make_unique<TTestMapNode>("Copy of Site"));
    EXPECT_EQ(North->GetUniqueChildName("Site"), "Copy 2 of Site");
    North->AddChild(std::make_unique<TTestMapNode>("Copy 2 of Site"));
    EXPECT_EQ(North->GetUniqueChildName("Site"), "Copy 3 of Site");

    Translate();
    // Copies are looked up under the names of the current language, so the English copies do not
    // count and the German series starts from its first name.
    EXPECT_EQ(North->GetUniqueChildName("Site"), "Kopie von Site");
    North->AddChild(std::make_unique<TTestMapNode>("Kopie von Site"));
    EXPECT_EQ(North->GetUniqueChildName("Site"), "Kopie 2 von Site");
}

TEST_F(NodeTest, BehaviourIsTheNodesOwnOrTheNearestAncestors)
{
    EXPECT_EQ(SoundOf(Page->GetEffectiveAlarmBehaviour()), "root.wav");
    EXPECT_EQ(Page->GetAlarmBehaviourOwnerCaption(), "Map Level 1");
    // The root has no parent to ask, so it names itself.
    EXPECT_EQ(Root->GetAlarmBehaviourOwnerCaption(), "Map Level 1");

    North->AlarmBehaviour = std::make_unique<TTestBehaviour>("north.wav");
    EXPECT_EQ(SoundOf(Page->GetEffectiveAlarmBehaviour()), "north.wav");
    EXPECT_EQ(Page->GetAlarmBehaviourOwnerCaption(), "North");
    // The owner caption starts at the parent, even for a node with its own.
    EXPECT_EQ(North->GetAlarmBehaviourOwnerCaption(), "Map Level 1");

    auto props = Site->GetAlarmBehaviourProperties();
    EXPECT_FALSE(props->OwnBehaviour);
    EXPECT_EQ(props->OwnerCaption, "North");
    EXPECT_EQ(SoundOf(props->Behaviour.get()), "north.wav");
    // The properties hold a copy, so a dialog can change them without touching the behaviour of
    // the owner.
    EXPECT_NE(props->Behaviour.get(), North->AlarmBehaviour.get());
    props = North->GetAlarmBehaviourProperties();
    EXPECT_TRUE(props->OwnBehaviour);
    // For a node with its own behaviour the properties name the node itself, unlike the owner
    // caption above, which starts at the parent.
    EXPECT_EQ(props->OwnerCaption, "North");

    // The page keeps a copy of what it is given.
    static_cast<TTestBehaviour&>(*props->Behaviour).Sound = "page.wav";
    Page->SetAlarmBehaviourProperties(*props);
    // The properties are destroyed before the check, which proves that the page does not share
    // their behaviour object.
    props.reset();
    EXPECT_EQ(SoundOf(Page->AlarmBehaviour.get()), "page.wav");
    EXPECT_TRUE(Tree.ImageChanged.empty());

    // Site now holds its own copy of what it inherited, so it keeps north.wav after North gives up
    // its behaviour. Both steps report an image change, in that order; setting the page's
    // behaviour reported none.
    Site->CopyParentAlarmBehaviour();
    EXPECT_EQ(SoundOf(Site->AlarmBehaviour.get()), "north.wav");
    EXPECT_NE(Site->AlarmBehaviour.get(), North->AlarmBehaviour.get());
    North->RemoveOwnAlarmBehaviour();
    EXPECT_FALSE(North->HasOwnAlarmBehaviour());
    EXPECT_EQ(SoundOf(Site->GetEffectiveAlarmBehaviour()), "north.wav");
    EXPECT_EQ(Tree.ImageChanged, (std::vector<TNode*>{Site, North}));
}

TEST_F(NodeTest, DescendantBehavioursOfMapsGoThroughSubMapsButNotIntoDevices)
{
    // The root's own behaviour does not count: the question is about the nodes below it.
    EXPECT_FALSE(Root->HasDescendantWithOwnAlarmBehaviour());
    Site->AlarmBehaviour = std::make_unique<TTestBehaviour>("site.wav");
    Page->AlarmBehaviour = std::make_unique<TTestBehaviour>("page.wav");
    EXPECT_TRUE(Root->HasDescendantWithOwnAlarmBehaviour());
    EXPECT_TRUE(North->HasDescendantWithOwnAlarmBehaviour());
    EXPECT_FALSE(Map2->HasDescendantWithOwnAlarmBehaviour());
    // Only map nodes answer.
    EXPECT_FALSE(Site->HasDescendantWithOwnAlarmBehaviour());

    // Called on a device node this does nothing, so the page keeps its behaviour.
    Site->RemoveDescendantAlarmBehaviours();
    EXPECT_TRUE(Page->HasOwnAlarmBehaviour());
    Root->RemoveDescendantAlarmBehaviours();
    EXPECT_FALSE(Site->HasOwnAlarmBehaviour());
    EXPECT_TRUE(Page->HasOwnAlarmBehaviour());
    EXPECT_TRUE(Root->HasOwnAlarmBehaviour());
    // Only nodes that lost a behaviour are reported. North was passed through but had none.
    EXPECT_EQ(Tree.ImageChanged, std::vector<TNode*>{Site});
}

TEST_F(NodeTest, ChildrenMoveWithTheirOwnership)
{
    std::unique_ptr<TNode> site = North->RemoveChild(*Site);
    ASSERT_EQ(site.get(), Site);
    EXPECT_EQ(North->GetChildCount(), 0);
    // Site is still alive here, held by the returned pointer. Since it is no longer a child, a
    // second removal gives null.
    EXPECT_EQ(North->RemoveChild(*Site), nullptr);
    // Position 1 puts Site between North and Map 2. Its path follows from the new parent, and so
    // does that of the page below it.
    Root->AddChild(std::move(site), 1);
    EXPECT_EQ(Root->GetChild(1), Site);
    EXPECT_EQ(Site->GetParent(), Root.get());
    EXPECT_EQ(Page->GetPath(), "\\Map Level 1\\Site 4\\Alarms");
    // A position past the end appends: after North, Site 4 and Map 2 the new node is number 3.
    Root->AddChild(std::make_unique<TTestMapNode>("Last"), 99);
    EXPECT_EQ(Root->GetChild(3)->Caption, "Last");
}

TEST_F(NodeTest, PasteMakesTheNodeOfTheCopiedKind)
{
    std::unique_ptr<TNode> pasted = North->PasteNode(TCopiedNodeContainer(cnkMapNode, "East"));
    ASSERT_NE(dynamic_cast<TTestMapNode*>(pasted.get()), nullptr);
    EXPECT_EQ(pasted->Caption, "East");
    // The new node already knows its parent although the caller still owns it.
    EXPECT_EQ(pasted->GetParent(), North);
    // A container that gives no map node, whether of the device kind or of an unknown kind, yields
    // null.
    EXPECT_EQ(North->PasteNode(TCopiedNodeContainer(cnkDeviceNode)), nullptr);
    EXPECT_EQ(North->PasteNode(TCopiedNodeContainer(7)), nullptr);
}

}  // namespace
}  // namespace ovd
