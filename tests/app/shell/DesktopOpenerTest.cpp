// What the program opens on the desktop (the help, a device's web page) goes to the desktop's
// opener with the environment the program received.

#include "app/shell/DesktopOpener.h"
#include "platform/EventWaits.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(DesktopOpenerTest, TheDesktopsOpenerGetsTheUrlWithTheEnvironmentTheProgramReceived)
{
    // The suites' main sets QT_NO_GLIB for itself, as the program does.
    ASSERT_EQ(qgetenv("QT_NO_GLIB"), "1");
    QTemporaryDir dir;
    // The opener's stand-in writes its environment beside the file it is given.
    QFile opener(dir.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nf=\"${1#file://}\"\nenv > \"$f.tmp\"\nmv \"$f.tmp\" \"$f.env\"\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
    TDesktopOpener::Install();
    qputenv("PATH", path);

    const QString page = dir.filePath(QStringLiteral("help.html"));
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl::fromLocalFile(page)));
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    QFile written(page + QStringLiteral(".env"));
    test::RunEventsUntil(20000, [&] { return written.exists(); });
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(written.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains("PATH=" + QString::fromLocal8Bit(path)));
    EXPECT_FALSE(lines.contains(QStringLiteral("QT_NO_GLIB=1")));
}

}  // namespace
}  // namespace ovd
