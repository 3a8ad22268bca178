#include "app/instance/AppInstance.h"

#include "platform/ChildProcess.h"
#include "platform/TempRuntimeDir.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace ovd {
namespace {

const QString kMain = QString::fromLatin1(kMainInstanceName);

// A stand-in that a failed test leaves running is killed.
struct TKillOnExit {
    // Held by reference, so the child has to be declared before this object; it is then killed
    // before it is itself destroyed.
    TChildProcess& Child;
    ~TKillOnExit() { Child.Kill(); }
};

class AppInstanceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The callbacks set in Watch capture this fixture, so the instances are freed while its
        // members still exist.
        FreeAppInstances();
        ResetBroadcastSocket();
    }

    // The events of the main program's observer, by message suffix.
    QStringList& Watch()
    {
        TAppInstanceObserver& observer = GetAppInstanceObserver(kMain);
        observer.OnHeartBeat = [this](TAppInstance&) { FEvents << QStringLiteral("HeartBeat"); };
        observer.OnClosedByUser = [this](TAppInstance&) { FEvents << QStringLiteral("ClosedByUser"); };
        observer.OnStartupCommence = [this](TAppInstance&) { FEvents << QStringLiteral("StartupCommence"); };
        observer.OnStartupComplete = [this](TAppInstance&) { FEvents << QStringLiteral("StartupComplete"); };
        // The list itself is returned, so a test's reference also sees events that arrive later.
        return FEvents;
    }

    QStringList StandInArguments(const QStringList& more = {}) const
    {
        return QStringList{QStringLiteral("/Restart=0"), QStringLiteral("--control=") + FRuntime.Path()} + more;
    }

    test::TempRuntimeDir FRuntime;
    QStringList FEvents;
};

TEST_F(AppInstanceTest, MessagesAreTheNameFollowedByTheirSuffix)
{
    TAppInstanceObserver& observer = GetAppInstanceObserver(kMain);
    EXPECT_EQ(observer.MessageName(TAppInstance::akHeartBeat), "Trelvanco-KavrinKavrin-HeartBeat");
    EXPECT_EQ(observer.MessageName(TAppInstance::akClosedByUser), "Trelvanco-KavrinKavrin-ClosedByUser");
    EXPECT_EQ(observer.MessageName(TAppInstance::akStartupCommence), "Trelvanco-KavrinKavrin-StartupCommence");
    EXPECT_EQ(observer.MessageName(TAppInstance::akStartupComplete), "Trelvanco-KavrinKavrin-StartupComplete");
    EXPECT_EQ(&GetAppInstanceObserver(kMain), &observer);
    EXPECT_EQ(FindAppInstance(QStringLiteral("trelvanco-kavrin")), nullptr);
    // The name is already registered with an observer, so it cannot be had as a reporter as well.
    // Tests that need both construct TAppInstanceReporter directly.
    EXPECT_THROW(GetAppInstanceReporter(kMain), std::logic_error);
}

