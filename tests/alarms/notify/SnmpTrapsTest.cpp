// The SNMP managers' file, the trap kinds through the notifier, and the traps themselves as
// snmptrapd receives them on loopback.

#include "alarms/NotifierFixture.h"
#include "alarms/notify/NotificationKinds.h"
#include "alarms/notify/SnmpManagers.h"
#include "alarms/notify/SnmpTrapd.h"
#include "alarms/notify/TrapNotification.h"
#include "alarms/notify/TrapSender.h"
#include "core/FileSave.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/VexUtils.h"
#include "core/Writer.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The enterprise identifier the received traps must carry. The names of their variables are
// expected under it as well, as in this value followed by .2.1.0.
const QString kEnterprise = QStringLiteral(".1.3.6.1.4.1.32473.4");

// A managers' file as an older program wrote it: one manager whose fields are 11.. and SystemAlarms 2.
QByteArray ManagersFile(int version, const QString& ident = QStringLiteral("TSnmpManagers"))
{
    // The fields go out in the order the loader takes them, and each check on version adds what
    // that version brought in. Versions 3 and 4 differ in nothing but the version number itself,
    // so any difference in what is loaded from them comes from the reading side.
    QByteArray bytes;
    TWriter w(bytes);
    w.WriteIdent(ident);
    w.WriteInteger(version);
    // These three are the next free id, the default repeat delay and the remote port. The one
    // manager below has id 7, so 8 is the next id that keeps ids distinct.
    w.WriteInteger(8);
    w.WriteInteger(15);
    w.WriteInteger(1162);
    if (version > 1)
        w.WriteString(QStringLiteral("secret"));
    if (version > 2) {
        w.WriteString(QStringLiteral("Alive"));
        w.WriteInteger(12);
    }
    if (version > 4)
        w.WriteString(QStringLiteral("10.9.8.7"));
    w.WriteListBegin();
    w.WriteIdent(QStringLiteral("TSnmpManager"));
    w.WriteInteger(7);
    w.WriteString(QStringLiteral("NOC"));
    w.WriteString(QStringLiteral("noc.example"));
    // SystemAlarms, RectifierAlarms and Frequency, in that order. They have different values, so a
    // reader that swapped two of them would be caught.
    w.WriteInteger(2);
    w.WriteInteger(1);
    w.WriteInteger(3);
    if (version > 2)
        w.WriteBoolean(true);
    w.WriteListEnd();
    return bytes;
}

class SnmpManagersTest : public ::testing::Test {
protected:
    // Gives the name without creating the file, which is what lets a test load from a path where
    // nothing exists yet.
    QString Path() const { return Dir.filePath(QStringLiteral("SnmpManagers.bin")); }
    QTemporaryDir Dir;
};

