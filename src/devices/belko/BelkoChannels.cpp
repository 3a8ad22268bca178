/*
 * Turns the counts in the device's MIB specification into numbered channels and ties each one to
 * its table cells. The collection creates the channels and then calls their MibSpecAvailable,
 * which fills the object fields through the Hold methods; these note each field in FHeld together
 * with what must later be undone. When a configuration list has been read, Config1Changed or
 * Config2Changed passes the channel's current test to Follow, which moves objects into or out of
 * the poll lists. DestroyMibObjects works from FHeld alone, so an object set in a field without a
 * Hold method is neither unregistered nor released there. The outputs add a pair of state and
 * new-state objects that lives in the pending changes and has to go before those objects do.
 */
#include "devices/belko/BelkoChannels.h"

#include "app/model/GroupNameList.h"
#include "core/Exception.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/mini/MiniPontal.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/MibTypes.h"
#include "mib/PrecisionMibObject.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>

namespace ovd {
namespace {

// Channel types as a Pontal numbers them.
constexpr std::uint8_t kAnalogInputType = 2;
constexpr std::uint8_t kAnalogStateType = 4;
constexpr std::uint8_t kInternalInputType = 6;
constexpr std::uint8_t kExternalInputType = 7;
constexpr std::uint8_t kRelayType = 9;
constexpr std::uint8_t kExternalOutputType = 10;

QString BelkoActiveText(bool active)
{
    return TranslateText(active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
}

// The pattern's %1 takes the controller infix, which is empty for the master: "cdi%1-Group-Tag"
// gives "cdi-Group-Tag" for controller 0 and "cdis2-Group-Tag" for controller 2.
QString ControllerItem(const char* pattern, int controller)
{
    return QString::fromLatin1(pattern).arg(BelkoControllerInfix(controller));
}

QString SlavePresenceName(int controller)
{
    return QStringLiteral("ci-Slave-%1-Present").arg(controller);
}

}  // namespace

QString BelkoControllerInfix(int controller)
{
    return controller == 0 ? QString() : QStringLiteral("s%1").arg(controller);
}

QString BelkoPolledText(const TMibObject* obj)
{
    if (!obj || !obj->GetValueIsSet())
        return QString();
    // An editable object is asked for its polled value explicitly, so this test has to come before
    // the general getter.
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(obj))
        return editable->GetPolledValueAsString();
    return obj->GetValueAsString();
}

// The caller picks a fallback that suits its test: -1 for a status or presence, which equals none
// of the device codes compared here, and 0 for a group or an LED mapping.
int BelkoPolledInteger(const TMibObject* obj, int otherwise)
{
    if (!obj || !obj->GetValueIsSet())
        return otherwise;
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(obj))
        return editable->GetPolledIntegerValue();
    return obj->GetIntegerValue();
}

// A state label's item: a text of the input's label, a blank and the state word. Every device's
// labels of one size share one, kept while a label uses it.
struct TBelkoStateLabelItem {
    // Declared before Spec so that it is destroyed after it: the spec refers to this type by a
    // bare pointer.
    std::unique_ptr<TMibType> Type;
    TMibSpecRef<TMibObjectSpec> Spec;

    // Finds or makes the item for one maximum size. The caller's shared pointer is what keeps the
    // item alive, so a label must hold it for as long as it uses the spec.
    static std::shared_ptr<TBelkoStateLabelItem> OfSize(int maxSize)
    {
        static std::mutex lock;
        static std::map<int, std::weak_ptr<TBelkoStateLabelItem>> items;
        // Look-up and insertion share one lock; otherwise two threads asking for the same new size
        // could each make an item.
        const std::lock_guard hold(lock);
        // A size seen for the first time gets an empty weak pointer here, and one whose labels
        // have all gone has an expired one. Both lock to null and lead to a new item.
        if (auto held = items[maxSize].lock())
            return held;
        auto item = std::make_shared<TBelkoStateLabelItem>();
        item->Type = std::make_unique<TMibPrimitiveType>(QStringLiteral("ProxyStateNameString"), maxSize, 0,
                                                         TSysType::stString);
        item->Spec = TMibObjectSpec::Create(QStringLiteral("ProxyStateName"), QStringLiteral("1"));
        item->Spec->TypeName = QStringLiteral("ProxyStateNameString");
        item->Spec->MibType = item->Type.get();
        // Stored weakly, so the map does not prolong the item's life; the entry itself stays and
        // is filled again when the size is next asked for.
        items[maxSize] = item;
        return item;
    }
};

// ---- the channel base

