// The command-line kind: its code table, its run rules, and arguments that device texts cannot break.

#include "alarms/notify/ActionKindsFixture.h"

#include <QMutex>
#include <thread>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Runs the real command-line kind and its executioner on small scripts and made-up names in a
// scratch directory. Some tests call Start or queue on the shared worker directly; others raise an
// alarm through the notifier after switching the behaviour on. The results are judged by return
// codes, by files the started programs write and by lines in the notifier's log. Those programs
// are not waited for by the worker, so their files are polled for, while Settle must run before
// the log is read.
class CmdLineTest : public ActionKindsTest {
protected:
    // Hands out a reference, so a test's later settings land in the behaviour itself and must be
    // in place before it raises the alarm.
    TCmdLineBehaviour& CmdLine()
    {
        TCmdLineBehaviour& c = Behaviour().CmdLine;
        c.Enabled = true;
        return c;
    }
    // A program that writes its arguments, one a line, to the file out beside it.
    QString Recorder()
    {
        // The script writes to a temporary name and then moves the result to "out", because
        // WaitForFile looks just for existence and could otherwise read a half-written file.
        const QString path = WriteFile(QStringLiteral("record.sh"),
                                       "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                                       "mv \"$0.tmp\" \"$(dirname \"$0\")/out\"\n");
        // WriteFile leaves the script without an execute bit, and without one it would count as a
        // document to open rather than a program to run.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList SuccessLines() const
    {
        QStringList lines;
        // Success lines end in CR LF. Dropping the text before the first " : " removes the time,
        // so that lines can be compared whole.
        for (const QString& line : LogText().split("\r\n"))
            if (line.contains(" : CommandExecution Notification Ok, Cmd: "))
                lines << line.section(" : ", 1);
        return lines;
    }
};

TEST_F(CmdLineTest, StartMapsEachFailureOntoItsCode)
{
    const QString document = WriteFile(QStringLiteral("notes.txt"), "text");
    // The literal is split after \x7f because the E that follows is itself a hex digit and would
    // be taken into the escape.
    const QString notAProgram = WriteFile(QStringLiteral("garbage"), "\x7f" "ELF but not really");
    // With the execute bit set, the start fails on the file's contents and not on its permissions.
    QFile::setPermissions(notAProgram, QFile::ReadOwner | QFile::ExeOwner);
    const QString missingDir = Scratch.filePath(QStringLiteral("nowhere"));
    struct TCase {
        QString Command;
        QString Directory;
        int Code;
    };
    // 33 is the result of a successful start. A missing file in an existing directory gives 2, a
    // missing directory gives 3, whether it is the working directory or part of the command, and
    // an empty command counts as a missing file. "garbage" is found through the working directory
    // given with it.
    const TCase cases[] = {
        {QStringLiteral("true"), {}, 33},
        {QStringLiteral("no-such-program-here"), {}, 2},
        {Scratch.filePath(QStringLiteral("missing.sh")), {}, 2},
        {QStringLiteral("garbage"), Scratch.path(), 11},
        {QStringLiteral("x"), missingDir, 3},
        {missingDir + QStringLiteral("/x"), {}, 3},
        {QString(), {}, 2},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TCmdLineExecutioner::Start(c.Command, {}, c.Directory), c.Code) << c.Command.toStdString();

    // A document opens with the desktop's opener; without one there is no application for it.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(Scratch.path()));
    // The check does not leave the test when it fails, so the search path is put back on the next
    // line in either case.
    EXPECT_EQ(TCmdLineExecutioner::Start(document, {}, {}), 31);
    qputenv("PATH", path);

    EXPECT_EQ(TCmdLineExecutioner::ResultText(2), "The specified file was not found!");
    EXPECT_EQ(TCmdLineExecutioner::ResultText(11), "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image!");
    EXPECT_EQ(TCmdLineExecutioner::ResultText(31), "There is no application associated with the given filename extension!");
    // 7 has no text of its own, so the fallback names the number.
    EXPECT_EQ(TCmdLineExecutioner::ResultText(7), "Unspecified Error ShellExecuteResultCode = 7");
}

TEST_F(CmdLineTest, TheCommandGetsTheEnvironmentTheProgramReceived)
{
    // The suites' main sets QT_NO_GLIB for itself, as the program does.
    ASSERT_EQ(qgetenv("QT_NO_GLIB"), "1");
    const QString out = Scratch.filePath(QStringLiteral("env"));
    // With sh -c the argument after the script becomes $0, so the output path reaches the shell
    // without being pasted into the script.
    ASSERT_EQ(TCmdLineExecutioner::Start(QStringLiteral("/bin/sh"),
                                         {QStringLiteral("-c"), QStringLiteral("env > \"$0.tmp\"; mv \"$0.tmp\" \"$0\""), out},
                                         {}),
              33);
    const QStringList lines = WaitForFile(out).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains("PATH=" + qEnvironmentVariable("PATH")));
    EXPECT_FALSE(lines.contains(QStringLiteral("QT_NO_GLIB=1")));
}

