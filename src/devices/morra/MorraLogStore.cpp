/*
 * Puts a log's rows and last numbers into the database through the shared queuer, behind an
 * interface whose implementation can be swapped. Each row call picks the queuer method for the log
 * type or event kind and turns its result into a yes or no, a negative result meaning that the row
 * was refused. The store in use is looked up at each request, so a swap takes effect from the next
 * lookup on.
 */
#include "devices/morra/MorraLogStore.h"

#include "db/facade/DBQueuer.h"
#include "devices/morra/MorraEventCodes.h"

#include <utility>

namespace ovd {
namespace {

constexpr std::uint8_t kStateActive = 1;
constexpr std::uint8_t kStateInactive = 2;

class TDatabaseMorraLogStore : public IMorraLogStore {
public:
    bool IsReady() const override { return GetDBQueuer().IsDatabaseReady(); }
    // The writer's queue takes as many rows while it falls behind the units as while the database
    // is away: a writer slower than a thousand units' growing logs would otherwise hold every row
    // read until it caught up. The rows wait on the units instead, read once there is room.
    bool HasRoom() const override
    {
        const TDBQueuer& db = GetDBQueuer();
        // Both limits must hold: a writer queue count equal to the maximum is already full, even
        // if the queuer itself would still take an item.
        return db.HasRoomForLogItem() && db.GetWriterQueueCount() < db.MaxWaitingLogItems;
    }
    int ReadNumbers(int rpsId, TMorraLogType logType, int string, std::function<void(int, int)> onNumbers,
                    std::function<void()> onFailed) override
    {
        return GetDBQueuer().ReadMorraLogNumbers(rpsId, logType, string, std::move(onNumbers), std::move(onFailed));
    }
    void StoreNumbers(int rpsId, TMorraLogType logType, int string, int number, int logNumber) override
    {
        GetDBQueuer().StoreMorraLogNumbers(rpsId, logType, string, number, logNumber);
    }
    void ClearEventNumbers(int rpsId) override { GetDBQueuer().ClearRemoteEventLogRecordNumbers(rpsId); }
    bool AddEvent(int rpsId, int number, TDateTime time, const TMorraEvent& event,
                  const TMorraAlarmName* alarm) override;
    bool AddAnalog(int rpsId, TMorraLogType logType, const TAnalogLogEntry& row) override
    {
        TDBQueuer& db = GetDBQueuer();
        // A type other than the weekly one lands in the yearly log, so callers pass float logs
        // here and discharge logs to AddDischarge.
        return (logType == ltWeeklyFloat ? db.AddWeeklyFloatLogEntry(rpsId, row) : db.AddYearlyFloatLogEntry(rpsId, row))
               >= 0;
    }
    bool AddDischarge(int rpsId, TMorraLogType logType, const TDischargeLogEntry& row) override
    {
        TDBQueuer& db = GetDBQueuer();
        if (logType == ltFullDischarge)
            return db.AddFullDischargeLogEntry(rpsId, row) >= 0;
        if (logType == ltPartialDischargeA)
            return db.AddPartialADischargeLogEntry(rpsId, row) >= 0;
        // Reached for whatever is neither full nor partial A; the type is not checked.
        return db.AddPartialBDischargeLogEntry(rpsId, row) >= 0;
    }
    void RefreshDataLogForms(int rpsId) override { GetDBQueuer().RefreshDataLogForms(rpsId); }
};

bool TDatabaseMorraLogStore::AddEvent(int rpsId, int number, TDateTime time, const TMorraEvent& event,
                                      const TMorraAlarmName* alarm)
{
    TDBQueuer& db = GetDBQueuer();
    switch (event.Kind) {
    case TMorraEventKind::SystemRestart:
        return db.LogMorraSystemRestart(rpsId, number, time) >= 0;
    case TMorraEventKind::ConfigDatabaseInitialised:
        return db.LogConfigDatabaseInitialised(rpsId, number, time) >= 0;
    case TMorraEventKind::PartialDischargeComplete:
        return db.LogPartialDischargeComplete(rpsId, event.String, number, time) >= 0;
    case TMorraEventKind::FullDischargeComplete:
        return db.LogFullDischargeComplete(rpsId, event.String, number, time) >= 0;
    case TMorraEventKind::RealTimeClockSet:
        return db.LogRealTimeClockSet(rpsId, number, time) >= 0;
    case TMorraEventKind::DischargeTableInitialised:
        return db.LogDischargeTableInitialised(rpsId, event.String, number, event.Bloc, time) >= 0;
    case TMorraEventKind::Alarm: {
        // Leaving the switch rather than returning false matters: a refusal would stop the
        // uploader at this record, while the number-only call below lets it go on to the next.
        if (!alarm)
            break;
        const std::uint8_t state = event.Raised ? kStateActive : kStateInactive;
        if (event.IsSystemAlarm())
            return db.LogDeviceSystemAlarm(rpsId, state, nullptr, number, alarm->Description, event.Urgent,
                                           alarm->Number, time)
                   >= 0;
        return db.LogStringBlocAlarm(rpsId, state, nullptr, number, event.Bloc, event.String, alarm->Description,
                                     event.Urgent, alarm->Number, time)
               >= 0;
    }
    case TMorraEventKind::NumberOnly:
        break;
    }
    return db.SetLatestEventLogNumber(rpsId, number, true) >= 0;
}

TDatabaseMorraLogStore& DatabaseStore()
{
    // Made at the first lookup that finds no other store set.
    static TDatabaseMorraLogStore store;
    return store;
}

IMorraLogStore* gStore = nullptr;

}  // namespace

IMorraLogStore& GetMorraLogStore()
{
    return gStore ? *gStore : DatabaseStore();
}

IMorraLogStore* SetMorraLogStore(IMorraLogStore* store)
{
    // The pointer is kept, not owned, so the store must outlive its time here. The result is null
    // when the database was in use, and passing it back restores what was there before.
    return std::exchange(gStore, store);
}

}  // namespace ovd