TEST_F(SnmpManagersTest, OlderVersionsReadWithDefaultsForWhatTheyLackAndAreWrittenBackAsVersionFive)
{
    // One row for each file version, with the values expected once it is loaded. What the version
    // lacks is expected at its default.
    struct TCase {
        int Version;
        QString Community;
        QString Heartbeat;
        int HeartbeatDelay;
        QString Agent;
        int SystemAlarms;
        bool ManagerHeartbeat;
    };
    // SystemAlarms is written as 2 in each file, yet is expected as 3 from versions 1 to 3 and as
    // 2 from version 4 on, so the old value is converted while loading. The manager's heartbeat
    // flag is absent before version 3 and is expected to be false there.
    const TCase cases[] = {
        {1, "Public", "Status OK", 30, "", 3, false},
        {2, "secret", "Status OK", 30, "", 3, false},
        {3, "secret", "Alive", 12, "", 3, true},
        {4, "secret", "Alive", 12, "", 2, true},
        {5, "secret", "Alive", 12, "10.9.8.7", 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        SaveFile(Path(), ManagersFile(c.Version));
        TSnmpManagers managers(Path());
        managers.Load();
        // Saving over the older file shows that the conversion happens once. If the new file were
        // converted again on loading, or kept its old version number, the second object below
        // would differ from the first.
        managers.Save();
        TSnmpManagers again(Path());
        again.Load();
        for (const TSnmpManagers* m : {&managers, &again}) {
            EXPECT_EQ(m->NextId, 8);
            EXPECT_EQ(m->DefaultRepeatDelay, 15);
            EXPECT_EQ(m->RemotePort, 1162);
            EXPECT_EQ(m->Community, c.Community);
            EXPECT_EQ(m->HeartbeatString, c.Heartbeat);
            EXPECT_EQ(m->HeartbeatRepeatDelay, c.HeartbeatDelay);
            EXPECT_EQ(m->AgentAddress, c.Agent);
            // An assertion rather than an expectation, because the next line takes the manager at
            // index 0 and must not run on an empty list.
            ASSERT_EQ(m->GetCount(), 1);
            const TSnmpManager& manager = m->GetManager(0);
            EXPECT_EQ(manager.Id, 7);
            EXPECT_EQ(manager.Name, "NOC");
            EXPECT_EQ(manager.Address, "noc.example");
            EXPECT_EQ(manager.SystemAlarms, c.SystemAlarms);
            EXPECT_EQ(manager.RectifierAlarms, 1);
            EXPECT_EQ(manager.Frequency, 3);
            EXPECT_EQ(manager.Heartbeat, c.ManagerHeartbeat);
        }
        // The header is read with the plain reader, since TSnmpManagers accepts several versions
        // and could not show which one was written.
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TReader reader(file);
        EXPECT_EQ(reader.ReadIdent(), "TSnmpManagers");
        EXPECT_EQ(reader.ReadInteger(), 5);
    }
}

TEST_F(SnmpManagersTest, AMissingFileGivesTheDefaultsAndABadOneTheReadErrors)
{
    // Nothing has been saved in the fresh directory, so Load finds no file. That is no error and
    // leaves an empty list with the defaults.
    TSnmpManagers missing(Path());
    missing.Load();
    EXPECT_EQ(missing.GetCount(), 0);
    EXPECT_EQ(missing.NextId, 0);
    EXPECT_EQ(missing.DefaultRepeatDelay, 30);
    EXPECT_EQ(missing.RemotePort, 162);
    EXPECT_EQ(missing.Community, "Public");
    EXPECT_EQ(missing.HeartbeatString, "Status OK");
    EXPECT_EQ(missing.HeartbeatRepeatDelay, 30);
    EXPECT_EQ(missing.AgentAddress, "");

    // The first file has a good version but a wrong identifier, and the other two have the right
    // identifier and a version just below or just above the range 1 to 5. The version message
    // names the path and the version found.
    const std::pair<QByteArray, QString> cases[] = {
        {ManagersFile(5, QStringLiteral("TSnmpManager")), "The SNMP managers file is invalid."},
        {ManagersFile(0), "'" + Path() + "' is a version 0 file. A version 5 file is required."},
        {ManagersFile(6), "'" + Path() + "' is a version 6 file. A version 5 file is required."},
    };
    for (const auto& [bytes, message] : cases) {
        SaveFile(Path(), bytes);
        TSnmpManagers managers(Path());
        try {
            managers.Load();
            // Reached when Load accepts the file. Without this line a missing exception would let
            // the case pass unnoticed.
            ADD_FAILURE() << message.toStdString();
        } catch (const EReadError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), message);
        }
    }
}

TEST_F(SnmpManagersTest, ManagersAreAddedFoundDeletedAndCopiedDeeply)
{
    TSnmpManagers managers(Path());
    // Both references are kept while the list grows and are compared with what FindById returns,
    // so adding a manager must not move the ones already there.
    TSnmpManager& first = managers.AddManager();
    TSnmpManager& second = managers.AddManager();
    EXPECT_EQ(first.Id, 0);
    EXPECT_EQ(second.Id, 1);
    EXPECT_EQ(first.Name, "New manager");
    EXPECT_EQ(managers.NextId, 2);
    EXPECT_EQ(managers.IndexOfId(1), 1);
    EXPECT_EQ(managers.FindById(1), &second);
    EXPECT_EQ(managers.IndexOfId(5), -1);
    EXPECT_EQ(managers.FindById(5), nullptr);

    // The clone is taken while the list holds ids 0 and 1 and NextId is 2. The changes made to it
    // next must not show in the source, neither in a manager nor in a setting.
    std::unique_ptr<TSnmpManagers> clone = managers.Clone();
    clone->GetManager(0).Address = QStringLiteral("changed");
    clone->Community = QStringLiteral("other");
    EXPECT_EQ(first.Address, "");
    EXPECT_EQ(managers.Community, "Public");

    EXPECT_TRUE(managers.DeleteManager(first));
    EXPECT_EQ(managers.GetCount(), 1);
    // An index is a position and not an id: with the first manager gone, id 1 moves from index 1
    // to index 0.
    EXPECT_EQ(managers.IndexOfId(1), 0);
    EXPECT_FALSE(managers.DeleteManager(clone->GetManager(0)));
    // The new manager gets 2 although id 0 is free again. Ids are handed out from NextId and not
    // reused, so a behaviour that still lists a deleted id does not pick up a new manager by
    // accident.
    EXPECT_EQ(managers.AddManager().Id, 2);

    // Assign replaces the contents rather than adding to them. The list held ids 1 and 2 with
    // NextId 3, and afterwards it has the clone's two managers and its NextId of 2.
    managers.Assign(*clone);
    EXPECT_EQ(managers.GetCount(), 2);
    EXPECT_EQ(managers.GetManager(0).Address, "changed");
    EXPECT_EQ(managers.Community, "other");
    EXPECT_EQ(managers.NextId, 2);
    // The managers are copied and not shared, so each list can change or delete its own.
    EXPECT_NE(&managers.GetManager(0), &clone->GetManager(0));
}

