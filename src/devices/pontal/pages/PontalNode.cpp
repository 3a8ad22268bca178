/*
 * Keeps a Pontal's place in the browser tree in step with its device: the device's channel groups
 * become child nodes with hot spots, and device nodes put under or taken from the Pontal node
 * become or stop being members. Both node types observe the same device. A group change leads to
 * SyncGroupNodes, which adds and drops group nodes and then places the new hot spots; alarm and
 * group-name messages go straight to the group nodes. A group's hot spot is looked up by the
 * node's caption, so the caption has to be set before the hot spot is made.
 */
#include "devices/pontal/pages/PontalNode.h"

#include "app/browser/ViewServices.h"
#include "app/main/MainFrm.h"
#include "app/model/GroupNameList.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "app/model/RpsRootNode.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Filer.h"
#include "core/IntList.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "devices/pontal/PontalAlarmElement.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/PontalRps.h"
#include "devices/pontal/pages/PontalFrm.h"
#include "devices/pontal/pages/PontalGroupFrm.h"
#include "devices/pontal/pages/PontalHotSpotPlacement.h"
#include "platform/Messages.h"

#include <algorithm>

namespace ovd {
namespace {

// Precedes the member ids in a Pontal node's list of RPS ids.
constexpr int kMembersMarker = -256;

// A copied group node: its number and its hot spot's settings.
class TPontalGroupCopy : public TMapCopiedNodeContainer {
public:
    TPontalGroupCopy(int groupNumber, std::unique_ptr<THotSpotDefProperties> hotSpot)
        : TMapCopiedNodeContainer(cnkPontalGroupNode, nullptr, std::move(hotSpot), kPontalChildNodeIdent),
          GroupNumber(groupNumber)
    {
    }
    const int GroupNumber;
};

// Does nothing while there is no node list or its tree is not built, so group nodes can be made at
// that stage without telling the browsers.
void TellBrowsersAdded(TNode& node)
{
    if (TNodeList* list = FindNodeList(); list && TNodeList::IsTreeBuilt())
        list->NodeAdded(node);
}

void TellBrowsersDeleting(TNode& node)
{
    if (TNodeList* list = FindNodeList(); list && TNodeList::IsTreeBuilt())
        list->NodeDeleting(node);
}

}  // namespace

// ---- TPontalNode ----

TPontalNode::TPontalNode(const QString& caption, TPontalRps& pontal, TNode* parent) : THotSpotNode(parent), FPontal(&pontal)
{
    // Set directly, since SetCaption would send the name back to the Pontal and queue a rename in
    // the database.
    Caption = caption;
    pontal.AddObserver(this);
}

TPontalNode::~TPontalNode()
{
    StopObserving();
}

// Can be called twice: the first call clears FPontal and the second finds null. Delete relies on
// this, as the destructor calls it again.
void TPontalNode::StopObserving()
{
    if (FPontal)
        FPontal->RemoveObserver(this);
    FPontal = nullptr;
}

// The device comes first because the list gives it the id that the database rows and the node list
// are then told. The node starts without group nodes; they come with the first SyncGroupNodes.
std::unique_ptr<TNode> TPontalNode::CreateNew(const QString& name, THotSpotNode& parent)
{
    auto& pontal = dynamic_cast<TPontalRps&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Pontal)));
    pontal.Name = name;
    pontal.Location = parent.GetPath();
    auto node = std::make_unique<TPontalNode>(name, pontal, &parent);
    node->NodeId = NewNodeId();
    // Synchronous: the rows and the value table exist before anything is logged into them.
    GetDBQueuer().AddPontal(pontal.RpsId, pontal.Name, pontal.Location);
    if (TNodeList* list = FindNodeList())
        list->PontalAdded(pontal.RpsId);
    return node;
}

