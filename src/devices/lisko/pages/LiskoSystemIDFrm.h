#pragma once
// The "System Identification" page of a Lisko: what the controller says about itself, and the
// button that restores the controller's default configuration.

#include "app/pages/CommandCheck.h"
#include "app/pages/IdentityPanel.h"
#include "devices/lisko/pages/LiskoFrm.h"

class QLabel;
class QPushButton;

namespace ovd {

// Whether the default configuration may be restored now, with the button's hint.
TCommandCheck LiskoDefaultCheck(bool online, bool settingDefaults);

class TLiskoSystemIDForm : public TLiskoForm {
    Q_OBJECT
public:
    TLiskoSystemIDForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void DefaultButtonClick();
    TCommandCheck DefaultCheck() const;
    // The value texts in the order of the page.
    const std::vector<QLabel*>& Values() const { return FPanel.Values(); }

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
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    TIdentityPanel FPanel;
};

}  // namespace ovd