TBelkoChannel::TBelkoChannel(TMiniPontal& rps, int channelNumber, std::uint8_t type)
    : TMiniChannel(rps, channelNumber), Type(type)
{
}

TBelkoChannel::~TBelkoChannel()
{
    TBelkoChannel::DestroyMibObjects();
}

std::uint16_t TBelkoChannel::KindBits(std::uint8_t pollKind)
{
    // The lists ignore a kind's top bit.
    const int kind = pollKind & 0x7F;
    // The kind must fit the three bits of PolledKind, and 7 is already taken as the mark for not
    // polled, so 0 to 6 are accepted.
    if (kind >= kNotPolled)
        throw Exception(QStringLiteral("A Belko channel cannot keep poll kind %1").arg(kind));
    return static_cast<std::uint16_t>(kind);
}

// Records a field that has just been set. The reference returned points into FHeld, and the new
// entry starts as not polled.
TBelkoChannel::THeld& TBelkoChannel::Keep(TField field, bool config2, bool editable)
{
    // The field is remembered by its distance from the start of the channel, not by address, which
    // lets an entry fit in two bytes. A field 96 bytes in gets Place 24.
    const std::ptrdiff_t offset = static_cast<char*>(field.At()) - reinterpret_cast<char*>(this);
    // Place has eight bits in steps of four bytes, so a field can lie at most 1020 bytes into the
    // channel. A ninth field, a misaligned one or one outside that range throws instead of being
    // stored under a wrong place.
    if (FHeldCount == kMaxHeld || offset < 0 || offset % kFieldStep != 0 || offset / kFieldStep > 0xFF)
        throw Exception(QStringLiteral("A Belko channel holds more objects than it has room for"));
    THeld& held = FHeld[FHeldCount++];
    held = THeld{};
    held.Place = static_cast<std::uint16_t>(offset / kFieldStep);
    held.Config2 = config2;
    held.Editable = editable;
    held.Packed = field.IsPacked();
    return held;
}

TMibObject* TBelkoChannel::Hold(TField field, const QString& name, int index)
{
    // Index 0 is kScalar and selects the plain item, so table cells held through here are numbered
    // from 1.
    field.Set(index == kScalar ? GetMibObject(MibObjectClassOf<TMibObject>(), name)
                               : GetTableMibObject(MibObjectClassOf<TMibObject>(), name, {index}, 1));
    Keep(field, false, false);
    return field.Get();
}

TMibObject* TBelkoChannel::HoldPolled(TField field, const QString& name, int index, std::uint8_t pollKind)
{
    TMibObject* obj = Hold(field, name, index);
    // Hold has just appended the entry, so the last one belongs to this object. Noting the kind
    // there is what makes DestroyMibObjects take the object off its list again.
    FHeld[FHeldCount - 1].PolledKind = KindBits(pollKind);
    Rps.RegisterPolledObject(pollKind, obj);
    return obj;
}

TMibObject* TBelkoChannel::HoldRealTime(TField field, const QString& name, int index)
{
    // The object is only created here; it joins a real-time list when the channel passes it to
    // Follow.
    field.Set(CreateRealTimeTableObject(name, {index}, 1));
    Keep(field, false, false);
    return field.Get();
}

TMibObject* TBelkoChannel::HoldConfig2(TField field, const QString& name, int index)
{
    field.Set(CreateConfigTableObject(name, {index}, 1));
    // The Config2 mark makes DestroyMibObjects call UnregisterConfig2Object. PolledKind stays
    // kNotPolled, because it covers only the registrations made by HoldPolled and Follow.
    Keep(field, true, false);
    return field.Get();
}

TMibObject* TBelkoChannel::HoldEditable(TField field, const QString& name, int index, bool toPontal)
{
    field.Set(CreateEditableTableObject(name, {index}, 1));
    Keep(field, true, true);
    if (toPontal)
        AddToPendingChanges(field.Get());
    return field.Get();
}

TMibObject* TBelkoChannel::HoldEditableRealTime(TField field, const QString& name, int index)
{
    field.Set(GetRealTimeTableMibObject(SpecMibObjectClassOf<TEditableMibObject>(), name, {index}, 1));
    // Not marked editable although the object is: an output's state reaches the pending changes
    // through its Pair, which TBelkoOutputChannel removes itself.
    Keep(field, false, false);
    return field.Get();
}

