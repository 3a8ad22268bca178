/*
 * Embeds a page in the browser's panel and gives it a popup menu for moving between nodes. The
 * constructor builds the menu once; systemMenuPopup then refreshes its enabled states and its
 * parent and child entries before it is shown. Navigation goes through FBrowser, which is null
 * until SetBrowser is called, so each handler tests it when it runs. Creation has a second step,
 * CreateStep, which must follow the constructor.
 */
#include "app/pages/SystemFrm.h"

#include "core/Translations.h"
#include "devices/framework/Node.h"
#include "devices/framework/ShellState.h"
#include "platform/Guarded.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace ovd {

TSystemForm::TSystemForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TMultilingualForm(parentControl), FNode(&node), FOwner(owner)
{
    // An embedded page: a plain child widget filling the panel, without a frame of its own.
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
    if (parentControl) {
        QLayout* layout = parentControl->layout();
        // The panel's first page creates the layout and later ones join it. Zero margins and
        // spacing let the page reach the panel's edges.
        if (!layout) {
            layout = new QVBoxLayout(parentControl);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(this);
    }

    systemMenu = new QMenu(this);
    gotochildren = systemMenu->addMenu(QStringLiteral("&Go To "));
    gotochildren->setObjectName(QStringLiteral("gotochildren"));
    GotoNext = systemMenu->addAction(QStringLiteral("Go To &Next"));
    GotoPrevious = systemMenu->addAction(QStringLiteral("Go To &Previous"));
    gotoHome = systemMenu->addAction(QStringLiteral("Go To &Home"));
    AlarmBehaviourSeparator = systemMenu->addSeparator();
    AlarmBehaviourMenu = systemMenu->addMenu(QStringLiteral("&Alarm Behaviour"));
    // The action that stands for the submenu in its parent menu, kept so that the entry itself can
    // be reached.
    AlarmBehaviourMenuItem = AlarmBehaviourMenu->menuAction();
    AlarmBehaviourItems.ViewEditBehaviour = AlarmBehaviourMenu->addAction(QStringLiteral("&View Behaviour"));
    AlarmBehaviourItems.Separator = AlarmBehaviourMenu->addSeparator();
    AlarmBehaviourItems.CopyParentBehaviour = AlarmBehaviourMenu->addAction(QStringLiteral("&Copy Behaviour from <above>"));
    AlarmBehaviourItems.DeleteThisBehaviour = AlarmBehaviourMenu->addAction(QStringLiteral("Delete &this Behaviour"));
    AlarmBehaviourItems.DeleteChildBehaviours = AlarmBehaviourMenu->addAction(QStringLiteral("Delete &all Child Behaviours"));
    Properties = systemMenu->addAction(QStringLiteral("P&roperties"));

    // The browser is looked up at the click, not captured here, since it is set only after
    // construction.
    connect(GotoNext, &QAction::triggered, this, [this] {
        RunGuarded("TSystemForm.GotoNextClick", [this] {
            if (FBrowser)
                FBrowser->GoToNext();
        });
    });
    connect(GotoPrevious, &QAction::triggered, this, [this] {
        RunGuarded("TSystemForm.GotoPreviousMenuItemClick", [this] {
            if (FBrowser)
                FBrowser->GoToPrevious();
        });
    });
    connect(gotoHome, &QAction::triggered, this, [this] {
        RunGuarded("TSystemForm.gotoHomeClick", [this] {
            if (FBrowser)
                FBrowser->GoToHome();
        });
    });
    // The browser fills the submenu for the node just before it opens.
    connect(AlarmBehaviourMenu, &QMenu::aboutToShow, this,
            [this] { RunGuarded("TSystemForm.AlarmBehaviourMenuItemClick", [this] { AlarmBehaviourMenuItemClick(); }); });
}

TSystemForm::~TSystemForm() = default;

TSystemForm* TSystemForm::PageIn(QWidget* panel)
{
    if (!panel)
        return nullptr;
    // Qt appends new children at the end, so the last match is the newest page if the panel holds
    // several. Only direct children count, which leaves out pages nested deeper.
    const QList<TSystemForm*> pages = panel->findChildren<TSystemForm*>(Qt::FindDirectChildrenOnly);
    return pages.isEmpty() ? nullptr : pages.last();
}

void TSystemForm::CreateStep()
{
    // Translation has to come first: a page such as TSizedPageOf corrects degree signs in
    // Initialise, and that works on the translated captions.
    DoCreate();
    Initialise();
}

void TSystemForm::Initialise()
{
    // A language change sets the captions anew, so their degree signs need correcting again.
    Translator().OnLanguageChange = [this] { FixDegreeSigns(); };
}

void TSystemForm::SetEditMode(bool value)
{
    FEditMode = value;
}

void TSystemForm::SetBrowser(ISystemFormBrowser* browser)
{
    // The browser is stored before the virtual SetEditMode runs, so an override can already use
    // Browser(). A null browser switches edit mode off.
    FBrowser = browser;
    SetEditMode(browser && browser->EditMode());
}

void TSystemForm::PopupSystemMenu(const QPoint& globalPos)
{
    // The entries must be current before the menu opens; popup returns at once without waiting for
    // a choice.
    systemMenuPopup();
    systemMenu->popup(globalPos);
}

void TSystemForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void TSystemForm::contextMenuEvent(QContextMenuEvent* e)
{
    RunGuarded("TSystemForm.systemMenuPopup", [&] { PopupSystemMenu(e->globalPos()); });
    // Accepting the event keeps it from travelling on to the parent widget, which might open a
    // menu of its own.
    e->accept();
}

void TSystemForm::systemMenuPopup()
{
    gotoHome->setEnabled(FBrowser && FBrowser->CanGoHome());
    GotoNext->setEnabled(FBrowser && FBrowser->CanGoToNext());
    GotoPrevious->setEnabled(FBrowser && FBrowser->CanGoToPrevious());

    // The parent and child entries are rebuilt at each opening, as the node's surroundings may
    // have changed; without clearing they would pile up.
    gotochildren->clear();
    TNode* parent = FNode->GetParent();
    if (parent) {
        QString caption;
        // While the application closes, the translation is skipped and the entry's caption stays
        // empty.
        if (!IsApplicationClosing())
            caption = TranslateText(parent->Caption);
        QAction* up = gotochildren->addAction(caption);
        up->setToolTip(parent->Caption);
        connect(up, &QAction::triggered, this,
                [this] { RunGuarded("TSystemForm.GoToParentClick", [this] { GoToParentClick(); }); });
    }
    if (FNode->GetChildCount() > 0) {
        // The separator is added only when there are entries on both sides of it.
        if (parent)
            gotochildren->addSeparator();
        for (int i = 0; i < FNode->GetChildCount(); ++i) {
            const TNode* child = FNode->GetChild(i);
            QAction* item = gotochildren->addAction(child->GetDisplayCaption());
            item->setToolTip(child->Caption);
            // The handler keeps the child's name rather than its pointer, so a child removed while
            // the menu is open is simply not found at the click. It is the plain Caption, not the
            // display caption, because FindChild searches by it.
            const QString name = child->Caption;
            connect(item, &QAction::triggered, this,
                    [this, name] { RunGuarded("TSystemForm.GoToChildClick", [&] { GoToChildClick(name); }); });
        }
    }
}

void TSystemForm::GoToChildClick(const QString& childName)
{
    if (!FBrowser)
        return;
    if (TNode* child = FNode->FindChild(childName))
        FBrowser->GoToNode(*child);
}

void TSystemForm::GoToParentClick()
{
    // The parent is asked for again at the click instead of being remembered from when the menu
    // was filled.
    if (FBrowser && FNode->GetParent())
        FBrowser->GoToNode(*FNode->GetParent());
}

void TSystemForm::AlarmBehaviourMenuItemClick()
{
    if (FBrowser)
        FBrowser->PrepareAlarmBehaviourMenu(*FNode, AlarmBehaviourItems);
}

}  // namespace ovd
