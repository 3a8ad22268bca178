/*
 * Builds the tabbed properties dialog for a device, map, hot spot or alarm behaviour and runs it
 * modally. The CreateFor functions collect pages through AddPage, which loads each one at once,
 * and then make the first page current. Pages report edits through OnChangeMade, which enables
 * Apply and marks changes as pending. Applying validates all pages before any of them stores, and
 * FStored then decides the dialog's result however it is closed. Some pages come from replaceable
 * factories, which may be unset or return no page.
 */
#include "app/properties/PropertiesFrm.h"

#include "app/model/MapModel.h"
#include "app/model/PropertiesOpener.h"
#include "app/model/RpsRootNode.h"
#include "app/properties/MapPropertiesFrm.h"
#include "app/properties/PropertiesPageFrm.h"
#include "app/properties/RPSPollingPropertiesFrm.h"
#include "app/properties/RpsCommsPropertiesFrm.h"
#include "app/properties/RpsNotePropertiesFrm.h"
#include "app/pages/RPSFrm.h"
#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "db/forms/IntegerEdits.h"
#include "db/forms/NamedControls.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ovd {

namespace {

// A static inside a function is built on first use, so a factory can be set even during static
// initialisation. It is returned by reference so that the setter can replace it, and it stays
// empty until then.
THotSpotPageFactory& HotSpotPageFactory()
{
    static THotSpotPageFactory factory;
    return factory;
}

TNodePageFactory& AlarmBehaviourPageFactory()
{
    static TNodePageFactory factory;
    return factory;
}

TRpsPageFactory& PasswordPageFactory()
{
    static TRpsPageFactory factory;
    return factory;
}

// Takes over the form, so the dialog and its pages are freed on return, after the modal loop has
// ended. A null form, from a CreateFor function that found no page, shows nothing and gives false.
bool ShowAndRelease(std::unique_ptr<TPropertiesForm> form, const std::function<void()>& onStored = {})
{
    if (!form)
        return false;
    if (onStored)
        form->OnPropertiesStored = onStored;
    return ShowPropertiesDialog(*form);
}

}  // namespace

// Returns the factory that was set before, so that a caller can put it back later.
THotSpotPageFactory SetHotSpotPageFactory(THotSpotPageFactory factory)
{
    return std::exchange(HotSpotPageFactory(), std::move(factory));
}

TNodePageFactory SetAlarmBehaviourPageFactory(TNodePageFactory factory)
{
    return std::exchange(AlarmBehaviourPageFactory(), std::move(factory));
}

TRpsPageFactory SetPasswordPageFactory(TRpsPageFactory factory)
{
    return std::exchange(PasswordPageFactory(), std::move(factory));
}

// Owned by the owner's top-level window: owned by a browser window's contents, the dialog would lose
// Ctrl+Tab, its key to the next page, to the window area, which takes it to switch browser windows.
TPropertiesForm::TPropertiesForm(QWidget* owner) : TMultilingualForm(owner ? owner->window() : nullptr)
{
    setObjectName(QStringLiteral("PropertiesForm"));
    FDesignCaption = QStringLiteral("Properties");
    setWindowTitle(FDesignCaption);
    // The design size is the least the dialog takes; a page whose texts need more widens it rather
    // than being cut.
    resize(322, 458);
    auto* outer = new QVBoxLayout(this);
    PropertiesTabControl = new QTabWidget(this);
    PropertiesTabControl->setObjectName(QStringLiteral("PropertiesTabControl"));
    outer->addWidget(PropertiesTabControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    okButton = NewButton(this, QStringLiteral("okButton"), QStringLiteral("OK"));
    okButton->setDefault(true);
    cancelButton = NewButton(this, QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    ApplyButton = NewButton(this, QStringLiteral("ApplyButton"), QStringLiteral("&Apply"));
    ApplyButton->setEnabled(false);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(ApplyButton);
    outer->addLayout(buttons);

    connect(PropertiesTabControl, &QTabWidget::currentChanged, this, &TPropertiesForm::PropertiesTabControlChange);
    connect(okButton, &QPushButton::clicked, this, &TPropertiesForm::OkClick);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyChanges(); });
}

