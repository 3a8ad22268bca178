#pragma once
// An editable object whose limits its holder sets instead of the item specification.

#include "mib/EditableMibObject.h"
#include "mib/Range.h"

namespace ovd {

class TFreeRangingEditableMibObject : public TEditableMibObject {
public:
    explicit TFreeRangingEditableMibObject(TMibObjectSpec& spec) : TEditableMibObject(spec) {}
    TFreeRangingEditableMibObject(TMibObjectSpec& spec, const QList<int>& indices) : TEditableMibObject(spec, indices) {}

    // 0 to 0 until the holder sets it.
    const TRange* GetRange() const override { return &FRange; }
    TRange& GetOwnRange() { return FRange; }

private:
    TRange FRange{0, 0};
};

}  // namespace ovd
