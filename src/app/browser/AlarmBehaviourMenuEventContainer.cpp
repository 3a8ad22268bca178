/*
 * Fits the alarm-behaviour menu items to one node and carries out the item that is clicked.
 * Prepare remembers the node, sets the items from the node's state and the user's right, and
 * connects them to the click methods of the shared instance, so it has to run before a click can
 * have an effect. The clicks that copy or delete confirm the action first, then change the node,
 * save the layout or mark it modified, and refresh the browser trees.
 */
#include "app/browser/AlarmBehaviourMenuEventContainer.h"

#include "app/model/NodeList.h"
#include "app/browser/ViewServices.h"
#include "app/main/MainFrm.h"
#include "app/pages/UserAction.h"
#include "core/Translations.h"
#include "devices/framework/Node.h"

#include <QAction>

namespace ovd {
namespace {

// The items that change behaviours were shown for the user logged on when the menu opened.
bool ConfirmYes(const QString& text)
{
    return ConfirmUserAction({.Right = ar_EditAlarmNotifications, .Question = text});
}

void Connect(QAction* action, void (TAlarmBehaviourMenuEventContainer::*click)())
{
    if (!action)
        return;
    // Prepare may run many times for the same action. Without dropping the earlier connections, a
    // click after three openings would run the method three times. This also removes connections
    // to triggered that were made elsewhere.
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    QObject::connect(action, &QAction::triggered, action,
                     [click] { (GetAlarmBehaviourMenuEventContainer().*click)(); });
}

}  // namespace

const TUser& BrowserCurrentUser()
{
    // A static object, so that the returned reference stays valid when there is no main window.
    static const TUser kNobody;
    const TMainForm* main = GetMainForm();
    return main ? main->CurrentUser() : kNobody;
}

TAlarmBehaviourMenuEventContainer& GetAlarmBehaviourMenuEventContainer()
{
    static TAlarmBehaviourMenuEventContainer container;
    return container;
}

// Any of the items may be null and is then skipped. The node is held as a plain pointer, so it
// must still exist when an item is clicked.
void TAlarmBehaviourMenuEventContainer::Prepare(TNode& node, const TAlarmBehaviourMenuItems& items)
{
    FNode = &node;
    const bool mayEdit = BrowserCurrentUser().HasRight(ar_EditAlarmNotifications);
    if (items.ViewEditBehaviour) {
        // "Edit" needs both a behaviour of the node's own and the right; a node that inherits its
        // behaviour shows "View" even to a user who may edit.
        items.ViewEditBehaviour->setText(TranslateText(node.HasOwnAlarmBehaviour() && mayEdit
                                                           ? QStringLiteral("&Edit Behaviour")
                                                           : QStringLiteral("&View Behaviour")));
        // Until the alarm dialogs register theirs, the item would do nothing.
        items.ViewEditBehaviour->setEnabled(static_cast<bool>(BrowserModelServices().ShowAlarmBehaviour));
    }
    // Without the right the changing items are hidden rather than greyed, which leaves the view
    // item alone.
    for (QAction* item : {items.Separator, items.CopyParentBehaviour, items.DeleteThisBehaviour, items.DeleteChildBehaviours})
        if (item)
            item->setVisible(mayEdit);
    const TNode* parent = node.GetParent();
    if (QAction* copy = items.CopyParentBehaviour) {
        copy->setText(TranslateFormat(QStringLiteral("&Copy Behaviour from %s"), {node.GetAlarmBehaviourOwnerCaption()}));
        // Copying is offered only while the node has no behaviour of its own, so it can't
        // overwrite one; that one has to be deleted first.
        copy->setEnabled(parent && parent->IsMapNode() && !node.HasOwnAlarmBehaviour());
    }
    // A node without a parent has nothing to inherit from, so its own behaviour can't be deleted
    // here.
    if (items.DeleteThisBehaviour)
        items.DeleteThisBehaviour->setEnabled(parent && node.HasOwnAlarmBehaviour());
    if (items.DeleteChildBehaviours)
        items.DeleteChildBehaviours->setEnabled(node.IsMapNode() && node.HasDescendantWithOwnAlarmBehaviour());
    Connect(items.ViewEditBehaviour, &TAlarmBehaviourMenuEventContainer::ViewEditClick);
    Connect(items.CopyParentBehaviour, &TAlarmBehaviourMenuEventContainer::CopyParentClick);
    Connect(items.DeleteThisBehaviour, &TAlarmBehaviourMenuEventContainer::DeleteThisClick);
    Connect(items.DeleteChildBehaviours, &TAlarmBehaviourMenuEventContainer::DeleteChildrenClick);
}

void TAlarmBehaviourMenuEventContainer::ViewEditClick()
{
    const auto& show = BrowserModelServices().ShowAlarmBehaviour;
    // The dialog's result decides: the layout is saved or marked only when show returns true.
    if (FNode && show && show(GetMainForm(), *FNode))
        GetNodeList().SaveLayoutOrMarkModified();
}

void TAlarmBehaviourMenuEventContainer::CopyParentClick()
{
    // No question is passed here, unlike in the two deletions, which remove existing settings.
    if (!FNode || !ConfirmUserAction({.Right = ar_EditAlarmNotifications}))
        return;
    FNode->CopyParentAlarmBehaviour();
    GetNodeList().SaveLayoutOrMarkModified();
    GetNodeList().RefreshBrowserTrees();
}

void TAlarmBehaviourMenuEventContainer::DeleteThisClick()
{
    // The node is tested first because the question reads its caption.
    if (!FNode ||
        !ConfirmYes(TranslateFormat(QStringLiteral("Delete the alarm behaviour that is defined for %s?"),
                                    {FNode->GetDisplayCaption()})))
        return;
    FNode->RemoveOwnAlarmBehaviour();
    GetNodeList().SaveLayoutOrMarkModified();
    GetNodeList().RefreshBrowserTrees();
}

void TAlarmBehaviourMenuEventContainer::DeleteChildrenClick()
{
    if (!FNode ||
        !ConfirmYes(TranslateText(QStringLiteral("Delete all of the alarm behaviours that are defined below this level in the tree?"))))
        return;
    FNode->RemoveDescendantAlarmBehaviours();
    GetNodeList().SaveLayoutOrMarkModified();
    GetNodeList().RefreshBrowserTrees();
}

}  // namespace ovd