TEST_F(SnmpManagersTest, TheAgentAddressIsTheMachinesFirstWhenNoneIsSetAndIsRemembered)
{
    TSnmpManagers managers(Path());
    // On a machine that reports no address, value(0) gives an empty string, and the comparisons
    // below still hold.
    const QStringList local = TSnmpManagers::GetLocalAddresses();
    EXPECT_EQ(managers.GetAgentAddress(), local.value(0));
    // Asking for the address also stores it in the field, so a later save would write the
    // machine's address and not an empty one.
    EXPECT_EQ(managers.AgentAddress, local.value(0));
    managers.AgentAddress = QStringLiteral("192.0.2.4");
    EXPECT_EQ(managers.GetAgentAddress(), "192.0.2.4");
}

// A manual-timer sender to a snmptrapd of the test's, on the test's clock.
class TrapsTest : public NotifierTest {
protected:
    // The base fixture is set up first because the notifier and its clock come from it. The sender
    // is put into the kinds before the notifier is given them, so no trap notification can be made
    // without one.
    void SetUp() override
    {
        NotifierTest::SetUp();
        ASSERT_TRUE(Trapd.Ready);
        RealKinds.TrapSender = &Sender;
        Notifier.SetKinds(&RealKinds);
        Notifier.SetTrapManagers(&Managers);
    }
    void TearDown() override
    {
        // The notifications are freed before the sender they are queued on.
        if (SenderTimer && SenderTimer->Active)
            FireSender();
        // Has to come while Sender and Managers are alive, since both are members of this fixture
        // and the notifier has pointers to them.
        Notifier.Shutdown();
        EXPECT_EQ(Notifier.PendingCount(), 0);
        NotifierTest::TearDown();
    }
    // The first manager added gets id 0, the next id 1, and so on, which is why many tests call
    // TrapTo({0}). The reference returned points into Managers, so a test can still change the
    // manager afterwards.
    TSnmpManager& AddManager(int frequency, const QString& address = QStringLiteral("127.0.0.1"))
    {
        TSnmpManager& m = Managers.AddManager();
        m.Address = address;
        m.Frequency = static_cast<std::uint8_t>(frequency);
        return m;
    }
    // The node's traps go to these managers.
    void TrapTo(std::initializer_list<int> ids)
    {
        // The strings hold macros which are expanded for the alarm. For alarm 42 of major
        // severity, String3 becomes 42 "Major", which also tests quotes inside a value.
        TTrapBehaviour& t = Behaviour().Trap;
        t.Enabled = true;
        for (int id : ids)
            t.Managers.Add(id);
        t.String1 = QStringLiteral("[AlarmRpsName]");
        t.String2 = QStringLiteral("[AlarmDescription]");
        t.String3 = QStringLiteral("[AlarmNumber] \"[AlarmUrgency]\"");
        t.Number3 = 99;
        // Makes the repeat delay of 10 minutes below count instead of the managers' default, which
        // is 30.
        t.UseDefaultRepeatDelay = false;
        t.RepeatDelay = 10;
    }
    // Plays one run of the batching timer: the clock moves on by the 2000 ms interval, the handler
    // runs, and the reports are delivered once the sender is idle. A test must have queued
    // something first, or the assertion on the timer fails.
    void FireSender()
    {
        ASSERT_TRUE(SenderTimer->Active);
        EXPECT_EQ(SenderTimer->Interval, 2000);
        // The clock counts in days, so the interval in milliseconds is divided by the milliseconds
        // of a day.
        Clock += SenderTimer->Interval / kMsecsPerDay;
        // Stopped before the handler is called, as a one-shot timer would be. The other way round,
        // a restart made by the handler would be lost.
        SenderTimer->Stop();
        SenderTimer->OnTimer();
        // A host name is looked up first.
        ASSERT_TRUE(Trapd.WaitFor([this] { return !Sender.IsSending(); }));
        // The outcome of a send reaches the notifier and the log as messages, so they are run
        // before the test looks at either.
        DeliverMessages();
    }
    // The specific trap numbers received so far.
    QStringList Types()
    {
        // The fields of a received line are separated by bars and the fifth one, at index 4, is
        // the specific type with its leading dot, as in .1 or .25.
        QStringList types;
        for (const QString& line : Trapd.Lines())
            types << line.section(QLatin1Char('|'), 4, 4);
        return types;
    }

