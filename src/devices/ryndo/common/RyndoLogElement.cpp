/*
 * Copies the log records a device holds into the database in batches, and writes rows of current
 * values for local logging. A poll brings the earliest and latest record numbers; once they are
 * borne out, UploadPass requests the records after FLastRecord, and the success handler stores
 * them and starts the next pass. A nonzero FHandle keeps a second read from starting meanwhile.
 * The last stored record's number and raw time form a mark: if the device later shows another time
 * there, the log has restarted and is read from its earliest record.
 */
#include "devices/ryndo/common/RyndoLogElement.h"

#include "alarms/AlarmList.h"
#include "alarms/AlarmNotifier.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/PontalChannels.h"
#include "devices/mini/MiniPontal.h"
#include "devices/ryndo/common/RyndoAlarmState.h"
#include "devices/ryndo/common/RyndoDevice.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "polling/OvdCommands.h"
#include "polling/Trace.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace ovd {
namespace {

// Negative because 0 can be a record number; UploadPass stops at a first record below 0.
constexpr std::int64_t kNothingToRead = -1;
constexpr double kRyndoLogSecondsPerDay = 86400.0;

// The database keeps record numbers in a signed column; -1 there means no record stored.
std::int64_t FromStoredNumber(int stored)
{
    // SetStoredLatest narrows the number to 32 bits, so record 3,000,000,000 is stored as
    // -1,294,967,296 and turned back below. Only -1 keeps its sign.
    if (stored >= -1)
        return stored;
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(stored));
}

// 0 until the object was read: the log page asks before the first poll.
std::int64_t CardinalOf(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? static_cast<std::int64_t>(obj->GetCardinalValue()) : 0;
}

// Ends the main window's event-log update and frees the batch also when a row raises.
class TEventBatchScope {
public:
    explicit TEventBatchScope(std::function<void()> done) : FDone(std::move(done)) { AlarmsBeginEventLogUpdate(); }
    ~TEventBatchScope()
    {
        AlarmsEndEventLogUpdate();
        FDone();
    }
    // A copy would end the event-log update a second time.
    TEventBatchScope(const TEventBatchScope&) = delete;
    TEventBatchScope& operator=(const TEventBatchScope&) = delete;

private:
    std::function<void()> FDone;
};

const TTrace& LogUploadTrace()
{
    static const TTrace trace(QStringLiteral("LogUpload"));
    return trace;
}

const TMibObject* HeldObject(const TMiniRps& rps, const QString& name)
{
    // Searches the objects the device already holds and creates none; a name not found gives null,
    // which LoggedValueOf turns into the no-value.
    int index = -1;
    return rps.MibObjects.FindComponent(name, index) ? rps.MibObjects.GetMibObject(index) : nullptr;
}

}  // namespace

void TRyndoLogElement::ReadState(TReader& reader)
{
    reader.ReadIdent();
    // StoredFlags decides which flags are in the file: sfUpload leaves out the local one, sfLocal
    // the upload one, and another value keeps both. WriteState has to apply the same tests in the
    // same order, or the reader loses its place.
    if (StoredFlags != sfUpload)
        FLocalLogging = reader.ReadBoolean();
    if (StoredFlags != sfLocal)
        FUploadEnabled = reader.ReadBoolean();
}

void TRyndoLogElement::WriteState(TWriter& writer) const
{
    writer.WriteIdent(Identifier);
    if (StoredFlags != sfUpload)
        writer.WriteBoolean(FLocalLogging);
    if (StoredFlags != sfLocal)
        writer.WriteBoolean(FUploadEnabled);
}

TRyndoLogEntry::TRyndoLogEntry(const TMibSpec& spec, std::uint32_t number, const QStringList& columns) : Number(number)
{
    const QList<int> index{static_cast<int>(number)};
    // An empty column name still takes a place, as a null cell, so that cell numbers keep matching
    // the positions in the column list.
    for (const QString& column : columns)
        Cells.push_back(column.isEmpty() ? nullptr : spec.CreateRecordCell(column, index));
}

TRyndoLogEntry::~TRyndoLogEntry() = default;

