// The Gelvo, Hesta, Kemba and Jarol root nodes over a real RPS list and node list with the
// program's own device classes: each model's class, picture, caption and page tree, a device
// added from the map, the alarm indicator, the captions stored translated, and the page bases'
// binding to their device and their pre-check for control buttons.

#include "app/model/NodeTreeFixture.h"
#include "devices/ryndo/RyndoWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/Translations.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/RpsAlarmBehaviour.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "devices/ryndo/pages/RyndoFrm.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "mib/MibObject.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Every text in brackets, so that a caption stored translated shows it.
class TBracketDictionary : public ITextDictionary {
public:
    bool GetActive() const override { return true; }
    QString Translate(const QString& s) const override { return QLatin1Char('[') + s + QLatin1Char(']'); }
};

// Whether the test pages have edited settings.
bool TestPagesEdited = false;

// A page of each base with nothing of its own.
template <class TBase>
class TTestRyndoPage : public TBase {
public:
    using TBase::TBase;
    // Reads the file-level flag on each call, so a test can give a page pending edits without
    // typing into a control; TearDown puts the flag back to false for the next test.
    bool HasEditedConfigItems() const override { return TestPagesEdited; }

protected:
    void SetScrollPanel() override {}
    void UpdateDisplay() override {}
};

// Fixture for root nodes on a counting map. Devices live in the global RPS list, the nodes in
// Nodes, and TearDown empties both, so no test sees another's devices.
class RyndoNodeTest : public RyndoWorldOn<NodeTreeFixture> {
protected:
    void SetUp() override
    {
        RyndoWorldOn::SetUp();
        // The factory is global and its lambda captures this fixture, so the previous one is kept
        // and TearDown must put it back before the fixture is destroyed.
        FPrevious = SetMiniCoordinatorFactory([this](TRps&, const TPollingServices&) {
            return std::make_unique<TRecordingCoordinator>(CoordinatorLog);
        });
        RegisterRyndoNodes();
    }
    void TearDown() override
    {
        // A test's dictionary is a local of its body and is already destroyed when TearDown runs,
        // so the global pointer to it is dropped before anything else is torn down.
        SetMainWindowDictionary(nullptr);
        TestPagesEdited = false;
        // The nodes go before the RPS list is reset, because each root node still points at its
        // device through Rps.
        Nodes.clear();
        ResetRpsList();
        FreeGlobalAlarmList();
        RegisterRpsAlarmBehaviourClass({});
        SetMiniCoordinatorFactory(FPrevious);
        RyndoWorldOn::TearDown();
    }

    // A listed device of the model and its node under Map, made as the node file's reader makes it.
    TRyndoRootNode& MakeNode(TMonitorType model)
    {
        // The device enters the global list first, since the node is created around an existing
        // device; its identity carries the model that also picks the node class.
        TRps& rps = GetRpsList().AddNewRps(CreateRpsIdentity(model));
        std::unique_ptr<TRpsRootNode> node =
            TRpsRootNode::Create(*FindDeviceNodeClass(model), QStringLiteral("Plant"), rps, &Map);
        Nodes.emplace_back(dynamic_cast<TRyndoRootNode*>(node.release()));
        // The vector holds pointers, so this reference stays valid when later calls make Nodes
        // grow; tests rely on that when they keep several nodes at once.
        return *Nodes.back();
    }
    // The captions below node, a child of the line above marked by a leading dash, with images.
    static QStringList Tree(const TNode& node, const QString& indent = {})
    {
        // Walks depth first, so a node's children directly follow its own line. A child of a child
        // would start with "- - ", as every level adds one dash to the indent passed down.
        QStringList lines;
        for (int i = 0; i < node.GetChildCount(); ++i) {
            const TNode& child = *node.GetChild(i);
            // Takes the stored Caption and not GetDisplayCaption(), which is what lets the
            // translation test tell a caption stored translated from one translated for display.
            lines << QStringLiteral("%1%2 %3").arg(indent, child.Caption).arg(child.ImageKind);
            lines += Tree(child, indent + QStringLiteral("- "));
        }
        return lines;
    }

    // A test page of the base of node's family.
    static TRyndoForm* OpenTestPage(TRyndoRootNode& node, QWidget& panel)
    {
        // The family of the node, not its model, picks the base, so models that share a family get
        // the same page. The page is opened on the root node itself.
        switch (node.NodeKind().Family) {
        case TRyndoFamily::Gelvo:
            return CreatePage<TTestRyndoPage<TGelvoForm>>(nullptr, node, &panel);
        case TRyndoFamily::Hesta:
            return CreatePage<TTestRyndoPage<THestaForm>>(nullptr, node, &panel);
        case TRyndoFamily::Kemba:
            return CreatePage<TTestRyndoPage<TKembaForm>>(nullptr, node, &panel);
        case TRyndoFamily::Jarol:
            return CreatePage<TTestRyndoPage<TJarolForm>>(nullptr, node, &panel);
        }
        return nullptr;
    }

