/*
 * Keeps the tree under a Morra's root node in step with the unit's strings and blocs.
 * CreateChildNodes makes the two fixed nodes and then calls BringStringsInStep, which runs again
 * when WM_MORRA_STRUCTURE_CHANGED arrives and hands each string node to BringBlocsInStep. String
 * and bloc nodes are added and removed at the high end of their numbers, so these stay 1 to n
 * without gaps. The nodes also fill lists of ids, in which negative codes stand for a string and
 * for the counts of strings and blocs.
 */
#include "devices/morra/pages/MorraNode.h"

#include "alarms/NodeAlarmState.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "app/model/RpsTableUpdates.h"
#include "core/Format.h"
#include "core/IntList.h"
#include "core/Translations.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/pages/MorraDataLogs.h"
#include "devices/morra/pages/MorraPages.h"
#include "devices/morra/pages/MorraSystemFrm.h"

namespace ovd {
namespace {

const QString kStringFormat = QStringLiteral("String %d");
const QString kBlocFormat = QStringLiteral("Bloc %d");
// The number is subtracted from its code: string 2 is -1002, 4 strings are -3004, 25 blocs are
// -4025. The ranges stay apart while the numbers stay below 1000.
constexpr int kStringCode = -1000;
constexpr int kStringCountCode = -3000;
constexpr int kBlocCountCode = -4000;
// Shown for a device that knows no strings or blocs yet: every string and bloc.
constexpr int kAllStrings = 4;
constexpr int kAllBlocs = 25;

TMorraChildNode& AddChildNode(TNode& parent, const QString& caption, TRps* rps, int stringNumber, int blocNumber,
                              int index = -1)
{
    auto node = std::make_unique<TMorraChildNode>(caption, rps, parent, stringNumber, blocNumber);
    // Taken before the move; the node itself stays where it is when its pointer passes to the
    // parent.
    TMorraChildNode& added = *node;
    parent.AddChild(std::move(node), index);
    if (TNodeList* list = FindNodeList())
        list->NodeAdded(added);
    return added;
}

void RemoveChildNode(TNode& parent, TNode& child)
{
    // The list hears first, while the child is still in the tree.
    if (TNodeList* list = FindNodeList())
        list->NodeDeleting(child);
    parent.RemoveChild(child);
}

bool IsStringNode(const TNode& node)
{
    const auto* child = dynamic_cast<const TMorraChildNode*>(&node);
    // The fixed nodes have string number 0 and bloc nodes a bloc number above 0, so neither kind
    // passes.
    return child && child->StringNumber > 0 && child->BlocNumber == 0;
}

}  // namespace

TMorraNode::TMorraNode(const QString& name, TRps& rps, TNode* parent) : TRpsRootNode(name, rps, parent) {}

TMorra* TMorraNode::Morra() const
{
    return dynamic_cast<TMorra*>(Rps);
}

void TMorraNode::CreateChildNodes()
{
    PageFormClass = PageFormClassOf<TMorraSystemForm>();
    TMorraChildNode& identity = AddChildNode(*this, kIdentification, Rps, 0, 0);
    identity.PageFormClass = MorraIdentificationPageClass();
    TMorraChildNode& logs = AddChildNode(*this, kLogManagement, Rps, 0, 0);
    logs.PageFormClass = MorraLogManagementPageClass();
    // Set before the strings are added, as BringStringsInStep then inserts them in front of the
    // node just made.
    HasLogManagement = true;
    BringStringsInStep();
}

int TMorraNode::StringNodeCount() const
{
    int count = 0;
    for (int i = 0; i < GetChildCount(); ++i)
        count += IsStringNode(*GetChild(i));
    return count;
}

void TMorraNode::BringStringsInStep()
{
    const TMorra* morra = Morra();
    if (!morra)
        return;
    // A Morra without its Strings element counts as having none, so its string nodes go.
    const int strings = morra->Strings ? morra->Strings->GetCount() : 0;
    // The count of string nodes is also their highest number: with 2 nodes and 4 strings this adds
    // String 3 and String 4.
    for (int k = StringNodeCount() + 1; k <= strings; ++k) {
        // "Log Management" stays last.
        const int index = HasLogManagement ? GetChildCount() - 1 : -1;
        TMorraChildNode& node = AddChildNode(*this, Format(kStringFormat, {k}), Rps, k, 0, index);
        node.PageFormClass = MorraStringPageClass(k);
    }
    for (int count = StringNodeCount(); count > strings; --count) {
        // Searched from the end, so the highest number goes first; each round of the outer loop
        // removes one node.
        for (int i = GetChildCount() - 1; i >= 0; --i) {
            if (IsStringNode(*GetChild(i))) {
                RemoveChildNode(*this, *GetChild(i));
                break;
            }
        }
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        if (IsStringNode(*GetChild(i)))
            BringBlocsInStep(*GetChild(i), static_cast<TMorraChildNode*>(GetChild(i))->StringNumber);
    }
}

void TMorraNode::BringBlocsInStep(TNode& stringNode, int stringNumber)
{
    // Morra() is not null here, as BringStringsInStep would have returned early. A string node has
    // only bloc nodes below it, so going from 25 to 20 blocs removes Bloc 25 down to Bloc 21.
    const int blocs = Morra()->GetBlocsPerString();
    for (int b = stringNode.GetChildCount() + 1; b <= blocs; ++b) {
        TMorraChildNode& node = AddChildNode(stringNode, Format(kBlocFormat, {b}), Rps, stringNumber, b);
        node.PageFormClass = MorraBlocPageClass(stringNumber, b);
    }
    while (stringNode.GetChildCount() > blocs)
        RemoveChildNode(stringNode, *stringNode.GetChild(stringNode.GetChildCount() - 1));
}

void TMorraNode::UpdateAlarmState()
{
    // Without its alarm element the device has no alarm list to follow; the parent hears only of
    // a change.
    FollowRpsAlarmState(*this, Rps);
}

void TMorraNode::AddRpsIds(TIntList& list) const
{
    AddMorraRpsIds(list, Morra(), 0);
}

void TMorraNode::RpsMessage(TMessage& message)
{
    if (message.Msg != WM_MORRA_STRUCTURE_CHANGED) {
        TRpsRootNode::RpsMessage(message);
        return;
    }
    BringStringsInStep();
    // The list keeps the counts, so that the tree shows the strings before the next poll.
    if (!IsApplicationClosing() && Rps && Rps->OwnerList())
        Rps->OwnerList()->SaveSoon();
}

void TMorraNode::AddRpsRow(IRpsTableUpdates& updates)
{
    updates.AddMorra(Rps->RpsId, Rps->Name, Rps->Location);
}

TMorraChildNode::TMorraChildNode(const QString& caption, TRps* rps, TNode& parent, int stringNumber, int blocNumber)
    : TRpsChildNode(caption, kImageKind, rps, parent), StringNumber(stringNumber), BlocNumber(blocNumber)
{
}

QString TMorraChildNode::GetTranslatedCaption() const
{
    // The number is put into the translated format, so one translation of "Bloc %d" serves every
    // bloc. The bloc is tested first because a bloc node has a string number too.
    if (BlocNumber > 0)
        return TranslateFormat(kBlocFormat, {BlocNumber});
    if (StringNumber > 0)
        return TranslateFormat(kStringFormat, {StringNumber});
    return TRpsChildNode::GetTranslatedCaption();
}

QString TMorraChildNode::GetQualifiedCaption() const
{
    if (BlocNumber > 0 && GetParent())
        return GetParent()->GetDisplayCaption() + QStringLiteral(" / ") + GetDisplayCaption();
    return GetDisplayCaption();
}

void TMorraChildNode::AddRpsIds(TIntList& list) const
{
    // A bloc node passes its string's number, so it lists the same ids as its string node.
    AddMorraRpsIds(list, dynamic_cast<const TMorra*>(Rps), StringNumber);
}

void AddMorraRpsIds(TIntList& list, const TMorra* morra, int stringNumber)
{
    if (!morra)
        return;
    list.Add(morra->RpsId);
    if (stringNumber > 0)
        list.Add(kStringCode - stringNumber);
    const int strings = morra->GetNumberOfStrings();
    const int blocs = morra->GetBlocsPerString();
    // A count of 0 is replaced, so a unit whose counts are not known yet adds -3004 and -4025.
    list.Add(kStringCountCode - (strings > 0 ? strings : kAllStrings));
    list.Add(kBlocCountCode - (blocs > 0 ? blocs : kAllBlocs));
}

void RegisterMorraNode()
{
    RegisterDeviceNodeClass({
        .MonitorType = TMonitorType::Morra,
        .ClassName = TMorraNode::kClassName,
        .BitmapName = TMorraNode::kBitmapName,
        .DefaultCaption = TMorraNode::kDefaultCaption,
        .Create = [](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TRpsRootNode> {
            return std::make_unique<TMorraNode>(name, rps, parent);
        },
        .DefaultIdentity = [] { return CreateRpsIdentity(TMonitorType::Morra); },
    });
    RegisterMorraFormStates();
    RegisterMorraDataLogs();
}

}  // namespace ovd
