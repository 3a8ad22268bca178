/*
 * Turns a controller event record into a row queued for the program's event log. StoreRecord looks
 * the event code up in a table and hands the matching function a bundle of device, record, update
 * flag and time. That function decodes the event data by byte offset, takes alarm names and
 * rectifier positions from the device's present configuration where it needs them, and calls the
 * database queuer. The other methods mostly pass record-number and latest-number requests to the
 * same queuer under the device's RpsId, while BeginBatch and EndBatch bracket a run of stored
 * records.
 */
#include "devices/fyrna/FyrnaEventLogSpecificFunctions.h"

#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "db/facade/DBQueuer.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaLogEntry.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace ovd {
namespace {

// Event-log state ids.
constexpr std::uint8_t kActive = 1;
constexpr std::uint8_t kCleared = 2;
constexpr std::uint8_t kRestart = 13;
constexpr std::uint8_t kShutdown = 14;
constexpr std::uint8_t kInitiatedFromDevice = 0;

// What every row of one record shares.
struct TEvent {
    // Device and Entry are references, so the bundle is valid only during the StoreRecord call
    // that builds it; a Store function must not keep it.
    TFyrna& Device;
    const TFyrnaEventLogEntry& Entry;
    bool UpdateLatest;
    TDateTime Time;

