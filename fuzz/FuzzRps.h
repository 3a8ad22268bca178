#pragma once
// A device of no model of its own, for fuzz targets whose readers create devices.

#include "devices/framework/Rps.h"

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

}  // namespace ovd::fuzz
