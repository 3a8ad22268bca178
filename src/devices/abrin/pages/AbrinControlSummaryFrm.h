#pragma once
// The "Control Processes" page of an Abrin: the shared control summary with the Abrin's five
// process buttons.

#include "app/pages/ControlSummaryForm.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/abrin/pages/AbrinFrm.h"

namespace ovd {

class TAbrinControlSummaryForm : public TControlSummaryFormOf<TAbrinForm> {
    Q_OBJECT
public:
    TAbrinControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
