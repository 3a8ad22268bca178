/*
 * Ties the device nodes of the tree to entries of the RPS list. A node comes from a file record,
 * as a new device or by paste; all three end in Create, which has the model's class make the root
 * node and then its page nodes. From then on the root observes its device: renames and moves go to
 * the device and its database rows, and device messages come back as alarm, image and detach
 * updates. Page nodes share the root's device pointer and hand property calls up to their parent.
 */
#include "app/model/RpsRootNode.h"

#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "app/model/RpsTableUpdates.h"
#include "core/AppConfig.h"
#include "core/IntList.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/Writer.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/NodeClasses.h"
#include "devices/framework/NodeTreeServices.h"
#include "devices/framework/RpsList.h"
#include "platform/Messages.h"

namespace ovd {
namespace {

const QString kDeviceNodeIdent = QStringLiteral("TRpsNode");
// Device records before this version carry the RPS id as a decimal string.
constexpr int kFirstVersionWithIntegerIds = 15;
// From this version on a record has an integer between its identity and its alarm behaviour, which
// must be consumed even when no node results.
constexpr int kFirstVersionWithNodeIds = 16;

IDeviceDeleteWindow*& DeleteWindow()
{
    static IDeviceDeleteWindow* window = nullptr;
    return window;
}

// The source keeps its identity, so the copy gets a clone. Fields are copied one by one: a field
// added to TRpsProperties must be added here too, or a paste loses it.
std::unique_ptr<TRpsProperties> CopyRpsProperties(const TRpsProperties& source)
{
    auto copy = std::make_unique<TRpsProperties>();
    copy->CommsEnabled = source.CommsEnabled;
    copy->Identity = source.Identity ? source.Identity->Clone() : nullptr;
    copy->CommsSettings = source.CommsSettings;
    copy->PollingRates = source.PollingRates;
    copy->Password = source.Password;
    return copy;
}

}  // namespace

IDeviceDeleteWindow* SetDeviceDeleteWindow(IDeviceDeleteWindow* window)
{
    IDeviceDeleteWindow* previous = DeleteWindow();
    DeleteWindow() = window;
    return previous;
}

// Page and root nodes.

void TRpsNode::SetRps(TRps* rps)
{
    // The recursion stops at a child that is not a TRpsNode, so nothing below such a child is
    // reached.
    Rps = rps;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (auto* child = dynamic_cast<TRpsNode*>(GetChild(i)))
            child->SetRps(rps);
    }
}

void TRpsNode::CreateForm(QWidget* owner, QWidget* panel, bool editMode)
{
    (void)editMode;
    if (PageFormClass)
        PageFormClass(owner, *this, panel);
}

void TRpsNode::AddRpsIds(TIntList& list) const
{
    if (Rps)
        list.Add(Rps->RpsId);
}

// Overwrites the name and location the device held, so the node's caption wins. The location comes
// from the parent argument, and is empty without one.
TRpsRootNode::TRpsRootNode(const QString& name, TRps& rps, TNode* parent) : TRpsNode(parent)
{
    Rps = &rps;
    Caption = name;
    rps.Name = name;
    rps.Location = parent ? parent->GetPath() : QString();
    ImageKind = kImageDeviceKind;
    rps.AddObserver(this);
}

TRpsRootNode::~TRpsRootNode()
{
    // Rps is null here after Delete or WM_RPS_DESTROYED, so the observer is removed only from a
    // device that still exists.
    if (Rps)
        Rps->RemoveObserver(this);
}

int ReadNodeRpsId(TReader& reader, int version)
{
    if (version >= kFirstVersionWithIntegerIds)
        return reader.ReadInteger();
    const QString idText = reader.ReadString();
    bool ok = false;
    const int rpsId = idText.toInt(&ok);
    // toInt gives 0 for text such as "12a"; only the flag tells that from a real id 0.
    if (!ok)
        throw EReadError(TranslateFormat(QStringLiteral("'%s' is not a valid RPS id."), {idText}));
    return rpsId;
}

