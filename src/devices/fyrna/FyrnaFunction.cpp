/*
 * Binds the objects of the controller's plain functions from static tables and tells whether a
 * function is switched on. The constructor keeps a view of the table and one null slot per row;
 * MibSpecAvailable fills the slots, and DestroyMibObjects nulls them again. IsEnabled reads slot
 * 0, so it is false until the flag is bound and has a value.
 */
#include "devices/fyrna/FyrnaFunction.h"

#include "mib/MibObject.h"

#include <array>

namespace ovd {
namespace {

using enum TFyrnaObjectKind;

// The rows must stand in the order of TObject, since Object(vcGain) finds its slot by position
// alone. A row too many does not compile, but a missing one leaves an empty row at the end, whose
// null name keeps its slot null.
const std::array<TFyrnaObjectRow, TFyrnaVoltageControl::vcCount> kVoltageControlObjects{{
    {.Name = "cavc-Active-Voltage-Control", .Kind = Editable},
    {.Name = "cavc-Sampling-Period", .Kind = Config},
    {.Name = "cavc-Dead-Band", .Kind = Config},
    {.Name = "cavc-Gain", .Kind = Config},
    {.Name = "cavc-Step-Size", .Kind = Config},
    {.Name = "cavc-Max-Voltage-Below-The-Bus", .Kind = Config},
    {.Name = "cavc-Control-Limit", .Kind = Config},
    {.Name = "rvc-Offset-Voltage", .Kind = RealTime2},
    {.Name = "rvc-Target-Voltage", .Kind = RealTime2},
    {.Name = "rvc-Setpoint-Voltage", .Kind = RealTime2},
    {.Name = "rvc-Rectifier-Base-Voltage", .Kind = RealTime2},
}};

const std::array<TFyrnaObjectRow, TFyrnaTemperatureCompensation::tcCount> kTemperatureCompensationObjects{{
    {.Name = "ctc-Temperature-Compensation", .Kind = Editable},
    {.Name = "ctc-Slope", .Kind = Editable},
    {.Name = "ctc-Reference-Temperature", .Kind = Editable},
    {.Name = "ctc-Low-Temperature-Cutoff", .Kind = Editable},
    {.Name = "ctc-High-Temperature-Cutoff", .Kind = Editable},
}};

const std::array<TFyrnaObjectRow, TFyrnaCurrentShare::csCount> kCurrentShareObjects{{
    {.Name = "ccs-Current-Share", .Kind = Editable},
    {.Name = "ccs-Dead-Band-Current", .Kind = Config},
    {.Name = "ccs-Max-Current-Step", .Kind = Config},
    {.Name = "ccs-Sample-Period", .Kind = Config},
}};

// The last row is bound only if the interface has the item, so users of VoltageReduction() must
// expect null.
const std::array<TFyrnaObjectRow, TFyrnaBatteryCurrentLimit::bclCount> kBatteryCurrentLimitObjects{{
    {.Name = "cbcl-Battery-Current-Limit", .Kind = Editable},
    {.Name = "cbcl-Threshold", .Kind = Editable},
    {.Name = "cbcl-Deadband", .Kind = Editable},
    {.Name = "cbcl-Coarse-Voltage-Step", .Kind = Editable},
    {.Name = "cbcl-Fine-Voltage-Step", .Kind = Editable},
    {.Name = "rbcl-Voltage-Reduction", .Kind = RealTime2, .OnlyWhenPresent = true},
}};

}  // namespace

bool FyrnaHolds(const TMibObject* obj, int value)
{
    // An unbound slot and an object without a value both give false, so false does not prove that
    // the object holds another value.
    return obj && obj->GetValueIsSet() && obj->GetIntegerValue() == value;
}

// Rows does not own the table, which must outlive the element. Sizing Objects here makes
// Object(row) valid for each table row even before binding.
TFyrnaFunction::TFyrnaFunction(IFyrnaDevice& device, std::span<const TFyrnaObjectRow> rows)
    : TFyrnaElement(device), Rows(rows), Objects(rows.size(), nullptr)
{
}

void TFyrnaFunction::MibSpecAvailable()
{
    // Slots match rows by position, and rows that cannot be bound stay null.
    BindObjects(Rows, Objects);
}

void TFyrnaFunction::DestroyMibObjects()
{
    // The device frees the objects and empties its poll lists itself.
    std::fill(Objects.begin(), Objects.end(), nullptr);
}

bool TFyrnaFunction::IsEnabled() const
{
    return FyrnaHolds(EnableObject(), kFyrnaEnabled);
}

TFyrnaVoltageControl::TFyrnaVoltageControl(IFyrnaDevice& device) : TFyrnaFunction(device, kVoltageControlObjects) {}

TFyrnaTemperatureCompensation::TFyrnaTemperatureCompensation(IFyrnaDevice& device)
    : TFyrnaFunction(device, kTemperatureCompensationObjects)
{
}

TFyrnaCurrentShare::TFyrnaCurrentShare(IFyrnaDevice& device) : TFyrnaFunction(device, kCurrentShareObjects) {}

TFyrnaBatteryCurrentLimit::TFyrnaBatteryCurrentLimit(IFyrnaDevice& device)
    : TFyrnaFunction(device, kBatteryCurrentLimitObjects)
{
}

}  // namespace ovd