    // Declared before Managers, whose path is taken from this directory when the members are
    // initialised.
    QTemporaryDir Scratch;
    TSnmpTrapd Trapd;
    TSnmpManagers Managers{Scratch.filePath(QStringLiteral("SnmpManagers.bin"))};
    // The sender's start lies one and a half seconds before the clock, so that the uptime in a
    // trap is not zero at the beginning and its fraction can be checked.
    TDateTime Start = Clock - 1.5 / 86400;
    // Declared ahead of Sender on purpose. If it came later, its null initialiser would wipe a
    // pointer that the timer factory had set while Sender was being constructed.
    TManualTimer* SenderTimer = nullptr;
    // The settings are put together when the function is called and not copied at construction, so
    // a test may change the community later and see it in the trap. The port comes from the trap
    // daemon of this test.
    TTrapSender Sender{[this] {
                           return TTrapSettings{.Community = Managers.Community,
                                                .AgentAddress = QStringLiteral("192.0.2.9"),
                                                .RemotePort = Trapd.Port()};
                       },
                       [this] {
                           auto timer = std::make_unique<TManualTimer>();
                           // The sender owns the timer, and this plain pointer lets the test fire
                           // it by hand. It must not be used once Sender is gone.
                           SenderTimer = timer.get();
                           return timer;
                       },
                       [this] { return Clock; }, Start};
    TNotificationKinds RealKinds;
};

// A rectifier alarm whose node is the test's.
class TBehavedRectifierAlarm : public TRectifierAlarm {
public:
    TBehavedRectifierAlarm(TRps& rps, int id, TNode* node) : TRectifierAlarm(rps, id, 1, QStringLiteral("A1")), Node(node) {}
    // Hands the notifier the test's node, and with it the trap behaviour that TrapTo has filled
    // in.
    TNode* GetNode() const override { return Node; }
    TNode* Node;
};

