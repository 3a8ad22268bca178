#pragma once
// The alarm-behaviour submenu of the tree's and the pages' popup menus: captions, visibility and
// actions for the node the menu opened on, by the current user's right to edit notifications.
// One shared instance holds the node between the menu's preparation and its click.

#include "app/pages/SystemFrm.h"

#include <QPointer>

namespace ovd {

class TNode;
class TUser;

class TAlarmBehaviourMenuEventContainer {
public:
    void Prepare(TNode& node, const TAlarmBehaviourMenuItems& items);
    TNode* Node() const { return FNode; }

    void ViewEditClick();
    void CopyParentClick();
    void DeleteThisClick();
    void DeleteChildrenClick();

private:
    TNode* FNode = nullptr;
};

TAlarmBehaviourMenuEventContainer& GetAlarmBehaviourMenuEventContainer();
// The logged-on user of the main window; the default user (no rights) without one.
const TUser& BrowserCurrentUser();

}  // namespace ovd