TEST_F(AppInstanceTest, TheFirstReporterHoldsTheLockAndHearsNoneOfItsOwnMessages)
{
    QStringList& events = Watch();
    TAppInstanceReporter& reporter = GetAppInstanceReporter(QString::fromLatin1(kGuardianInstanceName));
    EXPECT_TRUE(reporter.IsFirstInstance());
    EXPECT_TRUE(TAppInstanceObserver(QString::fromLatin1(kGuardianInstanceName)).IsRunning());
    // A second reporter of the name (as in another process) is not first.
    EXPECT_FALSE(TAppInstanceReporter(QString::fromLatin1(kGuardianInstanceName)).IsFirstInstance());
    EXPECT_FALSE(GetAppInstanceObserver(kMain).IsRunning());

    TAppInstanceReporter mainHere(kMain);
    mainHere.SendHeartBeat();
    mainHere.SendStartupComplete();
    // Gives a message that did come back to this process the chance to be delivered; without it
    // the list would be empty in any case.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(AppInstanceTest, AStartedProgramsMessagesRaiseTheEvents)
{
    QStringList& events = Watch();
    TChildProcess standIn;
    const TKillOnExit killer{standIn};
    ASSERT_TRUE(standIn.Start(test::GuardianStandIn(), StandInArguments()));
    ASSERT_TRUE(test::WaitFor([&] { return events.contains(QStringLiteral("HeartBeat")); }));
    EXPECT_EQ(events.mid(0, 3), (QStringList{"StartupCommence", "StartupComplete", "HeartBeat"}));
    EXPECT_TRUE(GetAppInstanceObserver(kMain).IsRunning());

    // A second one announces itself and ends at once, successfully.
    QProcess second;
    // It sends StartupCommence before it gives way to the first, which is why the count below
    // becomes 2.
    second.start(test::GuardianStandIn(), StandInArguments());
    ASSERT_TRUE(second.waitForFinished(test::kEventBoundMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(test::WaitFor([&] { return events.count(QStringLiteral("StartupCommence")) == 2; }));

    // Opening creates an empty file, and the temporary object closes it at once; its existence is
    // the signal.
    QFile(FRuntime.Path() + QStringLiteral("/close")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(test::WaitFor([&] { return events.contains(QStringLiteral("ClosedByUser")); }));
    ASSERT_TRUE(test::WaitFor([&] { return !standIn.IsActive(); }));
    EXPECT_FALSE(GetAppInstanceObserver(kMain).IsRunning());
}

TEST_F(AppInstanceTest, AnotherHolderOfTheLockMakesAStartedProgramASecondInstance)
{
    QStringList& events = Watch();
    QProcess holder;
    // flock takes the lock and runs a shell that waits in "read". With -o the shell does not
    // inherit the lock's descriptor, so the lock belongs to flock alone and ends with it, once
    // closing the input lets "read" return.
    holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), TNamedLock::FileName(kMain), QStringLiteral("-c"),
                                           QStringLiteral("read x")});
    ASSERT_TRUE(holder.waitForStarted(test::kEventBoundMs));
    // A started process need not have taken the lock yet, so the lock itself is awaited.
    ASSERT_TRUE(test::WaitFor([] { return GetAppInstanceObserver(kMain).IsRunning(); }));
    EXPECT_FALSE(TAppInstanceReporter(kMain).IsFirstInstance());

    QProcess standIn;
    standIn.start(test::GuardianStandIn(), StandInArguments());
    ASSERT_TRUE(standIn.waitForFinished(test::kEventBoundMs));
    EXPECT_EQ(standIn.exitCode(), 0);
    ASSERT_TRUE(test::WaitFor([&] { return !events.isEmpty(); }));
    // A second instance stops after announcing itself: neither StartupComplete nor a heartbeat may
    // follow.
    EXPECT_EQ(events, QStringList{"StartupCommence"});
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(test::kEventBoundMs));
}

TEST_F(AppInstanceTest, HeartBeatsOfAWorkerThreadArriveWhileTheMainThreadSleeps)
{
    QStringList& events = Watch();
    TChildProcess standIn;
    const TKillOnExit killer{standIn};
    // Its main thread never returns to its event loop after the start: every heartbeat is the worker's.
    ASSERT_TRUE(standIn.Start(test::GuardianStandIn(), StandInArguments({QStringLiteral("--block-main=1500")})));
    ASSERT_TRUE(test::WaitFor([&] { return !standIn.IsActive(); }));
    // Messages sent shortly before the program ended may still be waiting here.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.mid(0, 2), (QStringList{"StartupCommence", "StartupComplete"}));
    // Only a lower bound, as the number of heartbeats within the 1500 ms depends on timing.
    EXPECT_GE(events.count(QStringLiteral("HeartBeat")), 3);
}

}  // namespace
}  // namespace ovd
