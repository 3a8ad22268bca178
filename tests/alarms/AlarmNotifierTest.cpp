/*
 * Checks how activated alarms become notifications, how these are delayed, cancelled and reported,
 * and how the notifier keeps its log file. A test fills in the behaviour for a severity and raises
 * an alarm; the notifier then makes test notifications that write what they run to Log. Nothing
 * finishes by itself: the test fires the timer by hand and plays the worker by calling OnSucceed
 * or OnFail. Logged outcomes and work from other threads reach the file or the timer only after
 * DeliverMessages, so it has to come before those checks.
 */
#include "alarms/NotifierFixture.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <sys/mount.h>

namespace ovd::test {
namespace {

const QString kDisabledReport =
    "Email notifications have been disabled in the Alarm Notifications Options dialog.\r\rThis can be changed via "
    "the Alarm Notification Options dialog or from the 'More...' button in any 'Alarm Behaviour Details "
    "Dialog'.\r\rEMAIL SETUP DISABLED\rSend to : a@x\rText file : mail.txt";

TEST_F(NotifierTest, BatchNotifiesUrgentAlarmsFirstAndCriticalInTheSecondPass)
{
    Behaviour().Critical.Immediate.PagerEnabled = true;
    Behaviour().Critical.Immediate.PagerMessage = QStringLiteral("c");
    Behaviour().MajorUrgent.Immediate.PagerEnabled = true;
    Behaviour().MajorUrgent.Immediate.PagerMessage = QStringLiteral("u");
    Behaviour().MinorNonUrgent.Immediate.PagerEnabled = true;
    Behaviour().MinorNonUrgent.Immediate.PagerMessage = QStringLiteral("n");
    GetGlobalAlarmList().BeginUpdate();
    RaiseOn(1, asCritical, QStringLiteral("C"));
    RaiseOn(2, asNonUrgent, QStringLiteral("N"));
    RaiseOn(3, asUrgent, QStringLiteral("U"));
    // Nothing may start while the batch is open, since the order can be settled only when all its
    // alarms are known.
    EXPECT_TRUE(Log.isEmpty());
    GetGlobalAlarmList().EndUpdate();
    // The alarms were raised as C, N, U. The urgent one is taken in a first pass, and the second
    // pass handles the others in the order they were raised.
    EXPECT_EQ(Log, QStringList({"run pager u U", "run pager c C", "run pager n N"}));
}

TEST_F(NotifierTest, CreatesOneNotificationPerEnabledPartAndStartsTheImmediateOnesInOrder)
{
    GetAppConfig().SetEmailType(QStringLiteral("SMTP"));
    GetAppConfig().SetEmailSmtpHost(QStringLiteral("mail.host"));
    TImmediateBehaviour& i = Behaviour().Critical.Immediate;
    i.SoundEnabled = true;
    i.SoundFile = QStringLiteral("ring.wav");
    i.PrinterEnabled = true;
    i.PrinterName = QStringLiteral("OFFICE");
    i.EmailEnabled = true;
    // The spaces and the trailing semicolon are deliberate: the run below must show exactly the
    // two recipients "a@x|b@x".
    i.EmailSendTo = QStringLiteral("a@x ; b@x;");
    TDelayedBehaviour& d = Behaviour().Critical.Delayed;
    d.SoundEnabled = true;
    d.SoundFile = QStringLiteral("late.wav");
    d.SoundDelay = 3;
    d.PrinterEnabled = true;
    d.PrinterName = QStringLiteral("Not installed");
    d.PagerEnabled = true;
    d.PagerMessage = QStringLiteral("p");
    d.PagerDelay = 10;
    Behaviour().CmdLine.Enabled = true;
    Behaviour().CmdLine.Command = QStringLiteral("run.sh");
    Behaviour().CmdLine.Delay = 5;

    RaiseOn(1, asCritical, QStringLiteral("A"));
    // The delayed sound is handed to the immediate sound as a second file with its 3 minutes,
    // before that sound starts. It is not a notification of its own.
    EXPECT_EQ(Log, QStringList({"delayed sound ring.wav A late.wav after 3 min", "run sound ring.wav A",
                                "run print OFFICE A", "run smtp mail.host a@x|b@x A"}));
    // Sound, printer, e-mail, the delayed pager and the command line; the unknown printer made nothing.
    EXPECT_EQ(Notifier.PendingCount(), 5);
    // The nearest due time is the command line's 5 minutes; the late sound's 3 minutes do not
    // count. The extra millisecond makes the timer fire just after the due time and not just
    // before it.
    EXPECT_EQ(Timer->Interval, 5 * 60000 + 1);
    Log.clear();
    FireTimer();
    EXPECT_EQ(Log, QStringList({"run cmd run.sh A"}));
    // The timer fired 1 ms after the command line's due time.
    EXPECT_EQ(Timer->Interval, 5 * 60000);
    Log.clear();
    FireTimer();
    EXPECT_EQ(Log, QStringList({"run pager p A"}));
}

TEST_F(NotifierTest, EmailTypeDisabledLogsItsFailureOnceForEachPartAndOtherTypesNothing)
{
    struct TCase {
        QString Type;
        int Reports;
        QString Run;
    };
    // "DISABLED" reports once for the immediate and once for the delayed part. "MAPI" runs only
    // the immediate mail here, and an unknown type is passed over silently.
    const TCase cases[] = {{"DISABLED", 2, {}}, {"MAPI", 0, "run mapi a@x A"}, {"none", 0, {}}};
    int id = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type.toStdString());
        // Starting each case without a log file keeps reports of the previous case out of the
        // count.
        QFile::remove(Notifier.GetLogFileName());
        Log.clear();
        GetAppConfig().SetEmailType(c.Type);
        TAlarmBehaviour& b = Behaviour().Critical;
        // The cast gives both list entries the same pointer type, which the braced list needs to
        // deduce its element type.
        for (TImmediateBehaviour* part : {&b.Immediate, static_cast<TImmediateBehaviour*>(&b.Delayed)}) {
            part->EmailEnabled = true;
            part->EmailSendTo = QStringLiteral("a@x");
            part->EmailTextFile = QStringLiteral("mail.txt");
        }
        RaiseOn(++id, asCritical, QStringLiteral("A"));
        DeliverMessages();
        EXPECT_EQ(Log, c.Run.isEmpty() ? QStringList() : QStringList{c.Run});
        const QString text = QFile::exists(Notifier.GetLogFileName()) ? LogText() : QString();
        EXPECT_EQ(text.count(kDisabledReport + "\r\n"), c.Reports);
    }
    // The first report opened the dialog and nothing closed it, so the second report opened no
    // other.
    EXPECT_EQ(Dialogs, 1);
}

