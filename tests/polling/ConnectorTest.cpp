// The alarm and data connectors against a recording comm manager and timers the test fires, and
// the comms-failure policy.

#include "PollingWorld.h"

#include "polling/OvdAlarmConnector.h"
#include "polling/OvdDataConnector.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The 45 seconds of the ini text in ConfigBody, in milliseconds: 45 * 1000 = 45000. Change the two
// together, because the timer tests compare the running interval with this number.
constexpr int kAlarmIntervalMs = 45000;

// Both connectors work on one Rps and the same services, so a test can let them run side by side.
// Their callbacks write text lines into Status and Opened, which lets a test compare what was
// reported, and in which order, as plain strings.
class Connectors : public PollingWorld {
protected:
    QByteArray ConfigBody() const override { return "[Polling]\nAlarm Poll Interval(sec)=45\n"; }

    void SetUp() override
    {
        PollingWorld::SetUp();
        Alarm = std::make_unique<TOvdAlarmConnector>(Rps, 0, Services());
        Data = std::make_unique<TOvdDataConnector>(Rps, 0, Services());
        // Builds one handler for each side. The line is "side state text", trimmed so that an
        // empty text gives "alarm 0" without a trailing blank.
        const auto status = [this](const char* side) {
            return [this, side](TConnectorStatus state, const QString& text) {
                Status << QStringLiteral("%1 %2 %3").arg(QLatin1String(side)).arg(state).arg(text).trimmed();
            };
        };
        Alarm->OnStatus = status("alarm");
        Data->OnStatus = status("data");
        // An entry reads "handle own|other priority pollType". The settings are compared by
        // address, so "own" means the very object held by Rps and not an equal copy.
        const auto opened = [this](std::uint32_t handle, TCommsSettings& settings, std::uint8_t priority,
                                   TOvdMetaState pollType) {
            Opened << QStringLiteral("%1 %2 %3 %4")
                          .arg(handle)
                          .arg(&settings == Rps.CommsSettings.get() ? "own" : "other")
                          .arg(priority)
                          .arg(QLatin1String(MetaStateName(pollType)));
        };
        Alarm->OnSessionOpened = opened;
        Data->OnSessionOpened = opened;
        // Goes into the same list as the openings, so that last() tells whether a connection was
        // opened or dropped.
        Data->OnIncomingClosed = [this] { Opened << "incoming closed"; };
    }
    // The connectors go first, while the base fixture they got their services from still stands.
    // Status and Opened are declared after them and would be destroyed before them, so a callback
    // fired during a late destruction would write into a dead list.
    void TearDown() override
    {
        Alarm.reset();
        Data.reset();
        PollingWorld::TearDown();
    }

    // Valid only while the latest request is a session request, since the pointer is dereferenced
    // unchecked. Tests that expect another kind of request ask Comms.Last themselves.
    TSessionCommandRequest& Request() { return *Comms.Last<TSessionCommandRequest>(); }

    // Declared before the connectors, which are built on it, so that it outlives them.
    TPollRps Rps;
    std::unique_ptr<TOvdAlarmConnector> Alarm;
    std::unique_ptr<TOvdDataConnector> Data;
    QStringList Status;
    QStringList Opened;
};

// Follows one full round: Enable only starts the timer, its firing queues the request, and the
// opened session puts the connector straight back on its timer without waiting for the session to
// close.
TEST_F(Connectors, AnAlarmPollFallsDueOnItsTimerAndOpensASession)
{
    Alarm->Enable();
    EXPECT_STREQ(Alarm->StateName(), "TACTimerTicking");
    EXPECT_EQ(Timers.Running(), std::vector<int>{kAlarmIntervalMs});
    EXPECT_TRUE(Comms.Queued.empty());

    ASSERT_TRUE(Timers.Fire());
    EXPECT_STREQ(Alarm->StateName(), "TACConnecting");
    EXPECT_EQ(Request().Priority, 0);
    EXPECT_EQ(Request().LockAction, claStartNotLocked);
    EXPECT_FALSE(Request().Background);
    EXPECT_EQ(Status.last(), "alarm 2 Waiting for alarm poll...");
    Comms.Progress(rqsConnecting);
    // The second report of the same progress must not add a second status line, which the count of
    // 1 below checks.
    Comms.Progress(rqsConnecting);
    EXPECT_EQ(Status.count("alarm 3 Connecting for alarm poll..."), 1);

    // The request's id is also the handle passed to OnSessionOpened, so it is kept for the
    // comparison after completion.
    const std::uint32_t id = Comms.LastId();
    Comms.Complete();
    EXPECT_EQ(Opened, QStringList{QStringLiteral("%1 own 0 msAlarmPoll").arg(id)});
    // The comms-lost alarm waits for the session to go through.
    EXPECT_TRUE(Rps.Log.isEmpty()) << Rps.Log.join(", ").toStdString();
    EXPECT_EQ(Status.last(), "alarm 0");
    EXPECT_STREQ(Alarm->StateName(), "TACTimerTicking");
    EXPECT_EQ(Timers.Running(), std::vector<int>{kAlarmIntervalMs});
}

