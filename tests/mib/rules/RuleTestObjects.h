#pragma once
// Objects and rules for the validation-rule tests: an item whose objects count their warning
// notifications, and a rule whose outcome the test sets.

#include "mib/MibTestItems.h"

#include "mib/IRule.h"
#include "mib/rules/ObjectSet.h"

#include <optional>

namespace ovd::test {

// Sets the value in the object's storage type; none clears it.
inline void PutValue(TMibObject& object, std::optional<double> value)
{
    if (!value)
        object.SetRawValue(nullptr, 0);
    else if (object.GetSpec()->GetSysType() == TSysType::stReal)
        object.SetRealValue(static_cast<float>(*value));
    else
        object.SetIntegerValue(static_cast<std::int32_t>(*value));
}

class TCountingObject : public TMibObject {
public:
    using TMibObject::TMibObject;
    void WarningChanged() override { ++Notifications; }
    int Notifications = 0;
};

// A rule that fails while Violated is set, with the given text, naming the given objects.
class TFlagRule : public TIRule {
public:
    explicit TFlagRule(std::initializer_list<TWarningObject> objects = {})
    {
        FWarning = std::make_unique<TValidationWarning>();
        for (const TWarningObject& object : objects)
            FWarning->AddObject(object);
    }
    void Check() override
    {
        UpdateWarning(Violated, [this] { return Text; });
    }
    void AddAffectedObjects(TObjectSet& /*list*/) const override {}

    bool Violated = false;
    QString Text;
};

}  // namespace ovd::test
