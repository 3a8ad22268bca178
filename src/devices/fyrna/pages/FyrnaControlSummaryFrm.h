#pragma once
// The "Control Processes" page of a Fyrna device: the voltage control loop as a block diagram,
// with the voltages that drive it, the editable float voltage, the state of active voltage
// control, and one LED button per control process leading to its page.

#include "app/pages/ControlSummaryForm.h"
#include "devices/fyrna/pages/FyrnaFrm.h"

namespace ovd {

class TFyrnaControlSummaryForm : public TControlDiagramFormOf<TFyrnaForm> {
    Q_OBJECT
public:
    TFyrnaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
