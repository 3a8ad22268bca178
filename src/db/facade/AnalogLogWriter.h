#pragma once
// The writers of the Morra's analogue log rows: the program's own samples and the weekly, yearly and
// discharge records its uploaders fetch. An uploaded row and the string's latest record number of
// its log are stored in one transaction, so that a failed row is fetched again by the next upload.

#include "db/DBQueueItem.h"
#include "db/MorraLogType.h"
#include "db/MorraRecordNumberQI.h"
#include "devices/framework/MorraLogEntry.h"

#include <cstdint>
#include <memory>

namespace ovd {

// The blocs whose columns a row fills: those before the first missing one.
int MorraBlocsPresent(const TAnalogLogEntry& entry);
// The mean of the readable blocs' voltages in volts; 0 when none is readable.
double MorraAverageBlocVoltage(const TAnalogLogEntry& entry);

class TAnalogLogWriter : public TDBQIWriter {
public:
    const int RpsId;
    const TAnalogLogEntry& Entry() const { return *FEntry; }

    virtual std::uint8_t GetLogType() const = 0;
    // The rows of an upload's batches, queued one after another, go in one transaction and one
    // forced write, not a commit each: a row with its latest number runs again alone when the
    // batch fails.
    bool SharesTransaction() const override { return true; }
    // None for the rows that keep no latest number.
    virtual std::unique_ptr<TMorraRecordNumberWriterQI> CreateRecordNumberWriter() const = 0;

protected:
    // Takes an empty entry of the writer's record class and copies the given one into it.
    TAnalogLogWriter(int rpsId, std::unique_ptr<TAnalogLogEntry> copy, const TAnalogLogEntry& entry);

    void DoQuery(TIBSQL& sql) override;
    virtual void InsertEntry(TIBSQL& sql) = 0;
    // Prepares the insert: the columns up to the blocs, the blocs present, what lies between the
    // columns and the parameters, the blocs' parameters and the average; binds what every row has.
    void PrepareInsert(TIBSQL& sql, const QString& columns, const QString& between) const;
    // The row of the weekly, yearly and local logs.
    void InsertAnalogueRow(TIBSQL& sql) const;

private:
    std::unique_ptr<TAnalogLogEntry> FEntry;
};

class TFloatLogQI : public TAnalogLogWriter {
public:
    std::unique_ptr<TMorraRecordNumberWriterQI> CreateRecordNumberWriter() const override;

protected:
    TFloatLogQI(int rpsId, const TAnalogLogEntry& entry);
    void InsertEntry(TIBSQL& sql) override { InsertAnalogueRow(sql); }
};

class TWeeklyLogQI : public TFloatLogQI {
public:
    TWeeklyLogQI(int rpsId, const TAnalogLogEntry& entry) : TFloatLogQI(rpsId, entry) {}
    std::uint8_t GetLogType() const override { return ltWeeklyFloat; }
};

class TYearlyLogQI : public TFloatLogQI {
public:
    TYearlyLogQI(int rpsId, const TAnalogLogEntry& entry) : TFloatLogQI(rpsId, entry) {}
    std::uint8_t GetLogType() const override { return ltYearlyFloat; }
};

// Samples the program takes itself: no latest number.
class TLocalAnalogLogQI : public TAnalogLogWriter {
public:
    TLocalAnalogLogQI(int rpsId, const TAnalogLogEntry& entry);
    std::uint8_t GetLogType() const override { return ltOVD2Logged; }
    std::unique_ptr<TMorraRecordNumberWriterQI> CreateRecordNumberWriter() const override { return nullptr; }

protected:
    void InsertEntry(TIBSQL& sql) override { InsertAnalogueRow(sql); }
};

class TDischargeLogQI : public TAnalogLogWriter {
public:
    const TDischargeLogEntry& DischargeEntry() const { return static_cast<const TDischargeLogEntry&>(Entry()); }
    // Also stores the entry's discharge number as the string's latest log number.
    std::unique_ptr<TMorraRecordNumberWriterQI> CreateRecordNumberWriter() const override;

protected:
    TDischargeLogQI(int rpsId, const TDischargeLogEntry& entry);
    void InsertEntry(TIBSQL& sql) override;
};

class TFullDischargeLogQI : public TDischargeLogQI {
public:
    TFullDischargeLogQI(int rpsId, const TDischargeLogEntry& entry) : TDischargeLogQI(rpsId, entry) {}
    std::uint8_t GetLogType() const override { return ltFullDischarge; }
};

class TPartialALogQI : public TDischargeLogQI {
public:
    TPartialALogQI(int rpsId, const TDischargeLogEntry& entry) : TDischargeLogQI(rpsId, entry) {}
    std::uint8_t GetLogType() const override { return ltPartialDischargeA; }
};

class TPartialBLogQI : public TDischargeLogQI {
public:
    TPartialBLogQI(int rpsId, const TDischargeLogEntry& entry) : TDischargeLogQI(rpsId, entry) {}
    std::uint8_t GetLogType() const override { return ltPartialDischargeB; }
};

}  // namespace ovd
