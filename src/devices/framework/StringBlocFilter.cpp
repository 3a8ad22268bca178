/*
 * Expands a filter number into row numbers: 0 with count 3 gives 1, 2, 3.
 */
#include "devices/framework/StringBlocFilter.h"

namespace ovd {

QList<int> TStringBlocFilter::Selected(int number, int count)
{
    if (number != 0)
        return {number};
    QList<int> all;
    for (int i = 1; i <= count; ++i)
        all.append(i);
    return all;
}

}  // namespace ovd
