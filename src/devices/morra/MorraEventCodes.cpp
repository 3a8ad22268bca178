/*
 * Turns the raw bytes of an event record into a kind, a position and alarm details, and looks up
 * an alarm's name and number in the interface description. The two steps are separate: decoding
 * needs only the bytes, while the alarm id it yields needs a loaded TMibSpec to be named. A code
 * outside the table leaves the event at its defaults, so it makes no row.
 */
#include "devices/morra/MorraEventCodes.h"

#include "core/Translations.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibSpec.h"

namespace ovd {

namespace {

int MorraEventByte(const QByteArray& bytes, int index)
{
    // The cast keeps bytes above 127 positive: 0xC8 reads as 200, not -56.
    return index < bytes.size() ? static_cast<unsigned char>(bytes.at(index)) : 0;
}

const TEnumValue* FindMorraEventEnumValue(const TMibSpec& spec, const QString& type, int value)
{
    // Null when the type is not an enumeration or lacks the value; the caller treats both alike.
    const auto* enumeration = dynamic_cast<const TMibEnumeratedType*>(spec.FindMibType(type));
    return enumeration ? enumeration->FindValue(value) : nullptr;
}

}  // namespace

TMorraEvent DecodeMorraEvent(const QByteArray& description)
{
    // The codes that make a row, and the bytes that hold their string and bloc (0: none).
    struct TCodeRow {
        int Code;
        TMorraEventKind Kind;
        int StringByte;
        int BlocByte;
    };
    using K = TMorraEventKind;
    static constexpr TCodeRow kCodes[] = {
        {100, K::SystemRestart, 0, 0},
        {101, K::ConfigDatabaseInitialised, 0, 0},
        {104, K::PartialDischargeComplete, 1, 0},
        {105, K::FullDischargeComplete, 1, 0},
        {106, K::RealTimeClockSet, 0, 0},
        {107, K::DischargeTableInitialised, 1, 2},
        {108, K::Alarm, 3, 4},
        {109, K::Alarm, 3, 4},
        {110, K::Alarm, 3, 4},
        {111, K::Alarm, 3, 4},
    };
    TMorraEvent event;
    const int code = MorraEventByte(description, 0);
    for (const TCodeRow& row : kCodes) {
        if (row.Code != code)
            continue;
        event.Kind = row.Kind;
        // A 0 in the table must be tested first, since byte 0 holds the event code and would
        // otherwise be taken for a string number.
        event.String = row.StringByte ? MorraEventByte(description, row.StringByte) : 0;
        event.Bloc = row.BlocByte ? MorraEventByte(description, row.BlocByte) : 0;
        if (row.Kind == K::Alarm) {
            event.AlarmId = MorraEventByte(description, 1);
            // 108 and 109 are urgent, 110 and 111 are not; the even code of each pair raises and
            // the odd one clears. Bytes 108, 7, 0, 2, 5 give alarm 7 raised, urgent, on string 2,
            // bloc 5.
            event.Urgent = code <= 109;
            event.Raised = code == 108 || code == 110;
        }
        break;
    }
    return event;
}

bool DescribeMorraAlarm(const TMibSpec* spec, int alarmId, TMorraAlarmName& name)
{
    if (!spec)
        return false;
    const TEnumValue* alarm = FindMorraEventEnumValue(*spec, QStringLiteral("Event-Alarm-ID"), alarmId);
    const TEnumValue* number = FindMorraEventEnumValue(*spec, QStringLiteral("Event-Alarm-ID-To-AlarmNumber"), alarmId);
    if (!alarm || !number)
        return false;
    bool ok = false;
    // A name ending in "-12" gives 12. Without a "-" the search returns -1, so the whole name is
    // tried as a number. On failure the caller's name is left as it was.
    const int alarmNumber = number->Name.mid(number->Name.lastIndexOf(QLatin1Char('-')) + 1).toInt(&ok);
    if (!ok)
        return false;
    name.Description = TranslateText(alarm->Name);
    name.Number = alarmNumber;
    return true;
}

}  // namespace ovd
