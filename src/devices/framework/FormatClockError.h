#pragma once
// The text of a clock-updated event: how far the device's clock was from the computer's.

#include <QString>

namespace ovd {

// difference: the computer's clock minus the device's, in days; positive when the device was
// behind. "The clock was 1 day 12 hours behind"; milliseconds are not shown.
QString FormatClockError(double difference);

}  // namespace ovd
