/*
 * Turns alarm changes into pending notifications, such as sounds, printouts, mails, pages, traps
 * and command lines, and starts them when due. CreateNotifications reads the alarm's behaviours,
 * has the factory FKinds make the objects and queues them in FPending. What is due now is executed
 * at once, the rest by one timer that ScheduleTimer sets for the next due time. Finished or
 * obsolete notifications go to NotificationDone, which frees them. FListLock guards FPending and
 * is taken again while already held, so it has to be recursive. Log lines pass through a hidden
 * window, on whose thread they are written to file.
 */
#include "alarms/AlarmNotifier.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmBehaviour.h"
#include "core/AppConfig.h"
#include "core/Codepage.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/UserMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace ovd {

namespace {

constexpr double kMinutesPerDay = 24.0 * 60.0;

TDateTime MinutesAfter(TDateTime time, int minutes)
{
    // A TDateTime counts days, so 30 minutes add 30 / 1440, about 0.0208.
    return time + minutes / kMinutesPerDay;
}

// 0 every alarm, 1 critical, major or urgent, 2 critical only.
bool PassesSeverityFilter(const TAlarm& alarm, int filter)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        return alarm.IsCritical() || alarm.IsMajor() || alarm.IsUrgent();
    case 2:
        return alarm.IsCritical();
    default:
        return false;
    }
}

bool ManagerWantsAlarm(const TTrapManagerInfo& manager, const TAlarm& alarm)
{
    // The kind of alarm decides which of the manager's two settings counts, and an alarm of
    // neither kind is not sent. For rectifier alarms 0 takes all, 1 the urgent ones and other
    // values none.
    if (dynamic_cast<const TSystemAlarm*>(&alarm))
        return PassesSeverityFilter(alarm, manager.SystemAlarms);
    if (dynamic_cast<const TRectifierAlarm*>(&alarm))
        return manager.RectifierAlarms == 0 || (manager.RectifierAlarms == 1 && alarm.IsUrgent());
    return false;
}

}  // namespace

QString DateTimeToStr(TDateTime value)
{
    const TFormatSettings& settings = GetFormatSettings();
    return DateTimeToQDateTime(value).toString(settings.ShortDateFormat + QLatin1Char(' ') + settings.LongTimeFormat);
}

// TAlarmNotification

TAlarmNotification::TAlarmNotification(TAlarmNotifier& notifier, TAlarm* alarm)
    : ActivationText(alarm ? DateTimeToStr(alarm->ActivationTime()) : QString()),
      RpsIdText(alarm ? QString::number(alarm->GetRpsId()) : QString()),
      AlarmNumberText(alarm ? QString::number(alarm->AlarmId()) : QString()),
      DescriptionText(alarm ? alarm->DeviceDescription() : QString()),
      FNotifier(notifier),
      FAlarm(alarm),
      FCreated(notifier.Now())
{
}

// True means that NotificationDone has freed this object if it was pending, so the caller must
// return without touching a member.
bool TAlarmNotification::DropIfObsolete()
{
    if (!FCancelled && !IsObsolete())
        return false;
    FNotifier.NotificationDone(*this);
    return true;
}

bool TAlarmNotification::IsObsolete() const
{
    if (!FAlarm)
        return true;
    // A due time of 0 marks an immediate notification: it still goes out for an alarm that has
    // already cleared, unless that is acknowledged. One with a later time, such as a page due in
    // 10 minutes, also lapses when the alarm clears before then.
    if (DueTime == 0)
        return FAlarm->Acknowledged();
    return !FAlarm->IsActive() || FAlarm->Acknowledged();
}

// Claims the notification for sending. True means it is now busy, and the sending has to end in
// OnSucceed or OnFail. False means there is nothing to send, because it is under way, not yet due
// or already freed.
bool TAlarmNotification::Execute()
{
    if (FBusy || DropIfObsolete())
        return false;
    // Checked after obsolescence, so a notification whose alarm was acknowledged is dropped at the
    // next timer run and not kept until it is due.
    if (FNotifier.Now() < DueTime)
        return false;
    FBusy = true;
    return true;
}