    QStringList CoordinatorLog;
    // Declared before Nodes, so it is destroyed after them; the nodes have the map as their
    // parent.
    TCountingMap Map{QStringLiteral("Floor")};
    std::vector<std::unique_ptr<TRyndoRootNode>> Nodes;

private:
    TMiniCoordinatorFactory FPrevious;
};

TEST_F(RyndoNodeTest, EachModelsNodeIsAddedFromTheMapWithItsDeviceAndPageTree)
{
    // Each entry is a caption followed by its image kind, in tree order. Order counts: here
    // Temperature Compensation precedes Fast Charge, while the other three families have them the
    // other way round.
    const QStringList gelvo = {"System Identification 12", "Rectifiers 11", "Batteries 11", "Control Processes 10",
                               "- Equalise 11", "- Temperature Compensation 11", "- Fast Charge 11",
                               "- Battery Current Limit 11", "- LVD1 11", "- LVD2 11", "- Battery Test 11",
                               "AC Metering 11", "Alarm Settings 11", "Log Management 11"};
    const QStringList hesta = {"System Identification 12", "Rectifiers 11", "Batteries 11", "Control Processes 10",
                               "- Equalise 11", "- Fast Charge 11", "- Temperature Compensation 11",
                               "- Battery Current Limit 11", "- LVD1 11", "- LVD2 11", "- Battery Test 11",
                               "AC Metering 11", "Log Management 11"};
    const QStringList kemba = {"System Identification 12", "Rectifiers 11", "Batteries 11", "- Midpoint Monitoring 11",
                               "Control Processes 10", "- Equalise 11", "- Fast Charge 11",
                               "- Temperature Compensation 11", "- Battery Current Limit 11", "- LVD 11",
                               "- Battery Test 11", "- Generator 11", "AC Metering 11", "Log Management 11"};
    const QStringList jarol = {"System Identification 12", "Rectifiers 11", "Batteries 11", "Control Processes 10",
                               "- Equalise 11", "- Fast Charge 11", "- Temperature Compensation 11",
                               "- Battery Current Limit 11", "- LVD1 11", "- LVD2 11",
                               "- Auxiliary Temperature Disconnect 11", "- Battery Test 11", "Log Management 11"};
    struct TCase {
        TMonitorType Model;
        const char* ClassName;
        const char* Bitmap;
        const char* Caption;
        // A reference to one of the lists above, which must therefore outlive the table; models of
        // one family share a list.
        const QStringList& Tree;
    };
    // Seven models over four trees. The caption of Eskel_00c is spelled with a dash, while its
    // class and bitmap names keep the underscore.
    const TCase cases[] = {
        {Gelvo, "TGelvoNode", "DEFAULTGelvoBITMAP", "Gelvo Hotspot", gelvo},
        {Dumar, "TDumarNode", "DEFAULTDumarBITMAP", "Dumar Hotspot", gelvo},
        {Eskel_00c, "TEskel_00cNode", "DEFAULTEskel_00cBITMAP", "Eskel-00c Hotspot", gelvo},
        {Hesta, "THestaNode", "DEFAULTHestaBITMAP", "Hesta Hotspot", hesta},
        {Eskel, "TEskelNode", "DEFAULTEskelBITMAP", "Eskel Hotspot", hesta},
        {Kemba, "TKembaNode", "DEFAULTKembaBITMAP", "Kemba Hotspot", kemba},
        {Jarol, "TJarolNode", "DEFAULTJarolBITMAP", "Jarol Hotspot", jarol},
    };
    TRecordingRpsTable table;
    for (const TCase& c : cases) {
        const std::string label = MonitorTypeName(c.Model).toStdString();
        const TDeviceNodeClass* nodeClass = FindDeviceNodeClass(c.Model);
        // An assertion that ends the whole test, because the class is dereferenced in the lines
        // that follow.
        ASSERT_TRUE(nodeClass) << label;
        EXPECT_EQ(nodeClass->ClassName, QLatin1String(c.ClassName)) << label;
        EXPECT_EQ(FindNodeClass(QLatin1String(c.ClassName))->BitmapName, QLatin1String(c.Bitmap)) << label;

        // Emptied for each model, so the later comparison sees the calls of this creation alone.
        table.Calls.clear();
        std::unique_ptr<TNode> made = TRpsRootNode::CreateNew(*nodeClass, QStringLiteral("Site"), *GetNodeList().GetRoot());
        // A view only: made keeps the ownership, and the node lives until the end of this round.
        auto* node = dynamic_cast<TRyndoRootNode*>(made.get());
        ASSERT_TRUE(node) << label;
        EXPECT_EQ(node->NodeClassName(), QLatin1String(c.ClassName)) << label;
        EXPECT_EQ(node->GetBitmapName(), QLatin1String(c.Bitmap)) << label;
        EXPECT_EQ(node->GetDefaultCaption(), QLatin1String(c.Caption)) << label;
        ASSERT_TRUE(node->Rps) << label;
        // Looks the device up by its id, which shows that the node refers to the very object in
        // the global list and not to a second one.
        EXPECT_EQ(GetRpsList().FindRps(node->Rps->RpsId), node->Rps) << label;
        EXPECT_EQ(node->Rps->Identity->MonitorType, c.Model) << label;
        // Compares the whole list, so a second add or any other recorded call fails as well. The
        // caption and the parent's path are part of the expected entry.
        EXPECT_EQ(table.Calls, QStringList{QStringLiteral("add %1 Site \\Map Level 1").arg(node->Rps->RpsId)}) << label;
        // In all four trees the root's child 3 is Control Processes, also for Kemba, whose
        // Midpoint Monitoring sits below Batteries and does not shift the index. The device check
        // that follows relies on at least four children.
        EXPECT_EQ(Tree(*node), c.Tree) << label;
        // The page nodes show the device; the first opens the identity page.
        EXPECT_EQ(dynamic_cast<const TRpsNode&>(*node->GetChild(3)).Rps, node->Rps) << label;
        // Declared after made, so it is destroyed first and takes the form created on it along
        // while the node still exists.
        QWidget panel;
        static_cast<TRpsNode*>(node->GetChild(0))->CreateForm(nullptr, &panel, false);
        EXPECT_NE(panel.findChild<TRyndoForm*>(), nullptr) << label;
    }
}

