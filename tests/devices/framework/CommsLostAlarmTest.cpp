// The data age of a device, its communications-lost alarm and the clock-difference text.

#include "FakeAlarms.h"
#include "polling/PollingWorld.h"

#include "devices/framework/FormatClockError.h"
#include "devices/framework/ListedObserver.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/framework/RpsDataAgeElement.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

TEST(FormatClockError, WordsTheDifferenceInDaysHoursMinutesAndSeconds)
{
    // Differences are in days, so 1.5 reads as 1 day 12 hours. A positive or zero difference is
    // worded as behind, a negative one as ahead.
    constexpr double kSecond = 1.0 / 86400;
    const struct {
        double Difference;
        const char* Text;
    } cases[] = {
        {1.5, "The clock was 1 day 12 hours behind"},
        {1, "The clock was 1 day 0 hours behind"},
        {-61 * kSecond, "The clock was 1 min 1 sec ahead"},
        {0, "The clock was behind"},
        {(2 * 86400 + 2 * 3600 + 2 * 60 + 2) * kSecond, "The clock was 2 days 2 hours 2 mins 2 secs behind"},
        {-(3600 + 60 + 1) * kSecond, "The clock was 1 hour 1 min 1 sec ahead"},
        {(2 * 86400 + 5) * kSecond, "The clock was 2 days 0 hours 5 secs behind"},
        // Beyond a few hours a single-precision difference lost whole seconds.
        {10802 * kSecond, "The clock was 3 hours 2 secs behind"},
        {(40 * 86400 + 7) * kSecond, "The clock was 40 days 0 hours 7 secs behind"},
        // Milliseconds are dropped, after the difference is rounded to them.
        {0.4 * kSecond, "The clock was behind"},
        {59.9996 * kSecond, "The clock was 1 min behind"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatClockError(c.Difference), QString::fromLatin1(c.Text)) << c.Text;
}

class DataAge : public PollingWorld {
protected:
    TPollRps Rps;
    TRecordingObserver Observer;
};

TEST_F(DataAge, IsUnknownUntilPolledAndAfterReset)
{
    TRpsDataAgeElement age(Rps, Timers.Factory());
    // -1 marks an unknown age. It has to stay distinct from 0, which is a valid age right after a
    // poll.
    EXPECT_EQ(age.GetDataAge(), -1);
    EXPECT_EQ(age.GetAlarmAge(), -1);
    EXPECT_TRUE(Timers.Running().empty());

    age.DataAvailable();
    EXPECT_GE(age.GetDataAge(), 0);
    // Ages are fractions of a day, so this bound is one hour, wide enough for a slow run.
    EXPECT_LT(age.GetDataAge(), 1.0 / 24);
    // The two ages are kept apart: polled data alone leaves the alarm age unknown.
    EXPECT_EQ(age.GetAlarmAge(), -1);
    age.AlarmStateReceived();
    EXPECT_GE(age.GetAlarmAge(), 0);
    EXPECT_EQ(Timers.Running(), (std::vector<int>{60000, 10000}));

    age.Reset();
    EXPECT_EQ(age.GetDataAge(), -1);
    EXPECT_EQ(age.GetAlarmAge(), -1);
    EXPECT_TRUE(Timers.Running().empty());
}

// An age is the time gone by: the local zone moving on (summer time, the operator changing it)
// between the poll and the reading does not age the data.
TEST_F(DataAge, IsTheTimeGoneByWhateverTheLocalZoneDoes)
{
    // TZ belongs to the whole process, so the old value is kept for later tests. Whether it was
    // set is noted separately, because an unset TZ and an empty one both read as an empty array.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    TRpsDataAgeElement age(Rps, Timers.Factory());
    qputenv("TZ", "UTC0");
    age.DataAvailable();
    age.AlarmStateReceived();
    // In POSIX notation this zone is five hours ahead of UTC. An age taken from local clock times
    // would jump by 300 minutes and break the one-minute bound below.
    qputenv("TZ", "XYZ-5");
    const double dataAge = age.GetDataAge();
    const double alarmAge = age.GetAlarmAge();
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    constexpr double kMinute = 1.0 / (24 * 60);
    EXPECT_GE(dataAge, 0);
    EXPECT_LT(dataAge, kMinute);
    EXPECT_GE(alarmAge, 0);
    EXPECT_LT(alarmAge, kMinute);
}

TEST_F(DataAge, EachTickTellsTheObserversAndTheTimerRunsOn)
{
    TRpsDataAgeElement age(Rps, Timers.Factory());
    const TListedObserver listed(Rps, Observer);
    age.DataChanged();
    ASSERT_TRUE(Timers.Fire());
    ASSERT_TRUE(Timers.Fire());
    // Two ticks give exactly two messages, so the DataChanged call before them sends none of its
    // own.
    EXPECT_EQ(Observer.Messages, (std::vector<unsigned>{WM_RPS_STATUS_CHANGED, WM_RPS_STATUS_CHANGED}));
    EXPECT_EQ(Timers.Running(), std::vector<int>{60000});
}

class CommsLostAlarm : public FrameworkFixture {
protected:
    // The text is built from Severity at the time of the call, so a test can change the field and
    // write the configuration again.
    QByteArray ConfigBody() const override
    {
        return "[Polling]\nComms Lost Alarm Threshold=3\nComms Lost Alarm Severity[cri|maj|min|urg|nonurg]="
            + Severity + "\n";
    }
    // Null as long as no alarm is listed, which the failed activation below relies on.
    TFakeAlarm* Raised() { return Alarms.Alarm(0); }

    QByteArray Severity = "MAJ";
    TTestRps Rps;
    TFakeAlarms Alarms;
};

TEST_F(CommsLostAlarm, RaisedAtTheThresholdOnceAndClearedByTheNextGoodSession)
{
    TRemoteCommsAlarm alarm(Rps, Alarms);
    // A good session with no failure before it must leave the log empty.
    alarm.CommsRestored();
    alarm.CommsFailed(QStringLiteral("first"));
    alarm.CommsFailed(QStringLiteral("second"));
    EXPECT_TRUE(Alarms.Log.isEmpty());

    alarm.CommsFailed(QStringLiteral("Connection refused"));
    alarm.CommsFailed(QStringLiteral("fourth"));
    // The third failure reaches the threshold of 3 and supplies the alarm text. The fourth adds
    // nothing, as the alarm is already active.
    EXPECT_EQ(Alarms.Log, (QStringList{"create 0", "begin",
                                       "activate log=1 notify=1: Remote Communications Lost - Connection refused",
                                       "end"}));
    ASSERT_NE(Raised(), nullptr);
    EXPECT_EQ(Raised()->Severity, asMajor);
    EXPECT_GT(Raised()->Raised, 0);

    Alarms.Log.clear();
    alarm.CommsRestored();
    alarm.CommsRestored();
    // Only the first good session clears the alarm; the second finds nothing active and does not
    // even open a batch.
    EXPECT_EQ(Alarms.Log, (QStringList{"begin", "deactivate log=1", "end"}));
    EXPECT_FALSE(Raised()->Active);
    EXPECT_GT(Raised()->Cleared, 0);

    // The count starts again: the listed alarm is raised again at the threshold.
    Alarms.Log.clear();
    for (int i = 0; i < 3; ++i)
        alarm.CommsFailed(QStringLiteral("again"));
    // There is no "create 0" this time: the alarm cleared earlier is still listed and gets used
    // again.
    EXPECT_EQ(Alarms.Log, (QStringList{"begin", "activate log=1 notify=1: Remote Communications Lost - again", "end"}));
}

TEST_F(CommsLostAlarm, AFailedActivationStillClosesTheBatch)
{
    TRemoteCommsAlarm alarm(Rps, Alarms);
    alarm.CommsFailed(QString());
    alarm.CommsFailed(QString());
    // Set after two failures, so that the third, which reaches the threshold, is the one that
    // meets the error.
    Alarms.FailActivate = true;
    EXPECT_THROW(alarm.CommsFailed(QStringLiteral("x")), Exception);
    EXPECT_EQ(Alarms.Log.last(), "end");
    // The alarm whose activation failed must not stay behind in the list.
    EXPECT_EQ(Raised(), nullptr);
}

TEST_F(CommsLostAlarm, SeverityTextInAnyCaseAndUrgentWhenUnknown)
{
    const struct {
        QByteArray Text;
        TAlarmSeverity Severity;
    } cases[] = {{"cri", asCritical}, {"MAJ", asMajor}, {"Min", asMinor}, {"urg", asUrgent}, {"NonUrg", asNonUrgent},
                 {"high", asUrgent}};
    for (const auto& c : cases) {
        Severity = c.Text;
        WriteConfig(ConfigBody());
        // The configuration already loaded has to be dropped, or the new severity text would not
        // be seen.
        ResetAppConfig();
        // Emptying the list makes index 0, which Raised() reads, the alarm of this round and not
        // that of the round before.
        Alarms.Listed.clear();
        TRemoteCommsAlarm alarm(Rps, Alarms);
        for (int i = 0; i < 3; ++i)
            alarm.CommsFailed(QStringLiteral("lost"));
        ASSERT_NE(Raised(), nullptr) << c.Text.constData();
        EXPECT_EQ(Raised()->Severity, c.Severity) << c.Text.constData();
    }
}

}  // namespace
}  // namespace ovd::test
