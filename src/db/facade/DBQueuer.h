#pragma once
// The one door through which the rest of the program reaches the database. Callers hand plain
// values to an operation; the facade builds the work item, picks its executor (background writer,
// user-interface reader or the synchronous executor), passes the gate and returns a handle or a
// result. It also owns the database's availability: whether data logging is on, whether all three
// connections are open, the schema upgrade, the user's reconnect, the stop at shutdown and the
// text that explains why the database is unavailable. Main thread only.
//
// This library sits above both the database core (Firebird access, items, executors, schema) and
// the device framework: it resolves device ids in the RPS list and takes the framework's Morra
// filters and log records. The windows above it register what it calls on.

#include "core/IntList.h"
#include "db/DBQueueItem.h"
#include "db/DataLogWriterQI.h"
#include "db/DateRestriction.h"
#include "db/MorraLifeTimeQI.h"
#include "db/PontalData.h"
#include "db/PurgeData.h"
#include "db/PurgeQI.h"
#include "db/WindowTimer.h"
#include "db/facade/DataReaderQI.h"
#include "platform/WindowHandle.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

class IEventAlarm;
class TDBExecutor;
class TEventLogWriterQI;
class TStringBlocFilter;
class TAnalogLogEntry;
class TDischargeLogEntry;
class TDataLogStatsQI;
struct TPontalChannelCompleteRecord;
struct TPontalDataBatch;
struct TPontalChannelStatusRecord;
struct TPontalChannelUpdateRecord;

// What the facade needs of the main window, which registers itself.
class IDBMainWindow {
public:
    virtual ~IDBMainWindow() = default;
    // Where the facade's messages to the main window go (1453 when a connection is lost).
    virtual HWND MainWindowHandle() const = 0;
    // Sends the message to every open browser window (1452 after a reconnect).
    virtual void SendToBrowsers(unsigned msg) = 0;
};
// Registers the main window (not owned) and returns the previous one; null unregisters.
IDBMainWindow* SetDBMainWindow(IDBMainWindow* window);
IDBMainWindow* GetDBMainWindow();

// While the database is away, events and log entries wait in the background writer's queue, up to
// this many; further ones are counted, reported once and lost, and the oldest are kept.
constexpr int kMaxWaitingLogItems = 20000;
// The facade tries the connections again by itself, first after this long, then after twice as long
// each time, up to the longest.
constexpr int kFirstReconnectDelayMs = 1000;
constexpr int kLongestReconnectDelayMs = 60000;

// The timer of those tries; tests put their own in place. Returns the previous factory.
using TReconnectTimerFactory = std::function<std::unique_ptr<IWindowTimer>()>;
TReconnectTimerFactory SetReconnectTimerFactory(TReconnectTimerFactory factory);

// The schema upgrade item that UpgradeDatabase hands to the synchronous executor.
using TUpgradeItemFactory = std::function<std::unique_ptr<TDBQueueItem>()>;
// Tests put their own in place; returns the previous factory.
TUpgradeItemFactory SetUpgradeItemFactory(TUpgradeItemFactory factory);

class TDBQueuer {
public:
    // Enabled from [DataLog] "DataLog Enabled"; when on, the three executors are made (opening their
    // connections) and report their lost connections here.
    TDBQueuer();
    TDBQueuer(const TDBQueuer&) = delete;
    TDBQueuer& operator=(const TDBQueuer&) = delete;

    bool Enabled = false;
    // Log entries kept at most while the database is away (tests make it small).
    int MaxWaitingLogItems = kMaxWaitingLogItems;

