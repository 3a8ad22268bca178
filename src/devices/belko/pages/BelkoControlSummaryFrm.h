#pragma once
// The "Control Processes" page of a Belko: the shared control summary with the Belko's seven
// process buttons.

#include "app/pages/ControlSummaryForm.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoFrm.h"

namespace ovd {

class TBelkoControlSummaryForm : public TControlSummaryFormOf<TBelkoForm> {
    Q_OBJECT
public:
    TBelkoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
