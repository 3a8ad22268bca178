#pragma once
// The writer items that delete log data: by age (the data logs of every kind, the event log, the
// Morra's discharge logs), or the rows a user selected in a log view; the sweeps that read a table
// through after a purge so that the server collects the deleted rows' old versions; and the marker
// that tells the purge's owner that everything queued before it has run.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"
#include "db/PurgeData.h"
#include "platform/WindowHandle.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

using TPurgeClock = std::function<TDateTime()>;
// The local wall-clock time.
TDateTime PurgeClockNow();

// How old a row must be to go, measured when the purge runs.
struct TPurgeAge {
    int DaysOld = 0;
    int HoursOld = 0;
    TPurgeClock Clock = PurgeClockNow;

    // Now less the days and hours.
    TDateTime CutOff() const;
    // The date-purge procedures empty the log when this is 0.
    int DayCount() const { return DaysOld + HoursOld; }
};

// A purge that, once committed, tells the main window which views to re-read (unless the database
// is shutting down).
class TPurgeWriterQI : public TDBQIWriter {
public:
    HWND MainWindow = kNoWindow;
    void Execute(TIBDatabase& database) override;

protected:
    virtual unsigned RefreshMessage() const = 0;
};

class TDlAgePurgeQI : public TPurgeWriterQI {
public:
    explicit TDlAgePurgeQI(TPurgeAge age) : Age(std::move(age)) {}
    const TPurgeAge Age;

protected:
    void DoQuery(TIBSQL& sql) override;
    unsigned RefreshMessage() const override;
};

class TElAgePurgeQI : public TPurgeWriterQI {
public:
    explicit TElAgePurgeQI(TPurgeAge age) : Age(std::move(age)) {}
    const TPurgeAge Age;

protected:
    void DoQuery(TIBSQL& sql) override;
    unsigned RefreshMessage() const override;
};

// Run inside the data-log purge, on its statement: the value tables of every Pontal.
class TPontalAgePurgeQI : public TDBQIWriter {
public:
    explicit TPontalAgePurgeQI(TPurgeAge age) : Age(std::move(age)) {}
    const TPurgeAge Age;
    void DoQuery(TIBSQL& sql) override;
};

// Run inside the data-log purge: the Morra's yearly and local analogue logs and its lifetime values.
// The weekly and discharge logs are not purged by age.
class TMorraDataLogAgePurgeQI : public TDBQIWriter {
public:
    explicit TMorraDataLogAgePurgeQI(TPurgeAge age) : Age(std::move(age)) {}
    const TPurgeAge Age;
    void DoQuery(TIBSQL& sql) override;
};

// Rows selected in a data-log view, all from one storage table.
class TDlPurgeSelectedQI : public TPurgeWriterQI {
public:
    TDlPurgeSelectedQI(std::vector<int> ids, std::uint8_t storageTable)
        : Ids(std::move(ids)), StorageTable(storageTable)
    {
    }
    const std::vector<int> Ids;
    const std::uint8_t StorageTable;

protected:
    void DoQuery(TIBSQL& sql) override;
    unsigned RefreshMessage() const override;
};

// Events selected in an event-log view; their detail rows go with them.
class TElPurgeSelectedQI : public TPurgeWriterQI {
public:
    explicit TElPurgeSelectedQI(std::vector<int> ids) : Ids(std::move(ids)) {}
    const std::vector<int> Ids;

protected:
    void DoQuery(TIBSQL& sql) override;
    unsigned RefreshMessage() const override;
};

// The selected channels of the selected rows of a Pontal's value table become NULL; the rows stay.
class TPontalDlPurgeSelectedQI : public TPurgeWriterQI {
public:
    explicit TPontalDlPurgeSelectedQI(std::unique_ptr<TPontalRPurgeData> purgeData) : PurgeData(std::move(purgeData))
    {
    }
    const std::unique_ptr<TPontalRPurgeData> PurgeData;

protected:
    void DoQuery(TIBSQL& sql) override;
    unsigned RefreshMessage() const override;
};

// The discharge logs of one battery string that are not the one it is recording now, by the middle of
// their first and last sample, earliest first.
struct TDischargeLogInfo {
    int DischargeNumber = 0;
    TDateTime FirstTime = 0;
    TDateTime LastTime = 0;
    TDateTime MidTime() const { return (FirstTime + LastTime) / 2; }
};

class TGetCandidateLogs : public TDBQIReader {
public:
    TGetCandidateLogs(int rpsId, int stringNumber, std::uint8_t logType)
        : RpsId(rpsId), StringNumber(stringNumber), LogType(logType)
    {
    }
    const int RpsId;
    const int StringNumber;
    const std::uint8_t LogType;
    std::vector<TDischargeLogInfo> Logs;

    // Also on another item's statement and transaction.
    void DoQuery(TIBSQL& sql) override;
};

