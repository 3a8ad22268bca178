#pragma once
// The rows of the alarm view: the alarms listed now, wrapped live. Nothing is read from the
// database; the view files each change the global alarm list reports. A row keeps the alarm's
// handle, never its address, and finds the alarm through the list: an alarm freed meanwhile (and
// another made at the same address) is never taken for the one the row showed.

#include "views/InMemoryQuery.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

    // Within a batch the rows that come, go or move are held back and the list shows them as
    // they were; EndBatch takes them out and files them anew, telling the list row by row, so
    // the selection and every other row stay. A change that keeps a row's place repaints it at
    // once. A batch that held more rows than is worth telling one by one sorts all again.
    void BeginBatch() { FInBatch = true; }
    void EndBatch();
    bool InBatch() const { return FInBatch; }
    // Also drops what a batch held.
    void ClearRecords() override;

    static constexpr std::size_t kMaxRowsToldOneByOne = 64;

private:
    void Hold(std::uint32_t index);
    // The visible row at can stay there: still accepted, and in order with the neighbours that
    // are not held.
    bool StaysInPlace(int at) const;
    void RefileHeldRows(const std::vector<std::uint32_t>& held, const std::unordered_set<std::uint32_t>& added);
    TAlarmRec& RowAt(std::uint32_t index) const { return static_cast<TAlarmRec&>(*Objects().At(index)); }

    std::unordered_map<std::uint64_t, std::uint32_t> FRows;  // row indexes by alarm handle
    bool FInBatch = false;
    std::vector<std::uint32_t> FHeld;  // in the order first held
    std::unordered_set<std::uint32_t> FHeldSet;
    std::unordered_set<std::uint32_t> FAdded;  // rows new in the batch
    // Rows removed within the batch; the list may still show them until it ends.
    std::vector<std::uint32_t> FGone;
};

}  // namespace ovd