// Brings the poll lists in line with the channel's test. The flag belongs to the caller and stands
// for the whole group of objects, so the same group must be passed each time. An entry remembers
// one kind only, so an object registered by HoldPolled must not be passed here as well.
void TBelkoChannel::Follow(bool& registered, bool want,
                           std::initializer_list<std::pair<TMibObject*, std::uint8_t>> objects)
{
    // The change handlers run again and again with the same answer; without this return an object
    // would be registered once more on each call.
    if (registered == want)
        return;
    for (const auto& [obj, kind] : objects) {
        // A field may be null, as when it was never bound; it is passed over and the flag still
        // changes.
        if (!obj)
            continue;
        THeld* held = nullptr;
        for (int i = 0; i < FHeldCount && !held; ++i)
            if (FieldAt(FHeld[i]).Get() == obj)
                held = &FHeld[i];
        if (want) {
            Rps.RegisterPolledObject(kind, obj);
            // Noted so that the object is unregistered from the same list later, either below or
            // in DestroyMibObjects.
            if (held)
                held->PolledKind = KindBits(kind);
        } else if (held && held->PolledKind == KindBits(kind)) {
            Rps.UnregisterPolledObject(kind, obj);
            held->PolledKind = kNotPolled;
        }
    }
    registered = want;
}

// Undoes what the Hold methods and Follow did. A second call finds FHeldCount at zero, so it can
// run explicitly and again from a destructor.
void TBelkoChannel::DestroyMibObjects()
{
    // All polling ends in a pass of its own, before the first object is released, so no list still
    // names an object that is going away.
    for (int i = 0; i < FHeldCount; ++i) {
        THeld& held = FHeld[i];
        if (TMibObject* obj = FieldAt(held).Get(); held.PolledKind != kNotPolled && obj)
            Rps.UnregisterPolledObject(held.PolledKind, obj);
        held.PolledKind = kNotPolled;
    }
    while (FHeldCount > 0) {
        // Objects go in the reverse order of binding. The entry is copied and the count lowered
        // first, so each entry is handled once.
        const THeld held = FHeld[--FHeldCount];
        const TField field = FieldAt(held);
        TMibObject* obj = field.Get();
        if (!obj)
            continue;
        // An editable object leaves the pending changes and the pending-change element before its
        // release, since both may still refer to it.
        if (held.Editable) {
            RemoveFromPendingChanges(obj, false);
            if (Rps.PendingChangeElement)
                Rps.PendingChangeElement->RemoveEditableObject(*obj);
        }
        if (held.Config2)
            UnregisterConfig2Object(obj);
        ReleaseMibObject(obj);
        field.Set(nullptr);
    }
    // Cleared outright because a label need not be a held object: an analogue state points
    // AlphaLabelObject at its own FStateLabel, which the loop above does not know.
    GroupObject = nullptr;
    AlphaLabelObject = nullptr;
}

int TBelkoChannel::IntegerOf(const TMibObject* obj, int otherwise) const
{
    return BelkoPolledInteger(obj, otherwise);
}

// ---- external analogue inputs

TBelkoExtAnalogInput::TBelkoExtAnalogInput(TMiniPontal& rps, int number)
    : TBelkoChannel(rps, number, kAnalogInputType)
{
}

void TBelkoExtAnalogInput::MibSpecAvailable()
{
    const int n = ChannelNumber;
    HoldEditable(AlphaLabelObject, QStringLiteral("caie-Alpha-Label"), n, true);
    HoldEditable(GroupObject, QStringLiteral("caie-Group-Tag"), n, true);
    HoldConfig2(StatusObject, QStringLiteral("caie-Status"), n);
    HoldRealTime(ValueObject, QStringLiteral("reat-Value"), n);
    FValuePolled = false;
    BindLabelObjects();
}

void TBelkoExtAnalogInput::DestroyMibObjects()
{
    TBelkoChannel::DestroyMibObjects();
    // The base has just taken the value off its list. The flag has to say so, or the next Follow
    // would see no change and leave the newly bound object unpolled.
    FValuePolled = false;
}

void TBelkoExtAnalogInput::Config2Changed()
{
    TMiniChannel::Config2Changed();
    // Polling depends on the group and not on the status here: an input in no group has its value
    // left unread even when fitted.
    Follow(FValuePolled, IsGrouped(), {{ValueObject, kPollRealTime2}});
}

bool TBelkoExtAnalogInput::IsFitted() const
{
    // An unread status gives -1, so the input counts as not fitted until the status arrives.
    return IntegerOf(StatusObject, -1) == kBelkoFitted;
}

