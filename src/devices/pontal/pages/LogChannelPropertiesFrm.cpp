/*
 * Lets the user move the channels of one group between an available and a logged list and tick the
 * logged ones that are enabled. Edits go to FStates, a copy that LoadChannels takes from the
 * group, and FillLists rebuilds both lists from that copy. Apply is the one place that writes to
 * the channels; it then reloads the copy from them. List items are tied to the copy by field name,
 * because a rebuild replaces the items. FChanged marks edits not yet applied, and FApplied tells
 * the caller that an Apply went through.
 */
#include "devices/pontal/pages/LogChannelPropertiesFrm.h"

#include "app/dialogs/DialogParts.h"
#include "app/model/NodeList.h"
#include "app/pages/UserAction.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsList.h"
#include "devices/pontal/PontalChannel.h"
#include "devices/pontal/PontalChannelElement.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/PontalRps.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

// The item data role that holds the channel's field name, by which FindState gets from an item
// back to its state.
constexpr int kFieldNameRole = Qt::UserRole;

}  // namespace

// Builds and connects the widgets; the channels are loaded at the first showing. The Pontal is
// held by reference and must outlive the dialog.
TLogChannelPropertiesForm::TLogChannelPropertiesForm(QWidget* page, int groupNumber, TPontalRps& pontal)
    : TMultilingualForm(page), FPontal(pontal), FGroupNumber(groupNumber)
{
    setObjectName(QStringLiteral("LogChannelPropertiesForm"));
    setWindowTitle(QStringLiteral("Logged Channels"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* availLabel = new QLabel(QStringLiteral("Available Channels:"), this);
    availLabel->setObjectName(QStringLiteral("AvailChannelsLabel"));
    auto* loggedLabel = new QLabel(QStringLiteral("Logged Channels:"), this);
    loggedLabel->setObjectName(QStringLiteral("LoggedChannelsLabel"));
    AvailChannelsListBox = new QListWidget(this);
    AvailChannelsListBox->setObjectName(QStringLiteral("AvailChannelsListBox"));
    AvailChannelsListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LoggedChannelChkListBox = new QListWidget(this);
    LoggedChannelChkListBox->setObjectName(QStringLiteral("LoggedChannelChkListBox"));
    LoggedChannelChkListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QListWidget* list : {AvailChannelsListBox, LoggedChannelChkListBox})
        list->setFixedSize(200, 240);
    AddChannelBtn = new QPushButton(QStringLiteral("&>>"), this);
    AddChannelBtn->setObjectName(QStringLiteral("AddChannelBtn"));
    RemoveChannelBtn = new QPushButton(QStringLiteral("&<<"), this);
    RemoveChannelBtn->setObjectName(QStringLiteral("RemoveChannelBtn"));
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(AddChannelBtn);
    moves->addWidget(RemoveChannelBtn);
    moves->addStretch(1);
    grid->addWidget(availLabel, 0, 0);
    grid->addWidget(loggedLabel, 0, 2);
    grid->addWidget(AvailChannelsListBox, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(LoggedChannelChkListBox, 1, 2);
    outer->addLayout(grid);
    const TDialogButtons buttons = AddDialogButtons(this, outer, true);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    ApplyBtn = buttons.Apply;
    // A fixed-size window.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Turns a member function into a slot that runs under RunGuarded. The inner lambda copies the
    // name's pointer, not its text, so the name must outlive the connection, as a string literal
    // does.
    const auto guarded = [this](const char* name, void (TLogChannelPropertiesForm::*handler)()) {
        return [this, name, handler] { RunGuarded(name, [&] { (this->*handler)(); }); };
    };
    connect(AddChannelBtn, &QPushButton::clicked, this, guarded("AddChannelBtnClick", &TLogChannelPropertiesForm::AddChannelBtnClick));
    connect(RemoveChannelBtn, &QPushButton::clicked, this,
            guarded("RemoveChannelBtnClick", &TLogChannelPropertiesForm::RemoveChannelBtnClick));
    connect(ApplyBtn, &QPushButton::clicked, this, guarded("ApplyBtnClick", &TLogChannelPropertiesForm::Apply));
    connect(OKBtn, &QPushButton::clicked, this, guarded("OKBtnClick", &TLogChannelPropertiesForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, guarded("CancelBtnClick", &TLogChannelPropertiesForm::CancelBtnClick));
    // itemChanged also fires for changes made by code, which is why FillLists sets FFilling and
    // UpdateButtons blocks the list's signals.
    connect(LoggedChannelChkListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        RunGuarded("LoggedChannelChkListBoxClickCheck", [&] { LoggedItemChanged(item); });
    });
}

void TLogChannelPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

bool TLogChannelPropertiesForm::event(QEvent* e)
{
    // Hidden at once, then ended as by Cancel, so edits not applied are dropped.
    if (IsCloseModalDialogs(e)) {
        hide();
        CancelBtnClick();
        return true;
    }
    return TMultilingualForm::event(e);
}

void TLogChannelPropertiesForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    // A show event can come more than once. A second FormShow would append "(Read only)" to the
    // caption again and replace the user's edits with a fresh copy.
    if (!FShown)
        FormShow();
}

void TLogChannelPropertiesForm::FormShow()
{
    FShown = true;
    FReadOnly = !MainFormCurrentUser().HasRight(ar_EditDataLog);
    if (FReadOnly)
        setWindowTitle(windowTitle() + QStringLiteral("  ") + TranslateText(QStringLiteral("(Read only)")));
    LoadChannels();
    FillLists();
    UpdateButtons();
}

void TLogChannelPropertiesForm::LoadChannels()
{
    // Emptied before the group is looked up, so a missing group gives two empty lists instead of
    // old entries.
    FStates.clear();
    const TPontalGroupElement* groups = FPontal.GetGroupElement();
    const TPontalGroup* group = groups ? groups->FindGroup(FGroupNumber) : nullptr;
    if (!group)
        return;
    for (int i = 0; i < group->GetChannelCount(); ++i)
        if (const TPontalChannel* channel = group->GetChannel(i))
            FStates.push_back({.FieldName = channel->GetFieldName(),
                               .AlphaLabel = channel->GetShownLabel(),
                               .Status = channel->GetStatus(),
                               .Logged = channel->IsLogged()});
}

void TLogChannelPropertiesForm::FillLists()
{
    // While this is set, LoggedItemChanged returns at once and the rebuild is not taken for ticks
    // by the user.
    FFilling = true;
    // Clearing deletes the items: pointers to them, such as those from selectedItems, must not be
    // used after this.
    AvailChannelsListBox->clear();
    LoggedChannelChkListBox->clear();
    for (const TLoggedChannelState& state : FStates) {
        auto* item = new QListWidgetItem(state.AlphaLabel);
        item->setData(kFieldNameRole, state.FieldName);
        if (state.Logged) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Status 0 is ticked; any other status shows as unticked.
            item->setCheckState(state.Status == 0 ? Qt::Checked : Qt::Unchecked);
            LoggedChannelChkListBox->addItem(item);
        } else {
            AvailChannelsListBox->addItem(item);
        }
    }
    FFilling = false;
}

