/*
 * Runs a real TAlarmNotifier on a clock and timer that move only when a test moves them.
 * NotifierTest installs it in place of the recording notifier of AlarmsTest and gives it
 * TTestKinds as both the maker of notifications and the source of trap managers. RaiseOn activates
 * alarms that report the fixture's node, where a test sets the behaviour beforehand. The
 * notifications made for them write into the one shared Log, so its order is the order of events.
 * The pager timers at the end stand apart and shorten one pause of the shared pager link.
 */
#pragma once
// The notifier's tests: a notifier on a timer and a clock the test drives, notification kinds that
// record what they do, and alarms whose node carries a behaviour.

#include "alarms/AlarmBehaviour.h"
#include "alarms/AlarmNotifier.h"
#include "alarms/notify/PagerMessageSender.h"
#include "alarms/AlarmsFixture.h"
#include "core/AppConfig.h"
#include "devices/framework/TestNodes.h"

#include <QCoreApplication>

namespace ovd::test {

// A timer that fires only when the test says so.
class TManualTimer : public ICommTimer {
public:
    // Only remembers the request. A new Start replaces the interval, and FireTimer later moves the
    // clock by whatever was asked for last.
    void Start(int intervalMs) override
    {
        Interval = intervalMs;
        Active = true;
    }
    void Stop() override { Active = false; }
    bool IsActive() const override { return Active; }
    int Interval = 0;
    bool Active = false;
};

// A notification that writes "<what> <name>" into the log; it stays busy until Finish.
class TTestNotification : public TAlarmNotification {
public:
    TTestNotification(TAlarmNotifier& n, TAlarm* alarm, QString name, QStringList& log, bool clearing = false)
        : TAlarmNotification(n, alarm), Name(std::move(name)), Log(log), Clearing(clearing)
    {
    }
    bool Execute() override
    {
        // The base decides whether the notification may run; a refused run leaves no log entry.
        if (!TAlarmNotification::Execute())
            return false;
        Log << "run " + Name;
        return true;
    }
    void Cancel() override
    {
        // A clearing entry needs an alarm that has really gone inactive, so cancelling while the
        // alarm is still active writes nothing. The state is read before the base cancels, and the
        // alarm pointer may be null.
        if (Clearing && FAlarm && !FAlarm->IsActive())
            Log << "clear " + Name;
        TAlarmNotification::Cancel();
    }
    bool SendsClearingMessage() const override { return Clearing; }
    QString GetSuccessText() const override { return Name + " sent"; }
    QString Name;
    QStringList& Log;
    bool Clearing;
};

class TTestHeartbeat : public THeartbeatNotification {
public:
    TTestHeartbeat(TAlarmNotifier& n, int id, QStringList& log) : THeartbeatNotification(n, id), Log(log) {}
    void SetRepeat(int minutes) override { Repeat = minutes; }
    bool Execute() override
    {
        if (!THeartbeatNotification::Execute())
            return false;
        // With manager 2, text "alive" and a repeat of 5 the entry ends in "alive every 5" and
        // starts with "heartbeat 2 to".
        Log << QStringLiteral("heartbeat %1 to %2: %3 every %4").arg(ManagerId).arg(Destination, Text).arg(Repeat);
        return true;
    }
    int Repeat = 0;
    QStringList& Log;
};

class TTestKinds : public INotificationKinds, public ITrapManagers {
public:
    explicit TTestKinds(QStringList& log) : Log(log) {}
    // The name is the action followed by the device description, and it is what the log entries
    // and the success text carry. Ownership goes to the caller, while Made keeps a plain pointer.
    std::unique_ptr<TTestNotification> Make(TAlarmNotifier& n, TAlarm& a, const QString& what, bool clearing = false)
    {
        auto made = std::make_unique<TTestNotification>(n, &a, what + " " + a.DeviceDescription(), Log, clearing);
        Made.push_back(made.get());
        return made;
    }
    QStringList InstalledPrinters() const override { return {QStringLiteral("Office")}; }
    std::unique_ptr<TAlarmNotification> CreateSound(TAlarmNotifier& n, TAlarm& a, const QString& f, int) override
    {
        return Make(n, a, "sound " + f);
    }
    void SetDelayedSound(TAlarmNotification& s, const QString& f, int, TDateTime start) override
    {
        // Times are in days, so the difference times 1440 gives minutes; rounding hides the
        // floating point error. The cast relies on CreateSound having made the notification
        // through Make.
        Log << QStringLiteral("delayed %1 %2 after %3 min")
                   .arg(static_cast<TTestNotification&>(s).Name, f)
                   .arg(std::lround((start - s.GetCreated()) * 1440));
    }
    std::unique_ptr<TAlarmNotification> CreatePrinter(TAlarmNotifier& n, TAlarm& a, const QString& p,
                                                      const QString&) override
    {
        return Make(n, a, "print " + p);
    }
    std::unique_ptr<TAlarmNotification> CreateMapiEmail(TAlarmNotifier& n, TAlarm& a, const QStringList& to,
                                                        const QString&) override
    {
        // The recipients are joined with a bar, so a test can tell two recipients in one mail from
        // two mails.
        return Make(n, a, "mapi " + to.join('|'));
    }
    std::unique_ptr<TAlarmNotification> CreateSmtpEmail(TAlarmNotifier& n, TAlarm& a, const QStringList& to,
                                                        const QString&, const QString& host, const QString&) override
    {
        return Make(n, a, "smtp " + host + " " + to.join('|'));
    }
    std::unique_ptr<TAlarmNotification> CreatePager(TAlarmNotifier& n, TAlarm& a, const QString& m,
                                                    const QString&) override
    {
        // True makes this a kind that reports the clearing of its alarm, as the active/inactive
        // trap and the command do too.
        return Make(n, a, "pager " + m, true);
    }
    std::unique_ptr<TAlarmNotification> CreateActiveInactiveTrap(TAlarmNotifier& n, TAlarm& a,
                                                                 const TTrapManagerInfo& m,
                                                                 const TTrapBehaviour&) override
    {
        return Make(n, a, "trap3 " + m.Address, true);
    }
    std::unique_ptr<TAlarmNotification> CreateRepeatingTrap(TAlarmNotifier& n, TAlarm& a, const TTrapManagerInfo& m,
                                                            const TTrapBehaviour&, int mode, int delay) override
    {
        // The mode becomes part of the word: mode 1 with a delay of 30 gives "trap1", the address
        // and "every 30".
        return Make(n, a, QStringLiteral("trap%1 %2 every %3").arg(mode).arg(m.Address).arg(delay));
    }
    std::unique_ptr<TAlarmNotification> CreateCmdLine(TAlarmNotifier& n, TAlarm& a, const TCmdLineBehaviour& c) override
    {
        return Make(n, a, "cmd " + c.Command, true);
    }
    std::unique_ptr<THeartbeatNotification> CreateHeartbeat(TAlarmNotifier& n, int id) override
    {
        return std::make_unique<TTestHeartbeat>(n, id, Log);
    }

