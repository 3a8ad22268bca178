// The facade's operations on a Pontal's logged channels: their rows in PontalChannels and their
// columns in the Pontal's value table.

#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/PontalChannelQI.h"
#include "db/PontalDataReaderQI.h"
#include "db/facade/DBQueuer.h"

namespace ovd {

// Runs on the synchronous executor, while removing and updating a channel go through the writer's
// queue. -1 means nothing was submitted.
int TDBQueuer::AddPontalChannel(const TPontalChannelCompleteRecord& record)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(GetDBAccess().AddItem(std::make_unique<TPontalAddChannelQI>(record)));
}

int TDBQueuer::RemovePontalChannel(int pontalId, const QString& fieldName)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TPontalRemoveChannelQI>(pontalId, fieldName)));
}

int TDBQueuer::UpdatePontalChannel(const TPontalChannelUpdateRecord& record)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TPontalUpdateChannelQI>(record)));
}

int TDBQueuer::UpdatePontalChannelStatus(const TPontalChannelStatusRecord& record)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TPontalUpdateChannelStatusQI>(record)));
}

// Goes to the UI's threaded access, so the caller doesn't wait for the rows. If the database is
// not ready, the result is -1 and neither handler is called.
int TDBQueuer::ReadPontalChannelConfig(int pontalId, int groupNumber, TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    if (!CheckReady())
        return -1;
    // The item is fully set up before AddItem, because ownership passes there and it can't be
    // touched afterwards.
    auto item = std::make_unique<TPontalChannelConfigReaderQI>(pontalId, groupNumber);
    item->SetOnError(std::move(onError));
    item->SetOnData(std::move(onData));
    return static_cast<int>(GetUIDBThreadedAccess().AddItem(std::move(item)));
}

int TDBQueuer::ReadPontalData(int pontalId, const QStringList& columns, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                              const TDateRestriction& restriction, int lastEventId,
                              std::function<void(TPontalDataBatch&&)> onBatch)
{
    if (!CheckReady())
        return -1;
    auto item = std::make_unique<TPontalDataReaderQI>(pontalId, restriction, lastEventId, columns);
    // Batches go to onBatch as rvalues, so the receiver may move the rows out instead of copying
    // them. Like the other handlers, it must be set before the item is submitted.
    item->OnBatch = std::move(onBatch);
    item->SetOnError(std::move(onError));
    item->SetOnData(std::move(onData));
    return static_cast<int>(GetUIDBThreadedAccess().AddItem(std::move(item)));
}

namespace {

// The rows the reader read on the synchronous executor; none when it failed.
TPontalDataBatch ReadNow(std::unique_ptr<TPontalRowsReaderQI> item)
{
    // Starts as an empty batch, which is what a failed read returns. It is shared with the
    // handler, so it stays valid even if the item runs after this function has returned.
    auto rows = std::make_shared<TPontalDataBatch>();
    item->SetOnData([rows](TDBQIReader& reader, TIBSQL&) { *rows = static_cast<TPontalRowsReaderQI&>(reader).Rows(); });
    GetDBAccess().AddItem(std::move(item));
    return std::move(*rows);
}

}  // namespace

TPontalDataBatch TDBQueuer::ReadPontalRows(int pontalId, std::vector<std::int32_t> eventIds)
{
    // An empty id list is answered here without running a query. The caller can't tell this from
    // an unready database or a failed read: all give an empty batch.
    if (!CheckReady() || eventIds.empty())
        return {};
    return ReadNow(std::make_unique<TPontalRowsReaderQI>(pontalId, std::move(eventIds)));
}

// Blocks until the rows are read. The overload below builds the same reader with the same
// arguments but delivers the rows through callbacks.
TPontalDataBatch TDBQueuer::ReadPontalColumns(int pontalId, const QStringList& columns, std::int32_t firstId,
                                              std::int32_t lastId)
{
    if (!CheckReady())
        return {};
    return ReadNow(std::make_unique<TPontalRowsReaderQI>(pontalId, columns, firstId, lastId));
}

// The version for larger reads that should not hold up the caller. With -1 nothing is submitted,
// so onEnd isn't called either and the caller must not wait for it.
int TDBQueuer::ReadPontalColumns(int pontalId, const QStringList& columns, std::int32_t firstId, std::int32_t lastId,
                                 std::function<void(TPontalDataBatch&&)> onBatch, std::function<void()> onEnd,
                                 TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    if (!CheckReady())
        return -1;
    auto item = std::make_unique<TPontalRowsReaderQI>(pontalId, columns, firstId, lastId);
    item->OnBatch = std::move(onBatch);
    item->OnEnd = std::move(onEnd);
    item->SetOnError(std::move(onError));
    item->SetOnData(std::move(onData));
    return static_cast<int>(GetUIDBThreadedAccess().AddItem(std::move(item)));
}

}  // namespace ovd