TEST_F(RyndoNodeTest, KembaAndJarolCaptionsStoredTranslatedAreFoundByTheirStoredCaption)
{
    TBracketDictionary dictionary;
    // Set before the nodes are made, because the captions in question are translated at creation
    // and then stored; a dictionary set later would not reach them.
    SetMainWindowDictionary(&dictionary);
    TRyndoRootNode& kemba = MakeNode(Kemba);
    TRyndoRootNode& jarol = MakeNode(Jarol);
    TRyndoRootNode& gelvo = MakeNode(Gelvo);
    EXPECT_EQ(Tree(kemba).mid(1, 3), (QStringList{"[Rectifiers] 11", "[Batteries] 11", "- [Midpoint Monitoring] 11"}));
    EXPECT_EQ(Tree(kemba)[11], QStringLiteral("- [Generator] 11"));
    EXPECT_EQ(Tree(jarol)[10], QStringLiteral("- [Auxiliary Temperature Disconnect] 11"));
    // With the same dictionary active the Gelvo keeps its plain caption, so storing a translation
    // depends on the family.
    EXPECT_EQ(Tree(gelvo)[1], QStringLiteral("Rectifiers 11"));
    // The others are translated for display only.
    EXPECT_EQ(kemba.GetChild(0)->Caption, QStringLiteral("System Identification"));
    EXPECT_EQ(kemba.GetChild(0)->GetDisplayCaption(), QStringLiteral("[System Identification]"));

    struct TCase {
        TRyndoRootNode& Root;
        std::initializer_list<const char*> Path;
        const char* Stored;
    };
    const TCase cases[] = {
        {kemba, {"Rectifiers"}, "[Rectifiers]"},
        {kemba, {"Batteries", "Midpoint Monitoring"}, "[Midpoint Monitoring]"},
        {kemba, {"Control Processes", "Generator"}, "[Generator]"},
        {kemba, {"Control Processes", "LVD"}, "LVD"},
        {jarol, {"Control Processes", "Auxiliary Temperature Disconnect"}, "[Auxiliary Temperature Disconnect]"},
        {jarol, {"Rectifiers"}, "Rectifiers"},
        {gelvo, {"Rectifiers"}, "Rectifiers"},
        // Pages the family does not have.
        {jarol, {"AC Metering"}, nullptr},
        {gelvo, {"Control Processes", "Generator"}, nullptr},
        {kemba, {"Control Processes", "LVD1"}, nullptr},
    };
    for (const TCase& c : cases) {
        // Names the case by the last caption of its path, so a path in the table must not be
        // empty.
        SCOPED_TRACE(c.Root.NodeClassName().toStdString() + " " + *std::prev(c.Path.end()));
        // Paths are written untranslated, yet the search must pass through translated nodes:
        // Batteries is stored as "[Batteries]" when Midpoint Monitoring is looked up below it.
        TRpsChildNode* found = c.Root.FindPageNode(c.Path);
        EXPECT_EQ(found ? found->Caption : QString(), c.Stored ? QString::fromLatin1(c.Stored) : QString());
    }
}

