#pragma once
// The Kemba's identity element, its alarm element and its two logs, as far as they are built yet.

#include "devices/ryndo/kemba/KembaAlarmElement.h"
#include "devices/ryndo/common/RyndoLogElement.h"
#include "devices/ryndo/common/RyndoSystem.h"

namespace ovd {

class TKembaSystem : public TRyndoSystem {
public:
    using TRyndoSystem::TRyndoSystem;
    TRyndoSystemNames GetNames() const override;
};

class TKembaEventlog : public TRyndoLogElement {
public:
    explicit TKembaEventlog(TMiniRps& rps) : TRyndoLogElement(rps, QStringLiteral("TKembaEventlog"), sfUpload) {}
};

class TKembaDatalog : public TRyndoLogElement {
public:
    explicit TKembaDatalog(TMiniRps& rps)
        : TRyndoLogElement(rps, QStringLiteral("TKembaDatalog"), sfLocalThenUpload)
    {
    }
};

}  // namespace ovd