TEST_F(CmdLineTest, DeviceTextsWithQuotesAndShellSyntaxStayInsideTheirArgument)
{
    // Were the substituted parameters split again or passed through a shell, the quote in this
    // name would end its argument and "touch pwned" would run.
    AddDevice(1, QStringLiteral("North\" ; touch pwned ; echo \"$(id)"));
    TCmdLineBehaviour& c = CmdLine();
    c.Command = Recorder();
    c.Directory = Scratch.path();
    c.Parameters = QStringLiteral("--rps [AlarmRpsName] \"desc=[AlarmDescription] now\" [AlarmNumber]");
    c.QuoteParameters = true;
    RaiseOn(7, asCritical, QStringLiteral("It's 'bad' \"x\""));
    const QString out = WaitForFile(Scratch.filePath(QStringLiteral("out")));
    Settle();

    // The template is divided into arguments before the values go in: the name stays one argument
    // despite its spaces, and "desc=... now" keeps its value in the middle. The quotes asked for
    // by QuoteParameters do not reach the program.
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts),
              QStringList({"--rps", "North\" ; touch pwned ; echo \"$(id)", "desc=It's 'bad' \"x\" now", "7"}));
    // The working directory is the scratch directory, so a touch that did run would leave its file
    // here.
    EXPECT_FALSE(QFile::exists(Scratch.filePath(QStringLiteral("pwned"))));
    // The log shows the parameters as configured: each value in its quotes.
    ASSERT_EQ(SuccessLines().size(), 1);
    EXPECT_EQ(SuccessLines()[0], "CommandExecution Notification Ok, Cmd: " + Scratch.path() + " " + c.Command +
                                     " --rps \"North\" ; touch pwned ; echo \"$(id)\" \"desc=\"It's 'bad' \"x\"\" now\" "
                                     "\"7\", Alarm: 7 - It's 'bad' \"x\"");
}

TEST_F(CmdLineTest, FrequencyAndDelayDecideTheRunsAndAcknowledgementDoesNotStopThem)
{
    struct TCase {
        int Frequency;
        int Delay;
        // What happens to the alarm, and when (minutes after it was raised).
        double ClearAt;
        double AcknowledgeAt;
        QStringList Runs;
    };
    // Frequency 0 runs once for the raised alarm, 1 runs again when it clears. In the third case
    // the alarm clears at minute 2, before its delay of 5, so nothing runs; in the last it is
    // acknowledged at 2, runs with "true" at 5 and with "false" when cleared at 7. -1 matches no
    // minute, so that event does not happen.
    const TCase cases[] = {
        {0, 0, 2, -1, {"true"}},
        {1, 0, 2, -1, {"true", "false"}},
        {1, 5, 2, -1, {}},
        {0, 5, -1, 2, {"true"}},
        {1, 5, 7, 2, {"true", "false"}},
    };
    int id = 0;
    for (const TCase& c : cases) {
        TCmdLineBehaviour& cmd = CmdLine();
        cmd.Command = QStringLiteral("true");
        cmd.Parameters = QStringLiteral("[AlarmActive]");
        cmd.Frequency = c.Frequency;
        cmd.Delay = c.Delay;
        const QStringList before = SuccessLines();
        TAlarm& alarm = RaiseOn(++id, asCritical, QStringLiteral("Fuse"));
        Settle();
        for (double minute = 1; minute <= 10; ++minute) {
            Advance(1);
            if (minute == c.AcknowledgeAt)
                alarm.Acknowledge();
            if (minute == c.ClearAt)
                alarm.Deactivate(false, -1);
            // The notifier checks what is due each minute.
            if (Timer->Active) {
                // The timer is fired by hand after the minute's acknowledgement or clearing, so
                // the notifier sees the alarm's new state.
                Timer->Stop();
                Timer->OnTimer();
            }
            Settle();
        }
        QStringList runs;
        // The log grows over the cases, so earlier lines are skipped. In "... true false, Alarm: 2
        // - Fuse" the part after the command " true " and before the comma is the value of
        // [AlarmActive], here "false".
        for (const QString& line : SuccessLines().mid(before.size()))
            runs << line.section(" true ", 1).section(',', 0, 0);
        EXPECT_EQ(runs, c.Runs) << "frequency " << c.Frequency << " delay " << c.Delay;
        // A cleared alarm may have gone from the lists already.
        if (c.ClearAt < 0)
            alarm.Deactivate(false, -1);
        Settle();
        EXPECT_EQ(Notifier.PendingCount(), 0);
    }
}

