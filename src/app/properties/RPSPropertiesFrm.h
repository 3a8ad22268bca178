#pragma once
// The base of a device's pages in the properties dialog: the comms-enabled choice, which the
// Comms and Polling pages mirror and which is applied only after every page has stored its
// settings, and the rule that connection settings and polling rates are edited only while comms
// are chosen disabled and the device's polling has stopped.

#include "app/properties/PropertiesPageFrm.h"

#include <QTimer>

class QComboBox;
class QGridLayout;

namespace ovd {

class TRps;
class TRpsNode;

// The hourglass while it lives, restored even when the work fails.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Edits and lists show the window colour while enabled and the button face while not.
void SetFieldColour(QWidget* field, bool enabled);

class TRPSPropertiesForm : public TPropertiesPageForm {
    Q_OBJECT
public:
    // Read-only for a user without the right to edit comms.
    explicit TRPSPropertiesForm(TRpsNode& node, QWidget* parent = nullptr);

    void LoadPage() override;
    bool ValidatePage() override;
    void AfterStore() override;
    virtual void UpdateCommsControls();

    // The other device page whose comms-enabled choice follows this one's.
    void SetPartnerPage(TRPSPropertiesForm* partner) { FPartnerPage = partner; }
    // Sets the choice without a change event.
    void SetCommsEnabledChoice(bool enabled);
    bool CommsEnabledChoice() const;
    // Not read-only, comms disabled by the choice on the page and the device's polling stopped.
    bool CanChangeSettings() const;
    bool DeviceStopping() const;
    // Disables the device's comms now, so that its polling stops on the line it is using before
    // that line's settings change; false while the device is still stopping.
    bool DisableCommsBeforeStoring();
    // One tick of CommsDisablingTimer.
    void CommsDisablingTimerTick();

    TRpsNode& Node() const { return FNode; }
    TRps* Rps() const;

    QLabel* Label3 = nullptr;
    QComboBox* CommsEnabledComboBox = nullptr;
    // Checks every 50 ms whether the device has stopped polling.
    QTimer CommsDisablingTimer;

protected:
    void showEvent(QShowEvent* event) override;
    // The row that holds the comms-enabled choice; pages add their controls below it.
    QGridLayout* CommsRow() const { return FCommsRow; }

private:
    void CommsEnabledComboBoxChange();

    TRpsNode& FNode;
    TRPSPropertiesForm* FPartnerPage = nullptr;
    QGridLayout* FCommsRow = nullptr;
};

}  // namespace ovd