// The lookup comes first and identity is moved only when it finds nothing. An added device keeps
// the id of the record, so that the record and the list go on matching.
TRps* FindOrAddNodeRps(int rpsId, std::unique_ptr<TRpsIdentity> identity, const QString& name, const TNode* parent)
{
    TRpsList& list = GetRpsList();
    if (TRps* rps = list.FindRpsWithIdentity(rpsId, identity))
        return rps;
    if (!identity)
        return nullptr;
    TRps* rps = nullptr;
    try {
        rps = &list.AddRpsWithId(rpsId, std::move(identity));
    } catch (const Exception&) {
        // A model without a device class: the record leaves no node.
        return nullptr;
    }
    rps->Name = name;
    rps->Location = parent ? parent->GetPath() : QString();
    list.SaveToFile();
    return rps;
}

std::unique_ptr<TNode> TRpsRootNode::CreateInstanceFromStream(TReader& reader, TNode* parent, int version)
{
    const QString name = reader.ReadString();
    const int rpsId = ReadNodeRpsId(reader, version);
    TRps* rps = FindOrAddNodeRps(rpsId, ReadRpsIdentity(reader, reader.ReadIdent()), name, parent);
    // The class follows the identity of the device in the list, not the caption or any class name
    // in the record.
    const TDeviceNodeClass* nodeClass = rps ? FindDeviceNodeClass(rps->Identity->MonitorType) : nullptr;
    std::unique_ptr<TRpsRootNode> node = nodeClass ? Create(*nodeClass, name, *rps, parent) : nullptr;
    // The rest of the record is still read, so that the reader stands at the next one: a version
    // 15 record has only the alarm behaviour left, a version 16 record the integer before it as
    // well.
    if (!node) {
        if (version >= kFirstVersionWithNodeIds)
            reader.ReadInteger();
        TNode::SkipAlarmBehaviour(reader, version);
        return nullptr;
    }
    node->ReadFromStream(reader, version);
    // Takes over the alarms the device already has, without waiting for the next
    // WM_RPS_ALARMS_CHANGED.
    node->UpdateAlarmState();
    return node;
}

std::unique_ptr<TRpsRootNode> TRpsRootNode::Create(const TDeviceNodeClass& nodeClass, const QString& name, TRps& rps,
                                                   TNode* parent)
{
    std::unique_ptr<TRpsRootNode> node = nodeClass.Create ? nodeClass.Create(name, rps, parent) : nullptr;
    // Page nodes are built only now because CreateChildNodes is virtual: called from the base
    // constructor, it would not reach the model's override.
    if (node)
        node->CreateChildNodes();
    return node;
}

// The device is made first because the node's constructor needs it. When no node results the
// device is deleted again, so the list keeps no entry without a node. Registration comes last,
// when name, location and node id are set.
std::unique_ptr<TNode> TRpsRootNode::CreateNew(const TDeviceNodeClass& nodeClass, const QString& name, THotSpotNode& parent)
{
    std::unique_ptr<TRpsIdentity> identity =
        nodeClass.DefaultIdentity ? nodeClass.DefaultIdentity() : CreateRpsIdentity(nodeClass.MonitorType);
    TRps& rps = GetRpsList().AddNewRps(std::move(identity));
    std::unique_ptr<TRpsRootNode> node = Create(nodeClass, name, rps, &parent);
    if (!node) {
        GetRpsList().DeleteRps(rps.RpsId);
        return nullptr;
    }
    node->NodeId = NewNodeId();
    node->RegisterNewRps();
    return node;
}

std::unique_ptr<TNode> TRpsRootNode::CreateFromCopy(const TCopiedNodeContainer& container, TNode& parent)
{
    const auto* copy = dynamic_cast<const TMapCopiedNodeContainer*>(&container);
    const auto* props = copy ? dynamic_cast<const TRpsNodeProperties*>(copy->NodeProperties.get()) : nullptr;
    auto* map = dynamic_cast<THotSpotNode*>(&parent);
    const TDeviceNodeClass* nodeClass = FindDeviceNodeClass(container.ClassName);
    if (!props || !map || !nodeClass)
        return nullptr;
    // The name must be unique under the new parent, and the device, the properties and the hot
    // spot below all use this same name.
    const QString name = parent.GetUniqueChildName(props->Name);
    std::unique_ptr<TNode> node = CreateNew(*nodeClass, name, *map);
    auto* root = dynamic_cast<TRpsRootNode*>(node.get());
    if (!root)
        return nullptr;
    // The container is const and keeps its properties, so the new name goes into a separate set
    // with copied device properties.
    TRpsNodeProperties renamed;
    renamed.Name = name;
    if (props->RpsProperties)
        renamed.RpsProperties = CopyRpsProperties(*props->RpsProperties);
    root->SetProperties(renamed);
    THotSpotNode::AddCopiedHotSpot(container, *root, *map, name);
    return node;
}