    std::vector<TTrapManagerInfo> Managers() const override { return ManagerList; }
    int GetDefaultRepeatDelay() const override { return 30; }
    QString GetHeartbeatString() const override { return QStringLiteral("alive"); }
    int GetHeartbeatRepeatDelay() const override { return HeartbeatRepeat; }

    QStringList& Log;
    // Not owned. An entry is valid only as long as the notification it points to exists.
    std::vector<TTestNotification*> Made;
    std::vector<TTrapManagerInfo> ManagerList;
    int HeartbeatRepeat = 5;
};

// A system alarm whose node is the test's.
class TBehavedAlarm : public TSystemAlarm {
public:
    TBehavedAlarm(TRps& rps, int id, TNode* node) : TSystemAlarm(rps, id), Node(node) {}
    TNode* GetNode() const override { return Node; }
    // Not owned; the node must outlive the alarm.
    TNode* Node;
};

class NotifierTest : public AlarmsTest {
protected:
    void SetUp() override
    {
        AlarmsTest::SetUp();
        // Comes after the base SetUp and keeps the notifier that was installed, so that TearDown
        // can put it back.
        FPrevious = SetAlarmNotifier(&Notifier);
        Notifier.SetKinds(&Kinds);
        Notifier.SetTrapManagers(&Kinds);
        // Failures are counted, and the window handed over is kept, instead of a dialog stopping
        // the test run.
        Notifier.SetFailureDialog([this](QObject* window) {
            ++Dialogs;
            DialogWindow = window;
        });
        Node.AlarmBehaviour = std::make_unique<TNodeAlarmBehaviour>();
    }
    void TearDown() override
    {
        // The devices go while this notifier is still installed, and the previous one is back
        // before the base frees the global list.
        Devices.clear();
        SetAlarmNotifier(FPrevious);
        AlarmsTest::TearDown();
    }
    TNodeAlarmBehaviour& Behaviour() { return static_cast<TNodeAlarmBehaviour&>(*Node.AlarmBehaviour); }
    // An alarm of device 1 on the test's node, activated.
    TAlarm& RaiseOn(int alarmId, int severity, const QString& description)
    {
        // The first alarm creates device 1 and later ones reuse it, so all alarms raised here
        // share one device and one node.
        if (Devices.empty())
            AddDevice(1);
        auto& alarm = NewAlarm<TBehavedAlarm>(*Devices.front(), severity, description, alarmId, &Node);
        alarm.Activate(false, -1, true);
        return alarm;
    }
    // A day has 1440 minutes. Only the time moves: an armed timer that is now overdue still waits
    // for FireTimer.
    void Advance(double minutes) { Clock += minutes / 1440.0; }
    // Advances to the armed timer's expiry and fires it.
    void FireTimer()
    {
        ASSERT_TRUE(Timer->Active);
        Clock += Timer->Interval / kMsecsPerDay;
        // Stopped before the handler runs, because the handler may start the timer again, and a
        // later Stop would undo that.
        Timer->Stop();
        Timer->OnTimer();
    }
    // Delivers the log window's messages.
    static void DeliverMessages() { QCoreApplication::sendPostedEvents(); }
    QString LogText() const { return QString::fromLatin1(ReadFile(Notifier.GetLogFileName())); }

