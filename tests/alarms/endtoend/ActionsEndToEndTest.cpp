// A polled alarm whose behaviour prints, plays a sound, mails through MAPI and runs a command, with
// the real kinds and workers: a PDF printer, the stand-in sendmail, a recording program, and the
// sound system replaced at the player's seam.

#include "alarms/endtoend/AlarmsEndToEndFixture.h"

#include "alarms/notify/ActionKindsFixture.h"
#include "alarms/print/PdfPrinting.h"

#include <QMutex>
#include <QTemporaryDir>

namespace ovd::test {
namespace {

TEST_F(AlarmsEndToEnd, APolledAlarmIsPrintedPlayedMailedAndRunUntilItIsAcknowledged)
{
    TDateTime clock = NowDateTime();
    const TDateTime start = clock;
    // The notifier reads the test's own clock, which stands still until the test adds to it.
    TRealKindsNotifier real([&] { return clock; });
    QTemporaryDir scratch;
    // The file is closed when the lambda returns, so its text is complete on disk before anything
    // reads the path.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(scratch.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    };
    TPdfPrinters printers(scratch.filePath(QStringLiteral("alarm.pdf")));
    UsePrinterNotifications();
    UsePrinterSystem(&printers);
    TSendmailStandIn sendmail;
    GetAppConfig().SetEmailType(QStringLiteral("MAPI"));
    QMutex playedLock;
    QStringList played;
    TSoundPlayer::SetOutput([&](const QString& file) {
        // The real workers may play from another thread, so writing the list and copying it in
        // plays both take the lock.
        QMutexLocker lock(&playedLock);
        played << QStringLiteral("%1@%2").arg(QFileInfo(file).fileName()).arg(std::lround((clock - start) * 1440));
    });
    auto plays = [&] {
        QMutexLocker lock(&playedLock);
        return played;
    };
    // The script writes each argument on its own line to a temporary file and renames it at the
    // end, so the wait for "args" never finds it half written.
    const QString recorder = write(QStringLiteral("record.sh"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                                                               "mv \"$0.tmp\" \"$(dirname \"$0\")/args\"\n");
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Null until the behaviour is attached below; only then does the tree have a node to offer.
    TNode* node = nullptr;
    TOneNodeTree tree(node);
    StartDevice();
    Rps->Name = QStringLiteral("Mini");
    auto behaviour = std::make_unique<TNodeAlarmBehaviour>();
    TImmediateBehaviour& i = behaviour->Critical.Immediate;
    i.PrinterEnabled = true;
    i.PrinterName = QStringLiteral("pdf office");
    i.PrinterTextFile = write(QStringLiteral("print.txt"),
                              "Alarm [AlarmNumber] on [AlarmRpsName]\r\n[AlarmDescription][PageFeed]Severity [AlarmUrgency]\r\n");
    i.EmailEnabled = true;
    i.EmailSendTo = QStringLiteral("ops@site; [SMTP:boss@hq]");
    i.EmailTextFile = write(QStringLiteral("mail.txt"), "[AlarmRpsName]: [AlarmDescription]\r\nAlarm [AlarmNumber].\r\n");
    i.SoundEnabled = true;
    i.SoundFile = write(QStringLiteral("siren.wav"), "RIFF");
    i.SoundRepeat = 2;
    behaviour->CmdLine.Enabled = true;
    behaviour->CmdLine.Command = recorder;
    behaviour->CmdLine.Parameters = QStringLiteral("[AlarmRpsName] \"[AlarmDescription]\" [AlarmNumber]");
    // Each value is put in quotes. The description already has a pair in the parameters, so the
    // logged command shows it doubled, yet the program still receives three arguments.
    behaviour->CmdLine.QuoteParameters = true;
    Node->AlarmBehaviour = std::move(behaviour);
    node = Node.get();

    // Exactly the alarm level, which already counts as an alarm. It is Critical by default, hence
    // the behaviour set under Critical.
    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    // Four successes are expected: printer, mail, sound and command.
    ASSERT_TRUE(RunUntil([&] { return real.LogText().count(" Ok, ") == 4; })) << real.LogText().toStdString();

    const QStringList pages = PdfPages(printers.File);
    // The page feed in the template splits the text into two pages.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(TextLines(pages[0]), QStringList({"Alarm 1 on Mini", "Load High"}));
    EXPECT_EQ(TextLines(pages[1]), QStringList({"Severity Critical"}));
    EXPECT_TRUE(sendmail.Message().startsWith("To: ops@site, boss@hq\r\nSubject: Mini: Load High\r\n"))
        << sendmail.Message().toStdString();
    // The first line of the mail text has become the subject, and the line break after the last
    // one is gone.
    EXPECT_TRUE(sendmail.Message().endsWith("\r\n\r\nAlarm 1."));
    EXPECT_EQ(WaitForFile(scratch.filePath(QStringLiteral("args"))), "Mini\nLoad High\n1\n");
    EXPECT_TRUE(real.LogText().contains(" : CommandExecution Notification Ok, Cmd:  " + recorder +
                                        " \"Mini\" \"\"Load High\"\" \"1\", Alarm: 1 - Load High\r\n"));
    EXPECT_EQ(plays(), QStringList({"siren.wav@0"}));

    // The sound alone is left; it plays again when the clock passes its repeat.
    EXPECT_EQ(real.Notifier.PendingCount(), 1);
    ASSERT_TRUE(real.Timer && real.Timer->Active);
    clock += real.Timer->Interval / kMsecsPerDay;
    real.Timer->OnTimer();
    // Also waits for the sound to end, so that the repeat is over before the alarm is
    // acknowledged.
    ASSERT_TRUE(RunUntil([&] { return plays().size() == 2 && !real.Notifier.SoundPlaying; }));
    EXPECT_EQ(plays().last(), "siren.wav@2");

    {
        // The braces end the batch before the timer is fired again.
        TAlarmUpdateBatch batch;
        Alarms().FindSystemAlarm(kLoadAlarmId)->Acknowledge();
    }
    clock += real.Timer->Interval / kMsecsPerDay;
    real.Timer->OnTimer();
    QCoreApplication::sendPostedEvents();
    // The load was never lowered, so the alarm is still active and the acknowledgement alone has
    // stopped the repeats.
    EXPECT_EQ(plays().size(), 2);
    EXPECT_EQ(real.Notifier.PendingCount(), 0);
    // The output refers to locals of this test, as the printer system does, so both are taken out
    // before those locals go.
    TSoundPlayer::SetOutput(nullptr);
    UsePrinterSystem(nullptr);
}

}  // namespace
}  // namespace ovd::test