TEST_F(TrapsTest, TheTrapTypeFollowsTheAlarmsClassAndSeverityAndClearingAddsTen)
{
    TAlarmedRps& rps = AddDevice(1);
    // Frequency 3 sends one trap when the alarm is raised and another when it clears, so each case
    // yields two.
    AddManager(3);
    TrapTo({0});
    struct TCase {
        bool Rectifier;
        int Severity;
        QString Types;
    };
    // Rectifier alarms have types of their own, 3 and 4. For the others critical gives 5, major
    // and urgent share 1, minor and non-urgent share 2, and a severity without a state gives 0.
    // The second type in each row is the first plus 10.
    const TCase cases[] = {
        {true, asUrgent, ".3 .13"},   {true, asNonUrgent, ".4 .14"}, {false, asCritical, ".5 .15"},
        {false, asMajor, ".1 .11"},   {false, asUrgent, ".1 .11"},   {false, asMinor, ".2 .12"},
        {false, asNonUrgent, ".2 .12"}, {false, kSeverityWithoutState, ".0 .10"},
    };
    int id = 0;
    for (const TCase& c : cases) {
        // The cast gives both branches the common base type, without which the conditional
        // expression would not compile.
        TAlarm& alarm = c.Rectifier ? static_cast<TAlarm&>(NewAlarm<TBehavedRectifierAlarm>(rps, c.Severity, "R", ++id, &Node))
                                    : NewAlarm<TBehavedAlarm>(rps, c.Severity, "S", ++id, &Node);
        alarm.Activate(false, -1, true);
        FireSender();
        // The clearing trap is queued at once, also when clearing frees the alarm.
        alarm.Deactivate(false, -1);
        FireSender();
        // Each case adds two traps, so after case number id there are 2 * id lines. For id 3 the
        // text below starts at index 4, which is the fifth and sixth trap, expected as .5 .15.
        ASSERT_TRUE(Trapd.WaitForTraps(2 * id));
        EXPECT_EQ(Types().mid(2 * (id - 1)).join(' '), c.Types) << c.Severity << " " << c.Rectifier;
    }
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(TrapsTest, ThePduCarriesTheSettingsTheTypeTheTimeStampAndTheBindings)
{
    AddDevice(1, QStringLiteral("North"));
    AddManager(0);
    TrapTo({0});
    Managers.Community = QStringLiteral("ops");
    TAlarm& alarm = RaiseOn(42, asMajor, QStringLiteral("Mains fail"));
    const TDateTime activation = alarm.ActivationTime();
    // The uptime is counted in hundredths of a second. The 1.5 seconds before the start, these
    // 10.255 and the 2 of the batching delay make 13.755 seconds, so 1375 is expected with the
    // rest cut off.
    Clock += 10.255 / 86400;
    FireSender();
    ASSERT_TRUE(Trapd.WaitForTraps(1));
    // After the header and community come the enterprise, agent address, generic number, specific
    // number and uptime. The 6 is SNMP version 1's generic number for an enterprise's own traps.
    // Each %1 is replaced by the first arg call, and %2 by the activation time.
    const QString expected =
        QStringLiteral("TRAP TRAP, SNMP v1, community ops|%1|192.0.2.9|6|.1|1375|"
                       "%1.2.1.0 = STRING: \"North\"\t%1.2.2.0 = STRING: \"Mains fail\"\t"
                       "%1.2.3.0 = STRING: \"42 \\\"Major\\\"\"\t%1.2.4.0 = INTEGER: %2\t"
                       "%1.2.5.0 = INTEGER: 42\t%1.2.6.0 = INTEGER: 99")
            .arg(kEnterprise)
            .arg(DateTimeToUnixTime(activation));
    EXPECT_EQ(Trapd.Lines().value(0), expected);

    // The first manager has no heartbeat, so just this one is sent to. Its trap has a single
    // variable, the heartbeat string, and an uptime two seconds later than before: 1575.
    Managers.AddManager().Heartbeat = true;
    Managers.GetManager(1).Address = QStringLiteral("127.0.0.1");
    Notifier.UpdateHeartbeats();
    FireSender();
    ASSERT_TRUE(Trapd.WaitForTraps(2));
    EXPECT_EQ(Trapd.Lines().value(1),
              QStringLiteral("TRAP TRAP, SNMP v1, community ops|%1|192.0.2.9|6|.25|1575|%1.2.1.0 = STRING: \"Status OK\"")
                  .arg(kEnterprise));
}

// Reports to the test and, once, queues a follow-up while the batch is being sent.
struct TQueuedTrap : ITrapMessage {
    // The sender and the log are held by reference and must outlive the trap. Several traps share
    // one log, which is how their order is seen.
    TQueuedTrap(TTrapSender& sender, QString destination, int type, QStringList& log)
        : Sender(sender), Destination(std::move(destination)), Type(type), Log(log)
    {
    }
    TTrapContent TrapContent() const override
    {
        return {.Destination = Destination, .TrapType = Type, .Variables = {{TTrapVariable::vtInteger, "1"}}};
    }
    void TrapSent() override
    {
        Log << QStringLiteral("sent %1").arg(Type);
        // The pointer is cleared before Queue is called, so the follow-up is queued once, even if
        // the same trap were sent again.
        if (FollowUp)
            Sender.Queue(*std::exchange(FollowUp, nullptr));
    }
    void TrapFailed(const QString& text) override { Log << QStringLiteral("failed %1: %2").arg(Type).arg(text); }
    TTrapSender& Sender;
    QString Destination;
    int Type;
    QStringList& Log;
    TQueuedTrap* FollowUp = nullptr;
};

TEST_F(TrapsTest, TrapsQueuedWithinTheDelayLeaveTogetherInOrderAndFollowUpsJoinTheSameSend)
{
    QStringList log;
    const QString here = QStringLiteral("127.0.0.1");
    // Two host names among the addresses: the batch waits for each look-up and keeps its order.
    TQueuedTrap a(Sender, here, 1, log), b(Sender, QStringLiteral("nosuch.invalid"), 2, log),
        c(Sender, QStringLiteral("localhost"), 3, log),
        d(Sender, here, 4, log);
    // The fourth trap is not queued here but by the first one's report, in the middle of the
    // batch.
    a.FollowUp = &d;
    Sender.Queue(a);
    Sender.Queue(b);
    Clock += 1.0 / 86400;
    Sender.Queue(c);
    EXPECT_TRUE(log.isEmpty());
    FireSender();
    // The follow-up went out in the running send, so no second delay was started for it.
    EXPECT_FALSE(Sender.TimerActive());
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], "sent 1");
    EXPECT_TRUE(log[1].startsWith("failed 2: ")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("nosuch.invalid")) << log[1].toStdString();
    EXPECT_EQ(log.mid(2), QStringList({"sent 3", "sent 4"}));
    // Four traps were reported but three arrive, because the one to the unknown host fails at its
    // look-up. The failure does not hold up those behind it.
    ASSERT_TRUE(Trapd.WaitForTraps(3));
    EXPECT_EQ(Types(), QStringList({".1", ".3", ".4"}));
}