TEST_F(NotifierTest, TrapManagersFilterByAlarmClassAndSeverityAndTheirFrequencyChoosesTheKind)
{
    // SystemAlarms 2 lets only critical alarms through, 1 lets major and critical through, and
    // leaving it out lets minor ones through too. Frequency 1, 2 and 3 give trap1, trap2 and
    // trap3, the last without a repeat time.
    Kinds.ManagerList = {{.Id = 1, .Address = "all", .Frequency = 3},
                         {.Id = 2, .Address = "critical", .SystemAlarms = 2, .Frequency = 1},
                         {.Id = 3, .Address = "major", .SystemAlarms = 1, .Frequency = 2}};
    TTrapBehaviour& t = Behaviour().Trap;
    t.Enabled = true;
    // Id 9 matches no manager and is skipped. The others are served in this order, not in that of
    // ManagerList, so "major" (3) comes before "critical" (2) and "all" (1).
    for (int id : {3, 9, 2, 1})
        t.Managers.Add(id);
    t.UseDefaultRepeatDelay = false;
    t.RepeatDelay = 7;
    RaiseOn(1, asMajor, QStringLiteral("M"));
    // The repeat time is taken when the alarm is raised: "M" got the 7 set above, while "C" gets
    // the default of 30.
    t.UseDefaultRepeatDelay = true;
    RaiseOn(2, asCritical, QStringLiteral("C"));
    RaiseOn(3, asMinor, QStringLiteral("m"));
    EXPECT_EQ(Log, QStringList({"run trap2 major every 7 M", "run trap3 all M", "run trap2 major every 30 C",
                                "run trap1 critical every 30 C", "run trap3 all C", "run trap3 all m"}));
}