void TAlarmNotification::Cancel()
{
    FCancelled = true;
    // The alarm may be freed after this call while a worker is still sending. The texts copied by
    // the constructor remain.
    FAlarm = nullptr;
    // An idle notification is freed here; a busy one stays until OnSucceed or OnFail ends it.
    if (!FBusy)
        FNotifier.NotificationDone(*this);
}

// NotificationDone comes last, since it destroys this object; the log text has to be built before
// that.
void TAlarmNotification::OnSucceed()
{
    FBusy = false;
    FNotifier.LogMessage(DateTimeToStr(FNotifier.Now()) + QStringLiteral(" : ") + GetSuccessText());
    FNotifier.NotificationDone(*this);
}

void TAlarmNotification::OnFail(const QString& text)
{
    FBusy = false;
    FNotifier.LogFailure(text);
    FNotifier.NotificationDone(*this);
}

std::optional<TTrapManagerInfo> ITrapManagers::FindById(int id) const
{
    for (const TTrapManagerInfo& manager : Managers())
        if (manager.Id == id)
            return manager;
    return std::nullopt;
}

// The hidden window that carries the log lines and the timer requests to the main thread.
class TNotifierLogWindow : public TMessageWindow {
public:
    explicit TNotifierLogWindow(TAlarmNotifier& notifier) : FNotifier(notifier) {}

protected:
    void HandleMessage(TMessage& message) override
    {
        switch (message.Msg) {
        case WM_NOTIFICATION_DIALOG_CLOSED:
            FNotifier.DialogClosed();
            break;
        case WM_NOTIFICATION_LOG_MESSAGE:
        case WM_NOTIFICATION_LOG_FAILURE:
            // The message carries only the line's number; the text waits in FLogLines, and the
            // message kind tells a failure from a plain line.
            FNotifier.TakeLine(static_cast<quint32>(message.WParam_), message.Msg == WM_NOTIFICATION_LOG_FAILURE);
            break;
        case WM_NOTIFICATION_SCHEDULE:
            FNotifier.ScheduleTimer();
            break;
        default:
            break;
        }
    }

private:
    TAlarmNotifier& FNotifier;
};

// TAlarmNotifier

TAlarmNotifier::TAlarmNotifier(TCommTimerFactory timers, TClock clock)
    : FClock(std::move(clock)), FTimer(timers()), FLogWindow(std::make_unique<TNotifierLogWindow>(*this))
{
    FTimer->OnTimer = [this] { TimerFired(); };
}

TAlarmNotifier::~TAlarmNotifier()
{
    FTimer->Stop();
    FPending.clear();
}

void TAlarmNotifier::BeginUpdate()
{
    // A plain flag is enough, because TAlarmList passes on only the outermost pair of nested
    // batches.
    FBatching = true;
}

void TAlarmNotifier::EndUpdate()
{
    FBatching = false;
    std::vector<TAlarm*> alarms;
    alarms.swap(FBatchAlarms);
    if (FStopped)
        return;
    QMutexLocker lock(&FListLock);
    // Urgent alarms are notified first, whatever their order in the batch.
    for (TAlarm* alarm : alarms)
        if (alarm->IsUrgent())
            CreateNotifications(*alarm);
    for (TAlarm* alarm : alarms)
        if (!alarm->IsUrgent())
            CreateNotifications(*alarm);
}

void TAlarmNotifier::AlarmActivated(TAlarm& alarm)
{
    if (FStopped)
        return;
    if (FBatching) {
        FBatchAlarms.push_back(&alarm);
        return;
    }
    QMutexLocker lock(&FListLock);
    CreateNotifications(alarm);
}