TPropertiesForm::~TPropertiesForm()
{
    // The pages go before the tab control would free them as its children, without tab changes;
    // hidden first, so that freeing the current page does not show the next one.
    hide();
    PropertiesTabControl->disconnect(this);
    FCurrentPage = nullptr;
    // A deleted widget removes itself from its parent, so the tab control has no page left to free
    // a second time.
    FPages.clear();
}

std::unique_ptr<TPropertiesForm> TPropertiesForm::CreateForNode(QWidget* owner, TRpsNode& node)
{
    auto form = CreateForm<TPropertiesForm>(owner);
    form->AddRpsPages(node);
    form->AddNotesPageIfReady(node);
    form->ShowPage(0);
    return form;
}

std::unique_ptr<TPropertiesForm> TPropertiesForm::CreateForMap(QWidget* owner, THotSpotNode& node)
{
    auto form = CreateForm<TPropertiesForm>(owner);
    form->AddPage(CreateForm<TMapPropertiesForm>(node));
    form->ShowPage(0);
    return form;
}

std::unique_ptr<TPropertiesForm> TPropertiesForm::CreateForHotSpot(QWidget* owner, TMapHotSpotDef& hotSpot)
{
    auto form = CreateForm<TPropertiesForm>(owner);
    // The factory's page comes first when there is one, which also makes it the page that
    // ApplyChanges gives the name to.
    if (const THotSpotPageFactory& factory = HotSpotPageFactory())
        if (auto page = factory(*form, hotSpot))
            form->AddPage(std::move(page));
    // A hot spot with a null Node, or one of neither kind, gets the factory's page alone; without
    // that either, there is no dialog.
    if (auto* map = dynamic_cast<THotSpotNode*>(hotSpot.Node)) {
        form->AddPage(CreateForm<TMapPropertiesForm>(*map));
    } else if (auto* device = dynamic_cast<TRpsNode*>(hotSpot.Node)) {
        form->AddRpsPages(*device);
        // A note stored while the database is down would be lost without a word.
        form->AddNotesPageIfReady(*device);
    }
    if (form->PageCount() == 0)
        return nullptr;
    form->ShowPage(0);
    return form;
}

std::unique_ptr<TPropertiesForm> TPropertiesForm::CreateForAlarmBehaviour(QWidget* owner, TNode& node)
{
    const TNodePageFactory& factory = AlarmBehaviourPageFactory();
    if (!factory)
        return nullptr;
    auto form = CreateForm<TPropertiesForm>(owner);
    auto page = factory(*form, node);
    if (!page)
        return nullptr;
    form->AddPage(std::move(page));
    form->ShowPage(0);
    return form;
}

void TPropertiesForm::AddPage(std::unique_ptr<TPropertiesPageForm> page)
{
    TPropertiesPageForm* added = page.get();
    // FPages owns the page and the tab control merely parents it, which is why the destructor must
    // clear FPages first.
    FPages.push_back(std::move(page));
    {
        // The first tab would become current before the dialog shows a page.
        const QSignalBlocker blocker(PropertiesTabControl);
        PropertiesTabControl->addTab(added, added->GetPageCaption());
    }
    // Loaded before OnChangeMade is set, so that filling the controls does not enable Apply.
    added->LoadPage();
    added->OnChangeMade = [this] { AnyFieldChanges(); };
    added->OnIntegerEditEnter = [this](QLineEdit* edit) { IntegerEditEnter(edit); };
    added->OnIntegerEditExit = [this](QLineEdit* edit) { IntegerEditExit(edit); };
}

