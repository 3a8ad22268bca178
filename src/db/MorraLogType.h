#pragma once
// The logs of a Morra battery monitor: stored as the log type id of its analogue value rows and the
// key of its latest-number columns; the value names are also the data-source texts of its queries.

#include <cstdint>

namespace ovd {

enum TMorraLogType : std::uint8_t {
    ltOVD2Logged,  // values the program polled itself
    ltWeeklyFloat,
    ltYearlyFloat,
    ltFullDischarge,
    ltPartialDischargeA,
    ltPartialDischargeB,
};

}  // namespace ovd
