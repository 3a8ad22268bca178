#include "mib/ThreeValueMibObject.h"

namespace ovd {

namespace {

// A value of the object checked against the object's limits, which a descendant may set apart
// from the item's.
class TValueOfOwner : public TMibObject {
public:
    TValueOfOwner(const TMibObject& owner, TMibObjectSpec& spec) : TMibObject(spec), FOwner(owner) {}
    TValueOfOwner(const TMibObject& owner, TMibObjectSpec& spec, const QList<int>& indices)
        : TMibObject(spec, indices), FOwner(owner)
    {
    }

    const TRange* GetRange() const override { return FOwner.GetRange(); }

private:
    const TMibObject& FOwner;
};

}  // namespace

TThreeValueMibObject::TThreeValueMibObject(TMibObjectSpec& spec)
    : TMibObject(spec),
      FOldValue(std::make_unique<TValueOfOwner>(*this, spec)),
      FNewValue(std::make_unique<TValueOfOwner>(*this, spec))
{
}

TThreeValueMibObject::TThreeValueMibObject(TMibObjectSpec& spec, const QList<int>& indices)
    : TMibObject(spec, indices),
      FOldValue(std::make_unique<TValueOfOwner>(*this, spec, indices)),
      FNewValue(std::make_unique<TValueOfOwner>(*this, spec, indices))
{
}

}  // namespace ovd