TMibObject* TRyndoLogEntry::Cell(int column) const
{
    // A column past the end gives null, like one with an empty name. The column must not be
    // negative, as only the upper bound is tested.
    return column < static_cast<int>(Cells.size()) ? Cells[static_cast<std::size_t>(column)].get() : nullptr;
}

float NoLoggedValue()
{
    // This bit pattern is a NaN, which is unequal even to itself: test for it with isnan or by its
    // bits, not with ==.
    return std::bit_cast<float>(std::uint32_t{0x7FFFFFFF});
}

float LoggedValueOf(const TMibObject* obj)
{
    // A missing object, one not yet read and one the device reports as not available all give the
    // same no-value.
    return obj && obj->GetValueIsSet() && !obj->IsNotAvailable() ? obj->GetRealValue() : NoLoggedValue();
}

void WriteLocalDataLogRow(TMiniRps& rps, const QStringList& names)
{
    TDataLogValues values;
    values.fill(NoLoggedValue());
    // Position i in the names fills value i. An empty name leaves its place at the no-value, and
    // names beyond the row's size are ignored.
    for (int i = 0; i < names.size() && i < static_cast<int>(values.size()); ++i) {
        if (!names[i].isEmpty())
            values[static_cast<std::size_t>(i)] = LoggedValueOf(HeldObject(rps, names[i]));
    }
    GetDBQueuer().AddLocalDataLogRecord(rps.RpsId, values, NowDateTime());
}

// ---- the upload

TRyndoLogUpload::~TRyndoLogUpload()
{
    // A command still out has callbacks that point to this object, so it is cancelled before the
    // object goes.
    CancelUpload();
}

void TRyndoLogUpload::MibSpecAvailable()
{
    if (!LogSupported() || !Rps.MibSpec)
        return;
    const TIndexNames names = IndexNames();
    // An interface file without the log's items has no log to read.
    if (!HasMibObject(names.Earliest) || !HasMibObject(names.Latest)
        || (!names.LastRestart.isEmpty() && !HasMibObject(names.LastRestart)))
        return;
    for (const QString& column : Columns()) {
        if (!Rps.MibSpec->TableColumnExists(column))
            return;
    }
    // Nothing is bound until the items and columns have all been checked, so a partial interface
    // does not leave a log with only some of its objects.
    BindRealTime1(FEarliestIndex, names.Earliest);
    BindRealTime1(FLatestIndex, names.Latest);
    if (!names.LastRestart.isEmpty())
        BindRealTime1(FLastRestartIndex, names.LastRestart);
    LogDatabaseChanged();
}

void TRyndoLogUpload::DestroyMibObjects()
{
    // The reread and the upload use the index objects and cells, so both are stopped before the
    // base class releases the bindings. The numbers are forgotten as well, so the next interface
    // load starts without old ones.
    FReread.Cancel();
    CancelUpload();
    FLastRecord = 0;
    FNumbers.Reset();
    TRyndoLogElement::DestroyMibObjects();
}

void TRyndoLogUpload::LogDatabaseChanged()
{
    // The place to go on from comes from the database, so an upload resumes after the last stored
    // record. With no record stored it is -1, and reading starts at the earliest.
    TDBQueuer& db = GetDBQueuer();
    FLastRecord = FromStoredNumber(IsDataLog() ? db.GetLatestDataLogNumber(Rps.RpsId)
                                               : db.GetLatestEventLogNumber(Rps.RpsId));
}

void TRyndoLogUpload::SetUploadEnabled(bool value)
{
    FUploadEnabled = value;
    // A batch already requested is dropped too; its records stay unread as FLastRecord has not
    // moved past them.
    if (!value)
        CancelUpload();
}

std::int64_t TRyndoLogUpload::Earliest() const
{
    // Answers from the numbers believed so far and not from the polled objects, so a reading still
    // waiting to be borne out does not show here. It is 0 until numbers are known.
    return FNumbers.Known() ? FNumbers.Believed().Earliest : 0;
}

std::int64_t TRyndoLogUpload::Latest() const
{
    return FNumbers.Known() ? FNumbers.Believed().Latest : 0;
}

