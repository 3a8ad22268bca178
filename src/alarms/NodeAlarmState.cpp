/*
 * Compares the highest state in the device's alarm list with the one the node holds, and climbs to
 * the parent node only when the two differ.
 */
#include "alarms/NodeAlarmState.h"

#include "alarms/RpsAlarmList.h"
#include "devices/framework/Node.h"
#include "devices/framework/Rps.h"

namespace ovd {

void FollowRpsAlarmState(TNode& node, TRps* rps)
{
    TRpsAlarmList* alarms = rps ? rps->GetRpsAlarmList() : nullptr;
    if (!alarms)
        return;
    const std::uint8_t state = alarms->GetAlarmState();
    if (state == node.AlarmState)
        return;
    node.AlarmState = state;
    if (TNode* parent = node.GetParent())
        parent->UpdateAlarmState();
}

}  // namespace ovd
