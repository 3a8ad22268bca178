/*
 * Turns devices into list rows and keeps those rows in step with them. A row registers itself as
 * an observer of its device; the device's messages arrive in RpsMessage, which updates what the
 * row caches and has the query re-sort the listed row, or remove the row once the device is
 * destroyed. Text, integer and sort value are looked up by the same column numbers, so a new
 * column may need a case in several switches. Alarm counts are cached in the row, while the other
 * fields are read from the device when asked for.
 */
#include "views/RpsQuery.h"

#include "alarms/RpsAlarmList.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "views/FilterObject.h"

#include <cmath>

namespace ovd {
namespace {

constexpr int kRpsQueryKind = 12;
constexpr int kLocationColumn = 26;
constexpr int kRpsIdColumn = 38;

}  // namespace

QString FormatDataAge(double days)
{
    if (days == -1)
        return {};
    constexpr long long kSecondsPerDay = 86400;
    const long long seconds = std::llround(days * kSecondsPerDay);
    return Format(QStringLiteral("%d:%.2d:%.2d:%.2d"),
                  {static_cast<int>(seconds / kSecondsPerDay), static_cast<int>(seconds % kSecondsPerDay / 3600),
                   static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60)});
}

// ---- TRpsRec ----

TRpsRec::TRpsRec(TRps* device, TRpsQuery& query) : FQuery(query)
{
    // The device must be set before the counting, which reads the alarm list through FDevice.
    Observe(device);
    UpdateAlarmCounts();
}

TRpsRec::~TRpsRec()
{
    Observe(nullptr);
}

// Leaves the old device before joining the new one, so the row is registered with one device at a
// time. Null just leaves, as the destructor needs.
void TRpsRec::Observe(TRps* device)
{
    if (FDevice)
        FDevice->RemoveObserver(this);
    FDevice = device;
    if (FDevice)
        FDevice->AddObserver(this);
}

void TRpsRec::UpdateAlarmCounts()
{
    const TRpsAlarmList* alarms = FDevice ? FDevice->GetRpsAlarmList() : nullptr;
    // The acknowledged count comes first because the other is derived from it: 5 alarms with 2
    // acknowledged leave 3. Without a device or an alarm list both are 0.
    AcknowledgedCount = alarms ? alarms->CountAcknowledged() : 0;
    UnacknowledgedCount = alarms ? alarms->GetCount() - AcknowledgedCount : 0;
}

QString TRpsRec::GetFieldText(int column) const
{
    if (!FDevice)
        return {};
    // May be null: the link and address columns are then empty, and the integer behind the model
    // and protocol columns is 0.
    const TCommsSettings* comms = FDevice->CommsSettings.get();
    switch (column) {
    case 26:
        return TranslateText(FDevice->Location.trimmed());
    case 28:
        // The code comes from GetFieldInteger, as in columns 33 and 34, so the text and the
        // integer of a cell cannot disagree.
        return TranslateText(LookupRawName(TLookupTable::ModelTypes, GetFieldInteger(column)));
    case 29:
        return TranslateText(FDevice->Name.trimmed());
    case 30:
        return TranslateText(FDevice->StatusText);
    case 31:
        return QString::number(AcknowledgedCount);
    case 32:
        return QString::number(UnacknowledgedCount);
    case 33:
        return TranslateText(LookupRawName(TLookupTable::Booleans, GetFieldInteger(column)));
    case 34:
        return LookupName(TLookupTable::Protocols, GetFieldInteger(column));
    case 35:
        return comms ? TranslateText(comms->GetLinkDescription()) : QString();
    case 36: {
        QString address;
        if (comms)
            comms->GetAddressDescription(address);
        return address;
    }
    case 38:
        return QString::number(FDevice->RpsId);
    case 42:
        return FDevice->NoteSummary;
    case 45:
        return FormatDataAge(FDevice->GetAlarmDataAge());
    case 46:
        return FormatDataAge(FDevice->GetRealTimeDataAge());
    default:
        return {};
    }
}