std::int64_t TRyndoLogUpload::LastRestart() const
{
    // Comes straight from the object, without the check that the earliest and latest numbers pass
    // through; 0 when it is not bound or not yet read.
    return CardinalOf(FLastRestartIndex);
}

TDateTime TRyndoLogUpload::SecondsAfter(TDateTime start, const TMibObject* seconds)
{
    // Dates count in days, so 43200 seconds add 0.5. A missing or unread object adds nothing and
    // gives the start itself.
    return start + static_cast<double>(CardinalOf(seconds)) / kRyndoLogSecondsPerDay;
}

void TRyndoLogUpload::SetStoredLatest(std::int64_t number, bool queued)
{
    TDBQueuer& db = GetDBQueuer();
    const int stored = static_cast<int>(static_cast<std::uint32_t>(number));
    if (IsDataLog())
        db.SetLatestDataLogNumber(Rps.RpsId, stored, queued);
    else
        db.SetLatestEventLogNumber(Rps.RpsId, stored, queued);
}

void TRyndoLogUpload::RestartFromEarliest()
{
    // With an earliest record of 1 this becomes 0, and FirstRecord then gives 1. With an earliest
    // of 0 it becomes -1, the value for no record stored.
    FLastRecord = Earliest() - 1;
    // The remembered time belongs to the old log and must not be compared with a record of the new
    // one.
    FMarkNumber = -1;
    // The old log's rows stay; the duplicate check no longer takes a new record for the old one of
    // its number, nor (for a record that went to the device's Pontal) for one the mark has passed.
    TDBQueuer& db = GetDBQueuer();
    if (IsDataLog())
        db.ClearRemoteDataLogRecordNumbers(Rps.RpsId);
    else
        db.ClearRemoteEventLogRecordNumbers(Rps.RpsId);
    SetStoredLatest(FLastRecord, true);
}

bool TRyndoLogUpload::MarkRecordChanged() const
{
    // A comparison needs the mark record read with this batch, still the last one stored, and a
    // time kept for it. Without all of these there is no evidence of a restart, so the answer is
    // false.
    if (!FMarkEntry || FMarkEntry->Number != FMarkNumber || FMarkNumber != FLastRecord || FMarkTime.isNull())
        return false;
    const TMibObject* time = FMarkEntry->Cell(0);
    const std::optional<QByteArray> read = time ? time->GetRawValue() : std::nullopt;
    // Raw bytes are compared, so converting to local time cannot cause a difference. A time that
    // could not be read does not count as changed.
    return read && *read != FMarkTime;
}

void TRyndoLogUpload::RecordStored(const TRyndoLogEntry& entry)
{
    // Moves the upload on by one record and makes that record the new mark. Call it only once the
    // row was accepted, as records up to FLastRecord are not requested again.
    FLastRecord = entry.Number;
    const TMibObject* time = entry.Cell(0);
    const std::optional<QByteArray> raw = time ? time->GetRawValue() : std::nullopt;
    // Without a raw time the record still counts as stored, but there is no mark to compare until
    // a later record supplies one.
    FMarkNumber = raw ? FLastRecord : -1;
    FMarkTime = raw.value_or(QByteArray());
}

bool TRyndoLogUpload::HasRoomForRecord()
{
    return GetDBQueuer().HasRoomForLogItem();
}

void TRyndoLogUpload::CancelUpload()
{
    // The command goes before the batch, because its objects are the batch's cells. The handle
    // returns to 0 so that a later pass can start.
    if (FHandle != 0) {
        Rps.CancelCommand(FHandle);
        FHandle = 0;
    }
    FreeBatch();
}

void TRyndoLogUpload::FreeBatch()
{
    // FObjects holds plain pointers to cells that the entries own, so it is emptied before they
    // are freed.
    FObjects.Clear();
    FEntries.clear();
    FMarkEntry.reset();
}

int TRyndoLogUpload::GetOutstandingCount() const
{
    if (!IsBound())
        return 0;
    // -1 says that the count cannot be told, as opposed to 0 for nothing outstanding.
    if (!GetDBQueuer().IsDatabaseReady())
        return -1;
    const std::int64_t earliest = Earliest();
    const std::int64_t latest = Latest();
    // With records 100 to 149 on the device, a last record of 20 leaves 50, since 21 to 99 are
    // gone, and a last record of 120 leaves 29. A log that went back gives a negative count, which
    // is raised to 0.
    const std::int64_t count = FLastRecord < earliest ? latest - earliest + 1 : latest - FLastRecord;
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, INT32_MAX));
}