// An active, unacknowledged alarm starts over: its old notifications are cancelled and new ones
// made from its present state. Inside a batch the same two calls leave it once in FBatchAlarms,
// however often it changes. For an acknowledged active alarm nothing is done here; IsObsolete
// drops its notifications at their next Execute.
void TAlarmNotifier::AlarmChanged(TAlarm& alarm)
{
    if (FStopped)
        return;
    if (alarm.IsActive() && !alarm.Acknowledged()) {
        AlarmRemoved(alarm);
        AlarmActivated(alarm);
    } else if (!alarm.IsActive()) {
        QMutexLocker lock(&FListLock);
        // Empty slots have to go first, because the loop below dereferences each one.
        Pack();
        // Cancel may free the notification: walk a copy.
        std::vector<TAlarmNotification*> clearing;
        for (auto& n : FPending)
            if (n->GetAlarm() == &alarm && n->SendsClearingMessage())
                clearing.push_back(n.get());
        for (TAlarmNotification* n : clearing)
            if (IsPending(n))
                n->Cancel();
    }
}

void TAlarmNotifier::AlarmRemoved(TAlarm& alarm)
{
    if (FStopped)
        return;
    QMutexLocker lock(&FListLock);
    // A batch keeps only pointers, so an alarm that leaves within it must be taken out before
    // EndUpdate uses them.
    std::erase(FBatchAlarms, &alarm);
    Pack();
    std::vector<TAlarmNotification*> ofAlarm;
    for (auto& n : FPending)
        if (n->GetAlarm() == &alarm)
            ofAlarm.push_back(n.get());
    // Cancel frees an idle notification, so IsPending is asked again before each further use of
    // the pointer. One that stays must let go of the alarm, whose object may be freed once this
    // call returns.
    for (TAlarmNotification* n : ofAlarm) {
        if (!IsPending(n))
            continue;
        n->Cancel();
        if (IsPending(n))
            n->ForgetAlarm();
        // A kind still waiting for the clearing would outlive its alarm: it goes now, or when its
        // worker reports.
        if (IsPending(n) && n->SendsClearingMessage() && !n->IsBusy())
            NotificationDone(*n);
    }
}

TAlarmNotification* TAlarmNotifier::Add(std::unique_ptr<TAlarmNotification> notification, TDateTime due)
{
    if (!notification)
        return nullptr;
    notification->DueTime = due;
    FPending.push_back(std::move(notification));
    return FPending.back().get();
}

// Started collects the mails to be executed at once; delayed ones pass null there and wait for the
// timer.
void TAlarmNotifier::AddEmail(TAlarm& alarm, const QString& sendTo, const QString& textFile, TDateTime due,
                              std::vector<TAlarmNotification*>* started)
{
    TAppConfig& config = GetAppConfig();
    const QString type = config.GetEmailType();
    TAlarmNotification* created = nullptr;
    if (type == QLatin1String("MAPI")) {
        if (FKinds)
            created = Add(FKinds->CreateMapiEmail(*this, alarm, SplitRecipients(sendTo), textFile), due);
    } else if (type == QLatin1String("SMTP")) {
        if (FKinds)
            created = Add(FKinds->CreateSmtpEmail(*this, alarm, SplitRecipients(sendTo), textFile,
                                                  config.GetEmailSmtpHost(), config.GetEmailSmtpUserId()),
                          due);
    } else if (type == QLatin1String("DISABLED")) {
        const QChar cr = QLatin1Char('\r');
        LogFailure(TranslateText("Email notifications have been disabled in the Alarm Notifications Options "
                                 "dialog.\r\rThis can be changed via the Alarm Notification Options dialog or from "
                                 "the 'More...' button in any 'Alarm Behaviour Details Dialog'.") +
                   cr + cr + TranslateText("EMAIL SETUP DISABLED") + cr + TranslateText("Send to") +
                   QStringLiteral(" : ") + sendTo + cr + TranslateText("Text file") + QStringLiteral(" : ") +
                   textFile);
    }
    if (created && started)
        started->push_back(created);
}

