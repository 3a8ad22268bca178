#include "core/ReadOnlyDir.h"
#include "db/FirebirdTestEnv.h"
#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The program as a process, on a data directory of its own with the installation's dictionary,
// and its named locks in a runtime directory of its own.
class ProgramProcessTest : public testing::Test {
protected:
    ProgramProcessTest() { QFile::copy(ovd::test::DictionaryFile(), Data.filePath(QStringLiteral("OVD2.MLD"))); }

    void SetEnvironment(QProcess& process) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
    }

    int Run(const QStringList& heldLock, QStringList parameters)
    {
        QProcess process;
        SetEnvironment(process);
        parameters.prepend(ovd::test::ProgramFile());
        if (!heldLock.isEmpty())
            parameters = QStringList{Runtime.filePath(heldLock.first() + QStringLiteral(".lock"))} + parameters;
        process.start(heldLock.isEmpty() ? parameters.takeFirst() : QStringLiteral("flock"), parameters);
        EXPECT_TRUE(process.waitForFinished(60000)) << "the program's end: " << parameters.join(' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        Errors = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitCode();
    }

    QStringList DataSwitches() const { return {"/Path=" + Data.path(), QStringLiteral("/cfg=CREATE")}; }

    // The database of the data directory, made from the template, its configuration logging to it
    // with those further [DataLog] lines, and a saved layout without browser windows (the default
    // layout's message would wait for an answer). Returns the database's file name.
    QString MakeDataDirectory(const QByteArray& dataLogLines)
    {
        const QString database = Data.filePath(QStringLiteral("Datalog/DataLogv5.FDB"));
        EXPECT_TRUE(QDir().mkpath(Data.filePath(QStringLiteral("Datalog"))));
        ovd::MakeTemplateDatabase(database);
        QFile config(Data.filePath(QStringLiteral("Ovidane.cfg")));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[DataLog]\nDataLog Enabled=1\n" + dataLogLines);
        config.close();
        EXPECT_TRUE(QFile::copy(ovd::test::SourcePath("fuzz/corpus/FormStateFuzz/no-windows.bin"),
                                Data.filePath(QStringLiteral("FormState.bin"))));
        return database;
    }
    // Starts the program with those switches; its output until its start completed (at most a minute).
    QByteArray Start(QProcess& process, const QStringList& switches) const
    {
        SetEnvironment(process);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(ovd::test::ProgramFile(), switches);
        QByteArray output;
        const QDeadlineTimer deadline(60000);
        while (!output.contains("Application Startup completed") && !deadline.hasExpired()
               && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(100);
            output += process.readAll();
        }
        return output;
    }

    QTemporaryDir Data;
    QTemporaryDir Runtime;
    // What the last run wrote on standard error.
    QString Errors;
};

TEST_F(ProgramProcessTest, ASecondInstanceOfEitherKindEndsAtOnce)
{
    // Each says why it ends: started from a terminal, it would otherwise seem to do nothing.
    EXPECT_EQ(Run({"Trelvanco-Kavrin"}, DataSwitches() << "/NoGuardian"), 0);
    EXPECT_TRUE(Errors.contains(QStringLiteral("Ovidane is already running."))) << Errors.toStdString();
    EXPECT_EQ(Run({"Trelvanco-Kavrin-Guardian"}, DataSwitches()), 0);
    EXPECT_TRUE(Errors.contains(QStringLiteral("Ovidane is already running."))) << Errors.toStdString();
}

TEST_F(ProgramProcessTest, OneShotRuns)
{
    EXPECT_EQ(Run({}, {"/GenerateBim=YES"}), 0);
    // Without its dictionary the program says so and ends normally.
    QFile::remove(Data.filePath(QStringLiteral("OVD2.MLD")));
    EXPECT_EQ(Run({}, DataSwitches() << "/NoGuardian"), 0);
}

// A log-out, a service stop or `kill` sends SIGTERM: the program shuts down as a close does, and its
// shutdown event reaches the database although the database's client library hears the signal too.
// An automatic backup is overdue: the shutdown starts none and leaves no box to answer.
TEST_F(ProgramProcessTest, TermSignalShutsTheProgramDownAndTheShutdownEventIsWritten)
{
    const QString database = MakeDataDirectory("BackupNextRunTime=46000\n");
    QProcess process;
    QByteArray output = Start(process, DataSwitches() << QStringLiteral("/NoGuardian"));
    ASSERT_TRUE(output.contains("Application Startup completed")) << output.toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    ASSERT_TRUE(process.waitForFinished(60000)) << "the process did not end";
    output += process.readAll();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(output.contains("Application Shutdown completed")) << output.toStdString();

    QStringList events;
    for (const QString& line : ovd::RunIsqlScript(database, QStringLiteral("SET HEADING OFF;\n"
                                                                          "SELECT 'event', EventTypeID FROM EventLog "
                                                                          "ORDER BY EventID;\n"))
                                   .split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QStringLiteral("event")))
            events << line.simplified();
    EXPECT_EQ(events, (QStringList{QStringLiteral("event 1"), QStringLiteral("event 2")}));
    // The upgrade's own backup is there; no automatic one.
    EXPECT_TRUE(QDir(Data.filePath(QStringLiteral("Datalog"))).entryList({QStringLiteral("*.auto.fbk*")}).isEmpty());
}