    // Availability and control.
    bool IsDatabaseReady() const;
    bool CheckReady() const { return IsDatabaseReady(); }
    void UpgradeDatabase();
    void ReconnectDatabase();
    void StopThreadsAndWait();
    void StopThreads();
    bool ThreadsFinished() const;
    void DiscardPendingLogItems();
    // Left as it was when all three connections are open.
    void GetUnavailableReason(QString& text) const;
    // True; EDBQINotFound passes to the caller when the item has already run or never was.
    bool CancelWrite(std::uint32_t handle);
    bool CancelRead(std::uint32_t handle);
    // Not gated.
    std::uint32_t QueueWriter(std::unique_ptr<TDBQueueItem> item);
    // Items waiting for the background writer; 0, without making one, when there is none.
    int GetWriterQueueCount() const;
    // The database is away: the reconnect tries start, a fault report is written and, once for each
    // time it goes away, 1453 is posted to the main window.
    void ConnectionLost(TDBExecutor& sender);
    // Tries the connections again; the reconnect timer calls it.
    void RetryConnections();
    // True while the database is away and log entries wait for it.
    bool KeepingLogItems() const { return FAway; }
    // Log entries refused since the database went away because too many were waiting.
    int LostLogItemCount() const { return FLostLogItems; }
    // True when a log entry queued now would be kept, not refused because too many wait; a caller
    // that can fetch its entry again later (a device's log record) asks before it queues.
    bool HasRoomForLogItem() const;
    // The plain words for the operator while entries wait; empty otherwise.
    QString WaitingLogItemsText() const;
    // The delay before the next try; 0 while no try is due.
    int ReconnectDelay() const;
    // A main window that registers late still hears that the database is away.
    void MainWindowRegistered();

    // Log views: reads on the reader thread; 1108 (WParam the handle, LParam the kind) goes to the
    // window when the rows are in, and also when the read fails. Ids: 0 stands for the application's
    // own events, ids of devices no longer in the RPS list are left out. -1 when the database is not
    // ready.
    int ReadData(int kind, const QString& sql, const TStringBlocFilter* stringBlocFilter,
                 const TDateRestriction& restriction, TDataReaderHooks hooks, HWND window, const TIntList& rpsIds);

    // Pontal values (writer, gated).
    int AddPontalDataRecord(int pontalId, std::vector<TPontalDataWrittenField> fields, TDateTime timeStamp);

    // Log-upload bookkeeping (writer, not gated).
    int ClearRemoteDataLogRecordNumbers(int rpsId);
    int ClearRemoteEventLogRecordNumbers(int rpsId);
    // The data callback gets a TDBQIGetMissingLogIndexes: every number rangeStart..rangeEnd, each
    // marked when the device's row with that number is stored.
    int GetMissingEventLogIndexes(int rpsId, int rangeStart, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                                  int rangeEnd);
    int GetMissingDataLogIndexes(int rpsId, int rangeStart, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                                 int rangeEnd);
    // The data callback gets a TDBQIFindLogIndexesByTimeStamps: the stored record numbers just before
    // and just after the time.
    int FindEventLogIndexesByTimeStamps(int rpsId, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                                        TDateTime timeStamp);
    int FindDataLogIndexesByTimeStamps(int rpsId, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                                       TDateTime timeStamp);