void TAlarmNotifier::AddTraps(TAlarm& alarm, std::vector<TAlarmNotification*>& started)
{
    const TTrapBehaviour* trap = alarm.GetTrapBehaviour();
    if (!trap || !trap->Enabled || !FManagers || !FKinds)
        return;
    for (int i = 0; i < trap->Managers.Count(); ++i) {
        const std::optional<TTrapManagerInfo> manager = FManagers->FindById(trap->Managers.GetItem(i));
        if (!manager || !ManagerWantsAlarm(*manager, alarm))
            continue;
        std::unique_ptr<TAlarmNotification> n;
        // Frequency 3 selects the active/inactive trap, which is made without a repeat delay.
        // Other values are handed on to the repeating trap with the behaviour's own delay or the
        // common default.
        if (manager->Frequency == 3) {
            n = FKinds->CreateActiveInactiveTrap(*this, alarm, *manager, *trap);
        } else {
            const int delay = trap->UseDefaultRepeatDelay ? FManagers->GetDefaultRepeatDelay() : trap->RepeatDelay;
            n = FKinds->CreateRepeatingTrap(*this, alarm, *manager, *trap, manager->Frequency, delay);
        }
        if (TAlarmNotification* added = Add(std::move(n), Now()))
            started.push_back(added);
    }
}

// The caller holds FListLock. Everything is queued first, the severity behaviour before the traps
// and the command line, and what was gathered in started is executed only at the end.
void TAlarmNotifier::CreateNotifications(TAlarm& alarm)
{
    if (FStopped)
        return;
    const std::size_t before = FPending.size();
    std::vector<TAlarmNotification*> started;
    const TDateTime now = Now();
    const QStringList printers = FKinds ? FKinds->InstalledPrinters() : QStringList();
    // A printer that is not installed is left out without a log line; upper and lower case make no
    // difference.
    auto printerKnown = [&](const QString& name) { return printers.contains(name, Qt::CaseInsensitive); };

    if (const TAlarmBehaviour* b = alarm.GetSeverityBehaviour()) {
        const TImmediateBehaviour& i = b->Immediate;
        const TDelayedBehaviour& d = b->Delayed;
        TAlarmNotification* sound = nullptr;
        if (i.SoundEnabled && FKinds)
            sound = Add(FKinds->CreateSound(*this, alarm, i.SoundFile, i.SoundRepeat), 0);
        if (sound)
            started.push_back(sound);
        if (i.PrinterEnabled && FKinds && printerKnown(i.PrinterName))
            if (TAlarmNotification* n = Add(FKinds->CreatePrinter(*this, alarm, i.PrinterName, i.PrinterTextFile), 0))
                started.push_back(n);
        if (i.EmailEnabled)
            AddEmail(alarm, i.EmailSendTo, i.EmailTextFile, 0, &started);
        if (i.PagerEnabled && FKinds)
            if (TAlarmNotification* n = Add(FKinds->CreatePager(*this, alarm, i.PagerMessage, i.PagerNumber), 0))
                started.push_back(n);

        // The delayed sound is handed to the immediate sound's notification if there is one, so
        // that one object does both. Otherwise it gets a notification of its own, due SoundDelay
        // minutes from now.
        if (d.SoundEnabled && FKinds) {
            if (sound)
                FKinds->SetDelayedSound(*sound, d.SoundFile, d.SoundRepeat, MinutesAfter(now, d.SoundDelay));
            else
                Add(FKinds->CreateSound(*this, alarm, d.SoundFile, d.SoundRepeat), MinutesAfter(now, d.SoundDelay));
        }
        if (d.PrinterEnabled && FKinds && printerKnown(d.PrinterName))
            Add(FKinds->CreatePrinter(*this, alarm, d.PrinterName, d.PrinterTextFile),
                MinutesAfter(now, d.PrinterDelay));
        if (d.EmailEnabled)
            AddEmail(alarm, d.EmailSendTo, d.EmailTextFile, MinutesAfter(now, d.EmailDelay), nullptr);
        if (d.PagerEnabled && FKinds)
            Add(FKinds->CreatePager(*this, alarm, d.PagerMessage, d.PagerNumber), MinutesAfter(now, d.PagerDelay));
    }

    AddTraps(alarm, started);

    const TCmdLineBehaviour* c = alarm.GetCmdLineBehaviour();
    // The command line joins started even with a delay: Execute leaves it pending until its time
    // comes, and with a delay of 0 it starts at once.
    if (c && c->Enabled && FKinds && PassesSeverityFilter(alarm, c->AlarmSeverity))
        if (TAlarmNotification* n = Add(FKinds->CreateCmdLine(*this, alarm, *c), MinutesAfter(now, c->Delay)))
            started.push_back(n);

    // NotificationDone empties slots without shrinking FPending, so an equal size means that
    // nothing was queued and the running timer can stay.
    if (FPending.size() == before)
        return;
    FTimer->Stop();
    for (TAlarmNotification* n : started)
        if (IsPending(n))
            n->Execute();
    ScheduleTimer();
}