void TPropertiesForm::AddRpsPages(TRpsNode& node)
{
    auto comms = CreateForm<TRPSCommsPropertiesForm>(node);
    auto polling = CreateForm<TRPSPollingPropertiesForm>(node);
    // The two pages are linked before AddPage, which loads them, so neither loads without its
    // partner. Moving the unique_ptr leaves the page at its address, so the plain pointers stay
    // valid.
    comms->SetPartnerPage(polling.get());
    polling->SetPartnerPage(comms.get());
    AddPage(std::move(comms));
    AddPage(std::move(polling));
    if (const TRpsPageFactory& factory = PasswordPageFactory())
        if (auto page = factory(*this, node))
            AddPage(std::move(page));
}

void TPropertiesForm::AddNotesPageIfReady(TRpsNode& node)
{
    // A node without Rps gets no notes page, nor does any node while the database is not ready.
    if (node.Rps && GetDBQueuer().IsDatabaseReady())
        AddPage(CreateForm<TRpsNotePropertiesFM>(node));
}

void TPropertiesForm::ShowPage(int index)
{
    // The tab control reports index -1 when it has no current tab.
    if (index < 0 || index >= PageCount())
        return;
    TPropertiesPageForm* page = Page(index);
    // The name typed on one page follows the user across the tabs.
    if (FCurrentPage && FCurrentPage != page && page->NameEdit->text() != FCurrentPage->NameEdit->text())
        page->NameEdit->setText(FCurrentPage->NameEdit->text());
    SetHelpContext(this, HelpContextOf(page));
    {
        // Selecting the tab here would emit currentChanged and enter ShowPage a second time.
        const QSignalBlocker blocker(PropertiesTabControl);
        PropertiesTabControl->setCurrentIndex(index);
    }
    FCurrentPage = page;
    QString caption = TranslateText(FDesignCaption);
    if (page->ReadOnly())
        caption += QStringLiteral("  ") + TranslateText(QStringLiteral("(Read only)"));
    setWindowTitle(caption);
}

void TPropertiesForm::PropertiesTabControlChange(int index)
{
    ShowPage(index);
}

void TPropertiesForm::AnyFieldChanges()
{
    ApplyButton->setEnabled(true);
    FChangesPending = true;
}

bool TPropertiesForm::ApplyChanges()
{
    // The buttons don't lead here without pending changes: Apply is disabled and OkClick closes
    // directly. A direct call still runs the callback and succeeds.
    if (!FChangesPending) {
        if (OnPropertiesStored)
            OnPropertiesStored();
        return true;
    }
    // The first page stores the name.
    if (FCurrentPage && !FPages.empty() && FCurrentPage != FPages.front().get())
        FPages.front()->NameEdit->setText(FCurrentPage->NameEdit->text());
    // Three separate passes, each from the last page to the first, so three pages go 2, 1, 0. If
    // page 1 refuses, page 0 is not asked, no page has stored anything and the changes stay
    // pending. AfterStore runs only when every page has stored.
    for (auto it = FPages.rbegin(); it != FPages.rend(); ++it)
        if (!(*it)->ValidatePage())
            return false;
    for (auto it = FPages.rbegin(); it != FPages.rend(); ++it)
        (*it)->StorePage();
    for (auto it = FPages.rbegin(); it != FPages.rend(); ++it)
        (*it)->AfterStore();
    // Not reset by later edits, so one successful apply counts for the rest of the dialog's life.
    FStored = true;
    FChangesPending = false;
    ApplyButton->setEnabled(false);
    if (OnPropertiesStored)
        OnPropertiesStored();
    return true;
}

void TPropertiesForm::OkClick()
{
    // When a page refuses its values the dialog stays open.
    if (!FChangesPending || ApplyChanges())
        accept();
}

void TPropertiesForm::done(int result)
{
    (void)result;
    // Accept and reject both end here, and the result they pass is replaced. Apply followed by
    // Cancel gives mrOk, since something was stored; OK without a change gives mrCancel.
    TMultilingualForm::done(FStored ? mrOk : mrCancel);
}