TEST_F(NotifierTest, CommandLineFollowsItsSeverityFilter)
{
    Behaviour().CmdLine.Enabled = true;
    Behaviour().CmdLine.Command = QStringLiteral("x");
    // At 1 the minor alarm is held back and the urgent one passes; at 2 the major one is held back
    // too and only the critical one passes.
    Behaviour().CmdLine.AlarmSeverity = 1;
    RaiseOn(1, asMinor, QStringLiteral("m"));
    RaiseOn(2, asUrgent, QStringLiteral("U"));
    Behaviour().CmdLine.AlarmSeverity = 2;
    RaiseOn(3, asMajor, QStringLiteral("M"));
    RaiseOn(4, asCritical, QStringLiteral("C"));
    EXPECT_EQ(Log, QStringList({"run cmd x U", "run cmd x C"}));
}

TEST_F(NotifierTest, DelayedOnlyEmailArmsTheTimerForItsDelayAndNinetyMinutesWakeHourlyFirst)
{
    GetAppConfig().SetEmailType(QStringLiteral("MAPI"));
    TDelayedBehaviour& d = Behaviour().Critical.Delayed;
    d.EmailEnabled = true;
    d.EmailSendTo = QStringLiteral("a@x");
    d.EmailDelay = 2;
    RaiseOn(1, asCritical, QStringLiteral("A"));
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(Timer->Interval, 2 * 60000 + 1);
    FireTimer();
    EXPECT_EQ(Log, QStringList({"run mapi a@x A"}));
    // The mail is still busy because no worker has reported, so the notifier keeps waking, at most
    // an hour ahead.
    EXPECT_EQ(Timer->Interval, 3600000 + 1) << "hourly while anything is pending, busy or not";

    Log.clear();
    d.EmailDelay = 90;
    RaiseOn(2, asCritical, QStringLiteral("B"));
    // The 90 minutes are cut to the one-hour limit, so the first wake-up finds nothing due.
    EXPECT_EQ(Timer->Interval, 3600000 + 1);
    FireTimer();
    EXPECT_TRUE(Log.isEmpty());
    // After 3600001 ms there are 1799999 left of the 5400000, and the extra millisecond makes it
    // an even 30 minutes.
    EXPECT_EQ(Timer->Interval, 30 * 60000);
    FireTimer();
    EXPECT_EQ(Log, QStringList({"run mapi a@x B"}));
}

TEST_F(NotifierTest, AcknowledgedAndClearedAlarmsDropTheirNotificationsAtTheNextCheck)
{
    TDelayedBehaviour& d = Behaviour().Critical.Delayed;
    d.SoundEnabled = true;
    d.SoundFile = QStringLiteral("s");
    d.SoundDelay = 5;
    TAlarm& acked = RaiseOn(1, asCritical, QStringLiteral("A"));
    TAlarm& cleared = RaiseOn(2, asCritical, QStringLiteral("B"));
    acked.Acknowledge();
    cleared.Deactivate(false, -1);
    EXPECT_EQ(Notifier.PendingCount(), 2) << "nothing is cancelled directly";
    // The check at the timer finds one alarm acknowledged and the other inactive, and drops both
    // sounds before they can run. With nothing pending, the timer is left stopped.
    FireTimer();
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(Notifier.PendingCount(), 0);
    EXPECT_FALSE(Timer->Active);
}

TEST_F(NotifierTest, ClearedAlarmSendsItsClearingMessagesAndAFreshActivationGetsAFreshSet)
{
    Behaviour().CmdLine.Enabled = true;
    Behaviour().CmdLine.Command = QStringLiteral("x");
    Behaviour().CmdLine.Delay = 1;
    Behaviour().Critical.Immediate.SoundEnabled = true;
    Behaviour().Critical.Immediate.SoundFile = QStringLiteral("s");
    TAlarm& alarm = RaiseOn(1, asCritical, QStringLiteral("A"));
    EXPECT_EQ(Log, QStringList({"run sound s A"}));
    alarm.Deactivate(false, -1);
    // The command line sends its clearing message and, being idle, is dropped at once. The sound
    // has none to send but is busy, so it stays.
    EXPECT_EQ(Log, QStringList({"run sound s A", "clear cmd x A"}));
    EXPECT_EQ(Notifier.PendingCount(), 1) << "the busy sound waits for its worker";

    Log.clear();
    alarm.Activate(false, -1, true);
    EXPECT_EQ(Log, QStringList({"run sound s A"}));
    // The three are the old sound, the new sound and the new command line. The old one may not be
    // reused for the new activation, since its worker is still running.
    EXPECT_EQ(Notifier.PendingCount(), 3) << "the old sound is marked cancelled until its worker reports";
    Kinds.Made.front()->OnSucceed();
    EXPECT_EQ(Notifier.PendingCount(), 2);
}

