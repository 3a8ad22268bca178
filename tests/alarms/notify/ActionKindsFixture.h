#pragma once
// The printer, sound, MAPI and command-line kinds' tests: the real kinds on the test's notifier,
// with the workers waited for and their reports delivered.

#include "alarms/NotifierFixture.h"
#include "alarms/notify/CmdLineNotification.h"
#include "alarms/notify/MapiEmail.h"
#include "alarms/notify/NotificationKinds.h"
#include "alarms/notify/SoundNotification.h"
#include "platform/EventWaits.h"
#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace ovd::test {

// The stand-in sendmail, found first on the search path while the test runs.
class TSendmailStandIn {
public:
    TSendmailStandIn() : FPath(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(FixturesPath("sendmail")) + ':' + FPath);
        qputenv("OVD_SENDMAIL_RECORD", QFile::encodeName(Dir.filePath(QStringLiteral("record"))));
        qunsetenv("OVD_SENDMAIL_STATUS");
        LoadMapi();
    }
    ~TSendmailStandIn()
    {
        qputenv("PATH", FPath);
        qunsetenv("OVD_SENDMAIL_RECORD");
        qunsetenv("OVD_SENDMAIL_STATUS");
        LoadMapi();
    }
    static void SetStatus(int status) { qputenv("OVD_SENDMAIL_STATUS", QByteArray::number(status)); }
    // What the last call got; empty when there was none.
    QStringList Arguments() const { return Read(QStringLiteral("record.args")).split('\n', Qt::SkipEmptyParts); }
    QString Message() const { return Read(QStringLiteral("record.msg")); }
    QStringList Environment() const { return Read(QStringLiteral("record.env")).split('\n', Qt::SkipEmptyParts); }
    void Forget() const
    {
        QFile::remove(Dir.filePath(QStringLiteral("record.args")));
        QFile::remove(Dir.filePath(QStringLiteral("record.msg")));
        QFile::remove(Dir.filePath(QStringLiteral("record.env")));
    }

private:
    QString Read(const QString& name) const
    {
        QFile file(Dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QTemporaryDir Dir;
    QByteArray FPath;
};

// Waits for a file that a started program writes (it is not waited for by the worker); empty, and
// said on the output, when none comes within the bound.
inline QString WaitForFile(const QString& path, const std::source_location& where = std::source_location::current())
{
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path) && clock.elapsed() < kEventBoundMs)
        QThread::msleep(5);
    if (!QFile::exists(path))
        ReportWaitGivenUp(clock.elapsed(), where, ("the file " + path.toStdString()).c_str());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ActionKindsTest : public NotifierTest {
protected:
    void SetUp() override
    {
        NotifierTest::SetUp();
        Notifier.SetKinds(&RealKinds);
    }
    QString WriteFile(const QString& name, const QByteArray& text)
    {
        const QString path = Scratch.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }
    // Waits for the workers and delivers what they posted to the main thread.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            GetCmdLineExecutioner().Wait();
            TSoundPlayer::WaitAll();
            TMapiEmailMessage::WaitAll();
            DeliverMessages();
        }
    }

    TNotificationKinds RealKinds;
    QTemporaryDir Scratch;
};

}  // namespace ovd::test