void TPropertiesForm::IntegerEditEnter(QLineEdit* edit)
{
    SaveEditValueToTag(edit);
}

void TPropertiesForm::IntegerEditExit(QLineEdit* edit)
{
    // A dialog that loses the focus as a whole (to a message box) keeps its edit as it is.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != edit->window())
        return;
    ValidateIntegerEdit(edit, cancelButton);
}

bool TPropertiesForm::event(QEvent* e)
{
    // The type is tested first because the cast is valid only for a TMessageEvent. Closing goes
    // through reject and so through done, which still reports mrOk if something was applied
    // earlier.
    if (e->type() == TMessageEvent::EventType()
        && static_cast<TMessageEvent*>(e)->Message.Msg == WM_CLOSE_MODAL_DIALOGS) {
        hide();
        reject();
        return true;
    }
    return TMultilingualForm::event(e);
}

void TPropertiesForm::showEvent(QShowEvent* event)
{
    TMultilingualForm::showEvent(event);
    // ShowPage chose the page before the dialog was visible, so the focus is given to it once the
    // dialog is shown.
    if (FCurrentPage)
        FCurrentPage->setFocus();
}

bool ShowPropertiesDialog(TPropertiesForm& form)
{
    // True means that changes were stored at least once, not that OK was pressed.
    return form.exec() == mrOk;
}

bool ShowNodeProperties(QWidget* owner, TNode& node, TPropertiesTarget target, const std::function<void()>& afterStore)
{
    // For ptHotSpot the parent map is searched by the node's caption. If the parent is no map or
    // has no such hot spot, the node's own pages are used instead. A map node gets the map page
    // whatever the target, while a device asked for as ptMap opens nothing.
    auto* map = dynamic_cast<THotSpotNode*>(&node);
    if (target == TPropertiesTarget::ptHotSpot)
        if (auto* parent = dynamic_cast<THotSpotNode*>(node.GetParent()))
            if (TMapHotSpotDef* hotSpot = parent->FindMapHotSpotDef(node.Caption))
                return ShowAndRelease(TPropertiesForm::CreateForHotSpot(owner, *hotSpot), afterStore);
    if (map)
        return ShowAndRelease(TPropertiesForm::CreateForMap(owner, *map), afterStore);
    if (auto* device = dynamic_cast<TRpsNode*>(&node); device && target != TPropertiesTarget::ptMap)
        return ShowAndRelease(TPropertiesForm::CreateForNode(owner, *device), afterStore);
    return false;
}

bool ShowAlarmBehaviourProperties(QWidget* owner, TNode& node)
{
    return ShowAndRelease(TPropertiesForm::CreateForAlarmBehaviour(owner, node));
}

void RegisterPropertiesOpeners()
{
    // The general opener passes ptNode, so it goes by the node's own type and does not look for a
    // hot spot on the parent map.
    SetPropertiesOpener([](QWidget* owner, TNode& node, std::function<void()> afterStore) {
        return ShowNodeProperties(owner, node, TPropertiesTarget::ptNode, afterStore);
    });
    // Designated initialisers must keep the order in which the struct declares its members.
    SetPropertiesOpeners({
        .ForNode = [](QWidget* owner, TRpsNode& node, const std::function<void()>& onStored) {
            return ShowAndRelease(TPropertiesForm::CreateForNode(owner, node), onStored);
        },
        .ForMap = [](QWidget* owner, THotSpotNode& map) {
            return ShowAndRelease(TPropertiesForm::CreateForMap(owner, map));
        },
        .ForHotSpot = [](QWidget* owner, TMapHotSpotDef& hotSpot) {
            return ShowAndRelease(TPropertiesForm::CreateForHotSpot(owner, hotSpot));
        },
        .ForAlarmBehaviour = [](QWidget* owner, TNode& node) { return ShowAlarmBehaviourProperties(owner, node); },
    });
}

}  // namespace ovd