// One discharge log type of one device, string by string.
class TMorraDischargeLogStringPurge : public TDBQIWriter {
public:
    int RpsId = 0;
    std::uint8_t LogType = 0;
    void DoQuery(TIBSQL& sql) override;

protected:
    virtual bool IsPurgeCandidate(int index, TDateTime midTime) const = 0;
};

class TMorraDischargeLogAgeStringPurge : public TMorraDischargeLogStringPurge {
public:
    explicit TMorraDischargeLogAgeStringPurge(TDateTime cutOff) : CutOff(cutOff) {}
    const TDateTime CutOff;

protected:
    bool IsPurgeCandidate(int index, TDateTime midTime) const override;
};

// The discharge logs (full, partial A, partial B) of the listed Morra devices.
class TMorraDischargeLogPurge : public TPurgeWriterQI {
public:
    explicit TMorraDischargeLogPurge(std::vector<int> rpsIds) : RpsIds(std::move(rpsIds)) {}
    const std::vector<int> RpsIds;

protected:
    void DoQuery(TIBSQL& sql) override;
    unsigned RefreshMessage() const override;
    virtual std::unique_ptr<TMorraDischargeLogStringPurge> CreateStringPurge() const = 0;
};

class TMorraDischargeLogAgePurge : public TMorraDischargeLogPurge {
public:
    TMorraDischargeLogAgePurge(std::vector<int> rpsIds, TPurgeAge age)
        : TMorraDischargeLogPurge(std::move(rpsIds)), Age(std::move(age))
    {
    }
    const TPurgeAge Age;

protected:
    // Its cut-off is taken now.
    std::unique_ptr<TMorraDischargeLogStringPurge> CreateStringPurge() const override;
};

// The value-table names of every Pontal, in row order.
class TGetPontalTableNames : public TDBQIReader {
public:
    QStringList Names;
    // Also on another item's statement and transaction.
    void DoQuery(TIBSQL& sql) override;
};

// Reads every row of its tables to the end: the server collects the old versions of the rows it
// visits, and a cursor merely opened visits none.
class TForceDBSweepQI : public TDBQIReader {
protected:
    virtual void GetSweepSql(QString& sql) const = 0;
    void DoQuery(TIBSQL& sql) override;
    static void ReadToTheEnd(TIBSQL& sql, const QString& select);
};

class TSweepTableQI : public TForceDBSweepQI {
public:
    explicit TSweepTableQI(QString table) : Table(std::move(table)) {}
    const QString Table;

protected:
    void GetSweepSql(QString& sql) const override;
};

// The Pontals' rows, then every Pontal's value table.
class TSweepPontalsQI : public TForceDBSweepQI {
protected:
    void GetSweepSql(QString& sql) const override;
    void DoQuery(TIBSQL& sql) override;
};

class TSweepRpsQI : public TSweepTableQI {
public:
    TSweepRpsQI() : TSweepTableQI(QStringLiteral("Rps")) {}
};
class TSweepDataLogQI : public TSweepTableQI {
public:
    TSweepDataLogQI() : TSweepTableQI(QStringLiteral("DataLog")) {}
};
class TSweepEventLogQI : public TSweepTableQI {
public:
    TSweepEventLogQI() : TSweepTableQI(QStringLiteral("EventLog")) {}
};
class TSweepSystemAlarmQI : public TSweepTableQI {
public:
    TSweepSystemAlarmQI() : TSweepTableQI(QStringLiteral("SystemAlarm")) {}
};
class TSweepRectifierAlarmQI : public TSweepTableQI {
public:
    TSweepRectifierAlarmQI() : TSweepTableQI(QStringLiteral("RectifierAlarm")) {}
};
class TSweepControlFunctionQI : public TSweepTableQI {
public:
    TSweepControlFunctionQI() : TSweepTableQI(QStringLiteral("ControlFunction")) {}
};
class TSweepConfigChangeQI : public TSweepTableQI {
public:
    TSweepConfigChangeQI() : TSweepTableQI(QStringLiteral("ConfigChange")) {}
};
class TSweepLoggedChannelChangeQI : public TSweepTableQI {
public:
    TSweepLoggedChannelChangeQI() : TSweepTableQI(QStringLiteral("LoggedChannelChange")) {}
};

// Called on the main thread with the marker's handle.
using TDataPurgingEvent = std::function<void(std::uint32_t handle)>;

// Queued behind the items of one purge; it does no database work. Its completion and its failure
// (the connection was lost before it ran) both end the purge; a cancelled marker calls neither.
class TDataPurgingEndQI : public TDBQueueItem {
public:
    TDataPurgingEndQI(TDataPurgingEvent onPurgeComplete, TDataPurgingEvent onPurgeError);
    void Execute(TIBDatabase&) override {}
    bool IsDatabaseItem() const override { return false; }

    const TDataPurgingEvent OnPurgeComplete;
    const TDataPurgingEvent OnPurgeError;
};

}  // namespace ovd