void TAlarmNotifier::TimerFired()
{
    FTimer->Stop();
    {
        QMutexLocker lock(&FListLock);
        Pack();
        // Execute may end the notification (its slot empties) but never adds one.
        for (std::size_t i = 0; i < FPending.size(); ++i)
            if (FPending[i])
                FPending[i]->Execute();
    }
    ScheduleTimer();
}

void TAlarmNotifier::ScheduleTimer()
{
    // The timer is handled on the log window's thread. A call from another thread is posted there
    // and comes back through HandleMessage.
    if (QThread::currentThread() != FLogWindow->thread()) {
        PostMessage(FLogWindow.get(), WM_NOTIFICATION_SCHEDULE);
        return;
    }
    QMutexLocker lock(&FListLock);
    Pack();
    if (FPending.empty())
        return;
    const TDateTime now = Now();
    // With nothing due sooner the timer runs again in an hour, which also gives a new chance to
    // notifications already due but not started.
    TDateTime next = now + 1.0 / 24.0;
    for (auto& n : FPending)
        if (!n->IsBusy() && n->DueTime > now && n->DueTime < next)
            next = n->DueTime;
    // Days become milliseconds, and 1 is added so that the timer does not fire just before the due
    // time, when Execute would refuse. A notification due in 5 minutes gives 300001.
    FTimerInterval = static_cast<int>(std::llround((next - now) * kMsecsPerDay)) + 1;
    FTimer->Start(FTimerInterval);
}

void TAlarmNotifier::NotificationDone(TAlarmNotification& notification)
{
    QMutexLocker lock(&FListLock);
    for (auto& slot : FPending)
        if (slot.get() == &notification) {
            // The slot is emptied and not erased, because TimerFired may be walking FPending by
            // index and an erase would make it skip one. Pack closes the gaps later.
            slot.reset();
            return;
        }
}

void TAlarmNotifier::Pack()
{
    std::erase(FPending, nullptr);
}

bool TAlarmNotifier::IsPending(const TAlarmNotification* notification) const
{
    return std::any_of(FPending.begin(), FPending.end(), [&](auto& n) { return n.get() == notification; });
}

int TAlarmNotifier::PendingCount()
{
    QMutexLocker lock(&FListLock);
    return static_cast<int>(std::count_if(FPending.begin(), FPending.end(), [](auto& n) { return n != nullptr; }));
}

// The flag is set first, so later alarm calls return at once. A notification with a worker under
// way is only marked cancelled and stays in FPending until the worker reports.
void TAlarmNotifier::Shutdown()
{
    FStopped = true;
    FTimer->Stop();
    QMutexLocker lock(&FListLock);
    Pack();
    std::vector<TAlarmNotification*> all;
    for (auto& n : FPending)
        all.push_back(n.get());
    for (TAlarmNotification* n : all)
        if (IsPending(n))
            n->Cancel();
}

