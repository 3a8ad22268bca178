/*
 * Builds a check that holds the live-id set itself and answers false for every id when there is no
 * set.
 */
#include "db/facade/RpsListLiveCheck.h"

#include "devices/framework/RpsList.h"

namespace ovd {

TRpsLiveCheck RpsListLiveCheck()
{
    return [live = GetRpsList().LiveRpsSet()](int rpsId) { return live && live->Contains(rpsId); };
}

}  // namespace ovd
