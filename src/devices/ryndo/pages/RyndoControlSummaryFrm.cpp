/*
 * Builds the control-process diagram page shared by the four device families. RyndoSummaryDesign
 * describes the fixed grid of value blocks, process buttons and arrows, while RyndoSummaryReads
 * supplies the callbacks that fetch live objects and states from the device. The two meet by
 * position: entry i of the design's Buttons, of kRyndoSummaryElements and of ProcessButtons must
 * mean the same process, so reordering one means reordering all three. The model classes at the
 * end add just a panel name and a help number.
 */
#include "devices/ryndo/pages/RyndoControlSummaryFrm.h"

#include "app/controls/Arrow.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/pages/RyndoPageParts.h"

namespace ovd {
namespace {

constexpr int kGelvoSummaryHelp = 8020;
constexpr int kSummaryHelp = 10008020;

using TElementField = TRyndoControlElement* TRyndoPageParts::*;

// The processes in the order of their LEDs, each with the element whose state it shows.
const TElementField kRyndoSummaryElements[] = {&TRyndoPageParts::Equalise, &TRyndoPageParts::BatteryTest,
                                                &TRyndoPageParts::FastCharge, &TRyndoPageParts::TC,
                                                &TRyndoPageParts::BCL};

// Turns a possibly absent element into a state number, so the callbacks below need no null checks
// of their own.
int ProcessStateOf(const TRyndoControlElement* element)
{
    // A missing element reads as state 0, the same as an element that reports 0.
    return element ? element->GetProcessState() : 0;
}

// The limits and readings on the left feed the processes in the middle, each feeding the line
// down to the bus on the right.
TControlDiagramDesign RyndoSummaryDesign(const char* panelName, int help)
{
    constexpr auto right = TLineDirection::ldRight;
    constexpr auto down = TLineDirection::ldDown;
    // Positions start with row and column, counted from 0. Limits and readings stand in column 0,
    // buttons in column 2 and the resulting voltages in column 4, which leaves columns 1 and 3
    // free for the arrows added below. The voltages take the even rows 0, 2, 4 and 6, so the down
    // arrows fit between them in rows 1, 3 and 5.
    TControlDiagramDesign design{
        .PanelName = panelName,
        .Help = help,
        .Look = TDiagramLook::Compact,
        .ValueWidth = 64,
        .ButtonLook = {120, 36, true},
        .ButtonClick = "TRyndoControlSummaryForm.ProcessButtonClick",
        .GoToClick = "TRyndoControlSummaryForm.GoToSystemSummaryClick",
        .Blocks = {{TSummaryValue::MaxVoltage, "Max Voltage (V)", {0, 0}},
                   {TSummaryValue::FloatVoltage, "Float Voltage (V)", {1, 0}},
                   {TSummaryValue::MinVoltage, "Min Voltage (V)", {2, 0}},
                   {TSummaryValue::BatteryTemperature, "Battery Temp (dC)", {3, 0}},
                   {TSummaryValue::BatteryCurrent, "Battery Current (A)", {4, 0}},
                   {TSummaryValue::OperatingVoltage, "Operating Voltage (V)", {0, 4}},
                   {TSummaryValue::TargetVoltage, "Target Voltage (V)", {2, 4}},
                   {TSummaryValue::ControlVoltage, "Control Voltage (V)", {4, 4}},
                   {TSummaryValue::BusVoltage, "Bus Voltage (V)", {6, 4}}},
        // The processes between the blocks feed the line down their left edge.
        .Arrows = {{down, {1, 4, 1, 1, Qt::AlignLeft}},
                   {down, {3, 4, 1, 1, Qt::AlignLeft}},
                   {down, {5, 4, 1, 1, Qt::AlignHCenter}}},
        .Buttons = {{"EButton", "Equalise", "Equalise", {0, 2}},
                    {"BTButton", "Battery Test", "Battery Test", {1, 2}},
                    {"FCButton", "Fast Charge", "Fast Charge", {2, 2}},
                    {"TCButton", "Temp Comp", "Temperature Compensation", {3, 2}},
                    {"BCLButton", "Battery Current Limit", "Battery Current Limit", {4, 2}}},
        .ActiveVoltageControl = {"AVCPanel", {6, 0, 1, 3, Qt::AlignLeft}},
        .GoTo = {nullptr, {7, 0, 1, 5, Qt::AlignRight}},
        .GoToRowHeight = 40,
    };
    // Each button row gets one arrow on either side of its button. Row 0, for example, gets arrows
    // at {0, 1} and {0, 3} around Equalise at {0, 2}. With five buttons that adds ten arrows to
    // the three listed above, and a further button would bring its own pair.
    for (int row = 0; row < static_cast<int>(design.Buttons.size()); ++row)
        for (int column : {1, 3})
            design.Arrows.push_back({right, {row, column, 1, 1, Qt::AlignVCenter}});
    return design;
}

// The callbacks keep a reference to form, so they must not be called after the form is gone.
// ButtonState indexes kRyndoSummaryElements without a range check and accepts only 0 to 4; button
// 3, for example, reads the TC element.
template <class TBase>
TControlDiagramReads RyndoSummaryReads(const TBase& form)
{
    // The form is still being constructed when this function runs, so the lambda takes only its
    // address here and leaves the call to Device() until a callback is used. Fetching the parts
    // anew on each call also avoids holding element pointers between calls.
    const auto parts = [&form] { return RyndoPagePartsOf(form.Device()); };
    return {
        .Objects =
            [parts] {
                const TRyndoPageParts shown = parts();
                const TRyndoVoltages* voltages = shown.Voltages;
                const TRyndoBatteries* batteries = shown.Batteries;
                TControlSummaryPanel::TObjects objects;
                // Without the voltages element its seven objects keep the defaults of TObjects,
                // and the battery pair below is still filled in independently.
                if (voltages) {
                    objects.FloatVoltage = voltages->FloatVoltage;
                    objects.MaxVoltage = voltages->MaxSystemVoltage;
                    objects.MinVoltage = voltages->MinSystemVoltage;
                    objects.BusVoltage = voltages->BusVoltage;
                    objects.ControlVoltage = voltages->ControlVoltage;
                    objects.TargetVoltage = voltages->TargetVoltage;
                    objects.OperatingVoltage = voltages->OperatingVoltage;
                }
                if (batteries) {
                    objects.BatteryTemperature = batteries->BatteryTemperature;
                    objects.BatteryCurrent = batteries->BatteryCurrent;
                }
                return objects;
            },
        .Text = [](const TMibObject* obj) { return RyndoObjectText(obj); },
        .ButtonState = [parts](size_t button) { return ProcessStateOf(parts().*kRyndoSummaryElements[button]); },
        .ActiveVoltageControlState = [parts] { return ProcessStateOf(parts().AVC); },
    };
}

}  // namespace

// The base is built first, from the design and the reads, and only then are the named button
// members bound. They are aliases into ProcessButtons, and their indexes follow the order of the
// design's Buttons list.
template <class TBase>
TRyndoControlSummaryOf<TBase>::TRyndoControlSummaryOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                                       const char* panelName, int helpContext)
    : TControlDiagramFormOf<TBase>(owner, node, parentControl, RyndoSummaryDesign(panelName, helpContext),
                                   RyndoSummaryReads(*this)),
      EButton(this->ProcessButtons[0]),
      BTButton(this->ProcessButtons[1]),
      FCButton(this->ProcessButtons[2]),
      TCButton(this->ProcessButtons[3]),
      BCLButton(this->ProcessButtons[4])
{
}

// The header declares these instantiations extern, which stops the compiler from creating the
// constructor implicitly. The definitions here provide it, and a further model needs a line in
// both places or its page will not link.
template class TRyndoControlSummaryOf<TGelvoForm>;
template class TRyndoControlSummaryOf<THestaForm>;
template class TRyndoControlSummaryOf<TKembaForm>;
template class TRyndoControlSummaryOf<TJarolForm>;

// The Gelvo passes its own help number; the other three models share kSummaryHelp.
TGelvoControlSummaryForm::TGelvoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoControlSummaryOf(owner, node, parentControl, "GelvoCSPanel", kGelvoSummaryHelp)
{
}

THestaControlSummaryForm::THestaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoControlSummaryOf(owner, node, parentControl, "HestaCSPanel", kSummaryHelp)
{
}

TKembaControlSummaryForm::TKembaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoControlSummaryOf(owner, node, parentControl, "KembaCSPanel", kSummaryHelp)
{
}

TJarolControlSummaryForm::TJarolControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoControlSummaryOf(owner, node, parentControl, "JarolCSPanel", kSummaryHelp)
{
}

}  // namespace ovd
