#include "devices/morra/MorraUploadStart.h"

#include <cmath>

namespace ovd {

TMorraUploadStart DecideMorraUploadStart(const QString& serialAtCreation, const QString& serial, int daysToRead,
                                         bool allowHistoricSearch)
{
    // "-1" is the store's word for a device it holds no serial number for: never registered, like
    // an empty one, not another unit whose logs were stored.
    if (!serialAtCreation.isEmpty() && serialAtCreation != QLatin1String("-1"))
        return serialAtCreation == serial ? TMorraUploadStart::SameDevice : TMorraUploadStart::ReplacedDevice;
    if (daysToRead > 0 && allowHistoricSearch)
        return TMorraUploadStart::HistoricSearch;
    return TMorraUploadStart::NewDevice;
}

TDateTime MorraHistoricTarget(TDateTime now, int daysToRead)
{
    return std::trunc(now - daysToRead);
}

}  // namespace ovd
