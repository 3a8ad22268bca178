#pragma once
// The "System Identification" page of a Belko: what the device reports about itself, when it was
// last reset and the version of its interface.

#include "app/pages/IdentityPanel.h"
#include "devices/belko/pages/BelkoFrm.h"

class QLabel;
class QPushButton;

namespace ovd {

class TBelkoIdentityForm : public TBelkoForm {
    Q_OBJECT
public:
    TBelkoIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);

    // The value texts in the order of the page.
    const std::vector<QLabel*>& Values() const { return FPanel.Values(); }
    QLabel* CaptionOf(const QWidget* value) const { return FPanel.CaptionOf(value); }

    QWidget* BelkoIdPanel;
    QPushButton* GoToSystemSummary;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void showEvent(QShowEvent* e) override;

private:
    TIdentityPanel FPanel;
};

}  // namespace ovd
