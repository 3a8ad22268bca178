#pragma once
// The alarm notifier: turns listed alarms into notifications (sound, printer, e-mail, pager, traps,
// command lines), runs them when due on a main-thread timer, and keeps the alarm notification log.
// The notification kinds and the SNMP managers live in higher libraries and register themselves
// here; a worker thread reaches the notifier only through its locks and its log window's messages.

#include "alarms/AlarmList.h"
#include "comms/base/CommTimer.h"
#include "core/DateTime.h"
#include "platform/Messages.h"

#include <QMutex>
#include <QRecursiveMutex>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ovd {

class TAlarm;
class TAlarmNotifier;
class TCmdLineBehaviour;
class TTrapBehaviour;

// Messages of the notifier's log window.
constexpr unsigned WM_NOTIFICATION_DIALOG_CLOSED = WM_USER + 442;
constexpr unsigned WM_NOTIFICATION_LOG_MESSAGE = WM_USER + 443;
constexpr unsigned WM_NOTIFICATION_LOG_FAILURE = WM_USER + 444;
// A worker thread asks for the timer to be re-armed on the main thread.
constexpr unsigned WM_NOTIFICATION_SCHEDULE = WM_USER + 445;

// A log file that has reached this size is continued in the next numbered file.
constexpr qint64 kNotificationLogRollOverSize = 200000;

// The program's date-time text.
QString DateTimeToStr(TDateTime value);

class TAlarmNotification {
public:
    TAlarmNotification(TAlarmNotifier& notifier, TAlarm* alarm);
    virtual ~TAlarmNotification() = default;
    TAlarmNotification(const TAlarmNotification&) = delete;
    TAlarmNotification& operator=(const TAlarmNotification&) = delete;

    // Cancelled or obsolete: finished (freed) and true.
    virtual bool DropIfObsolete();
    virtual bool IsObsolete() const;
    virtual QString GetSuccessText() const { return {}; }
    // The due check; kinds start their action when it answers true.
    virtual bool Execute();
    // A busy notification is only marked; its worker's report finishes it.
    virtual void Cancel();
    // The completion callbacks, also of the worker threads.
    virtual void OnSucceed();
    virtual void OnFail(const QString& text);
    // Kinds that send a message when their alarm clears (pager, command line, active/inactive trap).
    virtual bool SendsClearingMessage() const { return false; }

    // Blanks as long as header, for the lines under a report's header.
    static QString Indent(const QString& header) { return QString(header.size(), QLatin1Char(' ')); }

    TAlarm* GetAlarm() const { return FAlarm; }
    // The alarm is being freed: a kind that stays for its worker's report must not reach it.
    void ForgetAlarm() { FAlarm = nullptr; }
    TAlarmNotifier& GetNotifier() const { return FNotifier; }
    TDateTime DueTime = 0;
    bool IsCancelled() const { return FCancelled; }
    bool IsBusy() const { return FBusy; }
    TDateTime GetCreated() const { return FCreated; }
    // Taken at creation, so that a report can be written after the alarm has gone.
    const QString ActivationText;
    const QString RpsIdText;
    const QString AlarmNumberText;
    const QString DescriptionText;

protected:
    TAlarmNotifier& FNotifier;
    TAlarm* FAlarm;
    bool FCancelled = false;
    bool FBusy = false;
    TDateTime FCreated;
};

// The heartbeat trap of one SNMP manager; its kind sends and repeats it.
class THeartbeatNotification : public TAlarmNotification {
public:
    THeartbeatNotification(TAlarmNotifier& notifier, int managerId)
        : TAlarmNotification(notifier, nullptr), ManagerId(managerId)
    {
    }
    bool IsObsolete() const override { return false; }
    // Minutes; 0 ends it after the current send. A shorter repeat brings the next send forward.
    virtual void SetRepeat(int minutes) = 0;

    const int ManagerId;
    QString Destination;
    QString Text;
};

// One SNMP manager as the notifier sees it.
struct TTrapManagerInfo {
    int Id = 0;
    QString Address;
    // 0 all alarms, 1 critical and major/urgent, 2 critical only.
    int SystemAlarms = 0;
    // 0 all alarms, 1 urgent only.
    int RectifierAlarms = 0;
    // 1, 2: repeating modes; 3: on activation and deactivation.
    int Frequency = 0;
    bool Heartbeat = false;
};

// The SNMP managers, registered by the SNMP library.
class ITrapManagers {
public:
    virtual ~ITrapManagers() = default;
    virtual std::vector<TTrapManagerInfo> Managers() const = 0;
    virtual int GetDefaultRepeatDelay() const = 0;
    virtual QString GetHeartbeatString() const = 0;
    virtual int GetHeartbeatRepeatDelay() const = 0;
    std::optional<TTrapManagerInfo> FindById(int id) const;
};

