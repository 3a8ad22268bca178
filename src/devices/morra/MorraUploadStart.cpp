#include "devices/morra/MorraUploadStart.h"

#include <cmath>

namespace ovd {

TMorraUploadStart DecideMorraUploadStart(const QString& serialAtCreation, const QString& serial, int daysToRead,
                                         bool allowHistoricSearch)
{
    if (!serialAtCreation.isEmpty())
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