void TLogChannelPropertiesForm::UpdateButtons()
{
    // Depends on the number of items, not on the selection; a click with nothing selected finds no
    // state to change.
    AddChannelBtn->setEnabled(!FReadOnly && AvailChannelsListBox->count() > 0);
    RemoveChannelBtn->setEnabled(!FReadOnly && LoggedChannelChkListBox->count() > 0);
    ApplyBtn->setEnabled(!FReadOnly && FChanged);
    CancelBtn->setEnabled(true);
    // A read-only user ticks nothing.
    for (int i = 0; i < LoggedChannelChkListBox->count(); ++i) {
        QListWidgetItem* item = LoggedChannelChkListBox->item(i);
        // Changing the flags emits itemChanged, and FFilling is not set here. The earlier blocking
        // state is put back, not simply switched off.
        const bool blocked = LoggedChannelChkListBox->blockSignals(true);
        item->setFlags(FReadOnly ? item->flags() & ~Qt::ItemIsUserCheckable : item->flags() | Qt::ItemIsUserCheckable);
        LoggedChannelChkListBox->blockSignals(blocked);
    }
}

// The result points into FStates and holds until LoadChannels refills that vector; it is null when
// no state has the item's field name.
TLoggedChannelState* TLogChannelPropertiesForm::FindState(const QListWidgetItem& item)
{
    const QString fieldName = item.data(kFieldNameRole).toString();
    for (TLoggedChannelState& state : FStates)
        if (state.FieldName == fieldName)
            return &state;
    return nullptr;
}

