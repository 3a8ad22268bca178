#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "devices/ryndo/common/RyndoAlarmState.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <algorithm>

namespace ovd {

namespace {
// The urgencies of a Gelvo alarm state that make event rows.
constexpr int kGelvoEventUrgent = 41;
constexpr int kGelvoEventNonUrgent = 42;
// The active-state column of an alarm that came on.
constexpr int kGelvoEventActive = 130;
}  // namespace

TGelvoEventlog::TGelvoEventlog(TGelvo& rps) : TRyndoEventlog(rps, QStringLiteral("GelvoEventlog"), sfUpload), Gelvo(rps)
{
}

bool TGelvoEventlog::LogSupported() const
{
    return Gelvo.SupportsEventLog();
}

TRyndoLogUpload::TIndexNames TGelvoEventlog::IndexNames() const
{
    return {QStringLiteral("rlog-Earliest-Event-Log-Number"), QStringLiteral("rlog-Latest-Event-Log-Number"), {}};
}

QStringList TGelvoEventlog::Columns() const
{
    return {QStringLiteral("relt-Event-Time"), QStringLiteral("relt-Event-Id"), QStringLiteral("relt-Event-Active-State")};
}

void TGelvoEventlog::DestroyMibObjects()
{
    TRyndoEventlog::DestroyMibObjects();
    FLastTime = 0;
}

void TGelvoEventlog::LogDatabaseChanged()
{
    TRyndoEventlog::LogDatabaseChanged();
    // A device without rows gives a negative time: none stored.
    FLastTime = std::max(0.0, static_cast<double>(GetDBQueuer().GetLatestEventLogTimeStamp(Rps.RpsId)));
}

int TGelvoEventlog::GetOutstandingCount() const
{
    if (!IsBound())
        return 0;
    const std::int64_t earliest = Earliest();
    const std::int64_t latest = Latest();
    // Nothing stored yet counts as just before the earliest record.
    const std::int64_t last = FLastRecord < 0 ? earliest - 1 : FLastRecord;
    std::int64_t count = latest - last;
    if (count < 0)
        count = latest - earliest;
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, INT32_MAX));
}

bool TGelvoEventlog::CheckLogReset()
{
    const TDateTime start = Gelvo.System ? Gelvo.System->RunUpTime : 0;
    if (FLastTime == 0)
        FLastTime = start;
    const std::int64_t beforeEarliest = Earliest() - 1;
    // Also between the records of a batch: numbers that went back while it was read start the log
    // again as any restart does, or a batch that ends early would leave the old numbers standing
    // for the new log's records.
    if (Latest() < FLastRecord)
        RestartFromEarliest();
    else if (FLastRecord < beforeEarliest)
        FLastRecord = beforeEarliest;
    if (FLastTime >= start)
        return false;
    RestartFromEarliest();
    FLastTime = start;
    return true;
}

TDateTime TGelvoEventlog::GetEntryTime(const TRyndoLogEntry& entry) const
{
    return SecondsAfter(Gelvo.System ? Gelvo.System->RunUpTime : 0, entry.Cell(0));
}

QString TGelvoEventlog::GetEventName(int eventId) const
{
    const auto* ids = Rps.MibSpec ? dynamic_cast<const TMibEnumeratedType*>(Rps.MibSpec->FindMibType(QStringLiteral("Event-Id")))
                                  : nullptr;
    const TEnumValue* value = ids ? ids->FindValue(eventId) : nullptr;
    return value ? value->Name : QString();
}

void TGelvoEventlog::ProcessEntry(const TRyndoLogEntry& entry)
{
    const int id = entry.Cell(1)->GetIntegerValue();
    const int number = static_cast<int>(entry.Number);
    const TDateTime time = GetEntryTime(entry);
    if (id >= 0 && id <= 84) {
        TRyndoAlarmState* state = Gelvo.AlarmElement ? Gelvo.AlarmElement->GetStateForEventCode(id) : nullptr;
        const int urgency = state && state->SeverityObject && state->SeverityObject->GetValueIsSet()
                                ? state->SeverityObject->GetIntegerValue()
                                : 0;
        if (urgency != kGelvoEventUrgent && urgency != kGelvoEventNonUrgent)
            return;
        const int group = GroupInPontal(state->GetGroup());
        const bool active = entry.Cell(2)->GetIntegerValue() == kGelvoEventActive;
        GetDBQueuer().LogSystemAlarmByUrgency(RowRpsId(group), active ? 1 : 2, true, number, nullptr, group,
                                              state->GetDescription(), urgency == kGelvoEventUrgent,
                                              state->GetAlarmId(), time, MemberRpsId(group));
    } else if (id >= 85 && id <= 116) {
        // An id the interface does not name has no text to log: it is skipped.
        const QString name = GetEventName(id);
        if (!name.isEmpty())
            GetDBQueuer().LogRCPCommand(Rps.RpsId, TranslateText(name), number, time);
    } else if (id == 126) {
        GetDBQueuer().LogDatabaseUpdated(Rps.RpsId, number, time);
    }
}

TGelvoDatalog::TGelvoDatalog(TGelvo& rps) : TRyndoLogElement(rps, QStringLiteral("TGelvoDatalog"), sfLocal), Gelvo(rps)
{
}

void TGelvoDatalog::LogLocalValues()
{
    if (!FLocalLogging)
        return;
    WriteLocalDataLogRow(Rps, {QStringLiteral("rana-AC-Voltage"), QStringLiteral("rana-Bus-Voltage"),
                               QStringLiteral("rana-Load-Current"), QStringLiteral("rana-Battery-Current"),
                               QStringLiteral("rana-Battery-Temperature"), {}, QStringLiteral("rfc-AH-Discharged"),
                               Gelvo.HasAuxTemperature() ? QStringLiteral("rana-Auxiliary-Temperature") : QString()});
}

}  // namespace ovd
