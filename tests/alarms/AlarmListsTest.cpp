// The device's alarm list (keys, finders, summaries, Clear) and the global list's fan-out, batches,
// counts and the notifier's failure.

#include "AlarmsFixture.h"

#include "core/FaultReporter.h"
#include "devices/framework/RpsAlarmBehaviour.h"

namespace ovd::test {
namespace {

using RpsAlarmList = AlarmsTest;

TEST_F(RpsAlarmList, KeysOfEachClassSortAsTextAndFindTheirAlarm)
{
    // The device number is also what Told records when this device's change is passed on, so the
    // numbers chosen in these tests decide the expected Told lists.
    TAlarmedRps& rps = AddDevice(7);
    TRpsAlarmList& list = *rps.AlarmList;
    Raise(rps, 2, asMinor, QStringLiteral("two"));
    Raise(rps, 10, asMinor, QStringLiteral("ten"));
    // Handing the alarm back lets one line both activate it and keep a reference, so the finders
    // below can be checked by address and not only by description.
    auto activate = [](TAlarm& alarm) -> TAlarm& {
        alarm.Activate(false, -1, true);
        return alarm;
    };
    TAlarm& pontal = activate(NewAlarm<TPontalAlarm>(rps, asMinor, "pontal", 3, 105));
    TAlarm& rectifier = activate(NewAlarm<TRectifierAlarm>(rps, asUrgent, "rect", 3, 4, QStringLiteral("R4")));
    TAlarm& urgentString = activate(NewAlarm<TStringAlarm>(rps, asUrgent, "string", 3, 2));
    // The string and bloc alarms share the numbers 3 and 2, and the two battery alarms both have
    // 3, so only the class and the urgency in the key keep them apart.
    TAlarm& bloc = activate(NewAlarm<TBlocAlarm>(rps, asNonUrgent, "bloc", 3, 2, 14));
    TAlarm& urgentBattery = activate(NewAlarm<TBatteryAlarm>(rps, asUrgent, "ubat", 3));
    TAlarm& battery = activate(NewAlarm<TBatteryAlarm>(rps, asNonUrgent, "nubat", 3));
    TAlarm& input = activate(NewAlarm<TDigitalInputAlarm>(rps, asMinor, "input", 5, 1));

    QStringList keys;
    for (int i = 0; i < list.GetCount(); ++i)
        keys << TRpsAlarmList::GetAlarmKey(*list.GetAlarm(i));
    // Keys compare character by character, so "sa 10" comes before "sa 2" because '1' is less than
    // '2'. The severity chooses the prefix for batteries: the urgent one becomes "ubata 3" and the
    // non-urgent one "nubata 3". The digital input alarm gets an "sa" key like a system alarm.
    EXPECT_EQ(keys, (QStringList{"nubata 3", "nurba 3 2 14", "ra 3 4", "sa 10", "sa 2", "sa 5", "sma 3 105",
                                 "ubata 3", "ursa 3 2"}));
    EXPECT_EQ(list.FindSystemAlarm(2)->GetDescription(), QStringLiteral("two"));
    // The input alarm was made with 5 and 1, but its key "sa 5" holds only the first number, which
    // is why the system alarm finder returns it.
    EXPECT_EQ(list.FindSystemAlarm(5), &input);
    EXPECT_EQ(list.FindPontalAlarm(3, 105), &pontal);
    EXPECT_EQ(list.FindRectifierAlarm(3, 4), &rectifier);
    EXPECT_EQ(list.FindStringAlarm(3, true, 2), &urgentString);
    // The numbers match a listed alarm, but urgency is part of the key, so asking for the
    // non-urgent string alarm gives null and not the urgent one.
    EXPECT_EQ(list.FindStringAlarm(3, false, 2), nullptr);
    EXPECT_EQ(list.FindBlocAlarm(3, false, 2, 14), &bloc);
    EXPECT_EQ(list.FindBatteryAlarm(3, true), &urgentBattery);
    EXPECT_EQ(list.FindBatteryAlarm(3, false), &battery);
    // Several alarms carry the number 3, yet none has the key "sa 3". A number alone never makes a
    // match across classes.
    EXPECT_EQ(list.FindSystemAlarm(3), nullptr);
}

TEST_F(RpsAlarmList, TheFirstAlarmKeepsItsKeyAndTheDeviceListHoldsAndFreesTheSecond)
{
    TAlarmedRps& rps = AddDevice(7);
    TSystemAlarm& first = Raise(rps, 1, asMinor, QStringLiteral("first"));
    // A second alarm with id 1 would have the same key. It is still counted in both lists, but a
    // lookup by that key keeps returning the first.
    TSystemAlarm& second = Raise(rps, 1, asMinor, QStringLiteral("second"));
    EXPECT_EQ(rps.AlarmList->GetCount(), 2);
    EXPECT_EQ(rps.AlarmList->FindSystemAlarm(1), &first);
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 2);

