#pragma once
// Periodic equalise, which the device starts on its interval; the operator may stop it. Its state
// and start time are polled together while it is enabled.

#include "devices/belko/BelkoControlElement.h"

namespace ovd {

class TBelkoPeriodicEqualise : public TBelkoStoppableProcess {
public:
    explicit TBelkoPeriodicEqualise(TBelkoParts& rps);
    ~TBelkoPeriodicEqualise() override { TBelkoPeriodicEqualise::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override { return {&EnableObject, &Voltage, &Duration, &Interval}; }
    void RealTime1Available() override { RealTime1Changed(); }
    void GetControlName(QString& name) const override;

    void Stop();

    TMibObject* Voltage = nullptr;
    TMibObject* Duration = nullptr;
    TMibObject* Interval = nullptr;

protected:
    void SetPolling(bool polled) override;
};

}  // namespace ovd
