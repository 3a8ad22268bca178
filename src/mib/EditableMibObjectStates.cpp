/*
 * Carries out the transitions of an edit as reactions that keep no data and act on the object
 * passed in. Events arrive from TEditableMibObject and lead back into it through ChangeState,
 * whose Enter call may at once move a Pending object on to Conflicting or Invalid.
 */
#include "mib/EditableMibObjectStates.h"

namespace ovd {

void TNormal::BeginEdit(TEditableMibObject& obj) const
{
    obj.TakePolledAsOld();
}

void TNormal::ChangeEntered(TEditableMibObject& obj) const
{
    // Listed first, because entering Pending may lead straight to Conflicting or Invalid, whose
    // Enter tells the views about the object.
    obj.AddToPendingChanges();
    obj.ChangeState<TPending>();
}

QString TNormal::GetValueAsString(const TEditableMibObject& obj) const
{
    return obj.GetPolledValueAsString();
}

std::int32_t TNormal::GetIntegerValue(const TEditableMibObject& obj) const
{
    return obj.GetPolledIntegerValue();
}

bool TNormal::GetBooleanValue(const TEditableMibObject& obj) const
{
    return obj.GetPolledBooleanValue();
}

float TNormal::GetRealValue(const TEditableMibObject& obj) const
{
    return obj.GetPolledRealValue();
}

QString TNormal::GetStringValue(const TEditableMibObject& obj) const
{
    return obj.GetPolledStringValue();
}

void TChangeState::ChangeEntered(TEditableMibObject& obj) const
{
    obj.ChangeState<TPending>();
    obj.TellViews();
}

void TChangeState::CancelChange(TEditableMibObject& obj) const
{
    obj.ChangeState<TNormal>();
    // Checked after the return to Normal, when the getters give the polled value again.
    obj.CheckRules();
    obj.RemoveFromPendingChanges();
}

void TChangeState::PolledValueChanged(TEditableMibObject& obj) const
{
    if (obj.PolledDiffersFromOld())
        obj.ChangeState<TConflicting>();
}

void TChangeState::Changed(TEditableMibObject& obj) const
{
    obj.TellViews();
}

void TChangeState::Enter(TEditableMibObject& obj) const
{
    obj.TellViews();
}

// A conflict is tested before the rule, so an object with both ends as Conflicting. One that stays
// Pending tells no view here, which is why callers follow up with TellViews.
void TPending::Enter(TEditableMibObject& obj) const
{
    if (obj.PolledDiffersFromOld())
        obj.ChangeState<TConflicting>();
    else if (!obj.IsValid())
        obj.ChangeState<TInvalid>();
}

void TPending::WarningChanged(TEditableMibObject& obj) const
{
    Enter(obj);
}

void TPending::ChangeSucceeded(TEditableMibObject& obj) const
{
    obj.Commit();
}

void TPending::ChangeFailed(TEditableMibObject& obj, const QString& /*reason*/) const
{
    obj.ChangeState<TFailed>();
}

void TInvalid::WarningChanged(TEditableMibObject& obj) const
{
    if (!obj.IsValid())
        return;
    obj.ChangeState<TPending>();
    obj.TellViews();
}

void TConflicting::PolledValueChanged(TEditableMibObject& obj) const
{
    if (obj.PolledDiffersFromOld())
        return;
    obj.ChangeState<TPending>();
    obj.TellViews();
}

void TConflicting::ChangeFailed(TEditableMibObject& obj, const QString& /*reason*/) const
{
    obj.TellViews();
}

void TConflicting::Retry(TEditableMibObject& obj) const
{
    // Must precede the change of state: with old 48 and polled 49, Pending would otherwise find
    // the difference and fall back to Conflicting.
    obj.TakePolledAsOld();
    obj.ChangeState<TPending>();
    obj.TellViews();
}

void TFailed::ChangeSucceeded(TEditableMibObject& obj) const
{
    obj.Commit();
}

void TFailed::ChangeFailed(TEditableMibObject& obj, const QString& /*reason*/) const
{
    obj.TellViews();
}

}  // namespace ovd
