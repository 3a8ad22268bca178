#pragma once
// A device value that a user may change on a page. The change waits as a pending change until a
// download writes it, while polling keeps reading the device's value into the same object. Beside
// that polled value the object keeps the old value (the polled value when the edit began) and the
// new value (what the user entered). A shared state object decides which value the typed getters
// give and how the object reacts to each event of an edit.

#include "core/DateTime.h"
#include "mib/ThreeValueMibObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace ovd {

class IEditableObjectOwner;
class TEditableMibObject;

enum class TEditableItemState : std::uint8_t { pcsNormal, pcsPending, pcsInvalid, pcsConflicting, pcsFailed };

// The names by which the views show a state, through TranslateText.
extern const std::array<QString, 5> kEditableItemStateNames;
const QString& EditableItemStateName(TEditableItemState state);

// Names an object when it is asked for its name, from what the object stands for at that moment (a
// channel's label and group), so that no device keeps that text for every object it could name.
class IVariableNamer {
public:
    virtual QString VariableNameOf(const TEditableMibObject& obj) const = 0;

protected:
    ~IVariableNamer() = default;
};

// Who hears of an object's edits, which device it stands for and the group it is shown in. Many
// editable objects of a device have the same three, so each distinct three is kept once (for the
// program's life) and the objects keep its number.
struct TEditableOwnership {
    IEditableObjectOwner* Rps = nullptr;
    std::int32_t RpsId = 0;
    std::int32_t GroupId = 0;
    bool operator<(const TEditableOwnership& other) const;
};

// A value of a setting a page shows as a choice, and the word the page gives it.
struct TValueWord {
    std::int32_t Value;
    const char* Word;
};

// How the page that edits an object shows its value where the item's own text is a bare number:
// the item's own text, the page's words of a choice, a date (days since 1970) or a time of day (in
// units of SecondsPerUnit seconds).
enum class TValueForm : std::uint8_t { Own, Words, DaysSince1970, TimeOfDay };

// One stateless shared instance per state; every operation takes the object it acts on.
class TEditableMibObjectState {
public:
    virtual ~TEditableMibObjectState() = default;

    virtual void Changed(TEditableMibObject& /*obj*/) const {}
    virtual void BeginEdit(TEditableMibObject& /*obj*/) const {}
    // An edit that stored nothing.
    virtual void EndEdit(TEditableMibObject& /*obj*/) const {}
    virtual void PolledValueChanged(TEditableMibObject& /*obj*/) const {}
    virtual void ChangeSucceeded(TEditableMibObject& /*obj*/) const {}
    virtual void ChangeFailed(TEditableMibObject& /*obj*/, const QString& /*reason*/) const {}
    virtual void Retry(TEditableMibObject& /*obj*/) const {}
    virtual void CancelChange(TEditableMibObject& /*obj*/) const {}
    virtual void ChangeEntered(TEditableMibObject& /*obj*/) const {}
    virtual void WarningChanged(TEditableMibObject& /*obj*/) const {}
    virtual TEditableItemState GetState() const = 0;
    // The new value in every state but the normal one.
    virtual QString GetValueAsString(const TEditableMibObject& obj) const;
    virtual std::int32_t GetIntegerValue(const TEditableMibObject& obj) const;
    virtual bool GetBooleanValue(const TEditableMibObject& obj) const;
    virtual float GetRealValue(const TEditableMibObject& obj) const;
    virtual QString GetStringValue(const TEditableMibObject& obj) const;
    virtual bool CanRetry() const { return false; }
    virtual void Enter(TEditableMibObject& /*obj*/) const {}
    virtual const char* ClassName() const = 0;
};

// The single instance of a state class, made on first use.
template <class T>
const TEditableMibObjectState& GetEditableMibObjectState()
{
    static const T kInstance;
    return kInstance;
}

class TEditableMibObject : public TThreeValueMibObject {
public:
    explicit TEditableMibObject(TMibObjectSpec& spec);
    TEditableMibObject(TMibObjectSpec& spec, const QList<int>& indices);
    // A pending change goes with the object: the lists that hold it let it go and its views hear.
    ~TEditableMibObject() override;

    // An editable object never takes another object's value.
    void Assign(const TMibObject& /*source*/) override {}
    // Polling writes the polled value through these; the state hears of it.
    void SetRawValue(const void* data, int size) override;
    void ReadFromByteString(const TByteString& bytes) override;

    // Answered by the state; the getters not listed always read the polled value.
    QString GetValueAsString() const override;
    QString GetStringValue() const override;
    bool GetBooleanValue() const override;
    std::int32_t GetIntegerValue() const override;
    float GetRealValue() const override;
    void WarningChanged() override;

    void BeginEdit();
    void EndEdit();
    // Each stores the value entered; a text or value the item refuses raises before anything
    // else changes.
    void SetNewValueAsString(const QString& s);
    void SetNewIntegerValue(std::int32_t value);
    void SetNewDateTimeValue(TDateTime value);
    void SetNewRawValue(const void* data, int size);

    void ChangeSucceeded();
    // The reason stays until the next change of state.
    void ChangeFailed(const QString& reason);
    void Retry();
    void CancelChange();
    void PolledValueChanged();

