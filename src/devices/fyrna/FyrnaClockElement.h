#pragma once
// The controller's clock: read with every real-time group 1 poll and, when clock updates are
// enabled, set from the computer's clock once it drifts beyond the configured accuracy. Each
// correction is logged as a configuration change.

#include "core/DateTime.h"
#include "devices/framework/OvdCommand.h"
#include "devices/fyrna/FyrnaElement.h"

#include <memory>

namespace ovd {

struct TFyrnaClockWrites {
    bool Date = false;
    bool Time = false;
};

// What a clock out of accuracy needs written. difference: computer minus device, in days;
// dayDifference: whole calendar days between them; accuracy in days. The date only on another
// calendar day; the time unless the clocks are a whole number of days apart within the accuracy.
TFyrnaClockWrites FyrnaClockWrites(double difference, int dayDifference, double accuracy);

class TFyrnaClockElement : public TFyrnaElement {
public:
    using TFyrnaElement::TFyrnaElement;
    ~TFyrnaClockElement() override;

    void MibSpecAvailable() override;
    void RealTime1Available() override { RealTime1Changed(); }
    void RealTime1Changed() override;
    void PollingDisabled() override { ResetCommandState(); }
    void ResetCommandState() override;
    void DestroyMibObjects() override;
    void RpsRegistered() override {}

    bool IsPending() const { return Pending; }
    // Days, computer minus device, as last checked.
    double GetDifference() const { return Difference; }

private:
    // The clock is within the accuracy.
    bool CheckClock();
    void CheckAndSet();

    bool Bound = false;
    double Difference = 0;
    int DayDifference = 0;
    TCommandHandle ClockHandle = 0;
    bool Pending = false;
    bool Started = false;
    std::unique_ptr<TMibObject> DateWriter;
    std::unique_ptr<TMibObject> TimeWriter;
    TMibObject* DateObject = nullptr;
    TMibObject* TimeObject = nullptr;
    TLifeToken FLife;
};

}  // namespace ovd