// Brings the heartbeats in line with the managers: those that want one get it made or refreshed
// with the present address, text and repeat delay, and heartbeats of other managers are ended.
void TAlarmNotifier::UpdateHeartbeats()
{
    if (FStopped)
        return;
    {
        QMutexLocker lock(&FListLock);
        Pack();
        auto heartbeatOf = [this](int managerId) -> THeartbeatNotification* {
            for (auto& n : FPending)
                if (auto* h = dynamic_cast<THeartbeatNotification*>(n.get()); h && h->ManagerId == managerId)
                    return h;
            return nullptr;
        };
        const std::vector<TTrapManagerInfo> managers = FManagers ? FManagers->Managers() : std::vector<TTrapManagerInfo>();
        for (const TTrapManagerInfo& manager : managers) {
            if (!manager.Heartbeat)
                continue;
            THeartbeatNotification* heartbeat = heartbeatOf(manager.Id);
            if (!heartbeat && FKinds) {
                std::unique_ptr<THeartbeatNotification> made = FKinds->CreateHeartbeat(*this, manager.Id);
                // The raw pointer is taken before the move. It is null if the factory made none;
                // Add then queues nothing and the manager is skipped.
                heartbeat = made.get();
                Add(std::move(made), 0);
            }
            if (!heartbeat)
                continue;
            heartbeat->Destination = manager.Address;
            heartbeat->Text = FManagers->GetHeartbeatString();
            heartbeat->SetRepeat(FManagers->GetHeartbeatRepeatDelay());
            heartbeat->Execute();
        }
        std::vector<THeartbeatNotification*> unwanted;
        // Execute may have emptied slots since Pack; a dynamic_cast of null gives null, so they
        // are passed over.
        for (auto& n : FPending)
            if (auto* h = dynamic_cast<THeartbeatNotification*>(n.get())) {
                const auto manager = FManagers ? FManagers->FindById(h->ManagerId) : std::nullopt;
                if (!manager || !manager->Heartbeat)
                    unwanted.push_back(h);
            }
        for (THeartbeatNotification* h : unwanted) {
            // A busy heartbeat is still in use by its worker and must not be freed, so only its
            // repeat is set to 0.
            if (h->IsBusy())
                h->SetRepeat(0);
            else
                NotificationDone(*h);
        }
    }
    ScheduleTimer();
}

QStringList TAlarmNotifier::SplitRecipients(const QString& text)
{
    // Every piece trimmed and empty ones left out: a mail server refuses a blank recipient.
    QStringList recipients;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString recipient = piece.trimmed();
        if (!recipient.isEmpty())
            recipients << recipient;
    }
    return recipients;
}

// The log

void TAlarmNotifier::LogMessage(const QString& text)
{
    QueueLine(text, WM_NOTIFICATION_LOG_MESSAGE);
}

void TAlarmNotifier::LogFailure(const QString& text)
{
    QueueLine(text, WM_NOTIFICATION_LOG_FAILURE);
}

// The text is stored under a fresh number and only the number is posted, so the string changes
// threads under FLogLock. Empty text is not logged.
void TAlarmNotifier::QueueLine(const QString& text, unsigned message)
{
    if (text.isEmpty())
        return;
    quint32 number;
    {
        QMutexLocker lock(&FLogLock);
        number = ++FLogSequence;
        FLogLines[number] = text;
    }
    PostMessage(FLogWindow.get(), message, number, static_cast<LParam>(number));
}

void TAlarmNotifier::TakeLine(quint32 number, bool failed)
{
    QString text;
    {
        QMutexLocker lock(&FLogLock);
        auto it = FLogLines.find(number);
        if (it == FLogLines.end())
            return;
        text = std::move(it->second);
        FLogLines.erase(it);
    }
    // The lock is released by now, so other threads can queue lines while the file is written or a
    // dialog is open.
    WriteLog(text, failed);
}

