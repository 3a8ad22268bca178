/*
 * Turns a restriction into two bounds: 2 previous days at now 100.5 give 98.5 and 102.5, and an
 * unknown Kind counts as between.
 */
#include "db/DateRestriction.h"

namespace ovd {

void TDateRestriction::GetDateRange(TDateTime now, TDateTime& greaterThan, TDateTime& lessThan) const
{
    switch (Kind) {
    case rkNone:
        greaterThan = -1000.0;
        lessThan = EncodeDate(5000, 1, 1);
        break;
    case rkPreviousDays:
        greaterThan = now - Days;
        lessThan = now + 2;
        break;
    default:
        greaterThan = DateFrom;
        lessThan = DateTo;
        break;
    }
}

}  // namespace ovd
