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

class TKemba;

class TKembaEventlog : public TRyndoTypedEventlog {
public:
    explicit TKembaEventlog(TKemba& rps);

protected:
    TIndexNames IndexNames() const override;
    bool IsKemba() const override { return true; }
    TRyndoAlarmState* FindAlarmState(int type, int index) const override;
    IChannel* FindOutputChannel(int type, std::uint32_t info) const override;

    TKemba& Kemba;
};

class TKembaDatalog : public TRyndoDatalog {
public:
    explicit TKembaDatalog(TKemba& rps);

protected:
    TIndexNames IndexNames() const override;
    // The Ah-discharged column only where the interface has it.
    QStringList Columns() const override;
    TDataLogValues RecordValues(const TRyndoLogEntry& entry) const override;
    QStringList LocalValueNames() const override;
};

}  // namespace ovd
