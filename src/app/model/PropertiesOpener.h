#pragma once
// How the browser and the device pages open the properties dialog without knowing its windows:
// the properties library registers the openers; while none is registered nothing opens. Each shows
// the dialog modally and returns true when anything was stored, so that the caller saves the RPS
// list or marks the map layout modified.

#include <functional>

class QWidget;

namespace ovd {

class TMapHotSpotDef;
class THotSpotNode;
class TNode;
class TRpsNode;

struct TPropertiesOpeners {
    // onStored, when given, runs after every successful store (a device page refreshes then).
    std::function<bool(QWidget* owner, TRpsNode& node, const std::function<void()>& onStored)> ForNode;
    std::function<bool(QWidget* owner, THotSpotNode& map)> ForMap;
    std::function<bool(QWidget* owner, TMapHotSpotDef& hotSpot)> ForHotSpot;
    std::function<bool(QWidget* owner, TNode& node)> ForAlarmBehaviour;
};

// Returns the previous openers.
TPropertiesOpeners SetPropertiesOpeners(TPropertiesOpeners openers);
const TPropertiesOpeners& GetPropertiesOpeners();

}  // namespace ovd
