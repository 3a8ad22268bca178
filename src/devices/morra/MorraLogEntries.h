#pragma once
// One record of a Morra log as read from the unit: the table cells of its record (and string) and
// what they become in the database. Each entry owns the cells it made.

#include "core/DateTime.h"
#include "db/MorraLogType.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace ovd {

class TAnalogLogEntry;
class TMibObject;
class TMibObjectList;
class TMorraParts;

// What sets one of the Morra's logs apart from the others.
struct TMorraLogKind {
    TMorraLogType LogType;
    // Translated; %d the string number.
    const char* Description;
    // Of the entry's cells.
    const char* EntryPrefix;
    bool Discharge;
    // A new unit's log is read whole; the others start at its Latest.
    bool ReadWholeLogWhenNew;
    bool HistoricSearch;
};
// ltOVD2Logged stands for the event log.
const TMorraLogKind& MorraLogKind(TMorraLogType type);

class TMorraLogEntry {
public:
    TMorraLogEntry(TMorraParts& morra, int recordNumber) : RecordNumber(recordNumber), Morra(morra) {}
    virtual ~TMorraLogEntry();
    TMorraLogEntry(const TMorraLogEntry&) = delete;
    TMorraLogEntry& operator=(const TMorraLogEntry&) = delete;

    // The unit's time stamp, converted by its clock.
    TDateTime GetTimeStamp() const;
    // The time stamp as the unit sent it; none when it was not read.
    std::optional<QByteArray> GetRawTimeStamp() const;
    // The cells in the order they were made.
    void AddMibObjects(TMibObjectList& list) const;

    const int RecordNumber;

protected:
    TMibObject* Make(const QString& name, const QList<int>& indexes);

    TMorraParts& Morra;
    TMibObject* TimeStamp = nullptr;

private:
    std::vector<std::unique_ptr<TMibObject>> FObjects;
};

class TMorraEventlogEntry : public TMorraLogEntry {
public:
    TMorraEventlogEntry(TMorraParts& morra, int recordNumber);
    QByteArray GetDescription() const;

    TMibObject* Description = nullptr;
};

class TMorraAnalogLogEntry : public TMorraLogEntry {
public:
    // BlocCount is the unit's blocs per string now.
    TMorraAnalogLogEntry(TMorraParts& morra, const TMorraLogKind& kind, int string, int recordNumber,
                         int dischargeLogNumber);
    // The row: -1 beyond the blocs counted; a discharge entry fills a TDischargeLogEntry.
    void Fill(TAnalogLogEntry& row) const;

    const int StringNumber;
    const int BlocCount;
    const int DischargeLogNumber;
    TMibObject* Current = nullptr;
    TMibObject* StringTemperature = nullptr;
    TMibObject* AmbientTemperature = nullptr;
    TMibObject* AmpHoursDischarged = nullptr;
    std::vector<TMibObject*> BlocVoltages;
};

// The name of bloc voltage cell b (1-based) of an entry prefix: "-01" to "-25".
QString MorraBlocVoltageName(const QString& prefix, int bloc);

}  // namespace ovd
