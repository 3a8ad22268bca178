// The Guardian with real processes: it starts the stand-in main program, which speaks through the
// real instance layer, and restarts it when it is killed or stops. The waits are on real events
// with generous bounds; the times in between are printed.

#include "app/instance/AppInstance.h"
#include "app/guardian/GuardianFrm.h"
#include "core/TempConfigDir.h"
#include "platform/TempRuntimeDir.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace ovd {
namespace {

// The longest a wait may take before its check fails, not a delay.
constexpr int kBoundMs = 60000;

class GuardianEndToEndTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("[Common]\nGuardian Timeout(min)=1\n");
    }
    void TearDown() override
    {
        // The log is read through the form, so this has to come before the reset below. Form stays
        // null in the test that calls RunGuardian.
        if (HasFailure() && Form) {
            std::printf("Guardian log:\n%s\nstarts:\n%s\n", qPrintable(Form->LogFile().ReadAll()),
                        qPrintable(Starts().join(QLatin1Char('\n'))));
        }
        // A failed test leaves no stand-in behind.
        if (HasFailure()) {
            for (const QString& start : Starts())
                ::kill(start.section(QLatin1Char(' '), 0, 0).toInt(), SIGKILL);
        }
        // The form works with the observer and the reporter that FreeAppInstances releases, so it
        // has to go first.
        Form.reset();
        FreeAppInstances();
        TempConfigDir::TearDown();
    }

    // One line per started program: its process id, its restart argument, then the descriptors it
    // inherited, separated by spaces. A file that cannot be opened counts as no start.
    QStringList Starts() const
    {
        QFile file(Runtime.Path() + QStringLiteral("/starts"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList LogTexts() const
    {
        QStringList texts;
        // Keeps what follows the separator and so drops the time in front, which lets the tests
        // compare bare texts.
        for (const QString& line : Form->LogFile().ReadAll().split(QLatin1Char('\n')))
            texts << line.section(QStringLiteral("  \t"), 1);
        return texts;
    }
    // Started with count 0, holding none of the Guardian's locks and sockets.
    static void ExpectStart(const QString& line)
    {
        EXPECT_EQ(line.section(QLatin1Char(' '), 1, 1), QStringLiteral("/Restart=0"));
        // Takes everything from the third field on, so all listed descriptors are searched. An
        // inherited one could keep a lock or socket open after the Guardian itself has ended.
        const QString inherited = line.section(QLatin1Char(' '), 2);
        EXPECT_FALSE(inherited.contains(QStringLiteral(".lock"))) << line.toStdString();
        EXPECT_FALSE(inherited.contains(QStringLiteral("socket:"))) << line.toStdString();
    }
    pid_t ChildPid() const { return Process->Child().Pid(); }

    test::TempRuntimeDir Runtime;
    std::unique_ptr<TGuardianForm> Form;
    // Borrowed from the form, which owns the process object through its environment; not to be
    // used after Form is reset.
    TSpawnedGuardianProcess* Process = nullptr;
    int Quits = 0;
};

TEST_F(GuardianEndToEndTest, RestartsAKilledOrStoppedProgramAndEndsWhenItIsClosedByItsUser)
{
    TAppInstanceObserver& observer = GetAppInstanceObserver(QString::fromLatin1(kMainInstanceName));
    TAppInstanceReporter& own = GetAppInstanceReporter(QString::fromLatin1(kGuardianInstanceName));
    ASSERT_TRUE(own.IsFirstInstance());

    TGuardianParameters parameters;
    parameters.Executable = test::GuardianStandIn();
    parameters.Parameters = {QStringLiteral("--control=") + Runtime.Path()};
    parameters.MinuteMs = 2000;  // the one-minute time-out lasts two seconds
    parameters.NoHeartBeatMs = 5000;  // five missed heartbeats: a loaded machine delays some
    TGuardianEnvironment env;
    auto process = std::make_unique<TSpawnedGuardianProcess>();
    // The pointer is taken before the object moves into the environment, as it is the test's one
    // way to the child's process id.
    Process = process.get();
    env.Process = std::move(process);
    env.MainIsRunning = [&observer] { return observer.IsRunning(); };
    env.MainObserver = &observer;
    env.OwnReporter = &own;
    // No question is expected in this run. One that comes fails the test and is answered at once,
    // so nothing waits for a user.
    env.Ask = [](const QString& msg, TMsgDlgType, TMsgDlgButtons) {
        ADD_FAILURE() << msg.toStdString();
        return mrCancel;
    };
    env.Quit = [this] { ++Quits; };
    Form = std::make_unique<TGuardianForm>(parameters, std::move(env));
    Form->DoCreate();
    Form->Start();
    ASSERT_EQ(Form->State(), gsLaunched);

    QElapsedTimer clock;
    clock.start();
    qint64 lastHeartBeat = 0;
    qint64 lastStartupComplete = 0;
    int startupCompletes = 0;
    // The handlers note the time before passing the event on to the form, so the printed durations
    // leave out the form's own work.
    observer.OnHeartBeat = [&](TAppInstance&) {
        lastHeartBeat = clock.elapsed();
        Form->HeartBeat();
    };
    observer.OnStartupComplete = [&](TAppInstance&) {
        lastStartupComplete = clock.elapsed();
        ++startupCompletes;
        Form->StartupCompleted();
    };
    // Builds a condition for WaitFor that compares the form's state at the time of asking, not
    // now.
    auto state = [this](int s) { return [this, s] { return Form->State() == s; }; };

    // Launched with count 0; the stand-in inherited none of the Guardian's descriptors.
    ASSERT_TRUE(test::WaitFor(state(gsRunning), kBoundMs));
    ASSERT_EQ(Starts().size(), 1);
    ExpectStart(Starts().at(0));

    // Killed: the next tick starts it again with the same count.
    const pid_t first = ChildPid();
    // Noted before the kill, so the new program's start cannot slip in uncounted. Waiting for
    // gsRunning would not do, as the form is still in that state right after the kill.
    int completes = startupCompletes;
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    const qint64 killed = clock.elapsed();
    ASSERT_TRUE(test::WaitFor([&] { return startupCompletes == completes + 1; }, kBoundMs));
    std::printf("kill -9 to the new program's StartupComplete: %lld ms\n",
                static_cast<long long>(lastStartupComplete - killed));
    EXPECT_NE(ChildPid(), first);
    // A program that died is started again without raising the count; the one that stops
    // responding further down raises it to 1.
    EXPECT_EQ(Form->RestartCount(), 0);
    ASSERT_EQ(Starts().size(), 2);
    ExpectStart(Starts().at(1));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Ovidane - Starting")));
    ASSERT_TRUE(test::WaitFor(state(gsRunning), kBoundMs));

    // Stopped: not responding, terminated, restarted; the restart is counted.
    const int logged = LogTexts().size();
    completes = startupCompletes;
    // A stopped process still exists, so unlike the killed one it is noticed by its missing
    // heartbeats alone.
    ASSERT_EQ(::kill(ChildPid(), SIGSTOP), 0);
    ASSERT_TRUE(test::WaitFor([&] { return startupCompletes == completes + 1; }, kBoundMs));
    // Worked out before the wait for gsRunning, because the new program's heartbeats overwrite
    // lastHeartBeat.
    const qint64 silent = lastStartupComplete - lastHeartBeat;
    ASSERT_TRUE(test::WaitFor(state(gsRunning), kBoundMs));
    std::printf("last heartbeat to the restarted program's StartupComplete: %lld ms\n",
                static_cast<long long>(silent));
    QStringList states;
    // Keeps the first appearance of each text, so repeated entries do not upset the order; the
    // first eight are compared.
    for (const QString& text : LogTexts().mid(logged)) {
        if (!states.contains(text))
            states << text;
    }
    EXPECT_EQ(states.mid(0, 8),
              (QStringList{"Ovidane - Not Responding", "Application - Terminating", "Application - Terminated",
                           "Application - Launching", "Application - Launched", "Ovidane - Starting",
                           "Ovidane - Started", "Ovidane - Running"}));
    EXPECT_EQ(Form->RestartCount(), 1);
    EXPECT_EQ(Form->RestartCountEdit->text(), QStringLiteral("1"));
    ASSERT_EQ(Starts().size(), 3);
    // The form now counts one restart, yet this program too is expected to have been started with
    // /Restart=0.
    ExpectStart(Starts().at(2));
    // An ended child stays in the process table until it is waited for, so reaping is repeated
    // until no released child is left.
    EXPECT_TRUE(test::WaitFor([] {
        TChildProcess::ReapReleased();
        return TChildProcess::ReleasedCount() == 0;
    }, kBoundMs));

    // Closed by its user: the Guardian ends and starts nothing more.
    QFile(Runtime.Path() + QStringLiteral("/close")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(test::WaitFor([&] { return Quits == 1; }, kBoundMs));
    EXPECT_EQ(Form->State(), gsShutdownByUser);
    ASSERT_TRUE(test::WaitFor([&] { return !Process->IsActive(); }, kBoundMs));
    // Two ticks by hand give the Guardian the chance to start the program again; without them the
    // unchanged number of starts would prove little.
    Form->WatchTick();
    Form->WatchTick();
    EXPECT_EQ(Form->State(), gsShutdownByUser);
    EXPECT_EQ(Starts().size(), 3);
    // The handlers refer to locals of this test, while the observer lives on until TearDown.
    observer.OnHeartBeat = observer.OnStartupComplete = nullptr;
}

}  // namespace
}  // namespace ovd

namespace ovd {
namespace {

TEST_F(GuardianEndToEndTest, RunGuardianRunsUntilTheProgramIsClosedAndASecondGuardianEndsAtOnce)
{
    TGuardianParameters parameters;
    parameters.Executable = test::GuardianStandIn();
    parameters.Parameters = {QStringLiteral("--control=") + Runtime.Path()};
    // Once the program has started, its user closes it; a bound ends the loop should that never come.
    QTimer closer;
    // RunGuardian does not return until the Guardian ends, so this timer and the bound below are
    // armed first and fire from its event loop.
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (!Starts().isEmpty())
            QFile(Runtime.Path() + QStringLiteral("/close")).open(QIODevice::WriteOnly);
    });
    closer.start(100);
    bool bounded = false;
    QTimer::singleShot(kBoundMs, [&] {
        bounded = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(RunGuardian(parameters, nullptr), 0);
    EXPECT_FALSE(bounded);
    closer.stop();
    EXPECT_EQ(Starts().size(), 1);
    const QString log = TGuardianLog(GetAppConfig().GetDataPath() + QStringLiteral("Guardian.Log")).ReadAll();
    EXPECT_TRUE(log.contains(QStringLiteral("\tOvidane - Shutdown by User")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("\tGuardian - Shutdown")));
    EXPECT_EQ(ApplicationMainForm(), nullptr);

    // While a Guardian holds its name, another one ends at once and starts nothing.
    FreeAppInstances();
    // Plays the running Guardian by holding its name within this process. The instances of the
    // first run are freed beforehand, so that the name can be taken.
    TAppInstanceReporter running(QString::fromLatin1(kGuardianInstanceName));
    ASSERT_TRUE(running.IsFirstInstance());
    EXPECT_EQ(RunGuardian(parameters, nullptr), 0);
    // Still the one start of the first run.
    EXPECT_EQ(Starts().size(), 1);
}

}  // namespace
}  // namespace ovd