void TRpsRootNode::RegisterReaders()
{
    RegisterDeviceNodeReader(&TRpsRootNode::CreateInstanceFromStream);
    RegisterPasteConstructor(cnkDeviceNode, &TRpsRootNode::CreateFromCopy);
}

int TRpsRootNode::GetOverlayIndex() const
{
    // Either disabled comms or a suspended device gives 1; a node without a device gives -1.
    return Rps && (!Rps->CommsEnabled || Rps->Suspended) ? 1 : -1;
}

void TRpsRootNode::SetCaption(const QString& name)
{
    const QString old = Caption;
    TNode::SetCaption(name);
    // Compares the caption held after the base call, not the argument, so the device and the
    // database get what the node really shows, and nothing when it stayed the same.
    if (Caption == old || !Rps)
        return;
    Rps->Name = Caption;
    if (IRpsTableUpdates* updates = GetRpsTableUpdates())
        updates->SetRpsName(Rps->RpsId, Caption);
}

void TRpsRootNode::ParentChanged()
{
    // Page nodes keep no location.
    if (!GetParent() || !Rps)
        return;
    const QString path = GetParent()->GetPath();
    // A new parent with the same path sends no database update.
    if (path == Rps->Location)
        return;
    Rps->Location = path;
    if (IRpsTableUpdates* updates = GetRpsTableUpdates())
        updates->SetRpsLocation(Rps->RpsId, path);
}

// The order must match CreateInstanceFromStream. Without a device, id 0 and a default identity
// keep the record's shape, so that it can still be read past.
void TRpsRootNode::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(kDeviceNodeIdent);
    writer.WriteString(Caption);
    writer.WriteInteger(Rps ? Rps->RpsId : 0);
    if (Rps && Rps->Identity)
        Rps->Identity->WriteToStream(writer);
    else
        TRpsIdentity().WriteToStream(writer);
    TNode::WriteToStream(writer);
}

std::unique_ptr<TCopiedNodeContainer> TRpsRootNode::CreateCopy() const
{
    std::unique_ptr<THotSpotDefProperties> hotSpotProps;
    // The hot spot is found by caption; without a map parent or a matching hot spot the copy
    // carries none.
    if (const auto* parent = dynamic_cast<const THotSpotNode*>(GetParent())) {
        if (const TMapHotSpotDef* hotSpot = parent->FindMapHotSpotDef(Caption))
            hotSpotProps = std::make_unique<THotSpotDefProperties>(hotSpot->GetProperties());
    }
    std::unique_ptr<TRpsNodeProperties> props = GetProperties();
    // A pasted device starts with comms off and expects no particular unit.
    if (props->RpsProperties) {
        props->RpsProperties->CommsEnabled = false;
        props->RpsProperties->CommsSettings.SerialNumber.clear();
    }
    return std::make_unique<TMapCopiedNodeContainer>(cnkDeviceNode, std::move(props), std::move(hotSpotProps),
                                                     NodeClassName());
}

void TRpsRootNode::FreePageNodes()
{
    // Removes the first child until none is left, as the indexes shift with each removal.
    while (GetChildCount() > 0)
        RemoveChild(*GetChild(0));
}

// Page nodes go first because they hold the same device pointer. The node then stops observing and
// clears Rps before the device is deleted, so no message reaches it meanwhile, and a second call
// only finds nothing to do.
void TRpsRootNode::Delete()
{
    FreePageNodes();
    if (!Rps)
        return;
    TRps* rps = Rps;
    rps->RemoveObserver(this);
    Rps = nullptr;
    // Taken now, because rps must not be used after DeleteRps.
    const int rpsId = rps->RpsId;
    // Hanging up a modem takes time: the user is told why the program waits.
    IDeviceDeleteWindow* window = DeleteWindow();
    const bool dialUp = rps->CommsSettings && rps->CommsSettings->LinkType == ltTapiModem;
    // The window is for a modem link that may be in use: with the device's comms disabled, or
    // comms suspended for the program, none is shown.
    if (!(dialUp && rps->CommsEnabled && !GetAppConfig().GetCommsSuspended()))
        window = nullptr;
    if (window)
        window->Show(TranslateFormat(QStringLiteral("Deleting Rps: %s"), {Caption}), TranslateText(QStringLiteral("Please wait...")));
    try {
        GetRpsList().DeleteRps(rpsId);
    } catch (...) {
        // The main window stays disabled until Close, so a failed delete must close it too before
        // the exception goes on.
        if (window)
            window->Close();
        throw;
    }
    if (window)
        window->Close();
    if (TNodeList* list = FindNodeList())
        list->RpsDeleted(rpsId);
}