void TRyndoLogUpload::DeviceCheck()
{
    // A device that never registered with this database has no other serial number.
    const QString registered = Rps.LastRegisteredCpuSerial;
    if (registered.isEmpty() || registered == QStringLiteral("-1"))
        return;
    QString expected;
    Rps.GetSerialNumber(expected);
    if (registered == expected)
        return;
    // When the serial numbers differ, the records already in the log are passed over: with a
    // latest of 500, reading goes on at 501.
    FLastRecord = Latest();
    SetStoredLatest(FLastRecord);
}

std::int64_t TRyndoLogUpload::FirstRecord() const
{
    const std::int64_t earliest = Earliest();
    const std::int64_t latest = Latest();
    // Covers a log read to its end and an empty one, whose earliest number lies above its latest.
    if (FLastRecord >= latest || earliest > latest)
        return kNothingToRead;
    // With records 50 to 80 on the device, a last record of 20 gives 50, because 21 to 49 are no
    // longer held; a last record of 60 gives 61.
    return std::max(earliest, FLastRecord + 1);
}

void TRyndoLogUpload::TakeNumbers(bool again)
{
    // An object not yet read counts as 0. The flag tells the check whether this is the regular
    // poll or the second reading that bears out numbers that moved.
    const TLogNumberCheck::TNumbers read{CardinalOf(FEarliestIndex), CardinalOf(FLatestIndex)};
    if (again)
        FNumbers.TakeAgain(read);
    else
        FNumbers.Take(read);
    const QString fault = FNumbers.TakeFault();
    if (fault.isEmpty())
        return;
    // Once for each fault, not at every poll while it lasts.
    const QString line = QStringLiteral("%1 %2: the device's log numbers are at fault: %3").arg(Rps.Name, Identifier, fault);
    LogUploadTrace().Write(line);
    qWarning("%s", qUtf8Printable(line));
}

void TRyndoLogUpload::ActiveRealtimeChanged()
{
    if (!IsBound())
        return;
    // The fresh reading goes in first, because the reread below is decided from FNumbers.
    TakeNumbers(false);
    // The pass waits for the numbers that moved to be read again.
    FReread.BearOut(FEarliestIndex, FLatestIndex, FNumbers, [this] { TakeNumbers(true); }, [this] { UploadPass(true); });
}

TCommandHandle TRyndoLogUpload::AddReread(std::unique_ptr<TOvdCommand> command)
{
    // Without a polling manager no command is sent, and handle 0 says so.
    return Rps.PollingManager ? Rps.AddCommand(std::move(command)) : TCommandHandle{0};
}

void TRyndoLogUpload::CancelReread(TCommandHandle handle)
{
    Rps.CancelCommand(handle);
}

