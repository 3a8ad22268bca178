#pragma once
// The base of every page that a browser window shows in its System view: a window embedded in the
// browser's page panel that knows its node and its browser, follows the browser's map edit mode and
// carries the page's popup menu for navigation and alarm behaviours.
//
// A page is made by its node (TNode::CreateForm) with CreatePage, which embeds it in the panel; the
// browser then finds it with PageIn and hands itself over with SetBrowser.

#include "forms/MultilingualFrm.h"

#include <QPointer>

class QAction;
class QMenu;

namespace ovd {

class TNode;

// The five items of a page's alarm-behaviour submenu, which the browser's menu logic fills.
struct TAlarmBehaviourMenuItems {
    QAction* ViewEditBehaviour = nullptr;
    QAction* Separator = nullptr;
    QAction* CopyParentBehaviour = nullptr;
    QAction* DeleteThisBehaviour = nullptr;
    QAction* DeleteChildBehaviours = nullptr;
};

// What a page asks of the browser window that shows it.
class ISystemFormBrowser {
public:
    virtual ~ISystemFormBrowser() = default;
    // The browser is editing the map layout.
    virtual bool EditMode() const = 0;
    virtual bool CanGoHome() const = 0;
    virtual bool CanGoToNext() const = 0;
    virtual bool CanGoToPrevious() const = 0;
    virtual void GoToHome() = 0;
    virtual void GoToNext() = 0;
    virtual void GoToPrevious() = 0;
    virtual void GoToNode(TNode& node) = 0;
    // Sets the captions, visibility and actions of the alarm-behaviour items for node.
    virtual void PrepareAlarmBehaviourMenu(TNode& node, const TAlarmBehaviourMenuItems& items) = 0;
    // A change made in map edit mode; saved when the edit mode ends.
    virtual void SetLayoutModified() = 0;
};

class TSystemForm : public TMultilingualForm {
    Q_OBJECT
public:
    // Embedded in parentControl (the browser's page panel), filling it, without a frame. owner is
    // the browser window; the panel owns the page.
    TSystemForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TSystemForm() override;

    // The page that CreatePage last embedded in panel, if it is still there.
    static TSystemForm* PageIn(QWidget* panel);

    virtual void SetEditMode(bool value);
    // Keeps the browser and takes its edit mode.
    virtual void SetBrowser(ISystemFormBrowser* browser);
    // After the properties dialog has stored its pages, and when the browser's node was renamed.
    virtual void PropertiesChanged() = 0;
    // Pages with alarm LEDs set them from the device's alarm list.
    virtual void UpdateAlarmIndicators() {}

    bool EditMode() const { return FEditMode; }
    ISystemFormBrowser* Browser() const { return FBrowser; }
    TNode& Node() const { return *FNode; }
    QWidget* Owner() const { return FOwner; }

    // The popup menu: runs systemMenuPopup, then shows it at globalPos.
    void PopupSystemMenu(const QPoint& globalPos);
    // Prepares the menu for showing; public so that callers and tests can look at it unshown.
    virtual void systemMenuPopup();

    QMenu* systemMenu = nullptr;
    QMenu* gotochildren = nullptr;
    QAction* GotoNext = nullptr;
    QAction* GotoPrevious = nullptr;
    QAction* gotoHome = nullptr;
    QAction* AlarmBehaviourSeparator = nullptr;
    QMenu* AlarmBehaviourMenu = nullptr;
    QAction* AlarmBehaviourMenuItem = nullptr;
    TAlarmBehaviourMenuItems AlarmBehaviourItems;
    QAction* Properties = nullptr;

    // Creation after the constructor: translation (DoCreate), then Initialise.
    void CreateStep();

protected:
    // The second step of creation, when the page's own controls exist and virtual calls reach the
    // page: the base hooks the language change.
    virtual void Initialise();
    void contextMenuEvent(QContextMenuEvent* e) override;
    // An embedded page is no dialog: Enter and Esc neither accept nor close it. Enter stops here:
    // the windows around a page are dialogs underneath, and would press any button of the page
    // that once had the focus, for Qt keeps it their default.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void GoToChildClick(const QString& childName);
    void GoToParentClick();
    void AlarmBehaviourMenuItemClick();

    bool FEditMode = false;
    ISystemFormBrowser* FBrowser = nullptr;
    TNode* FNode = nullptr;
    QPointer<QWidget> FOwner;
};

// Makes a page of class TPage for node and embeds it in panel; the panel owns it.
template <class TPage, class TNodeClass>
TPage* CreatePage(QWidget* owner, TNodeClass& node, QWidget* panel)
{
    auto* page = new TPage(owner, node, panel);
    page->CreateStep();
    return page;
}

}  // namespace ovd
