#pragma once
// Notifications that carry a text made from a report template: the placeholders and their values,
// the "[EndText]" cut, and the failure report every text kind writes to the notification log.

#include "alarms/AlarmNotifier.h"

#include <QStringList>
#include <optional>

namespace ovd {

struct TFailureReportKind {
    const char* Title;
    const char* Unspecified;
    // 0: the report ends with the title again instead of asterisks.
    int Asterisks;
};

// The failure report: title, error, the kind's detail lines, the alarm's details.
QString FailureReportOf(const TAlarmNotification& notification, const TFailureReportKind& kind, const QString& error,
                        const QStringList& details);

class TTextNotification : public TAlarmNotification {
public:
    TTextNotification(TAlarmNotifier& notifier, TAlarm* alarm);

    // Loads and substitutes TextFile once; an unreadable file fails the notification (false).
    bool LoadReport();
    QString Substitute(const QString& text, bool quote) const;
    // The value of the placeholder equal to name ignoring case; empty for any other name.
    QString GetValue(const QString& name) const;

    // The report's first line (taken out of it) and the rest; no subject for an empty report.
    static void SplitSubject(QStringList& report, QString& subject);

    QString TextFile;
    std::optional<QStringList> Report;
    // The English names, then the translated ones that differ.
    QStringList Placeholders;

protected:
    using TReportKind = TFailureReportKind;
    QString FailureReport(const TReportKind& kind, const QString& error, const QStringList& details) const
    {
        return FailureReportOf(*this, kind, error, details);
    }
};

}  // namespace ovd
