#pragma once
// A MIB object that carries two more values of its own item: the base of the editable object,
// which keeps the value before an edit and the value entered beside the polled one.

#include "mib/MibObject.h"

namespace ovd {

class TThreeValueMibObject : public TMibObject {
public:
    explicit TThreeValueMibObject(TMibObjectSpec& spec);
    TThreeValueMibObject(TMibObjectSpec& spec, const QList<int>& indices);

    TMibObject& GetOldValueObject() const { return *FOldValue; }
    TMibObject& GetNewValueObject() const { return *FNewValue; }

private:
    std::unique_ptr<TMibObject> FOldValue;
    std::unique_ptr<TMibObject> FNewValue;
};

}  // namespace ovd
