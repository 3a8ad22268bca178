#include "views/AlarmQuery.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/Translations.h"
#include "core/VexUtils.h"

#include "views/FilterObject.h"

#include <QItemSelectionModel>
#include <algorithm>

namespace ovd {
namespace {

constexpr int kAlarmQueryKind = 11;

QString TrueFalse(bool value)
{
    return TranslateText(value ? QStringLiteral("True") : QStringLiteral("False"));
}

}  // namespace

bool AlarmShownAcknowledged(const TAlarm& alarm)
{
    const int image = alarm.GetStateImageIndex();
    return image >= 1 && image <= 3;
}

// ---- TAlarmRec ----

TAlarmRec::TAlarmRec(const TAlarm& alarm) : FHandle(alarm.EventAlarmHandle()) {}

TAlarm* TAlarmRec::Alarm() const
{
    return dynamic_cast<TAlarm*>(GetGlobalAlarmList().FindListedAlarm(FHandle));
}

QString TAlarmRec::GetFieldText(int column) const
{
    const TAlarm* alarm = Alarm();
    if (!alarm)
        return {};
    const TFormatSettings& settings = GetFormatSettings();
    switch (column) {
    case 1:
        return DateTimeToQDateTime(alarm->ActivationTime()).toString(settings.ShortDateFormat);
    case 2:
        return DateTimeToQDateTime(alarm->ActivationTime()).toString(settings.LongTimeFormat);
    case 5:
        return TranslateText(alarm->GetRpsName().trimmed());
    case 10:
        return TranslateText(alarm->GetSeverityName());
    case 15:
        return TranslateText(alarm->GetDescription().trimmed());
    case 26:
        return TranslateText(alarm->GetLocation().trimmed());
    case 27:
        return TranslateText(alarm->GetAlarmTypeName());
    case 37:
        return TrueFalse(AlarmShownAcknowledged(*alarm));
    case 42:
        return alarm->Note();
    case 44:
        return TrueFalse(alarm->IsActive());
    default:
        return {};
    }
}

int TAlarmRec::GetFieldInteger(int column) const
{
    const TAlarm* alarm = Alarm();
    if (!alarm)
        return 0;
    switch (column) {
    case 5:
        return alarm->GetRpsId();
    case 10:
        return alarm->GetPriorityId();
    case 27:
        return alarm->GetAlarmType();
    case 37:
        return AlarmShownAcknowledged(*alarm) ? 1 : 0;
    case 44:
        return alarm->IsActive() ? 1 : 0;
    default:
        return 0;
    }
}

int TAlarmRec::GetSortOrdinal(int column) const
{
    switch (column) {
    case 10:
        return LookupRank(TLookupTable::Priorities, GetFieldInteger(column));
    case 27:
        return LookupRank(TLookupTable::AlarmKinds, GetFieldInteger(column));
    default:
        return GetFieldInteger(column);
    }
}

double TAlarmRec::GetFieldFloat(int column) const
{
    (void)column;
    const TAlarm* alarm = Alarm();
    return alarm ? alarm->ActivationTime() : 0;
}

int TAlarmRec::GetImageIndex(int column) const
{
    const TAlarm* alarm = Alarm();
    if (column != 1 || !alarm)
        return -1;
    int image = kMinorAlarmImage;
    if (alarm->IsCritical())
        image = kCriticalAlarmImage;
    else if (alarm->IsMajor() || alarm->IsUrgent())
        image = kMajorAlarmImage;
    return alarm->IsActive() ? image : image + kInactiveAlarmImageOffset;
}

int TAlarmRec::GetNoteKey() const
{
    const TAlarm* alarm = Alarm();
    return alarm ? alarm->NoteId() : -1;
}

std::unique_ptr<TDataRecord> TAlarmRec::Clone() const
{
    std::unique_ptr<TAlarmRec> copy(new TAlarmRec);
    copy->Assign(*this);
    copy->FHandle = FHandle;
    return copy;
}

// ---- TAlarmQuery ----

TAlarmQuery::TAlarmQuery(HWND form) : TInMemoryQuery(form)
{
    Title = TranslateText(QStringLiteral("Alarm List"));
    QueryKind = kAlarmQueryKind;
    SetDefaultSort();
    // A list filed anew within a batch (sorted, filtered) may hold the batch's new rows already.
    QObject::connect(&Model(), &QAbstractItemModel::modelReset, [this] { FAdded.clear(); });
}

int TAlarmQuery::GetItemStateImage(int row) const
{
    if (row < 0 || row >= VisibleRecords.size())
        return -1;
    const TAlarm* alarm = static_cast<const TAlarmRec*>(VisibleRecords[row])->Alarm();
    return alarm && alarm->Acknowledged() ? kAlarmAcknowledgedImage : kAlarmUnacknowledgedImage;
}

void TAlarmQuery::AddAlarm(const TAlarm& alarm)
{
    AllRecords.push_back(std::make_unique<TAlarmRec>(alarm));
    auto* row = static_cast<TAlarmRec*>(AllRecords.back().get());
    FRows[row->Handle()] = row;
    if (FInBatch) {
        // Not in the list until the batch ends: no need to look for it there.
        FAdded.insert(row);
        Hold(*row);
    }
    else if (Conditions->IsAccepted(*row, *this))
        InsertSorted(row);
}

TAlarmRec* TAlarmQuery::FindAlarm(const TAlarm& alarm) const
{
    const auto it = FRows.find(alarm.EventAlarmHandle());
    return it == FRows.end() ? nullptr : it->second;
}

void TAlarmQuery::RemoveAlarm(const TAlarm& alarm)
{
    TAlarmRec* row = FindAlarm(alarm);
    if (!row)
        return;
    FRows.erase(row->Handle());
    const auto it = std::find_if(AllRecords.begin(), AllRecords.end(), [row](const auto& r) { return r.get() == row; });
    std::unique_ptr<TDataRecord> owned = std::move(*it);
    AllRecords.erase(it);
    if (FInBatch) {
        Hold(*row);
        FGone.push_back(std::move(owned));
        return;
    }
    VisibleRecords.removeOne(row);
}

void TAlarmQuery::UpdateAlarm(const TAlarm& alarm)
{
    TAlarmRec* row = FindAlarm(alarm);
    if (!row)
        return;
    if (FInBatch) {
        const qsizetype at = FHeldSet.contains(row) ? -1 : VisibleRecords.indexOf(row);
        if (at >= 0 && StaysInPlace(at))
            Model().UpdateItem(static_cast<int>(at));
        else
            Hold(*row);
        return;
    }
    const qsizetype before = VisibleRecords.indexOf(row);
    VisibleRecords.removeOne(row);
    if (Conditions->IsAccepted(*row, *this))
        InsertSorted(row);
    const qsizetype after = VisibleRecords.indexOf(row);
    if (before >= 0 && before == after)
        Model().UpdateItem(static_cast<int>(after));
    else
        Model().SetItemCount(static_cast<int>(VisibleRecords.size()));
}

void TAlarmQuery::Hold(TAlarmRec& row)
{
    if (FHeldSet.insert(&row).second)
        FHeld.push_back(&row);
}

bool TAlarmQuery::StaysInPlace(qsizetype at) const
{
    const TDataRecord& row = *VisibleRecords[at];
    if (!Conditions->IsAccepted(row, *this))
        return false;
    if (at > 0) {
        const TDataRecord* before = VisibleRecords[at - 1];
        if (FHeldSet.contains(before) || IsBefore(row, *before))
            return false;
    }
    if (at + 1 < VisibleRecords.size()) {
        const TDataRecord* after = VisibleRecords[at + 1];
        if (FHeldSet.contains(after) || IsAfter(row, *after))
            return false;
    }
    return true;
}

void TAlarmQuery::EndBatch()
{
    FInBatch = false;
    if (FHeld.empty())
        return;
    const std::vector<TAlarmRec*> held = std::exchange(FHeld, {});
    const std::unordered_set<const TDataRecord*> added = std::exchange(FAdded, {});
    FHeldSet.clear();
    // Freed on return, once the list has let go of them.
    const std::vector<std::unique_ptr<TDataRecord>> gone = std::exchange(FGone, {});
    // Row by row only over a list that shows what it holds.
    if (held.size() > kMaxRowsToldOneByOne || !ColumnsCreated || Model().ItemCount() != VisibleRecords.size())
        ApplyFilterAndSort();
    else
        RefileHeldRows(held, added);
}

void TAlarmQuery::RefileHeldRows(const std::vector<TAlarmRec*>& held, const std::unordered_set<const TDataRecord*>& added)
{
    QItemSelectionModel* selection = SelectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    const TDataRecord* currentRow = nullptr;
    std::unordered_set<const TDataRecord*> selected;
    std::vector<int> places;
    for (const TAlarmRec* row : held) {
        if (added.contains(row))
            continue;
        const int at = static_cast<int>(VisibleRecords.indexOf(row));
        if (at < 0)
            continue;
        places.push_back(at);
        if (selection && selection->isRowSelected(at))
            selected.insert(row);
        if (current.isValid() && current.row() == at)
            currentRow = row;
    }
    std::sort(places.begin(), places.end());
    // Runs of neighbouring rows at once, from the end so that the earlier places hold.
    for (std::size_t end = places.size(); end > 0;) {
        std::size_t first = end - 1;
        while (first > 0 && places[first - 1] + 1 == places[first])
            --first;
        const int from = places[first];
        const int to = places[end - 1];
        Model().RemoveItems(from, to, [&] { VisibleRecords.remove(from, to - from + 1); });
        end = first;
    }

    const auto before = [this](const TDataRecord* a, const TDataRecord* b) { return IsBefore(*a, *b); };
    std::vector<TDataRecord*> back;
    for (TAlarmRec* row : held)
        if (const auto it = FRows.find(row->Handle()); it != FRows.end() && it->second == row && Conditions->IsAccepted(*row, *this))
            back.push_back(row);
    std::stable_sort(back.begin(), back.end(), before);
    for (TDataRecord* row : back) {
        // A new alarm mostly sorts last.
        const bool last = VisibleRecords.isEmpty() || !before(row, VisibleRecords.last());
        const int at = last ? static_cast<int>(VisibleRecords.size())
                            : static_cast<int>(std::upper_bound(VisibleRecords.begin(), VisibleRecords.end(), row, before) - VisibleRecords.begin());
        Model().InsertItems(at, at, [&] { VisibleRecords.insert(at, row); });
        if (!selection)
            continue;
        const QModelIndex index = Model().index(at, 0);
        if (selected.contains(row))
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (row == currentRow)
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

void TAlarmQuery::ClearRecords()
{
    TInMemoryQuery::ClearRecords();
    FRows.clear();
    FInBatch = false;
    FHeld.clear();
    FHeldSet.clear();
    FAdded.clear();
    FGone.clear();
}

}  // namespace ovd
