/*
 * Keeps a tree of nodes consistent along its parent links: paths and inherited alarm behaviours
 * are found by walking up, alarm states are pushed up from a changed child, and a change of parent
 * is passed down the subtree. Caption and image changes are announced through the registered
 * INodeTree, if there is one. Items of the tree control are located by each node's index among its
 * siblings, so AddChild has to put a node into the model before InsertTreeItem can find its place.
 */
#include "devices/framework/Node.h"

#include "core/Translations.h"
#include "devices/framework/NodeClasses.h"
#include "devices/framework/NodeTreeServices.h"
#include "devices/framework/Rps.h"
#include "devices/framework/TreeItems.h"

#include <algorithm>

namespace ovd {
namespace {

constexpr int kMaxCaptionLength = 255;
const QString kRootCaption = QStringLiteral("Map Level 1");
const QChar kPathDelimiter = QLatin1Char('\\');

}  // namespace

TNode::TNode(TNode* parent) : FParent(parent) {}

TNode::~TNode() = default;

QString TNode::GetDisplayCaption() const
{
    // Only the stock root caption is translated; a root the user has renamed shows exactly what
    // was typed.
    if (!FParent)
        return Caption == kRootCaption ? TranslateText(Caption) : Caption;
    if (!CanRename())
        return GetTranslatedCaption();
    // A node named with the default word and a number shows the translated word and keeps its number.
    QString s = Caption;
    const QString defaultCaption = GetDefaultCaption();
    // An empty search text would match at position 0, so an empty default caption counts as not
    // found.
    const int at = defaultCaption.isEmpty() ? -1 : s.indexOf(defaultCaption);
    if (at >= 0)
        s.replace(at, defaultCaption.size(), TranslateText(defaultCaption));
    return s;
}

QString TNode::GetTranslatedCaption() const
{
    return TranslateText(Caption);
}

// The order of the tests decides the image. With its own behaviour, kind 2 gives 2 + 13 = 15, or
// 18 if its polling rates are its own too. Another kind below 4 with both shows just the behaviour
// variant, such as 1 + 13 = 14, and kinds from 4 up keep their base image.
std::uint8_t TNode::GetImageIndex() const
{
    const bool ownBehaviour = HasOwnAlarmBehaviour();
    const bool ownRates = HasOwnPollingRates();
    if (ownBehaviour && ownRates && ImageKind == kImageDeviceKind)
        return kImageOwnBehaviourAndPollingRates;
    if (!ownBehaviour && ownRates)
        return kImageOwnPollingRates;
    if (ownBehaviour && ImageKind < kFirstImageWithoutBehaviourVariant)
        return static_cast<std::uint8_t>(ImageKind + kImageOwnBehaviourOffset);
    return ImageKind;
}

// A name equal to the displayed caption is ignored as well, so an edit that hands back the
// translated text unchanged does not overwrite the stored, untranslated caption. Nothing is
// validated here; that is the work of ValidateCaption.
void TNode::SetCaption(const QString& name)
{
    if (name == Caption || name == GetDisplayCaption())
        return;
    const QString oldCaption = Caption;
    Caption = name;
    if (FParent) {
        // The hot spot is still filed under the old caption, which is why that was saved before
        // the assignment. Without this step the map could no longer match the spot to its node.
        if (THotSpotDef* hotSpot = FParent->FindHotSpotDef(oldCaption))
            hotSpot->Name = name;
    }
    if (INodeTree* tree = GetNodeTree())
        tree->NodeChanged(*this);
}

bool TNode::CanDelete() const
{
    const int purgeState = GetPurgeManagerState();
    return FParent && (purgeState == psIdle || purgeState == psDeletingDevice);
}

bool TNode::ValidateCaption(const QString& name, QString& errorText) const
{
    // The present name has to pass first, since its own hot spot and path would otherwise be
    // reported as clashes.
    if (name == Caption)
        return true;
    if (name.isEmpty()) {
        errorText = TranslateText(QStringLiteral("The name cannot be empty."));
        return false;
    }
    if (name.size() > kMaxCaptionLength) {
        errorText = TranslateText(QStringLiteral("The name cannot be longer than 255 characters."));
        return false;
    }
    if (!FParent)
        return true;
    if (FParent->FindHotSpotDef(name)) {
        errorText = TranslateFormat(QStringLiteral("The name '%s' is already being used on this level."), {name});
        return false;
    }
    // The node list skips parts that match nothing, so only an exact path is a clash.
    const QString path = FParent->GetPath() + kPathDelimiter + name;
    // A backslash in a name is not refused, so "B\C" under "\A" spells the same path as a node C
    // under "\A\B"; comparing whole paths covers that case. With no tree registered the check is
    // skipped.
    if (INodeTree* tree = GetNodeTree()) {
        if (const TNode* found = tree->FindNodeByPath(path)) {
            const QString foundPath = found->GetPath();
            if (foundPath == path) {
                errorText = TranslateFormat(QStringLiteral("The path '%s' is already being used."), {foundPath});
                return false;
            }
        }
    }
    return true;
}

// Looks at direct children only, relying on each to hold the highest state of its own subtree
// already. Children at 1, 3 and 2 give 3; when the 3 falls to 0, the result is 2. The climb ends
// at the first level whose value stays the same, because nothing above it can change either.
void TNode::UpdateAlarmState()
{
    std::uint8_t highest = 0;
    for (const auto& child : FChildren)
        highest = std::max(highest, child->AlarmState);
    if (highest == AlarmState)
        return;
    AlarmState = highest;
    if (FParent)
        FParent->UpdateAlarmState();
}

// Does nothing for the node itself. An override must call this version if the notice is to reach
// the descendants.
void TNode::ParentChanged()
{
    for (const auto& child : FChildren)
        child->ParentChanged();
}

void TNode::AddChild(std::unique_ptr<TNode> node, int index)
{
    // The reference is taken while node still owns the object, because the moves below leave the
    // pointer empty. node must not be null.
    TNode& added = *node;
    if (index < 0 || index >= GetChildCount())
        FChildren.push_back(std::move(node));
    else
        FChildren.insert(FChildren.begin() + index, std::move(node));
    // The parent is set before the notice, so that ParentChanged overrides already see the new
    // one. Alarm states and tree items are not updated here.
    added.FParent = this;
    added.ParentChanged();
}

std::unique_ptr<TNode> TNode::RemoveChild(TNode& node)
{
    const int index = IndexOfChild(node);
    if (index < 0)
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the node. Its FParent stays as it
    // was until another AddChild sets it.
    std::unique_ptr<TNode> removed = std::move(FChildren[static_cast<std::size_t>(index)]);
    FChildren.erase(FChildren.begin() + index);
    return removed;
}

bool TNode::CanAcceptChild(const TNode& node, int index) const
{
    (void)node;
    (void)index;
    return false;
}

THotSpotDef* TNode::FindHotSpotDef(const QString& name) const
{
    (void)name;
    return nullptr;
}

QString TNode::GetPath() const
{
    return (FParent ? FParent->GetPath() : QString()) + kPathDelimiter + Caption;
}

QString TNode::GetDisplayPath() const
{
    return (FParent ? FParent->GetDisplayPath() : QString()) + kPathDelimiter + GetDisplayCaption();
}

TNode* TNode::FindChild(const QString& caption, bool byDisplayCaption) const
{
    for (const auto& child : FChildren) {
        if ((byDisplayCaption ? child->GetDisplayCaption() : child->Caption) == caption)
            return child.get();
    }
    return nullptr;
}

bool TNode::IsChildNameFree(const QString& name) const
{
    return FindChild(name) == nullptr;
}

QString TNode::GetUniqueChildName(const QString& name) const
{
    QString result = name;
    // Each pass takes a name no child had before it, so this ends within the number of children.
    for (int i = 0; !IsChildNameFree(result); ++i) {
        // The prefix goes before the original name, not the last attempt: "Pump" becomes "Copy of
        // Pump", then "Copy 2 of Pump", without prefixes piling up.
        result = (i == 0 ? TranslateText(QStringLiteral("Copy of ")) : TranslateFormat(QStringLiteral("Copy %d of "), {i + 1})) + name;
    }
    return result;
}

// The caller receives ownership; the new node is not put among the children here.
std::unique_ptr<TNode> TNode::PasteNode(const TCopiedNodeContainer& container)
{
    const TPasteConstructor create = FindPasteConstructor(container.Kind);
    return create ? create(container, *this) : nullptr;
}

// The pointer still belongs to the node that defines the behaviour and is valid only until that
// node replaces or drops it. Null means that no node up to the root has one.
TRpsAlarmBehaviour* TNode::GetEffectiveAlarmBehaviour() const
{
    for (const TNode* node = this; node; node = node->FParent) {
        if (node->AlarmBehaviour)
            return node->AlarmBehaviour.get();
    }
    return nullptr;
}

QString TNode::GetAlarmBehaviourOwnerCaption() const
{
    const TNode* owner = this;
    // Starts above this node, so its own behaviour is ignored. If no ancestor has one, the loop
    // ends with the root as owner; for the root itself the result is its own caption.
    for (const TNode* node = FParent; node; node = node->FParent) {
        owner = node;
        if (node->AlarmBehaviour)
            break;
    }
    return owner->GetDisplayCaption();
}

std::unique_ptr<TRpsAlarmBehaviourProperties> TNode::GetAlarmBehaviourProperties() const
{
    auto props = std::make_unique<TRpsAlarmBehaviourProperties>();
    // A clone lets the properties be edited without touching the node that owns the behaviour,
    // which may be an ancestor shared by many others.
    if (const TRpsAlarmBehaviour* effective = GetEffectiveAlarmBehaviour())
        props->Behaviour = effective->Clone();
    props->OwnBehaviour = HasOwnAlarmBehaviour();
    props->OwnerCaption = props->OwnBehaviour ? GetDisplayCaption() : GetAlarmBehaviourOwnerCaption();
    return props;
}

void TNode::SetAlarmBehaviourProperties(const TRpsAlarmBehaviourProperties& props)
{
    // Behaviour alone decides: null makes the node inherit again, and OwnBehaviour is not
    // consulted.
    AlarmBehaviour = props.Behaviour ? props.Behaviour->Clone() : nullptr;
}

void TNode::CopyParentAlarmBehaviour()
{
    // The search begins at the parent, so a behaviour the node already has is replaced by the
    // inherited one. The clone no longer follows later changes above. With nothing to inherit, the
    // node keeps what it has.
    const TRpsAlarmBehaviour* inherited = FParent ? FParent->GetEffectiveAlarmBehaviour() : nullptr;
    if (inherited)
        AlarmBehaviour = inherited->Clone();
    NotifyImageChanged();
}

void TNode::RemoveOwnAlarmBehaviour()
{
    AlarmBehaviour.reset();
    NotifyImageChanged();
}

bool TNode::HasDescendantWithOwnAlarmBehaviour() const
{
    // The search does not go below nodes that are not map nodes. RemoveDescendantAlarmBehaviours
    // stops at the same place, so the two agree on which nodes count.
    if (!IsMapNode())
        return false;
    return std::any_of(FChildren.begin(), FChildren.end(), [](const auto& child) {
        return child->HasOwnAlarmBehaviour() || child->HasDescendantWithOwnAlarmBehaviour();
    });
}

void TNode::RemoveDescendantAlarmBehaviours()
{
    if (!IsMapNode())
        return;
    for (const auto& child : FChildren) {
        // The test spares nodes without a behaviour of their own a needless image notice.
        if (child->HasOwnAlarmBehaviour())
            child->RemoveOwnAlarmBehaviour();
        child->RemoveDescendantAlarmBehaviours();
    }
}

void TNode::NotifyImageChanged()
{
    if (INodeTree* tree = GetNodeTree())
        tree->NodeImageChanged(*this);
}

bool TNode::HasOwnPollingRates() const
{
    const TRps* rps = GetNodeRps();
    return rps && !rps->PollingRates.GetProperties().UseDefaults;
}

TNode* TNode::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? FChildren[static_cast<std::size_t>(index)].get() : nullptr;
}

