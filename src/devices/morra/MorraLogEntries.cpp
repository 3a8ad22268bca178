/*
 * Builds the table cells of one log record and converts what was read into them for a database
 * row. A constructor creates its cells through Make, which keeps ownership in FObjects and gives
 * back plain pointers. AddMibObjects puts the cells in a list, and once they hold values the
 * getters and Fill convert them, with a fixed fallback for a cell that was not read. The kind
 * table supplies the name prefix and the traits that tell the logs apart.
 */
#include "devices/morra/MorraLogEntries.h"

#include "devices/framework/MorraLogEntry.h"
#include "devices/morra/MorraClock.h"
#include "devices/morra/MorraParts.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibSpec.h"

#include <algorithm>

namespace ovd {
namespace {

// Looked up by position, so the rows must keep the order of TMorraLogType. The flags are
// Discharge, ReadWholeLogWhenNew and HistoricSearch; each row sets just one of the last two.
const TMorraLogKind kKinds[] = {
    {ltOVD2Logged, "Event log", "rel-", false, false, true},
    {ltWeeklyFloat, "Weekly Float Log string %d", "rlwflg-", false, false, true},
    {ltYearlyFloat, "Yearly Float Log string %d", "rlyflg-", false, true, false},
    {ltFullDischarge, "Full Discharge string %d", "rfdlg-", true, true, false},
    {ltPartialDischargeA, "Partial A Discharge string %d", "rpdalg-", true, true, false},
    {ltPartialDischargeB, "Partial B Discharge string %d", "rpdblg-", true, true, false},
};

}  // namespace

const TMorraLogKind& MorraLogKind(TMorraLogType type)
{
    return kKinds[static_cast<size_t>(type)];
}

QString MorraBlocVoltageName(const QString& prefix, int bloc)
{
    // Padded to two digits: prefix "rlwflg-" and bloc 7 give "rlwflg-Bloc-Voltage-07".
    return prefix + QStringLiteral("Bloc-Voltage-%1").arg(bloc, 2, 10, QLatin1Char('0'));
}

TMorraLogEntry::~TMorraLogEntry() = default;

TMibObject* TMorraLogEntry::Make(const QString& name, const QList<int>& indexes)
{
    // The vector may move its unique_ptrs as it grows, but not the objects, so pointers given out
    // earlier stay valid.
    FObjects.push_back(Morra.MibSpec->CreateRecordCell(name, indexes));
    return FObjects.back().get();
}

TDateTime TMorraLogEntry::GetTimeStamp() const
{
    // 0 means not read. Without a clock part the cell's own date and time is returned unconverted.
    if (!TimeStamp || !TimeStamp->GetValueIsSet())
        return 0;
    return Morra.ClockPart() ? Morra.ClockPart()->GetTimeStamp(*TimeStamp) : TimeStamp->GetDateTimeValue();
}

std::optional<QByteArray> TMorraLogEntry::GetRawTimeStamp() const
{
    if (!TimeStamp || !TimeStamp->GetValueIsSet())
        return std::nullopt;
    return TimeStamp->GetRawValue();
}

void TMorraLogEntry::AddMibObjects(TMibObjectList& list) const
{
    for (const auto& obj : FObjects)
        list.Add(obj.get(), true);
}

TMorraEventlogEntry::TMorraEventlogEntry(TMorraParts& morra, int recordNumber) : TMorraLogEntry(morra, recordNumber)
{
    TimeStamp = Make(QStringLiteral("rel-Time-Stamp"), {recordNumber});
    Description = Make(QStringLiteral("rel-Event-Description-BLOB"), {recordNumber});
}

QByteArray TMorraEventlogEntry::GetDescription() const
{
    return Description->GetValueIsSet() ? Description->GetRawValue().value_or(QByteArray()) : QByteArray();
}

// The clamp keeps BlocCount within the 25 slots of a row's BlocVoltages, which Fill indexes
// without a check.
TMorraAnalogLogEntry::TMorraAnalogLogEntry(TMorraParts& morra, const TMorraLogKind& kind, int string, int recordNumber,
                                           int dischargeLogNumber)
    : TMorraLogEntry(morra, recordNumber),
      StringNumber(string),
      BlocCount(std::clamp(morra.GetBlocsPerString(), 0, kMorraBlocsPerString)),
      DischargeLogNumber(dischargeLogNumber)
{
    const QString prefix = QLatin1String(kind.EntryPrefix);
    const QList<int> cell{string, recordNumber};
    TimeStamp = Make(prefix + QStringLiteral("Time-Stamp"), cell);
    Current = Make(prefix + QStringLiteral("Current"), cell);
    StringTemperature = Make(prefix + QStringLiteral("String-Temperature"), cell);
    AmbientTemperature = Make(prefix + QStringLiteral("Ambient-Temperature"), cell);
    for (int b = 1; b <= BlocCount; ++b)
        BlocVoltages.push_back(Make(MorraBlocVoltageName(prefix, b), cell));
    if (kind.Discharge)
        AmpHoursDischarged = Make(prefix + QStringLiteral("Amp-Hours-Discharged"), cell);
}

void TMorraAnalogLogEntry::Fill(TAnalogLogEntry& row) const
{
    auto real = [](const TMibObject* obj) { return obj->GetValueIsSet() ? obj->GetRealValue() : 0.0f; };
    row.RecordNumber = RecordNumber;
    row.StringNumber = StringNumber;
    row.TimeStamp = GetTimeStamp();
    row.Current = real(Current);
    row.StringTemperature = real(StringTemperature);
    row.AmbientTemperature = real(AmbientTemperature);
    row.BlocVoltages.fill(kMorraMissingValue);
    // A bloc that is counted but was not read gets its own mark, while slots past BlocCount keep
    // the -1: with 24 blocs, index 24 stays -1.
    for (size_t b = 0; b < BlocVoltages.size(); ++b)
        row.BlocVoltages[b] = BlocVoltages[b]->GetValueIsSet() ? BlocVoltages[b]->GetIntegerValue() : kMorraInvalidBlocVoltage;
    // The type of the row decides, not the kind of log. DischargeNumber is the one given at
    // construction, not read from a cell.
    if (auto* discharge = dynamic_cast<TDischargeLogEntry*>(&row)) {
        discharge->DischargeNumber = DischargeLogNumber;
        discharge->AmpHoursDischarged = AmpHoursDischarged && AmpHoursDischarged->GetValueIsSet()
                                            ? AmpHoursDischarged->GetCardinalValue()
                                            : 0;
    }
}

}  // namespace ovd
