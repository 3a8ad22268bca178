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
#include "mib/MibObjectSpec.h"
#include "mib/PrecisionMibObject.h"

#include <cmath>
#include <iterator>

namespace ovd {
namespace {

constexpr int kPresentStatus = 20;

// Indexed by type. Output pairs (kinds 3, 9, 10) are the pending-change element's and not here.
const TFyrnaChannelKind kKinds[] = {
    {.Type = 0, .Status = "casum-Status", .Group = "casum-Group", .AlphaLabel = "casum-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "rasum-Value", .Resolution = "casum-Display-Resolution", .Units = "casum-Units"},
    {.Type = 1, .Status = "cia-Status", .Group = "cia-Group", .AlphaLabel = "cia-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "ria-Value", .Resolution = "cia-Display-Resolution", .Units = "cia-Units"},
    {.Type = 2, .Status = "ceai-Status", .Group = "ceai-Group", .AlphaLabel = "ceai-Alpha-Label",
     .ModuleNumber = "ceai-Module-Number", .Value = "reai-Value", .Resolution = "ceai-Display-Resolution", .Units = "ceai-Units"},
    {.Type = 3, .Status = "ceao-Status", .Group = "ceao-Group", .AlphaLabel = "ceao-Alpha-Label",
     .ModuleNumber = "ceao-Module-Number", .Value = nullptr, .Resolution = nullptr, .Units = "ceao-Units"},
    {.Type = 4, .Status = "canas-Status", .Group = "canas-Group", .AlphaLabel = "canas-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "ras-Value", .Resolution = nullptr, .Units = nullptr},
    {.Type = 5, .Status = "cds-Status", .Group = "cds-Group", .AlphaLabel = "cds-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "rds-Value", .Resolution = nullptr, .Units = nullptr},
    {.Type = 6, .Status = "cid-Status", .Group = "cid-Group", .AlphaLabel = "cid-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "rid-Value", .Resolution = nullptr, .Units = nullptr},
    {.Type = 7, .Status = "cedi-Status", .Group = "cedi-Group", .AlphaLabel = "cedi-Alpha-Label",
     .ModuleNumber = "cedi-Module-Number", .Value = "redi-Value", .Resolution = nullptr, .Units = nullptr},
    {.Type = 8, .Status = "cefi-Status", .Group = "cefi-Group", .AlphaLabel = "cefi-Alpha-Label",
     .ModuleNumber = "cefi-Module-Number", .Value = "refi-Value", .Resolution = nullptr, .Units = nullptr},
    {.Type = 9, .Status = "cir-Status", .Group = "cir-Group", .AlphaLabel = "cir-Alpha-Label",
     .ModuleNumber = nullptr, .Value = nullptr, .Resolution = nullptr, .Units = nullptr},
    // External digital outputs report no module number: their outputs take no part in the module check.
    {.Type = 10, .Status = "cedo-Status", .Group = "cedo-Group", .AlphaLabel = "cedo-Alpha-Label",
     .ModuleNumber = nullptr, .Value = nullptr, .Resolution = nullptr, .Units = nullptr},
    {.Type = 11, .Status = "csa-Status", .Group = "csa-Group", .AlphaLabel = "csa-Alpha-Label",
     .ModuleNumber = nullptr, .Value = "rsa-State", .Resolution = nullptr, .Units = nullptr},
};

bool IsAnalogue(const TFyrnaChannelKind& kind)
{
    return kind.Type <= 3;
}

}  // namespace

const TFyrnaChannelKind* FyrnaChannelKind(int channelType)
{
    if (channelType < 0 || channelType >= static_cast<int>(std::size(kKinds)))
        return nullptr;
    return &kKinds[channelType];
}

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

void TFyrnaPontalElement::AttachChannelObject(TMibObject* obj) const
{
    auto* editable = dynamic_cast<TEditableMibObject*>(obj);
    if (!editable)
        return;
    if (TFyrnar4PendingChangeElement* pending = Member.ChannelPendingChange())
        pending->AddChannelObject(*editable);
    BindEditableObject(*editable);
}

void TFyrnaPontalElement::DetachChannelObject(TMibObject* obj) const
{
    TFyrnar4PendingChangeElement* pending = Member.ChannelPendingChange();
    if (obj && pending)
        pending->RemoveChannelObject(*obj);
}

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
    TFyrnaChannel::DestroyMibObjects();
}

namespace {

QString Name(const char* name)
{
    return QString::fromLatin1(name);
}

}  // namespace

void TFyrnaChannel::CreateObjects(int channelNumber)
{
    ChannelNumber = channelNumber;
    const QList<int> cell{channelNumber};
    StatusObject = GetConfig1TableObject(Name(Kind.Status), cell);
    GroupObject = Device().GetConfigTableObject(SpecMibObjectClassOf<TEditableMibObject>(), Name(Kind.Group), cell);
    Rps().RegisterPolledObject(kPollConfig1, GroupObject);
    AttachChannelObject(GroupObject);
    FObjectsBound = true;
}

int TFyrnaChannel::GroupValue() const
{
    return GroupObject && GroupObject->GetValueIsSet() ? GroupObject->GetIntegerValue() : 0;
}

bool TFyrnaChannel::IsActive() const
{
    return IsGrouped() && GroupValue() != 0;
}

bool TFyrnaChannel::IsGrouped() const
{
    return StatusObject && StatusObject->GetValueIsSet() && StatusObject->GetIntegerValue() == kPresentStatus;
}

void TFyrnaChannel::BindLabels()
{
    const QList<int> cell{ChannelNumber};
    AlphaLabelObject =
        Device().GetConfigTableObject(SpecMibObjectClassOf<TEditableMibObject>(), Name(Kind.AlphaLabel), cell);
    Rps().RegisterPolledObject(kPollConfig2, AlphaLabelObject);
    AttachChannelObject(AlphaLabelObject);
    // Kept until the interface is dropped, as the value objects' module check reads it.
    if (Kind.ModuleNumber && !ModuleNumberObject)
        ModuleNumberObject = CreateConfigTableObject(Name(Kind.ModuleNumber), cell, 1);
    if (Kind.Value) {
        ValueObject = IsAnalogue(Kind) && Kind.Type != 3
                          ? CreateRealTimePrecisionTableObject(Name(Kind.Value), cell)
                          : CreateRealTimeTableObject(Name(Kind.Value), cell, 1);
        RegisterRealTime2(ValueObject);
    }
    if (Kind.Resolution)
        ResolutionObject = CreateConfigTableObject(Name(Kind.Resolution), cell, 1);
    if (Kind.Units)
        UnitsObject = CreateConfigTableObject(Name(Kind.Units), cell, 1);
    FPrecisionDue = true;
    FLabelsBound = true;
}

void TFyrnaChannel::ReleaseLabels()
{
    DetachChannelObject(AlphaLabelObject);
    ReleaseConfig2Object(AlphaLabelObject);
    ReleaseObject(AlphaLabelObject);
    if (ValueObject) {
        UnregisterRealTime2(ValueObject);
        ReleaseObject(ValueObject);
    }
    for (TMibObject** obj : {&ResolutionObject, &UnitsObject}) {
        if (*obj) {
            ReleaseConfig2Object(*obj);
            ReleaseObject(*obj);
        }
    }
    FLabelsBound = false;
}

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

void TFyrnaChannel::Config2Changed()
{
    if (IsActive() && Member.Pontal) {
        ApplyGroup();
        UpdateObjectLabels();
    }
}

void TFyrnaChannel::ApplyGroup()
{
    for (TMibObject* obj : {AlphaLabelObject, GroupObject})
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            editable->SetGroupId(GroupValue());
}

void TFyrnaChannel::UpdateObjectLabels()
{
    const QString label =
        AlphaLabelObject && AlphaLabelObject->GetValueIsSet() ? AlphaLabelObject->GetValueAsString() : QString();
    const FormatArgs args{label, TranslateText(ChannelTypeName(Kind.Type)), ChannelNumber,
                          GetGroupNameList().GetGroupName(GroupValue())};
    if (auto* editable = dynamic_cast<TEditableMibObject*>(AlphaLabelObject))
        editable->SetVariableName(TranslateFormat(QStringLiteral("Alpha Label of %s(%s[%d]) in group %s"), args));
    // The group object's name stays untranslated: stored events compare it.
    if (auto* editable = dynamic_cast<TEditableMibObject*>(GroupObject))
        editable->SetVariableName(Format(QStringLiteral("Group Value of %s(%s[%d]) in group %s"), args));
}

void TFyrnaChannel::BindLabelObjects()
{
    for (TMibObject* obj : {GroupObject, AlphaLabelObject})
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            BindEditableObject(*editable);
    Config2Changed();
}

int TFyrnaChannel::ModuleNumber() const
{
    return ModuleNumberObject ? FyrnaRoundedValue(ModuleNumberObject) : 0;
}

void TFyrnaChannel::ApplyResolution()
{
    auto* precision = dynamic_cast<TPrecisionMibObject*>(ValueObject);
    if (!precision)
        return;
    const int resolution = ResolutionObject && ResolutionObject->GetValueIsSet() ? ResolutionObject->GetIntegerValue() : 0;
    precision->SetPrecision(FyrnaResolutionDecimals(resolution));
}

void TFyrnaChannel::CheckModule()
{
    if (!Kind.ModuleNumber || !ValueObject || !Member.VarelStatus)
        return;
    // A module number the controller does not list counts as a module that is not working.
    if (!Member.VarelStatus->IsModuleWorking(ModuleNumber()))
        ValueObject->SetRealValue(std::nanf(""));
}

void TFyrnaChannel::RealTime2Available()
{
    FPrecisionDue = true;
    RealTime2Changed();
}

void TFyrnaChannel::RealTime2Changed()
{
    if (!IsActive() || !FLabelsBound)
        return;
    if (FPrecisionDue) {
        ApplyResolution();
        FPrecisionDue = false;
    }
    CheckModule();
}

void TFyrnaChannel::DestroyMibObjects()
{
    if (!FObjectsBound)
        return;
    if (FLabelsBound)
        ReleaseLabels();
    if (ModuleNumberObject) {
        ReleaseConfig2Object(ModuleNumberObject);
        ReleaseObject(ModuleNumberObject);
    }
    ReleaseConfig1Object(StatusObject);
    ReleaseObject(StatusObject);
    DetachChannelObject(GroupObject);
    ReleaseConfig1Object(GroupObject);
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
    units.clear();
    if (Kind.Type == 8)
        units = TranslateText(QStringLiteral("Hz"));
    else if (UnitsObject && UnitsObject->GetValueIsSet())
        units = UnitsObject->GetValueAsString();
    else if (ValueObject && ValueObject->GetSpec() && Kind.Type != 11)
        units = ValueObject->GetSpec()->Units;
}

int TFyrnaChannel::GetPrecision() const
{
    if (Kind.Type == 11 || !ValueObject)
        return 0;
    if (auto* precision = dynamic_cast<TPrecisionMibObject*>(ValueObject))
        return precision->GetPrecision();
    return 0;
}

bool TFyrnaChannel::IsRpsRegistered() const
{
    return Member.Registered;
}

}  // namespace ovd
