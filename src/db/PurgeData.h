#pragma once
// What the log views hand over for a purge of the rows a user selected: a data-log row as its id and
// the table that stores it, and the columns and rows of a Pontal's value table to clear.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace ovd {

// The table that stores a data-log view's row.
enum TStorageTable : std::uint8_t { stDataLog = 1, stMorraAnalogValues = 2, stMorraLifeTimeValues = 3 };

struct TSelectedLogRecord {
    int Id = 0;
    std::uint8_t StorageTable = stDataLog;
};

// Firebird refuses IN lists of more than 1500 values; ids go in lists of at most this many.
constexpr int kMaxIdsPerStatement = 500;

// Calls batch for the ids in lists of at most kMaxIdsPerStatement, in their order; never for an
// empty list.
void ForEachIdBatch(const std::vector<int>& ids, const std::function<void(const std::vector<int>& batch)>& batch);
// The ids as decimal text joined by separator.
QString JoinIds(const std::vector<int>& ids, const QString& separator);

// What a purge of selected Pontal rows clears: the selected channels' columns of the selected rows.
class TPontalRPurgeData {
public:
    QString TableName;

    void AddColumnName(const QString& name) { FColumnNames << name; }
    int GetColumnCount() const { return static_cast<int>(FColumnNames.size()); }
    const QString& GetColumnName(int index) const { return FColumnNames.at(index); }

    void AddEventId(int eventId) { FEventIds.push_back(eventId); }
    int GetEventIdCount() const { return static_cast<int>(FEventIds.size()); }
    int GetEventId(int index) const { return FEventIds.at(static_cast<std::size_t>(index)); }
    const std::vector<int>& EventIds() const { return FEventIds; }

private:
    QStringList FColumnNames;
    std::vector<int> FEventIds;
};

}  // namespace ovd