TEST_F(RyndoNodeTest, TheAlarmIndicatorFollowsTheDevicesAlarmListOnlyOnAChange)
{
    // The global alarm list has to be there before the device and its alarm are made; TearDown
    // frees it.
    UseAlarmList();
    TRyndoRootNode& node = MakeNode(Gelvo);
    auto& gelvo = dynamic_cast<TGelvo&>(*node.Rps);

    // Its alarm list told of a change while it has no alarm: nothing happens.
    ASSERT_TRUE(gelvo.GetRpsAlarmList());
    gelvo.NotifyAlarmsChanged();
    EXPECT_EQ(Map.Updates, 0);

    // Raised, told again, acknowledged, cleared: the map hears of each change once.
    auto* alarm = new TSystemAlarm(gelvo, 3);
    alarm->SetSeverityValue(asMajor);
    alarm->SetDescription(QStringLiteral("Mains"));
    {
        // The expectations stand outside the braces, so they run after the batch object has been
        // destroyed and the grouped update has ended.
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
    }
    EXPECT_EQ(node.AlarmState, StateImageIndexOf(asMajor, true, false, false));
    EXPECT_EQ(Map.Updates, 1);
    gelvo.NotifyAlarmsChanged();
    // Still 1: the notification came with the state unchanged, so the map was not told again.
    EXPECT_EQ(Map.Updates, 1);
    {
        TAlarmUpdateBatch batch;
        alarm->Acknowledge();
    }
    // Only the third argument differs from the state expected after raising, so acknowledging
    // alone must change the picture and count as an update.
    EXPECT_EQ(node.AlarmState, StateImageIndexOf(asMajor, true, true, false));
    EXPECT_EQ(Map.Updates, 2);
    {
        TAlarmUpdateBatch batch;
        alarm->Deactivate(false, -1);
    }
    EXPECT_EQ(node.AlarmState, 0);
    EXPECT_EQ(Map.Updates, 3);
}

TEST_F(RyndoNodeTest, EachPageBaseTakesOnlyItsModelsDevices)
{
    using TOpen = std::function<TRyndoForm*(TNode&, QWidget*)>;
    // The argument is a typed null pointer that only carries the page base into the template and
    // is never dereferenced. The std::function returned lets one table hold openers for four
    // unrelated template instances.
    const auto open = []<class TBase>(TBase*) -> TOpen {
        return [](TNode& node, QWidget* panel) -> TRyndoForm* {
            return CreatePage<TTestRyndoPage<TBase>>(nullptr, node, panel);
        };
    };
    struct TCase {
        const char* Base;
        TOpen Open;
        std::vector<TMonitorType> Accepted;
    };
    const TCase cases[] = {
        {"Gelvo", open(static_cast<TGelvoForm*>(nullptr)), {Gelvo, Dumar, Eskel_00c}},
        {"Hesta", open(static_cast<THestaForm*>(nullptr)), {Hesta, Eskel}},
        {"Kemba", open(static_cast<TKembaForm*>(nullptr)), {Kemba}},
        {"Jarol", open(static_cast<TJarolForm*>(nullptr)), {Jarol}},
    };
    // One device per model serves all four bases, which is why observer counts are compared with
    // the count taken just before opening and not with fixed numbers.
    std::map<TMonitorType, TRyndoRootNode*> nodes;
    for (TMonitorType model : RyndoMonitorTypes())
        nodes[model] = &MakeNode(model);
    QWidget panel;
    for (const TCase& c : cases) {
        for (TMonitorType model : RyndoMonitorTypes()) {
            SCOPED_TRACE(std::string(c.Base) + " page on " + MonitorTypeName(model).toStdString());
            TRyndoRootNode& node = *nodes[model];
            TNode& pageNode = *node.GetChild(0);
            const int observers = node.Rps->ObserverCount();
            if (std::find(c.Accepted.begin(), c.Accepted.end(), model) == c.Accepted.end()) {
                EXPECT_THROW(c.Open(pageNode, &panel), ERyndoPageError);
                // A refused page must leave the device as it was: the constructor may not stay
                // registered as an observer after it has thrown.
                EXPECT_EQ(node.Rps->ObserverCount(), observers);
                continue;
            }
            // Owned here, so the page is deleted at the end of the round, ahead of the panel.
            std::unique_ptr<TRyndoForm> page(c.Open(pageNode, &panel));
            EXPECT_EQ(&page->GetRps(), node.Rps);
            EXPECT_EQ(node.Rps->ObserverCount(), observers + 1);
            // The base itself has no edited settings.
            EXPECT_FALSE(page->TRyndoForm::HasEditedConfigItems());
        }
        // A page node without a device.
        TRpsChildNode orphan(QStringLiteral("Orphan"), 11, nullptr, Map);
        // Without a device the refusal must be the same exception as for a wrong model, not a null
        // access.
        EXPECT_THROW(c.Open(orphan, &panel), ERyndoPageError) << c.Base;
    }
}