// The makers of the notification kinds, registered by the libraries that build them. A kind that
// is not there answers null and nothing is created for it.
class INotificationKinds {
public:
    virtual ~INotificationKinds() = default;
    virtual QStringList InstalledPrinters() const = 0;
    virtual std::unique_ptr<TAlarmNotification> CreateSound(TAlarmNotifier& n, TAlarm& alarm, const QString& file,
                                                            int repeat) = 0;
    // The sound's delayed phase: played from start on.
    virtual void SetDelayedSound(TAlarmNotification& sound, const QString& file, int repeat, TDateTime start) = 0;
    virtual std::unique_ptr<TAlarmNotification> CreatePrinter(TAlarmNotifier& n, TAlarm& alarm, const QString& printer,
                                                              const QString& textFile) = 0;
    virtual std::unique_ptr<TAlarmNotification> CreateMapiEmail(TAlarmNotifier& n, TAlarm& alarm,
                                                                const QStringList& recipients,
                                                                const QString& textFile) = 0;
    virtual std::unique_ptr<TAlarmNotification> CreateSmtpEmail(TAlarmNotifier& n, TAlarm& alarm,
                                                                const QStringList& recipients, const QString& textFile,
                                                                const QString& host, const QString& userId) = 0;
    virtual std::unique_ptr<TAlarmNotification> CreatePager(TAlarmNotifier& n, TAlarm& alarm, const QString& message,
                                                            const QString& number) = 0;
    virtual std::unique_ptr<TAlarmNotification> CreateActiveInactiveTrap(TAlarmNotifier& n, TAlarm& alarm,
                                                                         const TTrapManagerInfo& manager,
                                                                         const TTrapBehaviour& trap) = 0;
    // repeatDelay in minutes, for modes 1 and 2.
    virtual std::unique_ptr<TAlarmNotification> CreateRepeatingTrap(TAlarmNotifier& n, TAlarm& alarm,
                                                                     const TTrapManagerInfo& manager,
                                                                     const TTrapBehaviour& trap, int mode,
                                                                     int repeatDelay) = 0;
    virtual std::unique_ptr<TAlarmNotification> CreateCmdLine(TAlarmNotifier& n, TAlarm& alarm,
                                                              const TCmdLineBehaviour& cmdLine) = 0;
    virtual std::unique_ptr<THeartbeatNotification> CreateHeartbeat(TAlarmNotifier& n, int managerId) = 0;
};

class TAlarmNotifier : public IAlarmNotifier {
public:
    using TClock = std::function<TDateTime()>;
    // Shows the failure dialog; closing it posts WM_NOTIFICATION_DIALOG_CLOSED to window.
    using TFailureDialog = std::function<void(QObject* window)>;

    // Made on the main thread, which owns its timer and log window.
    explicit TAlarmNotifier(TCommTimerFactory timers = CreateQtCommTimer, TClock clock = NowDateTime);
    // Frees every pending notification without calling back.
    ~TAlarmNotifier() override;
    TAlarmNotifier(const TAlarmNotifier&) = delete;
    TAlarmNotifier& operator=(const TAlarmNotifier&) = delete;

    void BeginUpdate() override;
    void EndUpdate() override;
    void AlarmActivated(TAlarm& alarm) override;
    void AlarmChanged(TAlarm& alarm) override;
    void AlarmRemoved(TAlarm& alarm) override;

    // Any thread: the notification is taken out and freed.
    void NotificationDone(TAlarmNotification& notification);
    // Any thread: re-arms the timer (from a worker thread, through the main thread).
    void ScheduleTimer();
    void UpdateHeartbeats();
    // For good: no notification is made afterwards.
    void Shutdown();

    // Any thread: queue a line for the main thread to write; an empty text is ignored.
    void LogMessage(const QString& text);
    void LogFailure(const QString& text);
    // Main thread.
    void WriteLog(const QString& text, bool failed);
    QString GetLogFileName() const;

    // The recipients of a ";"-separated text, each trimmed, empty ones left out.
    static QStringList SplitRecipients(const QString& text);

    TDateTime Now() const { return FClock(); }
    bool IsStopped() const { return FStopped; }
    // Only one sound plays at a time.
    bool SoundPlaying = false;
    // The timer's interval in milliseconds, or -1 when it is off.
    int TimerInterval() const { return FTimer->IsActive() ? FTimerInterval : -1; }
    int PendingCount();
    QObject* LogWindow() const { return FLogWindow.get(); }

    void SetKinds(INotificationKinds* kinds) { FKinds = kinds; }
    void SetTrapManagers(ITrapManagers* managers) { FManagers = managers; }
    void SetFailureDialog(TFailureDialog dialog) { FFailureDialog = std::move(dialog); }

private:
    friend class TNotifierLogWindow;
    void CreateNotifications(TAlarm& alarm);
    void TimerFired();
    void Pack();
    bool IsPending(const TAlarmNotification* notification) const;
    TAlarmNotification* Add(std::unique_ptr<TAlarmNotification> notification, TDateTime due);
    void AddEmail(TAlarm& alarm, const QString& sendTo, const QString& textFile, TDateTime due,
                  std::vector<TAlarmNotification*>* started);
    void AddTraps(TAlarm& alarm, std::vector<TAlarmNotification*>& started);
    void QueueLine(const QString& text, unsigned message);
    void TakeLine(quint32 number, bool failed);
    void DialogClosed() { FFailureDialogShown = false; }

    TClock FClock;
    std::unique_ptr<ICommTimer> FTimer;
    int FTimerInterval = 0;
    bool FStopped = false;
    QRecursiveMutex FListLock;
    std::vector<std::unique_ptr<TAlarmNotification>> FPending;
    bool FBatching = false;
    std::vector<TAlarm*> FBatchAlarms;
    std::unique_ptr<TMessageWindow> FLogWindow;
    std::map<quint32, QString> FLogLines;
    QMutex FLogLock;
    quint32 FLogSequence = 0;
    bool FFailureDialogShown = false;
    INotificationKinds* FKinds = nullptr;
    ITrapManagers* FManagers = nullptr;
    TFailureDialog FFailureDialog;
};

// The shared notifier, made on first use.
TAlarmNotifier& GetAlarmNotifier();
// Makes the shared notifier the global alarm list's. The program calls it once at start-up.
void UseAlarmNotifier();

}  // namespace ovd