// Decimals for showing the value: the object's own precision where it carries one, else the
// decimals of its specification, and 0 while the value is unread or no precision is given.
int TBelkoExtAnalogInput::GetPrecision() const
{
    if (!ValueObject || !ValueObject->GetValueIsSet())
        return 0;
    if (const auto* precision = dynamic_cast<const TPrecisionMibObject*>(ValueObject.Get()))
        return precision->GetPrecision();
    const TMibObjectSpec* spec = ValueObject->GetSpec();
    return spec && spec->Precision ? spec->Precision->Decimals : 0;
}

// ---- external analogue states

TBelkoExtAnalogState::TBelkoExtAnalogState(TMiniPontal& rps, int offset, int number, bool high)
    : TBelkoChannel(rps, number + offset, kAnalogStateType), Number(number), High(high)
{
}

TBelkoExtAnalogState::~TBelkoExtAnalogState()
{
    // Runs while this class's fields still exist; the base destructor then finds nothing held.
    TBelkoExtAnalogState::DestroyMibObjects();
}

QString TBelkoExtAnalogState::GetStateWord() const
{
    return TranslateText(High ? QStringLiteral("High") : QStringLiteral("Low"));
}

void TBelkoExtAnalogState::MibSpecAvailable()
{
    // The input's own cells go by Number, the state cell by ChannelNumber. With 8 inputs the low
    // state of input 3 reads label, status and threshold from cell 3 and its state from cell 11.
    const int n = Number;
    HoldEditable(InputLabel, QStringLiteral("caie-Alpha-Label"), n, true);
    HoldEditable(GroupObject, QStringLiteral("caie-Group-Tag"), n, true);
    HoldConfig2(StatusObject, QStringLiteral("caie-Status"), n);
    HoldEditable(ThresholdObject, High ? QStringLiteral("caie-Threshold-High") : QStringLiteral("caie-Threshold-Low"),
                 n, true);
    HoldConfig2(LedMapping, High ? QStringLiteral("caie-High-LED-Mapping") : QStringLiteral("caie-Low-LED-Mapping"), n);
    // The low states follow the high ones in the state table.
    HoldRealTime(StateObject, QStringLiteral("reaa-State"), ChannelNumber);
    FStatePolled = false;

    const QString word = GetStateWord();
    // The size follows the translated word, so high and low labels may use different items. A
    // 20-character label with "High" gives 20 + 4 + 2 = 26, enough for the 25 characters of label,
    // blank and word.
    const TMibPrimitiveType* labelType = InputLabel->GetSpec() ? InputLabel->GetSpec()->GetPrimitiveType() : nullptr;
    const int maxSize = (labelType ? labelType->MaxSize : 0) + static_cast<int>(word.size()) + 2;
    FLabelItem = TBelkoStateLabelItem::OfSize(maxSize);
    FStateLabel = std::make_unique<TEditableMibObject>(*FLabelItem->Spec);
    // Set directly and not through a Hold method, because FStateLabel owns the object and it must
    // not be released as a MIB object.
    AlphaLabelObject = FStateLabel.get();
    RefreshStateLabel();
    BindLabelObjects();
}

void TBelkoExtAnalogState::DestroyMibObjects()
{
    TBelkoChannel::DestroyMibObjects();
    // The label goes before the item whose specification it was built on, and after the base has
    // cleared AlphaLabelObject, which pointed at it.
    FStateLabel.reset();
    FLabelItem.reset();
    FStatePolled = false;
}

void TBelkoExtAnalogState::RefreshStateLabel() const
{
    // While the input's label is unread the text is just a blank and the word, such as " High".
    if (FStateLabel)
        FStateLabel->SetStringValue(BelkoPolledText(InputLabel) + QLatin1Char(' ') + GetStateWord());
}

TMibObject* TBelkoExtAnalogState::GetAlphaLabelObject() const
{
    // Composed afresh on each request, so a changed input label shows without waiting for the next
    // real-time reading.
    RefreshStateLabel();
    return AlphaLabelObject;
}

bool TBelkoExtAnalogState::IsFitted() const
{
    if (IntegerOf(StatusObject, -1) != kBelkoFitted || !ThresholdObject || !ThresholdObject->GetValueIsSet())
        return false;
    const auto* editable = dynamic_cast<const TEditableMibObject*>(ThresholdObject.Get());
    // The polled threshold decides, so an edit not yet written does not start or stop the polling.
    // A value that is not a number, or is infinite, means the state is not in use.
    return IsFiniteValue(editable ? editable->GetPolledRealValue() : ThresholdObject->GetRealValue());
}

void TBelkoExtAnalogState::Config2Changed()
{
    TMiniChannel::Config2Changed();
    Follow(FStatePolled, IsFitted(), {{StateObject, kPollRealTime2}});
    ApplyGroupToObject(ThresholdObject);
}

