#pragma once
// The Caspe: a controller with its monitor and up to six rectifiers, a battery reported as trays or
// as a string, optional AC metering and digital inputs. Its alarms come from a table built from the
// device's interface file.

#include "db/DataLogWriterQI.h"
#include "devices/mini/MiniRps.h"

#include <memory>
#include <optional>

namespace ovd {

class TCaspeACMetering;
class TCaspeAlarmElement;
class TCaspeBatteries;
class TCaspeLoad;
class TCaspeMonitor;
class TCaspeSystem;
class TCaspeVoltages;

class TCaspe : public TMiniRps, public TMiniNextServices<TCaspe> {
public:
    TCaspe();
    ~TCaspe() override;

    void Initialise() override;
    bool GetDataLogKindFlag() const override { return true; }

    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override { return nullptr; }
    void LogRealTimeValues() override;

    // The data-log row of the current values; the device gives no capacity remaining.
    TDataLogValues GetDataLogValues() const;

    std::unique_ptr<TCaspeSystem> System;
    std::unique_ptr<TCaspeVoltages> Voltages;
    std::unique_ptr<TCaspeLoad> Load;
    std::unique_ptr<TCaspeBatteries> Batteries;
    std::unique_ptr<TCaspeMonitor> Monitor;
    std::unique_ptr<TCaspeACMetering> ACMetering;
    std::unique_ptr<TCaspeAlarmElement> AlarmElement;
};

}  // namespace ovd
