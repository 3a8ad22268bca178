#pragma once
// A device of no model of its own, for fuzz targets whose readers create devices; and one with an
// alarm list of its own, of which the alarm storms of the benchmarks and tests are made.

#include "alarms/RpsAlarmList.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsIdentity.h"

#include <memory>

namespace ovd::fuzz {

class TFuzzRps : public TRps {
public:
    TRpsAlarmList* GetRpsAlarmList() override { return nullptr; }
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    double GetAlarmDataAge() override { return -1; }
    double GetRealTimeDataAge() override { return -1; }
    void ApplyIdentity(const TRpsIdentity&) override {}
    void CommsFailed(const QString&) override {}
    void CommsRestored() override {}
    void SendPendingChanges() override {}
    bool IsSendingPendingChanges() const override { return false; }
};

// Named "RPS-" and its id in six digits, at "\\Storm".
class TAlarmedFuzzRps : public TFuzzRps {
public:
    explicit TAlarmedFuzzRps(int id)
    {
        RpsId = id;
        Name = QStringLiteral("RPS-%1").arg(id, 6, 10, QLatin1Char('0'));
        Location = QStringLiteral("\\Storm");
        Identity = CreateRpsIdentity(TMonitorType::Morra);
    }
    // The alarms leave the global list while the device is still whole.
    ~TAlarmedFuzzRps() override { Alarms.reset(); }
    TRpsAlarmList* GetRpsAlarmList() override { return Alarms.get(); }

    std::unique_ptr<TRpsAlarmList> Alarms = std::make_unique<TRpsAlarmList>();
};

}  // namespace ovd::fuzz