// Reads the fields in the order WriteToStream puts them: caption, RPS id, identity, hot-spot part.
// The group nodes among the children are then matched with their hot spots and with the groups the
// Pontal has now.
std::unique_ptr<TNode> TPontalNode::CreateInstanceFromStream(TReader& reader, TNode* parent, int version)
{
    const QString caption = reader.ReadString();
    const int rpsId = ReadNodeRpsId(reader, version);
    std::unique_ptr<TRpsIdentity> identity = ReadRpsIdentity(reader, reader.ReadIdent());
    if (!identity)
        identity = CreateRpsIdentity(TMonitorType::Pontal);
    TRps* rps = FindOrAddNodeRps(rpsId, std::move(identity), caption, parent);
    auto* pontal = dynamic_cast<TPontalRps*>(rps);
    // Reached both when no device came back and when the id belongs to a device of another class.
    if (!pontal)
        throw EReadError(TranslateFormat(QStringLiteral("'%s' is not a valid RPS id."), {QString::number(rpsId)}));
    auto node = std::make_unique<TPontalNode>(caption, *pontal, parent);
    node->ReadHotSpotPart(reader, version);
    // A group node without a hot spot gets a new one, still unplaced until SyncGroupNodes below.
    // For a version 14 file this happens silently; from version 15 on the user is told and a fault
    // report is written.
    for (TPontalChildNode* groupNode : node->FGroupNodes) {
        if (node->FindMapHotSpotDef(groupNode->Caption))
            continue;
        node->AddGroupHotSpot(*groupNode);
        if (version < kFirstVersionWithIntegerIds)
            continue;
        const QString group = groupNode->Caption.trimmed();
        const QString pontalCaption = caption.trimmed();
        ShowNonModalUserMessage(
            TranslateFormat(QStringLiteral("The hotspot for '%s' on the '%s' page has been recreated with default settings "
                                           "due to an internal error."),
                            {group, pontalCaption})
            + QLatin1Char(' ') + TranslateText(QStringLiteral("If this problem persists please contact your Velmark representative.")));
        // Not thrown, only written as a report, so the rest of the node is still read.
        Exception fault(QStringLiteral("TPontalNode.createInstanceFromStream, HotSpotDef '%1' missing from Pontal '%2'.\r\n"
                                       "Nodelist FileVersion: %3. HotSpotDef recreated. Callstack not logged.")
                            .arg(group, pontalCaption)
                            .arg(version));
        WriteFaultReport(fault);
    }
    node->SyncGroupNodes();
    node->UpdateAlarmState();
    return node;
}

TPontalChildNode* TPontalNode::FindGroupNode(int groupNumber) const
{
    for (TPontalChildNode* node : FGroupNodes)
        if (node->GetGroupNumber() == groupNumber)
            return node;
    return nullptr;
}

// Compares addresses and gives -1 for a node that is not in the list, which is how the other
// methods tell group nodes from device nodes.
int TPontalNode::IndexOfGroupNode(const TNode& node) const
{
    const auto found = std::find(FGroupNodes.begin(), FGroupNodes.end(), &node);
    return found == FGroupNodes.end() ? -1 : static_cast<int>(found - FGroupNodes.begin());
}

// Adds what is lacking first, then drops what is left over. With nodes 1, 2, 3 and groups 2, 3, 4,
// node 4 is appended and node 1 removed, which leaves 2, 3, 4. Without a Pontal or group element
// the first loop is skipped and every group node goes.
void TPontalNode::SyncGroupNodes()
{
    const TPontalGroupElement* groups = FPontal ? FPontal->GetGroupElement() : nullptr;
    for (int i = 0; groups && i < groups->GetGroupCount(); ++i) {
        const int number = groups->GetGroup(i)->GetGroupNumber();
        if (FindGroupNode(number))
            continue;
        auto owned = std::make_unique<TPontalChildNode>(number, FPontal, this);
        TPontalChildNode& groupNode = *owned;
        groupNode.NodeId = NewNodeId();
        // Must come before AddGroupHotSpot, which takes the caption as the hot spot's name; the
        // removal below finds the hot spot by that same name.
        groupNode.Caption = GetGroupNameList().GetGroupName(number);
        AddChild(std::move(owned));
        AddGroupHotSpot(groupNode);
        groupNode.UpdateAlarmState();
        TellBrowsersAdded(groupNode);
    }
    // Runs backwards so that a removal does not shift the nodes still to be checked.
    for (int i = GetGroupNodeCount() - 1; i >= 0; --i) {
        TPontalChildNode& groupNode = *FGroupNodes[std::size_t(i)];
        if (groups && groups->FindGroup(groupNode.GetGroupNumber()))
            continue;
        // The browsers hear while the node is still in the tree. Afterwards it lives on in removed
        // until the end of this pass, so it is destroyed only after the pages have redrawn without
        // its hot spot.
        TellBrowsersDeleting(groupNode);
        DeleteHotSpotDef(groupNode.Caption);
        std::unique_ptr<TNode> removed = RemoveChild(groupNode);
        PagesChanged();
    }
    PlaceNewHotSpots();
}