    // Event log: each builds one event-log writer for the background writer (the sleep events run on
    // the synchronous executor) and returns its handle, or -1 when the database is not ready. The user
    // is the one logged on at the main window; descriptions are cut to kEventDescriptionLength characters.
    int LogApplicationStartup(const QString& note);
    int LogApplicationShutdown(const QString& note);
    int LogUserLogon(const QString& note);
    int LogUserLogoff(const QString& note);
    // memberRpsId: the Pontal member whose uploaded record rpsId's row (its Pontal's) holds, 0 for none.
    int LogSystemAlarm(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber, IEventAlarm* alarm,
                       int groupId, const QString& description, std::uint8_t priorityId, int alarmNumber,
                       TDateTime timeStamp, int memberRpsId = 0);
    int LogSystemAlarmByUrgency(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber,
                                IEventAlarm* alarm, int groupId, const QString& description, bool urgent,
                                int alarmNumber, TDateTime timeStamp, int memberRpsId = 0);
    int LogDeviceSystemAlarm(int rpsId, std::uint8_t stateId, IEventAlarm* alarm, int recordNumber,
                             const QString& description, bool urgent, int alarmNumber, TDateTime timeStamp);
    int LogRectifierAlarm(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber, IEventAlarm* alarm,
                          const QString& description, const QString& position, bool urgent, int alarmNumber,
                          TDateTime timeStamp);
    int LogAlarmIsolated(int rpsId, IEventAlarm* alarm, bool updateLatest, int recordNumber, TDateTime timeStamp);
    int LogAlarmReconnected(int rpsId, IEventAlarm* alarm, bool updateLatest, int recordNumber, TDateTime timeStamp);
    int LogControlFunction(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber, IEventAlarm* alarm,
                           const QString& description, std::uint8_t initiatedFrom, TDateTime timeStamp);
    int LogConfigChange(int rpsId, std::uint8_t initiatedFrom, bool updateLatest, int recordNumber,
                        IEventAlarm* alarm, int groupId, const QString& newValue, const QString& oldValue,
                        const QString& configItem, TDateTime timeStamp);
    int LogRealTimeClockSet(int rpsId, int recordNumber, TDateTime timeStamp);
    int LogMonitorReset(int rpsId, IEventAlarm* alarm, bool updateLatest, int recordNumber, TDateTime timeStamp);
    int LogCommsEnabled(int rpsId);
    int LogCommsDisabled(int rpsId);
    // The same, with the note that says why the system disabled them.
    int LogCommsDisabled(int rpsId, const QString& note);
    int LogCommsSuspended();
    int LogCommsResumed();
    int LogDatabaseReset();
    int LogLoggedChannelChange(int rpsId, int groupId, int recordNumber, int sourceRpsId, std::uint8_t channelType,
                               int channelNumber, std::uint8_t newState, const QString& alphaLabel,
                               TDateTime timeStamp);
    int LogRealtimeChange(int rpsId, const QString& realtimeItem, bool updateLatest, int recordNumber,
                          IEventAlarm* alarm, int groupId, const QString& newValue, const QString& oldValue,
                          TDateTime timeStamp, int memberRpsId = 0);
    int LogMorraSystemRestart(int rpsId, int recordNumber, TDateTime timeStamp);
    int LogConfigDatabaseInitialised(int rpsId, int recordNumber, TDateTime timeStamp);
    int LogStringBlocAlarm(int rpsId, std::uint8_t stateId, IEventAlarm* alarm, int recordNumber, int bloc,
                           int string, const QString& description, bool urgent, int alarmNumber, TDateTime timeStamp);
    int LogFullDischargeComplete(int rpsId, int string, int recordNumber, TDateTime timeStamp);
    int LogPartialDischargeComplete(int rpsId, int string, int recordNumber, TDateTime timeStamp);
    int LogDischargeTableInitialised(int rpsId, int string, int recordNumber, int bloc, TDateTime timeStamp);
    int LogSummaryAlarm(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber, bool urgent,
                        TDateTime timeStamp);
    int LogRCPCommand(int rpsId, const QString& description, int recordNumber, TDateTime timeStamp);
    int LogDatabaseUpdated(int rpsId, int recordNumber, TDateTime timeStamp);
    int LogLogsCleared(int rpsId, IEventAlarm* alarm, int recordNumber, TDateTime timeStamp);
    int LogSleepState(bool entering);

    // Tokens behind what is queued: 1111, or 1112 with the device's id, reaches the main window once the
    // writer has run everything queued before them.
    int SendEventUpdates();
    int RefreshDataLogForms(int rpsId);

