#pragma once
// The Hesta's identity element, its alarm element and its two logs, as far as they are built yet.

#include "devices/ryndo/hesta/HestaAlarmElement.h"
#include "devices/ryndo/common/RyndoLogElement.h"
#include "devices/ryndo/common/RyndoSystem.h"

namespace ovd {

class THesta;

class THestaSystem : public TRyndoSystem {
public:
    explicit THestaSystem(THesta& rps);
    // A severity-graded interface names its serial number and software version differently.
    TRyndoSystemNames GetNames() const override;

    THesta& Hesta;
};

class THestaEventlog : public TRyndoLogElement {
public:
    explicit THestaEventlog(TMiniRps& rps) : TRyndoLogElement(rps, QStringLiteral("THestaEventlog"), sfUpload) {}
};

class THestaDatalog : public TRyndoLogElement {
public:
    explicit THestaDatalog(TMiniRps& rps)
        : TRyndoLogElement(rps, QStringLiteral("THestaDatalog"), sfLocalThenUpload)
    {
    }
};

}  // namespace ovd