void TBelkoExtAnalogState::UpdateObjectLabels()
{
    auto* threshold = dynamic_cast<TEditableMibObject*>(ThresholdObject.Get());
    if (!threshold)
        return;
    // An unread group counts as group 0 in the name. The number shown is the channel's, so with 8
    // inputs the low threshold of input 3 appears as 11.
    const int group = IntegerOf(GroupObject, 0);
    threshold->SetVariableName(TranslateFormat(
        QStringLiteral("Threshold of %s(%s[%d]) in group %s"),
        {BelkoPolledText(GetAlphaLabelObject()), TranslateText(ChannelTypeName(Type)), ChannelNumber,
         GetGroupNameList().GetDisplayGroupName(group)}));
}

void TBelkoExtAnalogState::BindLabelObjects()
{
    TMiniChannel::BindLabelObjects();
    if (auto* threshold = dynamic_cast<TEditableMibObject*>(ThresholdObject.Get()))
        BindEditableObject(*threshold);
}

void TBelkoExtAnalogState::GetActiveText(QString& text) const
{
    text = BelkoPolledText(StateObject);
}

bool TBelkoExtAnalogState::IsActive() const
{
    return StateObject && StateObject->GetValueIsSet() && StateObject->GetBooleanValue();
}

// ---- digital inputs

void TBelkoDigitalInput::GetActiveText(QString& text) const
{
    // The two kinds differ while unread: a Boolean state then reads "Inactive", because IsActive
    // is false, and an integer state gives an empty text. A missing object also takes the second
    // branch.
    if (StateObject && StateObject->GetSpec()->GetSysType() != TSysType::stInteger)
        text = BelkoActiveText(IsActive());
    else
        text = BelkoPolledText(StateObject);
}

bool TBelkoDigitalInput::IsActive() const
{
    if (!StateObject || !StateObject->GetValueIsSet())
        return false;
    // Integer states carry a device code, so 31 is inactive although it is not zero; only the
    // other types are read as a Boolean.
    if (StateObject->GetSpec()->GetSysType() == TSysType::stInteger)
        return StateObject->GetIntegerValue() == kBelkoOutputActive;
    return StateObject->GetBooleanValue();
}

TBelkoExtDigitalInput::TBelkoExtDigitalInput(TMiniPontal& rps, int number)
    : TBelkoDigitalInput(rps, number, kExternalInputType)
{
}

void TBelkoExtDigitalInput::MibSpecAvailable()
{
    const int n = ChannelNumber;
    HoldEditable(AlphaLabelObject, QStringLiteral("cdiet-Alpha-Label"), n, true);
    HoldEditable(GroupObject, QStringLiteral("cdiet-Group-Tag"), n, true);
    // The status says whether the input is fitted: it is read with the first configuration list.
    HoldPolled(StatusObject, QStringLiteral("cdiet-Status"), n, kPollConfig1);
    FPolled = false;
    // Held without polling: these two join configuration list 2 when Config1Changed finds the
    // input fitted.
    Hold(ActiveStateObject, QStringLiteral("cdiet-Active-State"), n);
    Hold(LedMapping, QStringLiteral("cdiet-LED-Mapping"), n);
    HoldRealTime(StateObject, QStringLiteral("redt-Value"), n);
    BindLabelObjects();
}

void TBelkoExtDigitalInput::DestroyMibObjects()
{
    TBelkoChannel::DestroyMibObjects();
    FPolled = false;
}

// The first configuration list brings the status, and this then decides about the rest: a fitted
// input has its settings read in list 2 and its state in real-time list 2, and they leave again if
// the status moves away from 20.
void TBelkoExtDigitalInput::Config1Changed()
{
    Follow(FPolled, IsFitted(),
           {{ActiveStateObject, kPollConfig2}, {LedMapping, kPollConfig2}, {StateObject, kPollRealTime2}});
}

bool TBelkoExtDigitalInput::IsFitted() const
{
    return IntegerOf(StatusObject, -1) == kBelkoFitted;
}

void TBelkoExtDigitalInput::GetActiveStateText(QString& text) const
{
    text = BelkoPolledText(ActiveStateObject);
}

// Number is the input's index within its controller and selects the cells; the channel number runs
// on across controllers. With 6 inputs each, input 3 of slave 2 has offset 12 and is channel 15.
TBelkoIntDigitalInput::TBelkoIntDigitalInput(TMiniPontal& rps, int controller, int offset, int number)
    : TBelkoDigitalInput(rps, number + offset, kInternalInputType), Controller(controller), Number(number)
{
}