int TRpsRec::GetFieldInteger(int column) const
{
    if (!FDevice)
        return 0;
    const TCommsSettings* comms = FDevice->CommsSettings.get();
    switch (column) {
    case 28:
        return comms ? static_cast<int>(comms->GetMonitorType()) : 0;
    case 31:
        return AcknowledgedCount;
    case 32:
        return UnacknowledgedCount;
    case 33:
        return FDevice->CommsEnabled ? 1 : 0;
    case 34:
        return comms ? static_cast<int>(comms->GetProtocol()) : 0;
    default:
        return 0;
    }
}

// Model and protocol sort by their rank in the lookup table, not by their raw code. Columns
// without a case give 0 and so compare equal here.
int TRpsRec::GetSortOrdinal(int column) const
{
    switch (column) {
    case 28:
        return LookupRank(TLookupTable::ModelTypes, GetFieldInteger(column));
    case 34:
        return LookupRank(TLookupTable::Protocols, GetFieldInteger(column));
    case 31:
    case 32:
    case 33:
        return GetFieldInteger(column);
    case 38:
        return FDevice ? FDevice->RpsId : 0;
    default:
        return 0;
    }
}

int TRpsRec::GetNoteKey() const
{
    return FDevice ? FDevice->RpsId : -1;
}

std::unique_ptr<TDataRecord> TRpsRec::Clone() const
{
    // The copy observes the device in its own right, so it too gets the device's messages. The
    // counts are then taken from this row, replacing those the constructor has just made.
    auto copy = std::make_unique<TRpsRec>(FDevice, FQuery);
    copy->Assign(*this);
    copy->AcknowledgedCount = AcknowledgedCount;
    copy->UnacknowledgedCount = UnacknowledgedCount;
    return copy;
}

void TRpsRec::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_CHANGED:
    case WM_RPS_STATUS_CHANGED:
    case WM_RPS_PROPERTIES_CHANGED:
        FQuery.RecordChanged(*FDevice);
        break;
    case WM_RPS_ALARMS_CHANGED:
        // The counts are renewed before the re-sort, since columns 31 and 32 sort by them.
        UpdateAlarmCounts();
        FQuery.RecordChanged(*FDevice);
        break;
    case WM_RPS_REPLACED:
        // LParam_ carries the replacement device. It may be null, in which case the row stays
        // without a device and there is nothing to re-sort.
        Observe(reinterpret_cast<TRps*>(message.LParam_));
        if (FDevice)
            FQuery.RecordChanged(*FDevice);
        break;
    case WM_RPS_DESTROYED:
        // The device no longer lists its observers: nothing to take back. The row is freed here
        // and not touched again.
        FDevice = nullptr;
        FQuery.RemoveRecord(*this);
        break;
    default:
        break;
    }
}

// ---- TRpsQuery ----

TRpsQuery::TRpsQuery(HWND form) : TInMemoryQuery(form)
{
    Title = TranslateText(QStringLiteral("RPS List"));
    QueryKind = kRpsQueryKind;
    DefaultSortColumn = kLocationColumn;
    SetDefaultSort();
}

void TRpsQuery::BuildSortFields()
{
    // The base's keys must stand first: the device id appended after them decides only between
    // rows they leave equal.
    TDataQuery::BuildSortFields();
    SortFields.push_back({kRpsIdColumn, false, skInteger});
}

void TRpsQuery::AddRps(TRps& device)
{
    AddRow(std::make_unique<TRpsRec>(&device, *this));
}

// Re-sorts the first listed row of the device and stops, so a device is expected to be added once.
// Index values run over slots, some of which may be empty, hence the Holds test before At.
void TRpsQuery::RecordChanged(const TRps& device)
{
    const TObjectRowStore& rows = Objects();
    for (std::uint32_t index = 0; index < rows.End(); ++index)
        if (rows.Holds(index) && static_cast<TRpsRec*>(rows.At(index))->Device() == &device) {
            Resort(index);
            return;
        }
}

// The row is told apart by address: one that is not in the store is looked for among the selected
// copies. Either way it is owned there, so the reference must not be used after the removal.
void TRpsQuery::RemoveRecord(TRpsRec& row)
{
    const auto owns = [&row](const auto& r) { return r.get() == &row; };
    if (const std::uint32_t index = Objects().IndexOf(&row); index != TObjectRowStore::kNoRow)
        RemoveRow(index);
    else
        std::erase_if(SelectedRecords, owns);
    Refresh();
}

}  // namespace ovd
