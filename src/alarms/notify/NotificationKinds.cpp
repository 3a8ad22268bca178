/*
 * Supplies the concrete notifications behind the alarm notifier: it implements the SMTP e-mail and
 * pager kinds, and a factory that builds these and the sound, MAPI, command line, printer and trap
 * kinds. UseNotificationKinds installs the factory and prepares the services the kinds rely on.
 * The notifier then gets unstarted objects from the Create methods, and a notification hands its
 * work to a sender or queue that reports back through OnSucceed or OnFail. Those callbacks point
 * at the notification itself, so its lifetime matters while work is pending.
 */
#include "alarms/notify/NotificationKinds.h"

#include "alarms/Alarm.h"
#include "alarms/notify/CmdLineNotification.h"
#include "alarms/notify/EmailSender.h"
#include "alarms/notify/MapiEmail.h"
#include "alarms/notify/SmsHttpExecutioner.h"
#include "alarms/notify/SnmpManagers.h"
#include "alarms/notify/SoundNotification.h"
#include "alarms/notify/TrapNotification.h"
#include "core/AppConfig.h"
#include "core/Translations.h"

#include <QCoreApplication>
#include <QThread>

namespace ovd {

namespace {

constexpr const char* kSmtpTitle = "******   EMAIL NOTIFICATION (SMTP) FAILURE   ******";
constexpr const char* kPagerTitle = "******   PAGER NOTIFICATION FAILURE   ******";

// Null until SetPrinterKind is called. The pointer is not owned, so the object must outlive its
// use here.
IPrinterKind* PrinterKind = nullptr;

QString SuccessText(const char* format, const QString& first, const QString& number, const QString& description)
{
    // The order of the arguments must match the three "%s" in the format: recipient or number,
    // alarm number, description.
    return TranslateFormat(QLatin1String(format), {first, number, description});
}

}  // namespace

// TSmtpEmailNotification

QString TSmtpEmailNotification::GetSuccessText() const
{
    return SuccessText("Email Notification (SMTP) Ok, Sent to: %s, Alarm: %s - %s",
                       Recipients.join(QLatin1Char(',')), AlarmNumberText, DescriptionText);
}

bool TSmtpEmailNotification::Execute()
{
    // The base class's step comes first, and the report is loaded only if that succeeds; on false
    // nothing is queued.
    if (!TAlarmNotification::Execute() || !LoadReport())
        return false;
    // SplitSubject works on this copy, so the lines in Report stay as loaded.
    QStringList body = *Report;
    QString subject;
    SplitSubject(body, subject);
    // Returns once the message is queued; the true below means accepted, and the real outcome
    // comes through one of the two callbacks.
    GetEmailSender().QueueMessage(
        Recipients, body, [this](const QString& text) { OnFail(text); }, [this] { OnSucceed(); }, subject);
    return true;
}

void TSmtpEmailNotification::OnFail(const QString& text)
{
    // The user and host are those stored when the notification was made, while the sender address
    // is read from the configuration at the time of the failure.
    QStringList details{TranslateFormat(QStringLiteral("User ID. : %s"), {SmtpUserId}),
                        TranslateText(QStringLiteral("Host : ")) + SmtpHost,
                        TranslateFormat(QStringLiteral("Reply to : %s"), {GetAppConfig().GetEmailSmtpSender()})};
    for (const QString& r : Recipients)
        details << TranslateFormat(QStringLiteral("Send to : %s"), {r});
    details << TranslateFormat(QStringLiteral("Text file : %s"), {TextFile});
    TAlarmNotification::OnFail(
        FailureReport({kSmtpTitle, "Unspecified SMTP Email notification error", 49}, text, details));
}

// TPagerNotification

TPagerNotification::TPagerNotification(TAlarmNotifier& notifier, TAlarm* alarm, const QString& message,
                                       const QString& number)
    : TClearingNotification(notifier, alarm), MessageTemplate(message), Message(message), Number(number)
{
}

TPagerNotification::~TPagerNotification()
{
    // While FOnLink is set, the pager sender may still hold the reference it was given in Send; it
    // has to let go before the object disappears.
    if (FOnLink)
        ForgetPagerMessage(*this);
}

bool TPagerNotification::IsObsolete() const
{
    // A cancelled page whose alarm has gone sends no clearing message: there is nothing to say it of.
    if (FNotifier.IsStopped() || (SentActive && SentInactive) || (FCancelled && !FAlarm))
        return true;
    // Applies to a page with a due time whose first message is still to go: it is dropped if
    // cancelled, or if the alarm is gone, inactive or acknowledged. FAlarm is tested for null
    // before it is used. With DueTime 0 the test is skipped and the page is kept.
    if (DueTime > 0 && !SentActive)
        return FCancelled || !FAlarm || !FAlarm->IsActive() || FAlarm->Acknowledged();
    return false;
}

QString TPagerNotification::GetSuccessText() const
{
    return SuccessText("Pager Notification Ok, Pager Number: %s, Alarm: %s - %s", Number, AlarmNumberText,
                       DescriptionText);
}

void TPagerNotification::Send()
{
    // Starts from the template each time, never from the last Message, whose placeholders are
    // already filled in; a later Send thus gets current values.
    Message = Substitute(MessageTemplate, false);
    const QString gateway = GetAppConfig().GetSmsGateway();
    if (gateway == QLatin1String("TAP")) {
        // Set before the call, so that a result reported from inside Send can clear it; set
        // afterwards, it would stay true for a finished page.
        FOnLink = true;
        GetPagerMessageSender(FNotifier).Send(*this);
    } else if (gateway == QLatin1String("HTTP")) {
        // This way does not set FOnLink, which concerns only the pager message sender.
        GetSmsHttpExecutioner().Queue(
            Message, Number, [this] { OnSucceed(); }, [this](const QString& text) { OnFail(text); });
    } else {
        // No gateway: nothing is sent and nothing logged, and the notification does not wait for ever.
        FBusy = false;
        // FBusy is cleared first, so the notifier already finds the notification idle when it is
        // told.
        FNotifier.NotificationDone(*this);
    }
}

void TPagerNotification::OnSucceed()
{
    // On another thread the flag is left alone, and the destructor will still withdraw the message
    // from the sender.
    if (QThread::currentThread() == FNotifier.LogWindow()->thread())
        FOnLink = false;
    TClearingNotification::OnSucceed();
}

void TPagerNotification::OnFail(const QString& text)
{
    FOnLink = false;
    // Message is the text with its placeholders filled in by Send, or the raw template if Send has
    // not run.
    const QStringList details{
        TranslateFormat(QStringLiteral("Service : %s"), {GetAppConfig().GetPagerService()}),
        TranslateFormat(QStringLiteral("Message : %s"), {Message}),
        TranslateFormat(QStringLiteral("Number: %s"), {Number}),
    };
    TAlarmNotification::OnFail(FailureReport({kPagerTitle, "Unspecified Pager notification error", 44}, text, details));
}

// TNotificationKinds

void SetPrinterKind(IPrinterKind* kind)
{
    // Replaces the earlier kind without deleting it; null switches printing off again.
    PrinterKind = kind;
}

QStringList TNotificationKinds::InstalledPrinters() const
{
    // Without a printer kind the list is empty, the same as on a system with no printers.
    return PrinterKind ? PrinterKind->InstalledPrinters() : QStringList();
}

std::unique_ptr<TAlarmNotification> TNotificationKinds::CreatePrinter(TAlarmNotifier& n, TAlarm& alarm,
                                                                     const QString& printer, const QString& textFile)
{
    // Gives null when no printer kind is set, so the caller must test the result before using it.
    return PrinterKind ? PrinterKind->CreatePrinter(n, alarm, printer, textFile) : nullptr;
}

std::unique_ptr<TAlarmNotification> TNotificationKinds::CreateSound(TAlarmNotifier& n, TAlarm& alarm,
                                                                   const QString& file, int repeat)
{
    auto made = std::make_unique<TSoundNotification>(n, &alarm);
    made->SoundFile = file;
    made->SetRepeat(repeat);
    return made;
}

void TNotificationKinds::SetDelayedSound(TAlarmNotification& sound, const QString& file, int repeat, TDateTime start)
{
    // The cast is unchecked: sound must be an object made by CreateSound, as another kind here
    // would be undefined behaviour.
    auto& s = static_cast<TSoundNotification&>(sound);
    s.DelayedFile = file;
    s.SetDelayedRepeat(repeat);
    s.DelayedStart = start;
}

std::unique_ptr<TAlarmNotification> TNotificationKinds::CreateMapiEmail(TAlarmNotifier& n, TAlarm& alarm,
                                                                       const QStringList& recipients,
                                                                       const QString& textFile)
{
    auto made = std::make_unique<TMapiEmailNotification>(n, &alarm);
    made->Recipients = recipients;
    made->TextFile = textFile;
    // Kept for the failure report. The sending thread reads the profile from the configuration
    // itself, so the two can differ if the setting changes in between.
    made->UserProfile = GetAppConfig().GetEmailMapiProfile();
    return made;
}

std::unique_ptr<TAlarmNotification> TNotificationKinds::CreateCmdLine(TAlarmNotifier& n, TAlarm& alarm,
                                                                     const TCmdLineBehaviour& cmdLine)
{
    return std::make_unique<TCmdLineNotification>(n, cmdLine, &alarm);
}

std::unique_ptr<TAlarmNotification> TNotificationKinds::CreateSmtpEmail(TAlarmNotifier& n, TAlarm& alarm,
                                                                       const QStringList& recipients,
                                                                       const QString& textFile, const QString& host,
                                                                       const QString& userId)
{
    auto made = std::make_unique<TSmtpEmailNotification>(n, &alarm);
    made->Recipients = recipients;
    made->TextFile = textFile;
    // Host and user ID serve the failure report; Execute does not pass them to the e-mail sender.
    made->SmtpHost = host;
    made->SmtpUserId = userId;
    return made;
}

std::unique_ptr<TAlarmNotification> TNotificationKinds::CreatePager(TAlarmNotifier& n, TAlarm& alarm,
                                                                   const QString& message, const QString& number)
{
    return std::make_unique<TPagerNotification>(n, &alarm, message, number);
}

std::unique_ptr<TAlarmNotification> TNotificationKinds::CreateActiveInactiveTrap(TAlarmNotifier& n, TAlarm& alarm,
                                                                                const TTrapManagerInfo& manager,
                                                                                const TTrapBehaviour& trap)
{
    return std::make_unique<TActiveInactiveTrapNotification>(n, &alarm, Traps(), manager, trap);
}

std::unique_ptr<TAlarmNotification> TNotificationKinds::CreateRepeatingTrap(TAlarmNotifier& n, TAlarm& alarm,
                                                                           const TTrapManagerInfo& manager,
                                                                           const TTrapBehaviour& trap, int mode,
                                                                           int repeatDelay)
{
    auto made = std::make_unique<TRepeatingTrapNotification>(n, &alarm, Traps(), manager, trap);
    // Only modes 1 and 2 repeat. With mode 0 and a repeatDelay of 30 the delay is ignored and the
    // trap keeps its default repeat setting.
    if (mode == 1 || mode == 2)
        made->SetRepeat(repeatDelay);
    return made;
}

std::unique_ptr<THeartbeatNotification> TNotificationKinds::CreateHeartbeat(TAlarmNotifier& n, int managerId)
{
    return std::make_unique<THeartbeatTrap>(n, managerId, Traps());
}

void UseNotificationKinds()
{
    // Static because the notifier is given only a pointer, which has to stay valid after this
    // function returns.
    static TNotificationKinds kinds;
    GetAlarmNotifier().SetKinds(&kinds);
    // Without this search MapiLoaded stays false and each MAPI message fails as unavailable.
    LoadMapi();
    // The traps' time stamps count from here.
    ProgramStartTime();
    UseSnmpManagers();
    // The QCoreApplication must exist by now, or the clean-up is not connected. Call this function
    // once, as each further call would add another connection. The sender is freed as the event
    // loop ends, while the application object is still there.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { FreePagerMessageSender(); });
}

}  // namespace ovd