    // Each leaves by its own entry: the first stays listed when the second goes.
    second.DeactivateAndRemove(false, -1);
    EXPECT_EQ(rps.AlarmList->GetCount(), 1);
    EXPECT_EQ(rps.AlarmList->FindSystemAlarm(1), &first);
    // With "first" still holding the key, "third" is another duplicate, so Clear has to free an
    // alarm that no key lookup would return.
    Raise(rps, 1, asMinor, QStringLiteral("third"));
    rps.AlarmList->Clear();
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0) << "every alarm of the device freed";
}

TEST_F(RpsAlarmList, SummariesAndCounts)
{
    TAlarmedRps& rps = AddDevice(7);
    TRpsAlarmList& list = *rps.AlarmList;
    // An empty list reports state 0, the same value as a list whose only active alarm is masked.
    EXPECT_EQ(list.GetAlarmState(), 0);
    EXPECT_FALSE(list.HasActiveAlarms());
    // The system's own alarm (id 0) does not make the device's alarms active.
    Raise(rps, 0, asCritical, QStringLiteral("comms")).Acknowledge();
    EXPECT_FALSE(list.HasActiveAlarms());
    Raise(rps, 1, asUrgent, QStringLiteral("urgent"));
    Raise(rps, 2, asMinor, QStringLiteral("minor")).Acknowledge();
    // The unacknowledged urgent alarm gives 5, while the acknowledged critical gives 3 and the
    // acknowledged minor 1. The summary is the highest of these, so an unacknowledged urgent alarm
    // outranks an acknowledged critical one.
    EXPECT_EQ(list.GetAlarmState(), 5);
    EXPECT_EQ(list.GetCriticalAlarmState(), 3);
    EXPECT_EQ(list.GetMajorAlarmState(), 5);
    EXPECT_EQ(list.GetMinorAlarmState(), 1);
    // The two are the id 0 alarm and the minor one. Id 0 is left out of HasActiveAlarms but does
    // count here and in the critical state.
    EXPECT_EQ(list.CountAcknowledged(), 2);
    EXPECT_TRUE(list.HasActiveAlarms());

    NewAlarm<TPontalAlarm>(rps, asMinor, "member", 4, 105).Activate(false, -1, true);
    // The first number is 0 here and 4 in the alarm above. With 0 the alarm does not count as a
    // member alarm, so 106 is answered with false just like 107, which has no alarm at all.
    NewAlarm<TPontalAlarm>(rps, asMinor, "member own", 0, 106).Activate(false, -1, true);
    EXPECT_TRUE(list.HasActiveMemberAlarm(105));
    EXPECT_FALSE(list.HasActiveMemberAlarm(106));
    EXPECT_FALSE(list.HasActiveMemberAlarm(107));

    TAlarmedRps& maskedOnly = AddDevice(8);
    TSystemAlarm& masked = NewAlarm(maskedOnly, asCritical, "masked", 1);
    // The mask is set before activation, so the alarm is never active and unmasked, and even a
    // critical one leaves the state at 0.
    masked.SetMasked(true);
    masked.Activate(false, -1, true);
    EXPECT_EQ(maskedOnly.AlarmList->GetAlarmState(), 0);
}

TEST_F(RpsAlarmList, ClearFreesEveryAlarmInOneBatch)
{
    TAlarmedRps& rps = AddDevice(7);
    for (int id = 1; id <= 3; ++id)
        Raise(rps, id, asCritical, QStringLiteral("A%1").arg(id));
    // Dropping the entries made by the three raises leaves only what Clear itself causes.
    Parties.Log.clear();
    rps.AlarmList->Clear();
    EXPECT_EQ(rps.AlarmList->GetCount(), 0);
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0);
    // From the last entry, and told once at the end.
    EXPECT_EQ(Parties.Of("notifier"), (QStringList{"notifier begin", "notifier removed A3", "notifier removed A2",
                                                   "notifier removed A1", "notifier end"}));
    // Told was not emptied after the raises, so the single 7 also shows that raising outside a
    // batch adds nothing to it.
    EXPECT_EQ(Told, QList<int>{7});
    Parties.Log.clear();
    // Clearing an empty list must not even open a batch, or the log would hold begin and end
    // entries.
    rps.AlarmList->Clear();
    EXPECT_EQ(Parties.Log, QStringList());
}

