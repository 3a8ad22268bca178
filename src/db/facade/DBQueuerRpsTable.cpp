// The facade's device rows, data log, notes, latest numbers and the RPS-list check.

#include "core/AppConfig.h"
#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/DataNoteQI.h"
#include "db/RpsColumnQI.h"
#include "db/RpsTableQI.h"
#include "db/facade/CheckRpsListQI.h"
#include "db/facade/DBQueuer.h"
#include "db/facade/RpsListLiveCheck.h"
#include "devices/framework/NodeTreeServices.h"
#include "devices/framework/RpsList.h"

namespace ovd {

namespace {

// Owns the item until it is handed over and leaves the readiness test to its callers. Used where
// the caller needs the work done before it goes on.
int RunSync(std::unique_ptr<TDBQueueItem> item)
{
    return static_cast<int>(GetDBAccess().AddItem(std::move(item)));
}

// Runs the reader on the synchronous executor and gives its result: preset when the device has no
// row, failed when the reader fails. The slot is shared with the handlers: an item submitted from
// another item's callback runs only after this returns.
template <class TReader, class TValue>
TValue ReadColumn(std::unique_ptr<TReader> reader, TValue preset, TValue failed)
{
    // Seeded with preset, which therefore survives a read that succeeds without finding a row.
    auto slot = std::make_shared<TValue>(preset);
    reader->SetOnData([slot](TDBQIReader& item, TIBSQL&) {
        const auto& column = static_cast<const TReader&>(item);
        // Result only counts when a row was found; copying it regardless would replace preset with
        // whatever the reader started with.
        if (column.RowFound)
            *slot = column.Result;
    });
    reader->SetOnError([slot, failed](TDBQIReader&, const QString&) { *slot = failed; });
    RunSync(std::move(reader));
    return *slot;
}

// Queues the reader on the writer, so that it sees what was queued before it; -1 when the database
// is not ready.
template <class TReader>
int ReadColumnQueued(TDBQueuer& queuer, std::unique_ptr<TReader> reader, std::function<void(int)> onNumber,
                     std::function<void()> onFailed)
{
    if (!queuer.CheckReady())
        return -1;
    reader->SetOnData([onNumber = std::move(onNumber)](TDBQIReader& item, TIBSQL&) {
        const auto& column = static_cast<const TReader&>(item);
        // A missing row is not a failure: it reaches onNumber as -1, while onFailed is kept for a
        // reader that could not do its work. A caller that stores the number must handle -1.
        onNumber(column.RowFound ? column.Result : -1);
    });
    reader->SetOnError([onFailed = std::move(onFailed)](TDBQIReader&, const QString&) { onFailed(); });
    return static_cast<int>(queuer.QueueWriter(std::move(reader)));
}

// A missing tree counts as not loaded cleanly, so the list check below is never told that all is
// well without one.
bool NodeTreeLoadedCleanly()
{
    const INodeTree* tree = GetNodeTree();
    return tree && tree->LoadedCleanly();
}

}  // namespace

void TDBQueuer::CheckRpsList()
{
    if (!CheckReady())
        return;
    // The item gets a single flag, true only when both the device list and the node tree loaded
    // cleanly. If the list did not, the tree isn't asked at all.
    RunSync(std::make_unique<TCheckRpsListQI>(GetRpsList().LoadWasClean() && NodeTreeLoadedCleanly()));
}

// Shared by the local and the remote data log. It is gated by CanQueueLogItem, as the Morra log
// rows are, and gives -1 when the row is refused.
int TDBQueuer::AddDataLogRecord(int rpsId, const TDataLogValues& values, bool updateLatest, int recordNumber,
                                std::uint8_t dataSource, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    auto item = std::make_unique<TDataLogWriterQI>(rpsId, updateLatest, recordNumber, QString(), dataSource, values,
                                                   timeStamp);
    // Set before queueing, because the item belongs to the writer after the next line.
    item->RpsIsLive = RpsListLiveCheck();
    return static_cast<int>(QueueWriter(std::move(item)));
}

int TDBQueuer::AddLocalDataLogRecord(int rpsId, const TDataLogValues& values, TDateTime timeStamp)
{
    // Local rows carry no device record number, so they pass -1 and leave the latest number alone
    // by passing false for updateLatest.
    const int handle = AddDataLogRecord(rpsId, values, false, -1, dsLocal, timeStamp);
    // The forms are refreshed whether or not the row was accepted; the handle, possibly -1, is
    // kept and returned afterwards.
    RefreshDataLogForms(rpsId);
    return handle;
}

// -1 stands both for local logging being switched off and for a refused row. When it is switched
// off, the forms are not refreshed either.
int TDBQueuer::AddLocalDataLogRecordIfEnabled(int rpsId, const TDataLogValues& values, TDateTime timeStamp)
{
    if (!GetAppConfig().GetLocalDatalogging())
        return -1;
    return AddLocalDataLogRecord(rpsId, values, timeStamp);
}

// Unlike a local row, a remote one keeps the record number it came with, and the caller decides
// whether it becomes the latest.
int TDBQueuer::AddRemoteDataLogRecord(int rpsId, const TDataLogValues& values, bool updateLatest, int recordNumber,
                                      TDateTime timeStamp)
{
    return AddDataLogRecord(rpsId, values, updateLatest, recordNumber, dsRemote, timeStamp);
}

int TDBQueuer::SetEventLogNote(int noteId, const QString& note)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TEventLogNoteQI>(noteId, note)));
}

