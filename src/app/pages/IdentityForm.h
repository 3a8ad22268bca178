#pragma once
// A read-only value page ("System Identification", the Ryndo "Batteries") over a model's page base:
// the kit's identity panel fed by the page's rows, and the steps every such page takes alike (the
// help topics, the values shown or "?"). A page gives its design, its rows and when its device's
// values are known.

#include "app/pages/IdentityPanel.h"

#include <vector>

class QLabel;
class QShowEvent;
class QWidget;

namespace ovd {

class TNode;

template <class TBase>
class TIdentityFormOf : public TBase {
public:
    // The value texts in the order of the page.
    const std::vector<QLabel*>& Values() const { return FPanel.Values(); }
    QLabel* CaptionOf(const QWidget* value) const { return FPanel.CaptionOf(value); }
    const TIdentityPanel& Panel() const { return FPanel; }

protected:
    // The panel without rows: the page adds them (AddRows), anything of its own and the button back.
    TIdentityFormOf(QWidget* owner, TNode& node, QWidget* parentControl, const TIdentityPanel::TDesign& design)
        : TBase(owner, node, parentControl), FPanel(*this, design)
    {
    }

    void AddRows(std::vector<TValueRow> rows) { FPanel.AddRows(std::move(rows)); }
    // The button back to the schematic, under what the panel holds.
    void AddGoToSystemSummary() { FPanel.AddGoToSystemSummary(); }
    // Whether the device's values can be read now; "?" stands in each value until then.
    virtual bool ValuesKnown() const = 0;

    void SetHelpContexts() override { FPanel.SetHelpContexts(); }
    void UpdateDisplay() override { FPanel.UpdateDisplay(ValuesKnown()); }
    void showEvent(QShowEvent* e) override
    {
        TBase::showEvent(e);
        FPanel.Shown();
    }

    TIdentityPanel FPanel;
};

}  // namespace ovd