    // The device rows, the data log, notes and the latest numbers. All gated: -1 when the database is
    // not ready (the latest-number setters 0), the getters their defaults.
    //
    // Brings the Rps and Pontals tables into line with the RPS list (sync). Rows are deleted only when
    // this run's RPS list and node tree both loaded cleanly. A failure closes the synchronous
    // connection and posts 1453; nothing is raised.
    void CheckRpsList();
    // Data log (writer). The local forms are followed by the refresh of the device's data-log views;
    // the one "IfEnabled" writes only while [DataLog] "Local Datalogging" is on.
    int AddDataLogRecord(int rpsId, const TDataLogValues& values, bool updateLatest, int recordNumber,
                         std::uint8_t dataSource, TDateTime timeStamp);
    int AddLocalDataLogRecord(int rpsId, const TDataLogValues& values, TDateTime timeStamp);
    int AddLocalDataLogRecordIfEnabled(int rpsId, const TDataLogValues& values, TDateTime timeStamp);
    int AddRemoteDataLogRecord(int rpsId, const TDataLogValues& values, bool updateLatest, int recordNumber,
                               TDateTime timeStamp);
    // Notes (writer); a blank note clears the stored one. An event note reaches every event of its note id.
    int SetEventLogNote(int noteId, const QString& note);
    int SetDataLogNote(int dataId, const QString& note);
    int SetRpsNote(int rpsId, const QString& note);
    // Synchronous getters: what the row holds (a NULL as 0 or empty text); a device without a row gives
    // -1, -1.0 or "-1"; a failure or a database not ready gives 0, 0.0 or empty text.
    int GetLatestEventLogNumber(int rpsId);
    int GetLatestDataLogNumber(int rpsId);
    // The same numbers read on the writer, behind everything queued before: onNumber gets what a
    // synchronous getter would give once those items have run (-1 without a row), onFailed a failed
    // read. Either runs on the main thread; -1, and neither runs, when the database is not ready.
    int ReadLatestEventLogNumber(int rpsId, std::function<void(int number)> onNumber, std::function<void()> onFailed);
    int ReadLatestDataLogNumber(int rpsId, std::function<void(int number)> onNumber, std::function<void()> onFailed);
    // The writer's failed items so far: taken before queueing writes whose outcome QueueAfterWrites
    // is to tell (the writer may run them before the call that queued them returns).
    std::uint64_t WriterFailureCount() const;
    // onDone runs on the main thread once every item queued on the writer before it has run: true
    // when no item of the writer failed since failuresBefore was taken (what they wrote is
    // committed), false when one did or the writer gave up its queue. It does not run for a token
    // discarded at the program's close; -1, and it does not run, when the database is not ready
    // and nothing may wait for it.
    int QueueAfterWrites(std::uint64_t failuresBefore, std::function<void(bool written)> onDone);
    TDateTime GetLatestEventLogTimeStamp(int rpsId);
    void GetLastRegisteredSerialNumber(int rpsId, QString& serial);
    void GetLastRegisteredAppVersion(int rpsId, QString& version);
    // On the writer when queued, else synchronous.
    int SetLatestEventLogNumber(int rpsId, int number, bool queued);
    int SetLatestDataLogNumber(int rpsId, int number, bool queued);
    int SetLastRegisteredSerialNumber(int rpsId, const QString& serial);
    int SetLastRegisteredAppVersion(int rpsId, const QString& version);
    // Device rows: added and renamed synchronously, deleted on the writer with every log row of them.
    int AddRps(int rpsId, const QString& name, const QString& location);
    int AddMorra(int rpsId, const QString& name, const QString& location);
    int AddPontal(int pontalId, const QString& name, const QString& location);
    int DeleteRps(int rpsId);
    int DeletePontal(int pontalId);
    int SetRpsName(int rpsId, const QString& name);
    int SetRpsLocation(int rpsId, const QString& location);
    int SetPontalName(int pontalId, const QString& name);
    int SetPontalLocation(int pontalId, const QString& location);

    // Purges and sweeps, on the writer behind everything queued before them. Each returns its item's
    // handle, or -1 when the database is not ready; the not-gated ones queue also then.
    int PurgeDataLogByAge(int days, int hours);
    int PurgeEventLogByAge(int days, int hours);
    // Items of at most 500 rows each, the storage table that of each batch's first record; returns the
    // last item's handle, 0 when nothing was selected.
    int PurgeSelectedDataLog(const std::vector<TSelectedLogRecord>& records);
    int PurgeSelectedEventLog(const std::vector<int>& eventIds);
    int PurgeSelectedPontalDataLog(std::unique_ptr<TPontalRPurgeData> purgeData);
    // Every Morra of the RPS list; not gated.
    int PurgeMorraDischargeLogsByAge(int days, int hours);
    int SweepRps();
    int SweepDataLog();
    int SweepEventLog();
    int SweepSystemAlarms();
    int SweepRectifierAlarms();
    int SweepControlFunctions();
    int SweepConfigChanges();
    int SweepLoggedChannelChanges();
    int SweepPontals();
    // Behind the purge's items; not gated. Either callback gets the marker's handle on the main thread.
    int EndDataPurging(TDataPurgingEvent onError, TDataPurgingEvent onComplete);