TEST_F(RyndoNodeTest, CanRunActionGivesTheFirstReasonInItsOrder)
{
    struct TCase {
        const char* Name;
        TMonitorType Model;
        bool Online;
        int Version;
        int SerialAccessLevel;
        bool Edited;
        const char* Reason;
    };
    const char* const offline = "Cannot stop fast charge until comms are established.";
    const char* const readOnly = "Cannot stop fast charge because this Gelvo has read-only serial access.";
    const char* const edited = "Cannot stop fast charge because some of it's configuration items have been edited.";
    // The first row meets all three conditions and expects the offline text; the second is the
    // same but online and expects read-only, which fixes the order offline, read-only, edited.
    // Level 80 blocks only below version 15: 14 with 80 is refused, 14 with 79 and 15 with 80 are
    // not.
    const TCase cases[] = {
        {"offline before all else", Gelvo, false, 14, 80, true, offline},
        {"read-only below version 15", Gelvo, true, 14, 80, true, readOnly},
        {"another level below version 15", Gelvo, true, 14, 79, false, nullptr},
        {"level 80 from version 15", Gelvo, true, 15, 80, false, nullptr},
        {"edited from version 15", Gelvo, true, 15, 80, true, edited},
        {"a Dumar read-only", Dumar, true, 14, 80, false, readOnly},
        {"Hesta offline", Hesta, false, 21, 80, false, offline},
        {"Hesta edited", Hesta, true, 21, 80, true, edited},
        {"Kemba free", Kemba, true, 36, 80, false, nullptr},
        {"Jarol edited", Jarol, true, 14, 80, true, edited},
    };
    QWidget panel;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRyndoRootNode& node = MakeNode(c.Model);
        auto& rps = dynamic_cast<TMiniRps&>(*node.Rps);
        // A later file stands for the refused Gelvo version 14.
        rps.MibSpec = &GetMibSpecCatalogue().LoadInterface(c.Model == Dumar ? Gelvo : c.Model,
                                                           c.Version == 14 && c.Model != Jarol ? 15 : c.Version, false);
        // The identity gets the row's own version even where the loaded interface is a later one,
        // so a row with version 14 is still judged as 14.
        rps.Identity->Version = c.Version;
        // Comes after the interface and version are set and before System is read, so the elements
        // used below belong to the new interface.
        rps.Reinitialise();
        // Only a TGelvo takes the level; for the other devices the 80 in the row has no effect, as
        // the edited Jarol at version 14 shows.
        if (auto* gelvo = dynamic_cast<TGelvo*>(&rps)) {
            ASSERT_TRUE(gelvo->System && gelvo->System->SerialAccessLevel);
            gelvo->System->SerialAccessLevel->SetIntegerValue(c.SerialAccessLevel);
        }
        // All three flags move together, so an offline row has none of them set.
        rps.CommsEnabled = rps.Enabled = rps.Registered = c.Online;

        TestPagesEdited = c.Edited;
        std::unique_ptr<TRyndoForm> page(OpenTestPage(node, panel));
        // A marker text: when the action is allowed the call must leave the caller's string alone,
        // and an emptied string would fail too.
        QString reason = QStringLiteral("unchanged");
        EXPECT_EQ(page->CanRunAction(QStringLiteral("stop fast charge"), reason), c.Reason == nullptr);
        EXPECT_EQ(reason, c.Reason ? QString::fromLatin1(c.Reason) : QStringLiteral("unchanged"));
        // The device stays in the RPS list until TearDown, so it is taken offline again before the
        // next row makes its own.
        rps.CommsEnabled = rps.Enabled = rps.Registered = false;
    }
}

}  // namespace
}  // namespace ovd::test