void TLogChannelPropertiesForm::AddChannelBtnClick()
{
    if (FReadOnly)
        return;
    // The whole selection is worked through before FillLists, which deletes the items being walked
    // here.
    for (const QListWidgetItem* item : AvailChannelsListBox->selectedItems())
        if (TLoggedChannelState* state = FindState(*item)) {
            // Status is left alone, so a channel that was disabled arrives in the logged list
            // unticked.
            state->Logged = true;
            FChanged = true;
        }
    FillLists();
    UpdateButtons();
}

void TLogChannelPropertiesForm::RemoveChannelBtnClick()
{
    if (FReadOnly)
        return;
    for (const QListWidgetItem* item : LoggedChannelChkListBox->selectedItems())
        if (TLoggedChannelState* state = FindState(*item)) {
            state->Logged = false;
            // Set even if this undoes an earlier add; Apply compares with the channel itself, so
            // such a pair writes no event.
            FChanged = true;
        }
    FillLists();
    UpdateButtons();
}

void TLogChannelPropertiesForm::LoggedItemChanged(QListWidgetItem* item)
{
    if (FFilling || FReadOnly || !item)
        return;
    TLoggedChannelState* state = FindState(*item);
    if (!state)
        return;
    const std::uint8_t status = item->checkState() == Qt::Checked ? TPontalChannel::kStatusEnabled : TPontalChannel::kStatusDisabled;
    // itemChanged reports changes of text or flags too; those leave the status equal and must not
    // mark the dialog as changed.
    if (status == state->Status)
        return;
    state->Status = status;
    FChanged = true;
    // Refilled after the list has finished with the item.
    QMetaObject::invokeMethod(this, [this] {
        FillLists();
        UpdateButtons();
    }, Qt::QueuedConnection);
    // Enables Apply at once, without waiting for the queued refill.
    UpdateButtons();
}

void TLogChannelPropertiesForm::LogChange(const TPontalChannel& channel, TChangeState state) const
{
    GetDBQueuer().LogLoggedChannelChange(FPontal.RpsId, channel.GetGroupNumber(), -1, channel.GetRpsId(),
                                         channel.GetChannelType(), channel.GetChannelNumber(), state,
                                         channel.GetAlphaLabel(), NowDateTime());
}

void TLogChannelPropertiesForm::Apply()
{
    // The right of the user logged on now: another may have taken the first one's place.
    if (FReadOnly || !ConfirmUserAction({.Right = ar_EditDataLog}))
        return;
    // Set once the right is confirmed, even if no channel turns out to differ. A refused
    // confirmation returns earlier and leaves both FApplied and FChanged as they were.
    FApplied = true;
    const TPontalChannelElement* channels = FPontal.GetChannelElement();
    // Walks a copy, so the loop stays valid even if FStates is refilled while the channels are
    // being changed.
    for (const TLoggedChannelState& state : std::vector(FStates)) {
        // Looked up anew by field name: a channel that has gone since the dialog opened is
        // skipped.
        TPontalChannel* channel = channels ? channels->FindChannelByFieldName(state.FieldName) : nullptr;
        if (!channel)
            continue;
        // The logged flag goes first because the status step below tests it on the channel. A
        // channel newly logged and unticked gives csAdded, then csDisabled; one unticked and then
        // removed gives csDeleted alone, and its status stays unwritten.
        if (channel->IsLogged() != state.Logged) {
            channel->SetLogged(state.Logged);
            LogChange(*channel, state.Logged ? csAdded : csDeleted);
        }
        if (channel->IsLogged() && channel->GetStatus() != state.Status) {
            channel->SetStatus(state.Status);
            LogChange(*channel, state.Status == TPontalChannel::kStatusDisabled ? csDisabled : csEnabled);
        }
    }
    FChanged = false;
    // Reads back what the channels now hold, so the lists show the applied result and not the
    // edits.
    LoadChannels();
    FillLists();
    UpdateButtons();
    TNodeList* nodes = FindNodeList();
    // Saves directly when there is no node list or when it did not accept the modified mark.
    if (!nodes || !nodes->MarkMapEditModified())
        GetRpsList().SaveToFile();
}

void TLogChannelPropertiesForm::OKBtnClick()
{
    // With nothing changed, OK closes without asking for confirmation or saving.
    if (!FReadOnly && FChanged)
        Apply();
    accept();
}

void TLogChannelPropertiesForm::CancelBtnClick()
{
    // Drops the edits since the last Apply. What was applied before stays, and FApplied still
    // reports it.
    FChanged = false;
    reject();
}

}  // namespace ovd
