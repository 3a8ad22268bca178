/*
 * Turns a report template into the text of a notification and formats failure reports. LoadReport
 * reads the file, passes it through Substitute and keeps the resulting lines in Report; Substitute
 * asks GetValue for each placeholder it finds, and ValueOf reads the value from the alarm or the
 * global alarm list. The placeholder list built in the constructor ties these together, because a
 * name's position in it selects its value.
 */
#include "alarms/notify/TextNotification.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/framework/Rps.h"

#include <QFile>

namespace ovd {

namespace {

// The report variables in the order they are substituted.
const char* const kPlaceholderNames[] = {
    "[AlarmRpsName]",     "[AlarmRpsAddress]",     "[AlarmActive]",         "[AlarmDate]",
    "[AlarmTime]",        "[AlarmUrgency]",        "[AlarmDescription]",    "[AlarmLocation]",
    "[AlarmType]",        "[AlarmNumber]",         "[AlarmSecondsSince1970]", "[LineFeed]",
    "[CriticalActiveCount]", "[MajorActiveCount]", "[MinorActiveCount]",
};
constexpr int kPlaceholderCount = static_cast<int>(std::size(kPlaceholderNames));

const QString kEndText = QStringLiteral("[EndText]");

// Translated names are used only when the dictionary translates the names at all.
bool PlaceholdersTranslated()
{
    // The first name answers for the whole set: either all translated names are added or none.
    const QString name = QStringLiteral("[AlarmRpsName]");
    return TranslateText(name).compare(name, Qt::CaseInsensitive) != 0;
}

void CutAt(QString& text, const QString& marker)
{
    const qsizetype at = text.indexOf(marker);
    if (at >= 0)
        text.truncate(at);
}

// index is a position in kPlaceholderNames, so the cases must keep that array's order, and a name
// added there needs a case here.
QString ValueOf(const TAlarm& alarm, int index)
{
    const TFormatSettings& settings = GetFormatSettings();
    const QDateTime activation = DateTimeToQDateTime(alarm.ActivationTime());
    switch (index) {
    case 0:
        return alarm.GetRpsName();
    case 1:
        return alarm.Rps().CommsSettings ? alarm.Rps().CommsSettings->GetAddress() : QString();
    case 2:
        return TranslateText(alarm.IsActive() ? QStringLiteral("true") : QStringLiteral("false"));
    case 3:
        return activation.toString(settings.ShortDateFormat);
    case 4:
        return activation.toString(settings.LongTimeFormat);
    case 5:
        return alarm.GetSeverityName();
    case 6:
        return alarm.GetDescription();
    case 7:
        return alarm.GetLocation();
    case 8:
        return alarm.GetAlarmTypeName();
    case 9:
        return QString::number(alarm.AlarmId());
    case 10:
        return QString::number(DateTimeToUnixTime(alarm.ActivationTime()));
    case 11:
        return QStringLiteral("\n");
    case 12:
        // This count and the next two cover the whole global list, not just this alarm.
        return QString::number(GetGlobalAlarmList().CountActive({0}));
    case 13:
        return QString::number(GetGlobalAlarmList().CountActive({1, 2}));
    case 14:
        return QString::number(GetGlobalAlarmList().CountActive({3, 4}));
    default:
        return {};
    }
}

}  // namespace

TTextNotification::TTextNotification(TAlarmNotifier& notifier, TAlarm* alarm) : TAlarmNotification(notifier, alarm)
{
    for (const char* name : kPlaceholderNames)
        Placeholders << QLatin1String(name);
    // The translated names form a complete second set in the same order. GetValue depends on this,
    // so adding only some of them would shift the values.
    if (PlaceholdersTranslated())
        for (const char* name : kPlaceholderNames)
            Placeholders << TranslateText(QLatin1String(name));
}

// Report is set only on success, so a failed load is tried again on the next call. An empty file
// gives an empty list, which still counts as loaded.
bool TTextNotification::LoadReport()
{
    if (Report)
        return true;
    QFile file(TextFile);
    if (!file.open(QIODevice::ReadOnly)) {
        QString error = file.errorString();
        CutAt(error, QString(QChar(0)));
        OnFail(error);
        return false;
    }
    QString text = QString::fromLocal8Bit(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Substituting before the split lets [LineFeed] start a real line: "A[LineFeed]B" becomes two
    // entries.
    text = Substitute(text, false);
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Report = lines;
    return true;
}

QString TTextNotification::Substitute(const QString& text, bool quote) const
{
    if (text.isEmpty())
        return text;
    QString result = text;
    // The cut comes before any value is inserted, so an alarm text that contains the marker cannot
    // shorten the report.
    CutAt(result, kEndText);
    if (PlaceholdersTranslated())
        CutAt(result, TranslateText(kEndText));
    for (const QString& name : Placeholders) {
        // Names in the text must match in case here. The value is fetched once per name, and only
        // if the name occurs.
        qsizetype at = result.indexOf(name);
        if (at < 0)
            continue;
        QString value = GetValue(name);
        if (quote)
            value = QLatin1Char('"') + value + QLatin1Char('"');
        while (at >= 0) {
            result.replace(at, name.size(), value);
            // Searching on after the value: a value is never expanded again.
            at = result.indexOf(name, at + value.size());
        }
    }
    return result;
}

// The list holds one or two sets of 15 names, so index 17 is the translated form of index 2 (17 %
// 15 = 2). Without an alarm every name gives an empty string, even [LineFeed], and Substitute then
// removes the placeholders.
QString TTextNotification::GetValue(const QString& name) const
{
    for (int i = 0; i < Placeholders.size(); ++i)
        if (Placeholders[i].compare(name, Qt::CaseInsensitive) == 0)
            return FAlarm ? ValueOf(*FAlarm, i % kPlaceholderCount) : QString();
    return {};
}

void TTextNotification::SplitSubject(QStringList& report, QString& subject)
{
    subject.clear();
    if (!report.isEmpty())
        subject = report.takeFirst();
}

// Lines end in a carriage return. A section's first line follows its header and the later ones are
// indented with Indent(header). The alarm section uses the texts held by the notification and does
// not touch the alarm object.
QString FailureReportOf(const TAlarmNotification& n, const TFailureReportKind& kind, const QString& error,
                        const QStringList& details)
{
    const QString cr(QLatin1Char('\r'));
    const QString notificationHeader = QStringLiteral("NOTIFICATION DETAILS - ");
    const QString alarmHeader = QStringLiteral("ALARM DETAILS - ");
    QString s = cr;
    s += TranslateText(QLatin1String(kind.Title)) + cr + cr;
    s += TranslateText(QStringLiteral("ERROR - ")) +
         (error.isEmpty() ? TranslateText(QLatin1String(kind.Unspecified)) : error) + cr + cr;
    s += TranslateText(notificationHeader) +
         TranslateFormat(QStringLiteral("Notification Time : %s"), {DateTimeToStr(n.GetCreated())}) + cr;
    for (int i = 0; i < details.size(); ++i) {
        s += TAlarmNotification::Indent(notificationHeader) + details[i] + cr;
        // The blank line that closes the notification section comes with the last detail; an empty
        // details list leaves it out.
        if (i == details.size() - 1)
            s += cr;
    }
    s += TranslateText(alarmHeader) + TranslateFormat(QStringLiteral("Time  : %s"), {n.ActivationText}) + cr;
    const QString indent = TAlarmNotification::Indent(alarmHeader);
    s += indent + TranslateFormat(QStringLiteral("RPS ID. : %s"), {n.RpsIdText}) + cr;
    s += indent + TranslateFormat(QStringLiteral("Alarm Number : %s"), {n.AlarmNumberText}) + cr;
    s += indent + TranslateFormat(QStringLiteral("Alarm Desc : %s"), {n.DescriptionText}) + cr + cr;
    // Traps pass 48 and get a row of 48 asterisks; sounds pass 0 and get the title again.
    if (kind.Asterisks > 0)
        s += QString(kind.Asterisks, QLatin1Char('*')) + cr;
    else
        s += TranslateText(QLatin1String(kind.Title)) + cr;
    return s;
}

}  // namespace ovd