    // Statistics on the reader: the data callback gets the item as a TDBQIStatsReader. Each returns the
    // handle, for a cancel, or -1 when the database is not ready.
    int CountAllDataLogs(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int CountEventLog(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int GetEarliestDataLog(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int GetEarliestEventLog(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int ReadDataLogStats(std::unique_ptr<TDataLogStatsQI> item, TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int CountFullDischargeLogs(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int CountFullDischargeLogEntries(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int GetOldestFullDischargeLog(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int CountPartialDischargeLogs(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int CountPartialDischargeLogEntries(TDBQIErrorEvent onError, TDBQIDataEvent onData);
    int GetOldestPartialDischargeLog(TDBQIErrorEvent onError, TDBQIDataEvent onData);

    // Morra logs. The rows go to the writer, entries copied (-1 when they cannot be queued); an
    // uploaded row stores the string's latest record number of its log with it, a discharge row also
    // its discharge number as the latest log number. The latest numbers and lifetime marks are read
    // and written on the synchronous executor: a reader gives -2 as the record number, 0 as the log
    // number and -1 as each mark when nothing is stored, when it fails or while the database is not
    // ready; the writers then give 0.
    int AddLocalAnalogLogEntry(int rpsId, const TAnalogLogEntry& entry);
    int AddWeeklyFloatLogEntry(int rpsId, const TAnalogLogEntry& entry);
    int AddYearlyFloatLogEntry(int rpsId, const TAnalogLogEntry& entry);
    int AddFullDischargeLogEntry(int rpsId, const TDischargeLogEntry& entry);
    int AddPartialADischargeLogEntry(int rpsId, const TDischargeLogEntry& entry);
    int AddPartialBDischargeLogEntry(int rpsId, const TDischargeLogEntry& entry);
    int GetWeeklyFloatRecordNumber(int rpsId, int string);
    int GetYearlyFloatRecordNumber(int rpsId, int string);
    int SetWeeklyFloatRecordNumber(int rpsId, int string, int number);
    int SetYearlyFloatRecordNumber(int rpsId, int string, int number);
    void GetFullDischargeRecordNumber(int rpsId, int string, int& number, int& logNumber);
    void GetPartialADischargeRecordNumber(int rpsId, int string, int& number, int& logNumber);
    void GetPartialBDischargeRecordNumber(int rpsId, int string, int& number, int& logNumber);
    int SetFullDischargeRecordNumber(int rpsId, int string, int number, int logNumber);
    int SetPartialADischargeRecordNumber(int rpsId, int string, int number, int logNumber);
    int SetPartialBDischargeRecordNumber(int rpsId, int string, int number, int logNumber);
    // The battery's row has string number 0; string and bloc rows carry the unit's measurement times.
    int AddBatteryLifetimeEntry(int rpsId, int estimated, TDateTime timeStamp, int precise, int stateOfHealth);
    int AddStringLifetimeEntry(int rpsId, int string, TDateTime timeStamp, const TMorraLifeTimeValues& values);
    int AddBlocLifetimeEntry(int rpsId, int string, TDateTime timeStamp, int bloc, const TMorraLifeTimeValues& values);
    TMorraLifeTimeStamps GetLatestLifetimeStamps(int rpsId, int string);
    // Queued: on the writer after what was queued before, instead of a commit of its own now.
    int SetLatestLifetimeStamps(int rpsId, int string, const TMorraLifeTimeStamps& stamps, bool queued = false);
    int GetMorraEventLogRecordNumber(int rpsId);
    // The same stored numbers read on the writer, behind the rows queued before them, so that an
    // upload never waits on the database: onNumbers gets the record number (-2 when none is
    // stored) and the discharge log number (0 for the other logs), onFailed a failed read; either
    // runs on the main thread. -1, and neither runs, when the database is not ready. Log type
    // ltOVD2Logged stands for the event log (string 0).
    int ReadMorraLogNumbers(int rpsId, std::uint8_t logType, int string,
                            std::function<void(int number, int logNumber)> onNumbers, std::function<void()> onFailed);
    // The stored numbers of one log written on the writer, behind the rows queued before them (the
    // discharge log number for the discharge logs only); -1 when the database is not ready.
    int StoreMorraLogNumbers(int rpsId, std::uint8_t logType, int string, int number, int logNumber);

    // Pontal channel groups and channels (gated): the name on the synchronous executor, the removal of
    // every channel of the listed member devices (ids as decimal text) on the writer.
    void SetPontalGroupName(int groupId, const QString& name);
    int SyncPontalChannels(int pontalId, const QStringList& rpsIds);
    // A logged channel's row and column (synchronous: both exist when it succeeds); its removal,
    // its values and its status on the writer. Each -1 while the database is not ready.
    int AddPontalChannel(const TPontalChannelCompleteRecord& record);
    int RemovePontalChannel(int pontalId, const QString& fieldName);
    int UpdatePontalChannel(const TPontalChannelUpdateRecord& record);
    int UpdatePontalChannelStatus(const TPontalChannelStatusRecord& record);
    // The logged channels of one group on the reader thread: the data callback gets the item as a
    // TPontalChannelConfigReaderQI. The handle, or -1 while the database is not ready.
    int ReadPontalChannelConfig(int pontalId, int groupNumber, TDBQIErrorEvent onError, TDBQIDataEvent onData);
    // The rows above lastEventId that hold a value in one of the columns, inside the date window, on
    // the reader thread: the data callback gets the item as a TPontalDataReaderQI. With a batch hook
    // the rows reach it in batches on the reader thread as they are read, and the item keeps none.
    int ReadPontalData(int pontalId, const QStringList& columns, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                       const TDateRestriction& restriction, int lastEventId,
                       std::function<void(TPontalDataBatch&&)> onBatch = nullptr);
    // The rows of those EventIDs (at most TPontalRowsReaderQI::kMaxIds) with every column the
    // table has, read at once on the synchronous executor: a page's rows as they come into sight.
    // No row when the database is not ready or the read fails.
    TPontalDataBatch ReadPontalRows(int pontalId, std::vector<std::int32_t> eventIds);
    // The columns (those the table still has) of every row from firstId to lastId, in EventID order,
    // read at once on the synchronous executor (a short list's sort), or on the reader thread: each batch and the end reach their hooks there, the data callback the
    // main thread. The handle, or -1 while the database is not ready.
    TPontalDataBatch ReadPontalColumns(int pontalId, const QStringList& columns, std::int32_t firstId, std::int32_t lastId);
    int ReadPontalColumns(int pontalId, const QStringList& columns, std::int32_t firstId, std::int32_t lastId,
                          std::function<void(TPontalDataBatch&&)> onBatch, std::function<void()> onEnd,
                          TDBQIErrorEvent onError, TDBQIDataEvent onData);

private:
    void SetConnectionLostHandlers();
    // The gate of the writes that wait out an outage: true when the item may be queued.
    bool CanQueueLogItem();
    void DatabaseAway();
    void DatabaseBack();
    void TellMainWindow();
    // The three connections opened again and the schema brought up to date.
    void ReopenConnections();
    // What follows a reopened database, the operator's Reset or a try of the timer.
    void DatabaseReopened(bool byOperator);
    // The database opened again after a try of the timer: it is back once the writer has run what
    // waited for it.
    void AwaitWaitingItems();

    // Sets the item's alarm, number, latest flag and group, its main window and its check of live
    // devices, and queues it on the writer.
    int QueueEvent(std::unique_ptr<TEventLogWriterQI> item, IEventAlarm* alarm = nullptr, bool updateLatest = false,
                   int recordNumber = -1, int groupId = 0);
    int QueueApplicationEvent(std::uint8_t eventType, const QString& note, bool withUser = true);
    int QueueMorraLogItem(std::unique_ptr<TDBQueueItem> item);
    int SetFloatRecordNumber(int rpsId, int string, int number, std::uint8_t logType);
    int SetDischargeRecordNumber(int rpsId, int string, int number, int logNumber, std::uint8_t logType);

    std::unique_ptr<IWindowTimer> FReconnectTimer;
    int FReconnectDelay = kFirstReconnectDelayMs;
    bool FAway = false;
    bool FMainWindowTold = false;
    bool FOverflowReported = false;
    bool FAwaitingWaitingItems = false;
    int FLostLogItems = 0;
    // The upgrade failed on the open database: the timer's tries leave it (and the writer) alone,
    // so that the operator hears of it once and no try takes another backup; the operator's
    // reconnect tries again.
    bool FUpgradeFailed = false;
};

// The shared facade, made on first call.
TDBQueuer& GetDBQueuer();
// Frees it (application finalisation, tests); the executors stay.
void FreeDBQueuer();
// The database's open, begun: the engine's first attachment is made on another thread while the
// caller goes on with work that does not need the database. The first GetDBQueuer() after it waits
// for that attachment, makes the facade and upgrades the schema, so that no one sees the facade
// before its schema is current. Without a data log, or with the facade already made, the facade is
// made and upgraded at once. first, when given, runs on the open's thread before it attaches.
void BeginDatabaseOpen(std::function<void()> first = {});

}  // namespace ovd