std::unique_ptr<TRpsNodeProperties> TRpsRootNode::GetProperties() const
{
    auto props = std::make_unique<TRpsNodeProperties>();
    props->Name = Caption;
    if (Rps)
        props->RpsProperties = Rps->GetProperties();
    return props;
}

bool TRpsRootNode::ValidateProperties(TRpsNodeProperties& props)
{
    QString errorText;
    if (!ValidateCaption(props.Name, errorText)) {
        ShowWarningBox(errorText);
        return false;
    }
    // Without a device or device properties the caption check alone decides.
    return !Rps || !props.RpsProperties || Rps->ValidateProperties(*props.RpsProperties);
}

void TRpsRootNode::SetProperties(const TRpsNodeProperties& props)
{
    // Going through SetCaption makes a rename from the dialog reach the device and the database as
    // well.
    SetCaption(props.Name);
    if (Rps && props.RpsProperties)
        Rps->SetProperties(*props.RpsProperties);
}

void TRpsRootNode::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_ALARMS_CHANGED:
        UpdateAlarmState();
        break;
    case WM_RPS_COMMS_STATE_CHANGED:
        if (INodeTree* tree = GetNodeTree())
            tree->NodeImageChanged(*this);
        break;
    case WM_RPS_DESTROYED:
        // Clears the pointer here and in the page nodes, which do not observe the device
        // themselves. The nodes stay in the tree without a device.
        SetRps(nullptr);
        break;
    default:
        break;
    }
}

void TRpsRootNode::RegisterNewRps()
{
    if (!Rps)
        return;
    if (IRpsTableUpdates* updates = GetRpsTableUpdates())
        AddRpsRow(*updates);
    // The node list may not exist yet, for instance while the first one is loading; the map edit
    // then gets no record.
    if (TNodeList* list = FindNodeList())
        list->RpsAdded(Rps->RpsId);
}

void TRpsRootNode::AddRpsRow(IRpsTableUpdates& updates)
{
    updates.AddRps(Rps->RpsId, Rps->Name, Rps->Location);
}

// Page nodes do not register as observers; they rely on the root's SetRps to clear their pointer.
TRpsChildNode::TRpsChildNode(const QString& caption, std::uint8_t imageKind, TRps* rps, TNode& parent)
    : TRpsNode(&parent)
{
    Caption = caption;
    ImageKind = imageKind;
    Rps = rps;
}

TRpsChildNode& TRpsChildNode::Add(const QString& caption, std::uint8_t imageKind, TRps* rps, TNode& parent)
{
    auto node = std::make_unique<TRpsChildNode>(caption, imageKind, rps, parent);
    // The reference is taken before the move, which leaves node empty; parent then owns the
    // object.
    TRpsChildNode& added = *node;
    parent.AddChild(std::move(node));
    return added;
}

std::unique_ptr<TRpsNodeProperties> TRpsChildNode::GetProperties() const
{
    // A page below another page climbs parent by parent until the root answers. Without a device
    // node above, the result is an empty set.
    auto* parent = dynamic_cast<TRpsNode*>(GetParent());
    return parent ? parent->GetProperties() : std::make_unique<TRpsNodeProperties>();
}

bool TRpsChildNode::ValidateProperties(TRpsNodeProperties& props)
{
    auto* parent = dynamic_cast<TRpsNode*>(GetParent());
    // Without a device node above nothing is valid, whereas SetProperties then quietly does
    // nothing.
    return parent && parent->ValidateProperties(props);
}

void TRpsChildNode::SetProperties(const TRpsNodeProperties& props)
{
    if (auto* parent = dynamic_cast<TRpsNode*>(GetParent()))
        parent->SetProperties(props);
}

}  // namespace ovd
