#pragma once
// The rows of the alarm view: the alarms listed now, wrapped live. Nothing is read from the
// database; the view files each change the global alarm list reports. A row keeps the alarm's
// handle, never its address, and finds the alarm through the list: an alarm freed meanwhile (and
// another made at the same address) is never taken for the one the row showed.

#include "views/InMemoryQuery.h"

#include <cstdint>

namespace ovd {

class TAlarm;

// State images of the rows: unacknowledged, acknowledged.
constexpr int kAlarmUnacknowledgedImage = 0;
constexpr int kAlarmAcknowledgedImage = 1;
// Severity images: minor and non-urgent, major and urgent, critical; each plus 3 when inactive.
constexpr int kMinorAlarmImage = 23;
constexpr int kMajorAlarmImage = 24;
constexpr int kCriticalAlarmImage = 25;
constexpr int kInactiveAlarmImageOffset = 3;

class TAlarmRec : public TDataRecord {
public:
    explicit TAlarmRec(const TAlarm& alarm);

    // The alarm while it is still listed; null once it has gone.
    TAlarm* Alarm() const;
    std::uint64_t Handle() const { return FHandle; }

    QString GetFieldText(int column) const override;
    int GetFieldInteger(int column) const override;
    int GetSortOrdinal(int column) const override;
    double GetFieldFloat(int column) const override;
    int GetImageIndex(int column) const override;
    int GetNoteKey() const override;
    std::unique_ptr<TDataRecord> Clone() const override;

private:
    TAlarmRec() = default;
    std::uint64_t FHandle = 0;
};

// True: the alarm shows as acknowledged (acknowledged, or masked while active).
bool AlarmShownAcknowledged(const TAlarm& alarm);

class TAlarmQuery : public TInMemoryQuery {
public:
    explicit TAlarmQuery(HWND form = kNoWindow);

    TNoteKind GetNoteKind() const override { return TNoteKind::Alarm; }
    int GetItemStateImage(int row) const override;

    void AddAlarm(const TAlarm& alarm);
    void RemoveAlarm(const TAlarm& alarm);
    void UpdateAlarm(const TAlarm& alarm);
    TAlarmRec* FindAlarm(const TAlarm& alarm) const;
};

}  // namespace ovd