// Requests at most one batch. It runs after a poll whose numbers hold and again after a stored
// batch, so a backlog is worked off without waiting for the next poll. With checkMark the last
// stored record is read along for comparison.
void TRyndoLogUpload::UploadPass(bool checkMark)
{
    if (!IsBound() || !GetDBQueuer().IsDatabaseReady() || FHandle != 0 || !Rps.MibSpec)
        return;
    // No read whose rows the writer's queue would refuse (a full disk, a writer catching up).
    if (!HasRoomForRecord())
        return;
    // Nothing is read, and no mark moves, by numbers not yet borne out.
    if (!FNumbers.Known())
        return;
    // Comes before the test of FUploadEnabled, so a change of unit moves the last record even
    // while uploading is off.
    if (ChecksDevice())
        DeviceCheck();
    if (!FUploadEnabled)
        return;
    // A log that went back was cleared, restarted or is another unit's: what it holds is read.
    if (Latest() < FLastRecord)
        RestartFromEarliest();
    BeforeUpload();
    const std::int64_t first = FirstRecord();
    if (first < 0)
        return;
    FreeBatch();
    const QStringList columns = Columns();
    // The counter is 64 bits wide so that it can pass a latest number of 4,294,967,295 and end the
    // loop; a 32-bit one would wrap to 0.
    for (std::int64_t number = first; number <= Latest() && static_cast<int>(FEntries.size()) < kBatchSize; ++number) {
        FEntries.push_back(std::make_unique<TRyndoLogEntry>(*Rps.MibSpec, static_cast<std::uint32_t>(number), columns));
        for (const std::unique_ptr<TMibObject>& cell : FEntries.back()->Cells) {
            if (cell)
                FObjects.Add(cell.get());
        }
    }
    if (FEntries.empty())
        return;
    // The mark is worth reading only while the device still holds it and the batch follows it
    // directly: with mark and last record at 200, the batch must start at 201. If older records
    // were dropped and it starts at 250, there is nothing to compare.
    if (checkMark && FMarkNumber == FLastRecord && FLastRecord >= Earliest() && FEntries.front()->Number == FLastRecord + 1) {
        // Kept apart from FEntries so that StoreBatch does not store the record a second time.
        FMarkEntry = std::make_unique<TRyndoLogEntry>(*Rps.MibSpec, static_cast<std::uint32_t>(FLastRecord), columns);
        for (const std::unique_ptr<TMibObject>& cell : FMarkEntry->Cells) {
            if (cell)
                FObjects.Add(cell.get());
        }
    }
    auto command = std::make_unique<TCGetObjectList>(FObjects);
    command->SessionKind = skBackground;
    command->KeepQueued = true;
    command->StatusText = TranslateFormat(ProgressFormat(), {GetOutstandingCount()});
    command->SetOnSuccess([this](TCommandHandle handle) { UploadEntriesSuccess(handle); });
    command->SetOnFailure([this](TCommandHandle handle, const QString&) { UploadEntriesFailed(handle); });
    // Stays nonzero until success, failure or cancelling, and holds off further passes until then.
    FHandle = Rps.AddCommand(std::move(command));
}

void TRyndoLogUpload::UploadEntriesFailed(TCommandHandle handle)
{
    (void)handle;
    // The same records are asked for again at the next read of real-time group 1.
    FHandle = 0;
    FreeBatch();
}

void TRyndoLogUpload::UploadEntriesSuccess(TCommandHandle handle)
{
    (void)handle;
    // Cleared first, because UploadPass returns at once while a handle is set.
    FHandle = 0;
    // Rows would be refused: the records are read again once the database is back.
    if (!GetDBQueuer().IsDatabaseReady()) {
        FreeBatch();
        return;
    }
    // Tested before anything is stored. Say the last record is 200 and the device restarted and
    // has already reached 230: its latest is not below 200, so only the changed time of record 200
    // shows that the new records 1 to 200 are still unread.
    if (MarkRecordChanged()) {
        const QString line = QStringLiteral("%1 %2: record %3 holds another time than when it was stored; the log restarted "
                                            "and is read from its earliest record")
                                 .arg(Rps.Name, Identifier)
                                 .arg(FLastRecord);
        LogUploadTrace().Write(line);
        qWarning("%s", qUtf8Printable(line));
        FreeBatch();
        RestartFromEarliest();
        UploadPass();
        return;
    }
    // The rows are handed over before the observers are told, so that they are not notified ahead
    // of the change.
    StoreBatch();
    NotifyRpsLogStatusChanged(Rps);
    FreeBatch();
    // Goes on with the next batch; the chain ends when FirstRecord finds nothing more or one of
    // the pass's conditions fails.
    UploadPass();
}

// ---- event logs

QString TRyndoEventlog::ProgressFormat() const
{
    return QStringLiteral("Uploading eventlog entries. %d entries outstanding.");
}

