#pragma once
// The "System Identification" page of a Lisko: what the controller says about itself, and the
// button that restores the controller's default configuration.

#include "app/pages/CommandCheck.h"
#include "app/pages/IdentityForm.h"
#include "devices/lisko/pages/LiskoFrm.h"

class QLabel;
class QPushButton;

namespace ovd {

// Whether the default configuration may be restored now, with the button's hint.
TCommandCheck LiskoDefaultCheck(bool online, bool settingDefaults);

class TLiskoSystemIDForm : public TIdentityFormOf<TLiskoForm> {
    Q_OBJECT
public:
    TLiskoSystemIDForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void DefaultButtonClick();
    TCommandCheck DefaultCheck() const;

    QLabel* SiteIDValue;
    QLabel* LocationValue;
    QLabel* SerialNumberValue;
    QLabel* ModelValue;
    QLabel* SystemVotlageTypeValue;
    QLabel* ManufacturerValue;
    QLabel* InstallationDateValue;
    QWidget* DefaultPanel;
    QPushButton* DefaultButton;
    QPushButton* GoToSystemSummary;

protected:
    bool ValuesKnown() const override;
    // The button's help and its rule besides the panel's.
    void SetHelpContexts() override;
    void UpdateDisplay() override;
};

}  // namespace ovd
