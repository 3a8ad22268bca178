/*
 * Runs the application's start-up, shutdown, suspend and sleep functions against a recorder that
 * takes the place of the shell's parts and notes the name of each step asked of it. A test sets
 * the recorder's state, such as the queue count or the suspended flag, calls a function and
 * compares the names in order. The functions keep their own state between calls, so the fixture
 * resets it around each test, and tests that loop over cases reset it in each round. The recorded
 * calls are cleared separately.
 */
#include "RecordingShellParts.h"

#include "app/shell/AppGlobals.h"
#include "db/EventLogContext.h"
#include "devices/framework/ShellState.h"

#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd {
namespace {

class AppGlobalsTest : public ::testing::Test {
protected:
    // Parts is constructed before this body runs and destroyed after the destructor's body, so
    // both resets happen while the recorder exists.
    AppGlobalsTest() { ResetAppGlobals(); }
    ~AppGlobalsTest() override { ResetAppGlobals(); }

    TRecordingShellParts Parts;
};

TEST_F(AppGlobalsTest, StartupRunsItsStepsInOrderWhileStartingUp)
{
    EXPECT_TRUE(StartupApplication());
    // UpdateNextRpsId is expected twice, once after the device list is loaded and again after the
    // node tree.
    const QStringList steps{"OpenDatabase", "LoadRpsList", "UpdateNextRpsId", "LoadNodeTree", "UpdateNextRpsId",
                            "CheckRpsTable", "LoadCallBackDevices", "LogApplicationStartup", "MarkAllSuspended",
                            "StartAutoPurger", "StartBackupSchedule"};
    EXPECT_EQ(Parts.Calls, steps);
    // Every step sees the flag, the framework's too; it is cleared at the end.
    EXPECT_EQ(Parts.CalledWhileStarting, steps);
    EXPECT_FALSE(ApplicationStartingUp());
    EXPECT_FALSE(IsStartingUp());
}

// A termination request while a start-up step waits on a box closes the box and ends the start after
// that step; only then does the shutdown run, once.
TEST_F(AppGlobalsTest, ATerminationRequestDuringTheStartUpEndsTheStart)
{
    bool boxClosed = false;
    // The hook is called with the name of the step being run. It opens a box inside LoadRpsList,
    // and the timer fires in that box's event loop, so the termination request arrives while
    // StartupApplication is still on the stack.
    Parts.During = [&](const QString& name) {
        if (name != QLatin1String("LoadRpsList"))
            return;
        QDialog box;
        box.setModal(true);
        QTimer::singleShot(0, [] { RequestTermination(); });
        boxClosed = box.exec() == QDialog::Rejected;
    };
    EXPECT_FALSE(StartupApplication());
    EXPECT_TRUE(boxClosed);
    EXPECT_EQ(Parts.Calls, (QStringList{"OpenDatabase", "LoadRpsList"}));
    EXPECT_FALSE(ApplicationShuttingDown());
    // The hook refers to the local boxClosed, which is gone before the fixture is, so it is
    // removed once it has served.
    Parts.During = {};

    Parts.Calls.clear();
    RequestTermination();
    EXPECT_TRUE(ApplicationShuttingDown());
    EXPECT_TRUE(Parts.Calls.contains(QStringLiteral("LogApplicationShutdown")));
    EXPECT_TRUE(Parts.Calls.contains(QStringLiteral("TerminateApplication")));
}

TEST_F(AppGlobalsTest, SoftStartResumesEverythingUnlessSuspended)
{
    StartComms();
    EXPECT_EQ(Parts.Calls, (QStringList{"StartCallBackServers", "ResumeAllComms"}));

    Parts.Calls.clear();
    Parts.TrapsDirected = true;
    StartComms();
    EXPECT_EQ(Parts.Calls, (QStringList{"StartCallBackServers", "ResumeAllComms", "ResumeTrapReceiver"}));

    Parts.Calls.clear();
    // TrapsDirected is still true from the step before, so the empty list shows that suspension
    // holds back the trap receiver as well.
    Parts.Suspended = true;
    StartComms();
    EXPECT_TRUE(Parts.Calls.isEmpty());
}

TEST_F(AppGlobalsTest, ShutdownRunsOnceInOrderAndWaitsInTheWindowFromFiveQueuedItems)
{
    // The two sides of the limit: with 4 queued items the database threads are waited for
    // directly, with 5 the close form is shown. The other steps are the same.
    for (const int queued : {4, 5}) {
        // Shutdown runs only once, so without the reset the second round would record nothing.
        ResetAppGlobals();
        Parts.Calls.clear();
        Parts.QueueCount = queued;
        EXPECT_TRUE(ShutdownApplication());
        EXPECT_EQ(Parts.Calls, (QStringList{"HideMainWindow", "FreeTrapReceiver", "ShutdownAlarmNotifier",
                                            "ShutdownAllRps", "StopCallBackServers", "StopAutoPurger",
                                            "StopBackupSchedule", "LogApplicationShutdown",
                                            queued == 4 ? "StopDatabaseThreadsAndWait" : "ShowCloseForm",
                                            "TerminateApplication"}))
            << queued;
        EXPECT_TRUE(ApplicationShuttingDown());
        EXPECT_TRUE(IsApplicationClosing());
        EXPECT_TRUE(DatabaseShuttingDown());

        // A second close query writes no second shutdown event.
        Parts.Calls.clear();
        EXPECT_TRUE(ShutdownApplication());
        EXPECT_TRUE(Parts.Calls.isEmpty());
    }
}

TEST_F(AppGlobalsTest, ShutdownAfterFinalisationDoesNothing)
{
    FinaliseAppGlobals();
    EXPECT_TRUE(ShutdownApplication());
    EXPECT_TRUE(Parts.Calls.isEmpty());
    EXPECT_FALSE(ApplicationStartingUp());
    // The state reads as shutting down although no shutdown step has run; finalising alone sets
    // it.
    EXPECT_TRUE(ApplicationShuttingDown());
    EXPECT_TRUE(ApplicationFinalised());
    EXPECT_TRUE(DatabaseShuttingDown());
}

TEST_F(AppGlobalsTest, SuspendAndResumeActOnceEach)
{
    Parts.TrapsDirected = true;
    SuspendComms();
    SuspendComms();
    ResumeComms();
    ResumeComms();
    // The second call of each pair adds nothing. ClearCommsSuspended has to come before the
    // restarting steps, since StartComms starts nothing while comms are suspended.
    EXPECT_EQ(Parts.Calls, (QStringList{"SetCommsSuspended", "LogCommsSuspended", "SuspendAllComms",
                                        "StopCallBackServers", "FreeTrapReceiver", "ClearCommsSuspended",
                                        "LogCommsResumed", "StartCallBackServers", "ResumeAllComms",
                                        "ResumeTrapReceiver"}));
}

TEST_F(AppGlobalsTest, SleepAndWake)
{
    struct Case {
        bool suspended;
        QStringList sleepTwice;  // two entering calls
        bool sleepingAfter;
        QStringList wake;
    };
    // TrapsDirected is not set here, so waking does not resume the trap receiver, although going
    // to sleep still frees it.
    const Case cases[] = {
        {false, {"SuspendAllComms", "StopCallBackServers", "FreeTrapReceiver", "LogSleep"}, true,
         {"StartCallBackServers", "ResumeAllComms", "LogWakeUp"}},
        // Suspended comms: only the events; the state stays awake.
        {true, {"LogSleep", "LogSleep"}, false, {"LogWakeUp"}},
    };
    for (const Case& c : cases) {
        ResetAppGlobals();
        Parts.Calls.clear();
        Parts.Suspended = c.suspended;
        SetSleepState(true);
        // In the first case the system already sleeps and this call adds nothing. In the second
        // the state stayed awake, so the event is logged again.
        SetSleepState(true);
        EXPECT_EQ(Parts.Calls, c.sleepTwice) << c.suspended;
        EXPECT_EQ(SystemSleeping(), c.sleepingAfter);
        Parts.Calls.clear();
        SetSleepState(false);
        EXPECT_EQ(Parts.Calls, c.wake) << c.suspended;
        EXPECT_FALSE(SystemSleeping());
    }
}

TEST_F(AppGlobalsTest, TranslateUnlessShuttingDown)
{
    QString result;
    TranslateUnlessShuttingDown(QStringLiteral("Properties"), result);
    EXPECT_EQ(result, QStringLiteral("Properties"));
    Parts.QueueCount = 0;
    ShutdownApplication();
    // result still holds "Properties" from the first call, so the empty string shows that the
    // function clears it and does not merely leave it alone.
    TranslateUnlessShuttingDown(QStringLiteral("Properties"), result);
    EXPECT_TRUE(result.isEmpty());
}

}  // namespace
}  // namespace ovd