    int RpsId() const { return Device.RpsId; }
    int Record() const { return Entry.RecordNumber; }
    // The controller's state word: 2 is active, anything else cleared.
    std::uint8_t State() const { return Entry.GetData16(0) == 2 ? kActive : kCleared; }
};

// Rectifiers are numbered from 1. Callers take an empty result as "position unknown" and show the
// bare number instead.
QString RectifierPosition(const TFyrna& device, int rectifier)
{
    const TFyrnaRectifiers* rectifiers = device.GetRectifiers();
    // The number comes from a logged record and may exceed the rectifiers counted now, so it is
    // checked before the lookup.
    if (rectifiers && rectifier >= 1 && rectifier <= rectifiers->GetCount()) {
        if (const TFyrnaRectifier* r = rectifiers->GetRectifier(rectifier))
            return r->Name();
    }
    return {};
}

// The record holds only numbers; text and urgency come from the present configuration. The row is
// written even when the alarm number is not found there, as "Unknown" and not urgent.
void LogRectifierAlarm(const TEvent& e, int rectifier, int alarmNumber)
{
    QString position = RectifierPosition(e.Device, rectifier);
    if (position.isEmpty())
        position = TranslateFormat(QStringLiteral("Rectifier Number %d"), {rectifier});
    QString description = TranslateText(QStringLiteral("Unknown"));
    bool urgent = false;
    if (const TFyrnaAlarmConfigElement* config = e.Device.AlarmConfig;
        config && alarmNumber >= 1 && alarmNumber <= config->GetRectifierAlarmCount()) {
        // Alarm numbers count from 1 and configuration entries from 0, so alarm 1 is entry 0.
        const TFyrnaRectifierAlarmConfig* alarm = config->GetRectifierAlarmConfig(alarmNumber - 1);
        description = alarm->GetName();
        urgent = alarm->IsUrgent();
    }
    TRpsAlarmList* list = e.Device.GetRpsAlarmList();
    // Without an alarm list the row still goes out, with a null alarm and just the texts and
    // numbers.
    TRectifierAlarm* alarm = list ? list->FindRectifierAlarm(alarmNumber, rectifier) : nullptr;
    GetDBQueuer().LogRectifierAlarm(e.RpsId(), e.State(), e.UpdateLatest, e.Record(), alarm, description, position,
                                    urgent, alarmNumber, e.Time);
}

void LogSystemAlarm(const TEvent& e)
{
    const int n = e.Entry.GetData16(2);
    QString description = TranslateText(QStringLiteral("Alarm not enabled, label not available"));
    bool urgent = false;
    if (const TFyrnaAlarmConfigElement* config = e.Device.AlarmConfig;
        config && n >= 1 && n <= config->GetSystemAlarmCount()) {
        const TFyrnaSystemAlarmConfig* alarm = config->GetSystemAlarmConfig(n - 1);
        // A disabled alarm keeps the placeholder text and is logged as not urgent, whatever its
        // entry says.
        if (alarm && alarm->IsEnabled()) {
            description = alarm->GetName();
            urgent = alarm->IsUrgent();
        }
    }
    TRpsAlarmList* list = e.Device.GetRpsAlarmList();
    GetDBQueuer().LogSystemAlarmByUrgency(e.RpsId(), e.State(), e.UpdateLatest, e.Record(),
                                          list ? list->FindSystemAlarm(n) : nullptr, 0, description, urgent, n, e.Time);
}

// The state is a parameter because control functions do not use the active-or-cleared reading of
// State(): processes pass ProcessState, and rectifier restarts and shutdowns pass kRestart or
// kShutdown.
void LogControlFunction(const TEvent& e, std::uint8_t state, const QString& description)
{
    GetDBQueuer().LogControlFunction(e.RpsId(), state, e.UpdateLatest, e.Record(), nullptr, description,
                                     kInitiatedFromDevice, e.Time);
}

// A control process's state code as an event-log state: running 5, stopped 2, started 1.
std::uint8_t ProcessState(int code)
{
    // An unlisted code gives state 0, and LogProcess still writes the row.
    switch (code) {
    case 430:
        return 5;
    case 431:
        return 2;
    case 432:
        return 1;
    default:
        return 0;
    }
}

void LogProcess(const TEvent& e, const char* name)
{
    LogControlFunction(e, ProcessState(e.Entry.GetData16(0)), TranslateText(QString::fromLatin1(name)));
}

void LogRectifierAction(const TEvent& e)
{
    // Only 1 means shutdown; any other value is logged as a restart.
    const bool shutdown = e.Entry.GetData16(0) == 1;
    const int rectifier = e.Entry.GetData16(2);
    const QString position = RectifierPosition(e.Device, rectifier);
    // With no known position, rectifier 4 becomes "Rectifier Number 4"; otherwise the position
    // follows the word "Rectifier". The action is appended after a space below.
    const QString name = position.isEmpty() ? TranslateFormat(QStringLiteral("Rectifier Number %d"), {rectifier})
                                            : TranslateFormat(QStringLiteral("Rectifier %s"), {position});
    LogControlFunction(e, shutdown ? kShutdown : kRestart,
                       name + QLatin1Char(' ') + TranslateText(shutdown ? QStringLiteral("Shutdown") : QStringLiteral("Restart")));
}

void LogClockChange(const TEvent& e)
{
    // The record's own time is the clock after the change, and its data holds the clock before it
    // in Unix seconds. The queuer call therefore gets e.Time as the new value and this one as the
    // old.
    const TDateTime old = UnixTimeToDateTime(e.Entry.GetData32(0));
    GetDBQueuer().LogConfigChange(e.RpsId(), kInitiatedFromDevice, e.UpdateLatest, e.Record(), nullptr, 0,
                                  FyrnaDateTimeText(e.Time), FyrnaDateTimeText(old), FyrnaClockChangeItem(old, e.Time),
                                  e.Time);
}

// Neither caller has a previous value to give, so the old value is passed as "Unknown".
void LogRealtimeChange(const TEvent& e, const QString& item, const QString& newValue)
{
    GetDBQueuer().LogRealtimeChange(e.RpsId(), item, e.UpdateLatest, e.Record(), nullptr, 0, newValue,
                                    TranslateText(QStringLiteral("Unknown")), e.Time);
}

void LogDigitalOutput(const TEvent& e)
{
    const int state = e.Entry.GetData16(2);
    QString text;
    switch (state) {
    case 150:
        text = TranslateText(QStringLiteral("Active"));
        break;
    case 151:
        text = TranslateText(QStringLiteral("Inactive"));
        break;
    case 152:
        text = TranslateText(QStringLiteral("Indeterminate"));
        break;
    default:
        // The code is kept in the text, so a state of 160 is logged as "Unknown state 160" before
        // translation.
        text = TranslateFormat(QStringLiteral("Unknown state %d"), {state});
    }
    LogRealtimeChange(e, TranslateFormat(QStringLiteral("External Digital Output[%d]"), {e.Entry.GetData16(0)}), text);
}

void LogAnalogueOutput(const TEvent& e)
{
    // The 32 bits are read as a signed whole number, not as the bit pattern of a float: 0xFFFFFFFE
    // becomes -2, not 4294967294.
    const auto value = static_cast<float>(std::bit_cast<std::int32_t>(e.Entry.GetData32(2)));
    LogRealtimeChange(e, TranslateFormat(QStringLiteral("External Analogue Output[%d]"), {e.Entry.GetData16(0)}),
                      FormatFloatOrNA(2, value));
}

// Store is a plain function pointer, so a lambda in the table cannot capture anything; whatever it
// needs must come through TEvent.
struct TEventRow {
    int Code;
    void (*Store)(const TEvent& e);
};

// One row per event code the controller logs.
constexpr TEventRow kEventRows[] = {
    {.Code = 502,
     .Store =
         [](const TEvent& e) {
             GetDBQueuer().LogMonitorReset(e.RpsId(), nullptr, e.UpdateLatest, e.Record(), e.Time);
             // Besides queuing its row, this handler tells the device of the reset, so storing
             // such a record also has an effect outside the log.
             e.Device.NotifyMonitorReset(e.Time);
         }},
    {.Code = 503, .Store = LogSystemAlarm},
    {.Code = 504,
     .Store =
         [](const TEvent& e) {
             // This event gives the rectifier as a group of three and a place within it, both from
             // 1. Group 2, place 1 gives 2 * 3 + 1 - 3 = 4. Code 509 carries the rectifier number
             // directly.
             LogRectifierAlarm(e, e.Entry.GetData16(2) * 3 + e.Entry.GetData16(4) - 3, e.Entry.GetData16(6));
         }},
    {.Code = 505,
     .Store = [](const TEvent& e) {
         GetDBQueuer().LogSummaryAlarm(e.RpsId(), e.State(), e.UpdateLatest, e.Record(), true, e.Time);
     }},
    {.Code = 506,
     .Store = [](const TEvent& e) {
         GetDBQueuer().LogSummaryAlarm(e.RpsId(), e.State(), e.UpdateLatest, e.Record(), false, e.Time);
     }},
    {.Code = 507,
     .Store = [](const TEvent& e) {
         GetDBQueuer().LogAlarmIsolated(e.RpsId(), nullptr, e.UpdateLatest, e.Record(), e.Time);
     }},
    {.Code = 508,
     .Store = [](const TEvent& e) {
         GetDBQueuer().LogAlarmReconnected(e.RpsId(), nullptr, e.UpdateLatest, e.Record(), e.Time);
     }},
    {.Code = 509,
     .Store = [](const TEvent& e) { LogRectifierAlarm(e, e.Entry.GetData16(2), e.Entry.GetData16(6)); }},
    {.Code = 510, .Store = [](const TEvent& e) { LogProcess(e, "Manual Equalise"); }},
    {.Code = 511, .Store = [](const TEvent& e) { LogProcess(e, "Fast Charge"); }},
    {.Code = 512, .Store = [](const TEvent& e) { LogProcess(e, "Periodic Equalise"); }},
    {.Code = 513, .Store = [](const TEvent& e) { LogProcess(e, "Low Voltage Disconnect"); }},
    {.Code = 514, .Store = [](const TEvent& e) { LogProcess(e, "Battery Test"); }},
    {.Code = 515, .Store = [](const TEvent& e) { LogProcess(e, "Discharge Table Test"); }},
    {.Code = 516, .Store = LogRectifierAction},
    {.Code = 517,
     .Store = [](const TEvent& e) {
         // The record's data is not read here: one row stands for all rectifiers.
         LogControlFunction(e, kRestart, TranslateText(QStringLiteral("Restart all Rectifers")));
     }},
    {.Code = 518, .Store = LogClockChange},
    {.Code = 519, .Store = LogDigitalOutput},
    {.Code = 520, .Store = LogAnalogueOutput},
};

// "%d days " or "1 day ", and so on; nothing for 0.
QString ShiftPart(qint64 count, const char* one, const char* many)
{
    if (count == 0)
        return {};
    if (count == 1)
        return TranslateText(QString::fromLatin1(one));
    return TranslateFormat(QString::fromLatin1(many), {count});
}

qint64 SecondOfDay(TDateTime value)
{
    // The fraction of the day is rounded to a whole second. The remainder wraps a fraction that
    // rounds up to 86400, such as 0.999999, back to second 0.
    return std::llround((value - std::trunc(value)) * 86400.0) % 86400;
}

}  // namespace

