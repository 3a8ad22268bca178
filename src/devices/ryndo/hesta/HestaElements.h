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

// Bound only from interface version 17.
class THestaEventlog : public TRyndoTypedEventlog {
public:
    explicit THestaEventlog(THesta& rps);

protected:
    bool LogSupported() const override;
    TIndexNames IndexNames() const override;
    bool IsKemba() const override { return false; }
    TRyndoAlarmState* FindAlarmState(int type, int index) const override;
    // Relays for 19 and 20, external digital outputs for 21 and 22.
    IChannel* FindOutputChannel(int type, std::uint32_t info) const override;

    THesta& Hesta;
};

class THestaDatalog : public TRyndoDatalog {
public:
    explicit THestaDatalog(THesta& rps);

protected:
    bool LogSupported() const override;
    TIndexNames IndexNames() const override;
    QStringList Columns() const override;
    TDataLogValues RecordValues(const TRyndoLogEntry& entry) const override;
    QStringList LocalValueNames() const override;

    THesta& Hesta;
};

}  // namespace ovd
