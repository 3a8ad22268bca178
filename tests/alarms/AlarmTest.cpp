// Alarm objects: the severity tables, the descriptions of each class and the life of an alarm in the
// lists (activation, clearing under the clear threshold, acknowledgement, masking, removal).

#include "AlarmsFixture.h"

namespace ovd::test {
namespace {

// One row of the expected tables. Unacknowledged is the image of a listed alarm that nobody has
// acknowledged; Acknowledged is the image of an active alarm that is either acknowledged or
// masked.
struct TSeverityCase {
    int Severity;
    int PriorityId;
    const char* Name;
    int Unacknowledged;
    int Acknowledged;
};

TEST(AlarmTables, SeverityPriorityNameAndStateImages)
{
    // For severities 0 to 4 the priority is the severity plus one, and the unacknowledged image is
    // the acknowledged one plus three: Major gives priority 2 and images 2 and 5. Severity 5
    // stands outside both rules, with priority 0 and no image in either state.
    const TSeverityCase cases[] = {
        {.Severity = 0, .PriorityId = 1, .Name = "Critical", .Unacknowledged = 6, .Acknowledged = 3},
        {.Severity = 1, .PriorityId = 2, .Name = "Major", .Unacknowledged = 5, .Acknowledged = 2},
        {.Severity = 2, .PriorityId = 3, .Name = "Urgent", .Unacknowledged = 5, .Acknowledged = 2},
        {.Severity = 3, .PriorityId = 4, .Name = "Minor", .Unacknowledged = 4, .Acknowledged = 1},
        {.Severity = 4, .PriorityId = 5, .Name = "Non-Urgent", .Unacknowledged = 4, .Acknowledged = 1},
        {.Severity = 5, .PriorityId = 0, .Name = "Unknown", .Unacknowledged = 0, .Acknowledged = 0},
    };
    for (const TSeverityCase& c : cases) {
        SCOPED_TRACE(c.Severity);
        EXPECT_EQ(PriorityIdOf(c.Severity), c.PriorityId);
        EXPECT_EQ(SeverityNameOf(c.Severity), QLatin1String(c.Name));
        // While listed and unacknowledged the image does not depend on activity.
        EXPECT_EQ(StateImageIndexOf(c.Severity, true, false, false), c.Unacknowledged);
        EXPECT_EQ(StateImageIndexOf(c.Severity, false, false, false), c.Unacknowledged);
        EXPECT_EQ(StateImageIndexOf(c.Severity, true, true, false), c.Acknowledged);
        EXPECT_EQ(StateImageIndexOf(c.Severity, true, false, true), c.Acknowledged);
        // An inactive alarm that is acknowledged or masked has no reason to stay listed, so its
        // image is 0 at every severity.
        EXPECT_EQ(StateImageIndexOf(c.Severity, false, true, false), 0);
        EXPECT_EQ(StateImageIndexOf(c.Severity, false, false, true), 0);
    }
}

// Rectifier texts are device texts the dictionary knows; the others translate only the template.
class TDeviceTexts : public ITextDictionary {
public:
    bool GetActive() const override { return true; }
    QString Translate(const QString& s) const override
    {
        // The template is known separately from the device text, so a rectifier text is put
        // together from two translations: "Redresseur %s %s" filled with R4 and "Ventilateur".
        // Other strings come back unchanged.
        return s == "Fan Fail" ? QStringLiteral("Ventilateur") : s == "Rectifier %s %s" ? QStringLiteral("Redresseur %s %s") : s;
    }
};

using AlarmClasses = AlarmsTest;

TEST_F(AlarmClasses, DescriptionsAndTypeNamesOfEachClass)
{
    TDeviceTexts texts;
    // The dictionary is a local of this test, so it has to be taken out again before the test
    // returns. The descriptions are read while it is installed and only compared afterwards.
    SetMainWindowDictionary(&texts);
    TAlarmedRps& rps = AddDevice(7);
    std::vector<std::unique_ptr<TAlarm>> alarms;
    alarms.emplace_back(new TSystemAlarm(rps, 1));
    alarms.emplace_back(new TPontalAlarm(rps, 1, 9));
    alarms.emplace_back(new TDigitalInputAlarm(rps, 1, 3));
    alarms.emplace_back(new TBatteryAlarm(rps, 1));
    alarms.emplace_back(new TStringAlarm(rps, 1, 2));
    alarms.emplace_back(new TBlocAlarm(rps, 1, 2, 14));
    alarms.emplace_back(new TRectifierAlarm(rps, 1, 4, QStringLiteral("R4")));
    QStringList seen;
    for (auto& alarm : alarms) {
        alarm->SetDescription(QStringLiteral("Fan Fail"));
        seen << alarm->GetAlarmTypeName() + ": " + alarm->GetDescription();
    }
    SetMainWindowDictionary(nullptr);
    // The second alarm was made with the numbers 1 and 9 but shows neither. "Fan Fail" stays
    // English in all but the rectifier's line, although the dictionary has a translation for it.
    EXPECT_EQ(seen, (QStringList{"System: Fan Fail", "System: Fan Fail", "System: Fan Fail Digitial Input 3",
                                 "Battery: Fan Fail", "String: Fan Fail, String 2", "Bloc: Fan Fail, String 2, Bloc 14",
                                 "Rectifier: Redresseur R4 Ventilateur"}));
}

TEST_F(AlarmClasses, NewAlarmDefaultsAndNoteSummary)
{
    // This alarm can live on the stack because it is never activated, so no list ever holds it.
    TSystemAlarm alarm(AddDevice(7), 3);
    EXPECT_TRUE(alarm.IsNonUrgent());
    EXPECT_EQ(alarm.NoteId(), -1);
    EXPECT_FALSE(alarm.IsActive() || alarm.Acknowledged() || alarm.InList() || alarm.Masked());
    alarm.SetUrgent(true);
    EXPECT_TRUE(alarm.IsUrgent());
    // The summary stops at the first line break and marks the cut with three dots. A single long
    // line is cut to 50 characters without dots, as the 60 character note below shows.
    alarm.SetNote(QStringLiteral("first line\rsecond line"));
    EXPECT_EQ(alarm.NoteSummary(), QStringLiteral("first line..."));
    alarm.SetNote(QString(60, QLatin1Char('x')));
    EXPECT_EQ(alarm.NoteSummary(), QString(50, QLatin1Char('x')));
    // Handles are never given twice.
    TSystemAlarm other(alarm.Rps(), 3);
    EXPECT_NE(other.EventAlarmHandle(), alarm.EventAlarmHandle());
}

using AlarmLife = AlarmsTest;

TEST_F(AlarmLife, ActivationListsTheAlarmEverywhereAndTellsEveryParty)
{
    TAlarmedRps& rps = AddDevice(7);
    TSystemAlarm& alarm = Raise(rps, 12, asMajor, QStringLiteral("Mains Fail"));
    EXPECT_TRUE(alarm.InList());
    EXPECT_TRUE(GetGlobalAlarmList().Contains(alarm));
    EXPECT_EQ(rps.AlarmList->FindSystemAlarm(12), &alarm);
    EXPECT_EQ(GetGlobalAlarmList().FindListedAlarm(alarm.EventAlarmHandle()), &alarm);
    EXPECT_EQ(Parties.Log, (QStringList{"notifier activated Mains Fail", "rectifier added Mains Fail",
                                        "view added Mains Fail"}));

    // The second activation must fail before anybody is told. The comparison of the log from entry
    // 3 on, further down, would show an extra entry otherwise.
    try {
        alarm.Activate(false, -1, true);
        FAIL();
    } catch (const EActivateAlarm& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Activating alarm 'Mains Fail' but it's already active."));
    }
    alarm.Acknowledge();
    EXPECT_EQ(alarm.GetStateImageIndex(), 2);
    // The handle is read now because clearing an acknowledged alarm drops it, and the reference
    // must not be used after that.
    const std::uint64_t handle = alarm.EventAlarmHandle();
    alarm.Deactivate(false, -1);
    // Acknowledged: gone at once.
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0);
    EXPECT_EQ(rps.AlarmList->GetCount(), 0);
    EXPECT_EQ(GetGlobalAlarmList().FindListedAlarm(handle), nullptr);
    // The first three entries belong to the activation. Acknowledging and clearing together tell
    // the rectifier window and the view of one change, and the notifier hears only of the removal.
    EXPECT_EQ(Parties.Log.mid(3), (QStringList{"rectifier changed Mains Fail", "view changed Mains Fail",
                                               "notifier removed Mains Fail", "rectifier removed Mains Fail",
                                               "view removed Mains Fail"}));
}

TEST_F(AlarmLife, DeactivatingAnInactiveAlarmRaisesAndChangesNothing)
{
    TSystemAlarm alarm(AddDevice(7), 1);
    alarm.SetDescription(QStringLiteral("Door"));
    try {
        alarm.Deactivate(true, -1);
        // Reached only when nothing was thrown. It records a failure and returns, so the handler
        // below cannot hide it.
        FAIL();
    } catch (const EDeactivateAlarm& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Deactivating alarm 'Door' but it's not active."));
    }
    EXPECT_FALSE(alarm.InList());
}

// Which cleared unacknowledged alarms stay listed, by the configured threshold.
class ClearThreshold : public AlarmsTest, public testing::WithParamInterface<std::pair<const char*, int>> {
protected:
    void SetUp() override
    {
        // ConfigBody writes Threshold into the configuration text, so it has to be set before the
        // base SetUp runs; otherwise each case would run with the default "min".
        Threshold = GetParam().first;
        AlarmsTest::SetUp();
    }
};

TEST_P(ClearThreshold, KeepsClearedAlarmsBelowTheThresholdUntilAcknowledged)
{
    EXPECT_EQ(GetGlobalAlarmList().ClearThreshold(), GetParam().second);
    TAlarmedRps& rps = AddDevice(7);
    for (int severity = asCritical; severity <= kSeverityWithoutState; ++severity) {
        SCOPED_TRACE(severity);
        TSystemAlarm& alarm = Raise(rps, 20 + severity, severity, QStringLiteral("A%1").arg(severity));
        alarm.Deactivate(false, -1);
        // The threshold itself is excluded. With "maj" (1) only severity 0 is kept, with "min" (3)
        // severities 0 to 2 are, and with "cri" (0) none is.
        const bool kept = severity < GetParam().second;
        // An assertion that ends the test, because the branch below uses the alarm, which is gone
        // if it was not kept.
        ASSERT_EQ(rps.AlarmList->FindSystemAlarm(20 + severity) != nullptr, kept);
        if (kept) {
            // The kept alarm is inactive, yet the active image is expected: until it is
            // acknowledged both are the same.
            EXPECT_EQ(alarm.GetStateImageIndex(), StateImageIndexOf(severity, true, false, false));
            EXPECT_EQ(GetGlobalAlarmList().GetUnacknowledgedCount(), 1);
            // Kept and active again: the same object.
            alarm.Activate(false, -1, true);
            EXPECT_EQ(rps.AlarmList->FindSystemAlarm(20 + severity), &alarm);
            alarm.Deactivate(false, -1);
            // Acknowledging an alarm that is already cleared removes it, so from here on it is
            // looked up by id and not through the reference.
            alarm.Acknowledge();
            EXPECT_EQ(rps.AlarmList->FindSystemAlarm(20 + severity), nullptr);
        }
        EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0);
    }
}

