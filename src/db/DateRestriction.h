#pragma once
// The date window of a log view as the log-view reader needs it: the view's own restriction state
// hands the reader one of these, and the reader binds its two ends as ":gt" and ":lt".

#include "core/DateTime.h"

namespace ovd {

struct TDateRestriction {
    enum TKind { rkNone = 0, rkPreviousDays = 1, rkBetween = 2 };

    int Kind = rkPreviousDays;
    int Days = 2;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;

    // None: from -1000.0 to 1 January 5000; previous days: now minus the days to now plus 2 days;
    // between: the two dates.
    void GetDateRange(TDateTime now, TDateTime& greaterThan, TDateTime& lessThan) const;
};

}  // namespace ovd