void TRyndoEventlog::StoreBatch()
{
    TEventBatchScope scope([this] {
        // Frees the batch here only when a row raised, since UploadEntriesSuccess then does not
        // reach its own FreeBatch. On a normal exit the batch is left to that method.
        if (std::uncaught_exceptions() > 0)
            FreeBatch();
    });
    for (const std::unique_ptr<TRyndoLogEntry>& entry : FEntries) {
        // Stops at the first record that cannot be stored instead of skipping it. FLastRecord then
        // has no gap behind it, and the rest are read again later.
        if (!HasRoomForRecord() || !EntryMayBeStored())
            break;
        // The record counts as stored only after ProcessEntry returns, so one that raises is
        // requested again. A record that ProcessEntry skips, such as one of an unknown type, still
        // moves the upload on.
        ProcessEntry(*entry);
        RecordStored(*entry);
        EntryStored(*entry);
    }
}

int TRyndoEventlog::GroupInPontal(int group) const
{
    // Only a device that belongs to a Pontal keeps its group; for another device the group becomes
    // 0.
    const auto* member = dynamic_cast<const TMiniPontal*>(&Rps);
    return member && member->Pontal ? group : 0;
}

int TRyndoEventlog::RowRpsId(int group) const
{
    const auto* member = dynamic_cast<const TMiniPontal*>(&Rps);
    // A row with a group is filed under the Pontal's own device, if there is one; group 0 or no
    // such device keeps it under this one.
    if (group != 0 && member && member->Pontal && member->Pontal->GetPontalRps())
        return member->Pontal->GetPontalRps()->RpsId;
    return Rps.RpsId;
}

int TRyndoEventlog::MemberRpsId(int group) const
{
    // Names this device only when the row is filed under another, so the row still tells which
    // member it came from.
    return RowRpsId(group) != Rps.RpsId ? Rps.RpsId : 0;
}

std::uint8_t TRyndoEventlog::PriorityOfSeverity(int severity)
{
    // Critical, Major, Urgent, Minor, Non-Urgent.
    return severity >= 0 && severity <= 4 ? static_cast<std::uint8_t>(severity + 1) : 0;
}

// ---- Hesta and Kemba event records

namespace {

// The values are positions in the list that TRyndoTypedEventlog::Columns returns.
enum THestaEventColumn { ecTime, ecType, ecInfo };

bool IsAlarmType(int type, bool kemba)
{
    return type == 2 || type == 3 || (type >= 13 && type <= 18) || (kemba && (type == 23 || type == 24));
}

bool IsOutputType(int type, bool kemba)
{
    // The same number can differ by model: type 20 is an output change on a Hesta, while on a
    // Kemba it is neither alarm nor output and ends in the default case of ProcessEntry.
    return kemba ? type == 21 || type == 22 || type == 25 : type >= 19 && type <= 22;
}

// Kemba: the severity the high word of the information gives; 5 for none.
int KembaSeverity(std::uint32_t info, const TRyndoAlarmState& state)
{
    // Information 0x00030007 has 3 in its high word and gives severity 1; its low word, 7, is the
    // alarm's index. A high word of 0 leaves the choice to the alarm's own severity.
    switch (info >> 16) {
    case 0:
        return state.GetSeverity();
    case 2:
        return 0;
    case 3:
        return 1;
    case 4:
        return 3;
    default:
        return 5;
    }
}

QString ControlStateText(std::uint32_t info)
{
    static const char* const kNames[] = {"Control State Normal", "Equalise", "Fast Charge", "Battery Test"};
    // A value above 3 has no name and gives an empty text; the event is still logged.
    return info < std::size(kNames) ? TranslateText(QString::fromLatin1(kNames[info])) : QString();
}

// Seconds since 1970-01-01 UTC, as local time.
TDateTime LocalTimeOfUtcSeconds(std::uint32_t seconds)
{
    return UtcToLocalDateTime(static_cast<double>(seconds) / kRyndoLogSecondsPerDay + kUnixEpochDateTime);
}

}  // namespace

QStringList TRyndoTypedEventlog::Columns() const
{
    // The order has to match THestaEventColumn. The time must stay first in any case, because the
    // restart check compares cell 0.
    return {QStringLiteral("rEventLogEntry-Event-Log-Time"), QStringLiteral("rEventLogEntry-Event-Log-Type"),
            QStringLiteral("rEventLogEntry-Event-Information")};
}