// Letter case does not matter, and an unknown word gives the same threshold as "min".
INSTANTIATE_TEST_SUITE_P(Values, ClearThreshold,
                         testing::Values(std::pair{"min", 3}, std::pair{"maj", 1}, std::pair{"MAJ", 1},
                                         std::pair{"cri", 0}, std::pair{"other", 3}));

TEST_F(AlarmLife, MaskedAlarmIsListedButNeverNotifiedCountedOrKept)
{
    TAlarmedRps& rps = AddDevice(7);
    TSystemAlarm& masked = NewAlarm(rps, asCritical, QStringLiteral("Masked"), 4);
    // Masking comes before the activation, so that the notifier has no moment in which it could
    // hear of the alarm.
    masked.SetMasked(true);
    masked.Activate(false, -1, true);
    EXPECT_EQ(Parties.Of("notifier"), QStringList());
    // Image 3 is that of an acknowledged Critical alarm. Masked alarms borrow it, but they enter
    // neither the acknowledged nor the unacknowledged count; only CountActive still includes them.
    EXPECT_EQ(masked.GetStateImageIndex(), 3);
    EXPECT_EQ(GetGlobalAlarmList().CountActive({asCritical}), 1);
    EXPECT_EQ(GetGlobalAlarmList().GetUnacknowledgedCount(), 0);
    EXPECT_EQ(GetGlobalAlarmList().GetAcknowledgedCount(), 0);
    EXPECT_EQ(rps.AlarmList->GetAlarmState(), 0);
    // Unmasked, this unacknowledged Critical alarm would stay listed under the default threshold
    // of 3.
    masked.Deactivate(false, -1);
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0);
}

