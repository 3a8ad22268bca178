// The Morra's clock: whether the unit's clock runs on UTC, the time stamps converted from it, the
// check that sets a standalone unit's clock, and the set-clock command's request.

#include "MorraWorld.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "devices/framework/FormatClockError.h"
#include "devices/morra/MorraClock.h"
#include "mib/RpsMibObject.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr std::uint32_t kClockSession = 41;

// The process's local zone while it lives, read by the program at once when set and when put back.
class TLocalZone {
public:
    explicit TLocalZone(const char* zone) : FHad(qEnvironmentVariableIsSet("TZ")), FZone(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ReadAgain();
    }
    ~TLocalZone()
    {
        if (FHad)
            qputenv("TZ", FZone);
        else
            qunsetenv("TZ");
        ReadAgain();
    }

private:
    // The program reads the zone again only when the second changes: a moment of another second
    // makes its next reading of now look at the zone.
    static void ReadAgain() { static_cast<void>(LocalDateTimeAt(0, 0)); }

    const bool FHad;
    const QByteArray FZone;
};

class MorraClock : public MorraWorld {
protected:
    // A unit of one string registered with its clock that far from the computer's.
    TTestMorra& Registered(double offsetDays, bool standalone)
    {
        TTestMorra& rps = Make(1, 1, standalone);
        Report(1, 1);
        rps.Clock->TimeDate->SetDateTimeValue(NowDateTime() + offsetDays);
        Register();
        return rps;
    }
    std::vector<TCMorraSetClock*> ClockCommands() const
    {
        std::vector<TCMorraSetClock*> commands;
        for (const auto& command : Keeper->Kept)
            if (auto* clock = dynamic_cast<TCMorraSetClock*>(command.get()))
                commands.push_back(clock);
        return commands;
    }
    // A later real-time read with the unit's clock that far from the computer's.
    void ReadClock(double offsetDays)
    {
        Rps->Clock->TimeDate->SetDateTimeValue(NowDateTime() + offsetDays);
        LaterPoll();
    }
};

