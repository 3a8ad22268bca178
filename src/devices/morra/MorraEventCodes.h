#pragma once
// What a Morra event-log record means: its description's first byte is the event code, the next
// four its parameters. Alarm events name their alarm by an id the interface file describes.

#include <QByteArray>
#include <QString>

namespace ovd {

class TMibSpec;

enum class TMorraEventKind {
    SystemRestart,
    ConfigDatabaseInitialised,
    PartialDischargeComplete,
    FullDischargeComplete,
    RealTimeClockSet,
    DischargeTableInitialised,
    Alarm,
    // A record that makes no row: only the stored number moves past it.
    NumberOnly,
};

struct TMorraEvent {
    TMorraEventKind Kind = TMorraEventKind::NumberOnly;
    int String = 0;
    int Bloc = 0;
    int AlarmId = 0;
    bool Urgent = false;
    // Raised (active) or cleared.
    bool Raised = false;

    // String and bloc both 0: an alarm of the unit itself.
    bool IsSystemAlarm() const { return String == 0 && Bloc == 0; }
};

// A description shorter than five bytes reads its missing parameters as 0.
TMorraEvent DecodeMorraEvent(const QByteArray& description);

struct TMorraAlarmName {
    QString Description;
    int Number = 0;
};
// The alarm's translated name from "Event-Alarm-ID" and its number, the integer after the last
// "-" of its value in "Event-Alarm-ID-To-AlarmNumber"; false when either is missing.
bool DescribeMorraAlarm(const TMibSpec* spec, int alarmId, TMorraAlarmName& name);

}  // namespace ovd
