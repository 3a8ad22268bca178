#pragma once
// A feature may only be enabled while a companion value holds a given value: an enumeration value
// by name, or an integer.

#include "mib/IRule.h"

namespace ovd {

class TOnlyEnableIfValueEquals : public TIRule {
public:
    TOnlyEnableIfValueEquals(TMibObject* enabled, QString equals, TMibObject* value);

    void Check() override;
    void AddAffectedObjects(TObjectSet& list) const override;

private:
    bool ValueDiffers() const;

    TMibObject* FEnabled;
    TMibObject* FValue;
    QString FEquals;
};

}  // namespace ovd