QString FyrnaClockChangeItem(TDateTime oldTime, TDateTime newTime)
{
    // Whole seconds of the shift, so that a fraction's rounding never shows 59.999 seconds.
    const qint64 seconds = std::llround(std::fabs(newTime - oldTime) * 86400.0);
    // Each unit takes what the larger ones leave. A shift of 93784 seconds gives 1 day, 26 % 24 =
    // 2 hours, 1563 % 60 = 3 mins and 4 secs. The unit texts end in a space, so parts that are 0
    // drop out without a gap. Equal times leave just "forward".
    const QString shift = ShiftPart(seconds / 86400, "1 day ", "%d days ") + ShiftPart(seconds / 3600 % 24, "1 hour ", "%d hours ")
                          + ShiftPart(seconds / 60 % 60, "1 min ", "%d mins ") + ShiftPart(seconds % 60, "1 sec ", "%d secs ")
                          + TranslateText(newTime >= oldTime ? QStringLiteral("forward") : QStringLiteral("back"));
    // The whole part of a TDateTime is its day, so equal whole parts mean that the clock moved
    // within one day.
    if (std::trunc(oldTime) == std::trunc(newTime))
        return TranslateFormat(QStringLiteral("Fyrna time adjusted %s"), {shift});
    // The day differs here. A move from 23:59:50 to 00:00:10 is only 20 seconds but changes both
    // date and time of day; a move of exactly one day keeps the time of day and falls through to
    // the date wording.
    if (SecondOfDay(oldTime) != SecondOfDay(newTime))
        return TranslateFormat(QStringLiteral("Fyrna date or time adjusted %s"), {shift});
    return TranslateFormat(QStringLiteral("Fyrna date adjusted %s"), {shift});
}

