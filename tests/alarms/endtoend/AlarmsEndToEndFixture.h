#pragma once
// The alarms end to end: a Mini test model polled against the device simulator on an upgraded copy
// of the installed database, with the real global list; the device's tree node carries the alarm
// behaviour, and a notifier with the real notification kinds runs on a timer the test fires.

#include "alarms/AlarmsFixture.h"
#include "db/facade/EventLogFixture.h"
#include "alarms/endtoend/AlarmedMini.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/NotifierFixture.h"
#include "alarms/notify/NotificationKinds.h"
#include "alarms/notify/PagerMessageSender.h"
#include "alarms/notify/SnmpManagers.h"
#include "alarms/notify/TrapSender.h"

#include <QFile>
#include <QRegularExpression>

namespace ovd::test {

class AlarmsEndToEnd : public EventLogTest, public TMiniAtSimulator<TAlarmedMini> {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
    }
    void TearDown() override
    {
        Node.reset();
        StopSimulator();
        FreeGlobalAlarmList();
        RegisterRpsAlarmBehaviourClass({});
        EventLogTest::TearDown();
    }

    // The Mini of the list at the simulator, in the database's device table, and its tree node;
    // enabled and registered.
    void StartDevice()
    {
        StartSimulator(GetAppConfig().GetDataPath());
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Mini')").arg(Rps->RpsId)});
        Node = std::make_unique<TAlarmStateNode>(*Rps);
        Rps->EnableComms();
        ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    }
    TRpsAlarmList& Alarms() { return *Rps->GetRpsAlarmList(); }
    // The simulator's reads, without the line's own steps.
    static QStringList Reads(const QStringList& log) { return log.filter(QRegularExpression(QStringLiteral("^Read "))); }
    // The state and note of each system alarm row of the device, in order.
    QStringList SystemAlarmRows()
    {
        return Isql(QStringLiteral("SELECT s.StateID, s.PriorityID, s.AlarmNumber, e.NoteID FROM EventLog e "
                                   "JOIN SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 ORDER BY e.EventID;")
                        .arg(Rps->RpsId));
    }

    TAlarmParties Parties;
    std::unique_ptr<TAlarmStateNode> Node;
};

// Every alarm of the test finds the device's node, which carries the behaviour.
class TOneNodeTree : public INodeTree {
public:
    explicit TOneNodeTree(TNode*& node) : Node(node), FPrevious(SetNodeTree(this)) {}
    ~TOneNodeTree() override { SetNodeTree(FPrevious); }
    TNode* FindNodeByPath(const QString&) override { return Node; }
    void NodeChanged(TNode&) override {}
    void NodeImageChanged(TNode&) override {}
    bool LoadedCleanly() const override { return true; }
    TNode*& Node;

private:
    INodeTree* FPrevious;
};

// The notifier of a test with the real notification kinds, on a timer the test fires.
struct TRealKindsNotifier {
    explicit TRealKindsNotifier(TAlarmNotifier::TClock clock = NowDateTime) : Notifier(MakeTimer(), std::move(clock))
    {
        Notifier.SetKinds(&Kinds);
        Notifier.SetFailureDialog([](QObject*) {});
    }
    ~TRealKindsNotifier()
    {
        FreePagerMessageSender();
        SetAlarmNotifier(Previous);
    }
    QString LogText() const
    {
        QFile file(Notifier.GetLogFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    TNotificationKinds Kinds;
    TManualTimer* Timer = nullptr;
    TCommTimerFactory MakeTimer()
    {
        return [this] {
            auto made = std::make_unique<TManualTimer>();
            Timer = made.get();
            return made;
        };
    }
    TAlarmNotifier Notifier;
    IAlarmNotifier* Previous = SetAlarmNotifier(&Notifier);
};

// The notifier of a trap test with its own trap sender to managers, both on timers the test fires
// and one clock that firing them moves on.
struct TTrapNotifier {
    explicit TTrapNotifier(TSnmpManagers& managers)
        : Sender(
              [&managers] {
                  return TTrapSettings{.Community = managers.Community,
                                       .AgentAddress = managers.GetAgentAddress(),
                                       .RemotePort = managers.RemotePort};
              },
              Manual(SenderTimer), [this] { return Clock; }, Clock),
          Notifier(Manual(Timer), [this] { return Clock; })
    {
        Kinds.TrapSender = &Sender;
        Notifier.SetKinds(&Kinds);
        Notifier.SetTrapManagers(&managers);
        Notifier.SetFailureDialog([](QObject*) {});
        Previous = SetAlarmNotifier(&Notifier);
    }
    ~TTrapNotifier() { SetAlarmNotifier(Previous); }
    // The batch leaves when the sender's timer fires.
    void Send()
    {
        ASSERT_TRUE(SenderTimer && SenderTimer->Active);
        Clock += SenderTimer->Interval / kMsecsPerDay;
        SenderTimer->Stop();
        SenderTimer->OnTimer();
    }
    // The notifier's timer brings what is due.
    void FireNotifier()
    {
        ASSERT_TRUE(Timer && Timer->Active);
        Clock += Timer->Interval / kMsecsPerDay;
        Timer->Stop();
        Timer->OnTimer();
    }
    static TCommTimerFactory Manual(TManualTimer*& kept)
    {
        return [&kept] {
            auto made = std::make_unique<TManualTimer>();
            kept = made.get();
            return made;
        };
    }

    TDateTime Clock = NowDateTime();
    TManualTimer* Timer = nullptr;
    TManualTimer* SenderTimer = nullptr;
    TTrapSender Sender;
    TNotificationKinds Kinds;
    TAlarmNotifier Notifier;
    IAlarmNotifier* Previous = nullptr;
};

}  // namespace ovd::test