// Gives the group a hot spot at the unplaced position, so a call to PlaceNewHotSpots has to
// follow; SyncGroupNodes makes it once after all its additions.
void TPontalNode::AddGroupHotSpot(TPontalChildNode& groupNode)
{
    auto hotSpot = std::make_unique<TMapHotSpotDef>(groupNode.GetBitmapName());
    hotSpot->Name = groupNode.Caption;
    hotSpot->Node = &groupNode;
    hotSpot->X = kUnplacedHotSpot.x();
    hotSpot->Y = kUnplacedHotSpot.y();
    HotSpots.push_back(std::move(hotSpot));
    if (FindNodeList())
        PagesChanged();
}

// Copies the positions out, lets the free function fill in the unplaced ones and writes the
// changes back. positions keeps the order of HotSpots, so one index serves both.
void TPontalNode::PlaceNewHotSpots()
{
    std::vector<QPoint> positions;
    for (const auto& hotSpot : HotSpots)
        positions.emplace_back(hotSpot->X, hotSpot->Y);
    std::vector<int> groups;
    // The outer loop runs over the group nodes so that the indexes come in group order, not
    // hot-spot order. With HotSpots holding group 2, a device and group 1, and group nodes 1, 2,
    // the result is 2, 0.
    for (TPontalChildNode* groupNode : FGroupNodes) {
        for (std::size_t i = 0; i < HotSpots.size(); ++i)
            if (HotSpots[i]->Node == groupNode)
                groups.push_back(static_cast<int>(i));
    }
    std::vector<QPoint> labels;
    for (const auto& label : Labels)
        labels.emplace_back(label->X, label->Y);
    // The ovd:: is needed: inside the class the member of the same name hides the free function.
    ovd::PlaceNewHotSpots(positions, groups, labels, PlacementRandom());
    bool moved = false;
    for (std::size_t i = 0; i < HotSpots.size(); ++i) {
        // Hot spots that kept their position are skipped, and the pages are told once at the end,
        // however many moved.
        if (HotSpots[i]->X == positions[i].x() && HotSpots[i]->Y == positions[i].y())
            continue;
        HotSpots[i]->X = positions[i].x();
        HotSpots[i]->Y = positions[i].y();
        moved = true;
    }
    if (moved)
        PagesChanged();
}

// Only the pointer is kept, so a page has to call RemovePage before it is destroyed.
void TPontalNode::AddPage(IPontalNodePage& page)
{
    FPages.push_back(&page);
}

void TPontalNode::RemovePage(IPontalNodePage& page)
{
    std::erase(FPages, &page);
}

void TPontalNode::PagesChanged()
{
    // Loops over a copy, so that a page adding or removing itself in HotSpotsChanged does not
    // upset the iteration.
    for (IPontalNodePage* page : std::vector<IPontalNodePage*>(FPages))
        page->HotSpotsChanged();
}

void TPontalNode::SetCaption(const QString& name)
{
    const QString old = Caption;
    THotSpotNode::SetCaption(name);
    // Compared after the inherited call, which has the say over the caption; if it is unchanged,
    // neither the device nor the database is touched.
    if (Caption == old || !FPontal)
        return;
    FPontal->Name = Caption;
    GetDBQueuer().SetPontalName(FPontal->RpsId, Caption);
}

void TPontalNode::CreateForm(QWidget* owner, QWidget* panel, bool editMode)
{
    TPontalForm* page = CreatePage<TPontalForm>(owner, *this, panel);
    page->SetEditMode(editMode);
}

// The location is the parent's path and is queued for the database only when it differs. A node
// without a parent keeps its last location.
void TPontalNode::ParentChanged()
{
    if (FPontal && GetParent()) {
        const QString path = GetParent()->GetPath();
        if (path != FPontal->Location) {
            FPontal->Location = path;
            GetDBQueuer().SetPontalLocation(FPontal->RpsId, path);
        }
    }
    THotSpotNode::ParentChanged();
}

