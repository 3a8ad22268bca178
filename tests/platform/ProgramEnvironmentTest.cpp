// The programs we start get the environment the program received: what it set for itself alone
// stays with it, what it received (or was given since) goes on.

#include "platform/ChildProcess.h"
#include "platform/ProgramEnvironment.h"
#include "platform/TempRuntimeDir.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(ProgramEnvironmentTest, ChildrenGetWhatTheProgramReceivedNotWhatItSetForItself)
{
    // The suites' main sets QT_NO_GLIB for itself, as the program does.
    ASSERT_EQ(qgetenv("QT_NO_GLIB"), "1");
    SetOwnEnvironmentVariable("OVD_OWN_VARIABLE", "ours");
    qputenv("OVD_GIVEN_VARIABLE", "theirs");
    qputenv("OVD_OWN_CHANGED", "before");
    SetOwnEnvironmentVariable("OVD_OWN_CHANGED", "ours");
    SetOwnEnvironmentVariable("OVD_OWN_CHANGED", "ours again");
    EXPECT_EQ(qgetenv("OVD_OWN_CHANGED"), "ours again");

    QProcess process;
    process.setProgram(QStringLiteral("/usr/bin/env"));
    UseProgramEnvironment(process);
    process.start();
    ASSERT_TRUE(process.waitForFinished(test::kEventBoundMs));
    const QString viaQProcess = QString::fromLocal8Bit(process.readAllStandardOutput());

    test::TempRuntimeDir runtime;
    const QString out = runtime.Path() + QStringLiteral("/env");
    TChildProcess child;
    ASSERT_TRUE(child.Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("env > \"$0\""), out}));
    ASSERT_TRUE(test::WaitFor([&] { return !child.IsActive(); }));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString viaSpawn = QString::fromLocal8Bit(file.readAll());

    for (const QString& text : {viaQProcess, viaSpawn}) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        EXPECT_FALSE(lines.contains(QStringLiteral("QT_NO_GLIB=1"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("OVD_OWN_VARIABLE"))) << text.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("OVD_OWN_CHANGED=before"))) << text.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("OVD_GIVEN_VARIABLE=theirs"))) << text.toStdString();
    }
    qunsetenv("OVD_GIVEN_VARIABLE");
}

}  // namespace
}  // namespace ovd
