/*
 * Keeps a user's edit of a device value apart from the value polling reads, and hands the events
 * of the edit to the shared state object that FState selects. A setter stores the new value, then
 * UpdatePendingState compares it with the polled text and tells the state that a change was
 * entered or cancelled. Polling comes in through SetRawValue and ReadFromByteString and ends in
 * PolledValueChanged. BeginEdit must come before the first setter, since conflicts are judged
 * against the old value it takes. One program-wide registry hears of objects joining, leaving and
 * changing.
 */
#include "mib/EditableMibObject.h"

#include "core/DisplayTexts.h"
#include "core/FaultReporter.h"
#include "core/KeptOnce.h"
#include "core/Translations.h"
#include "mib/EditableMibObjectStates.h"
#include "mib/IRule.h"
#include "mib/MibClock.h"
#include "mib/MibTimeText.h"
#include "mib/PendingChangeOwners.h"

#include <functional>

namespace ovd {

// A device holds a hundred or more editable objects: each takes 40 bytes at most of a slab.
static_assert(sizeof(void*) != 8 || sizeof(TEditableMibObject) <= 40);

bool TEditableOwnership::operator<(const TEditableOwnership& other) const
{
    // std::less orders pointers to unrelated objects consistently, which the built-in < does not
    // promise.
    if (Rps != other.Rps)
        return std::less<const IEditableObjectOwner*>()(Rps, other.Rps);
    return RpsId != other.RpsId ? RpsId < other.RpsId : GroupId < other.GroupId;
}

namespace {

const TEditableMibObjectState& StateObjectOf(TEditableItemState state)
{
    switch (state) {
    case TEditableItemState::pcsNormal:
        break;
    case TEditableItemState::pcsPending:
        return GetEditableMibObjectState<TPending>();
    case TEditableItemState::pcsInvalid:
        return GetEditableMibObjectState<TInvalid>();
    case TEditableItemState::pcsConflicting:
        return GetEditableMibObjectState<TConflicting>();
    case TEditableItemState::pcsFailed:
        return GetEditableMibObjectState<TFailed>();
    }
    return GetEditableMibObjectState<TNormal>();
}

// Gives a reference, so the setter and the getter share one slot. It is null until a registry is
// set, and the object's methods then skip the notification.
IPendingChangeRegistry*& Registry()
{
    static IPendingChangeRegistry* registry = nullptr;
    return registry;
}

}  // namespace

void SetPendingChangeRegistry(IPendingChangeRegistry* registry)
{
    Registry() = registry;
}

IPendingChangeRegistry* GetPendingChangeRegistry()
{
    return Registry();
}

// In the order of TEditableItemState, whose value is the index: a new state needs its name at the
// matching place.
const std::array<QString, 5> kEditableItemStateNames = {
    QStringLiteral("pcsNormal"), QStringLiteral("pcsPending"), QStringLiteral("pcsInvalid"),
    QStringLiteral("pcsConflicting"), QStringLiteral("pcsFailed"),
};

const QString& EditableItemStateName(TEditableItemState state)
{
    return kEditableItemStateNames.at(static_cast<size_t>(state));
}

QString TEditableMibObjectState::GetValueAsString(const TEditableMibObject& obj) const
{
    return obj.GetNewValueAsString();
}

std::int32_t TEditableMibObjectState::GetIntegerValue(const TEditableMibObject& obj) const
{
    return obj.GetNewIntegerValue();
}

bool TEditableMibObjectState::GetBooleanValue(const TEditableMibObject& obj) const
{
    return obj.GetNewBooleanValue();
}

float TEditableMibObjectState::GetRealValue(const TEditableMibObject& obj) const
{
    return obj.GetNewRealValue();
}

QString TEditableMibObjectState::GetStringValue(const TEditableMibObject& obj) const
{
    return obj.GetNewStringValue();
}

// The state and the ownership's number ride in the rest of the base's last word.
static_assert(sizeof(TEditableMibObject) <= sizeof(TMibObject) + 8);

TEditableMibObject::TEditableMibObject(TMibObjectSpec& spec) : TThreeValueMibObject(spec)
{
    Initialise();
}

TEditableMibObject::TEditableMibObject(TMibObjectSpec& spec, const QList<int>& indices)
    : TThreeValueMibObject(spec, indices)
{
    Initialise();
}

TEditableMibObject::~TEditableMibObject()
{
    // Asked whatever the state: ResetState may have left a listed object normal.
    if (IPendingChangeRegistry* registry = GetPendingChangeRegistry()) {
        // A view that fails must not end the program from a destructor.
        try {
            registry->Forget(*this);
        } catch (...) {
            ReportCurrentException();
        }
    }
}

// Clears names only in notes that already exist, so an object without notes gets none here. The
// owner and the device id stay; of the ownership only the group goes back to 0.
void TEditableMibObject::Initialise()
{
    ResetState();
    if (TEditNotes* notes = FindNotes()) {
        notes->VariableName = QString();
        notes->OwnVariableName = false;
        notes->Namer = nullptr;
    }
    if (GetGroupId() != 0) {
        TEditableOwnership ownership = Ownership();
        ownership.GroupId = 0;
        SetOwnership(ownership);
    }
}

const TEditableOwnership& TEditableMibObject::Ownership() const
{
    return TKeptNumbers<TEditableOwnership>::At(FOwnership);
}

// Kept ownerships are shared between objects and must not be changed in place. Callers copy the
// current one, change a field and store the number of the result here.
void TEditableMibObject::SetOwnership(const TEditableOwnership& ownership)
{
    FOwnership = TKeptNumbers<TEditableOwnership>::NumberOf(ownership);
}

void TEditableMibObject::SetRpsId(std::int32_t rpsId)
{
    TEditableOwnership ownership = Ownership();
    ownership.RpsId = rpsId;
    SetOwnership(ownership);
}

void TEditableMibObject::SetRps(IEditableObjectOwner* rps)
{
    TEditableOwnership ownership = Ownership();
    ownership.Rps = rps;
    SetOwnership(ownership);
}

void TEditableMibObject::ResetState()
{
    FState = TEditableItemState::pcsNormal;
}

const TEditableMibObjectState& TEditableMibObject::GetStateObject() const
{
    return StateObjectOf(FState);
}

bool TEditableMibObject::CanRetry() const
{
    return GetStateObject().CanRetry();
}

namespace {

// The object whose polled value this thread reads through the base class.
thread_local const TEditableMibObject* tReadingPolled = nullptr;

}  // namespace

// Compares with this object rather than testing for any mark, so that another object read in the
// meantime still answers through its own state.
bool TEditableMibObject::ReadingPolled() const
{
    return tReadingPolled == this;
}

// Marks this object for the length of one read, so that typed getters called from the base class
// give the polled value even while a change is pending. The previous mark is put back afterwards,
// which lets reads nest. It is put back on an exception too, or this thread would go on bypassing
// the state.
template <class F>
auto TEditableMibObject::ReadPolled(F read) const
{
    const TEditableMibObject* outer = tReadingPolled;
    tReadingPolled = this;
    try {
        auto result = read();
        tReadingPolled = outer;
        return result;
    } catch (...) {
        tReadingPolled = outer;
        throw;
    }
}

// The value is stored before the state hears of it, because the state reacts by comparing the
// polled text with the old one.
void TEditableMibObject::SetRawValue(const void* data, int size)
{
    TMibObject::SetRawValue(data, size);
    PolledValueChanged();
}

void TEditableMibObject::ReadFromByteString(const TByteString& bytes)
{
    TMibObject::ReadFromByteString(bytes);
    PolledValueChanged();
}

// In the normal state the call comes round twice: the state object asks GetPolledValueAsString,
// which sets the mark and calls the base class directly. The typed getters below follow the same
// pattern, and with the mark set they skip the state, which ends the circle.
QString TEditableMibObject::GetValueAsString() const
{
    return ReadingPolled() ? TMibObject::GetValueAsString() : GetStateObject().GetValueAsString(*this);
}

QString TEditableMibObject::GetStringValue() const
{
    return ReadingPolled() ? TMibObject::GetStringValue() : GetStateObject().GetStringValue(*this);
}

bool TEditableMibObject::GetBooleanValue() const
{
    return ReadingPolled() ? TMibObject::GetBooleanValue() : GetStateObject().GetBooleanValue(*this);
}

std::int32_t TEditableMibObject::GetIntegerValue() const
{
    return ReadingPolled() ? TMibObject::GetIntegerValue() : GetStateObject().GetIntegerValue(*this);
}

float TEditableMibObject::GetRealValue() const
{
    return ReadingPolled() ? TMibObject::GetRealValue() : GetStateObject().GetRealValue(*this);
}

QString TEditableMibObject::GetPolledValueAsString() const
{
    return ReadPolled([this] { return TMibObject::GetValueAsString(); });
}

std::int32_t TEditableMibObject::GetPolledIntegerValue() const
{
    return ReadPolled([this] { return TMibObject::GetIntegerValue(); });
}

bool TEditableMibObject::GetPolledBooleanValue() const
{
    return ReadPolled([this] { return TMibObject::GetBooleanValue(); });
}

float TEditableMibObject::GetPolledRealValue() const
{
    return ReadPolled([this] { return TMibObject::GetRealValue(); });
}

QString TEditableMibObject::GetPolledStringValue() const
{
    return ReadPolled([this] { return TMibObject::GetStringValue(); });
}

// Only Pending and Invalid react. In Conflicting and Failed a change of the rule has no effect
// until Pending is entered again and tests the rule itself.
void TEditableMibObject::WarningChanged()
{
    GetStateObject().WarningChanged(*this);
}

// Only the normal state takes the polled value as old. Opening the edit again on a pending change
// keeps the first old value, so a device value that moved meanwhile still shows as a conflict.
void TEditableMibObject::BeginEdit()
{
    GetStateObject().BeginEdit(*this);
}

void TEditableMibObject::EndEdit()
{
    GetStateObject().EndEdit(*this);
}

void TEditableMibObject::SetNewValueAsString(const QString& s)
{
    GetNewValueObject().SetValueAsString(s);
    UpdatePendingState();
}

void TEditableMibObject::SetNewIntegerValue(std::int32_t value)
{
    GetNewValueObject().SetIntegerValue(value);
    UpdatePendingState();
}

void TEditableMibObject::SetNewDateTimeValue(TDateTime value)
{
    GetNewValueObject().SetDateTimeValue(value);
    UpdatePendingState();
}

void TEditableMibObject::SetNewRawValue(const void* data, int size)
{
    GetNewValueObject().SetRawValue(data, size);
    UpdatePendingState();
}

void TEditableMibObject::UpdatePendingState()
{
    Notes().ChangeTime = GetMibLocalNow();
    // The texts are compared, so entering what the device already holds withdraws the change. With
    // 48 polled and 50 pending, entering 48 cancels and entering 52 keeps the change. In the
    // normal state the cancel does nothing.
    if (GetNewValueAsString() != GetPolledValueAsString())
        GetStateObject().ChangeEntered(*this);
    else
        GetStateObject().CancelChange(*this);
    // Checked last: the typed getters give the new value only once the state has left Normal.
    CheckRules();
}

void TEditableMibObject::ChangeSucceeded()
{
    GetStateObject().ChangeSucceeded(*this);
}

void TEditableMibObject::ChangeFailed(const QString& reason)
{
    GetStateObject().ChangeFailed(*this, reason);
    // Stored after the state has reacted, since ChangeStateTo clears the reason on each
    // transition.
    Notes().FailureReason = reason;
}

void TEditableMibObject::Retry()
{
    GetStateObject().Retry(*this);
}

void TEditableMibObject::CancelChange()
{
    GetStateObject().CancelChange(*this);
}

void TEditableMibObject::PolledValueChanged()
{
    GetStateObject().PolledValueChanged(*this);
}

bool TEditableMibObject::IsValid() const
{
    return !GetRule() || !GetRule()->IsViolated();
}

QString TEditableMibObject::GetErrorText() const
{
    if (!IsValid())
        return GetRule()->GetWarningText();
    if (IEditableObjectOwner* owner = GetRps(); owner && owner->IsSendingPendingChanges())
        return QString();
    return GetFailureReason();
}

// The reference may point into the notes, where the next transition clears the text: copy it to
// keep it longer.
const QString& TEditableMibObject::GetFailureReason() const
{
    static const QString kNone;
    const TEditNotes* notes = FindNotes();
    return notes ? notes->FailureReason : kNone;
}

TDateTime TEditableMibObject::GetChangeTime() const
{
    const TEditNotes* notes = FindNotes();
    return notes ? notes->ChangeTime : 0;
}

QString TEditableMibObject::DefaultVariableName() const
{
    return QStringLiteral("v-") + GetSpec()->ComponentName;
}

void TEditableMibObject::SetVariableName(const QString& name)
{
    // The default name needs no notes of its own: it reads the same either way.
    if (!FindNotes() && name == DefaultVariableName())
        return;
    // A name set here displaces the namer, and setting a namer clears the name, so the two are not
    // in force together.
    Notes().VariableName = name;
    Notes().OwnVariableName = true;
    Notes().Namer = nullptr;
}

void TEditableMibObject::SetValueForm(TValueForm form, std::span<const TValueWord> words, int secondsPerUnit)
{
    if (form == TValueForm::Own && !FindNotes())
        return;
    TEditNotes& notes = Notes();
    notes.Form = form;
    notes.Words = words;
    notes.SecondsPerUnit = secondsPerUnit;
}

QString TEditableMibObject::FormText(bool set, std::int32_t number, const QString& own) const
{
    constexpr double kUnixEpochDays = 25569;
    constexpr double kSecondsPerDay = 86400;
    const TEditNotes* notes = FindNotes();
    // The item's own text stands for a value that is not set, and for an enumerated item, whose
    // text is already more than a number.
    if (!notes || notes->Form == TValueForm::Own || !set || GetSpec()->GetEnumeratedType())
        return own;
    switch (notes->Form) {
    case TValueForm::Words:
        for (const TValueWord& word : notes->Words)
            if (word.Value == number)
                return TranslateText(QString::fromLatin1(word.Word));
        // A value without a word in the list shows as its number.
        return QString::number(number);
    case TValueForm::DaysSince1970:
        // Shifts the count to day numbers in which 1 January 1970 is 25569: a value of 1 gives
        // 25570, the day after.
        return DateText(number + kUnixEpochDays);
    case TValueForm::TimeOfDay:
        // A fraction of a day: 90 in units of 60 seconds is 5400 / 86400 = 0.0625, or 01:30. The
        // cast to double comes first, so the product cannot overflow an int.
        return TimeText(double(number) * notes->SecondsPerUnit / kSecondsPerDay);
    case TValueForm::Own:
        break;
    }
    return own;
}

QString TEditableMibObject::GetOldValueText() const
{
    return FormText(GetOldValueObject().GetValueIsSet(), GetOldIntegerValue(), GetOldValueAsString());
}

QString TEditableMibObject::GetNewValueText() const
{
    return FormText(GetNewValueObject().GetValueIsSet(), GetNewIntegerValue(), GetNewValueAsString());
}

QString TEditableMibObject::GetPolledValueText() const
{
    return FormText(GetValueIsSet(), GetPolledIntegerValue(), GetPolledValueAsString());
}

void TEditableMibObject::SetVariableNamer(const IVariableNamer* namer)
{
    if (!namer && !FindNotes())
        return;
    Notes().Namer = namer;
    if (namer) {
        Notes().VariableName = QString();
        Notes().OwnVariableName = false;
    }
}

void TEditableMibObject::SetGroupId(int groupId)
{
    if (groupId == GetGroupId())
        return;
    TEditableOwnership ownership = Ownership();
    ownership.GroupId = groupId;
    SetOwnership(ownership);
    // Reached only when the group really changed. Pending, Invalid and Conflicting tell the views;
    // Normal and Failed stay silent.
    GetStateObject().Changed(*this);
}

QString TEditableMibObject::GetVariableName() const
{
    const TEditNotes* notes = FindNotes();
    if (notes && notes->Namer)
        return notes->Namer->VariableNameOf(*this);
    // The flag, not an empty text, marks a name as set, so an empty name can be set too.
    return notes && notes->OwnVariableName ? notes->VariableName : DefaultVariableName();
}

const IVariableNamer* TEditableMibObject::GetVariableNamer() const
{
    const TEditNotes* notes = FindNotes();
    return notes ? notes->Namer : nullptr;
}

QString TEditableMibObject::GetVariableCaption() const
{
    return TranslateVariableName(GetVariableName());
}

void TEditableMibObject::CheckRules()
{
    if (TIRule* rule = GetRule())
        rule->Check();
}

// FState is set before Enter runs, because Enter may change the state again: Pending with a
// violated rule ends as Invalid. After this call the object may therefore be in another state than
// the one asked for.
void TEditableMibObject::ChangeStateTo(const TEditableMibObjectState& state)
{
    if (TEditNotes* notes = FindNotes())
        notes->FailureReason.clear();
    FState = state.GetState();
    state.Enter(*this);
}

void TEditableMibObject::TakePolledAsOld()
{
    // The raw bytes are copied, not the text, so nothing is lost in conversion. A missing polled
    // value is passed on as null with size 0.
    const auto raw = GetRawValue();
    if (raw)
        GetOldValueObject().SetRawValue(raw->constData(), static_cast<int>(raw->size()));
    else
        GetOldValueObject().SetRawValue(nullptr, 0);
}

void TEditableMibObject::Commit()
{
    const auto raw = GetNewRawValue();
    // Must come before SetRawValue, which reports a polled change. With old 48 and new 50, a still
    // pending object would see 50 differ from 48 and turn Conflicting; the normal state ignores
    // the event.
    ChangeState<TNormal>();
    if (raw)
        SetRawValue(raw->constData(), static_cast<int>(raw->size()));
    else
        SetRawValue(nullptr, 0);
    // Last, so that the registry finds the object normal and holding the committed value.
    RemoveFromPendingChanges();
}

void TEditableMibObject::AddToPendingChanges()
{
    if (IPendingChangeRegistry* registry = GetPendingChangeRegistry())
        registry->Add(*this);
}

void TEditableMibObject::RemoveFromPendingChanges()
{
    if (IPendingChangeRegistry* registry = GetPendingChangeRegistry())
        registry->Remove(*this);
}

void TEditableMibObject::TellViews()
{
    if (IPendingChangeRegistry* registry = GetPendingChangeRegistry())
        registry->ItemChanged(*this);
}

}  // namespace ovd
