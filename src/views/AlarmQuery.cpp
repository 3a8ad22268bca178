/*
 * Keeps the rows of the alarm list in step with the alarms that are added, changed and removed.
 * The row store holds the records, FRows maps an alarm's handle to its store index, and
 * VisibleRows lists the indexes that pass the filter, in sorted order. Outside a batch a change is
 * filed at once. Within one, affected indexes are held, and EndBatch either sorts everything again
 * or takes just those rows out and puts them back with their selection.
 */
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

// Kind 11 is the alarm list in the column catalogue, whose layout holds the column ids that
// GetFieldText answers.
constexpr int kAlarmQueryKind = 11;

QString TrueFalse(bool value)
{
    return TranslateText(value ? QStringLiteral("True") : QStringLiteral("False"));
}

}  // namespace

bool AlarmShownAcknowledged(const TAlarm& alarm)
{
    // State images 1 to 3 count as acknowledged; 0 and anything from 4 up don't.
    const int image = alarm.GetStateImageIndex();
    return image >= 1 && image <= 3;
}

// ---- TAlarmRec ----

TAlarmRec::TAlarmRec(const TAlarm& alarm) : FHandle(alarm.EventAlarmHandle()) {}

TAlarm* TAlarmRec::Alarm() const
{
    // Looked up anew on each call; the cast also gives null for a listed object of another type,
    // so callers test one pointer for both cases.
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
    // Priority and type sort by the place of their displayed name, not by their stored value. With
    // the ranks built from untranslated names, Urgent is value 3 and Minor 4, yet Minor ranks 2
    // and Urgent 5.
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
    // Only the date and time columns of this view sort as floats, and both take the full
    // activation time, so the column makes no difference.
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
    // An inactive major alarm, for example, gets 24 + 3 = 27.
    return alarm->IsActive() ? image : image + kInactiveAlarmImageOffset;
}

int TAlarmRec::GetNoteKey() const
{
    const TAlarm* alarm = Alarm();
    return alarm ? alarm->NoteId() : -1;
}

std::unique_ptr<TDataRecord> TAlarmRec::Clone() const
{
    // make_unique can't reach the private constructor. The handle isn't part of the base record,
    // so it is copied separately after Assign.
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
    if (row < 0 || row >= VisibleCount())
        return -1;
    const TAlarm* alarm = RowAt(VisibleRows[static_cast<std::size_t>(row)]).Alarm();
    return alarm && alarm->Acknowledged() ? kAlarmAcknowledgedImage : kAlarmUnacknowledgedImage;
}

void TAlarmQuery::AddAlarm(const TAlarm& alarm)
{
    auto row = std::make_unique<TAlarmRec>(alarm);
    const std::uint64_t handle = row->Handle();
    // A row the filter rejects stays in the store and in FRows, so a later update can bring it
    // into the list.
    const std::uint32_t index = Rows->Add(std::move(row));
    FRows[handle] = index;
    if (FInBatch) {
        // Not in the list until the batch ends: no need to look for it there.
        FAdded.insert(index);
        Hold(index);
    }
    else if (Conditions->IsAccepted(RowAt(index), *this))
        InsertSorted(index);
}

TAlarmRec* TAlarmQuery::FindAlarm(const TAlarm& alarm) const
{
    const auto it = FRows.find(alarm.EventAlarmHandle());
    return it == FRows.end() ? nullptr : &RowAt(it->second);
}

void TAlarmQuery::RemoveAlarm(const TAlarm& alarm)
{
    const auto it = FRows.find(alarm.EventAlarmHandle());
    if (it == FRows.end())
        return;
    const std::uint32_t index = it->second;
    // Forgetting the handle first is what tells RefileHeldRows not to put the row back.
    FRows.erase(it);
    if (FInBatch) {
        // The list may still show the row, so its record stays in the store until EndBatch removes
        // it.
        Objects().Retire(index);
        Hold(index);
        FGone.push_back(index);
        return;
    }
    RemoveRow(index);
}

void TAlarmQuery::UpdateAlarm(const TAlarm& alarm)
{
    const auto it = FRows.find(alarm.EventAlarmHandle());
    if (it == FRows.end())
        return;
    const std::uint32_t index = it->second;
    if (FInBatch) {
        const int at = FHeldSet.contains(index) ? -1 : VisiblePlaceOf(index);
        if (at >= 0 && StaysInPlace(at))
            Model().UpdateItem(at);
        else
            Hold(index);
        return;
    }
    const int before = VisiblePlaceOf(index);
    if (before >= 0)
        VisibleRows.erase(VisibleRows.begin() + before);
    if (Conditions->IsAccepted(RowAt(index), *this))
        InsertSorted(index);
    // Back at its old place the row needs only a repaint; moved from 4 to 7, or newly in or out of
    // the filter, it makes the list take its count again.
    const int after = VisiblePlaceOf(index);
    if (before >= 0 && before == after)
        Model().UpdateItem(after);
    else
        Model().SetItemCount(VisibleCount());
}