QString TAlarmNotifier::GetLogFileName() const
{
    return GetAppConfig().GetDataPath() +
           Format(QStringLiteral("Alarm Notification Log %d.log"), {GetAppConfig().GetAlarmNotificationLogNumber()});
}

namespace {

// Appends bytes whole or not at all; the error's text when not. A disk that fills part-way takes
// only the start of a line, which the next entry would run on from: the file is cut back to where
// it ended (a file made here is removed, so that the next entry starts it with its header).
QString AppendWhole(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    const bool existed = file.exists();
    // Unbuffered, so that write answers with what the file really took; with a buffer the failure
    // could show only at a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return file.errorString();
    const qint64 end = file.size();
    qint64 written = 0;
    while (written < bytes.size()) {
        // A short write comes without an error; the next one says why.
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written == bytes.size())
        return {};
    // Read before the resize or the removal, which can reset the file's error.
    const QString reason = file.error() == QFileDevice::ResourceError
                               ? TranslateText(QStringLiteral("The disk is full"))
                               : file.errorString();
    // With 1000 bytes before and 25 of 60 new ones written, the file goes back to 1000.
    if (existed)
        file.resize(end);
    else
        file.remove();
    return reason;
}

// Appends the lines, each ended by CR LF; on an error tells the user and goes on.
void AppendLines(const QString& fileName, const QStringList& lines)
{
    QByteArray bytes;
    // All lines go into one block, so AppendWhole treats the group as a unit and not line by line.
    for (const QString& line : lines)
        bytes += StringToAnsi(line) + "\r\n";
    const QString error = AppendWhole(fileName, bytes);
    if (!error.isEmpty())
        ShowNonModalUserMessage(TranslateFormat("Error: %s. Cannot write to the alarm notification log file: '%s'.",
                                                {error, fileName}),
                                {}, TUserMessageKind::Error);
}

}  // namespace

void TAlarmNotifier::WriteLog(const QString& text, bool failed)
{
    TAppConfig& config = GetAppConfig();
    QString name = GetLogFileName();
    const QFileInfo info(name);
    bool exists = info.exists();
    // The size is checked before writing, so the entry that crosses the limit still goes into the
    // old file and the next one moves on. From log 4 the number becomes 5, log 4 gets a closing
    // note naming log 5, and the entry goes to log 5.
    if (exists && info.size() >= kNotificationLogRollOverSize) {
        const QString oldName = name;
        config.SetAlarmNotificationLogNumber(config.GetAlarmNotificationLogNumber() + 1);
        name = GetLogFileName();
        AppendLines(oldName, {QString(),
                              DateTimeToStr(Now()) + QStringLiteral(" : ") +
                                  TranslateFormat("Alarm Notification Log continued in file: %s", {name}),
                              QStringLiteral("********************")});
        // A log number set back (a restored configuration) must not overwrite an older log.
        exists = QFileInfo::exists(name);
    }
    QStringList lines;
    if (!exists)
        lines << TranslateText("OvidaneII") + QStringLiteral("  ") + TranslateText("Alarm Notification Log")
              << DateTimeToStr(Now()) << QString();
    lines << text;
    AppendLines(name, lines);
    if (failed && !FFailureDialogShown && FFailureDialog) {
        // Set before the dialog opens, so a failure logged while it is open does not open a second
        // one. The line itself has been handed to the file by then.
        FFailureDialogShown = true;
        FFailureDialog(FLogWindow.get());
    }
}

// The shared instance

TAlarmNotifier& GetAlarmNotifier()
{
    // Lives to the end of the run: the alarm lists may still call it while static objects go.
    static TAlarmNotifier* notifier = new TAlarmNotifier();
    return *notifier;
}

void UseAlarmNotifier()
{
    SetAlarmNotifier(&GetAlarmNotifier());
}

}  // namespace ovd
