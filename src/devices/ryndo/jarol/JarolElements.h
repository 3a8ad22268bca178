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

class TJarolEventlog : public TRyndoLogElement {
public:
    explicit TJarolEventlog(TMiniRps& rps) : TRyndoLogElement(rps, QStringLiteral("JarolEventlog"), sfUpload) {}
};

class TJarolDatalog : public TRyndoLogElement {
public:
    explicit TJarolDatalog(TMiniRps& rps) : TRyndoLogElement(rps, QStringLiteral("TJarolDatalog"), sfLocal) {}
};

}  // namespace ovd
