#pragma once
// The readers of how much the database holds: the number of events and of data-log entries, the
// oldest of each, and figures on the Morra's discharge logs. "Data log" counts every table of
// logged values: the data-log table, every Pontal's value table and the Morra's analogue and
// lifetime tables.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"

namespace ovd {

// What a statistics reader found; its data callback gets the item as a TDBQIStatsReader.
class TDBQIStatsReader : public TDBQIReader {
public:
    int Count = 0;
    // 0 when there is none.
    TDateTime Earliest = 0;
};

class TDataLogStatsQI : public TDBQIStatsReader {
protected:
    virtual void GetStatsSql(QString& sql) const = 0;
    virtual void ReadResult(TIBSQL& sql) = 0;
    void DoQuery(TIBSQL& sql) override;
};

class TEventLogCountQI : public TDataLogStatsQI {
protected:
    void GetStatsSql(QString& sql) const override;
    void ReadResult(TIBSQL& sql) override;
};

class TEventLogEarliestQI : public TDataLogStatsQI {
protected:
    void GetStatsSql(QString& sql) const override;
    void ReadResult(TIBSQL& sql) override;
};

// A discharge log is one discharge number of one string.
class TMorraNumberOfFullDischargeLogs : public TDataLogStatsQI {
protected:
    void GetStatsSql(QString& sql) const override;
    void ReadResult(TIBSQL& sql) override;
};

class TMorraTotalFullDischargeLogEntries : public TDataLogStatsQI {
protected:
    void GetStatsSql(QString& sql) const override;
    void ReadResult(TIBSQL& sql) override;
};

// The first sample of the lowest-numbered discharge.
class TMorraOldestFullDischargeLog : public TDataLogStatsQI {
protected:
    void GetStatsSql(QString& sql) const override;
    void ReadResult(TIBSQL& sql) override;
};

class TMorraNumberOfPartialDischargeLogs : public TMorraNumberOfFullDischargeLogs {
protected:
    void GetStatsSql(QString& sql) const override;
};

class TMorraTotalPartialDischargeLogEntries : public TMorraTotalFullDischargeLogEntries {
protected:
    void GetStatsSql(QString& sql) const override;
};

class TMorraOldestPartialDischargeLog : public TMorraOldestFullDischargeLog {
protected:
    void GetStatsSql(QString& sql) const override;
};

class TAllDataLogsCountQI : public TDBQIStatsReader {
protected:
    void DoQuery(TIBSQL& sql) override;
};

// Only the logs that are purged by age count: not the Morra's weekly and discharge logs.
class TAllDataLogsEarliestQI : public TDBQIStatsReader {
protected:
    void DoQuery(TIBSQL& sql) override;
};

// The Morra parts of the two above, run on their statement.
class TMorraGetDatalogCount : public TDBQIStatsReader {
public:
    void DoQuery(TIBSQL& sql) override;
};

class TMorraGetEarliestLogDatalogEntry : public TDBQIStatsReader {
public:
    void DoQuery(TIBSQL& sql) override;
};

}  // namespace ovd