int TDBQueuer::SetDataLogNote(int dataId, const QString& note)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TDataLogNoteQI>(dataId, note)));
}

int TDBQueuer::SetRpsNote(int rpsId, const QString& note)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TRpsNoteQI>(rpsId, note)));
}

// Three outcomes share one int: a stored number such as 41 is returned as 41, a device without a
// row gives -1, and a failed read or an unready database gives 0. The caller can't tell a stored 0
// from a failure.
int TDBQueuer::GetLatestEventLogNumber(int rpsId)
{
    if (!CheckReady())
        return 0;
    return ReadColumn(std::make_unique<TLatestEventLogNumberReaderQI>(rpsId), -1, 0);
}

int TDBQueuer::GetLatestDataLogNumber(int rpsId)
{
    if (!CheckReady())
        return 0;
    return ReadColumn(std::make_unique<TLatestDataLogNumberReaderQI>(rpsId), -1, 0);
}

// Use this one when writes may still be waiting: it is queued behind them, so a number set with
// SetLatestEventLogNumber and queued true is written before it is read. GetLatestEventLogNumber
// does not go through that queue.
int TDBQueuer::ReadLatestEventLogNumber(int rpsId, std::function<void(int number)> onNumber,
                                        std::function<void()> onFailed)
{
    return ReadColumnQueued(*this, std::make_unique<TLatestEventLogNumberReaderQI>(rpsId), std::move(onNumber),
                            std::move(onFailed));
}

int TDBQueuer::ReadLatestDataLogNumber(int rpsId, std::function<void(int number)> onNumber,
                                       std::function<void()> onFailed)
{
    return ReadColumnQueued(*this, std::make_unique<TLatestDataLogNumberReaderQI>(rpsId), std::move(onNumber),
                            std::move(onFailed));
}

// Follows the same scheme as the numbers: -1.0 for a device without a row, 0.0 for a failure or an
// unready database.
TDateTime TDBQueuer::GetLatestEventLogTimeStamp(int rpsId)
{
    if (!CheckReady())
        return 0.0;
    return ReadColumn(std::make_unique<TLatestEventLogTimeStampReaderQI>(rpsId), TDateTime(-1.0), TDateTime(0.0));
}

