// The Fyrna device node over a real RPS list and node list: its page nodes by variant, how they
// follow a replaced device for every pair of variants, its alarm state, the Fyrna page base's
// binding to the device, and the alarm lamps that Fyrna pages share.

#include "app/model/NodeTreeFixture.h"

#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/pages/AlarmLamps.h"
#include "devices/framework/RpsClasses.h"
#include "devices/fyrna/FyrnaModel.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaFrm.h"
#include "devices/fyrna/pages/FyrnaNode.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

const QStringList kControlProcesses = {"Temperature Compensation", "Manual Equalise", "Periodic Equalise",
                                       "Fast Charge", "LVD", "Battery Test", "Discharge Test",
                                       "Battery Current Limit"};

// A first-release Fyrna whose alarm list stands for the one its alarm-state element will own;
// none until the test gives it one.
class TAlarmedFyrna : public TFyrna {
public:
    ~TAlarmedFyrna() override { Alarms.reset(); }
    TRpsAlarmList* GetRpsAlarmList() override { return Alarms.get(); }
    std::unique_ptr<TRpsAlarmList> Alarms;
};

class TCountingParent : public TTestNode {
public:
    using TTestNode::TTestNode;
    void UpdateAlarmState() override { ++Updates; }
    int Updates = 0;
};

class TTestFyrnaPage : public TFyrnaForm {
public:
    using TFyrnaForm::TFyrnaForm;

protected:
    void SetScrollPanel() override {}
    void UpdateDisplay() override {}
};

class FyrnaNodeTest : public NodeTreeFixture {
protected:
    void SetUp() override
    {
        NodeTreeFixture::SetUp();
        // The devices are the program's own Fyrna classes.
        RegisterFyrnaModel();
        RegisterFyrnaNode();
        GetNodeList().RegisterBrowser(&Browser);
    }
    void TearDown() override
    {
        GetNodeList().UnregisterBrowser(&Browser);
        Node.reset();
        FreeGlobalAlarmList();
        RegisterRpsAlarmBehaviourClass({});
        NodeTreeFixture::TearDown();
    }

    // A listed Fyrna device of the variant and its node under Parent.
    ovd::TFyrnaNode& MakeNode(int variant)
    {
        auto identity = std::make_unique<TFyrnaIdentity>();
        identity->SetVariant(variant);
        TRps& rps = GetRpsList().AddNewRps(std::move(identity));
        std::unique_ptr<TRpsRootNode> node =
            TRpsRootNode::Create(*FindDeviceNodeClass(TMonitorType::Fyrna), QStringLiteral("Plant"), rps, &Parent);
        Node.reset(dynamic_cast<ovd::TFyrnaNode*>(node.release()));
        return *Node;
    }
    // Polling found another release: the list puts a device of its class in the old one's place.
    static TRps& Replace(TRps& rps, int variant)
    {
        static_cast<TFyrnaIdentity&>(*rps.Identity).SetVariant(variant);
        std::unique_ptr<TRps> replaced;
        TRps& next = *rps.CreateReplacement(replaced);
        TRps::Release(std::move(replaced));
        return next;
    }
    static QStringList Captions(const TNode& node)
    {
        QStringList captions;
        for (int i = 0; i < node.GetChildCount(); ++i)
            captions << node.GetChild(i)->Caption;
        return captions;
    }
    static QStringList WithRelay(bool relay)
    {
        return relay ? kControlProcesses + QStringList{"Relay Control"} : kControlProcesses;
    }

    QStringList Log;
    TRecordingBrowser Browser{QStringLiteral("B"), Log};
    TCountingParent Parent{QStringLiteral("Floor")};
    std::unique_ptr<ovd::TFyrnaNode> Node;
};

