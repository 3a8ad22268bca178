#pragma once
// The "Control Processes" pages of the Gelvo, Hesta, Kemba and Jarol: the battery voltage control
// as a block diagram, from the maximum, float and minimum voltages through the control processes to
// the operating, target, control and bus voltages. The float voltage is edited here; each process
// button shows its state and opens its page; active voltage control shows its state beside them.

#include "app/pages/ControlSummaryForm.h"
#include "devices/ryndo/pages/RyndoFrm.h"

namespace ovd {

template <class TBase>
class TRyndoControlSummaryOf : public TControlDiagramFormOf<TBase> {
public:
    TRyndoControlSummaryOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName,
                           int helpContext);

    // The LEDs in order: equalise, battery test, fast charge, temperature compensation, battery
    // current limit.
    TOurSpeedButton* const EButton;
    TOurSpeedButton* const BTButton;
    TOurSpeedButton* const FCButton;
    TOurSpeedButton* const TCButton;
    TOurSpeedButton* const BCLButton;
};

extern template class TRyndoControlSummaryOf<TGelvoForm>;
extern template class TRyndoControlSummaryOf<THestaForm>;
extern template class TRyndoControlSummaryOf<TKembaForm>;
extern template class TRyndoControlSummaryOf<TJarolForm>;

class TGelvoControlSummaryForm : public TRyndoControlSummaryOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class THestaControlSummaryForm : public TRyndoControlSummaryOf<THestaForm> {
    Q_OBJECT
public:
    THestaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TKembaControlSummaryForm : public TRyndoControlSummaryOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TJarolControlSummaryForm : public TRyndoControlSummaryOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
