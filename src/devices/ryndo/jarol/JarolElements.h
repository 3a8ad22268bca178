#pragma once
// The Jarol's identity element, its alarm element and its two logs, as far as they are built yet.

#include "devices/ryndo/jarol/JarolAlarmElement.h"
#include "devices/ryndo/common/RyndoLogElement.h"
#include "devices/ryndo/common/RyndoSystem.h"

namespace ovd {

// Also keeps the device's power-on time, which the control elements count their times from.
class TJarolSystem : public TRyndoSystem {
public:
    using TRyndoSystem::TRyndoSystem;
    TRyndoSystemNames GetNames() const override;
    TDateTime GetPowerOnTime() const { return PowerOnTime; }
};

class TJarol;

// Starts no earlier than the first record after the device's last restart.
class TJarolEventlog : public TRyndoEventlog {
public:
    explicit TJarolEventlog(TJarol& rps);
    void ProcessEntry(const TRyndoLogEntry& entry) override;

protected:
    TIndexNames IndexNames() const override;
    QStringList Columns() const override;
    std::int64_t FirstRecord() const override;

    TJarol& Jarol;
};

// Local rows only.
class TJarolDatalog : public TRyndoLogElement {
public:
    explicit TJarolDatalog(TJarol& rps);
    void LogLocalValues() override;
};

}  // namespace ovd