TEST_F(FyrnaNodeTest, PageNodesFollowTheVariant)
{
    struct TCase {
        int Variant;
        bool Relay;
        QStringList Root;
    };
    const QStringList head = {"System Summary", "System Identification", "Control Processes", "Alarm Configuration"};
    const TCase cases[] = {
        {.Variant = 0, .Relay = false, .Root = head + QStringList{"Log Management"}},
        {.Variant = 1, .Relay = true, .Root = head + QStringList{"Log Management"}},
        {.Variant = 2, .Relay = true, .Root = head + QStringList{"Log Management"}},
        {.Variant = 3, .Relay = false, .Root = head + QStringList{"I/O Module Status", "Log Management"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Variant);
        ovd::TFyrnaNode& node = MakeNode(c.Variant);
        EXPECT_EQ(Captions(node), c.Root);
        ASSERT_TRUE(node.ControlProcessesNode());
        EXPECT_EQ(Captions(*node.ControlProcessesNode()), WithRelay(c.Relay));
        EXPECT_EQ(node.RelayControlNode() != nullptr, c.Relay);
        EXPECT_EQ(node.VarelStatusNode() != nullptr, c.Variant == 3);
        EXPECT_EQ(node.Variant(), c.Variant);
    }
    // Images and pages: summary pages 12, the folder 10, every other page 11; the root shows the
    // schematic, the folder the control summary, "System Identification" the identity page.
    const ovd::TFyrnaNode& node = *Node;
    EXPECT_EQ(node.GetChild(0)->ImageKind, 12);
    EXPECT_EQ(node.GetChild(1)->ImageKind, 12);
    EXPECT_EQ(node.ControlProcessesNode()->ImageKind, 10);
    EXPECT_EQ(node.ControlProcessesNode()->GetChild(0)->ImageKind, 11);
    EXPECT_EQ(node.VarelStatusNode()->ImageKind, 11);
    EXPECT_TRUE(node.PageFormClass);
    EXPECT_TRUE(node.ControlProcessesNode()->PageFormClass);
    EXPECT_TRUE(dynamic_cast<const ovd::TRpsNode&>(*node.GetChild(1)).PageFormClass);
    EXPECT_EQ(node.GetBitmapName(), QStringLiteral("DEFAULTRPSBITMAP"));
    EXPECT_EQ(node.GetDefaultCaption(), QStringLiteral("Fyrna Hotspot"));
}

TEST_F(FyrnaNodeTest, ChangeReleaseAddsAndRemovesOnlyWhatDiffersForEveryPairOfVariants)
{
    struct TCase {
        int From;
        int To;
        bool Relay;
        // The root's children after "Alarm Configuration"; added nodes come last.
        QStringList Tail;
        QStringList Notices;
    };
    const QStringList lm = {"Log Management"};
    const QStringList lmIo = {"Log Management", "I/O Module Status"};
    const QStringList relayAdded = {"B added Relay Control"};
    const QStringList ioAdded = {"B added I/O Module Status"};
    const QStringList relayToIo = {"B deleting Relay Control", "B added I/O Module Status"};
    const TCase cases[] = {
        {.From = 0, .To = 1, .Relay = true, .Tail = lm, .Notices = relayAdded},
        {.From = 0, .To = 2, .Relay = true, .Tail = lm, .Notices = relayAdded},
        {.From = 0, .To = 3, .Relay = false, .Tail = lmIo, .Notices = ioAdded},
        // Going back to the first release keeps "Relay Control".
        {.From = 1, .To = 0, .Relay = true, .Tail = lm, .Notices = {}},
        {.From = 1, .To = 2, .Relay = true, .Tail = lm, .Notices = {}},
        {.From = 1, .To = 3, .Relay = false, .Tail = lmIo, .Notices = relayToIo},
        {.From = 2, .To = 0, .Relay = true, .Tail = lm, .Notices = {}},
        {.From = 2, .To = 1, .Relay = true, .Tail = lm, .Notices = {}},
        {.From = 2, .To = 3, .Relay = false, .Tail = lmIo, .Notices = relayToIo},
        {.From = 3, .To = 0, .Relay = false, .Tail = lm, .Notices = {"B deleting I/O Module Status"}},
        {.From = 3, .To = 1, .Relay = true, .Tail = lm, .Notices = {"B deleting I/O Module Status", "B added Relay Control"}},
        {.From = 3, .To = 2, .Relay = true, .Tail = lm, .Notices = {"B deleting I/O Module Status", "B added Relay Control"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.From).arg(c.To).toStdString());
        ovd::TFyrnaNode& node = MakeNode(c.From);
        TRps* old = node.Rps;
        Log.clear();
        TRps& next = Replace(*old, c.To);
        ASSERT_NE(&next, old);
        EXPECT_EQ(Captions(node).mid(4), c.Tail);
        EXPECT_EQ(Captions(*node.ControlProcessesNode()), WithRelay(c.Relay));
        EXPECT_EQ(node.RelayControlNode() != nullptr, c.Relay);
        EXPECT_EQ(node.VarelStatusNode() != nullptr, c.Tail == lmIo);
        EXPECT_EQ(node.Variant(), c.To);
        EXPECT_EQ(Log, c.Notices);
        // Every page node shows the new object, which the node now observes.
        QList<const TNode*> pending{&node};
        while (!pending.isEmpty()) {
            const auto* page = dynamic_cast<const TRpsNode*>(pending.takeFirst());
            ASSERT_TRUE(page);
            EXPECT_EQ(page->Rps, &next) << page->Caption.toStdString();
            for (int i = 0; i < page->GetChildCount(); ++i)
                pending << page->GetChild(i);
        }
        EXPECT_EQ(next.ObserverCount(), 1);
    }
}

TEST_F(FyrnaNodeTest, ARelayControlKeptAtTheFirstReleaseIsNotAddedTwice)
{
    ovd::TFyrnaNode& node = MakeNode(2);
    TRps& first = Replace(*node.Rps, 0);
    Replace(first, 1);
    EXPECT_EQ(Captions(*node.ControlProcessesNode()), WithRelay(true));
    // The device is freed with the node still alive: the node lets go of it.
    GetRpsList().DeleteRps(node.Rps->RpsId);
    EXPECT_EQ(node.Rps, nullptr);
    EXPECT_EQ(node.GetChild(0)->Caption, QStringLiteral("System Summary"));
}

TEST_F(FyrnaNodeTest, AlarmStateFollowsTheDevicesAlarmListOnlyOnAChange)
{
    UseAlarmList();
    RegisterFyrnaRelease(0, [] { return std::make_unique<TAlarmedFyrna>(); });
    ovd::TFyrnaNode& node = MakeNode(0);
    Parent.AddChild(std::move(Node));
    auto& rps = dynamic_cast<TAlarmedFyrna&>(*node.Rps);

    // Without its alarm list, and with an empty one: nothing changes.
    rps.NotifyAlarmsChanged();
    EXPECT_FALSE(RpsAlarmStatesOf(rps));
    rps.Alarms = std::make_unique<TRpsAlarmList>();
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(Parent.Updates, 0);

    // A minor alarm raised, told twice, acknowledged, cleared, each in the list's batch as the alarm
    // elements change alarms: the node follows each change once.
    auto* alarm = new TSystemAlarm(rps, 3);
    alarm->SetSeverityValue(asMinor);
    alarm->SetDescription(QStringLiteral("Mains"));
    {
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
    }
    const std::uint8_t raised = StateImageIndexOf(asMinor, true, false, false);
    EXPECT_EQ(node.AlarmState, raised);
    EXPECT_EQ(Parent.Updates, 1);
    rps.NotifyAlarmsChanged();
    EXPECT_EQ(Parent.Updates, 1);
    const std::optional<TRpsAlarmStates> states = RpsAlarmStatesOf(rps);
    ASSERT_TRUE(states);
    EXPECT_EQ(states->Minor, raised);
    EXPECT_EQ(states->Major, 0);
    {
        TAlarmUpdateBatch batch;
        alarm->Acknowledge();
    }
    EXPECT_EQ(node.AlarmState, StateImageIndexOf(asMinor, true, true, false));
    EXPECT_EQ(Parent.Updates, 2);
    {
        TAlarmUpdateBatch batch;
        alarm->Deactivate(false, -1);
    }
    EXPECT_EQ(rps.Alarms->GetCount(), 0);
    EXPECT_EQ(node.AlarmState, 0);
    EXPECT_EQ(Parent.Updates, 3);
}

TEST_F(FyrnaNodeTest, APageFollowsTheReplacedDeviceAndRefusesAnotherModel)
{
    ovd::TFyrnaNode& node = MakeNode(1);
    QWidget panel;
    TFyrnaForm* page = CreatePage<TTestFyrnaPage>(nullptr, node, &panel);
    TRps& old = *node.Rps;
    EXPECT_EQ(&page->GetRps(), &old);
    EXPECT_EQ(old.ObserverCount(), 2);

    TRps& next = Replace(old, 3);
    EXPECT_EQ(&page->GetRps(), &next);
    // The node and the page; the old object is gone and was left by both.
    EXPECT_EQ(next.ObserverCount(), 2);
    delete page;
    EXPECT_EQ(next.ObserverCount(), 1);

    TRps& abrin = GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Abrin));
    TAbrinNode other(QStringLiteral("Other"), abrin, nullptr);
    EXPECT_THROW(CreatePage<TTestFyrnaPage>(nullptr, other, &panel), EFyrnaPageError);
    TRpsChildNode orphan(QStringLiteral("Orphan"), 11, nullptr, node);
    EXPECT_THROW(CreatePage<TTestFyrnaPage>(nullptr, orphan, &panel), EFyrnaPageError);
}

