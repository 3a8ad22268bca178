/*
 * Runs the sleep watcher against a fake logind on a private message bus. The fake lives in its own
 * thread, the watcher in the test's, and a PrepareForSleep signal sent by the fake's connection
 * drives the watcher's handler. The test follows the inhibitor through one sleep and one waking:
 * held at first, released after the handler for sleep has run, and taken again after waking.
 */
#include "FakeLogind.h"

#include "app/shell/SleepWatcher.h"
#include "platform/EventWaits.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ovd {
namespace {

// True once every holder of the pipe's write end has closed it.
bool Released(int readEnd)
{
    char byte;
    // At the end of a pipe a read gives 0, which needs every write end closed; a byte or an error
    // counts as not released.
    return ::read(readEnd, &byte, 1) == 0;
}

TEST(SleepWatcherTest, HoldsADelayInhibitorUntilTheSuspendStepHasRun)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QProcess bus;
    // With --nofork the daemon stays the process that QProcess started, so kill() at the end
    // reaches it.
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForReadyRead(test::kEventBoundMs));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    QThread thread;
    thread.start();
    TFakeLogind logind;
    // Lets the fake answer while the test thread is still inside the watcher's constructor, after
    // which the first Inhibit call is already counted.
    logind.moveToThread(&thread);
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
    ASSERT_TRUE(service.registerService(QString::fromLatin1(TLogindSleepWatcher::kService)));
    ASSERT_TRUE(service.registerObject(QString::fromLatin1(TLogindSleepWatcher::kPath), &logind,
                                       QDBusConnection::ExportScriptableSlots));

    QList<bool> states;
    {
        TLogindSleepWatcher watcher(QDBusConnection::connectToBus(address, QStringLiteral("program")));
        ASSERT_TRUE(watcher.Connected());
        EXPECT_EQ(logind.Inhibits, 1);
        ASSERT_TRUE(watcher.HoldsInhibitor());
        const int first = logind.ReadEnd;
        watcher.OnSleepState = [&](bool entering) {
            // Going to sleep, the machine waits while the handler runs; it was let go before waking.
            EXPECT_EQ(watcher.HoldsInhibitor(), entering);
            states << entering;
        };
        for (const bool entering : {true, false}) {
            service.send(QDBusMessage::createSignal(QString::fromLatin1(TLogindSleepWatcher::kPath),
                                                   QString::fromLatin1(TLogindSleepWatcher::kInterface),
                                                   QStringLiteral("PrepareForSleep"))
                         << entering);
            // Waits for each state before the next signal goes out: one entry after true, two
            // after false.
            EXPECT_TRUE(QTest::qWaitFor([&] { return states.size() == (entering ? 1 : 2); }, test::kEventBoundMs));
        }
        EXPECT_EQ(states, (QList<bool>{true, false}));
        EXPECT_TRUE(Released(first));
        EXPECT_EQ(logind.Inhibits, 2);
        EXPECT_TRUE(watcher.HoldsInhibitor());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    // The thread has to finish before its QThread object is destroyed at the end of the test.
    thread.quit();
    thread.wait();
    bus.kill();
    bus.waitForFinished();
}

}  // namespace
}  // namespace ovd