TEST_F(RpsAlarmList, ClearDuringShutdownOpensNoBatchAndTellsNobody)
{
    TAlarmedRps& rps = AddDevice(7);
    Raise(rps, 1, asCritical, QStringLiteral("A1"));
    Parties.Log.clear();
    // The flag is set after the raise, so the alarm is listed normally and only its removal
    // happens during shutdown. The alarm must still be freed although nobody hears of it.
    Parties.ShuttingDown = true;
    rps.AlarmList->Clear();
    EXPECT_EQ(Parties.Log, QStringList());
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0);
    EXPECT_TRUE(Told.isEmpty());
}

using GlobalAlarmList = AlarmsTest;

TEST_F(GlobalAlarmList, ABatchTellsEachChangedDeviceOnceInKeyOrder)
{
    TAlarmedRps& seven = AddDevice(7);
    TAlarmedRps& ten = AddDevice(10);
    // Device 12 has no alarm raised in the batch, so it must be missing from Told below.
    AddDevice(12);
    TAlarmList& list = GetGlobalAlarmList();
    list.BeginUpdate();
    Raise(seven, 1, asCritical, QStringLiteral("A"));
    Raise(seven, 2, asMinor, QStringLiteral("B"));
    Raise(ten, 1, asMajor, QStringLiteral("C"));
    EXPECT_TRUE(Told.isEmpty());
    list.EndUpdate();
    // "10" sorts before "7".
    EXPECT_EQ(Told, (QList<int>{10, 7}));
    // The parties are opened in the order notifier, main, view and closed in reverse, so the
    // notifier's batch encloses the other two.
    EXPECT_EQ(Parties.Log.first(3), (QStringList{"notifier begin", "main begin", "view begin"}));
    EXPECT_EQ(Parties.Log.mid(Parties.Log.size() - 4),
              (QStringList{"view end changed", "main indicators", "main end", "notifier end"}));
    EXPECT_EQ(list.CountActive({asCritical}), 1);
    // CountActive adds up all the severities it is given. Only "C" on device 10 is major and
    // nothing is urgent, hence 1.
    EXPECT_EQ(list.CountActive({asMajor, asUrgent}), 1);
    EXPECT_EQ(list.CountActive({asMinor, asNonUrgent}), 1);
    EXPECT_EQ(list.GetUnacknowledgedCount(), 3);

    Told.clear();
    Parties.Log.clear();
    // A batch without changes still opens and closes each party, but the view is told "unchanged"
    // and the main indicators are not refreshed.
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_TRUE(Told.isEmpty());
    EXPECT_EQ(Parties.Log, (QStringList{"notifier begin", "main begin", "view begin", "view end unchanged",
                                        "main end", "notifier end"}));
}

TEST_F(GlobalAlarmList, DuringShutdownABatchOnlyEndsTheNotifiersBatch)
{
    TAlarmedRps& rps = AddDevice(7);
    GetGlobalAlarmList().BeginUpdate();
    Raise(rps, 1, asCritical, QStringLiteral("A"));
    Parties.ShuttingDown = true;
    // The notifier's batch was opened before shutdown began, so it still has to be closed.
    // Clearing the log here leaves only what EndUpdate does.
    Parties.Log.clear();
    GetGlobalAlarmList().EndUpdate();
    EXPECT_EQ(Parties.Log, QStringList{"notifier end"});
    EXPECT_TRUE(Told.isEmpty());
}