void TBelkoIntDigitalInput::MibSpecAvailable()
{
    const int n = Number;
    const int k = Controller;
    // The master has no presence item, so PresentObject stays null for it; IsFitted tests the
    // controller first for that reason.
    if (k > 0)
        HoldPolled(PresentObject, SlavePresenceName(k), kScalar, kPollConfig1);
    FPolled = false;
    const bool channels = Member.SupportsChannels();
    // Without channel support the label is still held and editable, but it is not added to the
    // Pontal's pending changes, and there is no group.
    HoldEditable(AlphaLabelObject, ControllerItem("cdi%1-Alpha-Label", k), n, channels);
    if (channels)
        HoldEditable(GroupObject, ControllerItem("cdi%1-Group-Tag", k), n, true);
    Hold(LedMapping, ControllerItem("cdi%1-LED-Mapping", k), n);
    Hold(RelayMapping, ControllerItem("cdi%1-Relay-Mapping", k), n);
    Hold(RelayMapping2, ControllerItem("cdi%1-Relay-Mapping-2", k), n);
    // The infix falls inside the name here: "rdt-" for the master and "rds2t-" for slave 2.
    HoldRealTime(StateObject, k == 0 ? QStringLiteral("rdt-Digital-Input-State")
                                     : QStringLiteral("rds%1t-Digital-Input-State").arg(k), n);
    if (channels)
        BindLabelObjects();
}

void TBelkoIntDigitalInput::DestroyMibObjects()
{
    TBelkoChannel::DestroyMibObjects();
    FPolled = false;
}

void TBelkoIntDigitalInput::Config1Changed()
{
    Follow(FPolled, IsFitted(),
           {{LedMapping, kPollConfig2},
            {RelayMapping, kPollConfig2},
            {RelayMapping2, kPollConfig2},
            {StateObject, kPollRealTime2}});
}

bool TBelkoIntDigitalInput::IsFitted() const
{
    return Controller == 0 || IntegerOf(PresentObject, -1) == kBelkoFitted;
}

void TBelkoIntDigitalInput::GetActiveStateText(QString& text) const
{
    // This class holds no active-state object, so there is no device text to show.
    text = TranslateText(QStringLiteral("N/A"));
}

// ---- outputs

TBelkoOutputChannel::~TBelkoOutputChannel()
{
    TBelkoOutputChannel::DestroyMibObjects();
}

void TBelkoOutputChannel::DestroyMibObjects()
{
    // The pair was built on the state objects, so it leaves the pending changes and is deleted
    // before the base releases them.
    RemoveRealTimeFromPendingChanges(Pair.get());
    Pair.reset();
    TBelkoChannel::DestroyMibObjects();
}

void TBelkoOutputChannel::UpdateObjectLabels()
{
    TMiniChannel::UpdateObjectLabels();
    auto* state = dynamic_cast<TEditableMibObject*>(StateObject.Get());
    // A relay on a device without channels has no state object and so nothing to name.
    if (!state)
        return;
    const int group = IntegerOf(GroupObject, 0);
    state->SetVariableName(TranslateFormat(
        QStringLiteral("Current State of %s(%s[%d]) in group %s"),
        {BelkoPolledText(AlphaLabelObject), TranslateText(ChannelTypeName(Type)), ChannelNumber,
         GetGroupNameList().GetDisplayGroupName(group)}));
}

void TBelkoOutputChannel::BindLabelObjects()
{
    TMiniChannel::BindLabelObjects();
    if (auto* state = dynamic_cast<TEditableMibObject*>(StateObject.Get()))
        BindEditableObject(*state);
}

void TBelkoOutputChannel::GetActiveStateText(QString& text) const
{
    text = BelkoPolledText(ActiveStateObject);
}

// False while the state is unread or 35, so an output can be commanded only once its present state
// is known as 30 or 31.
bool TBelkoOutputChannel::CanControl() const
{
    const int state = IntegerOf(StateObject, -1);
    return state == kBelkoOutputActive || state == kBelkoOutputInactive;
}

TBelkoExtDigitalOutput::TBelkoExtDigitalOutput(TMiniPontal& rps, int number)
    : TBelkoOutputChannel(rps, number, kExternalOutputType)
{
}