TEST_F(TrapsTest, RepeatingModesRepeatUntilTheirAlarmIsObsolete)
{
    struct TCase {
        int Mode;
        // Traps sent on activation, by a repeat while active, after clearing, after acknowledging.
        int Counts[4];
    };
    // The counts are running totals. Mode 0 sends once, mode 1 repeats until the alarm clears, and
    // mode 2 goes on until it is acknowledged: one on activation, two after the repeat, three
    // after clearing, and still three after acknowledging.
    const TCase cases[] = {{0, {1, 1, 1, 1}}, {1, {1, 2, 2, 2}}, {2, {1, 2, 3, 3}}};
    AddDevice(1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        TSnmpManager& manager = AddManager(c.Mode);
        // Drops the manager ids of the earlier cases. TrapTo adds to the list, so otherwise each
        // alarm would also be sent to the managers of the modes before it.
        Behaviour().Trap = {};
        TrapTo({manager.Id});
        // Each case has its own alarm number, one above the manager's id, so the log lines of
        // earlier cases are not counted.
        const QString sent = QStringLiteral("Trap Notification Ok, Destination: 127.0.0.1, Alarm: %1 - ").arg(manager.Id + 1);
        TAlarm& alarm = RaiseOn(manager.Id + 1, asCritical, QStringLiteral("Fuse"));
        std::vector<int> counts;
        // Sends what is queued; a repeat is due one period after the send, less the batching delay.
        auto step = [&](const std::function<void()>& action) {
            if (action)
                action();
            // A longer interval is not the repeat under test and is left alone. The expected wait
            // is 10 minutes less 2 seconds, about 9.967 minutes, after taking off the one extra
            // millisecond in the interval.
            if (Timer->Active && Timer->Interval <= 10 * 60000) {
                EXPECT_NEAR((Timer->Interval - 1) / 60000.0, 10 - 2 / 60.0, 1e-3);
                FireTimer();
            }
            if (SenderTimer->Active)
                FireSender();
            counts.push_back(static_cast<int>(LogText().count(sent)));
        };
        step({});
        step({});
        step([&] { alarm.Deactivate(false, -1); });
        step([&] {
            // Clearing can free an alarm that nothing waits on any more, so the reference is used
            // just while a notification is pending.
            if (Notifier.PendingCount() > 0)
                alarm.Acknowledge();
        });
        EXPECT_EQ(counts, std::vector<int>(std::begin(c.Counts), std::end(c.Counts)));
        EXPECT_EQ(Notifier.PendingCount(), 0);
    }
}