// Transactions alone turns the lock action from claStartNotLocked, seen in the timer test above,
// into claStartLocked. The priority is the argument of ConnectNow, carried through unchanged.
TEST_F(Connectors, ADeviceWithTransactionSessionsStartsItsSessionsLocked)
{
    Rps.Transactions = true;
    Alarm->Enable();
    Alarm->ConnectNow(2);
    EXPECT_EQ(Request().LockAction, claStartLocked);
    EXPECT_EQ(Request().Priority, 2);
}

TEST_F(Connectors, ADialUpLineIsNeverCalledOnTheAlarmTimerButConnectNowStillWorks)
{
    // The link type is changed while the connector is disabled, so that Enable meets the new
    // value. Each pass leaves one withdrawn request behind, which makes the two cancellations
    // counted after the loop.
    for (TLinkType link : {ltTapiModem, ltModemPool}) {
        Rps.CommsSettings->LinkType = link;
        Alarm->Enable();
        EXPECT_TRUE(Timers.Running().empty());
        Alarm->ConnectNow(2);
        EXPECT_STREQ(Alarm->StateName(), "TACConnecting");
        Alarm->Disable();
        EXPECT_STREQ(Alarm->StateName(), "TACDisabled");
    }
    EXPECT_EQ(Comms.Cancelled.size(), 2u);
}

TEST_F(Connectors, ConnectNowWhileConnectingRequeuesOnlyForAHigherPriorityBeforeConnectingShows)
{
    Alarm->Enable();
    Alarm->ConnectNow(1);
    const std::uint32_t first = Comms.LastId();
    Alarm->ConnectNow(1);
    Alarm->ConnectNow(0);
    // Equal priority (1) and lower priority (0) leave the waiting request alone, so one request
    // has been queued so far.
    EXPECT_EQ(Comms.Queued.size(), 1u);

    // A higher priority cannot be given to the waiting request: it is cancelled and a new one
    // queued. Queued counts both, so it now stands at 2.
    Alarm->ConnectNow(2);
    EXPECT_EQ(Comms.Cancelled, std::vector<std::uint32_t>{first});
    EXPECT_EQ(Request().Priority, 2);

    Comms.Progress(rqsConnecting);
    // Once connecting has been reported, even priority 3 no longer replaces the request, because
    // that would throw away a connection under way. The count stays at 2.
    Alarm->ConnectNow(3);
    EXPECT_EQ(Comms.Queued.size(), 2u);

    // The data connector still raises the poll type.
    Data->Enable();
    // The second call has the same priority but a stronger poll type. It changes PollType on the
    // waiting request's side without queuing again, so the data connector adds just one request: 2
    // + 1 = 3.
    Data->ConnectNow(0, msCommandPoll);
    Data->ConnectNow(0, msDataPoll);
    EXPECT_EQ(Comms.Queued.size(), 3u);
    EXPECT_EQ(Data->PollType, msDataPoll);
}

TEST_F(Connectors, ASessionThatReadTheAlarmStateWithdrawsAWaitingAlarmRequest)
{
    Alarm->Enable();
    Alarm->ConnectNow(2);
    const std::uint32_t id = Comms.LastId();
    // The alarm state has just been read by another session, so the waiting request is withdrawn
    // and a full interval starts again from here.
    Alarm->SessionClosed();
    EXPECT_EQ(Comms.Cancelled, std::vector<std::uint32_t>{id});
    EXPECT_STREQ(Alarm->StateName(), "TACTimerTicking");
    EXPECT_EQ(Timers.Running(), std::vector<int>{kAlarmIntervalMs});
}