void TBelkoExtDigitalOutput::MibSpecAvailable()
{
    const int n = ChannelNumber;
    HoldEditable(AlphaLabelObject, QStringLiteral("crext-Alpha-Label"), n, true);
    HoldEditable(GroupObject, QStringLiteral("crext-Group-Tag"), n, true);
    HoldConfig2(StatusObject, QStringLiteral("crext-Status"), n);
    HoldConfig2(ActiveStateObject, QStringLiteral("crext-Active-State"), n);
    HoldEditableRealTime(StateObject, QStringLiteral("rert-State"), n);
    // The external outputs' command cells start one past the base: output 1 writes cell 89.
    HoldRealTime(NewStateObject, QStringLiteral("rrc-Relay-New-State"), kBelkoExtOutputNewStateBase + n);
    FStatePolled = false;
    // The pair needs both the editable state and the command cell; without either, Pair stays null
    // and nothing is added to the pending changes.
    if (auto* state = dynamic_cast<TEditableMibObject*>(StateObject.Get()); state && NewStateObject) {
        Pair = std::make_unique<TBelkoExtDigOutEditableRealTimeObject>(*state, *NewStateObject);
        AddRealTimeToPendingChanges(Pair.get());
    }
    BindLabelObjects();
}

void TBelkoExtDigitalOutput::DestroyMibObjects()
{
    TBelkoOutputChannel::DestroyMibObjects();
    FStatePolled = false;
}

void TBelkoExtDigitalOutput::Config2Changed()
{
    TMiniChannel::Config2Changed();
    // As with the analogue inputs, being in a group decides whether the state is polled, not being
    // fitted.
    Follow(FStatePolled, IsGrouped(), {{StateObject, kPollRealTime2}});
    ApplyGroupToObject(StateObject);
}

bool TBelkoExtDigitalOutput::IsFitted() const
{
    return IntegerOf(StatusObject, -1) == kBelkoFitted;
}

TBelkoRelayChannel::TBelkoRelayChannel(TMiniPontal& rps, const TBelkoChannelCollection& collection, int controller,
                                       int offset, int number)
    : TBelkoOutputChannel(rps, number + offset, kRelayType),
      Controller(controller),
      Offset(offset),
      Number(number),
      FCollection(collection)
{
}

void TBelkoRelayChannel::MibSpecAvailable()
{
    const int n = Number;
    const int k = Controller;
    if (k > 0)
        HoldPolled(PresentObject, SlavePresenceName(k), kScalar, kPollConfig1);
    FPolled = false;
    Hold(ActiveStateObject, ControllerItem("cir%1-Active-State", k), n);
    HoldRealTime(RelayState, k == 0 ? QStringLiteral("rrt-Relay-State") : QStringLiteral("rrs%1t-Relay-State").arg(k),
                 n);
    // The active state and relay state above are bound on any device. From here on come the label,
    // group and commanded state, which stay null without channel support.
    if (!Member.SupportsChannels())
        return;
    HoldEditable(AlphaLabelObject, k == 0 ? QStringLiteral("cirr-Alpha-Label") : ControllerItem("cir%1-Alpha-Label", k), n, true);
    HoldEditable(GroupObject, ControllerItem("cir%1-Group-Tag", k), n, true);
    // The external outputs' cells come first in the state table, twice over.
    const int stateCell = n + 2 * FCollection.GetExtDigitalOutputCount() + Offset;
    HoldEditableRealTime(StateObject, QStringLiteral("rert-State"), stateCell);
    // Relay 2 of slave 1 writes cell 61 + 7 * 1 + 2 - 1 = 69. The stride leaves seven cells per
    // controller, so relay 7 of slave 3 ends at 88, just before the first external output's cell.
    HoldRealTime(NewStateObject, QStringLiteral("rrc-Relay-New-State"),
                 kBelkoRelayNewStateBase + kBelkoRelayNewStateStride * k + n - 1);
    auto* state = dynamic_cast<TEditableMibObject*>(StateObject.Get());
    if (state && NewStateObject && RelayState) {
        // Starts as 35, so CanControl refuses until FollowRelayState has a real relay state to
        // copy.
        state->SetIntegerValue(kBelkoNoCommandPending);
        Pair = std::make_unique<TBelkoIntDigOutEditableRealTimeObject>(*state, *NewStateObject, *RelayState);
        AddRealTimeToPendingChanges(Pair.get());
    }
    BindLabelObjects();
}

void TBelkoRelayChannel::DestroyMibObjects()
{
    TBelkoOutputChannel::DestroyMibObjects();
    FPolled = false;
}

void TBelkoRelayChannel::Config1Changed()
{
    // The editable state is not in this list: its value is derived from RelayState, which is what
    // gets polled.
    Follow(FPolled, IsFitted(), {{ActiveStateObject, kPollConfig2}, {RelayState, kPollRealTime2}});
}

void TBelkoRelayChannel::Config2Changed()
{
    TMiniChannel::Config2Changed();
    if (Member.SupportsChannels())
        ApplyGroupToObject(StateObject);
}

