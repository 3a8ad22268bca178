#include "platform/NamedLock.h"

#include "platform/TempRuntimeDir.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(NamedLockTest, OneHolderAtATimeAndTheProbeTakesNothing)
{
    test::TempRuntimeDir runtime;
    const QString name = QStringLiteral("Sample-Lock");
    EXPECT_FALSE(TNamedLock::IsHeld(name));
    auto first = TNamedLock::TryAcquire(name);
    ASSERT_TRUE(first);
    EXPECT_EQ(TNamedLock::FileName(name), runtime.Path() + QStringLiteral("/Sample-Lock.lock"));
    EXPECT_TRUE(TNamedLock::IsHeld(name));
    EXPECT_FALSE(TNamedLock::TryAcquire(name));
    EXPECT_FALSE(TNamedLock::IsHeld(QStringLiteral("sample-lock")));
    first.reset();
    EXPECT_FALSE(TNamedLock::IsHeld(name));
    // Probing never holds: a holder can take the lock right after a probe.
    EXPECT_TRUE(TNamedLock::TryAcquire(name));
}

TEST(NamedLockTest, AnotherProcessHoldsUntilItIsKilled)
{
    test::TempRuntimeDir runtime;
    const QString name = QStringLiteral("Sample-Lock");
    QProcess holder;
    // flock(1) takes the lock, its command does not inherit it and waits for its input to end.
    holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), TNamedLock::FileName(name), QStringLiteral("-c"),
                                           QStringLiteral("read x")});
    ASSERT_TRUE(holder.waitForStarted(test::kEventBoundMs));
    ASSERT_TRUE(test::WaitFor([&] { return TNamedLock::IsHeld(name); }));
    EXPECT_FALSE(TNamedLock::TryAcquire(name));
    holder.kill();
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(test::kEventBoundMs));
    EXPECT_TRUE(test::WaitFor([&] { return !TNamedLock::IsHeld(name); }));
    EXPECT_TRUE(TNamedLock::TryAcquire(name));
}

}  // namespace
}  // namespace ovd
