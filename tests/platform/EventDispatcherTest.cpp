// The process's threads on Qt's UNIX dispatcher: the main thread (the suites' main chooses it, as
// the program's does) and a thread started afterwards.

#include "platform/EventDispatcher.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace ovd {
namespace {

TEST(EventDispatcher, TheMainThreadAndLaterThreadsRunOnTheUnixDispatcher)
{
    UseUnixEventDispatcher();
    EXPECT_STREQ(QCoreApplication::eventDispatcher()->metaObject()->className(), "QEventDispatcherUNIX");
    QString workerDispatcher;
    std::unique_ptr<QThread> worker(QThread::create([&workerDispatcher] {
        workerDispatcher = QString::fromLatin1(QAbstractEventDispatcher::instance()->metaObject()->className());
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(QDeadlineTimer(20000)));
    EXPECT_EQ(workerDispatcher, QStringLiteral("QEventDispatcherUNIX"));
}

}  // namespace
}  // namespace ovd
