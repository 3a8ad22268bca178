#pragma once
// The alarms the system currently lists for one device (or one Pontal), owned by the model's alarm
// element. The alarm elements find the alarm object of an alarm the device reports by its key; pages
// and tree nodes colour their indicators from the state summaries. The global list adds and removes
// the entries; Clear and the destructor free the alarms.

#include "alarms/Alarm.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ovd {

class TRpsAlarmList : public IRpsAlarmList {
public:
    TRpsAlarmList() = default;
    ~TRpsAlarmList() override;
    TRpsAlarmList(const TRpsAlarmList&) = delete;
    TRpsAlarmList& operator=(const TRpsAlarmList&) = delete;

    // The key that names an alarm in the list, by its class and numbers.
    static QString GetAlarmKey(const TAlarm& alarm);

    // Called only by the global list; a second alarm with a key already present is listed after
    // the first (the look-ups find the first), and each leaves by its own removal.
    void AddAlarm(TAlarm& alarm);
    void RemoveAlarm(TAlarm& alarm);

    int GetCount() const { return static_cast<int>(FEntries.size()); }
    // In key order.
    TAlarm* GetAlarm(int index) const { return FEntries.at(static_cast<std::size_t>(index)).Alarm; }

    // Null when none has that key.
    TSystemAlarm* FindSystemAlarm(int alarmId) override;
    TPontalAlarm* FindPontalAlarm(int alarmId, int memberRpsId) const;
    TRectifierAlarm* FindRectifierAlarm(int alarmId, int rectifierNumber) const;
    TBatteryAlarm* FindBatteryAlarm(int alarmId, bool urgent) const;
    TStringAlarm* FindStringAlarm(int alarmId, bool urgent, int stringNumber) const;
    TBlocAlarm* FindBlocAlarm(int alarmId, bool urgent, int stringNumber, int blocNumber) const;

    // The highest state image over the unmasked alarms (of those severities), 0 when none.
    std::uint8_t GetAlarmState() const;
    std::uint8_t GetCriticalAlarmState() const;
    std::uint8_t GetMajorAlarmState() const;
    std::uint8_t GetMinorAlarmState() const;
    // Masked ones included.
    int CountAcknowledged() const;
    // Alarms the system raises itself (ids 0 and below) do not count.
    bool HasActiveAlarms() const;
    bool HasActiveMemberAlarm(int rpsId) const;

    // Removes and frees every alarm without an event row, inside a batch of the global list.
    void Clear();

private:
    struct TEntry {
        QString Key;
        TAlarm* Alarm;
    };
    // The position where the key is or would go.
    std::vector<TEntry>::const_iterator LowerBound(const QString& key) const;
    TAlarm* Find(const QString& key) const;
    std::uint8_t HighestState(bool (*selected)(int severity)) const;

    std::vector<TEntry> FEntries;
};

}  // namespace ovd