// Keeps the group nodes in front of the device nodes. A group node ignores index and goes to the
// end of the group block: with two already there it lands at 2, ahead of the first device. Any
// other node takes index as given, and its device, if it has one, becomes a member.
void TPontalNode::AddChild(std::unique_ptr<TNode> node, int index)
{
    if (auto* groupNode = dynamic_cast<TPontalChildNode*>(node.get())) {
        const int at = GetGroupNodeCount();
        FGroupNodes.push_back(groupNode);
        THotSpotNode::AddChild(std::move(node), at);
        return;
    }
    // Taken before the move, which leaves node empty.
    TNode& added = *node;
    THotSpotNode::AddChild(std::move(node), index);
    if (const TRps* device = added.GetNodeRps(); device && FPontal)
        FPontal->AddMember(const_cast<TRps&>(*device));
}

// A group node only leaves FGroupNodes, which has to keep matching the front of the children; a
// device node gives up its membership before it leaves the tree.
std::unique_ptr<TNode> TPontalNode::RemoveChild(TNode& node)
{
    if (const int group = IndexOfGroupNode(node); group >= 0) {
        FGroupNodes.erase(FGroupNodes.begin() + group);
        return THotSpotNode::RemoveChild(node);
    }
    RemoveMemberOf(node);
    return THotSpotNode::RemoveChild(node);
}

// The IsMember test makes a repeated call harmless: DeleteChildNode calls this before the
// inherited deletion, and RemoveChild calls it too.
void TPontalNode::RemoveMemberOf(TNode& node)
{
    if (const TRps* device = node.GetNodeRps(); device && FPontal && FPontal->IsMember(*device))
        FPontal->RemoveMember(const_cast<TRps&>(*device));
}

// Lists the Pontal's id, the marker, then what the member nodes add: for Pontal 12 with members
// adding 7 and 9 that is 12, -256, 7, 9. Group nodes are passed over, as they would repeat the
// Pontal's id.
void TPontalNode::AddRpsIds(TIntList& list) const
{
    if (FPontal)
        list.Add(FPontal->RpsId);
    list.Add(kMembersMarker);
    for (int i = 0; i < GetChildCount(); ++i)
        if (IndexOfGroupNode(*GetChild(i)) < 0)
            GetChild(i)->AddRpsIds(list);
}

// Without a Pontal the id is 0 and a default identity is written, so the record has the same
// fields in either case.
void TPontalNode::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(kPontalNodeIdent);
    writer.WriteString(Caption);
    writer.WriteInteger(FPontal ? FPontal->RpsId : 0);
    if (FPontal && FPontal->Identity)
        FPontal->Identity->WriteToStream(writer);
    else
        CreateRpsIdentity(TMonitorType::Pontal)->WriteToStream(writer);
    WriteHotSpotPart(writer);
}

// With three group nodes, a device node may go to a negative index or to 3 and beyond, but not to
// 0, 1 or 2. A group node is accepted only when it is already this Pontal's own, at 3 at the most.
bool TPontalNode::CanAcceptChild(const TNode& node, int index) const
{
    if (!THotSpotNode::CanAcceptChild(node, index))
        return false;
    if (dynamic_cast<const TPontalChildNode*>(&node))
        return IndexOfGroupNode(node) >= 0 && index <= GetGroupNodeCount();
    return index < 0 || index >= GetGroupNodeCount();
}

void TPontalNode::Delete()
{
    TPontalRps* pontal = FPontal;
    // Observation ends before the device is deleted, so its messages no longer reach this node;
    // the id is read beforehand because the list and the node list both need it.
    StopObserving();
    if (pontal) {
        const int pontalId = pontal->RpsId;
        GetRpsList().DeleteRps(pontalId);
        if (TNodeList* list = FindNodeList())
            list->PontalDeleted(pontalId);
    }
    THotSpotNode::Delete();
}

// Refuses other map-like nodes, including another Pontal, as these derive from THotSpotNode.
bool TPontalNode::CanContainClass(const TNode& node) const
{
    const auto* hotSpotNode = dynamic_cast<const THotSpotNode*>(&node);
    return !hotSpotNode;
}

QString TPontalNode::NodeClassName() const
{
    return kPontalNodeIdent;
}

// The member's hot spot goes before the member leaves the Pontal: a group its channels empty goes
// with it and redraws the open pages, which would draw the member again (over a freed hot spot).
void TPontalNode::DeleteChildNode(TNode& node)
{
    DeleteHotSpotDef(node.Caption);
    RemoveMemberOf(node);
    THotSpotNode::DeleteChildNode(node);
}

