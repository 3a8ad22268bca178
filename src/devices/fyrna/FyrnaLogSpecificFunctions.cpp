/*
 * Performs the data log's part of an upload: it builds the entries, asks the database queue which
 * numbers are missing, and stores records and the latest number. The upload step stores a batch
 * record by record and then calls EndBatch once, so the views refresh per batch.
 */
#include "devices/fyrna/FyrnaLogSpecificFunctions.h"

#include "core/Format.h"
#include "db/facade/DBQueuer.h"
#include "devices/fyrna/CUploadLogEntry.h"
#include "devices/fyrna/FyrnaLogEntry.h"
#include "devices/fyrna/FyrnaRps.h"

#include <bit>
#include <cstdint>

namespace ovd {

float FyrnaNotAvailableValue()
{
    // Copies the exact bits. The result compares unequal even to itself, so it cannot be found
    // with ==.
    return std::bit_cast<float>(std::uint32_t{0x7FFFFFFF});
}

QString FyrnaDateTimeText(TDateTime value)
{
    const TFormatSettings& settings = GetFormatSettings();
    return DateTimeToQDateTime(value).toString(settings.ShortDateFormat + QLatin1Char(' ') + settings.LongTimeFormat);
}

std::unique_ptr<TCUploadLogEntry> TFyrnaLogSpecificFunctions::CreateUploadCommand(TMibObject* earliestObject)
{
    return std::make_unique<TCUploadLogEntry>(earliestObject);
}

std::unique_ptr<TFyrnaLogEntry> TFyrnaDataLogSpecificFunctions::CreateLogEntry(int recordNumber)
{
    // Needs a loaded real-time interface, which the element checks before it creates an uploader.
    return std::make_unique<TFyrnaDatalogEntry>(*Device.GetRealTimeMibSpec(), recordNumber);
}

int TFyrnaDataLogSpecificFunctions::GetMissingIndexes(int first, int last, TDBQIErrorEvent onError,
                                                      TDBQIDataEvent onData)
{
    return GetDBQueuer().GetMissingDataLogIndexes(Device.RpsId, first, std::move(onError), std::move(onData), last);
}

int TFyrnaDataLogSpecificFunctions::FindIndexesByTimeStamps(TDateTime timeStamp, TDBQIErrorEvent onError,
                                                            TDBQIDataEvent onData)
{
    return GetDBQueuer().FindDataLogIndexesByTimeStamps(Device.RpsId, std::move(onError), std::move(onData), timeStamp);
}

void TFyrnaDataLogSpecificFunctions::StoreRecord(const TFyrnaLogEntry& entry, bool updateLatest)
{
    const auto& record = static_cast<const TFyrnaDatalogEntry&>(entry);
    TDataLogValues values;
    // Filled first, so the columns after the six measured ones stay not available.
    values.fill(FyrnaNotAvailableValue());
    for (int i = 0; i < TFyrnaDatalogEntry::kValueCount; ++i)
        values[static_cast<std::size_t>(i)] = record.GetValue(i);
    // Validity is not tested here; the upload step does that before storing.
    GetDBQueuer().AddRemoteDataLogRecord(Device.RpsId, values, updateLatest, record.RecordNumber, record.GetTimeStamp());
}

void TFyrnaDataLogSpecificFunctions::EndBatch()
{
    GetDBQueuer().RefreshDataLogForms(Device.RpsId);
}

void TFyrnaDataLogSpecificFunctions::SetLatestNumber(int number, bool queued)
{
    GetDBQueuer().SetLatestDataLogNumber(Device.RpsId, number, queued);
}

int TFyrnaDataLogSpecificFunctions::GetLatestNumber()
{
    if (!Device.RtdbVersionAbove38() || !GetDBQueuer().IsDatabaseReady())
        return -1;
    return GetDBQueuer().GetLatestDataLogNumber(Device.RpsId);
}

int TFyrnaDataLogSpecificFunctions::ReadLatestNumber(std::function<void(int number)> onNumber,
                                                     std::function<void()> onFailed)
{
    if (!Device.RtdbVersionAbove38()) {
        // Answers before returning, so the caller must have set its state already. The 0 keeps it
        // from being taken for a failed request.
        onNumber(-1);
        return 0;
    }
    return GetDBQueuer().ReadLatestDataLogNumber(Device.RpsId, std::move(onNumber), std::move(onFailed));
}

bool TFyrnaDataLogSpecificFunctions::ReadsWrittenNumber() const
{
    // For an older interface ReadLatestNumber gives -1 whatever was written, so a written number
    // must not be kept.
    return Device.RtdbVersionAbove38();
}

}  // namespace ovd