TEST_F(TrapsTest, AFailedTrapIsReportedAndNotRetried)
{
    AddDevice(1);
    // Frequency 1 would repeat after a good send, so the empty pending list below shows that a
    // failure ends the notification.
    AddManager(1, QStringLiteral("nosuch.invalid"));
    TrapTo({0});
    RaiseOn(5, asCritical, QStringLiteral("Fuse"));
    FireSender();
    DeliverMessages();
    EXPECT_EQ(Notifier.PendingCount(), 0);
    // The paddings of 23 and 16 blanks are the lengths of "NOTIFICATION DETAILS - " and "ALARM
    // DETAILS - ", so the labels on the following lines stand under the first one.
    const QString n(23, ' ');
    const QString a(16, ' ');
    const QString port = QString::number(Trapd.Port());
    const QString expected = "\r******   SNMP TRAP NOTIFICATION FAILURE   ******\r\rERROR - Unknown host (udp:nosuch.invalid:" +
                             port + ")\r\rNOTIFICATION DETAILS - Notification Time : 01/03/2026 08:00:00\r" + n +
                             "DEST IP. : nosuch.invalid\r" + n + "Port : " + port + "\r\rALARM DETAILS - Time  : " +
                             DateTimeToStr(0) + "\r" + a + "RPS ID. : 1\r" + a + "Alarm Number : 5\r" + a +
                             "Alarm Desc : Fuse\r\r" + QString(48, '*') + "\r";
    EXPECT_TRUE(LogText().contains(expected)) << LogText().toStdString();
}

TEST_F(TrapsTest, ActiveInactiveSendsTypeOneOnActivationAndElevenAtOnceWhenTheAlarmClears)
{
    AddDevice(1);
    AddManager(3);
    TrapTo({0});
    TAlarm& alarm = RaiseOn(6, asMajor, QStringLiteral("Door"));
    FireSender();
    ASSERT_TRUE(Trapd.WaitForTraps(1));
    alarm.Deactivate(false, -1);
    // The clearing trap waits for the batching delay and not for the 10-minute repeat delay.
    EXPECT_TRUE(SenderTimer->Active);
    FireSender();
    ASSERT_TRUE(Trapd.WaitForTraps(2));
    EXPECT_EQ(Types(), QStringList({".1", ".11"}));
    EXPECT_EQ(Notifier.PendingCount(), 0);
    DeliverMessages();
    EXPECT_EQ(LogText().count("Trap Notification Ok, Destination: 127.0.0.1, Alarm: 6 - Door"), 2);
}

TEST_F(TrapsTest, TheHeartbeatRepeatsAShorterPeriodComesForwardAndAFailureKeepsThePeriod)
{
    TSnmpManager& m = AddManager(0);
    m.Heartbeat = true;
    Managers.HeartbeatRepeatDelay = 30;
    Notifier.UpdateHeartbeats();
    FireSender();
    ASSERT_TRUE(Trapd.WaitForTraps(1));
    EXPECT_EQ(Types(), QStringList({".25"}));
    // Due 30 minutes after the send less the batching delay; a 10-minute period brings it forward.
    EXPECT_NEAR(Notifier.TimerInterval() / 60000.0, 30 - 2 / 60.0, 1e-3);
    // One minute passes, so the old heartbeat is still almost 29 minutes away. With the shorter
    // period it becomes due 10 minutes from now.
    Advance(1);
    Managers.HeartbeatRepeatDelay = 10;
    Notifier.UpdateHeartbeats();
    EXPECT_NEAR(Notifier.TimerInterval() / 60000.0, 10, 1e-3);
    FireTimer();
    FireSender();
    ASSERT_TRUE(Trapd.WaitForTraps(2));

    // The address is changed on the manager whose heartbeat is already pending, so the next send
    // picks up the new one and fails.
    m.Address = QStringLiteral("nosuch.invalid");
    Notifier.UpdateHeartbeats();
    Advance(10);
    FireTimer();
    FireSender();
    DeliverMessages();
    const QString log = LogText();
    EXPECT_TRUE(log.contains("Heartbeat Trap Notification Ok, Destination: 127.0.0.1"));
    const QString n(23, ' ');
    const QString port = QString::number(Trapd.Port());
    EXPECT_TRUE(log.contains("\r******   SNMP HEARTBEAT TRAP FAILURE   ******\r\rERROR - Unknown host (udp:nosuch.invalid:" +
                             port + ")\r\rNOTIFICATION DETAILS - Time : 01/03/2026 08:00:00\r" + n +
                             "DEST IP. : nosuch.invalid\r" + n + "Port : " + port + "\r\r" + QString(48, '*') + "\r"))
        << log.toStdString();
    // Unlike a failed alarm trap, a failed heartbeat stays pending, and its next try comes after
    // the usual period less the batching delay.
    EXPECT_EQ(Notifier.PendingCount(), 1);
    EXPECT_NEAR(Notifier.TimerInterval() / 60000.0, 10 - 2 / 60.0, 1e-3);
}

}  // namespace
}  // namespace ovd::test