void TRyndoTypedEventlog::ProcessEntry(const TRyndoLogEntry& entry)
{
    TDBQueuer& db = GetDBQueuer();
    const int rpsId = Rps.RpsId;
    const int number = static_cast<int>(entry.Number);
    const TDateTime time = entry.Cell(ecTime)->GetDateTimeValue();
    const int type = entry.Cell(ecType)->GetIntegerValue();
    const std::uint32_t info = entry.Cell(ecInfo)->GetCardinalValue();
    const bool kemba = IsKemba();
    // Types whose meaning depends on the model are sorted out first; the cases in the switch below
    // are the same for Hesta and Kemba.
    if (IsAlarmType(type, kemba)) {
        WriteAlarm(entry, type, info, time);
        return;
    }
    if (IsOutputType(type, kemba)) {
        WriteOutputChange(entry, type, info, time);
        return;
    }
    switch (type) {
    case 1:
        db.LogMonitorReset(rpsId, nullptr, true, number, time);
        break;
    case 4:
        db.LogDatabaseUpdated(rpsId, number, time);
        break;
    case 5:
    case 6:
        // Type 5 is logged as state 1 and type 6 as state 2, with the information choosing the
        // text: 3 gives Battery Test.
        db.LogControlFunction(rpsId, type == 5 ? 1 : 2, true, number, nullptr, ControlStateText(info), 0, time);
        break;
    case 7:
    case 8:
        // The information is the rectifier's number, so type 7 with 4 reads "Rectifier 4
        // Shutdown".
        db.LogControlFunction(rpsId, type == 7 ? 14 : 13, true, number, nullptr,
                              TranslateFormat(QStringLiteral("Rectifier %d"), {info}) + QLatin1Char(' ')
                                  + TranslateText(type == 7 ? QStringLiteral("Shutdown") : QStringLiteral("Restart")),
                              0, time);
        break;
    case 9:
        db.LogLogsCleared(rpsId, nullptr, number, time);
        break;
    case 10: {
        // Here the record's own time is the new clock and the information holds the old one.
        const QString old = DateTimeToStr(LocalTimeOfUtcSeconds(info));
        db.LogConfigChange(rpsId, 0, true, number, nullptr, 0, DateTimeToStr(time), old,
                           TranslateFormat(QStringLiteral("The clock was changed from %s"), {old}), time);
        break;
    }
    case 11: {
        // The reverse of type 10: the information holds the new clock and the record's time is the
        // old one, so the two values change places in the call.
        const QString changed = DateTimeToStr(LocalTimeOfUtcSeconds(info));
        db.LogConfigChange(rpsId, 0, true, number, nullptr, 0, changed, DateTimeToStr(time),
                           TranslateFormat(QStringLiteral("The clock was changed to %s"), {changed}), time);
        break;
    }
    default:
        break;
    }
}

void TRyndoTypedEventlog::WriteAlarm(const TRyndoLogEntry& entry, int type, std::uint32_t info, TDateTime time)
{
    const bool kemba = IsKemba();
    // On a Kemba the high word carries the severity and must be masked off before the alarm is
    // looked up.
    const int index = static_cast<int>(kemba ? info & 0xFFFF : info);
    TRyndoAlarmState* state = FindAlarmState(type, index);
    if (!state)
        return;
    const int severity = kemba ? KembaSeverity(info, *state) : state->GetSeverity();
    // A Kemba alarm is written only with severity 0, 1 or 3, so one whose own severity is 2 or 4
    // is left out. For a Hesta anything below 5 is written.
    const bool written = kemba ? severity == 0 || severity == 1 || severity == 3 : severity < 5;
    if (!written)
        return;
    // These types report an alarm that began and are logged as 1; the remaining alarm types, 3,
    // 14, 16, 18 and 24, are logged as 2.
    const bool active = type == 2 || type == 13 || type == 15 || type == 17 || (kemba && type == 23);
    // One group value serves the row's device, the group column and the member id, which keeps the
    // three in agreement.
    const int group = GroupInPontal(state->GetGroup());
    GetDBQueuer().LogSystemAlarm(RowRpsId(group), active ? 1 : 2, true, static_cast<int>(entry.Number), nullptr, group,
                                 state->GetDescription(), PriorityOfSeverity(severity), state->GetAlarmId(), time,
                                 MemberRpsId(group));
}