// Which failed connections raise the comms-lost alarm; each waits the retry interval.
TEST_F(Connectors, AFailedConnectionShowsItsErrorAndRetriesAfterTheRetryInterval)
{
    struct TCase {
        int Code;
        bool IgnoreRefused;
        bool Reported;
    };
    // Code 119 is reported, 125 and 126 are not, and 10061 is reported unless the ini switch is
    // on. In all five cases the status still shows the error and the retry still follows, so
    // Reported affects the log alone.
    const TCase cases[] = {
        {.Code = 119, .IgnoreRefused = false, .Reported = true},
        {.Code = 125, .IgnoreRefused = false, .Reported = false},
        {.Code = 126, .IgnoreRefused = false, .Reported = false},
        {.Code = 10061, .IgnoreRefused = false, .Reported = true},
        {.Code = 10061, .IgnoreRefused = true, .Reported = false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        // Written on every pass, because the setting lives in the application's configuration and
        // would otherwise carry over from the case before.
        GetAppConfig().GetIniFile().WriteBool(QStringLiteral("Comms"), QStringLiteral("Ignore Winsock Connection Refused"),
                                              c.IgnoreRefused);
        Rps.Log.clear();
        Alarm->Enable();
        Alarm->ConnectNow(2);
        Comms.Fail(c.Code, QStringLiteral("line down"));
        // For 10061 the text that came with the failure is replaced by an explanation. For the
        // other codes it is shown as it came.
        const QString shown = c.Code == 10061 ? QStringLiteral("Port unavailable. The port may be in use by another user, or configured incorrectly.")
                                              : QStringLiteral("line down");
        EXPECT_EQ(Status.last(), "alarm 1 " + shown);
        EXPECT_EQ(Rps.Log, c.Reported ? QStringList{"CommsFailed " + shown} : QStringList{});
        EXPECT_STREQ(Alarm->StateName(), "TACCommsLost");
        EXPECT_EQ(Timers.Running(), std::vector<int>{kRetryMs});
        // The retry goes straight to connecting, with no alarm interval in between.
        ASSERT_TRUE(Timers.Fire());
        EXPECT_STREQ(Alarm->StateName(), "TACConnecting");
        Alarm->Disable();
    }
}

TEST_F(Connectors, ARefusedConnectionIsOnlyABusyPortWhenTheSettingsHaveWorkedSinceTheyWereSet)
{
    const QString busy = QStringLiteral("Port busy. Retry may succeed when the port becomes available.");
    const QString unavailable =
        QStringLiteral("Port unavailable. The port may be in use by another user, or configured incorrectly.");
    // Times here count in days. The settings were changed one day ago, so an alarm state read 0.5
    // days ago is newer than the change and proves the settings work, while one read 2 days ago is
    // older and proves nothing.
    const TDateTime now = QDateTimeToDateTime(QDateTime::currentDateTime());
    Rps.PropertiesChangedTime = now - 1;
    Rps.AlarmAge = 0.5;
    EXPECT_EQ(FormatConnectionError(Rps, 10061, "x"), unavailable) << "not registered";
    Rps.Registered = true;
    EXPECT_EQ(FormatConnectionError(Rps, 10061, "x"), busy);
    Rps.AlarmAge = 2;
    EXPECT_EQ(FormatConnectionError(Rps, 10061, "x"), unavailable) << "not polled since set";
    // Other codes keep their own text, whatever the registration or the ages say.
    EXPECT_EQ(FormatConnectionError(Rps, 119, "x"), "x");
}

// When the next data poll falls due, in milliseconds.
TEST(DataPollTimer, OneIntervalAfterTheDataWasReadWithinTenMillisecondsAndOneInterval)
{
    struct TCase {
        // In seconds, while the age is in days and the expected result in milliseconds.
        int Interval;
        bool Registered;
        double AgeDays;
        int Expected;
    };
    // The wait is the interval less the age: 600 s - 590 s = 10000 ms. Overdue data, a negative
    // age, or 5 ms left all give the floor of 10 ms, and an unregistered device waits the whole
    // interval. For the halves, 1000 - 899.5 = 100.5 goes to 100 and 1000 - 898.5 = 101.5 goes to
    // 102. A zero interval gives 0, below the floor.
    const TCase cases[] = {
        {.Interval = 600, .Registered = true, .AgeDays = 590 / kSecondsPerDay, .Expected = 10000},
        {.Interval = 600, .Registered = true, .AgeDays = 601 / kSecondsPerDay, .Expected = 10},
        {.Interval = 600, .Registered = true, .AgeDays = -1, .Expected = 10},
        {.Interval = 600, .Registered = true, .AgeDays = 0, .Expected = 600000},
        {.Interval = 600, .Registered = false, .AgeDays = 590 / kSecondsPerDay, .Expected = 600000},
        {.Interval = 600, .Registered = true, .AgeDays = 599.995 / kSecondsPerDay, .Expected = 10},
        // Halves go to the even neighbour.
        {.Interval = 1, .Registered = true, .AgeDays = 899.5 / 86400000, .Expected = 100},
        {.Interval = 1, .Registered = true, .AgeDays = 898.5 / 86400000, .Expected = 102},
        {.Interval = 0, .Registered = true, .AgeDays = -1, .Expected = 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DataPollTimerMs(c.Interval, c.Registered, c.AgeDays), c.Expected)
            << c.Interval << " " << c.Registered << " " << c.AgeDays * kSecondsPerDay;
}

TEST_F(Connectors, EnablingTheDataConnectorPollsAtOnceOnlyWhenDataIsDue)
{
    struct TCase {
        const char* Name;
        bool PollingOff;
        bool Registered;
        double AgeSeconds;
        const char* State;
    };
    // An age of 590 s still counts as fresh and 601 s as due. An unregistered device polls at once
    // however young its data is, and with polling off even a negative age starts nothing.
    const TCase cases[] = {
        {"data polling off", true, false, -1, "TDCTimerTicking"},
        {"never registered", false, false, 10, "TDCConnecting"},
        {"fresh data", false, true, 590, "TDCTimerTicking"},
        {"old data", false, true, 601, "TDCConnecting"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The properties are read, changed and set back whole, so the other rates keep their
        // values.
        TRpsPollingRatesProperties rates = Rps.PollingRates.GetProperties();
        rates.UseDefaults = false;
        rates.DataPollingEnabled = !c.PollingOff;
        Rps.PollingRates.SetProperties(rates);
        Rps.Registered = c.Registered;
        Rps.RealTimeAge = c.AgeSeconds / kSecondsPerDay;
        Data->Enable();
        EXPECT_STREQ(Data->StateName(), c.State);
        const bool connecting = QLatin1String(c.State) == QLatin1String("TDCConnecting");
        if (connecting) {
            EXPECT_EQ(Data->PollType, msDataPoll);
        }
        // With polling off the state is still TDCTimerTicking although no timer runs, so the state
        // name alone does not tell whether a poll will come.
        EXPECT_EQ(Timers.Running().empty(), c.PollingOff || connecting);
        Data->Disable();
    }
}

TEST_F(Connectors, AnUnraisedDataRequestWaitsInTheBackgroundAndARaisedOneShowsItsWaitAtOnce)
{
    // Registered with data of age 0, so Enable starts the timer instead of connecting at once.
    Rps.Registered = true;
    Rps.RealTimeAge = 0;
    Data->Enable();
    ASSERT_TRUE(Timers.Fire());
    EXPECT_TRUE(Request().Background);
    EXPECT_EQ(Request().Priority, 0);
    // A background request shows nothing when it is made. Its waiting text appears only with the
    // rqsQueued progress below.
    EXPECT_TRUE(Status.isEmpty() || Status.last() == "data 0");
    Comms.Progress(rqsQueued);
    EXPECT_EQ(Status.last(), "data 2 Waiting for data poll...");
    Comms.Progress(rqsConnecting);
    EXPECT_EQ(Status.last(), "data 3 Connecting for data poll...");
    const std::uint32_t id = Comms.LastId();
    Comms.Complete();
    EXPECT_EQ(Opened.last(), QStringLiteral("%1 own 0 msDataPoll").arg(id));
    EXPECT_STREQ(Data->StateName(), "TDCTimerTicking");

    Status.clear();
    // A raised priority takes the request out of the background, and the waiting text is there
    // before any progress is reported.
    Data->ConnectNow(2, msDataPoll);
    EXPECT_FALSE(Request().Background);
    EXPECT_EQ(Status, QStringList{"data 2 Waiting for data poll..."});
}

TEST_F(Connectors, ACommandPollThatOpensWhileDataIsDueBecomesADataPoll)
{
    struct TCase {
        bool Registered;
        double AgeSeconds;
        const char* PollType;
    };
    const TCase cases[] = {
        {true, 100, "msCommandPoll"},
        {true, 601, "msDataPoll"},
        {false, 100, "msDataPoll"},
    };
    for (const TCase& c : cases) {
        // Data must be fresh at Enable, or the connector would start a data poll by itself. The
        // case's values are set only once the command poll is waiting, which shows that the choice
        // is made when the session opens.
        Rps.Registered = true;
        Rps.RealTimeAge = 0;
        Data->Enable();
        Data->ConnectNow(0, msCommandPoll);
        Rps.Registered = c.Registered;
        Rps.RealTimeAge = c.AgeSeconds / kSecondsPerDay;
        Comms.Complete();
        EXPECT_TRUE(Opened.last().endsWith(QLatin1String(c.PollType))) << Opened.last().toStdString();
        Data->Disable();
    }
}

TEST_F(Connectors, AConnectionTheDeviceMadeIsUsedOnceAndNeverRetried)
{
    TCommsSettings incoming(TMonitorType::Abrin, 5);
    // The connector is still disabled here, so it answers with a close request and reports the
    // connection as closed instead of opening a session.
    Data->UseIncomingConnection(incoming);
    ASSERT_NE(Comms.Last<TCloseConnectionRequest>(), nullptr) << "disabled: the connection is dropped";
    EXPECT_EQ(Comms.Last()->Priority, 1);
    EXPECT_EQ(Opened, QStringList{"incoming closed"});

    Rps.Registered = true;
    Rps.RealTimeAge = 0;
    Data->Enable();
    Data->UseIncomingConnection(incoming);
    // The request carries the caller's settings object itself, compared by address, and not the
    // device's own settings.
    EXPECT_EQ(Comms.SettingsOf[Comms.LastId()], &incoming);
    EXPECT_EQ(Request().Priority, 3);
    // Code 119 is one that raises the comms-lost report for an ordinary connection. Here the
    // connector goes back to its timer, since a connection made by the other end cannot be dialled
    // again.
    Comms.Fail(119, QStringLiteral("gone"));
    EXPECT_EQ(Opened.last(), "incoming closed");
    EXPECT_STREQ(Data->StateName(), "TDCTimerTicking");
    EXPECT_TRUE(Rps.Log.isEmpty()) << "no comms-lost report";

    Data->UseIncomingConnection(incoming);
    const std::uint32_t id = Comms.LastId();
    Comms.Complete();
    // The session is a data poll although the data has age 0, and "other" shows that the settings
    // are not those of Rps.
    EXPECT_EQ(Opened.last(), QStringLiteral("%1 other 3 msDataPoll").arg(id));
}

// Periodic polls may fall due with those of other devices; a retry keeps its exact interval.
TEST_F(Connectors, OnlyThePeriodicPollTimersAreCoarse)
{
    Rps.Registered = true;
    Rps.RealTimeAge = 0;
    Alarm->Enable();
    Data->Enable();
    EXPECT_EQ(Timers.RunningCoarse(), (std::vector<bool>{true, true}));
    // Each failure replaces the connector's running periodic timer with the retry timer, so there
    // are still two timers and not four.
    Alarm->SessionFailed(2);
    Data->SessionFailed(2, msCommandPoll);
    EXPECT_EQ(Timers.Running(), (std::vector<int>{kRetryMs, kRetryMs}));
    EXPECT_EQ(Timers.RunningCoarse(), (std::vector<bool>{false, false}));
}

TEST_F(Connectors, ASessionThatFailedAfterItOpenedWaitsTheRetryInterval)
{
    Alarm->Enable();
    Alarm->SessionFailed(2);
    EXPECT_STREQ(Alarm->StateName(), "TACCommsLost");
    EXPECT_EQ(Timers.Running(), (std::vector<int>{kRetryMs}));
    // The retry remembers the failed session's priority 2, so asking for 1 does not lower it.
    Alarm->ConnectNow(1);
    EXPECT_EQ(Request().Priority, 2);

    Rps.Registered = true;
    Rps.RealTimeAge = 0;
    Data->Enable();
    Data->SessionFailed(2, msCommandPoll);
    EXPECT_STREQ(Data->StateName(), "TDCCommsLost");
    // A session that closes normally ends the wait for the retry, and the connector returns to its
    // periodic timer.
    Data->SessionClosed();
    EXPECT_STREQ(Data->StateName(), "TDCTimerTicking");
}

}  // namespace
}  // namespace ovd::test