bool TBelkoRelayChannel::IsFitted() const
{
    return Controller == 0 || IntegerOf(PresentObject, -1) == kBelkoFitted;
}

void TBelkoRelayChannel::FollowRelayState()
{
    if (!StateObject || !Member.SupportsChannels())
        return;
    // Translates the Boolean relay state into the codes an output uses: true becomes 30, false 31,
    // and an unread or missing one 35.
    const bool known = RelayState && RelayState->GetValueIsSet();
    StateObject->SetIntegerValue(!known                        ? kBelkoNoCommandPending
                                 : RelayState->GetBooleanValue() ? kBelkoOutputActive
                                                                 : kBelkoOutputInactive);
}

// ---- the collection

template <class T, class... Args>
T* TBelkoChannelCollection::Add(std::vector<T*>* list, Args&&... args)
{
    // Channels takes ownership and the typed list gets a bare pointer. A null list means no typed
    // list is kept, and T must then be named by the caller.
    auto channel = std::make_unique<T>(Member, std::forward<Args>(args)...);
    T* made = channel.get();
    Channels.push_back(std::move(channel));
    if (list)
        list->push_back(made);
    return made;
}

void TBelkoChannelCollection::CreateChannels()
{
    // The master and three slaves. Channels are made for all of them, present or not; an absent
    // slave's simply do not count as fitted. With 6 inputs each, slave 1 gets channels 7 to 12.
    constexpr int kControllers = 4;
    const int c = FindSpecValue(QStringLiteral("cd-Num-Of-Digital-Inputs"));
    for (int k = 0; k < kControllers; ++k)
        for (int n = 1; n <= c; ++n)
            Add(&IntDigitalInputs, k, k * c, n);
    const int r = FindSpecValue(QStringLiteral("cr-Num-Of-Relays"));
    for (int k = 0; k < kControllers; ++k)
        for (int n = 1; n <= r; ++n)
            Add(&Relays, static_cast<const TBelkoChannelCollection&>(*this), k, k * r, n);
    // Without channel support the device has only the internal inputs and the relays.
    if (!Member.SupportsChannels())
        return;
    const int e = FindSpecValue(QStringLiteral("cana-Num-Of-External-Analog-Inputs"));
    for (int n = 1; n <= e; ++n)
        Add<TBelkoExtAnalogInput>(nullptr, n);
    // All high states come before the low ones, giving channels 1 to e and then e + 1 to 2e, the
    // order of the state table's cells.
    for (int n = 1; n <= e; ++n)
        Add(&AnalogStates, 0, n, true);
    for (int n = 1; n <= e; ++n)
        Add(&AnalogStates, e, n, false);
    const int inputs = FindSpecValue(QStringLiteral("cd-Num-Of-External-Digital-Inputs"));
    for (int n = 1; n <= inputs; ++n)
        Add(&ExtDigitalInputs, n);
    // These are made after the relays, so a relay cannot take their count in its constructor and
    // asks the collection for it when it binds.
    const int d = FindSpecValue(QStringLiteral("cr-Num-Of-External-Digital-Outputs"));
    for (int n = 1; n <= d; ++n)
        Add(&ExtDigitalOutputs, n);
}

void TBelkoChannelCollection::MibSpecAvailable()
{
    if (Channels.empty()) {
        CreateChannels();
        // Made once for the device's life: the room they grew into is waste.
        Channels.shrink_to_fit();
        IntDigitalInputs.shrink_to_fit();
        Relays.shrink_to_fit();
        AnalogStates.shrink_to_fit();
        ExtDigitalInputs.shrink_to_fit();
        ExtDigitalOutputs.shrink_to_fit();
    }
    // Relays are passed over here and bound in the loop below. Their state cells depend on the
    // size of ExtDigitalOutputs, so CreateChannels must have finished before any relay binds.
    for (auto& channel : Channels)
        if (!dynamic_cast<TBelkoRelayChannel*>(channel.get()))
            channel->MibSpecAvailable();
    for (TBelkoRelayChannel* relay : Relays)
        relay->MibSpecAvailable();
}

void TBelkoChannelCollection::DestroyMibObjects()
{
    TMiniChannelCollection::DestroyMibObjects();
    // The typed lists own nothing, so clearing them deletes no channel. Afterwards the counts are
    // zero and the indexed getters throw, since they go through at().
    IntDigitalInputs.clear();
    ExtDigitalInputs.clear();
    ExtDigitalOutputs.clear();
    AnalogStates.clear();
    Relays.clear();
}

}  // namespace ovd
