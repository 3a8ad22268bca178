#pragma once
// A group of values must be all zero or all non-zero.

#include "mib/IRule.h"

namespace ovd {

class TAllZeroOrAllNonZero : public TIRule {
public:
    TAllZeroOrAllNonZero() = default;

    void AddObject(TMibObject* object) { FObjects.push_back(object); }
    // None outside 0..Count-1.
    TMibObject* GetObject(int index) const;
    int Count() const { return static_cast<int>(FObjects.size()); }
    // Once the last object is added.
    void CreateWarning();

    void Check() override;
    void AddAffectedObjects(TObjectSet& list) const override;

private:
    // In the order of the rule specification; not owned.
    std::vector<TMibObject*> FObjects;
};

}  // namespace ovd