std::unique_ptr<TFyrnaLogEntry> TFyrnaEventLogSpecificFunctions::CreateLogEntry(int recordNumber)
{
    // The real-time interface must be loaded before this call, because its pointer is dereferenced
    // here.
    return std::make_unique<TFyrnaEventLogEntry>(*Device.GetRealTimeMibSpec(), recordNumber);
}

int TFyrnaEventLogSpecificFunctions::GetMissingIndexes(int first, int last, TDBQIErrorEvent onError,
                                                       TDBQIDataEvent onData)
{
    // The queuer takes the last index after the callbacks, unlike this method. Its return value is
    // passed back unchanged.
    return GetDBQueuer().GetMissingEventLogIndexes(Device.RpsId, first, std::move(onError), std::move(onData), last);
}

int TFyrnaEventLogSpecificFunctions::FindIndexesByTimeStamps(TDateTime timeStamp, TDBQIErrorEvent onError,
                                                             TDBQIDataEvent onData)
{
    return GetDBQueuer().FindEventLogIndexesByTimeStamps(Device.RpsId, std::move(onError), std::move(onData), timeStamp);
}

void TFyrnaEventLogSpecificFunctions::StoreRecord(const TFyrnaLogEntry& entry, bool updateLatest)
{
    // The cast is unchecked: the entry must be of the type CreateLogEntry makes.
    const auto& record = static_cast<const TFyrnaEventLogEntry&>(entry);
    const int code = record.GetEventCode();
    for (const TEventRow& row : kEventRows) {
        if (row.Code == code) {
            row.Store(TEvent{.Device = Device, .Entry = record, .UpdateLatest = updateLatest, .Time = record.GetTimeStamp()});
            return;
        }
    }
}

void TFyrnaEventLogSpecificFunctions::BeginBatch()
{
    // StoreRecord opens no update itself, so the caller has to put this before the batch and
    // EndBatch after it.
    AlarmsBeginEventLogUpdate();
}

void TFyrnaEventLogSpecificFunctions::EndBatch()
{
    AlarmsEndEventLogUpdate();
}

void TFyrnaEventLogSpecificFunctions::SetLatestNumber(int number, bool queued)
{
    GetDBQueuer().SetLatestEventLogNumber(Device.RpsId, number, queued);
}

int TFyrnaEventLogSpecificFunctions::GetLatestNumber()
{
    // -1 tells the caller that the database is not ready, and the queuer is not asked for the
    // number.
    if (!GetDBQueuer().IsDatabaseReady())
        return -1;
    return GetDBQueuer().GetLatestEventLogNumber(Device.RpsId);
}

int TFyrnaEventLogSpecificFunctions::ReadLatestNumber(std::function<void(int number)> onNumber,
                                                      std::function<void()> onFailed)
{
    // The number arrives through onNumber, not as the return value, which is whatever the queuer
    // returns for the request.
    return GetDBQueuer().ReadLatestEventLogNumber(Device.RpsId, std::move(onNumber), std::move(onFailed));
}

}  // namespace ovd
