/*
 * Keeps each rule's warning, its entry in the rule container and the MIB objects it concerns in
 * step. A concrete rule's check passes its verdict to UpdateWarning, which activates or
 * deactivates the warning. A compound rule has no warning of its own and answers by asking its
 * members.
 */
#include "mib/IRule.h"

#include "mib/MibObject.h"
#include "mib/Rc.h"

#include <algorithm>

namespace ovd {

bool IsObjectEnabled(const TMibObject* object)
{
    // A null object and one without a value both count as disabled.
    return object && object->GetValueIsSet() && object->GetIntegerValue() == kEnabledValue;
}

TIRule::~TIRule()
{
    // The container must still exist here. The warning's objects are not notified.
    if (FWarning && FWarning->Active && FRuleContainer)
        FRuleContainer->RemoveWarning(*FWarning);
}

void TIRule::ActivateWarning(TValidationWarning& warning)
{
    if (FRuleContainer)
        FRuleContainer->AddWarning(warning);
    // Set before the notification, so that an object asking IsViolated from WarningChanged gets
    // the new state.
    warning.Active = true;
    NotifyWarningObjects(warning);
}

void TIRule::DeactivateWarning(TValidationWarning& warning)
{
    if (!warning.Active)
        return;
    if (FRuleContainer)
        FRuleContainer->RemoveWarning(warning);
    warning.Active = false;
    NotifyWarningObjects(warning);
}

void TIRule::NotifyWarningObjects(const TValidationWarning& warning)
{
    for (const TWarningObject& entry : warning.GetObjects())
        if (auto* const* object = std::get_if<TMibObject*>(&entry))
            (*object)->WarningChanged();
}

bool TIRule::IsViolated() const
{
    return FWarning && FWarning->Active;
}

QString TIRule::GetWarningText() const
{
    return IsViolated() ? FWarning->Text : QString();
}

void TIRule::UpdateWarning(bool violated, const std::function<QString()>& text)
{
    // FWarning must exist by now. The text is set first because activation hands the warning to
    // the container.
    FWarning->Text = violated ? text() : QString();
    if (violated)
        ActivateWarning(*FWarning);
    else
        DeactivateWarning(*FWarning);
}

void TCompoundRule::Check()
{
    for (TIRule* rule : FRules)
        rule->Check();
}

bool TCompoundRule::IsViolated() const
{
    // A compound without members is not violated.
    return std::any_of(FRules.begin(), FRules.end(), [](const TIRule* rule) { return rule->IsViolated(); });
}

QString TCompoundRule::GetWarningText() const
{
    QStringList texts;
    for (const TIRule* rule : FRules)
        if (rule->IsViolated())
            texts.append(rule->GetWarningText());
    // Trimming removes the blank that an empty member text would leave at either end.
    return texts.join(QLatin1Char(' ')).trimmed();
}

void TCompoundRule::AddAffectedObjects(TObjectSet& list) const
{
    for (const TIRule* rule : FRules)
        rule->AddAffectedObjects(list);
}

void TCompoundRule::AddVariableNames(QStringList& names) const
{
    for (const TIRule* rule : FRules)
        rule->AddVariableNames(names);
}

bool TCompoundRule::IsExcludedFromDownload(const TMibObject* mibObject) const
{
    // One member's objection is enough to exclude the object.
    return std::any_of(FRules.begin(), FRules.end(),
                       [mibObject](const TIRule* rule) { return rule->IsExcludedFromDownload(mibObject); });
}

}  // namespace ovd
