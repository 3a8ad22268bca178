#pragma once
// A MIB object that carries two more values of its own item: the base of the editable object,
// which keeps the value before an edit and the value entered beside the polled one.

#include "mib/MibObject.h"

namespace ovd {

class TThreeValueMibObject : public TMibObject {
public:
    explicit TThreeValueMibObject(TMibObjectSpec& spec);
    TThreeValueMibObject(TMibObjectSpec& spec, const QList<int>& indices);
    ~TThreeValueMibObject() override;

    // Both are made on the first use of either, as the objects of an item made afresh: most
    // objects are never edited. Once made they stay, since the change logs read the old value
    // after a change is sent and a value typed again after a cancel compares with it.
    TMibObject& GetOldValueObject() const;
    TMibObject& GetNewValueObject() const;
    bool HasEditValues() const { return FEditValues != nullptr; }

private:
    struct TEditValues;
    TEditValues& EditValues() const;

    mutable std::unique_ptr<TEditValues> FEditValues;
};

}  // namespace ovd