// serial is always overwritten. The text "-1" means the device has no row, and a null string means
// the read failed or the database was not ready.
void TDBQueuer::GetLastRegisteredSerialNumber(int rpsId, QString& serial)
{
    serial = CheckReady() ? ReadColumn(std::make_unique<TLastRegisteredSerialNumberReaderQI>(rpsId),
                                       QStringLiteral("-1"), QString())
                          : QString();
}

void TDBQueuer::GetLastRegisteredAppVersion(int rpsId, QString& version)
{
    version = CheckReady() ? ReadColumn(std::make_unique<TLastRegisteredAppVersionReaderQI>(rpsId),
                                        QStringLiteral("-1"), QString())
                           : QString();
}

// With queued set, the write keeps its place among the writer's other items; otherwise it runs on
// the synchronous executor. An unready database gives 0 here, not the -1 used by most setters.
int TDBQueuer::SetLatestEventLogNumber(int rpsId, int number, bool queued)
{
    if (!CheckReady())
        return 0;
    auto item = std::make_unique<TLatestEventlogNumberWriterQI>(rpsId, number);
    return queued ? static_cast<int>(QueueWriter(std::move(item))) : RunSync(std::move(item));
}

int TDBQueuer::SetLatestDataLogNumber(int rpsId, int number, bool queued)
{
    if (!CheckReady())
        return 0;
    auto item = std::make_unique<TLatestDataLogNumberWriterQI>(rpsId, number);
    return queued ? static_cast<int>(QueueWriter(std::move(item))) : RunSync(std::move(item));
}

int TDBQueuer::SetLastRegisteredSerialNumber(int rpsId, const QString& serial)
{
    if (!CheckReady())
        return -1;
    return RunSync(std::make_unique<TLastRegisteredSerialNumberWriterQI>(rpsId, serial));
}

int TDBQueuer::SetLastRegisteredAppVersion(int rpsId, const QString& version)
{
    if (!CheckReady())
        return -1;
    return RunSync(std::make_unique<TLastRegisteredAppVersionWriterQI>(rpsId, version));
}

// Adding a device of any of the three kinds runs synchronously, so that code which follows can
// refer to its row. Each kind has its own item.
int TDBQueuer::AddRps(int rpsId, const QString& name, const QString& location)
{
    if (!CheckReady())
        return -1;
    return RunSync(std::make_unique<TAddRpsQI>(rpsId, name, location));
}

int TDBQueuer::AddMorra(int rpsId, const QString& name, const QString& location)
{
    if (!CheckReady())
        return -1;
    return RunSync(std::make_unique<TAddMorraQI>(rpsId, name, location));
}

int TDBQueuer::AddPontal(int pontalId, const QString& name, const QString& location)
{
    if (!CheckReady())
        return -1;
    return RunSync(std::make_unique<TPontalAddQI>(pontalId, name, location));
}

// Queued, unlike adding, so that rows already waiting for this device are written before it is
// deleted and not after.
int TDBQueuer::DeleteRps(int rpsId)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TDeleteRpsQI>(rpsId)));
}

int TDBQueuer::DeletePontal(int pontalId)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TPontalDeleteQI>(pontalId)));
}

int TDBQueuer::SetRpsName(int rpsId, const QString& name)
{
    if (!CheckReady())
        return -1;
    return RunSync(std::make_unique<TRpsNameWriterQI>(rpsId, name));
}

int TDBQueuer::SetRpsLocation(int rpsId, const QString& location)
{
    if (!CheckReady())
        return -1;
    return RunSync(std::make_unique<TRpsLocationWriterQI>(rpsId, location));
}

// A Pontal's name and location are written by the same items as those of other devices, with
// pontalId used as the device id. A change to SetRpsName or SetRpsLocation therefore affects
// Pontals too.
int TDBQueuer::SetPontalName(int pontalId, const QString& name)
{
    return SetRpsName(pontalId, name);
}

int TDBQueuer::SetPontalLocation(int pontalId, const QString& location)
{
    return SetRpsLocation(pontalId, location);
}

}  // namespace ovd
