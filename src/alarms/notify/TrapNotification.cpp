/*
 * Sends alarm and heartbeat traps through a shared TTrapSender and decides what follows each one.
 * Execute checks that a trap is due and queues the object itself; its content is read through
 * TrapContent, and the outcome returns through TrapSent or TrapFailed to OnSucceed or OnFail. An
 * alarm trap must run PrepareTrap before it is queued, since TrapContent only copies the fields.
 * FBusy marks a trap that is still under way and blocks another Execute.
 */
#include "alarms/notify/TrapNotification.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmBehaviour.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/VexUtils.h"

namespace ovd {

namespace {

constexpr const char* kTrapTitle = "******   SNMP TRAP NOTIFICATION FAILURE   ******";
constexpr const char* kHeartbeatTitle = "******   SNMP HEARTBEAT TRAP FAILURE   ******";
constexpr const char* kUnspecified = "Unspecified SNMP Trap notification error";
constexpr int kAsterisks = 48;
// A clearing trap's type is its activation's plus this.
constexpr std::int32_t kInactiveOffset = 10;

QStringList DestinationLines(const QString& destination, int port)
{
    return {TranslateFormat(QStringLiteral("DEST IP. : %s"), {destination}),
            TranslateFormat(QStringLiteral("Port : %d"), {port})};
}

}  // namespace

// TTrapNotification

TTrapNotification::TTrapNotification(TAlarmNotifier& notifier, TAlarm* alarm, TTrapSender& sender,
                                     const TTrapManagerInfo& manager, const TTrapBehaviour& trap)
    : TTextNotification(notifier, alarm),
      Destination(manager.Address),
      String1Template(trap.String1),
      String2Template(trap.String2),
      String3Template(trap.String3),
      Number1(trap.Number1),
      Number2(trap.Number2),
      Number3(trap.Number3),
      Mode(static_cast<std::uint8_t>(manager.Frequency)),
      FSender(sender)
{
}

TTrapNotification::~TTrapNotification()
{
    // Queue handed this object to the sender, so it is withdrawn before it goes away.
    FSender.Forget(*this);
}

// The first match wins, so the order matters: a rectifier alarm gets 3 or 4 even if it is
// critical, and an alarm both critical and urgent gets 5, not 1. An alarm that fits no case gets
// 0.
std::int32_t TTrapNotification::ActiveTrapType(const TAlarm& alarm)
{
    if (dynamic_cast<const TRectifierAlarm*>(&alarm))
        return alarm.IsUrgent() ? 3 : 4;
    if (alarm.IsCritical())
        return 5;
    if (alarm.IsMajor() || alarm.IsUrgent())
        return 1;
    if (alarm.IsMinor() || alarm.IsNonUrgent())
        return 2;
    return 0;
}

QString TTrapNotification::GetSuccessText() const
{
    return TranslateFormat(QStringLiteral("Trap Notification Ok, Destination: %s, Alarm: %s - %s"),
                           {Destination, AlarmNumberText, DescriptionText});
}

// Only ends the busy state and logs; the derived classes decide whether to repeat, send the second
// trap or finish.
void TTrapNotification::OnSucceed()
{
    FBusy = false;
    FNotifier.LogMessage(DateTimeToStr(FNotifier.Now()) + QStringLiteral(" : ") + GetSuccessText());
}

void TTrapNotification::OnFail(const QString& text)
{
    TAlarmNotification::OnFail(FailureReport({kTrapTitle, kUnspecified, kAsterisks}, text,
                                             DestinationLines(Destination, FSender.Settings().RemotePort)));
}

// The strings are made anew from their templates each time, so a repeated trap shows the alarm's
// present state. Number3 keeps its configured value; Number1, Number2 and TrapType also stay as
// they were when there is no alarm.
void TTrapNotification::PrepareTrap()
{
    String1 = Substitute(String1Template, false);
    String2 = Substitute(String2Template, false);
    String3 = Substitute(String3Template, false);
    if (FAlarm) {
        Number1 = static_cast<std::int32_t>(DateTimeToUnixTime(FAlarm->ActivationTime()));
        Number2 = FAlarm->AlarmId();
        TrapType = ActiveTrapType(*FAlarm);
    }
}

TTrapContent TTrapNotification::TrapContent() const
{
    using V = TTrapVariable;
    // The variables carry no names, only positions: three strings, then three numbers.
    return {.Destination = Destination,
            .TrapType = TrapType,
            .Variables = {{V::vtOctetString, String1},
                          {V::vtOctetString, String2},
                          {V::vtOctetString, String3},
                          {V::vtInteger, QString::number(Number1)},
                          {V::vtInteger, QString::number(Number2)},
                          {V::vtInteger, QString::number(Number3)}}};
}

TDateTime TTrapNotification::BatchingDelay()
{
    // Converts seconds to days, the unit of TDateTime: 30 gives 30 / 86400, about 0.00035.
    return GetAppConfig().GetPagerProcessDelay() / 86400.0;
}

// TRepeatingTrapNotification

bool TRepeatingTrapNotification::IsObsolete() const
{
    if (!FAlarm)
        return true;
    // Mode 1 lasts while the alarm is active; the other modes last until it is acknowledged,
    // whether or not it is still active.
    return Mode == 1 ? !FAlarm->IsActive() : FAlarm->Acknowledged();
}

bool TRepeatingTrapNotification::Execute()
{
    if (FBusy || FNotifier.Now() < DueTime || !TAlarmNotification::Execute())
        return false;
    PrepareTrap();
    FSender.Queue(*this);
    return true;
}

void TRepeatingTrapNotification::OnSucceed()
{
    TTrapNotification::OnSucceed();
    if (DropIfObsolete())
        return;
    if (RepeatInterval > 0) {
        // With a repeat of 10 minutes and a batching delay of 30 seconds, the trap falls due after
        // 9 minutes 30 seconds.
        DueTime = FNotifier.Now() + RepeatInterval - BatchingDelay();
        FNotifier.ScheduleTimer();
    } else {
        FNotifier.NotificationDone(*this);
    }
}

void TRepeatingTrapNotification::SetRepeat(int minutes)
{
    RepeatInterval = minutes / 1440.0;
}

// TActiveInactiveTrapNotification

bool TActiveInactiveTrapNotification::IsObsolete() const
{
    // A trap whose alarm has gone has nothing left to report.
    return FNotifier.IsStopped() || (SentActive && SentInactive) || (!FAlarm && !FBusy);
}

// Sends at most two traps, activation first. An alarm that is no longer active before its first
// trap was queued sends neither. The flags are set on queueing, not on the report, so the same
// trap is not queued twice.
bool TActiveInactiveTrapNotification::Execute()
{
    if (FBusy || !FAlarm)
        return false;
    if (FAlarm->IsActive() && !SentActive) {
        PrepareTrap();
        SentActive = true;
    } else if (!FAlarm->IsActive() && SentActive && !SentInactive) {
        PrepareTrap();
        // PrepareTrap has just reset TrapType to the activation's type, so the offset is added
        // once: a critical alarm's 5 becomes 15.
        TrapType += kInactiveOffset;
        SentInactive = true;
    } else {
        return false;
    }
    FBusy = true;
    FSender.Queue(*this);
    return true;
}

void TActiveInactiveTrapNotification::Cancel()
{
    // The alarm stays: the clearing trap reports it.
    FCancelled = true;
    // If the activation trap is still under way, Execute refuses and OnSucceed sends the clearing
    // trap later. With both traps queued, the notification ends here only when no report is
    // outstanding.
    if (!IsObsolete())
        Execute();
    else if (!FBusy)
        FNotifier.NotificationDone(*this);
}

void TActiveInactiveTrapNotification::OnSucceed()
{
    // Must come first: it clears FBusy, without which the Execute below would refuse. An alarm
    // that cleared while its first trap was under way gets its clearing trap here.
    TTrapNotification::OnSucceed();
    if (IsObsolete())
        FNotifier.NotificationDone(*this);
    else
        Execute();
}

// THeartbeatTrap

THeartbeatTrap::THeartbeatTrap(TAlarmNotifier& notifier, int managerId, TTrapSender& sender)
    : THeartbeatNotification(notifier, managerId), FSender(sender)
{
}

THeartbeatTrap::~THeartbeatTrap()
{
    FSender.Forget(*this);
}

void THeartbeatTrap::SetRepeat(int minutes)
{
    RepeatInterval = minutes / 1440.0;
    const TDateTime next = FNotifier.Now() + RepeatInterval;
    // A new period can only bring the next heartbeat forward. If one is due in 60 minutes, setting
    // 5 makes it due in 5; if one is due in 5, setting 60 takes effect after it.
    if (next < DueTime)
        DueTime = next;
}

bool THeartbeatTrap::Execute()
{
    if (FBusy || FNotifier.Now() < DueTime)
        return false;
    FBusy = true;
    FSender.Queue(*this);
    return true;
}

QString THeartbeatTrap::GetSuccessText() const
{
    return TranslateFormat(QStringLiteral("Heartbeat Trap Notification Ok, Destination: %s"), {Destination});
}

void THeartbeatTrap::OnSucceed()
{
    FBusy = false;
    FNotifier.LogMessage(DateTimeToStr(FNotifier.Now()) + QStringLiteral(" : ") + GetSuccessText());
    ScheduleNext();
}

// Builds its own report, as a heartbeat has no alarm details to list. It then schedules the next
// heartbeat just as a success does, so one failure does not end the series.
void THeartbeatTrap::OnFail(const QString& text)
{
    FBusy = false;
    const QString cr(QLatin1Char('\r'));
    const QString header = QStringLiteral("NOTIFICATION DETAILS - ");
    QString s = cr + TranslateText(QLatin1String(kHeartbeatTitle)) + cr + cr;
    s += TranslateText(QStringLiteral("ERROR - ")) + (text.isEmpty() ? TranslateText(QLatin1String(kUnspecified)) : text) +
         cr + cr;
    s += TranslateText(header) + TranslateFormat(QStringLiteral("Time : %s"), {DateTimeToStr(GetCreated())}) + cr;
    for (const QString& line : DestinationLines(Destination, FSender.Settings().RemotePort))
        s += Indent(header) + line + cr;
    s += cr + QString(kAsterisks, QLatin1Char('*')) + cr;
    FNotifier.LogFailure(s);
    ScheduleNext();
}

void THeartbeatTrap::ScheduleNext()
{
    // The default interval of -1, or a repeat of 0 minutes, ends the heartbeat after one trap.
    if (!FNotifier.IsStopped() && RepeatInterval > 0) {
        DueTime = FNotifier.Now() + RepeatInterval - GetAppConfig().GetPagerProcessDelay() / 86400.0;
        FNotifier.ScheduleTimer();
    } else {
        FNotifier.NotificationDone(*this);
    }
}

TTrapContent THeartbeatTrap::TrapContent() const
{
    return {.Destination = Destination, .TrapType = kTrapType, .Variables = {{TTrapVariable::vtOctetString, Text}}};
}

}  // namespace ovd
