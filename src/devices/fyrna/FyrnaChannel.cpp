/*
 * Builds the channels of a controller from a table with one row per channel type, so that one
 * class serves twelve kinds and small subclasses only choose which objects to hand out. The status
 * and group objects read with configuration group 1 decide whether a channel is active. Becoming
 * active binds the label, value, setting and output objects, and ceasing to be active releases
 * most of them. Configuration group 2 then supplies group ids and display names, and real-time
 * group 2 triggers precision, limits and the module check. CreateObjects has to run first, since
 * the configuration step does nothing before it.
 */
#include "devices/fyrna/FyrnaChannel.h"

#include "app/model/GroupNameList.h"
#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "devices/fyrna/Fyrnar4PendingChangeElement.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/PrecisionMibObject.h"

#include <cmath>
#include <iterator>

namespace ovd {
namespace {

// The one status IsGrouped accepts. An unset status or any other value keeps the channel inactive,
// and so without labels and values.
constexpr int kPresentStatus = 20;

// Indexed by type.
const TFyrnaChannelKind kKinds[] = {
    {.Type = 0, .Status = "casum-Status", .Group = "casum-Group", .AlphaLabel = "casum-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "rasum-Value", .Resolution = "casum-Display-Resolution", .Units = "casum-Units"},
    {.Type = 1, .Status = "cia-Status", .Group = "cia-Group", .AlphaLabel = "cia-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "ria-Value", .Resolution = "cia-Display-Resolution", .Units = "cia-Units"},
    {.Type = 2, .Status = "ceai-Status", .Group = "ceai-Group", .AlphaLabel = "ceai-Alpha-Label",
     .ModuleNumber = "ceai-Module-Number", .Value = "reai-Value", .Resolution = "ceai-Display-Resolution", .Units = "ceai-Units"},
    {.Type = 3, .Status = "ceao-Status", .Group = "ceao-Group", .AlphaLabel = "ceao-Alpha-Label",
     .ModuleNumber = "ceao-Module-Number", .Value = nullptr, .Resolution = nullptr, .Units = "ceao-Units",
     .Minimum = "ceao-MinValue", .Maximum = "ceao-MaxValue", .Output = TFyrnaOutputKind::Analogue,
     .OutputValue = "reao-Current-Value", .OutputRequest = "reao-New-Value"},
    {.Type = 4, .Status = "canas-Status", .Group = "canas-Group", .AlphaLabel = "canas-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "ras-Value", .Resolution = nullptr, .Units = nullptr,
     .Threshold = "canas-Nominal-Threshold", .ThresholdType = "canas-Threshold-Type"},
    {.Type = 5, .Status = "cds-Status", .Group = "cds-Group", .AlphaLabel = "cds-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "rds-Value", .Resolution = nullptr, .Units = nullptr, .Setting = "cds-Input-State"},
    {.Type = 6, .Status = "cid-Status", .Group = "cid-Group", .AlphaLabel = "cid-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "rid-Value", .Resolution = nullptr, .Units = nullptr, .Setting = "cid-Active-State"},
    {.Type = 7, .Status = "cedi-Status", .Group = "cedi-Group", .AlphaLabel = "cedi-Alpha-Label",
     .ModuleNumber = "cedi-Module-Number", .Value = "redi-Value", .Resolution = nullptr, .Units = nullptr,
     .Setting = "cedi-Active-State"},
    {.Type = 8, .Status = "cefi-Status", .Group = "cefi-Group", .AlphaLabel = "cefi-Alpha-Label",
     .ModuleNumber = "cefi-Module-Number", .Value = "refi-Value", .Resolution = nullptr, .Units = nullptr},
    {.Type = 9, .Status = "cir-Status", .Group = "cir-Group", .AlphaLabel = "cir-Alpha-Label",
     .ModuleNumber = nullptr, .Value = nullptr, .Resolution = nullptr, .Units = nullptr, .Setting = "cir-Active-State",
     .Output = TFyrnaOutputKind::Digital, .OutputValue = "rir-Current-Value", .OutputRequest = "rir-New-Value"},
    // External digital outputs report no module number: their outputs take no part in the module check.
    {.Type = 10, .Status = "cedo-Status", .Group = "cedo-Group", .AlphaLabel = "cedo-Alpha-Label",
     .ModuleNumber = nullptr, .Value = nullptr, .Resolution = nullptr, .Units = nullptr, .Setting = "cedo-Active-State",
     .Output = TFyrnaOutputKind::Digital, .OutputValue = "redo-Current-Value", .OutputRequest = "redo-New-Value"},
    {.Type = 11, .Status = "csa-Status", .Group = "csa-Group", .AlphaLabel = "csa-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "rsa-State", .Resolution = nullptr, .Units = nullptr, .Setting = "csa-Urgency"},
};

// Digital output states: the two of an output, and one it is in while it cannot be told.
constexpr int kOutputActive = 150;
constexpr int kOutputInactive = 151;
constexpr int kOutputIndeterminate = 152;
// The type 11 setting value that GetSeverity turns into the urgent severity. Any other setting
// counts as non-urgent.
constexpr int kUrgentPriority = 210;
constexpr int kSeverityUrgent = 6;
constexpr int kSeverityNonUrgent = 4;

// Relies on the table's order: types 0 to 3 are the ones with a units object. Type 4 is left out
// although it carries a threshold, so its value is made as a plain real-time object and its units
// come from the value's spec.
bool IsAnalogue(const TFyrnaChannelKind& kind)
{
    return kind.Type <= 3;
}

}  // namespace

// The type is used directly as the row index, so a row's position in the table must equal its
// Type. Inserting or moving a row would otherwise hand out the wrong object names, and the type
// tests elsewhere in the channel would no longer fit.
const TFyrnaChannelKind* FyrnaChannelKind(int channelType)
{
    // The bound follows the table's size: with twelve rows, 11 gives the last one, while 12 and -1
    // give null, which the caller has to check.
    if (channelType < 0 || channelType >= static_cast<int>(std::size(kKinds)))
        return nullptr;
    // The row has static storage, so a channel can keep a reference to it for its whole life.
    return &kKinds[channelType];
}

// The default also covers the 0 that ApplyResolution passes while the resolution is missing or
// unset, so such a value shows no decimals until a known code is applied.
int FyrnaResolutionDecimals(int resolution)
{
    switch (resolution) {
    case 50: return 3;
    case 51: return 2;
    case 52: return 1;
    default: return 0;
    }
}

// --- Pontal element

TFyrnaPontalElement::TFyrnaPontalElement(TFyrnar4& device) : TFyrnaElement(device), Member(device) {}

void TFyrnaPontalElement::AttachEditableObject(TMibObject* obj)
{
    // Objects of another class, and null, are passed over without effect, as only an editable
    // object has an owner and an id to set.
    auto* editable = dynamic_cast<TEditableMibObject*>(obj);
    if (!editable)
        return;
    if (TFyrnar4PendingChangeElement* pending = Member.ChannelPendingChange())
        pending->AddChannelObject(*editable);
    BindEditableObject(*editable);
}

// Does nothing for a null object or while the device has no pending-change element, so the release
// methods need no checks of their own before calling it.
void TFyrnaPontalElement::DetachChannelObject(TMibObject* obj) const
{
    TFyrnar4PendingChangeElement* pending = Member.ChannelPendingChange();
    if (obj && pending)
        pending->RemoveChannelObject(*obj);
}

// The object leaves the pending-change element first and the configuration group second. It is not
// released here: the callers do that with a separate ReleaseObject afterwards.
void TFyrnaPontalElement::ReleaseConfig1EditableObject(TMibObject* obj)
{
    DetachChannelObject(obj);
    ReleaseConfig1Object(obj);
}

void TFyrnaPontalElement::ReleaseConfig2EditableObject(TMibObject* obj)
{
    DetachChannelObject(obj);
    ReleaseConfig2Object(obj);
}

// Takes both cells from the device and joins them through pairClass, which picks the concrete pair
// type. The pair works on references to the two objects, so they must stay held until the pair is
// gone; ReleaseOutputPair undoes these steps.
std::unique_ptr<TEditableRealTimeObject> TFyrnaPontalElement::CreateOutputPair(TPairClass pairClass,
                                                                               const TMibObjectClass& editableClass,
                                                                               const QString& editableName, int index,
                                                                               const QString& realTimeName)
{
    const QList<int> cell{index};
    TMibObject* value = Device().GetRealTimeTableObject(editableClass, editableName, cell);
    TMibObject* realTime = Device().GetRealTimeTableObject(MibObjectClassOf<TMibObject>(), realTimeName, cell);
    auto* editable = dynamic_cast<TEditableMibObject*>(value);
    if (!editable) {
        // Another holder made the shared cell as a plain object first: no output to drive.
        ReleaseObject(value);
        // Both cells were obtained above, so both are given back before leaving. The null result
        // makes OutputValue() null, which the rest of the channel treats as having no output.
        ReleaseObject(realTime);
        return nullptr;
    }
    std::unique_ptr<TEditableRealTimeObject> pair = pairClass(*editable, *realTime);
    if (TFyrnar4PendingChangeElement* pending = Member.ChannelPendingChange())
        pending->AddRealTimeObject(*pair);
    BindEditableObject(*editable);
    // Only the editable value is registered for real-time group 2 here; the request object is not.
    RegisterRealTime2(editable);
    return pair;
}

std::unique_ptr<TEditableRealTimeObject> TFyrnaPontalElement::CreateAnalogueOutputPair(TPairClass pairClass,
                                                                                       const QString& editableName,
                                                                                       int index,
                                                                                       const QString& realTimeName)
{
    return CreateOutputPair(pairClass, SpecMibObjectClassOf<TFreeRangingEditableMibObject>(), editableName, index,
                            realTimeName);
}

std::unique_ptr<TEditableRealTimeObject> TFyrnaPontalElement::CreateDigitalOutputPair(TPairClass pairClass,
                                                                                      const QString& editableName,
                                                                                      int index,
                                                                                      const QString& realTimeName)
{
    return CreateOutputPair(pairClass, SpecMibObjectClassOf<TEditableMibObject>(), editableName, index, realTimeName);
}

// Returns at once for an empty pair, so ReleaseLabels can call it for kinds that have no output.
void TFyrnaPontalElement::ReleaseOutputPair(std::unique_ptr<TEditableRealTimeObject>& pair)
{
    if (!pair)
        return;
    if (TFyrnar4PendingChangeElement* pending = Member.ChannelPendingChange())
        pending->RemoveRealTimeObject(*pair);
    // Both pointers are taken before the pair is freed, because afterwards nothing here could
    // reach the two objects. The pair goes before its objects, as it refers to them.
    TMibObject* editable = &pair->GetEditable();
    TMibObject* realTime = &pair->GetRealTime();
    pair.reset();
    UnregisterRealTime2(editable);
    ReleaseObject(editable);
    ReleaseObject(realTime);
}

// Sets the owner and the id that an edit is made under. The owner is fixed at this moment, so a
// change of Pontal needs another call for each object, which BindLabelObjects makes.
void TFyrnaPontalElement::BindEditableObject(TEditableMibObject& obj) const
{
    if (Member.Pontal)
        obj.SetRps(Member.Pontal->GetEditableOwner());
    else
        obj.SetRps(&Member);
    obj.SetRpsId(Member.RpsId);
}

// --- Channel

TFyrnaChannel::TFyrnaChannel(TFyrnar4& device, const TFyrnaChannelKind& kind) : TFyrnaPontalElement(device), Kind(kind) {}

TFyrnaChannel::~TFyrnaChannel()
{
    // Named with its class because virtual dispatch no longer reaches a subclass from a base
    // destructor. If the objects were already destroyed, FObjectsBound is false and the call does
    // nothing.
    TFyrnaChannel::DestroyMibObjects();
}

namespace {

QString Name(const char* name)
{
    return QString::fromLatin1(name);
}

}  // namespace

// Binds just the two objects that decide whether the channel is active. The others wait for
// Config1Changed, so an absent or ungrouped channel costs no further cells.
void TFyrnaChannel::CreateObjects(int channelNumber)
{
    ChannelNumber = channelNumber;
    const QList<int> cell{channelNumber};
    StatusObject = GetConfig1TableObject(Name(Kind.Status), cell);
    GroupObject = GetEditableConfig1TableObject(Name(Kind.Group), cell);
    FObjectsBound = true;
}

// A missing or unset group reads as 0, the same as no group, so a channel cannot become active
// before its group has been read.
int TFyrnaChannel::GroupValue() const
{
    return GroupObject && GroupObject->GetValueIsSet() ? GroupObject->GetIntegerValue() : 0;
}

bool TFyrnaChannel::IsActive() const
{
    return IsGrouped() && GroupValue() != 0;
}

// Despite the name this looks at the status alone. With status 20 and group 0 it gives true while
// IsActive gives false; with status 20 and group 3 both give true.
bool TFyrnaChannel::IsGrouped() const
{
    return StatusObject && StatusObject->GetValueIsSet() && StatusObject->GetIntegerValue() == kPresentStatus;
}

TEditableMibObject* TFyrnaChannel::OutputValue() const
{
    return OutputPair ? &OutputPair->GetEditable() : nullptr;
}

std::array<TMibObject*, 2> TFyrnaChannel::FurtherEditables() const
{
    return {ThresholdObject, OutputValue()};
}

QString TFyrnaChannel::TextOf(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetValueAsString() : QString();
}

// Called when the channel turns active and its labels are not yet bound. Binding twice without a
// release between would take the cells a second time, which FLabelsBound prevents.
void TFyrnaChannel::BindLabels()
{
    const QList<int> cell{ChannelNumber};
    AlphaLabelObject = CreateEditableTableObject(Name(Kind.AlphaLabel), cell, 1);
    // Kept until the interface is dropped, as the value objects' module check reads it.
    if (Kind.ModuleNumber && !ModuleNumberObject)
        ModuleNumberObject = CreateConfigTableObject(Name(Kind.ModuleNumber), cell, 1);
    if (Kind.Value) {
        // Analogue values need an object whose decimals can be changed later; ApplyResolution
        // looks for that class and skips the others.
        ValueObject = IsAnalogue(Kind) ? CreateRealTimePrecisionTableObject(Name(Kind.Value), cell)
                                       : CreateRealTimeTableObject(Name(Kind.Value), cell, 1);
        RegisterRealTime2(ValueObject);
    }
    if (Kind.Threshold)
        ThresholdObject = CreateEditableTableObject(Name(Kind.Threshold), cell, 1);
    // The alarm channel keeps its urgency once bound.
    if (Kind.Setting && !SettingObject)
        SettingObject = CreateConfigTableObject(Name(Kind.Setting), cell, 1);
    // The two arrays run in parallel: names[i] is the cell name for objects[i]. Their order must
    // stay the same, or a cell would land in the wrong member.
    const char* const* names[] = {&Kind.Resolution, &Kind.Units, &Kind.ThresholdType, &Kind.Minimum, &Kind.Maximum};
    TMibObject** objects[] = {&ResolutionObject, &UnitsObject, &ThresholdTypeObject, &MinimumObject, &MaximumObject};
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (*names[i])
            *objects[i] = CreateConfigTableObject(Name(*names[i]), cell, 1);
    if (Kind.Output == TFyrnaOutputKind::Analogue)
        OutputPair = CreateAnalogueOutputPair(&PairOf<TFyrnaExtAnaOutEditableRealtimeObject>, Name(Kind.OutputValue),
                                              ChannelNumber, Name(Kind.OutputRequest));
    else if (Kind.Output == TFyrnaOutputKind::Digital)
        OutputPair = CreateDigitalOutputPair(&PairOf<TFyrnaDigOutEditableRealtimeObject>, Name(Kind.OutputValue),
                                             ChannelNumber, Name(Kind.OutputRequest));
    // The resolution and limit objects have only just been created, so their use is put off to the
    // next real-time read.
    FPrecisionDue = true;
    FLabelsBound = true;
}

void TFyrnaChannel::ReleaseLabels()
{
    // Each object leaves its polling group before it is released. The module number is
    // deliberately not touched here; DestroyMibObjects gives it back.
    ReleaseConfig2EditableObject(AlphaLabelObject);
    ReleaseObject(AlphaLabelObject);
    if (ValueObject) {
        UnregisterRealTime2(ValueObject);
        ReleaseObject(ValueObject);
    }
    if (ThresholdObject) {
        ReleaseConfig2EditableObject(ThresholdObject);
        ReleaseObject(ThresholdObject);
    }
    for (TMibObject** obj : {&ResolutionObject, &UnitsObject, &ThresholdTypeObject, &MinimumObject, &MaximumObject}) {
        if (*obj) {
            ReleaseConfig2Object(*obj);
            ReleaseObject(*obj);
        }
    }
    // Type 11 keeps its setting through a change of group, and the test in BindLabels then avoids
    // creating it again.
    if (SettingObject && Kind.Type != 11) {
        ReleaseConfig2Object(SettingObject);
        ReleaseObject(SettingObject);
    }
    ReleaseOutputPair(OutputPair);
    FLabelsBound = false;
}

// Acts only when the active state and the bound state differ. Going from group 0 to 3 binds and
// from 3 to 0 releases, while 3 to 5 leaves the bound objects as they are.
void TFyrnaChannel::Config1Changed()
{
    if (!FObjectsBound)
        return;
    const bool active = IsActive();
    if (active && !FLabelsBound)
        BindLabels();
    else if (!active && FLabelsBound)
        ReleaseLabels();
}

// Group ids and names are set only while a Pontal holds the device. Without one the call has no
// effect, and BindLabelObjects repeats it when the Pontal changes.
void TFyrnaChannel::Config2Changed()
{
    if (IsActive() && Member.Pontal) {
        ApplyGroup();
        UpdateObjectLabels();
    }
}

void TFyrnaChannel::ApplyGroup()
{
    // The cast gives the list a single element type. Objects the kind lacks are null, and
    // dynamic_cast turns null into null, so they are skipped.
    for (TMibObject* obj : {AlphaLabelObject, GroupObject, ThresholdObject, static_cast<TMibObject*>(OutputValue())})
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            editable->SetGroupId(GroupValue());
}

void TFyrnaChannel::UpdateObjectLabels()
{
    // The arguments fill the placeholders in order: label, type name, channel number, group name.
    // A channel 3 labelled Fan in a group named Cooling reads "Fan(", its type name, "[3]) in
    // group Cooling". An unset label leaves the first place empty.
    const FormatArgs args{TextOf(AlphaLabelObject), TranslateText(ChannelTypeName(Kind.Type)), ChannelNumber,
                          GetGroupNameList().GetGroupName(GroupValue())};
    const auto name = [&](TMibObject* obj, const QString& text) {
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            editable->SetVariableName(text);
    };
    name(AlphaLabelObject, TranslateFormat(QStringLiteral("Alpha Label of %s(%s[%d]) in group %s"), args));
    // The group object's name stays untranslated: stored events compare it.
    name(GroupObject, Format(QStringLiteral("Group Value of %s(%s[%d]) in group %s"), args));
    if (ThresholdObject)
        name(ThresholdObject, TranslateFormat(QStringLiteral("Threshold of %s(%s[%d]) in group %s"), args));
    if (Kind.Output == TFyrnaOutputKind::Analogue)
        name(OutputValue(), TranslateFormat(QStringLiteral("Value of %s(%s[%d]) in group %s"), args));
    else if (Kind.Output == TFyrnaOutputKind::Digital)
        name(OutputValue(), TranslateFormat(QStringLiteral("State of %s(%s[%d]) in group %s"), args));
}

// Renews the owner of each editable object first, then goes through Config2Changed so that group
// ids and names follow.
void TFyrnaChannel::BindLabelObjects()
{
    for (TMibObject* obj : {GroupObject, AlphaLabelObject, ThresholdObject, static_cast<TMibObject*>(OutputValue())})
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            BindEditableObject(*editable);
    Config2Changed();
}

int TFyrnaChannel::ModuleNumber() const
{
    return ModuleNumberObject ? FyrnaRoundedValue(ModuleNumberObject) : 0;
}

// Leaves channels without a precision value object alone. A resolution of 51 sets two decimals.
void TFyrnaChannel::ApplyResolution()
{
    auto* precision = dynamic_cast<TPrecisionMibObject*>(ValueObject);
    if (!precision)
        return;
    const int resolution = ResolutionObject && ResolutionObject->GetValueIsSet() ? ResolutionObject->GetIntegerValue() : 0;
    precision->SetPrecision(FyrnaResolutionDecimals(resolution));
}

// Applies to the analogue output, whose free-ranging value takes its range from the controller's
// own minimum and maximum rather than from a fixed spec.
void TFyrnaChannel::ApplyLimits()
{
    auto* output = dynamic_cast<TFreeRangingEditableMibObject*>(OutputValue());
    if (!output || !MinimumObject || !MaximumObject)
        return;
    output->GetOwnRange() = TRange(MinimumObject->GetRealValue(), MaximumObject->GetRealValue());
}

// Covers the kinds with a module number cell, types 2, 3, 7 and 8, and needs the device's module
// status; otherwise the value stays as read.
void TFyrnaChannel::CheckModule()
{
    if (!Kind.ModuleNumber || !Member.VarelStatus)
        return;
    // A module number the controller does not list counts as a module that is not working.
    if (Member.VarelStatus->IsModuleWorking(ModuleNumber()))
        return;
    // Replaces the value with not-a-number, so a number left from a module that is not working is
    // not shown as a reading.
    if (ValueObject)
        ValueObject->SetRealValue(std::nanf(""));
    else if (Kind.Output == TFyrnaOutputKind::Analogue && OutputValue())
        OutputValue()->SetRealValue(std::nanf(""));
    else if (Kind.Output == TFyrnaOutputKind::Digital && OutputValue())
        OutputValue()->SetIntegerValue(kOutputIndeterminate);
}

// Marks the precision as due again, so resolution and limits are applied anew here as well as
// after binding.
void TFyrnaChannel::RealTime2Available()
{
    FPrecisionDue = true;
    RealTime2Changed();
}

void TFyrnaChannel::RealTime2Changed()
{
    if (!IsActive() || !FLabelsBound)
        return;
    // The flag is cleared only after an active, bound channel has applied both settings. An
    // inactive channel returns earlier and keeps it for later.
    if (FPrecisionDue) {
        ApplyResolution();
        ApplyLimits();
        FPrecisionDue = false;
    }
    CheckModule();
}

// Labels go first, then the objects ReleaseLabels leaves held, and last the status and group that
// everything else depended on. Clearing FObjectsBound makes a second call harmless.
void TFyrnaChannel::DestroyMibObjects()
{
    if (!FObjectsBound)
        return;
    if (FLabelsBound)
        ReleaseLabels();
    for (TMibObject** obj : {&ModuleNumberObject, &SettingObject}) {
        if (*obj) {
            ReleaseConfig2Object(*obj);
            ReleaseObject(*obj);
        }
    }
    ReleaseConfig1Object(StatusObject);
    ReleaseObject(StatusObject);
    ReleaseConfig1EditableObject(GroupObject);
    ReleaseObject(GroupObject);
    FObjectsBound = false;
    ChannelNumber = 0;
}

int TFyrnaChannel::GetRpsId() const
{
    return Member.RpsId;
}

void TFyrnaChannel::GetUnits(QString& units) const
{
    // Cleared first, so each path that finds no units leaves the caller with an empty text rather
    // than its old one.
    units.clear();
    if (Kind.Type == 8)
        units = TranslateText(QStringLiteral("Hz"));
    else if (Kind.Type == 11)
        return;
    else if (IsAnalogue(Kind))
        units = TextOf(UnitsObject);
    else if (Kind.Output == TFyrnaOutputKind::Digital) {
        if (OutputValue() && OutputValue()->GetValueIsSet())
            units = OutputValue()->GetSpec()->Units;
    } else if (ValueObject && ValueObject->GetSpec())
        units = ValueObject->GetSpec()->Units;
}

int TFyrnaChannel::GetPrecision() const
{
    // A kind with no value object falls back on its output's editable value. Alarms, and channels
    // with neither object bound, report no decimals.
    const TMibObject* value = ValueObject ? ValueObject : OutputValue();
    if (Kind.Type == 11 || !value)
        return 0;
    if (auto* precision = dynamic_cast<const TPrecisionMibObject*>(value))
        return precision->GetPrecision();
    return value->GetSpec() && value->GetSpec()->Precision ? value->GetSpec()->Precision->Decimals : 0;
}

bool TFyrnaChannel::IsRpsRegistered() const
{
    return Member.Registered;
}

// --- The kinds' interfaces

namespace {

// Serves types 0, 1 and 2, which differ in their table rows but offer the same value and units.
class TFyrnaAnalogInputChannel : public TFyrnaChannel, public IAnalogInputChannel {
public:
    using TFyrnaChannel::TFyrnaChannel;
    TMibObject* GetValueObject() const override { return ValueObject; }
    TMibObject* GetUnitsObject() const override { return UnitsObject; }
};

// Serves type 3. Its value is the editable half of the output pair, so it is null until the labels
// are bound.
class TFyrnaExtAnalogOutputChannel : public TFyrnaChannel, public IAnalogOutputChannel {
public:
    using TFyrnaChannel::TFyrnaChannel;
    TMibObject* GetValueObject() const override { return OutputValue(); }
    TMibObject* GetUnitsObject() const override { return UnitsObject; }
};

class TFyrnaAnalogStateChannel : public TFyrnaChannel, public IAnalogStateChannel {
public:
    using TFyrnaChannel::TFyrnaChannel;
    TMibObject* GetValueObject() const override { return ValueObject; }
    TMibObject* GetThresholdObject() const override { return ThresholdObject; }
    void GetThresholdTypeText(QString& text) const override { text = TextOf(ThresholdTypeObject); }
};

// Serves type 5, whose setting is handed out as an object; the digital inputs give theirs as text.
class TFyrnaDigitalStateChannel : public TFyrnaChannel, public IDigitalStateChannel {
public:
    using TFyrnaChannel::TFyrnaChannel;
    TMibObject* GetValueObject() const override { return ValueObject; }
    TMibObject* GetInputStateObject() const override { return SettingObject; }
};

class TFyrnaDigitalInputChannel : public TFyrnaChannel, public IDigitalInputChannel {
public:
    using TFyrnaChannel::TFyrnaChannel;
    TMibObject* GetValueObject() const override { return ValueObject; }
    void GetActiveStateText(QString& text) const override { text = TextOf(SettingObject); }
};

class TFyrnaFreqInputChannel : public TFyrnaChannel, public IFrequencyInputChannel {
public:
    using TFyrnaChannel::TFyrnaChannel;
    TMibObject* GetValueObject() const override { return ValueObject; }
    void GetUnitsText(QString& text) const override { GetUnits(text); }
};

// Serves types 9 and 10. The value is the pair's editable half, and the state numbers come from
// the constants at the top.
class TFyrnaDigitalOutputChannel : public TFyrnaChannel,
                                   public IDigitalOutputChannel,
                                   public ITwoStateDigitalOutputChannel {
public:
    using TFyrnaChannel::TFyrnaChannel;
    TMibObject* GetValueObject() const override { return OutputValue(); }
    void GetActiveStateText(QString& text) const override { text = TextOf(SettingObject); }
    bool CanControl() const override
    {
        // Control needs an output pair and is refused while the state is indeterminate (152). A
        // value not yet read does not block it.
        return OutputValue() && !(OutputValue()->GetValueIsSet() && OutputValue()->GetIntegerValue() == kOutputIndeterminate);
    }
    int GetActiveValue() const override { return kOutputActive; }
    int GetInactiveValue() const override { return kOutputInactive; }
};

class TFyrnaAlarmChannel : public TFyrnaChannel, public IAlarmChannel {
public:
    using TFyrnaChannel::TFyrnaChannel;
    TMibObject* GetValueObject() const override { return ValueObject; }
    int GetSeverity() const override
    {
        // A setting of 210 gives severity 6. Any other setting, and one that is missing or not yet
        // read, gives 4.
        const bool urgent = SettingObject && SettingObject->GetValueIsSet() && SettingObject->GetIntegerValue() == kUrgentPriority;
        return urgent ? kSeverityUrgent : kSeverityNonUrgent;
    }
};

}  // namespace

// Picks the subclass whose interface fits the type. The new channel has no objects until
// CreateObjects gives it a number.
std::unique_ptr<TFyrnaChannel> TFyrnaChannel::Create(TFyrnar4& device, const TFyrnaChannelKind& kind)
{
    switch (kind.Type) {
    case 0:
    case 1:
    case 2: return std::make_unique<TFyrnaAnalogInputChannel>(device, kind);
    case 3: return std::make_unique<TFyrnaExtAnalogOutputChannel>(device, kind);
    case 4: return std::make_unique<TFyrnaAnalogStateChannel>(device, kind);
    case 5: return std::make_unique<TFyrnaDigitalStateChannel>(device, kind);
    case 6:
    case 7: return std::make_unique<TFyrnaDigitalInputChannel>(device, kind);
    case 8: return std::make_unique<TFyrnaFreqInputChannel>(device, kind);
    case 9:
    case 10: return std::make_unique<TFyrnaDigitalOutputChannel>(device, kind);
    // Type 11 lands here. A row from FyrnaChannelKind can have no higher type, so a new kind needs
    // its own case, or it would be made an alarm.
    default: return std::make_unique<TFyrnaAlarmChannel>(device, kind);
    }
}

}  // namespace ovd
