#pragma once
// The page of a Belko device's root node: the shared schematic system page with the AC side on the
// left, the racks (the rack layout panel) on the DC bus, and buttons to the Belko's control
// processes and LVDs, a fitted slave's LVD button shown only while the slave is fitted. The racks
// follow the browser's map edit mode.

#include "app/pages/SchematicSystemForm.h"
#include "app/pages/ShowLoadFormState.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/belko/pages/BelkoFrm.h"
#include "devices/belko/pages/BelkoRackLayoutFrm.h"

namespace ovd {

class TBelkoSystemFormState : public TShowLoadFormState<TBelkoSystemFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TBelkoSystemFormState");
    using TShowLoadFormState::TShowLoadFormState;
};

class TBelkoSystemForm
    : public TSchematicSystemFormOf<TBelkoForm, TBelkoRackLayoutForm, TBelkoSystemFormState> {
    Q_OBJECT
public:
    // The control buttons in the order of their LEDs.
    enum TControlButton {
        cbControlSummary, cbAVC, cbFC, cbTC, cbBCL, cbME, cbBT, cbPE, cbLVD, cbLVD2, cbLVDS1, cbLVDS2, cbLVDS3,
        cbCount
    };

    TBelkoSystemForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void SetEditMode(bool value) override;

    QWidget* const BelkoSystemPanel;
    QWidget* RackHolder = nullptr;

protected:
    void UpdateDisplay() override;
    TPlacement PlaceSchematic() override;

private:
    void StackSlaveButtons();
};

// The reader of the page's view state, for the window-layout file.
void RegisterBelkoSystemForm();

}  // namespace ovd
