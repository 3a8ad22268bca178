#pragma once
// The five edit states of an editable object. The machine, one row per state:
//
//   Normal      BeginEdit: old := polled; ChangeEntered: join the lists -> Pending
//   Pending     on entry: polled differs from old -> Conflicting, else rule violated -> Invalid;
//               ChangeSucceeded: commit -> Normal; ChangeFailed -> Failed
//   Invalid     rule holds again -> Pending
//   Conflicting polled equals old again -> Pending; Retry: old := polled -> Pending
//   Failed      ChangeSucceeded: commit -> Normal
//
// From every state but Normal: ChangeEntered -> Pending, CancelChange -> Normal (out of the
// lists), and in Pending, Invalid and Failed a polled value that differs from old -> Conflicting.

#include "mib/EditableMibObject.h"

namespace ovd {

class TNormal : public TEditableMibObjectState {
public:
    void BeginEdit(TEditableMibObject& obj) const override;
    void ChangeEntered(TEditableMibObject& obj) const override;
    TEditableItemState GetState() const override { return TEditableItemState::pcsNormal; }
    QString GetValueAsString(const TEditableMibObject& obj) const override;
    std::int32_t GetIntegerValue(const TEditableMibObject& obj) const override;
    bool GetBooleanValue(const TEditableMibObject& obj) const override;
    float GetRealValue(const TEditableMibObject& obj) const override;
    QString GetStringValue(const TEditableMibObject& obj) const override;
    const char* ClassName() const override { return "TNormal"; }
};

// What every state with a pending change shares.
class TChangeState : public TEditableMibObjectState {
public:
    void ChangeEntered(TEditableMibObject& obj) const override;
    void CancelChange(TEditableMibObject& obj) const override;
    // To Conflicting when the device's value moved away from the old value.
    void PolledValueChanged(TEditableMibObject& obj) const override;
    void Changed(TEditableMibObject& obj) const override;
    void Enter(TEditableMibObject& obj) const override;
};

class TPending : public TChangeState {
public:
    void Enter(TEditableMibObject& obj) const override;
    void WarningChanged(TEditableMibObject& obj) const override;
    void ChangeSucceeded(TEditableMibObject& obj) const override;
    void ChangeFailed(TEditableMibObject& obj, const QString& reason) const override;
    TEditableItemState GetState() const override { return TEditableItemState::pcsPending; }
    const char* ClassName() const override { return "TPending"; }
};

class TInvalid : public TChangeState {
public:
    void WarningChanged(TEditableMibObject& obj) const override;
    TEditableItemState GetState() const override { return TEditableItemState::pcsInvalid; }
    const char* ClassName() const override { return "TInvalid"; }
};

class TConflicting : public TChangeState {
public:
    void PolledValueChanged(TEditableMibObject& obj) const override;
    void ChangeFailed(TEditableMibObject& obj, const QString& reason) const override;
    void Retry(TEditableMibObject& obj) const override;
    bool CanRetry() const override { return true; }
    TEditableItemState GetState() const override { return TEditableItemState::pcsConflicting; }
    const char* ClassName() const override { return "TConflicting"; }
};

class TFailed : public TChangeState {
public:
    void ChangeSucceeded(TEditableMibObject& obj) const override;
    void ChangeFailed(TEditableMibObject& obj, const QString& reason) const override;
    // A settled failure is not told of group changes.
    void Changed(TEditableMibObject& /*obj*/) const override {}
    TEditableItemState GetState() const override { return TEditableItemState::pcsFailed; }
    const char* ClassName() const override { return "TFailed"; }
};

}  // namespace ovd
