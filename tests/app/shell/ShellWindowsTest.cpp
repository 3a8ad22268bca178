/*
 * Checks three parts of the shell: the splash window's texts and closing, the way an exception
 * travels from a guarded call through the installed edge handler to the message shown, and the
 * soft-start delay. The exception test replaces the shared handler and fault file name, and puts
 * the handler back and resets the reporter before it compares what happened.
 */
#include "app/shell/ExceptionHook.h"
#include "app/shell/MainWindowShell.h"
#include "app/shell/SplashOVD2.h"

#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "platform/Guarded.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(ShellWindowsTest, SplashShowsProductAndMajorMinorVersion)
{
    TSplashScreenOVD2 splash;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^v\\d+\\.\\d+$")).match(splash.VersionText()).hasMatch())
        << splash.VersionText().toStdString();
    EXPECT_EQ(splash.ProductText(), QStringLiteral("Ovidane"));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    splash.show();
    splash.grab().save(QStringLiteral("/tmp/ovd-splash.png"));
}

TEST(ShellWindowsTest, TheSplashStaysOverTheStartAndClosesWhenTheMainWindowFirstShows)
{
    TSplashScreenOVD2 splash;
    splash.show();
    QWidget window;
    splash.CloseWhenShown(window);
    // Gives a splash that closed too early the chance to do so, so the next check shows that it
    // really waits for the window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(splash.isVisible());
    window.show();
    EXPECT_FALSE(splash.isVisible());
    // Shown again later, the window leaves the closed splash alone.
    splash.show();
    window.hide();
    window.show();
    EXPECT_TRUE(splash.isVisible());
}

TEST(ShellWindowsTest, AnExceptionAtTheEdgeIsReportedThenShownAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    SetFaultFileName(dir.filePath(QStringLiteral("faults.txt")));
    QStringList events;
    // Runs when the message is shown, so looking for the fault file here records whether the
    // report was written first.
    TExceptionHandler handler([&](const QString& message) {
        events << (QFile::exists(dir.filePath(QStringLiteral("faults.txt"))) ? "reported, " : "not reported, ") + message;
    });
    const TEdgeFaultHandler previous = SetEdgeFaultHandler(
        [&](const char* where, std::exception_ptr fault) { handler.HandleException(where, fault); });
    RunGuarded("test", [] { throw Exception(QStringLiteral("Broken pipe")); });
    RunGuarded("test", [] { throw std::runtime_error("bad state"); });
    events << QStringLiteral("went on");
    SetEdgeFaultHandler(previous);
    ResetFaultReporter();
    // The handler ends each message with a full stop: "Broken pipe" is shown as "Broken pipe.".
    EXPECT_EQ(events, (QStringList{"reported, Broken pipe.", "reported, bad state.", "went on"}));
}

TEST(ShellWindowsTest, SoftStartWaitsTheDelayAndAHundredMilliseconds)
{
    EXPECT_EQ(SoftStartInterval(0), 100);
    EXPECT_EQ(SoftStartInterval(5000), 5100);
}

}  // namespace
}  // namespace ovd
