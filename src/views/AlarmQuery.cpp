#include "views/AlarmQuery.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/Translations.h"
#include "core/VexUtils.h"

#include "views/FilterObject.h"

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
    if (Conditions->IsAccepted(*AllRecords.back(), *this))
        InsertSorted(AllRecords.back().get());
}

TAlarmRec* TAlarmQuery::FindAlarm(const TAlarm& alarm) const
{
    for (const auto& row : AllRecords)
        if (auto* rec = static_cast<TAlarmRec*>(row.get()); rec->Handle() == alarm.EventAlarmHandle())
            return rec;
    return nullptr;
}

void TAlarmQuery::RemoveAlarm(const TAlarm& alarm)
{
    TAlarmRec* row = FindAlarm(alarm);
    if (!row)
        return;
    VisibleRecords.removeOne(row);
    std::erase_if(AllRecords, [row](const auto& r) { return r.get() == row; });
}

void TAlarmQuery::UpdateAlarm(const TAlarm& alarm)
{
    TAlarmRec* row = FindAlarm(alarm);
    if (!row)
        return;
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

}  // namespace ovd
