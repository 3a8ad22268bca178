#pragma once
// The page of an Abrin device's root node: the shared schematic system page with the AC feed and
// room temperature under the rack, the rack layout panel on the DC bus, and buttons to the Abrin's
// six control processes.

#include "app/pages/SchematicSystemForm.h"
#include "app/pages/ShowLoadFormState.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/abrin/pages/AbrinFrm.h"
#include "devices/abrin/pages/AbrinRackLayoutFrm.h"

namespace ovd {

class TAbrinSystemFormState : public TShowLoadFormState<TAbrinSystemFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TAbrinSystemFormState");
    using TShowLoadFormState::TShowLoadFormState;
};

class TAbrinSystemForm
    : public TSchematicSystemFormOf<TAbrinForm, TAbrinRackLayoutForm, TAbrinSystemFormState> {
    Q_OBJECT
public:
    // The control buttons; all but the summary show their process's LED.
    enum TControlButton { cbControlSummary, cbME, cbFC, cbTC, cbBCL, cbAVC, cbLVD, cbCount };

    TAbrinSystemForm(QWidget* owner, TNode& node, QWidget* parentControl);

    QWidget* const AbrinSystemPanel;

protected:
    TPlacement PlaceSchematic() override;
};

// The reader of the page's view state, for the window-layout file.
void RegisterAbrinSystemForm();

}  // namespace ovd