// Batches opened inside a batch only count: devices changed before an inner batch are still told
// at the outer end, and the notifier's batch ends once.
TEST_F(GlobalAlarmList, InnerBatchesNeitherForgetEarlierChangesNorEndTheOuterBatch)
{
    TAlarmedRps& seven = AddDevice(7);
    TAlarmedRps& eight = AddDevice(8);
    Raise(eight, 1, asMinor, QStringLiteral("old"));
    Parties.Log.clear();
    Told.clear();
    GetGlobalAlarmList().BeginUpdate();
    Raise(seven, 1, asCritical, QStringLiteral("A"));
    // Clear opens a batch of its own inside the outer one. Its end must neither tell device 7
    // early nor lose the change already noted for it.
    eight.AlarmList->Clear();
    EXPECT_TRUE(Told.isEmpty());
    EXPECT_EQ(Parties.Of("notifier").filter("end"), QStringList());
    GetGlobalAlarmList().EndUpdate();
    EXPECT_EQ(Told, (QList<int>{7, 8}));
    EXPECT_EQ(Parties.Of("notifier"), (QStringList{"notifier begin", "notifier activated A", "notifier removed old",
                                                   "notifier end"}));
    // An unbalanced end has nothing to finish.
    GetGlobalAlarmList().EndUpdate();
    EXPECT_EQ(Parties.Of("notifier").size(), 4);
}

TEST_F(GlobalAlarmList, ADeviceFreedInsideABatchIsNotToldAtItsEnd)
{
    TAlarmedRps& rps = AddDevice(7);
    Raise(rps, 1, asMinor, QStringLiteral("A"));
    GetGlobalAlarmList().BeginUpdate();
    Raise(rps, 2, asMinor, QStringLiteral("B"));
    // Device 7 is waiting to be told when it is destroyed, so it has to leave the list of changed
    // devices as well, or EndUpdate would reach a dead object.
    Devices.clear();
    GetGlobalAlarmList().EndUpdate();
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0);
}

TEST_F(GlobalAlarmList, ANotifierFailureIsReportedAndShownAndTheBatchEnds)
{
    // A full stop is added only when the failure text has no closing mark: "no printer" gains one,
    // while "no printer." and "no printer!" stay as they are.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("no printer"), QStringLiteral("Unhandled Exception in AlarmNotfier.\rno printer.")},
        {QStringLiteral("no printer."), QStringLiteral("Unhandled Exception in AlarmNotfier.\rno printer.")},
        {QStringLiteral("no printer!"), QStringLiteral("Unhandled Exception in AlarmNotfier.\rno printer!")},
    };
    for (const auto& [failure, shown] : cases) {
        SCOPED_TRACE(failure.toStdString());
        Parties.NotifierFailure = failure;
        Messages.Entries.clear();
        GetGlobalAlarmList().BeginUpdate();
        GetGlobalAlarmList().EndUpdate();
        ASSERT_EQ(Messages.Entries.size(), 1u);
        EXPECT_EQ(Messages.Entries[0].Text, shown);
        // A new batch starts afresh.
        Parties.NotifierFailure.clear();
        Parties.Log.clear();
        GetGlobalAlarmList().BeginUpdate();
        // Only an outermost batch logs a begin, so this entry proves that the failed batch brought
        // the nesting count back to zero.
        EXPECT_EQ(Parties.Log.first(), QStringLiteral("notifier begin"));
        GetGlobalAlarmList().EndUpdate();
    }
    EXPECT_TRUE(FaultText().contains(QStringLiteral("no printer!"))) << FaultText().toStdString();
}

TEST_F(GlobalAlarmList, TheFrameworksCommsLostAlarmIsAListedSystemAlarm)
{
    TAlarmedRps& rps = AddDevice(7);
    UseAlarmList();
    std::unique_ptr<ISystemAlarm> created = GetAlarmList().CreateSystemAlarm(rps, 0);
    ISystemAlarm* alarm = created.get();
    alarm->SetSeverity(asUrgent);
    alarm->SetDescription(QStringLiteral("lost"));
    alarm->Activate(false, -1, true);
    // Once activated, the alarm belongs to the device's list, which frees it. Keeping it in the
    // unique_ptr too would delete it twice.
    created.release();
    EXPECT_EQ(rps.AlarmList->FindSystemAlarm(0), alarm);
    EXPECT_EQ(GetEventAlarmList(), &GetGlobalAlarmList());
    IEventAlarm* asEvent = GetEventAlarmList()->AsEventAlarm(rps.AlarmList->FindSystemAlarm(0));
    // The handle must lead back to the very same event alarm as long as the alarm is listed.
    EXPECT_EQ(GetEventAlarmList()->FindListedAlarm(asEvent->EventAlarmHandle()), asEvent);
    // The devices go first, while the global list that their alarms are entered in still exists.
    Devices.clear();
    FreeGlobalAlarmList();
    EXPECT_EQ(GetEventAlarmList(), nullptr);
    RegisterRpsAlarmBehaviourClass({});
}

}  // namespace
}  // namespace ovd::test
