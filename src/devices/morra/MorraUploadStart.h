#pragma once
// How a Morra log uploader starts once it may: on the unit whose log it stored before, on another
// unit at the same address, or on a unit never registered, whose old records may be searched by
// time.

#include "core/DateTime.h"

#include <QString>

namespace ovd {

enum class TMorraUploadStart {
    // The unit whose log was stored: read on from the stored number.
    SameDevice,
    // Another unit: start at its Latest, nothing old is read.
    ReplacedDevice,
    // Never registered, with days to read: find the first record of that midnight.
    HistoricSearch,
    // Never registered: the uploader's own start for a new unit.
    NewDevice,
};

// serialAtCreation is the unit's registered serial number when the uploader was made (empty or
// "-1": none registered).
TMorraUploadStart DecideMorraUploadStart(const QString& serialAtCreation, const QString& serial, int daysToRead,
                                         bool allowHistoricSearch);
// Midnight at the start of the day daysToRead days before now.
TDateTime MorraHistoricTarget(TDateTime now, int daysToRead);

}  // namespace ovd
