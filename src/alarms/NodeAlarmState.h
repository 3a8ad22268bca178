#pragma once
// The alarm indicator of a device's node in the browser tree: the highest state in the device's
// alarm list, passed up the tree only when it changes.

namespace ovd {

class TNode;
class TRps;

// Node takes the alarm state of rps's alarm list; when that changed its parent updates its own.
// Nothing while rps is null or has no alarm list.
void FollowRpsAlarmState(TNode& node, TRps* rps);

}  // namespace ovd
