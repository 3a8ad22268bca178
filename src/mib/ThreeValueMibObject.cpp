#include "mib/ThreeValueMibObject.h"

namespace ovd {

TThreeValueMibObject::TThreeValueMibObject(TMibObjectSpec& spec)
    : TMibObject(spec), FOldValue(std::make_unique<TMibObject>(spec)), FNewValue(std::make_unique<TMibObject>(spec))
{
}

TThreeValueMibObject::TThreeValueMibObject(TMibObjectSpec& spec, const QList<int>& indices)
    : TMibObject(spec, indices),
      FOldValue(std::make_unique<TMibObject>(spec, indices)),
      FNewValue(std::make_unique<TMibObject>(spec, indices))
{
}

}  // namespace ovd