std::unique_ptr<TNode> TPontalNode::RemoveChildNode(TNode& node, std::unique_ptr<TMapHotSpotDef>& hotSpot)
{
    // The inherited removal takes the hot spot off, then RemoveChild lets the member go.
    return THotSpotNode::RemoveChildNode(node, hotSpot);
}

void TPontalNode::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_CHANGED:
        // The low byte of WParam_ says what changed; only a change of the groups matters here.
        if ((message.WParam_ & 0xFF) != kChangedPontalGroups)
            break;
        SyncGroupNodes();
        UpdateAlarmState();
        if (TMainForm* form = GetMainForm())
            form->UpdateAlarmIndicators();
        break;
    case WM_RPS_DESTROYED:
        // Only cleared, so that the destructor does not call RemoveObserver on a device that is
        // gone. The group nodes stay and clear their own pointers.
        FPontal = nullptr;
        break;
    default:
        break;
    }
}

// ---- TPontalChildNode ----

TPontalChildNode::TPontalChildNode(int groupNumber, TPontalRps* pontal, TNode* parent)
    : TNode(parent), GroupNumber(groupNumber), FPontal(pontal)
{
    if (FPontal)
        FPontal->AddObserver(this);
}

TPontalChildNode::~TPontalChildNode()
{
    if (FPontal)
        FPontal->RemoveObserver(this);
}

std::unique_ptr<TNode> TPontalChildNode::CreateInstanceFromStream(TReader& reader, TNode* parent, int version)
{
    const int groupNumber = reader.ReadInteger();
    const auto* pontalNode = dynamic_cast<const TPontalNode*>(parent);
    // Under a parent that is not a Pontal node the group node has no device: it observes nothing,
    // opens no page and keeps its alarm state.
    auto node = std::make_unique<TPontalChildNode>(groupNumber, pontalNode ? pontalNode->GetPontal() : nullptr, parent);
    // The record keeps no caption: the group's name, which the file's group names gave, is it.
    node->Caption = GetGroupNameList().GetGroupName(groupNumber);
    node->ReadFromStream(reader, version);
    return node;
}

// Returns null on every path; pasting acts only through the settings of a hot spot that is already
// there.
std::unique_ptr<TNode> TPontalChildNode::CreateFromCopy(const TCopiedNodeContainer& container, TNode& parent)
{
    const auto* copy = dynamic_cast<const TPontalGroupCopy*>(&container);
    auto* pontalNode = dynamic_cast<TPontalNode*>(&parent);
    if (!copy || !pontalNode || !copy->HotSpotProperties)
        return nullptr;
    // The pasted Pontal's own group node, when it has that group, takes the copied hot spot's look.
    if (TPontalChildNode* groupNode = pontalNode->FindGroupNode(copy->GroupNumber))
        if (TMapHotSpotDef* hotSpot = pontalNode->FindMapHotSpotDef(groupNode->Caption)) {
            THotSpotDefProperties props = *copy->HotSpotProperties;
            // The target keeps its own name, because its group node finds it by that name.
            props.Name = hotSpot->Name;
            hotSpot->SetProperties(props);
        }
    return nullptr;
}

// Calls the inherited SetCaption, not this class's own, so the name is not sent back to the list
// and the database it came from. While the flag is set, GetDisplayCaption gives the new Caption
// itself.
void TPontalChildNode::ApplyGroupName()
{
    const QString name = GetGroupNameList().GetGroupName(GroupNumber);
    if (Caption == name)
        return;
    FApplyingGroupName = true;
    TNode::SetCaption(name);
    FApplyingGroupName = false;
}

QString TPontalChildNode::GetDisplayCaption() const
{
    if (FApplyingGroupName)
        return Caption;
    return GetGroupNameList().GetDisplayGroupName(GroupNumber);
}

void TPontalChildNode::SetCaption(const QString& name)
{
    const QString old = Caption;
    TNode::SetCaption(name);
    if (Caption == old)
        return;
    // The list tells every Pontal, whose group nodes of this number take the name.
    GetGroupNameList().SetGroupName(GroupNumber, Caption);
    // Queued only by the node the user renamed; nodes that follow through ApplyGroupName write
    // nothing.
    GetDBQueuer().SetPontalGroupName(GroupNumber, Caption);
}

bool TPontalChildNode::CanRename() const
{
    return TGroupNameList::IsUserGroup(GroupNumber);
}

