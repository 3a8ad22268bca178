#pragma once
// A Pontal stand-in for a Belko member: it keeps the member's alarms in a device of its own, owns
// the member's editable channel objects and keeps their changes in a list of its own.

#include "alarms/RpsAlarmList.h"
#include "devices/framework/PontalChannels.h"
#include "devices/framework/TestModels.h"
#include "mib/PendingChangeOwners.h"
#include "polling/RpsPendingChangeList.h"

#include <memory>

namespace ovd::test {

class TBelkoPontalStandIn : public IPontal, public IEditableObjectOwner {
public:
    // id: the RPS id of the Pontal's own device.
    explicit TBelkoPontalStandIn(int id)
    {
        Device.RpsId = id;
        Device.Name = QStringLiteral("Pontal");
    }

    class TDevice : public TTestRps {
    public:
        ~TDevice() override { AlarmList.reset(); }
        TRpsAlarmList* GetRpsAlarmList() override { return AlarmList.get(); }
        std::unique_ptr<TRpsAlarmList> AlarmList = std::make_unique<TRpsAlarmList>();
    };

    IEditableObjectOwner* GetEditableOwner() override { return this; }
    void MemberRegistered(IPontalChannelSource&) override {}
    void MemberDestroyed(IPontalChannelSource&) override {}
    void ReleaseMemberChannels(IPontalChannelSource&) override {}
    void SyncMemberChannels(IPontalChannelSource&) override {}
    void LogMemberChannelValues(IPontalChannelSource&) override {}
    void NotifyValuesChanged() override {}
    TRps* GetPontalRps() override { return &Device; }
    TRpsPendingChangeList* GetPendingChangeList() override { return &List; }
    bool IsSendingPendingChanges() const override { return false; }

    TPontalAlarm* Alarm(int id, int member) const { return Device.AlarmList->FindPontalAlarm(id, member); }

    TDevice Device;
    TRpsPendingChangeList List;
};

}  // namespace ovd::test