TEST_F(MorraClock, AClockNearerUtcThanLocalTimeRunsOnUtc)
{
    struct TCase {
        int Bias, Difference;
        bool Utc;
    };
    const TCase cases[] = {
        {-600, -599, true}, {-600, -600, true}, {-600, 0, false}, {-600, -300, false}, {-600, -301, true},
        {0, 0, true},       {0, 250, true},     {60, 61, true},   {60, -5, false},     {60, 0, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TMorraClock::ClockNearerUtc(c.Bias, c.Difference), c.Utc) << c.Bias << " " << c.Difference;
}

TEST_F(MorraClock, AnAttachedUnitOnUtcHasItsTimeStampsConvertedToLocalTime)
{
    {
        const TLocalZone zone("UTC-10");
        TTestMorra& rps = Registered(-599 / 1440.0, false);
        EXPECT_TRUE(rps.Clock->ClockIsUtc);
        TMibObject* stamp = rps.Strings->GetString(0).EstimatedCapacityTime;
        const TDateTime day = EncodeDate(2026, 3, 2);
        stamp->SetDateTimeValue(day + EncodeTime(2, 0, 0));
        EXPECT_NEAR(rps.Clock->GetTimeStamp(*stamp), day + EncodeTime(12, 0, 0), kSecond);
        // On local time itself: no conversion.
        EXPECT_FALSE(Registered(0, false).Clock->ClockIsUtc);
        // A standalone unit is never taken for one on UTC.
        EXPECT_FALSE(Registered(-599 / 1440.0, true).Clock->ClockIsUtc);
    }
    EXPECT_NEAR(NowDateTime(), QDateTimeToDateTime(QDateTime::currentDateTime()), kSecond)
        << "the zone put back is the one read";
    const TLocalZone zone("UTC0");
    TTestMorra& rps = Registered(0, false);
    EXPECT_TRUE(rps.Clock->ClockIsUtc);
    TMibObject* stamp = rps.Strings->GetString(0).StateOfHealthTime;
    stamp->SetDateTimeValue(EncodeDate(2026, 3, 2) + EncodeTime(2, 0, 0));
    EXPECT_NEAR(rps.Clock->GetTimeStamp(*stamp), EncodeDate(2026, 3, 2) + EncodeTime(2, 0, 0), kSecond);
}

TEST_F(MorraClock, AStandaloneUnitOffByMoreThanTheAccuracyGetsOneCommandAtATime)
{
    GetAppConfig().SetEnableRpsClockUpdates(true);
    TTestMorra& rps = Registered(-119 * kSecond, true);
    EXPECT_TRUE(ClockCommands().empty());

    ReadClock(121 * kSecond);
    ASSERT_EQ(ClockCommands().size(), 1u);
    TCMorraSetClock& command = *ClockCommands().front();
    EXPECT_EQ(command.SessionKind, skAnySession);
    EXPECT_TRUE(rps.Clock->SetPending);
    EXPECT_NEAR(rps.Clock->Drift, -121 * kSecond, kSecond);
    ReadClock(300 * kSecond);
    EXPECT_EQ(ClockCommands().size(), 1u);

    // Set: the change is logged as the program's own, with how far the clock was.
    command.CommandComplete();
    EXPECT_FALSE(rps.Clock->SetPending);
    ASSERT_EQ(Events.Events.size(), 1);
    EXPECT_EQ(Events.Events[0], QStringLiteral("9 4 Morra Clock Updated. %1 N/A/N/A -1").arg(FormatClockError(rps.Clock->Drift)));

    // A failure is tried again at the next read; stopped polling forgets a pending command.
    ReadClock(-600 * kSecond);
    ASSERT_EQ(ClockCommands().size(), 2u);
    ClockCommands().back()->CommandFailed(QString());
    EXPECT_FALSE(rps.Clock->SetPending);
    ReadClock(-600 * kSecond);
    EXPECT_EQ(ClockCommands().size(), 3u);
    rps.Clock->PollingDisabled();
    EXPECT_FALSE(rps.Clock->SetPending);
    EXPECT_EQ(Events.Events.size(), 1);
}

TEST_F(MorraClock, NoCommandForAnAttachedUnitOrWithClockUpdatesOff)
{
    Registered(-3600 * kSecond, true);
    ReadClock(-3600 * kSecond);
    EXPECT_TRUE(ClockCommands().empty());

    GetAppConfig().SetEnableRpsClockUpdates(true);
    Registered(-3600 * kSecond, false);
    ReadClock(-3600 * kSecond);
    EXPECT_TRUE(ClockCommands().empty());
}

class MorraSetClock : public MorraWorld {
protected:
    // Made and executed in a session of the recording comm manager; its outcome goes to Outcome.
    std::unique_ptr<TCMorraSetClock> Run()
    {
        auto command = std::make_unique<TCMorraSetClock>(*Rps->Clock->SetValue);
        command->SessionSettings = Rps->CommsSettings.get();
        command->SessionHandle = kClockSession;
        command->Comms = &Comms;
        command->SetRps(Rps.get());
        command->SetOnStarted([this](TCommandHandle) { ++Started; });
        command->SetOnSuccess([this](TCommandHandle) { Outcome = "success"; });
        command->SetOnFailure([this](TCommandHandle, const QString& text) { Outcome = "failure " + text; });
        command->Execute();
        return command;
    }

    int Started = 0;
    QString Outcome;
};

TEST_F(MorraSetClock, WritesTheComputersTimeWithoutTheDatabaseLock)
{
    Make();
    auto command = Run();
    auto* request = Comms.Last<TSessionDataRequest>();
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->IsGet);
    EXPECT_EQ(request->TransactionMode, txmNone);
    EXPECT_EQ(request->Priority, 1);
    EXPECT_EQ(request->SessionHandle, kClockSession);
    ASSERT_EQ(request->Objects().Count(), 1);
    const TMibObject* written = request->Objects().GetMibObject(0);
    EXPECT_EQ(written->GetSpec()->ComponentName, "rsv-Time-Date");
    EXPECT_NE(dynamic_cast<const TDateTimeMibObject*>(written), nullptr);
    // Its value is the computer's time whenever it is sent.
    (void)written->GetRawValue();
    EXPECT_NEAR(written->GetDateTimeValue(), NowDateTime(), 2 * kSecond);

    Comms.Progress(rqsProcessing);
    Comms.Progress(rqsProcessing);
    EXPECT_EQ(Started, 1);
    Comms.Complete();
    EXPECT_EQ(Outcome, "success");

    // A failed write shows its error on the status line and fails without a reason.
    Outcome.clear();
    auto failing = Run();
    Comms.Fail(5, QStringLiteral("No reply"));
    EXPECT_EQ(Outcome, "failure ");
    EXPECT_EQ(Rps->StatusText, "No reply");

    auto cancelled = Run();
    const std::uint32_t id = Comms.LastId();
    cancelled->Cancel();
    EXPECT_EQ(Comms.Cancelled, std::vector<std::uint32_t>{id});
}

}  // namespace
}  // namespace ovd::test