TEST_F(CmdLineTest, AMissingCommandLogsTheFailureReport)
{
    TCmdLineBehaviour& c = CmdLine();
    c.Command = QStringLiteral("no-such-program-here");
    c.Directory = Scratch.path();
    c.Parameters = QStringLiteral("[AlarmNumber]");
    RaiseOn(3, asCritical, QStringLiteral("Door"));
    Settle();
    // 23 is the width of "NOTIFICATION DETAILS - ", under which the further lines of the report
    // are indented.
    const QString n(23, ' ');
    EXPECT_TRUE(LogText().contains(
        "\r******   COMMAND EXECUTION NOTIFICATION FAILURE   ******\r\rERROR - The specified file was not found!\r\r"
        "NOTIFICATION DETAILS - Notification Time : 01/03/2026 08:00:00\r" +
        n + "commandLine: " + Scratch.path() + " no-such-program-here 3\r\r"))
        << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Alarm Desc : Door\r\r" + QString(48, '*') + "\r"));
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(CmdLineTest, TheQueueWorkerServesInOrderAndEachEntryOnceEvenWhenQueuedAsARunEnds)
{
    TCmdLineExecutioner& worker = GetCmdLineExecutioner();
    QMutex lock;
    QStringList served;
    // A std::function and not auto, since the callback of one entry has to be able to call queue
    // again.
    std::function<void(const QString&, std::function<void()>)> queue = [&](const QString& name,
                                                                          std::function<void()> then) {
        // No such program exists, so each entry ends in its failure callback and starts nothing.
        // The name and the follow-up are captured by value because the callback may run after this
        // call has returned.
        worker.Queue(QStringLiteral("no-such-program-") + name, {}, {}, [] {}, [&, name, then](const QString&) {
            {
                QMutexLocker locked(&lock);
                served << name;
            }
            // Runs after the lock is released, so the list is not held while the worker is called
            // back.
            if (then)
                then();
        });
    };
    for (int i = 0; i < 5; ++i)
        queue(QString::number(i), {});
    worker.Wait();
    EXPECT_EQ(served, QStringList({"0", "1", "2", "3", "4"}));

    // An entry queued by the last one's callback, as the run is about to end.
    served.clear();
    // "after" is added from the worker's own callback, when the queue is otherwise empty; Wait
    // must cover it too.
    queue(QStringLiteral("last"), [&] { queue(QStringLiteral("after"), {}); });
    worker.Wait();
    EXPECT_EQ(served, QStringList({"last", "after"}));

    // Entries from several threads while runs start and end: none lost, none served twice.
    served.clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                queue(QStringLiteral("%1-%2").arg(t).arg(i), {});
                // Waiting at every tenth entry lets the queue run dry now and then, so that other
                // threads add entries just as a run ends.
                if (i % 10 == 0)
                    worker.Wait();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    worker.Wait();
    EXPECT_EQ(served.size(), 400);
    // Both counts are needed: one entry lost and another served twice would still make 400 before
    // the duplicates go.
    served.removeDuplicates();
    EXPECT_EQ(served.size(), 400);
}

}  // namespace
}  // namespace ovd::test
