#pragma once
// A feature may only be enabled while a companion value is not zero.

#include "mib/IRule.h"

namespace ovd {

class TOnlyEnableIfNonZero : public TIRule {
public:
    TOnlyEnableIfNonZero(TMibObject* enabled, TMibObject* value);

    void Check() override;
    void AddAffectedObjects(TObjectSet& list) const override;

private:
    TMibObject* FEnabled;
    TMibObject* FValue;
};

}  // namespace ovd