TEST(AlarmLampsTest, LampsByStateAndFlashPhase)
{
    const QColor red(0xFF, 0, 0);
    const QColor yellow(0xFF, 0xFF, 0);
    const QColor grey(0x80, 0x80, 0x80);
    struct TCase {
        TRpsAlarmStates States;
        bool Dark;
        QColor Urgent;
        QColor NonUrgent;
        bool Flashing;
    };
    const TCase cases[] = {
        {.States = {0, 0, 0}, .Dark = false, .Urgent = grey, .NonUrgent = grey, .Flashing = false},
        {.States = {0, 0, 0}, .Dark = true, .Urgent = grey, .NonUrgent = grey, .Flashing = false},
        // Acknowledged: steady.
        {.States = {2, 2, 0}, .Dark = true, .Urgent = red, .NonUrgent = grey, .Flashing = false},
        {.States = {1, 0, 1}, .Dark = true, .Urgent = grey, .NonUrgent = yellow, .Flashing = false},
        {.States = {2, 2, 1}, .Dark = false, .Urgent = red, .NonUrgent = yellow, .Flashing = false},
        // An unacknowledged major alarm flashes its lamp; an acknowledged minor one beside it stays.
        {.States = {5, 5, 1}, .Dark = false, .Urgent = red, .NonUrgent = yellow, .Flashing = true},
        {.States = {5, 5, 1}, .Dark = true, .Urgent = grey, .NonUrgent = yellow, .Flashing = true},
        {.States = {4, 2, 4}, .Dark = false, .Urgent = red, .NonUrgent = yellow, .Flashing = true},
        {.States = {4, 2, 4}, .Dark = true, .Urgent = red, .NonUrgent = grey, .Flashing = true},
        {.States = {5, 5, 4}, .Dark = true, .Urgent = grey, .NonUrgent = grey, .Flashing = true},
        // No flash without an unacknowledged alarm overall.
        {.States = {3, 5, 4}, .Dark = true, .Urgent = red, .NonUrgent = yellow, .Flashing = false},
    };
    for (const TCase& c : cases) {
        const TAlarmLamps lamps = AlarmLamps(c.States, c.Dark);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 dark %4")
                         .arg(c.States.Overall)
                         .arg(c.States.Major)
                         .arg(c.States.Minor)
                         .arg(c.Dark)
                         .toStdString());
        EXPECT_EQ(lamps.Urgent, c.Urgent);
        EXPECT_EQ(lamps.NonUrgent, c.NonUrgent);
        EXPECT_EQ(lamps.Flashing, c.Flashing);
    }
    EXPECT_EQ(kAlarmLampFlashMs, 500);
}

}  // namespace
}  // namespace ovd::test