    TEditableItemState GetState() const { return FState; }
    const TEditableMibObjectState& GetStateObject() const;
    // No rule, or a rule that holds.
    bool IsValid() const;
    // Only a conflict can be retried.
    bool CanRetry() const;
    bool CanDownload() const { return IsValid() && !CanRetry(); }
    // The rule's warning when a rule fails, else the reason of the last failed download (empty
    // while the device is sending its changes).
    QString GetErrorText() const;

    void SetGroupId(int groupId);
    int GetGroupId() const { return Ownership().GroupId; }
    void SetRpsId(std::int32_t rpsId);
    std::int32_t GetRpsId() const { return Ownership().RpsId; }
    void SetRps(IEditableObjectOwner* rps);
    IEditableObjectOwner* GetRps() const { return Ownership().Rps; }
    void SetVariableName(const QString& name);
    // The namer names the object from now on, until a name is set or the object is initialised
    // (null: the default name). Its owner takes it back (or sets a name) before it goes.
    void SetVariableNamer(const IVariableNamer* namer);
    const IVariableNamer* GetVariableNamer() const;
    // "v-" and the item's name unless one was set (made when asked: most objects keep it).
    QString GetVariableName() const;
    QString GetVariableCaption() const;
    const QString& GetFailureReason() const;
    TDateTime GetChangeTime() const;

    void CheckRules();
    // Back to the normal state with the default variable name and group.
    void Initialise();
    // Back to the normal state; no list hears of it.
    void ResetState();

    // The device's value as last read.
    QString GetPolledValueAsString() const;
    std::int32_t GetPolledIntegerValue() const;
    bool GetPolledBooleanValue() const;
    float GetPolledRealValue() const;
    QString GetPolledStringValue() const;
    std::optional<QByteArray> GetPolledRawValue() const { return GetRawValue(); }
    QString GetOldValueAsString() const { return GetOldValueObject().GetValueAsString(); }
    std::int32_t GetOldIntegerValue() const { return GetOldValueObject().GetIntegerValue(); }
    QString GetNewValueAsString() const { return GetNewValueObject().GetValueAsString(); }
    std::int32_t GetNewIntegerValue() const { return GetNewValueObject().GetIntegerValue(); }
    bool GetNewBooleanValue() const { return GetNewValueObject().GetBooleanValue(); }
    float GetNewRealValue() const { return GetNewValueObject().GetRealValue(); }
    QString GetNewStringValue() const { return GetNewValueObject().GetStringValue(); }
    // The page's edit shows the value so from now on (the words, static, outlive the object).
    void SetValueForm(TValueForm form, std::span<const TValueWord> words = {}, int secondsPerUnit = 1);
    // The old, new and polled values as the page that edited the object shows them.
    QString GetOldValueText() const;
    QString GetNewValueText() const;
    QString GetPolledValueText() const;
    std::optional<QByteArray> GetNewRawValue() const { return GetNewValueObject().GetRawValue(); }

    // For the states: every transition goes through ChangeState.
    template <class T>
    void ChangeState()
    {
        ChangeStateTo(GetEditableMibObjectState<T>());
    }
    void ChangeStateTo(const TEditableMibObjectState& state);
    // Old value := polled value, byte for byte.
    void TakePolledAsOld();
    bool PolledDiffersFromOld() const { return GetPolledValueAsString() != GetOldValueAsString(); }
    // Commits the new value: the normal state, the new value as the polled one, out of the lists.
    void Commit();
    void AddToPendingChanges();
    void RemoveFromPendingChanges();
    void TellViews();

private:
    void UpdatePendingState();
    // Runs a read of the base class on the object's own buffer, whatever the state.
    template <class F>
    auto ReadPolled(F read) const;

    // What an edit or a caller's own name leaves behind, made when first needed: most objects
    // are never edited and keep the default name.
    struct TEditNotes : TEditBlock {
        QString FailureReason;
        TDateTime ChangeTime = 0;
        QString VariableName;
        bool OwnVariableName = false;
        const IVariableNamer* Namer = nullptr;
        TValueForm Form = TValueForm::Own;
        int SecondsPerUnit = 1;
        std::span<const TValueWord> Words;
    };
    // A value of the object's item in the page's form; own when the form is the item's.
    QString FormText(bool set, std::int32_t number, const QString& own) const;
    std::unique_ptr<TEditBlock> MakeEditBlock() const override { return std::make_unique<TEditNotes>(); }
    TEditNotes& Notes() { return static_cast<TEditNotes&>(EditBlock()); }
    // Null while no edit, name or namer needed them.
    const TEditNotes* FindNotes() const { return static_cast<const TEditNotes*>(FindEditBlock()); }
    TEditNotes* FindNotes() { return static_cast<TEditNotes*>(FindEditBlock()); }
    QString DefaultVariableName() const;

    const TEditableOwnership& Ownership() const;
    void SetOwnership(const TEditableOwnership& ownership);
    // While a polled getter reads through the base class, whose text conversion calls the typed
    // getters that the state answers otherwise.
    bool ReadingPolled() const;

    // A device holds a hundred editable objects or more, so an object is its class, its value, its
    // state by code (each code having one shared state object) and the number of its ownership.
    TEditableItemState FState = TEditableItemState::pcsNormal;
    // 0: no owner, device 0, group 0.
    std::uint32_t FOwnership = 0;
};

}  // namespace ovd
