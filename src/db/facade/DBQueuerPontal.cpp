// The facade's operations on a Pontal's logged channels: their rows in PontalChannels and their
// columns in the Pontal's value table.

#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/PontalChannelQI.h"
#include "db/PontalDataReaderQI.h"
#include "db/facade/DBQueuer.h"

namespace ovd {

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

int TDBQueuer::ReadPontalChannelConfig(int pontalId, int groupNumber, TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    if (!CheckReady())
        return -1;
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
    item->OnBatch = std::move(onBatch);
    item->SetOnError(std::move(onError));
    item->SetOnData(std::move(onData));
    return static_cast<int>(GetUIDBThreadedAccess().AddItem(std::move(item)));
}

}  // namespace ovd