TEST_F(AlarmLife, AShuttingDownDeviceKeepsNoClearedAlarm)
{
    TAlarmedRps& rps = AddDevice(7);
    TSystemAlarm& alarm = Raise(rps, 1, asCritical, QStringLiteral("Critical"));
    // Severity 0 lies under the default threshold, so only this flag makes the cleared alarm go.
    rps.ShuttingDown = true;
    alarm.Deactivate(false, -1);
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0);
    rps.ShuttingDown = false;
}

TEST_F(AlarmLife, DeactivateAndRemoveAndRemoveAndFreeAlwaysDropTheAlarm)
{
    TAlarmedRps& rps = AddDevice(7);
    // Both alarms are Critical and unacknowledged, which a plain Deactivate would keep.
    // RemoveAndFree needs no deactivation first.
    Raise(rps, 1, asCritical, QStringLiteral("One")).DeactivateAndRemove(false, -1);
    Raise(rps, 2, asCritical, QStringLiteral("Two")).RemoveAndFree();
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 0);
    EXPECT_EQ(rps.AlarmList->GetCount(), 0);
    EXPECT_EQ(Parties.Of("notifier"), (QStringList{"notifier activated One", "notifier removed One",
                                                   "notifier activated Two", "notifier removed Two"}));
    // A new alarm that never was listed is only freed.
    NewAlarm(rps, asMinor, QStringLiteral("Three"), 3).RemoveAndFree();
    // Four entries are the adding and removing of One and Two; the third alarm leaves no trace.
    EXPECT_EQ(Parties.Of("view").size(), 4);
}

TEST_F(AlarmLife, AcknowledgingAnActiveAlarmKeepsItWithoutNotifying)
{
    TAlarmedRps& rps = AddDevice(7);
    TSystemAlarm& alarm = Raise(rps, 1, asMinor, QStringLiteral("Minor"));
    Parties.Log.clear();
    // The alarm is still active, so acknowledging changes its image and counts but does not remove
    // it.
    alarm.Acknowledge();
    EXPECT_TRUE(alarm.InList());
    EXPECT_EQ(alarm.GetStateImageIndex(), 1);
    EXPECT_EQ(Parties.Of("notifier"), QStringList());
    EXPECT_EQ(GetGlobalAlarmList().GetAcknowledgedCount(), 1);
    EXPECT_EQ(rps.AlarmList->CountAcknowledged(), 1);
}

}  // namespace
}  // namespace ovd::test
