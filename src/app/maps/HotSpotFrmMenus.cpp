// The map page's menus: the page's popup with its New and Paste items, and the popup of hot spots
// and labels, prepared by mode, node and the user's rights, and what their items do.

#include "app/maps/HotSpotFrm.h"

#include "app/model/MapModel.h"
#include "app/model/NodeClassTable.h"
#include "app/model/PropertiesOpener.h"
#include "app/model/RpsRootNode.h"
#include "app/maps/HotSpot.h"
#include "app/maps/MapLabel.h"
#include "app/maps/MapPropertiesDialogs.h"
#include "app/properties/PropertiesPageFrm.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/RpsList.h"
#include "i18n/forms/MessageDlg.h"

#include <QMenu>

namespace ovd {
namespace {

// Translates the text itself, so callers pass the untranslated English. DeleteMenuItemClick calls
// IvMessageDlg directly for hot spots because DeleteHotSpotQuestion returns text that is already
// translated. Any result other than mrYes counts as a no.
bool AskYesNo(const QString& text)
{
    return IvMessageDlg(TranslateText(text), {}, TMsgDlgType::mtConfirmation,
                        TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo, 0) == mrYes;
}

// Gives the device behind a node, or null when the node is null or of another kind, since
// dynamic_cast of a null pointer yields null. Callers must test the result, as maps and Pontals
// have hot spots here too.
TRps* DeviceOf(TNode* node)
{
    auto* rpsNode = dynamic_cast<TRpsNode*>(node);
    return rpsNode ? rpsNode->Rps : nullptr;
}

}  // namespace

// Returns translated text ready for the message box. With loggedChannels false it is the bare
// question; with true it becomes three lines: the logging notice, the warning that the data goes
// when the changes are saved, then the same question.
QString DeleteHotSpotQuestion(bool loggedChannels)
{
    const QString question = TranslateText(QStringLiteral("Delete this hotspot and any hotspots that connect to it?"));
    if (!loggedChannels)
        return question;
    return TranslateText(QStringLiteral("There are channels on this RPS that are being logged!")) + QLatin1Char('\n')
           + TranslateText(QStringLiteral("Data for these channels will be deleted when changes are saved.")) + QLatin1Char('\n')
           + question;
}

// Creates the actions and connects them; the prepare methods later change just their visible and
// enabled state. systemMenu and Properties must exist before this runs. Hot spots and labels share
// hotSpotMenu, so its handlers look at FMenuHotSpot and FMenuLabel when clicked to learn which
// item is meant.
void THotSpotForm::BuildMenus()
{
    NewMenu = new QMenu(QStringLiteral("&New"), this);
    NewMenuItem = NewMenu->menuAction();
    FillNewMenu(*NewMenu, FPageNewItems, NewMapMenuItem, NewPontalMenuItem, NewTextLabelMenuItem);
    PasteMenuItem = new QAction(QStringLiteral("&Paste"), this);
    // Both inserts go before the same old first action, which gives New, Paste, then the former
    // entries. On an empty menu value(0) is null, and Qt then appends instead.
    QAction* first = systemMenu->actions().value(0);
    systemMenu->insertMenu(first, NewMenu);
    systemMenu->insertAction(first, PasteMenuItem);
    connect(PasteMenuItem, &QAction::triggered, this, [this] {
        // The position is read when the item is chosen, so the paste lands where the right click
        // was made and not where the menu entry was clicked.
        const QPoint pos = MenuPosition();
        PasteAt(pos.x(), pos.y());
    });
    connect(Properties, &QAction::triggered, this, [this] { PropertiesClick(); });

    hotSpotMenu = new QMenu(this);
    hotSpotMenu->setObjectName(QStringLiteral("hotSpotMenu"));
    OpenHotSpotMenuItem = hotSpotMenu->addAction(QStringLiteral("&Open"));
    hotSpotMenu->addSeparator();
    NewHotSpotMenu = hotSpotMenu->addMenu(QStringLiteral("&New"));
    NewHotSpotMenuItem = NewHotSpotMenu->menuAction();
    FillNewMenu(*NewHotSpotMenu, FHotSpotNewItems, FHotSpotNewMapItem, FHotSpotNewPontalItem, FHotSpotNewLabelItem);
    PasteHotSpotMenuItem = hotSpotMenu->addAction(QStringLiteral("&Paste"));
    hotSpotMenu->addSeparator();
    CopyHotSpotMenuItem = hotSpotMenu->addAction(QStringLiteral("&Copy"));
    DeleteHotSpotMenuItem = hotSpotMenu->addAction(QStringLiteral("Dele&te"));
    RenameHotSpotMenuItem = hotSpotMenu->addAction(QStringLiteral("Rena&me"));
    hotSpotMenu->addSeparator();
    EnableHotSpotCommsMenuItem = hotSpotMenu->addAction(QStringLiteral("&Enable comms"));
    DisableHotSpotCommsMenuItem = hotSpotMenu->addAction(QStringLiteral("&Disable comms"));
    RefreshHotSpotAlarmsMenuItem = hotSpotMenu->addAction(QStringLiteral("Refresh A&larms"));
    RefreshHotSpotDataMenuItem = hotSpotMenu->addAction(QStringLiteral("Re&fresh Data"));
    hotSpotMenu->addSeparator();
    OpenWebViewHotSpotMenuItem = hotSpotMenu->addAction(QStringLiteral("Open &Web View"));
    hotSpotMenu->addSeparator();
    HotSpotAlarmBehaviourMenu = hotSpotMenu->addMenu(QStringLiteral("&Alarm Behaviour"));
    HotSpotAlarmBehaviourMenuItem = HotSpotAlarmBehaviourMenu->menuAction();
    HotSpotAlarmBehaviourItems.ViewEditBehaviour = HotSpotAlarmBehaviourMenu->addAction(QStringLiteral("&View Behaviour"));
    HotSpotAlarmBehaviourItems.Separator = HotSpotAlarmBehaviourMenu->addSeparator();
    HotSpotAlarmBehaviourItems.CopyParentBehaviour =
        HotSpotAlarmBehaviourMenu->addAction(QStringLiteral("&Copy Behaviour from <above>"));
    HotSpotAlarmBehaviourItems.DeleteThisBehaviour =
        HotSpotAlarmBehaviourMenu->addAction(QStringLiteral("Delete &this Behaviour"));
    HotSpotAlarmBehaviourItems.DeleteChildBehaviours =
        HotSpotAlarmBehaviourMenu->addAction(QStringLiteral("Delete &all Child Behaviours"));
    PropertiesHotSpotMenuItem = hotSpotMenu->addAction(QStringLiteral("P&roperties"));

    connect(OpenHotSpotMenuItem, &QAction::triggered, this, [this] {
        if (FMenuHotSpot)
            FMenuHotSpot->Open();
    });
    connect(PasteHotSpotMenuItem, &QAction::triggered, this, [this] {
        const QPoint pos = MenuPosition();
        PasteAt(pos.x(), pos.y());
    });
    connect(CopyHotSpotMenuItem, &QAction::triggered, this, [this] {
        // The buffer gets the result of CreateCopy, not the item on the page. A hot spot without a
        // node copies nothing, because FMenuLabel is null while a hot spot's menu is prepared.
        if (FMenuHotSpot && FMenuHotSpot->Node())
            GetCopyNodeBuffer().SetContent(FMenuHotSpot->Node()->CreateCopy());
        else if (FMenuLabel)
            GetCopyNodeBuffer().SetContent(FMenuLabel->Def().CreateCopy());
    });
    connect(RenameHotSpotMenuItem, &QAction::triggered, this, [this] {
        if (FMenuHotSpot)
            FMenuHotSpot->StartRename();
        else if (FMenuLabel)
            FMenuLabel->StartTextEdit();
    });
    connect(DeleteHotSpotMenuItem, &QAction::triggered, this, [this] { DeleteMenuItemClick(); });
    connect(PropertiesHotSpotMenuItem, &QAction::triggered, this, [this] { HotSpotPropertiesClick(); });
    connect(EnableHotSpotCommsMenuItem, &QAction::triggered, this, [this] { EnableCommsClick(true); });
    connect(DisableHotSpotCommsMenuItem, &QAction::triggered, this, [this] { EnableCommsClick(false); });
    connect(RefreshHotSpotAlarmsMenuItem, &QAction::triggered, this, [this] {
        // The device is looked up again at the click, and without one nothing is polled.
        if (TRps* rps = FMenuHotSpot ? DeviceOf(FMenuHotSpot->Node()) : nullptr)
            rps->PollAlarmsNow();
    });
    connect(RefreshHotSpotDataMenuItem, &QAction::triggered, this, [this] {
        if (TRps* rps = FMenuHotSpot ? DeviceOf(FMenuHotSpot->Node()) : nullptr)
            rps->PollDataNow();
    });
    connect(OpenWebViewHotSpotMenuItem, &QAction::triggered, this, [this] {
        // A label opens its own link, while a hot spot needs both a device and a map browser to
        // show the device's web view.
        if (FMenuLabel) {
            FMenuLabel->OpenLink();
        } else if (TRps* rps = FMenuHotSpot ? DeviceOf(FMenuHotSpot->Node()) : nullptr) {
            if (IMapPageBrowser* browser = MapBrowser())
                browser->OpenWebView(*rps);
        }
    });
    // The behaviour entries depend on the node, so the browser sets them each time the submenu is
    // about to open rather than in PrepareHotSpotMenu.
    connect(HotSpotAlarmBehaviourMenu, &QMenu::aboutToShow, this, [this] {
        if (Browser() && FMenuHotSpot && FMenuHotSpot->Node())
            Browser()->PrepareAlarmBehaviourMenu(*FMenuHotSpot->Node(), HotSpotAlarmBehaviourItems);
    });
}

// Fills a New menu for either the page popup or the hot-spot popup. Node items are recorded in
// items for PrepareNewItems to update later; the text label is not recorded, since it has no node
// class and is never hidden or disabled there.
void THotSpotForm::FillNewMenu(QMenu& menu, std::vector<TNewItem>& items, QAction*& mapItem, QAction*& pontalItem,
                               QAction*& labelItem)
{
    // menu and items are captured by reference for use during the fill alone. The click handler
    // outlives this call, so it captures the class pointer by value.
    const auto addNodeItem = [this, &menu, &items](const QString& caption, const TNodeClass* nodeClass) {
        QAction* action = menu.addAction(caption);
        items.push_back({action, nodeClass});
        connect(action, &QAction::triggered, this, [this, nodeClass] {
            const QPoint pos = MenuPosition();
            // An item whose class was not found is still added with a null class. PrepareNewItems
            // hides it, and this test keeps a trigger from dereferencing null.
            if (nodeClass)
                CreateNodeAt(*nodeClass, pos.x(), pos.y());
        });
        return action;
    };
    mapItem = addNodeItem(QStringLiteral("&Map Hotspot"), FindNodeClass(kMapNodeIdent));
    pontalItem = addNodeItem(QStringLiteral("&Pontal Hotspot"), FindNodeClass(kPontalNodeIdent));
    labelItem = menu.addAction(QStringLiteral("&Text Label"));
    connect(labelItem, &QAction::triggered, this, [this] {
        const QPoint pos = MenuPosition();
        AddLabelAt(pos.x(), pos.y());
    });
    menu.addSeparator();
    // Offers one entry per monitor type that has a device node class; types without one are
    // skipped and leave no gap in the menu.
    for (int type = 0; type < kMonitorTypeCount; ++type) {
        const TDeviceNodeClass* deviceClass = FindDeviceNodeClass(static_cast<TMonitorType>(type));
        if (!deviceClass)
            continue;
        addNodeItem(MonitorTypeName(static_cast<TMonitorType>(type)) + QStringLiteral(" Hotspot"),
                    FindNodeClass(deviceClass->ClassName));
    }
}

// Works on the node items of one New menu and must run before that menu is shown. Every item is
// enabled first, then the map and Pontal items are disabled again if the page cannot hold them;
// they stay visible but grey, and the device items stay usable.
void THotSpotForm::PrepareNewItems(const std::vector<TNewItem>& items, QAction* mapItem, QAction* pontalItem)
{
    for (const TNewItem& item : items) {
        item.Action->setVisible(item.NodeClass != nullptr);
        item.Action->setEnabled(true);
    }
    if (!CanHoldNewMaps()) {
        mapItem->setEnabled(false);
        pontalItem->setEnabled(false);
    }
}

// The base class prepares its own entries first, so the settings made here are the last word on
// Properties. New, Paste and Properties appear only in edit mode; Paste is grey when CanPaste says
// no.
void THotSpotForm::systemMenuPopup()
{
    TSystemForm::systemMenuPopup();
    PrepareNewItems(FPageNewItems, NewMapMenuItem, NewPontalMenuItem);
    NewMenuItem->setVisible(EditMode());
    Properties->setVisible(EditMode());
    PasteMenuItem->setVisible(EditMode());
    PasteMenuItem->setEnabled(CanPaste());
}

// Makes the given hot spot the target of the menu's handlers and sets each item by edit mode,
// node, device and user right. Setting one target pointer and clearing the other keeps exactly one
// of them set, which the handlers rely on.
void THotSpotForm::PrepareHotSpotMenu(THotSpot& hotSpot)
{
    FMenuHotSpot = &hotSpot;
    FMenuLabel = nullptr;
    // A preceding PrepareLabelMenu may have hidden everything, separators included, so all is
    // shown again before single items are decided.
    for (QAction* action : hotSpotMenu->actions())
        action->setVisible(true);
    TNode* node = hotSpot.Node();
    TRps* rps = DeviceOf(node);
    const bool edit = EditMode();
    PrepareNewItems(FHotSpotNewItems, FHotSpotNewMapItem, FHotSpotNewPontalItem);
    OpenHotSpotMenuItem->setVisible(edit);
    NewHotSpotMenuItem->setVisible(edit);
    PasteHotSpotMenuItem->setVisible(edit);
    PasteHotSpotMenuItem->setEnabled(CanPaste());
    CopyHotSpotMenuItem->setVisible(edit);
    // A hot spot may have no node. Copy, Rename and Delete are then grey, as each of them needs
    // one.
    CopyHotSpotMenuItem->setEnabled(node && node->IsNotGroupNode());
    RenameHotSpotMenuItem->setVisible(edit);
    RenameHotSpotMenuItem->setEnabled(node && node->CanRename());
    DeleteHotSpotMenuItem->setVisible(edit);
    DeleteHotSpotMenuItem->setEnabled(node && node->CanDelete());
    // Outside map editing Properties stays available for devices, where it opens the device node's
    // own properties instead of the hot spot's.
    PropertiesHotSpotMenuItem->setVisible(edit || rps);
    HotSpotAlarmBehaviourMenuItem->setVisible(true);
    // The comms items need both a device and the right to edit comms; otherwise they are hidden,
    // not grey.
    const bool comms = rps && CurrentUserHasRight(ar_EditComms);
    EnableHotSpotCommsMenuItem->setVisible(comms);
    DisableHotSpotCommsMenuItem->setVisible(comms);
    if (rps) {
        // At most one of the two is enabled. With CommsEnabled true and Stopping false, Disable is
        // usable and Enable grey; while Stopping is true both are grey.
        EnableHotSpotCommsMenuItem->setEnabled(!rps->CommsEnabled && !rps->Stopping);
        DisableHotSpotCommsMenuItem->setEnabled(rps->CommsEnabled && !rps->Stopping);
    }
    RefreshHotSpotAlarmsMenuItem->setVisible(rps);
    RefreshHotSpotDataMenuItem->setVisible(rps);
    // Polling is offered only while the device's comms are active; otherwise the items stay
    // visible but grey.
    RefreshHotSpotAlarmsMenuItem->setEnabled(rps && rps->IsCommsActive());
    RefreshHotSpotDataMenuItem->setEnabled(rps && rps->IsCommsActive());
    OpenWebViewHotSpotMenuItem->setVisible(rps && rps->HasWebInterface());
    // Without a map browser the item is grey even if the device has a web interface.
    OpenWebViewHotSpotMenuItem->setEnabled(rps && MapBrowser() && MapBrowser()->CanOpenWebView(*rps));
}

// Works the other way round from PrepareHotSpotMenu: everything is hidden, then the few items that
// suit a label are shown. Outside map editing only Open Web View is left.
void THotSpotForm::PrepareLabelMenu(TMapLabel& label)
{
    FMenuHotSpot = nullptr;
    FMenuLabel = &label;
    for (QAction* action : hotSpotMenu->actions())
        action->setVisible(false);
    const bool edit = EditMode();
    PrepareNewItems(FHotSpotNewItems, FHotSpotNewMapItem, FHotSpotNewPontalItem);
    for (QAction* action : {NewHotSpotMenuItem, CopyHotSpotMenuItem, PasteHotSpotMenuItem, RenameHotSpotMenuItem,
                            DeleteHotSpotMenuItem, PropertiesHotSpotMenuItem}) {
        action->setVisible(edit);
        // These actions may still be grey from the last hot spot, for example Copy for a group
        // node, so they are enabled again. Paste then follows CanPaste.
        action->setEnabled(true);
    }
    PasteHotSpotMenuItem->setEnabled(CanPaste());
    OpenWebViewHotSpotMenuItem->setVisible(true);
    // The entry stays visible for a label without a link but cannot be chosen.
    OpenWebViewHotSpotMenuItem->setEnabled(!label.Def().WebLink.isEmpty());
}

// popup returns at once, without waiting for a choice, so the item set by the prepare call must
// stay in FMenuHotSpot until a handler runs.
void THotSpotForm::ShowHotSpotMenu(THotSpot& hotSpot, QPoint globalPos)
{
    PrepareHotSpotMenu(hotSpot);
    hotSpotMenu->popup(globalPos);
}

void THotSpotForm::ShowLabelMenu(TMapLabel& label, QPoint globalPos)
{
    PrepareLabelMenu(label);
    hotSpotMenu->popup(globalPos);
}

// An opener may be unset, in which case nothing happens. Only when it returns true is the page
// refreshed and the layout marked as modified.
void THotSpotForm::PropertiesClick()
{
    const auto& open = GetPropertiesOpeners().ForMap;
    if (open && open(Owner(), HotSpotNode())) {
        PropertiesChanged();
        SetLayoutModified();
    }
}

// Chooses among three dialogs: label properties, the hot spot's placing and picture in edit mode,
// or the device node's properties outside it. The first two mark the layout as modified; the last
// saves the device list directly.
void THotSpotForm::HotSpotPropertiesClick()
{
    if (FMenuLabel) {
        // The label branch does not test the mode, because PrepareLabelMenu shows Properties for
        // labels only in edit mode.
        TMapLabel* label = FMenuLabel;
        if (ShowMapLabelProperties(Owner(), label->Def())) {
            label->Layout();
            SetLayoutModified();
        }
        return;
    }
    if (!FMenuHotSpot)
        return;
    THotSpot* hotSpot = FMenuHotSpot;
    const TPropertiesOpeners& openers = GetPropertiesOpeners();
    if (EditMode()) {
        if (openers.ForHotSpot && openers.ForHotSpot(Owner(), hotSpot->Def())) {
            hotSpot->Layout();
            SetLayoutModified();
        }
        return;
    }
    auto* rpsNode = dynamic_cast<TRpsNode*>(hotSpot->Node());
    // The callback lets the dialog lay the hot spot out again while it is open or on applying; it
    // holds the hot spot pointer, not FMenuHotSpot, which a later menu may change.
    if (rpsNode && openers.ForNode && openers.ForNode(Owner(), *rpsNode, [hotSpot] { hotSpot->Layout(); }))
        GetRpsList().SaveToFile();
}

// Writes the event log entry first and then switches the device.
void THotSpotForm::EnableCommsClick(bool enable)
{
    TRps* rps = FMenuHotSpot ? DeviceOf(FMenuHotSpot->Node()) : nullptr;
    if (!rps)
        return;
    if (enable) {
        GetDeviceEventLog().LogCommsEnabled(rps->RpsId);
        rps->EnableComms();
    } else {
        GetDeviceEventLog().LogCommsDisabled(rps->RpsId);
        rps->DisableComms();
    }
    // In edit mode the change counts as part of the layout being edited; outside it the device
    // list is written to file immediately.
    if (EditMode())
        SetLayoutModified();
    else
        GetRpsList().SaveToFile();
}

// Asks before deleting and names the channel data in the question if the browser reports logged
// channels under the node. With no browser or no node the plain question is used.
void THotSpotForm::DeleteMenuItemClick()
{
    if (FMenuHotSpot) {
        // Copied as a value, so the name stays valid while DeleteHotSpot removes the hot spot it
        // came from.
        const QString name = FMenuHotSpot->Def().Name;
        IMapPageBrowser* browser = MapBrowser();
        const TNode* node = FMenuHotSpot->Node();
        const bool logged = browser && node && browser->HoldsLoggedChannels(*node);
        if (IvMessageDlg(DeleteHotSpotQuestion(logged), {}, TMsgDlgType::mtConfirmation,
                         TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo, 0) == mrYes)
            DeleteHotSpot(name);
    } else if (FMenuLabel) {
        const TMapLabelDef& def = FMenuLabel->Def();
        if (AskYesNo(QStringLiteral("Delete this label?")))
            DeleteMapLabel(def);
    }
}

}  // namespace ovd