// The group-name check runs only if the general one passes, so errorText is not overwritten by a
// second failure.
bool TPontalChildNode::ValidateCaption(const QString& name, QString& errorText) const
{
    return TNode::ValidateCaption(name, errorText) && GetGroupNameList().ValidateGroupName(GroupNumber, name, errorText);
}

void TPontalChildNode::CreateForm(QWidget* owner, QWidget* panel, bool editMode)
{
    if (!FPontal)
        return;
    TPontalGroupForm* page = CreatePage<TPontalGroupForm>(owner, *this, panel);
    page->SetEditMode(editMode);
}

// The parent is asked to update only when the image really changed. Without an alarm element the
// last state stays.
void TPontalChildNode::UpdateAlarmState()
{
    const TPontalAlarmElement* alarms = FPontal ? FPontal->GetAlarmElement() : nullptr;
    if (!alarms)
        return;
    const std::uint8_t image = alarms->GetGroupAlarmImage(GroupNumber);
    if (image == AlarmState)
        return;
    AlarmState = image;
    if (TNode* parent = GetParent())
        parent->UpdateAlarmState();
}

// The negated number marks a group: group 3 of Pontal 12 gives 12, -3.
void TPontalChildNode::AddRpsIds(TIntList& list) const
{
    if (FPontal)
        list.Add(FPontal->RpsId);
    list.Add(-GroupNumber);
}

void TPontalChildNode::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(kPontalChildNodeIdent);
    writer.WriteInteger(GroupNumber);
    TNode::WriteToStream(writer);
}

// The hot spot stays null when the parent is no map-like node or has none for this caption;
// CreateFromCopy then changes nothing.
std::unique_ptr<TCopiedNodeContainer> TPontalChildNode::CreateCopy() const
{
    std::unique_ptr<THotSpotDefProperties> hotSpot;
    if (const auto* parent = dynamic_cast<const THotSpotNode*>(GetParent()))
        if (const TMapHotSpotDef* def = parent->FindMapHotSpotDef(Caption))
            hotSpot = std::make_unique<THotSpotDefProperties>(def->GetProperties());
    return std::make_unique<TPontalGroupCopy>(GroupNumber, std::move(hotSpot));
}

// Deletes only the children, last first so that the remaining indexes hold, and leaves the Pontal
// and its group alone.
void TPontalChildNode::Delete()
{
    for (int i = GetChildCount() - 1; i >= 0; --i)
        GetChild(i)->Delete();
}

void TPontalChildNode::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_ALARMS_CHANGED:
        UpdateAlarmState();
        break;
    case WM_GROUP_NAME_CHANGED:
        ApplyGroupName();
        break;
    case WM_RPS_DESTROYED:
        FPontal = nullptr;
        break;
    default:
        break;
    }
}

// ---- registration ----

void RegisterPontalNode()
{
    // Called early so that the generator exists before a hot spot is placed; the result is not
    // needed here.
    PlacementRandom();
    RegisterNodeClass({.ClassName = kPontalNodeIdent,
                       .BitmapName = TPontalNode::kBitmapName,
                       .DefaultCaption = TPontalNode::kDefaultCaption,
                       .CreateNew = &TPontalNode::CreateNew});
    // The idents must be the ones the two WriteToStream methods write, or saved records would find
    // no reader.
    RegisterNodeReader(kPontalNodeIdent, &TPontalNode::CreateInstanceFromStream);
    RegisterNodeReader(kPontalChildNodeIdent, &TPontalChildNode::CreateInstanceFromStream);
    RegisterPasteConstructor(cnkPontalGroupNode, &TPontalChildNode::CreateFromCopy);
    TBrowserModelServices& services = BrowserModelServices();
    services.PontalOfNode = [](const TNode& node) -> TRps* {
        if (const auto* pontal = dynamic_cast<const TPontalNode*>(&node))
            return pontal->GetPontal();
        if (const auto* group = dynamic_cast<const TPontalChildNode*>(&node))
            return group->GetPontal();
        return nullptr;
    };
    // Gives -1 for a node that is not a group node.
    services.GroupNumberOfNode = [](const TNode& node) {
        const auto* group = dynamic_cast<const TPontalChildNode*>(&node);
        return group ? group->GetGroupNumber() : -1;
    };
    RegisterPontalGroupForm();
}

}  // namespace ovd