    QStringList Log;
    TTestKinds Kinds{Log};
    TDateTime Clock = EncodeDate(2026, 3, 1) + EncodeTime(8, 0, 0);
    // Has to stand before Notifier: the timer factory writes this pointer, and a later initialiser
    // could reset it to null.
    TManualTimer* Timer = nullptr;
    TAlarmNotifier Notifier{[this] {
                                auto timer = std::make_unique<TManualTimer>();
                                Timer = timer.get();
                                return timer;
                            },
                            [this] { return Clock; }};
    TTestNode Node{QStringLiteral("Site")};
    int Dialogs = 0;
    QObject* DialogWindow = nullptr;

private:
    IAlarmNotifier* FPrevious = nullptr;
};

// The pager link's Qt timers with its send interval (a pause for more pages to join the first)
// cut short: the tests wait for the modem and the messenger, not for the pause.
class TQuickSendTimer : public ICommTimer {
public:
    TQuickSendTimer() : FTimer(CreateQtCommTimer())
    {
        // OnTimer is looked up when the timer fires, not copied here, since it can be set only
        // after construction.
        FTimer->OnTimer = [this] {
            if (OnTimer)
                OnTimer();
        };
    }
    void Start(int intervalMs) override
    {
        // Only the exact send interval becomes 10 ms; every other interval is passed on unchanged.
        FTimer->Start(intervalMs == TPagerMessageSender::kSendInterval ? kQuickSendMs : intervalMs);
    }
    void Stop() override { FTimer->Stop(); }
    bool IsActive() const override { return FTimer->IsActive(); }

private:
    static constexpr int kQuickSendMs = 10;
    std::unique_ptr<ICommTimer> FTimer;
};

// While it lives, the shared pager link is made on those timers.
class TQuickPagerTimers {
public:
    TQuickPagerTimers()
    {
        SetPagerSenderTimers([] { return std::make_unique<TQuickSendTimer>(); });
    }
    // Puts the plain Qt timers back, not whatever was set before, so two of these objects must not
    // overlap.
    ~TQuickPagerTimers() { SetPagerSenderTimers(CreateQtCommTimer); }
    // A copy would restore the Qt timers when it died, while the first object was still in use.
    TQuickPagerTimers(const TQuickPagerTimers&) = delete;
    TQuickPagerTimers& operator=(const TQuickPagerTimers&) = delete;
};

}  // namespace ovd::test
