#pragma once
// The Mini test model with an alarm element, for the end-to-end suites that poll it against the
// device simulator: a load current from kLoadAlarmLevel on is a Critical system alarm of the
// device's own list, and the device's tree node follows the list's alarm state.

#include "devices/framework/TestNodes.h"
#include "devices/mini/MiniEndToEndWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "devices/framework/AlarmServices.h"
#include "devices/mini/MiniAlarmElement.h"

namespace ovd::test {

// The test model's alarm item: a load current from this value on is an alarm, Critical unless the
// element's Severity says otherwise.
inline constexpr int kLoadAlarmLevel = 100;
inline constexpr int kLoadAlarmId = 1;

// A model's alarm element reduced to one alarm: the base decides how the session goes on, then the
// alarm item is reconciled with the device's alarm list in one batch.
class TTestAlarmElement : public TMiniAlarmElement {
public:
    TTestAlarmElement(TMiniRps& rps, TMibObject*& item) : TMiniAlarmElement(rps), Item(item) {}
    bool HasMonitorAlarms() override
    {
        return Item && Item->GetValueIsSet() && Item->GetIntegerValue() >= kLoadAlarmLevel;
    }
    bool HasSystemAlarms() override { return OwnAlarms->HasActiveAlarms(); }
    void AlarmStateAvailable() override
    {
        TMiniAlarmElement::AlarmStateAvailable();
        if (!Item || !Item->GetValueIsSet())
            return;
        const bool active = HasMonitorAlarms();
        TAlarmUpdateBatch batch;
        TSystemAlarm* alarm = OwnAlarms->FindSystemAlarm(kLoadAlarmId);
        if (active && !(alarm && alarm->IsActive())) {
            std::unique_ptr<TSystemAlarm> created;
            if (!alarm) {
                created = std::make_unique<TSystemAlarm>(Rps, kLoadAlarmId);
                created->SetSeverity(Severity);
                created->SetDescription(QStringLiteral("Load High"));
                alarm = created.get();
            }
            alarm->SetActivationTime(NowDateTime());
            alarm->Activate(true, -1, true);
            created.release();
        } else if (!active && alarm && alarm->IsActive()) {
            alarm->SetDeactivationTime(NowDateTime());
            alarm->Deactivate(true, -1);
        }
    }

    TMibObject*& Item;
    TAlarmSeverity Severity = asCritical;
};

class TAlarmedMini : public TTestMini {
public:
    explicit TAlarmedMini(const TPollingServices& services) : TTestMini(services) {}
    ~TAlarmedMini() override
    {
        if (AlarmElement) {
            RemoveElement(AlarmElement.get());
            AlarmElement.reset();
        }
    }
    void Initialise() override
    {
        TTestMini::Initialise();
        AlarmElement = std::make_unique<TTestAlarmElement>(*this, Element().AlarmState);
        AddElement(AlarmElement.get());
    }
    TRpsAlarmList* GetRpsAlarmList() override { return AlarmElement ? AlarmElement->OwnAlarms.get() : nullptr; }
    void CommsFailed(const QString& reason) override { AlarmElement->CommsFailed(reason); }
    void CommsRestored() override { AlarmElement->CommsRestored(); }

    std::unique_ptr<TTestAlarmElement> AlarmElement;
};

// A device's tree node as the models make it: its alarm state is its device's.
class TAlarmStateNode : public TTestDeviceNode, public IRpsObserver {
public:
    explicit TAlarmStateNode(TRps& rps) : TTestDeviceNode(QStringLiteral("Mini"), rps) { rps.AddObserver(this); }
    ~TAlarmStateNode() override { Rps->RemoveObserver(this); }
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_RPS_ALARMS_CHANGED)
            UpdateAlarmState();
    }
    void UpdateAlarmState() override
    {
        ++Updates;
        TRpsAlarmList* list = Rps->GetRpsAlarmList();
        AlarmState = list ? list->GetAlarmState() : 0;
    }
    int Updates = 0;
};

}  // namespace ovd::test