int TNode::IndexOfChild(const TNode& node) const
{
    const auto it = std::find_if(FChildren.begin(), FChildren.end(), [&node](const auto& child) { return child.get() == &node; });
    return it == FChildren.end() ? -1 : static_cast<int>(it - FChildren.begin());
}

// The tree control.

TTreeItem* TNode::AddItem(ITreeItems& items, TTreeItem* parentItem, TTreeItem* before)
{
    const QString text = GetDisplayCaption();
    // When before is given it alone fixes the place, and parentItem is not used.
    TTreeItem* item = before ? items.InsertBefore(before, text, *this) : items.AddChild(parentItem, text, *this);
    const int image = GetImageIndex();
    items.SetImages(item, image, image, GetOverlayIndex());
    // Children are appended in model order, which keeps item positions equal to the child indexes
    // that FindTreeItem relies on.
    for (const auto& child : FChildren)
        child->AddItem(items, item, nullptr);
    return item;
}

void TNode::AddTreeItems(ITreeItems& items, TTreeItem* parentItem)
{
    AddItem(items, parentItem, nullptr);
}

void TNode::AddTreeItemUnderParent(ITreeItems& items)
{
    AddItem(items, FParent ? FParent->FindTreeItem(items) : nullptr, nullptr);
}

void TNode::InsertTreeItem(ITreeItems& items)
{
    if (TTreeItem* next = FindNextSiblingItem(items))
        AddItem(items, nullptr, next);
    else
        AddTreeItemUnderParent(items);
}

