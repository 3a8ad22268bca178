/*
 * Starts real programs through TChildProcess and checks what they inherit, how a failed start is
 * reported, and that ended children are reaped. A child object can let go of its process, by
 * Release or at the end of its life; the process then counts as released until ReapReleased
 * collects it after its end. The tests therefore poll ReapReleased until the count is 0.
 */
#include "platform/ChildProcess.h"

#include "platform/BroadcastSocket.h"
#include "platform/NamedLock.h"
#include "platform/TempRuntimeDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace ovd {
namespace {

// Children of this process that have ended and not been reaped.
int Zombies()
{
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // An entry may be no process at all, or one that has ended since the listing.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself hold spaces or a ")", so the split
        // starts behind the last one. From "12 (a b) Z 7" this leaves "Z" and "7", the state and
        // the parent's id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) == "Z" && fields.at(1).toInt() == ::getpid())
            ++count;
    }
    return count;
}

TEST(ChildProcessTest, StartsWithArgumentsAndInheritsNoneOfOurDescriptors)
{
    test::TempRuntimeDir runtime;
    // The lock and the socket below are opened to give this process descriptors that the child
    // could inherit. The child lists its own descriptors, and neither may show up there.
    auto lock = TNamedLock::TryAcquire(QStringLiteral("Sample-Lock"));
    ASSERT_TRUE(lock);
    GetBroadcastSocket();
    const QString out = runtime.Path() + QStringLiteral("/out");
    TChildProcess child;
    // The arguments reach the program as they are: no shell splits or expands them.
    ASSERT_TRUE(child.Start(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"),
                             QStringLiteral("echo \"$1\" > \"$2\"; for f in /proc/$$/fd/*; do readlink $f; done >> \"$2\""),
                             QStringLiteral("sh"), QStringLiteral("a \"b\" $c"), out}));
    // The file is complete only when the shell has ended, so reading waits for that.
    ASSERT_TRUE(test::WaitFor([&] { return !child.IsActive(); }));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("a \"b\" $c\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(".lock"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("socket:"))) << text.toStdString();
}

TEST(ChildProcessTest, AProgramThatCannotStartReportsWhy)
{
    TChildProcess child;
    QString error;
    EXPECT_FALSE(child.Start(QStringLiteral("/nonexistent/program"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(child.IsActive());
}

TEST(ChildProcessTest, AForgottenChildRunsOn)
{
    // Kept outside the block, because the child object is gone when the process is looked for.
    pid_t pid = 0;
    {
        TChildProcess child;
        ASSERT_TRUE(child.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}));
        pid = child.Pid();
    }
    // Signal 0 delivers nothing and just tests whether the process exists.
    EXPECT_EQ(::kill(pid, 0), 0);
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(test::WaitFor([] {
        TChildProcess::ReapReleased();
        return TChildProcess::ReleasedCount() == 0;
    }));
}

TEST(ChildProcessTest, KilledAndReleasedChildrenLeaveNoZombies)
{
    TChildProcess child;
    ASSERT_TRUE(child.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}));
    EXPECT_TRUE(child.IsActive());
    const pid_t first = child.Pid();
    // Returns without waiting for the end of the process, which is why the killed one may still be
    // unreaped at the next Start.
    ASSERT_TRUE(child.Kill());
    // Started again before the killed one has surely ended: the old one is reaped later.
    ASSERT_TRUE(child.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}));
    EXPECT_NE(child.Pid(), first);
    ::kill(child.Pid(), SIGKILL);
    ASSERT_TRUE(test::WaitFor([&] { return !child.IsActive(); }));
    child.Release();
    // Asks both the class's own count and the process table, so a child that the class lost track
    // of would still be noticed.
    ASSERT_TRUE(test::WaitFor([] {
        TChildProcess::ReapReleased();
        return TChildProcess::ReleasedCount() == 0 && Zombies() == 0;
    }));
}

}  // namespace
}  // namespace ovd