// `kill -TERM` of the Guardian ends it as its own close does, its shutdown line in its log. The main
// program's lock is held by another process, so that the Guardian waits on its "already running"
// question instead of starting one.
TEST_F(ProgramProcessTest, TermSignalEndsTheGuardianWithItsShutdownLine)
{
    QProcess holder;
    holder.start(QStringLiteral("flock"), {Runtime.filePath(QStringLiteral("Trelvanco-Kavrin.lock")),
                                           QStringLiteral("sleep"), QStringLiteral("120")});
    ASSERT_TRUE(holder.waitForStarted());
    QProcess guardian;
    SetEnvironment(guardian);
    guardian.start(ovd::test::ProgramFile(), DataSwitches());
    const QString logName = Data.filePath(QStringLiteral("Guardian.Log"));
    auto log = [&] {
        QFile file(logName);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QDeadlineTimer deadline(60000);
    while (!log().contains(QStringLiteral("Application - Already Running")) && !deadline.hasExpired()
           && guardian.state() != QProcess::NotRunning)
        guardian.waitForFinished(100);
    ASSERT_TRUE(log().contains(QStringLiteral("Application - Already Running"))) << log().toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(guardian.processId()), SIGTERM), 0);
    ASSERT_TRUE(guardian.waitForFinished(60000)) << "the Guardian did not end";
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(guardian.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(guardian.exitCode(), 0);
    EXPECT_TRUE(log().trimmed().endsWith(QStringLiteral("Guardian - Shutdown"))) << log().toStdString();
}

// `kill -TERM` of the Guardian that `scripts/run` starts shuts the whole program down: the Guardian
// passes the request on to the main program it started, which shuts down as a close does, and ends
// after it, leaving no main program behind.
TEST_F(ProgramProcessTest, TermSignalToTheGuardianShutsTheMainProgramDownFirst)
{
    MakeDataDirectory({});
    QProcess guardian;
    // The main program writes to the Guardian's output, which it inherits.
    QByteArray output = Start(guardian, DataSwitches());
    ASSERT_TRUE(output.contains("Application Startup completed")) << output.toStdString();
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(guardian.processId()));
    ASSERT_TRUE(children.open(QIODevice::ReadOnly));
    const pid_t main = children.readAll().trimmed().toInt();
    ASSERT_GT(main, 0);

    ASSERT_EQ(::kill(static_cast<pid_t>(guardian.processId()), SIGTERM), 0);
    const bool ended = guardian.waitForFinished(60000);
    output += guardian.readAll();
    const bool mainLeft = ::kill(main, 0) == 0;
    if (mainLeft)
        ::kill(main, SIGKILL);
    ASSERT_TRUE(ended) << "the Guardian did not end";
    EXPECT_FALSE(mainLeft) << "the main program was left running";
    EXPECT_EQ(guardian.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(guardian.exitCode(), 0);
    EXPECT_TRUE(output.contains("Application Shutdown completed")) << output.toStdString();
    QFile log(Data.filePath(QStringLiteral("Guardian.Log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).trimmed().endsWith(QStringLiteral("Guardian - Shutdown")));
}

// A data directory on a disk that refuses writes: the Guardian cannot keep its log and ends at
// once, saying which file and why; on a screen that text is the program's message box.
TEST_F(ProgramProcessTest, AReadOnlyDataDirectoryEndsTheGuardianSayingWhy)
{
    QFile config(Data.filePath(QStringLiteral("Ovidane.cfg")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[FileLocations]\nDataPath=" + QFile::encodeName(Data.path()) + "/\nExePath="
                 + QFile::encodeName(Data.path()) + "/\n");
    config.close();
    ovd::test::TReadOnlyDir readOnly(Data.path());
    if (!readOnly.Mounted())
        GTEST_SKIP() << "a read-only bind mount needs root";

    QProcess guardian;
    SetEnvironment(guardian);
    guardian.start(ovd::test::ProgramFile(), DataSwitches());
    ASSERT_TRUE(guardian.waitForFinished(60000)) << "the Guardian did not end";
    readOnly.Release();
    EXPECT_EQ(guardian.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(guardian.exitCode(), 1);
    EXPECT_TRUE(guardian.readAllStandardError().contains(
        QFile::encodeName(Data.filePath(QStringLiteral("Guardian.Log"))) + ": Read-only file system"));
    EXPECT_FALSE(QFile::exists(Data.filePath(QStringLiteral("Guardian.Log"))));
}

}  // namespace
