/*
 * Holds what the device pages have in common: the "Comms Enabled" choice, its checks, and the wait
 * for a device that is still stopping. The choice is mirrored to the partner page, validated with
 * the node, and applied to the device in AfterStore. While the device reports Stopping, a timer
 * keeps checking and the controls stay disabled; UpdateCommsControls is virtual, so each refresh
 * also reaches the fields of derived pages.
 */
#include "app/properties/RPSPropertiesFrm.h"

#include "app/model/RpsRootNode.h"
#include "db/forms/NamedControls.h"
#include "devices/framework/Rps.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ovd {

namespace {

constexpr int kCommsDisablingCheckMs = 50;
// These indexes must match the order in which the constructor adds "True" and "False" to the combo
// box.
constexpr int kTrueIndex = 0;
constexpr int kFalseIndex = 1;

}  // namespace

TWaitCursor::TWaitCursor()
{
    // Qt keeps override cursors on a stack, so each set needs one restore; tying the pair to an
    // object's lifetime keeps them balanced on early returns and exceptions too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void SetFieldColour(QWidget* field, bool enabled)
{
    QPalette palette = field->palette();
    const QPalette standard = QApplication::palette(field);
    // A disabled field takes the button colour as its background. Both colours come from the
    // application's palette, not the field's own, so switching back restores the standard look.
    palette.setColor(QPalette::Base, enabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    field->setPalette(palette);
}

TRPSPropertiesForm::TRPSPropertiesForm(TRpsNode& node, QWidget* parent) : TPropertiesPageForm(parent), FNode(node)
{
    // The right is read once, when the page is built, and holds for the page's lifetime.
    FReadOnly = !CurrentUserHasRight(ar_EditComms);
    FCommsRow = new QGridLayout;
    Label3 = NewLabel(this, QStringLiteral("Label3"), QStringLiteral("Comms &Enabled:"));
    CommsEnabledComboBox = new QComboBox(this);
    CommsEnabledComboBox->setObjectName(QStringLiteral("CommsEnabledComboBox"));
    CommsEnabledComboBox->addItems({QStringLiteral("True"), QStringLiteral("False")});
    Label3->setBuddy(CommsEnabledComboBox);
    FCommsRow->addWidget(Label3, 0, 0);
    FCommsRow->addWidget(CommsEnabledComboBox, 0, 1);
    FCommsRow->setColumnStretch(2, 1);
    Body()->addLayout(FCommsRow);
    CommsDisablingTimer.setInterval(kCommsDisablingCheckMs);
    connect(&CommsDisablingTimer, &QTimer::timeout, this, &TRPSPropertiesForm::CommsDisablingTimerTick);
    // Connected after the items are added, so the first index change, from empty to "True", is not
    // taken for an edit.
    connect(CommsEnabledComboBox, &QComboBox::currentIndexChanged, this, &TRPSPropertiesForm::CommsEnabledComboBoxChange);
}

TRps* TRPSPropertiesForm::Rps() const
{
    return FNode.Rps;
}

void TRPSPropertiesForm::LoadPage()
{
    const std::unique_ptr<TRpsNodeProperties> props = FNode.GetProperties();
    NameEdit->setText(props->Name);
    // A node without device properties shows "False".
    SetCommsEnabledChoice(props->RpsProperties && props->RpsProperties->CommsEnabled);
    NameLabel->setEnabled(!FReadOnly);
    Label3->setEnabled(!FReadOnly);
    CommsEnabledComboBox->setEnabled(!FReadOnly);
    UpdateCommsControls();
}

void TRPSPropertiesForm::SetCommsEnabledChoice(bool enabled)
{
    // Without the blocker, loading the page or mirroring the partner's choice would run the change
    // handler and count as an edit by the user.
    const QSignalBlocker blocker(CommsEnabledComboBox);
    CommsEnabledComboBox->setCurrentIndex(enabled ? kTrueIndex : kFalseIndex);
}

bool TRPSPropertiesForm::CommsEnabledChoice() const
{
    return CommsEnabledComboBox->currentIndex() == kTrueIndex;
}

void TRPSPropertiesForm::CommsEnabledComboBoxChange()
{
    // The fields follow the choice at once: what the user types after choosing "False" is what
    // gets stored, and nothing can be typed into a field that would then be ignored.
    if (FPartnerPage) {
        FPartnerPage->SetCommsEnabledChoice(CommsEnabledChoice());
        FPartnerPage->UpdateCommsControls();
    }
    UpdateCommsControls();
    ChangeMade();
}

bool TRPSPropertiesForm::ValidatePage()
{
    // Only the comms choice is laid over the node's current properties, and they are judged
    // without being stored.
    const std::unique_ptr<TRpsNodeProperties> props = FNode.GetProperties();
    if (props->RpsProperties)
        props->RpsProperties->CommsEnabled = CommsEnabledChoice();
    return FNode.ValidateProperties(*props);
}

void TRPSPropertiesForm::AfterStore()
{
    {
        const TWaitCursor wait;
        TRps* rps = Rps();
        // Compared with the live device, so the change is made only where it is needed: once one
        // page has switched the device, its partner, showing the same choice, finds them equal.
        if (rps && rps->CommsEnabled != CommsEnabledChoice()) {
            // The device enables or disables its comms now, after every page stored its settings.
            const std::unique_ptr<TRpsNodeProperties> props = FNode.GetProperties();
            if (props->RpsProperties) {
                props->RpsProperties->CommsEnabled = CommsEnabledChoice();
                FNode.SetProperties(*props);
            }
        }
        // Disabling may not be finished when SetProperties returns; the timer then watches for the
        // end of it.
        if (DeviceStopping())
            CommsDisablingTimer.start();
    }
    UpdateCommsControls();
}

// Switches comms off ahead of a store and returns true when the device is already at rest. False
// means it is still stopping: both pages then show disabled controls and wait on their own timers,
// and the caller has to try again later.
bool TRPSPropertiesForm::DisableCommsBeforeStoring()
{
    if (TRps* rps = Rps(); rps && rps->CommsEnabled) {
        const TWaitCursor wait;
        const std::unique_ptr<TRpsNodeProperties> props = FNode.GetProperties();
        if (props->RpsProperties) {
            props->RpsProperties->CommsEnabled = false;
            FNode.SetProperties(*props);
        }
    }
    if (!DeviceStopping())
        return true;
    for (TRPSPropertiesForm* page : {this, FPartnerPage}) {
        if (page) {
            page->CommsDisablingTimer.start();
            page->UpdateCommsControls();
        }
    }
    return false;
}

bool TRPSPropertiesForm::DeviceStopping() const
{
    const TRps* rps = Rps();
    return rps && rps->Stopping;
}

bool TRPSPropertiesForm::CanChangeSettings() const
{
    const TRps* rps = Rps();
    // Goes by the choice in the combo box, not the device's present state, so fields open as soon
    // as "False" is chosen, even before it is applied.
    return !FReadOnly && rps && !CommsEnabledChoice() && !rps->Stopping;
}

void TRPSPropertiesForm::UpdateCommsControls()
{
    const bool stopping = DeviceStopping();
    const bool enabled = !FReadOnly && !stopping;
    Label3->setEnabled(enabled);
    CommsEnabledComboBox->setEnabled(enabled);
    // The colour follows stopping alone, so a read-only user sees the normal background on a
    // disabled box.
    SetFieldColour(CommsEnabledComboBox, !stopping);
}

void TRPSPropertiesForm::CommsDisablingTimerTick()
{
    // The timer runs on until the device is at rest: a stop that takes 120 ms is noticed at the
    // third tick, after about 150 ms.
    if (DeviceStopping())
        return;
    UpdateCommsControls();
    CommsDisablingTimer.stop();
}

void TRPSPropertiesForm::showEvent(QShowEvent* event)
{
    TPropertiesPageForm::showEvent(event);
    // The device may already be stopping when the page appears, with no timer of this page running
    // yet.
    if (DeviceStopping())
        CommsDisablingTimer.start();
    UpdateCommsControls();
}

}  // namespace ovd