void TAlarmQuery::Hold(std::uint32_t index)
{
    if (FHeldSet.insert(index).second)
        FHeld.push_back(index);
}

bool TAlarmQuery::StaysInPlace(int at) const
{
    const auto place = [this](int i) { return VisibleRows[static_cast<std::size_t>(i)]; };
    const TDataRecord& row = RowAt(place(at));
    if (!Conditions->IsAccepted(row, *this))
        return false;
    // A held neighbour's own place is in doubt, so being in order with it proves nothing.
    if (at > 0) {
        const std::uint32_t before = place(at - 1);
        if (FHeldSet.contains(before) || IsBefore(row, RowAt(before)))
            return false;
    }
    if (at + 1 < VisibleCount()) {
        const std::uint32_t after = place(at + 1);
        if (FHeldSet.contains(after) || IsAfter(row, RowAt(after)))
            return false;
    }
    return true;
}

void TAlarmQuery::EndBatch()
{
    FInBatch = false;
    // Rows added or removed in the batch are held as well, so with nothing held FAdded and FGone
    // are empty too.
    if (FHeld.empty())
        return;
    // The batch's lists are moved out before the model is told of anything, so changes made in
    // answer start from empty ones.
    const std::vector<std::uint32_t> held = std::exchange(FHeld, {});
    const std::unordered_set<std::uint32_t> added = std::exchange(FAdded, {});
    FHeldSet.clear();
    const std::vector<std::uint32_t> gone = std::exchange(FGone, {});
    // Row by row only over a list that shows what it holds.
    if (held.size() > kMaxRowsToldOneByOne || !ColumnsCreated || Model().ItemCount() != VisibleCount())
        ApplyFilterAndSort();
    else
        RefileHeldRows(held, added);
    // Freed once the list has let go of them.
    for (std::uint32_t index : gone)
        Objects().Remove(index);
}

void TAlarmQuery::RefileHeldRows(const std::vector<std::uint32_t>& held, const std::unordered_set<std::uint32_t>& added)
{
    // First notes where the held rows stand and which are selected or current, by store index,
    // because their places change and removal drops them from the selection.
    QItemSelectionModel* selection = SelectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    std::uint32_t currentRow = TObjectRowStore::kNoRow;
    std::unordered_set<std::uint32_t> selected;
    std::vector<int> places;
    for (std::uint32_t index : held) {
        if (added.contains(index))
            continue;
        const int at = VisiblePlaceOf(index);
        if (at < 0)
            continue;
        places.push_back(at);
        if (selection && selection->isRowSelected(at))
            selected.insert(index);
        if (current.isValid() && current.row() == at)
            currentRow = index;
    }
    std::sort(places.begin(), places.end());
    // Runs of neighbouring rows at once, from the end so that the earlier places hold.
    for (std::size_t end = places.size(); end > 0;) {
        // With places 2, 3, 4 and 7, row 7 goes first and then 2 to 4 as one run, whose places the
        // first removal left alone.
        std::size_t first = end - 1;
        while (first > 0 && places[first - 1] + 1 == places[first])
            --first;
        const int from = places[first];
        const int to = places[end - 1];
        Model().RemoveItems(from, to, [&] { VisibleRows.erase(VisibleRows.begin() + from, VisibleRows.begin() + to + 1); });
        end = first;
    }

    const auto before = [this](std::uint32_t a, std::uint32_t b) { return IsBefore(RowAt(a), RowAt(b)); };
    std::vector<std::uint32_t> back;
    for (std::uint32_t index : held) {
        const TAlarmRec& row = RowAt(index);
        // A row removed in the batch is no longer in FRows, or its handle now names a newer row;
        // in both cases it stays out.
        if (const auto it = FRows.find(row.Handle()); it != FRows.end() && it->second == index && Conditions->IsAccepted(row, *this))
            back.push_back(index);
    }
    // Rows that tie keep the order they were held in, as each goes in behind its equals.
    if (back.size() > 1)
        std::stable_sort(back.begin(), back.end(), before);
    for (std::uint32_t index : back) {
        // A new alarm mostly sorts last.
        const bool last = VisibleRows.empty() || !before(index, VisibleRows.back());
        // Among keys 10, 20, 20, 30 a row with key 20 goes to place 3, behind its equals.
        const int at = last ? VisibleCount()
                            : static_cast<int>(std::upper_bound(VisibleRows.begin(), VisibleRows.end(), index, before) - VisibleRows.begin());
        Model().InsertItems(at, at, [&] { VisibleRows.insert(VisibleRows.begin() + at, index); });
        if (!selection)
            continue;
        const QModelIndex item = Model().index(at, 0);
        if (selected.contains(index))
            selection->select(item, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current row without touching the selection just restored.
        if (index == currentRow)
            selection->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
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
