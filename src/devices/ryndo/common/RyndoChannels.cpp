/*
 * Turns a device's table cells and plain items into channels for analogue and digital inputs,
 * analogue states, outputs and alarms. On MibSpecAvailable a channel binds its fields by item name
 * through the base's helpers, which note each field and its poll list, so that DestroyMibObjects
 * can unregister and release them from that one list. An item the MIB does not have marks the
 * channel as lacking, and the collection drops such channels once binding is done. Polled
 * configuration values then decide whether a channel is fitted, and real-time values whether it
 * can be controlled. A label the device does not hold is made locally, and a Kemba output merges
 * its state and control cells into one editable value.
 */
#include "devices/ryndo/common/RyndoChannels.h"

#include "app/model/GroupNameList.h"
#include "core/KeptOnce.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/mini/MiniPontal.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibSpec.h"
#include "mib/MibTypes.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace ovd {
namespace {

// A Kemba output's combined states, as its editable pair derives and writes them.
constexpr int kKembaActiveManual = 5;
// 5, 6 and 7 are the positions of "Active-Manual", "Inactive-Manual" and "Automatic" in the name
// list of CombinedStateSpec; a change to the order there must be made here too.
constexpr int kKembaInactiveManual = 6;
constexpr int kKembaAutomatic = 7;

}  // namespace

