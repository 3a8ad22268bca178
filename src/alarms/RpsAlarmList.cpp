/*
 * Keeps one device's alarms in a vector sorted by a text key, so a look-up is a binary search
 * followed by a cast to the wanted class. Adding, removing and finding build their keys with the
 * same helpers, and a change to a key format must go through these. The state summaries and counts
 * scan the entries instead. Clearing runs through the alarms: each is told to remove itself, which
 * takes its entry out of the vector while the loop is still walking it.
 */
#include "alarms/RpsAlarmList.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/Format.h"

#include <algorithm>
#include <set>

namespace ovd {
namespace {

// The platform's case-insensitive text order: "sa 10" comes before "sa 2".
int CompareKeys(const QString& a, const QString& b)
{
    // Insertion and search must share this one order; a binary search under another comparison
    // would miss entries that are present.
    return QString::localeAwareCompare(a.toLower(), b.toLower());
}

// The prefix keeps the classes apart where ids coincide: system alarm 12 becomes "sa 12", while
// alarm 12 of rectifier 3 becomes "ra 12 3".
QString SystemKey(int alarmId)
{
    return Format(QStringLiteral("sa %d"), {alarmId});
}
QString PontalKey(int alarmId, int memberRpsId)
{
    return Format(QStringLiteral("sma %d %d"), {alarmId, memberRpsId});
}
QString RectifierKey(int alarmId, int rectifierNumber)
{
    return Format(QStringLiteral("ra %d %d"), {alarmId, rectifierNumber});
}
// Urgency is part of the key, so alarm 5 of string 2 can be listed twice, as "ursa 5 2" and as
// "nursa 5 2".
QString StringKey(int alarmId, bool urgent, int stringNumber)
{
    return Format(urgent ? QStringLiteral("ursa %d %d") : QStringLiteral("nursa %d %d"), {alarmId, stringNumber});
}
QString BlocKey(int alarmId, bool urgent, int stringNumber, int blocNumber)
{
    return Format(urgent ? QStringLiteral("urba %d %d %d") : QStringLiteral("nurba %d %d %d"),
                  {alarmId, stringNumber, blocNumber});
}
QString BatteryKey(int alarmId, bool urgent)
{
    return Format(urgent ? QStringLiteral("ubata %d") : QStringLiteral("nubata %d"), {alarmId});
}

bool AnySeverity(int)
{
    return true;
}
bool CriticalSeverity(int severity)
{
    return severity == asCritical;
}
bool MajorSeverity(int severity)
{
    // Urgent ranks with major here, as non-urgent does with minor below, so both severity scales
    // feed the same three summaries.
    return severity == asMajor || severity == asUrgent;
}
bool MinorSeverity(int severity)
{
    return severity == asMinor || severity == asNonUrgent;
}

// Closes the batch it opened, also when a step raises.
class TClearBatch {
public:
    // The decision is kept in FOpen, so the destructor ends a batch only if one was begun, even
    // when shutdown starts in between.
    TClearBatch() : FOpen(!AlarmsApplicationShuttingDown())
    {
        if (FOpen)
            GetGlobalAlarmList().BeginUpdate();
    }
    ~TClearBatch()
    {
        if (FOpen)
            GetGlobalAlarmList().EndUpdate();
    }
    TClearBatch(const TClearBatch&) = delete;
    TClearBatch& operator=(const TClearBatch&) = delete;

private:
    bool FOpen;
};

}  // namespace

TRpsAlarmList::~TRpsAlarmList()
{
    // The devices of the freed alarms may be going away with this list: the batch around it must
    // not tell them afterwards.
    std::set<const TRps*> devices;
    // The devices are collected first because Clear frees the alarms that lead to them; the set
    // holds each device once.
    for (const TEntry& entry : FEntries)
        devices.insert(&entry.Alarm->Rps());
    Clear();
    for (const TRps* rps : devices)
        GetGlobalAlarmList().ForgetChangedRps(*rps);
}

// Tries the classes in turn and builds the key from the alarm's present values. As urgency is read
// at the time of the call, the key of a listed alarm can come to differ from the one stored in its
// entry.
QString TRpsAlarmList::GetAlarmKey(const TAlarm& alarm)
{
    const bool urgent = alarm.IsUrgent();
    if (auto* pontal = dynamic_cast<const TPontalAlarm*>(&alarm))
        return PontalKey(alarm.AlarmId(), pontal->MemberRpsId());
    if (auto* rectifier = dynamic_cast<const TRectifierAlarm*>(&alarm))
        return RectifierKey(alarm.AlarmId(), rectifier->RectifierNumber());
    if (auto* string = dynamic_cast<const TStringAlarm*>(&alarm))
        return StringKey(alarm.AlarmId(), urgent, string->StringNumber());
    if (auto* bloc = dynamic_cast<const TBlocAlarm*>(&alarm))
        return BlocKey(alarm.AlarmId(), urgent, bloc->StringNumber(), bloc->BlocNumber());
    if (dynamic_cast<const TBatteryAlarm*>(&alarm))
        return BatteryKey(alarm.AlarmId(), urgent);
    // An alarm that matches none of the classes above is keyed like a system alarm.
    return SystemKey(alarm.AlarmId());
}

// Gives the first entry whose key is not less than the one sought: the first of several equals, or
// the end when all are smaller.
std::vector<TRpsAlarmList::TEntry>::const_iterator TRpsAlarmList::LowerBound(const QString& key) const
{
    return std::lower_bound(FEntries.begin(), FEntries.end(), key,
                            [](const TEntry& entry, const QString& k) { return CompareKeys(entry.Key, k) < 0; });
}

TAlarm* TRpsAlarmList::Find(const QString& key) const
{
    auto it = LowerBound(key);
    // On a miss the search stops at the next greater key, hence the second comparison.
    return it != FEntries.end() && CompareKeys(it->Key, key) == 0 ? it->Alarm : nullptr;
}

void TRpsAlarmList::AddAlarm(TAlarm& alarm)
{
    // A second alarm of a key goes after the first, which the look-ups keep finding: the list
    // holds every alarm of its device, so that Clear frees it too.
    QString key = GetAlarmKey(alarm);
    auto it = LowerBound(key);
    // Walks past the equal keys, so a newcomer lands behind them and the order holds. Adding an
    // alarm already listed under this key changes nothing.
    while (it != FEntries.end() && CompareKeys(it->Key, key) == 0) {
        if (it->Alarm == &alarm)
            return;
        ++it;
    }
    FEntries.insert(it, TEntry{.Key = std::move(key), .Alarm = &alarm});
}

void TRpsAlarmList::RemoveAlarm(TAlarm& alarm)
{
    const QString key = GetAlarmKey(alarm);
    for (auto it = LowerBound(key); it != FEntries.end() && CompareKeys(it->Key, key) == 0; ++it) {
        // Alarms may share a key, so the object itself decides which entry goes.
        if (it->Alarm == &alarm) {
            FEntries.erase(it);
            return;
        }
    }
    // Listed under a key it no longer has (its urgency changed): the list must not keep it.
    std::erase_if(FEntries, [&alarm](const TEntry& entry) { return entry.Alarm == &alarm; });
}

TSystemAlarm* TRpsAlarmList::FindSystemAlarm(int alarmId)
{
    // The cast gives null for an alarm that only fell back to a system key without being of that
    // class.
    return dynamic_cast<TSystemAlarm*>(Find(SystemKey(alarmId)));
}

TPontalAlarm* TRpsAlarmList::FindPontalAlarm(int alarmId, int memberRpsId) const
{
    return dynamic_cast<TPontalAlarm*>(Find(PontalKey(alarmId, memberRpsId)));
}

TRectifierAlarm* TRpsAlarmList::FindRectifierAlarm(int alarmId, int rectifierNumber) const
{
    return dynamic_cast<TRectifierAlarm*>(Find(RectifierKey(alarmId, rectifierNumber)));
}

TBatteryAlarm* TRpsAlarmList::FindBatteryAlarm(int alarmId, bool urgent) const
{
    return dynamic_cast<TBatteryAlarm*>(Find(BatteryKey(alarmId, urgent)));
}

TStringAlarm* TRpsAlarmList::FindStringAlarm(int alarmId, bool urgent, int stringNumber) const
{
    return dynamic_cast<TStringAlarm*>(Find(StringKey(alarmId, urgent, stringNumber)));
}

TBlocAlarm* TRpsAlarmList::FindBlocAlarm(int alarmId, bool urgent, int stringNumber, int blocNumber) const
{
    return dynamic_cast<TBlocAlarm*>(Find(BlocKey(alarmId, urgent, stringNumber, blocNumber)));
}

// Masked alarms are passed over before their severity is asked. With unmasked images 2 and 5 and a
// masked 7, the answer is 5.
std::uint8_t TRpsAlarmList::HighestState(bool (*selected)(int severity)) const
{
    std::uint8_t highest = 0;
    for (const TEntry& entry : FEntries) {
        if (!entry.Alarm->Masked() && selected(entry.Alarm->Severity()))
            highest = std::max(highest, entry.Alarm->GetStateImageIndex());
    }
    return highest;
}

std::uint8_t TRpsAlarmList::GetAlarmState() const
{
    return HighestState(&AnySeverity);
}

std::uint8_t TRpsAlarmList::GetCriticalAlarmState() const
{
    return HighestState(&CriticalSeverity);
}

std::uint8_t TRpsAlarmList::GetMajorAlarmState() const
{
    return HighestState(&MajorSeverity);
}

std::uint8_t TRpsAlarmList::GetMinorAlarmState() const
{
    return HighestState(&MinorSeverity);
}

int TRpsAlarmList::CountAcknowledged() const
{
    return static_cast<int>(
        std::count_if(FEntries.begin(), FEntries.end(), [](const TEntry& e) { return e.Alarm->Acknowledged(); }));
}

bool TRpsAlarmList::HasActiveAlarms() const
{
    return std::any_of(FEntries.begin(), FEntries.end(),
                       [](const TEntry& e) { return e.Alarm->IsActive() && e.Alarm->AlarmId() >= 1; });
}

// Only Pontal alarms carry a member id, so other classes never match. Masking is not considered.
bool TRpsAlarmList::HasActiveMemberAlarm(int rpsId) const
{
    return std::any_of(FEntries.begin(), FEntries.end(), [rpsId](const TEntry& e) {
        auto* pontal = dynamic_cast<const TPontalAlarm*>(e.Alarm);
        return pontal && pontal->MemberRpsId() == rpsId && pontal->IsActive() && pontal->AlarmId() >= 1;
    });
}

void TRpsAlarmList::Clear()
{
    if (FEntries.empty())
        return;
    // Declared before the loop so that it is destroyed last: the batch ends only after FEntries
    // has been emptied.
    TClearBatch batch;
    // From the last entry: the removal deletes the entry from this very list.
    for (std::size_t i = FEntries.size(); i-- > 0;) {
        // One removal may take out more than one entry, so the index is checked again before use.
        if (i < FEntries.size())
            FEntries[i].Alarm->RemoveAndFree();
    }
    FEntries.clear();
}

}  // namespace ovd