TEST_F(NotifierTest, RemovedAlarmLeavesNoNotificationReferringToIt)
{
    Behaviour().Critical.Immediate.PagerEnabled = true;
    Behaviour().CmdLine.Enabled = true;
    Behaviour().CmdLine.Delay = 3;
    TAlarm& alarm = RaiseOn(1, asCritical, QStringLiteral("A"));
    // The immediate pager is made before the command line, so it is the first entry.
    TTestNotification* pager = Kinds.Made[0];
    ASSERT_TRUE(pager->IsBusy());
    alarm.DeactivateAndRemove(false, -1);
    // The idle command line is gone; the busy pager only marked, with no alarm left.
    EXPECT_EQ(Notifier.PendingCount(), 1);
    EXPECT_TRUE(pager->IsCancelled());
    // The alarm is about to be freed while the worker may still be sending, so the busy
    // notification must drop its pointer to it.
    EXPECT_EQ(pager->GetAlarm(), nullptr);
    // A late report, even a failure, is what finally lets the notifier give up the cancelled
    // pager. The pointer is not used after this.
    pager->OnFail(QStringLiteral("no modem"));
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(NotifierTest, OutcomesAreLoggedAndShutdownCancelsAndStopsForGood)
{
    Behaviour().Critical.Immediate.PagerEnabled = true;
    Behaviour().Critical.Immediate.PagerMessage = QStringLiteral("p");
    Behaviour().Critical.Delayed.PagerEnabled = true;
    Behaviour().Critical.Delayed.PagerMessage = QStringLiteral("q");
    RaiseOn(1, asCritical, QStringLiteral("A"));
    Kinds.Made[0]->OnSucceed();
    RaiseOn(2, asCritical, QStringLiteral("B"));
    // Each alarm makes two pagers, so index 2 is the immediate one of "B"; index 1 is the delayed
    // one of "A".
    Kinds.Made[2]->OnFail(QStringLiteral("Failed\r  twice"));
    DeliverMessages();
    const QString text = LogText();
    EXPECT_TRUE(text.startsWith("OvidaneII  Alarm Notification Log\r\n01/03/2026 08:00:00\r\n\r\n")) << text.toStdString();
    // A success is written with the time in front, a failure exactly as its text came, including
    // the inner carriage return.
    EXPECT_TRUE(text.endsWith("\r\n01/03/2026 08:00:00 : pager p A sent\r\nFailed\r  twice\r\n")) << text.toStdString();
    EXPECT_EQ(Dialogs, 1);

    // The two immediate pagers have reported and are gone; the delayed ones of "A" and "B" remain
    // until Shutdown drops them.
    EXPECT_EQ(Notifier.PendingCount(), 2);
    Notifier.Shutdown();
    EXPECT_EQ(Notifier.PendingCount(), 0);
    EXPECT_FALSE(Timer->Active);
    // After Shutdown neither a new alarm nor a heartbeat update may create a notification.
    RaiseOn(3, asCritical, QStringLiteral("C"));
    Notifier.UpdateHeartbeats();
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(NotifierTest, HeartbeatsFollowTheManagersThatWantOne)
{
    Kinds.ManagerList = {{.Id = 1, .Address = "one", .Heartbeat = true}, {.Id = 2, .Address = "two"}};
    Notifier.UpdateHeartbeats();
    EXPECT_EQ(Log, QStringList({"heartbeat 1 to one: alive every 5"}));
    Log.clear();
    Kinds.ManagerList[0].Address = "uno";
    Kinds.ManagerList[1].Heartbeat = true;
    Kinds.HeartbeatRepeat = 2;
    Notifier.UpdateHeartbeats();
    // The busy heartbeat of manager 1 is kept, brought up to date, and not started twice.
    EXPECT_EQ(Log, QStringList({"heartbeat 2 to two: alive every 2"}));
    EXPECT_EQ(Notifier.PendingCount(), 2);

    Kinds.ManagerList.erase(Kinds.ManagerList.begin());
    // With manager 1 erased, index 0 is now manager 2, so no manager wants a heartbeat any more.
    Kinds.ManagerList[0].Heartbeat = false;
    Notifier.UpdateHeartbeats();
    EXPECT_EQ(Notifier.PendingCount(), 2) << "busy heartbeats finish after their current send";
}

TEST(SplitRecipients, TrimsEveryPieceAndDropsEmptyOnes)
{
    EXPECT_EQ(TAlarmNotifier::SplitRecipients("a@x ; b@x;"), QStringList({"a@x", "b@x"}));
    EXPECT_EQ(TAlarmNotifier::SplitRecipients(" a@x "), QStringList({"a@x"}));
    EXPECT_EQ(TAlarmNotifier::SplitRecipients(""), QStringList());
}

TEST_F(NotifierTest, LogRollsOverAt200000BytesWithoutOverwritingAnOlderLog)
{
    GetAppConfig().SetAlarmNotificationLogNumber(3);
    const QString third = Notifier.GetLogFileName();
    // One byte below the limit, so the next line still goes into log 3. Its 13 bytes take the file
    // to 200012, past the limit.
    WriteFile(third, QByteArray(199999, 'x'));
    Notifier.WriteLog(QStringLiteral("still three"), false);
    // An older log 4 left from before the log number was set back.
    WriteFile(Dir() + "/Alarm Notification Log 4.log", "old\r\n");
    Notifier.WriteLog(QStringLiteral("now four"), false);
    EXPECT_EQ(GetAppConfig().GetAlarmNotificationLogNumber(), 4);
    // Dropping the configuration in memory forces the number to be read back from where it was
    // saved.
    ResetAppConfig();
    EXPECT_EQ(GetAppConfig().GetAlarmNotificationLogNumber(), 4) << "saved at once";
    const QString fourth = Notifier.GetLogFileName();
    EXPECT_EQ(fourth, Dir() + "/Alarm Notification Log 4.log");
    EXPECT_TRUE(QString::fromLatin1(ReadFile(third))
                    .endsWith("still three\r\n\r\n01/03/2026 08:00:00 : Alarm Notification Log continued in file: " +
                              fourth + "\r\n********************\r\n"));
    // A log that already exists is continued at its end, without a new heading.
    EXPECT_EQ(ReadFile(fourth), "old\r\nnow four\r\n");
    Notifier.WriteLog(QStringLiteral("more"), false);
    EXPECT_EQ(ReadFile(fourth), "old\r\nnow four\r\nmore\r\n");
}

TEST_F(NotifierTest, UnwritableLogTellsTheUserAndGoesOn)
{
    GetAppConfig().SetAlarmNotificationLogNumber(5);
    // A directory under the log's own name makes opening it as a file fail, whatever rights the
    // test runs with.
    QDir().mkpath(Notifier.GetLogFileName());
    Notifier.WriteLog(QStringLiteral("lost"), true);
    ASSERT_EQ(Messages.Entries.size(), 1u);
    // The system's own error text stands between the two checked parts, so it is not compared.
    EXPECT_TRUE(Messages.Entries[0].Text.startsWith("Error: "));
    EXPECT_TRUE(Messages.Entries[0].Text.endsWith(
        ". Cannot write to the alarm notification log file: '" + Notifier.GetLogFileName() + "'."));
    // The failure dialog must appear even though the line could not be written.
    EXPECT_EQ(Dialogs, 1);
}

TEST_F(NotifierTest, AFullDiskKeepsNoPartOfALineAndSaysSo)
{
    const QString diskFull =
        "Error: The disk is full. Cannot write to the alarm notification log file: '" + Notifier.GetLogFileName() + "'.";
    // A device that is always full.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // Writes to this device fail with "no space left", and the link makes the notifier write
        // to it under its usual file name.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Notifier.GetLogFileName()));
        Notifier.WriteLog(QStringLiteral("lost"), false);
        ASSERT_EQ(Messages.Entries.size(), 1u);
        EXPECT_EQ(Messages.Entries[0].Text, diskFull);
        // This removes only the link, so that the second part can place its own under the same
        // name.
        QFile::remove(Notifier.GetLogFileName());
        Messages.Entries.clear();
    }

    // A small file system that fills in the middle of a line.
    QTemporaryDir small;
    if (::mount("tmpfs", QFile::encodeName(small.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    // The guard is declared after the temporary directory and so runs before it is removed.
    // Detaching works even if something still has a file open there.
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(small.path()).constData(), MNT_DETACH); });
    ASSERT_TRUE(QFile::link(small.filePath(QStringLiteral("log")), Notifier.GetLogFileName()));
    Notifier.WriteLog(QStringLiteral("first"), false);
    const QByteArray before = ReadFile(Notifier.GetLogFileName());
    ASSERT_TRUE(before.endsWith("\r\nfirst\r\n"));
    QFile filler(small.filePath(QStringLiteral("filler")));
    // Without a buffer, a full disk shows at once as a short or failed write, which is what ends
    // the loop below.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    // The log's own block still has room for the start of the line, not for all of it.
    Notifier.WriteLog(QString(10000, QLatin1Char('x')), true);
    EXPECT_EQ(ReadFile(Notifier.GetLogFileName()), before);
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_EQ(Messages.Entries[0].Text, diskFull);
    EXPECT_EQ(Dialogs, 1) << "the failure line is still told";

    // Removing the filler frees the space, and the next line must join directly onto the old
    // content.
    filler.remove();
    Notifier.WriteLog(QStringLiteral("room again"), false);
    EXPECT_EQ(ReadFile(Notifier.GetLogFileName()), before + "room again\r\n");
}

TEST_F(NotifierTest, OneFailureDialogUntilItIsClosed)
{
    Notifier.WriteLog(QStringLiteral("f1"), true);
    Notifier.WriteLog(QStringLiteral("f2"), true);
    Notifier.WriteLog(QStringLiteral("ok"), false);
    EXPECT_EQ(Dialogs, 1);
    // The close message is only posted; the notifier learns of it in DeliverMessages, and only
    // then may a failure open another dialog.
    PostMessage(DialogWindow, WM_NOTIFICATION_DIALOG_CLOSED);
    DeliverMessages();
    Notifier.WriteLog(QStringLiteral("f3"), true);
    EXPECT_EQ(Dialogs, 2);
}

TEST_F(NotifierTest, LinesFromWorkerThreadsAreNumberedApartAndWrittenOnceByTheMainThread)
{
    constexpr int kPerThread = 200;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(QThread::create([this, t] {
            for (int i = 0; i < kPerThread; ++i)
                Notifier.LogMessage(QStringLiteral("t%1 %2").arg(t).arg(i));
        }));
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        thread->wait();
    // Both threads have ended by now, so their 400 lines are waiting for the main thread and none
    // has been lost or written early.
    EXPECT_FALSE(QFile::exists(Notifier.GetLogFileName())) << "only the main thread writes";
    DeliverMessages();
    const QStringList lines = LogText().split("\r\n");
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(lines.count(QStringLiteral("t%1 %2").arg(t).arg(i)), 1);
}

TEST_F(NotifierTest, AWorkerThreadReArmsTheTimerThroughTheMainThread)
{
    Behaviour().Critical.Delayed.PagerEnabled = true;
    Behaviour().Critical.Delayed.PagerDelay = 4;
    RaiseOn(1, asCritical, QStringLiteral("A"));
    // Raising the alarm already set the timer; stopping it makes sure that a running timer below
    // comes from the worker's request.
    Timer->Stop();
    std::unique_ptr<QThread> worker(QThread::create([this] { Notifier.ScheduleTimer(); }));
    worker->start();
    worker->wait();
    // The worker may only ask for the timer to be set. It stays stopped until the main thread
    // handles the request and takes the pager's 4 minutes.
    EXPECT_FALSE(Timer->Active);
    DeliverMessages();
    EXPECT_EQ(Timer->Interval, 4 * 60000 + 1);
}

}  // namespace
}  // namespace ovd::test