TTreeItem* TNode::FindNextSiblingItem(const ITreeItems& items) const
{
    if (!FParent)
        return nullptr;
    // Later siblings without an item are passed over: for a node at index 1, if sibling 2 has
    // none, the item of sibling 3 is returned.
    for (int i = FParent->IndexOfChild(*this) + 1; i < FParent->GetChildCount(); ++i) {
        if (TTreeItem* item = FParent->GetChild(i)->FindTreeItem(items))
            return item;
    }
    return nullptr;
}

QList<int> TNode::GetTreePosition() const
{
    QList<int> positions;
    // The walk goes upwards, so indexes are prepended: the second child of the root's first child
    // gives 0, 1. The root gives an empty list, which leads FindTreeItem to the first item.
    for (const TNode* node = this; node->FParent; node = node->FParent)
        positions.prepend(node->FParent->IndexOfChild(*node));
    return positions;
}

TTreeItem* TNode::FindTreeItem(const ITreeItems& items) const
{
    // The item at the node's position is nearly always the one; items not yet added, or added out
    // of order, are found by a search.
    TTreeItem* item = items.GetFirstItem();
    for (int position : GetTreePosition()) {
        if (!item)
            break;
        item = items.GetChild(item, position);
    }
    if (item && items.GetNode(item) == this)
        return item;
    return items.FindItem(*this);
}

void TNode::DeleteTreeItem(ITreeItems& items)
{
    TTreeItem* item = FindTreeItem(items);
    if (!item)
        return;
    // The notice has to come first, while the item still exists.
    items.ItemDeleting(item);
    items.DeleteItem(item);
}

}  // namespace ovd