void TRyndoTypedEventlog::WriteOutputChange(const TRyndoLogEntry& entry, int type, std::uint32_t info, TDateTime time)
{
    // A record of an output the device no longer has names no channel: it is skipped.
    IChannel* channel = FindOutputChannel(type, info);
    if (!channel)
        return;
    const TMibObject* label = channel->GetAlphaLabelObject();
    const TMibObject* groupObject = channel->GetGroupObject();
    // A channel without a group object, or with one not yet read, counts as group 0 and its row
    // stays under this device.
    const int group = GroupInPontal(groupObject && groupObject->GetValueIsSet() ? groupObject->GetIntegerValue() : 0);
    QString state;
    // Types 21 and 22 mean different things by model: on a Kemba they are Active Manual and
    // Automatic, on a Hesta Active and Inactive.
    if (IsKemba())
        state = type == 21 ? QStringLiteral("Active Manual") : type == 25 ? QStringLiteral("Inactive Manual")
                                                                          : QStringLiteral("Automatic");
    else
        state = type == 19 || type == 21 ? QStringLiteral("Active") : QStringLiteral("Inactive");
    // The record carries only the new state, so the previous one is given as Unknown.
    GetDBQueuer().LogRealtimeChange(RowRpsId(group), label ? label->GetValueAsString() : QString(), true,
                                    static_cast<int>(entry.Number), nullptr, group, TranslateText(state),
                                    TranslateText(QStringLiteral("Unknown")), time, MemberRpsId(group));
}

// ---- data logs

QString TRyndoDatalog::ProgressFormat() const
{
    return QStringLiteral("Uploading datalog entries. %d entries outstanding.");
}

std::int64_t TRyndoDatalog::FirstRecord() const
{
    // A log holding a single record is not read yet.
    const std::int64_t earliest = Earliest();
    const std::int64_t latest = Latest();
    // Equal numbers mean a single record: with 7 as both earliest and latest nothing is read, and
    // once the latest is 8 both 7 and 8 are.
    if (FLastRecord >= latest || earliest >= latest)
        return kNothingToRead;
    return std::max(earliest, FLastRecord + 1);
}

void TRyndoDatalog::StoreBatch()
{
    // A batch that completes after the remote log was switched off is dropped.
    if (!FUploadEnabled)
        return;
    for (const std::unique_ptr<TRyndoLogEntry>& entry : FEntries) {
        // Room is tested first, so no row is offered to a full queue. A result of 0 or less also
        // ends the batch: if record 305 of 301 to 310 is refused, FLastRecord stays at 304 and
        // reading resumes at 305.
        if (!HasRoomForRecord()
            || GetDBQueuer().AddRemoteDataLogRecord(Rps.RpsId, RecordValues(*entry), true, static_cast<int>(entry->Number),
                                                    entry->Cell(0)->GetDateTimeValue())
                   <= 0)
            break;
        RecordStored(*entry);
    }
    // Done once for the batch and not for each row, also when the loop stopped early.
    GetDBQueuer().RefreshDataLogForms(Rps.RpsId);
}

TDataLogValues TRyndoDatalog::RemoteDataLogValues(const TRyndoLogEntry& entry)
{
    TDataLogValues values;
    // Values without a column keep the no-value, and so does the first one when the device reports
    // it as not available.
    values.fill(NoLoggedValue());
    const TMibObject* ac = entry.Cell(1);
    if (!ac->IsNotAvailable())
        values[0] = static_cast<float>(ac->GetCardinalValue());
    values[1] = entry.Cell(2)->GetRealValue();
    values[2] = entry.Cell(3)->GetRealValue();
    // The rectifier current (column 4) is read but not stored.
    values[3] = entry.Cell(5)->GetRealValue();
    values[4] = entry.Cell(6)->GetRealValue();
    return values;
}

void TRyndoDatalog::LogLocalValues()
{
    // Depends only on the local flag, so local rows are written whether or not uploading is
    // enabled.
    if (FLocalLogging)
        WriteLocalDataLogRow(Rps, LocalValueNames());
}

}  // namespace ovd