namespace {

QString ActiveText(bool active)
{
    return TranslateText(active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
}

// Empty for a null object and for one whose value has not been set, so callers need no check of
// their own.
QString DisplayText(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetValueAsString() : QString();
}

// A private label's type and specification depend only on their sizes and names: one of each
// serves every channel and device that asks for it.
struct TPrivateLabelSpec {
    // Declared before Spec and so destroyed after it: the specification points at this type.
    std::unique_ptr<TMibType> Type;
    TMibSpecRef<TMibObjectSpec> Spec;
};

// The reference stays good while other labels are added, because a std::map does not move its
// entries. Callers share the specification, so a change made through it shows in every label with
// the same key.
TMibObjectSpec& SharedPrivateLabelSpec(const QString& typeName, const QString& objectId, int maxSize, int minSize)
{
    static std::mutex guard;
    static std::map<std::tuple<QString, QString, int, int>, TPrivateLabelSpec> kept;
    // Held while the entry is filled as well, or two threads could both find Spec empty and build
    // it twice.
    const std::lock_guard lock(guard);
    // A first request creates an empty entry here, which the test of Spec then fills. All four
    // parts make the key: ("AuxTemp", "1", 23, 0) and ("AuxTemp", "1.2", 18, 0) are two entries.
    TPrivateLabelSpec& label = kept[{typeName, objectId, maxSize, minSize}];
    if (!label.Spec) {
        label.Type = std::make_unique<TMibPrimitiveType>(typeName, maxSize, minSize, TSysType::stString);
        label.Spec = TMibObjectSpec::Create(QStringLiteral("ProxyStateName"), objectId);
        label.Spec->TypeName = typeName;
        label.Spec->MibType = label.Type.get();
    }
    return *label.Spec;
}

}  // namespace

// ---- the channel base

TRyndoChannel::TRyndoChannel(TMiniPontal& rps, int channelNumber, int tableIndex, std::uint8_t type,
                             TRyndoGrading grading)
    : TMiniChannel(rps, channelNumber), TableIndex(tableIndex), Type(type), Grading(grading)
{
}

TRyndoChannel::~TRyndoChannel()
{
    // The derived part is gone by now, so this can reach only the base's version. If a derived
    // destructor has already released the bindings, none are left to release here.
    TRyndoChannel::DestroyMibObjects();
}

// Clears the field first, so a failed bind leaves null and not an old pointer. The name may be a
// plain object or a table column; without a MibSpec only the first test can succeed.
bool TRyndoChannel::Has(TMibObject*& field, const QString& name)
{
    field = nullptr;
    if (HasMibObject(name) || (Rps.MibSpec && Rps.MibSpec->HasMibTableColumn(name)))
        return true;
    // Stays set for the channel: one missing item is enough for
    // TRyndoChannelCollection::MibSpecAvailable to remove it. Optional items must therefore be
    // skipped by the caller and not tried here.
    FLacksItems = true;
    return false;
}

// Binds a plain object when the index is kScalar, else the table cell at that index. Returns null,
// with no binding added, when the item is missing.
TMibObject* TRyndoChannel::BindEditableItem(TMibObject*& field, const QString& name, int index, bool addToPending)
{
    if (!Has(field, name))
        return nullptr;
    field = index == kScalar ? CreateEditableObject(name) : CreateEditableTableObject(name, {index}, 1);
    // An editable binding reports kPollConfig2 as its poll kind, and ReleaseItem unregisters the
    // object from that list.
    FBindings.Add({field, kPollConfig2, true});
    if (addToPending)
        AddToPendingChanges(field);
    return field;
}

// Unlike the editable bind, this one registers the object for polling itself, and the same kind
// goes into the binding so that ReleaseItem undoes exactly that registration.
TMibObject* TRyndoChannel::BindConfigItem(TMibObject*& field, const QString& name, int index, int pollKind)
{
    if (!Has(field, name))
        return nullptr;
    field = index == kScalar ? GetMibObject(MibObjectClassOf<TMibObject>(), name)
                             : GetTableMibObject(MibObjectClassOf<TMibObject>(), name, {index}, 1);
    Rps.RegisterPolledObject(static_cast<std::uint8_t>(pollKind), field);
    FBindings.Add({field, pollKind, false});
    return field;
}

// With kNotPolledHere the object is created but joins no list. The binding records that, so
// ReleaseItem leaves the poll lists alone and whoever registers the object later must also
// unregister it.
TMibObject* TRyndoChannel::BindRealTimeItem(TMibObject*& field, const QString& name, int index, int pollKind)
{
    if (!Has(field, name))
        return nullptr;
    field = index == kScalar ? CreateRealTimeObject(name) : CreateRealTimeTableObject(name, {index}, 1);
    if (pollKind != kNotPolledHere)
        Rps.RegisterPolledObject(static_cast<std::uint8_t>(pollKind), field);
    FBindings.Add({field, pollKind, false});
    return field;
}

// Takes the cell at TableIndex from the real-time table objects, as an editable class on request.
TMibObject* TRyndoChannel::BindSharedRealTime(TMibObject*& field, const QString& name, int pollKind, bool editable)
{
    if (!Has(field, name))
        return nullptr;
    field = editable ? GetRealTimeTableMibObject(SpecMibObjectClassOf<TEditableMibObject>(), name, {TableIndex}, 1)
                     : GetRealTimeTableMibObject(MibObjectClassOf<TMibObject>(), name, {TableIndex}, 1);
    if (pollKind != kNotPolledHere)
        Rps.RegisterPolledObject(static_cast<std::uint8_t>(pollKind), field);
    // Marked as not editable even when the object is: the binding then keeps the real poll kind
    // instead of kPollConfig2, and ReleaseItem does not touch the pending changes for it.
    FBindings.Add({field, pollKind, false});
    return field;
}

// The channel owns the label through PrivateLabel and the returned pointer is only a view of it. A
// second call destroys the first label. No binding is added, so DestroyMibObjects has to clear it
// separately.
TEditableMibObject* TRyndoChannel::MakePrivateLabel(const QString& typeName, const QString& objectId, int maxSize,
                                                    int minSize, const QString& text)
{
    PrivateLabel = std::make_unique<TEditableMibObject>(SharedPrivateLabelSpec(typeName, objectId, maxSize, minSize));
    PrivateLabel->SetStringValue(text);
    return PrivateLabel.get();
}

// Undoes one bind, in the order poll list, pending changes, object, so that neither of the first
// two is left with a released object. A field without a binding is left as it is.
void TRyndoChannel::ReleaseItem(TMibObject*& field)
{
    for (auto it = FBindings.begin(); it != FBindings.end(); ++it) {
        // Compares the address of the field, not the object in it: two fields that hold the same
        // object, or null, are still told apart.
        if (!it->Binds(field))
            continue;
        if (field && it->PollKind() != kNotPolledHere)
            Rps.UnregisterPolledObject(static_cast<std::uint8_t>(it->PollKind()), field);
        if (field && it->Editable() && Rps.PendingChangeElement) {
            RemoveFromPendingChanges(field, false);
            Rps.PendingChangeElement->RemoveEditableObject(*field);
        }
        ReleaseMibObject(field);
        FBindings.Erase(it);
        // Erase has moved the later bindings into this place, so the loop must not go on with the
        // iterator.
        return;
    }
}

// Null and objects that are not editable fail the cast and are passed over.
void TRyndoChannel::NameAfterChannel(TMibObject* obj)
{
    if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
        editable->SetVariableNamer(this);
}

// Stores the present name in the objects that ask this channel for theirs, for use once the
// channel can no longer be asked. An object that has since been given another namer is left alone.
void TRyndoChannel::FixNames()
{
    auto fix = [this](TMibObject* obj) {
        auto* editable = dynamic_cast<TEditableMibObject*>(obj);
        if (editable && editable->GetVariableNamer() == this)
            editable->SetVariableName(VariableNameOf(*editable));
    };
    // A private label has no binding, so the loop over the bindings would miss it.
    for (TMibObject* obj : {AlphaLabelObject, GroupObject, NamedObject()})
        fix(obj);
    // Also those whose field a destructor has left behind.
    for (const TRyndoBinding& binding : FBindings)
        fix(binding.Field());
}

void TRyndoChannel::UpdateObjectLabels()
{
    // VariableNameOf uses this kept number, not the group object's present value, so names show
    // the group as it was at this call.
    FNamedGroup = IntegerOf(GroupObject);
    NameAfterChannel(AlphaLabelObject);
    NameAfterChannel(GroupObject);
}

QString TRyndoChannel::TypeText() const
{
    return TranslateText(ChannelTypeName(Type));
}

QString TRyndoChannel::LabelText(const TMibObject* label)
{
    return label && label->GetValueIsSet() ? label->GetStringValue() : QString();
}

// Tells the objects apart by address. With label "Door", type text "Relay", channel 3 and group
// name "Plant", the label object is called "Alpha Label of Door(Relay[3]) in group Plant". An
// object that is neither label nor group gets "v-" and its component name.
QString TRyndoChannel::VariableNameOf(const TEditableMibObject& obj) const
{
    const FormatArgs args{LabelText(AlphaLabelObject), TypeText(), ChannelNumber,
                          GetGroupNameList().GetDisplayGroupName(FNamedGroup)};
    if (&obj == AlphaLabelObject)
        return TranslateFormat(QStringLiteral("Alpha Label of %s(%s[%d]) in group %s"), args);
    if (&obj == GroupObject)
        return TranslateFormat(QStringLiteral("Group Value of %s(%s[%d]) in group %s"), args);
    return QStringLiteral("v-") + obj.GetSpec()->ComponentName;
}

void TRyndoChannel::DestroyMibObjects()
{
    // Must come first: the names are built from the label, which is released below.
    FixNames();
    // Field() gives the field itself and not a copy, so ReleaseItem finds the binding by address
    // and erases it. Each pass thus shortens the list and the loop ends.
    while (!FBindings.empty())
        ReleaseItem(FBindings.back().Field());
    // Cleared before the reset, or AlphaLabelObject would point at a destroyed label.
    if (AlphaLabelObject == PrivateLabel.get())
        AlphaLabelObject = nullptr;
    RemoveFromPendingChanges(PrivateLabel.get(), true);
    PrivateLabel.reset();
}

// The fallback covers both a null object and an unset value. Callers pass a number that leads to
// the wanted answer, such as -1 where an unread status must not match the fitted one.
int TRyndoChannel::IntegerOf(const TMibObject* obj, int otherwise) const
{
    return obj && obj->GetValueIsSet() ? obj->GetIntegerValue() : otherwise;
}

// ---- analogue inputs

TRyndoAnalogInput::TRyndoAnalogInput(TMiniPontal& rps, int channelNumber, int tableIndex, std::uint8_t type,
                                     TRyndoGrading grading, TAnalogInputItems items)
    : TRyndoChannel(rps, channelNumber, tableIndex, type, grading), Items(KeptOnce(std::move(items)))
{
}

void TRyndoAnalogInput::MibSpecAvailable()
{
    const int index = Items.Scalar ? kScalar : TableIndex;
    const bool sharedLabel = Items.LabelKind == TAnalogInputItems::lbShared;
    BindEditableItem(GroupObject, Items.Group, index, true);
    if (sharedLabel) {
        BindEditableItem(AlphaLabelObject, Items.Label, index, true);
    } else if (Items.LabelKind == TAnalogInputItems::lbAuxTemp) {
        AlphaLabelObject = MakePrivateLabel(QStringLiteral("AuxTemp"), QStringLiteral("1"), 23, 0,
                                            TranslateText(QStringLiteral("Auxiliary Temperature")));
    } else {
        // Channel 3 gets the object id "1.3" and the text "Current Input 3". The number in the id
        // gives each channel number a specification of its own, where the auxiliary label above
        // uses plain "1".
        AlphaLabelObject = MakePrivateLabel(QStringLiteral("AuxTemp"), QStringLiteral("1.%1").arg(ChannelNumber), 18, 0,
                                            TranslateFormat(QStringLiteral("Current Input %d"), {ChannelNumber}));
        AddToPendingChanges(AlphaLabelObject);
    }
    // An empty name means the model has no such item. Trying to bind it would mark the channel as
    // lacking items and have it removed.
    if (!Items.Status.isEmpty())
        BindConfigItem(StatusObject, Items.Status, index);
    if (!Items.Units.isEmpty())
        BindConfigItem(UnitsObject, Items.Units, index);
    // Kemba's value joins its poll only while the input is fitted (Config2Changed).
    BindRealTimeItem(ValueObject, Items.Value, index, Items.ValueWhileFitted ? kNotPolledHere : Items.ValueList);
    // A fresh value object is on no list by way of Config2Changed yet, so the next call there
    // decides anew.
    ValueRegistered = false;
    for (TMibObject* obj : {GroupObject, AlphaLabelObject})
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            BindEditableObject(*editable);
}

void TRyndoAnalogInput::DestroyMibObjects()
{
    // A value that is polled only while fitted was bound with kNotPolledHere, so ReleaseItem would
    // not unregister it. It has to leave the poll before the base releases the object.
    if (ValueRegistered && ValueObject)
        UnregisterRealTime2Object(ValueObject);
    ValueRegistered = false;
    TRyndoChannel::DestroyMibObjects();
    StatusObject = UnitsObject = ValueObject = nullptr;
}

// Compares the fitted state with ValueRegistered, so the value is registered or unregistered only
// on a change. When the status first reads FittedStatus the value joins the poll; further calls
// with the same status do nothing.
void TRyndoAnalogInput::Config2Changed()
{
    TMiniChannel::Config2Changed();
    if (!Items.ValueWhileFitted || !ValueObject)
        return;
    const bool fitted = IsFitted();
    if (fitted && !ValueRegistered)
        RegisterRealTime2Object(ValueObject);
    else if (!fitted && ValueRegistered)
        UnregisterRealTime2Object(ValueObject);
    ValueRegistered = fitted;
}

// Without a status item the input counts as fitted. A status not yet read counts as -1.
bool TRyndoAnalogInput::IsFitted() const
{
    return Items.Status.isEmpty() || IntegerOf(StatusObject, -1) == Items.FittedStatus;
}

TMibObject* TRyndoAnalogInput::GetUnitsObject() const
{
    // 30 is also the fallback, so a units object that is unset and one that reads 30 both give
    // null.
    return UnitsObject && IntegerOf(UnitsObject, 30) != 30 ? UnitsObject : nullptr;
}

void TRyndoAnalogInput::GetUnitsText(QString& text) const
{
    // The text comes from the specification of the value object, not from UnitsObject.
    text = ValueObject && ValueObject->GetSpec() ? TranslateText(ValueObject->GetSpec()->GetUnitsText()) : QString();
}

// ---- analogue states

TRyndoAnalogState::TRyndoAnalogState(TMiniPontal& rps, int channelNumber, int tableIndex, TRyndoGrading grading,
                                     TAnalogStateItems items)
    : TRyndoChannel(rps, channelNumber, tableIndex, 4, grading), Items(KeptOnce(std::move(items)))
{
}

QString TRyndoAnalogState::GetStateName() const
{
    return TranslateText(Items.High ? QStringLiteral("High") : QStringLiteral("Low"));
}

// Binds one of two layouts: the auxiliary temperature has a plain group and threshold and a fixed
// label, any other state has table cells at TableIndex and a label derived from its input's.
void TRyndoAnalogState::MibSpecAvailable()
{
    const QString stateName = GetStateName();
    if (IsAuxTemp()) {
        // Grade and state sit in the alarm table at the code of the enumeration's value.
        const auto* enumeration =
            dynamic_cast<const TMibEnumeratedType*>(Rps.MibSpec ? Rps.MibSpec->FindMibType(Items.AlarmEnumeration) : nullptr);
        const TEnumValue* value = enumeration ? enumeration->FindValueByName(Items.AlarmValue) : nullptr;
        // Used as the table index of grade and state below; it is 0 when the enumeration or the
        // value is not found.
        const int code = value ? value->Value : 0;
        BindEditableItem(GroupObject, Items.Group, kScalar, true);
        BindEditableItem(ThresholdObject, Items.Threshold, kScalar, true);
        BindConfigItem(GradeObject, Items.Grade, code);
        BindRealTimeItem(StateObject, Items.State, code, Items.StateList);
        const QString aux = TranslateText(QStringLiteral("Auxiliary Temperature"));
        // The size covers the joined text: in English "Auxiliary Temperature" is 21 characters, a
        // space makes 22, and "High" brings it to 26 of the 4 + 23 = 27 allowed.
        AlphaLabelObject = MakePrivateLabel(QStringLiteral("ProxyStateNameString"), QStringLiteral("1"),
                                            static_cast<int>(stateName.size()) + 23, 0, aux + QLatin1Char(' ') + stateName);
    } else {
        BindEditableItem(InputLabel, Items.Label, TableIndex, true);
        BindEditableItem(GroupObject, Items.Group, TableIndex, true);
        if (!Items.Status.isEmpty())
            BindConfigItem(StatusObject, Items.Status, TableIndex);
        BindEditableItem(ThresholdObject, Items.Threshold, TableIndex, true);
        BindConfigItem(GradeObject, Items.Grade, TableIndex);
        BindRealTimeItem(StateObject, Items.State, TableIndex, Items.StateList);
        const TMibPrimitiveType* labelType =
            InputLabel && InputLabel->GetSpec() ? InputLabel->GetSpec()->GetPrimitiveType() : nullptr;
        // Room for the longest input label, a space and the state name: with a MaxSize of 20 and
        // "High" the text needs 25 and the limit is 26.
        const int maxSize = (labelType ? labelType->MaxSize : 0) + static_cast<int>(stateName.size()) + 2;
        AlphaLabelObject = MakePrivateLabel(QStringLiteral("ProxyStateNameString"), QStringLiteral("1"), maxSize,
                                            labelType ? labelType->MinSize : 0, QString());
        // Has no effect while the input label is unread; GetAlphaLabelObject tries again at each
        // call.
        UpdateStateLabel();
    }
    BindLabelObjects();
}

// Builds "Room High" from the input label "Room". The auxiliary temperature is left out because
// its text was set in full when it was bound. The method can be const because only the label
// pointed to changes.
void TRyndoAnalogState::UpdateStateLabel() const
{
    if (IsAuxTemp() || !PrivateLabel || !InputLabel || !InputLabel->GetValueIsSet())
        return;
    PrivateLabel->SetStringValue(InputLabel->GetStringValue() + QLatin1Char(' ') + GetStateName());
}

// Rebuilds the text on each request, so an edited input label shows here. Reading AlphaLabelObject
// directly can give the text of an earlier request.
TMibObject* TRyndoAnalogState::GetAlphaLabelObject() const
{
    UpdateStateLabel();
    return AlphaLabelObject;
}

// A Gelvo state needs a status of 20, where it has a status item, and a threshold that is set and
// finite. The other models go by the grade alone, where 0 means not fitted.
bool TRyndoAnalogState::IsFitted() const
{
    if (Grading == TRyndoGrading::Gelvo) {
        const bool statusFitted = Items.Status.isEmpty() || IntegerOf(StatusObject, -1) == 20;
        return statusFitted && ThresholdObject && ThresholdObject->GetValueIsSet()
               && IsFiniteValue(ThresholdObject->GetRealValue());
    }
    return IntegerOf(GradeObject) != 0;
}

void TRyndoAnalogState::Config2Changed()
{
    TMiniChannel::Config2Changed();
    if (Member.SupportsChannels())
        ApplyGroupToObject(ThresholdObject);
}

void TRyndoAnalogState::UpdateObjectLabels()
{
    NameAfterChannel(ThresholdObject);
}

QString TRyndoAnalogState::VariableNameOf(const TEditableMibObject& obj) const
{
    if (&obj != ThresholdObject)
        return TRyndoChannel::VariableNameOf(obj);
    // Goes through GetAlphaLabelObject to get the refreshed label: for an input labelled "Room"
    // the name begins "Threshold of Room High".
    return TranslateFormat(QStringLiteral("Threshold of %s (%s[%d])"),
                           {DisplayText(GetAlphaLabelObject()), TypeText(), ChannelNumber});
}

void TRyndoAnalogState::BindLabelObjects()
{
    TMiniChannel::BindLabelObjects();
    if (auto* threshold = dynamic_cast<TEditableMibObject*>(ThresholdObject))
        BindEditableObject(*threshold);
}

void TRyndoAnalogState::GetActiveText(QString& text) const
{
    text = ActiveText(IsActive());
}

// ---- digital inputs

TRyndoDigitalInput::TRyndoDigitalInput(TMiniPontal& rps, int channelNumber, int tableIndex, std::uint8_t type,
                                       TRyndoGrading grading, TDigitalInputItems items)
    : TRyndoChannel(rps, channelNumber, tableIndex, type, grading), Items(KeptOnce(std::move(items)))
{
}

void TRyndoDigitalInput::MibSpecAvailable()
{
    BindEditableItem(AlphaLabelObject, Items.Label, TableIndex, true);
    BindEditableItem(GroupObject, Items.Group, TableIndex, true);
    // The status is read with the first configuration list, the one that says what is fitted.
    if (!Items.Status.isEmpty())
        BindConfigItem(StatusObject, Items.Status, TableIndex, kPollConfig1);
    BindConfigItem(ActiveStateObject, Items.ActiveState, TableIndex);
    BindConfigItem(GradeObject, Items.Grade, TableIndex);
    BindRealTimeItem(StateObject, Items.State, TableIndex, Items.StateList);
    BindLabelObjects();
}

// The status decides where the model has one, else the grade. NotFittedGrade is also the fallback,
// so a grade not yet read counts as not fitted.
bool TRyndoDigitalInput::IsFitted() const
{
    if (!Items.Status.isEmpty())
        return IntegerOf(StatusObject, -1) == Items.FittedStatus;
    return IntegerOf(GradeObject, Items.NotFittedGrade) != Items.NotFittedGrade;
}

void TRyndoDigitalInput::GetActiveStateText(QString& text) const
{
    text = DisplayText(ActiveStateObject);
}

void TRyndoDigitalInput::GetActiveText(QString& text) const
{
    text = ActiveText(IsActive());
}

// ---- outputs

TRyndoOutputChannel::TRyndoOutputChannel(TMiniPontal& rps, int channelNumber, int tableIndex, std::uint8_t type)
    : TRyndoChannel(rps, channelNumber, tableIndex, type, TRyndoGrading::Gelvo)
{
}

// GetValueObject is answered by the derived class, so the same code serves a two-state output and
// the combined state of a Kemba output.
void TRyndoOutputChannel::Config2Changed()
{
    TMiniChannel::Config2Changed();
    if (Member.SupportsChannels())
        ApplyGroupToObject(GetValueObject());
}

void TRyndoOutputChannel::UpdateObjectLabels()
{
    // The base call also refreshes the kept group number and names the label and group objects;
    // leaving it out would leave those to an earlier update.
    TRyndoChannel::UpdateObjectLabels();
    NameAfterChannel(GetValueObject());
}

QString TRyndoOutputChannel::VariableNameOf(const TEditableMibObject& obj) const
{
    if (&obj != GetValueObject())
        return TRyndoChannel::VariableNameOf(obj);
    return TranslateFormat(QStringLiteral("Current State of %s (%s[%d])"),
                           {DisplayText(AlphaLabelObject), TypeText(), ChannelNumber});
}

void TRyndoOutputChannel::BindLabelObjects()
{
    TMiniChannel::BindLabelObjects();
    if (auto* state = dynamic_cast<TEditableMibObject*>(GetValueObject()))
        BindEditableObject(*state);
}

void TRyndoOutputChannel::GetActiveStateText(QString& text) const
{
    text = DisplayText(ActiveStateObject);
}

// ---- two-state outputs and relays

TRyndoDigitalOutput::TRyndoDigitalOutput(TMiniPontal& rps, int channelNumber, int tableIndex,
                                         TDigitalOutputItems items)
    : TRyndoOutputChannel(rps, channelNumber, tableIndex, items.LabelToPending ? 10 : 9), Items(KeptOnce(std::move(items)))
{
}

TRyndoDigitalOutput::~TRyndoDigitalOutput()
{
    // Needed here although the base destructor has a call too: that one reaches only
    // TRyndoChannel's version, which knows nothing of Pair and would release the objects Pair was
    // built on first.
    TRyndoDigitalOutput::DestroyMibObjects();
}

void TRyndoDigitalOutput::MibSpecAvailable()
{
    BindEditableItem(AlphaLabelObject, Items.Label, TableIndex, Items.LabelToPending);
    BindEditableItem(GroupObject, Items.Group, TableIndex, true);
    if (!Items.Status.isEmpty())
        BindConfigItem(StatusObject, Items.Status, TableIndex);
    BindConfigItem(ActiveStateObject, Items.ActiveState, TableIndex);
    BindSharedRealTime(StateObject, Items.State, Items.StateList, true);
    // Not put on a poll list by this channel, unlike the state cell above.
    BindSharedRealTime(ControlObject, Items.Control, kNotPolledHere, false);
    // The pair takes both objects by reference, so it is made only when both were bound.
    if (auto* state = dynamic_cast<TEditableMibObject*>(StateObject); state && ControlObject) {
        Pair = std::make_unique<TGelvoDigOutEditableRealtimeObject>(*state, *ControlObject);
        AddRealTimeToPendingChanges(Pair.get());
    }
    BindLabelObjects();
}

void TRyndoDigitalOutput::DestroyMibObjects()
{
    // The pair leaves the pending changes, then is destroyed, and only then are the state and
    // control objects it refers to released.
    RemoveRealTimeFromPendingChanges(Pair.get());
    Pair.reset();
    TRyndoChannel::DestroyMibObjects();
    StatusObject = ActiveStateObject = StateObject = ControlObject = nullptr;
}

bool TRyndoDigitalOutput::IsFitted() const
{
    return Items.Status.isEmpty() || IntegerOf(StatusObject, -1) == Items.FittedStatus;
}

// ControlOnlyIn turns the meaning of the list round. With the list {2, 3} and ControlOnlyIn false,
// state 1 can be controlled and state 2 cannot; with true it is the other way about. An unset
// state is looked up as -1.
bool TRyndoDigitalOutput::CanControl() const
{
    const int state = IntegerOf(StateObject, -1);
    return Items.StatesWithoutControl.contains(state) == Items.ControlOnlyIn;
}

// ---- Kemba multi-state outputs

namespace {

// The combined state's item and its values, alike on every output of every Kemba: made once, for
// the program's life (a type and an item an output cost each device a couple of kilobytes).
TMibObjectSpec& CombinedStateSpec()
{
    // Initialised by the first caller, and the language makes other threads wait for it.
    static TMibObjectSpec* const kSpec = [] {
        auto type = std::make_unique<TMibEnumeratedType>(QStringLiteral("DO Values"));
        const QStringList names{"Active",   "Inactive",      "Missing",         "Disabled",
                                "Conflict", "Active-Manual", "Inactive-Manual", "Automatic"};
        // The value is the position in the list: "Active" is 0, "Conflict" 4 and "Automatic" 7.
        for (int value = 0; value < names.size(); ++value)
            type->AddValue(std::make_unique<TEnumValue>(names[value], value));
        TMibSpecRef<TMibObjectSpec> spec = TMibObjectSpec::Create(QStringLiteral("FProxyDOSpec"), QStringLiteral("1.2.3"));
        spec->TypeName = QStringLiteral("DO Values");
        // Type and item are both released from their owners here and never deleted, so outputs can
        // refer to them until the program ends.
        spec->MibType = type.release();
        return spec.release();
    }();
    return *kSpec;
}

}  // namespace

TKembaMultiStateDigitalOutput::TKembaMultiStateDigitalOutput(TMiniPontal& rps, int tableIndex)
    : TRyndoOutputChannel(rps, tableIndex, tableIndex, 10)
{
}

TKembaMultiStateDigitalOutput::~TKembaMultiStateDigitalOutput()
{
    // Called here for the same reason as in TRyndoDigitalOutput: the base's version does not take
    // down the pair before its objects.
    TKembaMultiStateDigitalOutput::DestroyMibObjects();
}

void TKembaMultiStateDigitalOutput::MibSpecAvailable()
{
    BindEditableItem(AlphaLabelObject, QStringLiteral("cDOConfig-DO-Name"), TableIndex, true);
    BindEditableItem(GroupObject, QStringLiteral("cDOConfig-DO-Group"), TableIndex, true);
    BindConfigItem(StatusObject, QStringLiteral("cDOConfig-DO-Status"), TableIndex);
    BindConfigItem(ActiveStateObject, QStringLiteral("cDOConfig-DO-Active-State"), TableIndex);
    BindSharedRealTime(StateObject, QStringLiteral("r-DO-State"), kPollRealTime2, false);
    BindSharedRealTime(ControlObject, QStringLiteral("r-DO-Control-State"), kPollRealTime2, false);

    // The pair below dereferences the control and state objects, which are null when their items
    // are missing.
    if (LacksItems())
        return;
    // A local object with no item of the device behind it; the pair joins it to the two real
    // cells.
    FCombined = std::make_unique<TEditableMibObject>(CombinedStateSpec(), QList<int>{TableIndex});
    FPair = std::make_unique<TKembaDigOutEditableRealtimeObject>(*FCombined, *ControlObject, *StateObject);
    AddRealTimeToPendingChanges(FPair.get());
    BindLabelObjects();
}

void TKembaMultiStateDigitalOutput::DestroyMibObjects()
{
    // Takes down in the reverse order of making: the pair refers to the combined object and to the
    // two cells, so it goes before all three.
    RemoveRealTimeFromPendingChanges(FPair.get());
    FPair.reset();
    FCombined.reset();
    TRyndoChannel::DestroyMibObjects();
    StatusObject = ActiveStateObject = StateObject = ControlObject = nullptr;
}

void TKembaMultiStateDigitalOutput::RealTime2Available()
{
    // There is no pair when items were missing, and the cast of null then skips the update.
    if (auto* pair = dynamic_cast<TKembaDigOutEditableRealtimeObject*>(FPair.get()))
        pair->UpdateEditableValue();
}

void TKembaMultiStateDigitalOutput::RealTime2Changed()
{
    RealTime2Available();
}

bool TKembaMultiStateDigitalOutput::IsFitted() const
{
    return IntegerOf(StatusObject, -1) == 1;
}

TMibObject* TKembaMultiStateDigitalOutput::GetValueObject() const
{
    // Null until the items are bound and again after DestroyMibObjects. The base class names this
    // object and applies the group to it.
    return FCombined.get();
}

bool TKembaMultiStateDigitalOutput::CanControl() const
{
    // Reads the device's own state cell and not the combined value; unset counts as -1 and so
    // gives no control.
    const int state = IntegerOf(StateObject, -1);
    return state == 0 || state == 1;
}

// Offers the two manual states at any time, "Automatic" only when the output is already in 5 to 7,
// and one of 0 to 4 only when it is the present state. At 1 the list is 1, 5, 6; at 5 it is 5, 6,
// 7; with no value yet it is 5, 6.
void TKembaMultiStateDigitalOutput::FillStateChoices(QList<QPair<QString, int>>& list) const
{
    list.clear();
    if (!FCombined)
        return;
    const auto* type = dynamic_cast<const TMibEnumeratedType*>(FCombined->GetSpec()->MibType);
    if (!type)
        return;
    const int current = IntegerOf(FCombined.get(), -1);
    for (int i = 0; i < type->GetValueCount(); ++i) {
        const TEnumValue& value = *type->GetValue(i);
        const bool offered = value.Value == kKembaActiveManual || value.Value == kKembaInactiveManual
                             || (value.Value == kKembaAutomatic && current >= kKembaActiveManual)
                             || (value.Value <= 4 && value.Value == current);
        if (offered)
            list.append({value.GetDisplayName(), value.Value});
    }
}

// ---- alarm channels

TRyndoAlarmChannel::TRyndoAlarmChannel(TMiniPontal& rps, int tableIndex, TRyndoGrading grading, QString label,
                                       QString group, QString grade, QString state, int stateList)
    : TRyndoChannel(rps, tableIndex, tableIndex, 11, grading),
      LabelName(std::move(label)),
      GroupName(std::move(group)),
      GradeName(std::move(grade)),
      StateName(std::move(state)),
      StateList(stateList)
{
}

void TRyndoAlarmChannel::MibSpecAvailable()
{
    BindEditableItem(AlphaLabelObject, LabelName, TableIndex, true);
    BindEditableItem(GroupObject, GroupName, TableIndex, true);
    BindConfigItem(GradeObject, GradeName, TableIndex);
    BindRealTimeItem(StateObject, StateName, TableIndex, StateList);
    BindLabelObjects();
}

// ---- collections

void TRyndoChannelCollection::MibSpecAvailable()
{
    // Runs first, because LacksItems tells something only after the channels have tried to bind.
    TMiniChannelCollection::MibSpecAvailable();
    for (auto it = Channels.begin(); it != Channels.end();) {
        auto* channel = dynamic_cast<TRyndoChannel*>(it->get());
        if (channel && channel->LacksItems()) {
            // Called while the channel is still whole, so the derived version runs; the destructor
            // of a class without its own would reach only the base's.
            channel->DestroyMibObjects();
            // erase gives the next channel, which is why the loop head does not advance the
            // iterator.
            it = Channels.erase(it);
        } else {
            ++it;
        }
    }
}

// Lists the indexes the MIB allows for a column, both ends included: a range of 1 to 4 gives 1, 2,
// 3, 4. The result is empty when the column is unknown or has no range.
std::vector<int> TRyndoChannelCollection::TableIndexRange(const QString& indexItem) const
{
    std::vector<int> indexes;
    const TMibTableColumnSpec* column = Rps.MibSpec ? Rps.MibSpec->FindMibTableColumn(indexItem) : nullptr;
    if (!column || !column->Range)
        return indexes;
    // Rounded and not cut off, so a bound held as 3.9999 would still count as 4.
    const int first = static_cast<int>(std::lround(column->Range->Minimum));
    const int last = static_cast<int>(std::lround(column->Range->Maximum));
    for (int index = first; index <= last; ++index)
        indexes.push_back(index);
    return indexes;
}

// Gives the first channel that matches both type and number, or null. The collection keeps
// ownership, so the pointer is good only while the channel stays in it.
IChannel* TRyndoChannelCollection::FindChannel(std::uint8_t type, int number) const
{
    for (const auto& channel : Channels)
        if (channel && channel->GetChannelType() == type && channel->GetChannelNumber() == number)
            return channel.get();
    return nullptr;
}

}  // namespace ovd
