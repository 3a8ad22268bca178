#pragma once
// A configurable function of the Fyrna controller (voltage control, temperature compensation,
// current share, battery current limit, and every control process): an element that binds the
// function's objects from a table whose first row is the enable flag, and tells whether the
// function is enabled. The plain functions are here; the control processes derive from it.

#include "devices/fyrna/FyrnaElement.h"

#include <span>
#include <vector>

namespace ovd {

// The value of an enable flag that switches its function on.
constexpr int kFyrnaEnabled = 20;

// Whether the object has a value and it is that integer.
bool FyrnaHolds(const TMibObject* obj, int value);

class TFyrnaFunction : public TFyrnaElement {
public:
    // The rows stay the caller's (a static table); row 0 is the enable flag.
    TFyrnaFunction(IFyrnaDevice& device, std::span<const TFyrnaObjectRow> rows);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    // The enable flag has been polled and reads 20.
    virtual bool IsEnabled() const;

    // The object of that row of the table; null before binding or when the row is not bound.
    TMibObject* Object(int row) const { return Objects[static_cast<size_t>(row)]; }
    TMibObject* EnableObject() const { return Object(0); }

protected:
    std::span<const TFyrnaObjectRow> Rows;
    std::vector<TMibObject*> Objects;
};

class TFyrnaVoltageControl : public TFyrnaFunction {
public:
    enum TObject { vcEnable, vcSamplingPeriod, vcDeadBand, vcGain, vcStepSize, vcMaxVoltageBelowBus, vcControlLimit,
                   vcOffsetVoltage, vcTargetVoltage, vcSetpointVoltage, vcRectifierBaseVoltage, vcCount };
    explicit TFyrnaVoltageControl(IFyrnaDevice& device);
};

class TFyrnaTemperatureCompensation : public TFyrnaFunction {
public:
    enum TObject { tcEnable, tcSlope, tcReferenceTemperature, tcLowCutoff, tcHighCutoff, tcCount };
    explicit TFyrnaTemperatureCompensation(IFyrnaDevice& device);
};

class TFyrnaCurrentShare : public TFyrnaFunction {
public:
    enum TObject { csEnable, csDeadBandCurrent, csMaxCurrentStep, csSamplePeriod, csCount };
    explicit TFyrnaCurrentShare(IFyrnaDevice& device);
};

class TFyrnaBatteryCurrentLimit : public TFyrnaFunction {
public:
    enum TObject { bclEnable, bclThreshold, bclDeadband, bclCoarseVoltageStep, bclFineVoltageStep,
                   bclVoltageReduction, bclCount };
    explicit TFyrnaBatteryCurrentLimit(IFyrnaDevice& device);
    // Only older real-time interfaces lack it.
    TMibObject* VoltageReduction() const { return Object(bclVoltageReduction); }
};

}  // namespace ovd
