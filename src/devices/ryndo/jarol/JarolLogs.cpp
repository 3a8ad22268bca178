/*
 * Turns uploaded event records into database rows and writes the local data log. For an upload,
 * FirstRecord chooses where to start from the index objects and the last record already taken,
 * Columns names the cells to fetch, and ProcessEntry converts one record at a time. Record times
 * are seconds since power-on, so they are right only for records of the current run, which
 * FirstRecord ensures.
 */
#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "devices/ryndo/common/RyndoAlarmState.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "mib/MibObject.h"

#include <algorithm>

namespace ovd {

TJarolEventlog::TJarolEventlog(TJarol& rps) : TRyndoEventlog(rps, QStringLiteral("JarolEventlog"), sfUpload), Jarol(rps)
{
}

TRyndoLogUpload::TIndexNames TJarolEventlog::IndexNames() const
{
    // Order matters: earliest, latest, then last restart.
    return {QStringLiteral("rEventLogInformation-Earliest-Event-Log-Number"),
            QStringLiteral("rEventLogInformation-Latest-Event-Log-Number"),
            QStringLiteral("rEventLogInformation-Last-Restart-Event-Log-Number")};
}

QStringList TJarolEventlog::Columns() const
{
    // ProcessEntry reads these by position: cell 0 is the time, 1 the type and 2 the data.
    return {QStringLiteral("rEventLogTable-Event-Log-Time"), QStringLiteral("rEventLogTable-Event-Log-Type"),
            QStringLiteral("rEventLogTable-Event-Log-Data")};
}

std::int64_t TJarolEventlog::FirstRecord() const
{
    // Records before the device's last restart count their seconds from an earlier start.
    const std::int64_t first = std::max({Earliest(), LastRestart(), FLastRecord + 1});
    // With earliest 10, last restart 40, last taken 55 and latest 60, the start is 56. Once 60 has
    // been taken the start would be 61, past the latest, and -1 reports that nothing is new.
    return first <= Latest() ? first : -1;
}

void TJarolEventlog::ProcessEntry(const TRyndoLogEntry& entry)
{
    TDBQueuer& db = GetDBQueuer();
    const int rpsId = Rps.RpsId;
    const int number = static_cast<int>(entry.Number);
    // A device powered on at 08:00:00 and a cell of 90 give 08:01:30.
    const TDateTime time = SecondsAfter(Jarol.System ? Jarol.System->GetPowerOnTime() : 0, entry.Cell(0));
    const int type = entry.Cell(1)->GetIntegerValue();
    const int data = entry.Cell(2)->GetIntegerValue();
    switch (type) {
    case 0:
    case 1: {
        // The data cell is an alarm code here, whereas for types 5 and 6 it is a rectifier number.
        TRyndoAlarmState* state = Jarol.AlarmElement ? Jarol.AlarmElement->FindStateForCode(data) : nullptr;
        // Only states of an alarm severity (critical, major, minor) make rows.
        if (!state || state->GetSeverity() >= 5)
            return;
        // Record type 0 is logged as 1 and type 1 as 2; everything else in the row comes from the
        // state found.
        db.LogSystemAlarm(rpsId, type == 0 ? 1 : 2, true, number, nullptr, 0, state->GetDescription(),
                          PriorityOfSeverity(state->GetSeverity()), state->GetAlarmId(), time);
        break;
    }
    case 4:
        db.LogMonitorReset(rpsId, nullptr, true, number, time);
        break;
    // Restarts use function 13 and shutdowns 14, for one rectifier or for all; only the text tells
    // these apart.
    case 5:
        db.LogControlFunction(rpsId, 13, true, number, nullptr,
                              TranslateFormat(QStringLiteral("Restart Rectifier %d"), {data}), 0, time);
        break;
    case 6:
        db.LogControlFunction(rpsId, 14, true, number, nullptr,
                              TranslateFormat(QStringLiteral("Shutdown Rectifier %d"), {data}), 0, time);
        break;
    case 7:
        db.LogControlFunction(rpsId, 14, true, number, nullptr, TranslateText(QStringLiteral("Shutdown all Rectifiers")),
                              0, time);
        break;
    case 8:
        db.LogControlFunction(rpsId, 13, true, number, nullptr, TranslateText(QStringLiteral("Restart all Rectifiers")),
                              0, time);
        break;
    case 9:
        db.LogLogsCleared(rpsId, nullptr, number, time);
        break;
    // Other types, such as 2 and 3, leave no row.
    default:
        break;
    }
}

TJarolDatalog::TJarolDatalog(TJarol& rps) : TRyndoLogElement(rps, QStringLiteral("TJarolDatalog"), sfLocal) {}

void TJarolDatalog::LogLocalValues()
{
    if (!FLocalLogging)
        return;
    // The values are positional. The empty sixth entry keeps the ampere-hours seventh and the
    // auxiliary temperature eighth.
    WriteLocalDataLogRow(Rps, {QStringLiteral("rSystemAnalogs-AC-Voltage"), QStringLiteral("rSystemAnalogs-Bus-Voltage"),
                               QStringLiteral("rSystemAnalogs-Load-Current"),
                               QStringLiteral("rSystemAnalogs-Battery-Current"),
                               QStringLiteral("rSystemAnalogs-Battery-Temperature"), {},
                               QStringLiteral("rControlProcess-Amp-Hours-Discharged"),
                               QStringLiteral("rSystemAnalogs-Auxiliary-Temperature")});
}

}  // namespace ovd
