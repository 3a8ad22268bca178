#pragma once
// The Belko's smaller control processes: AC metering, active voltage control, temperature
// compensation, battery current limit and the low-volts disconnects (one per controller, two on
// the master). None of them is commanded from here.

#include "devices/belko/BelkoControlElement.h"

namespace ovd {


class TBelkoACMetering : public TBelkoControlElement {
public:
    using TBelkoControlElement::TBelkoControlElement;
    ~TBelkoACMetering() override { TBelkoACMetering::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override { return {&EnableObject}; }
    void DestroyMibObjects() override;
    void Config2Available() override { SetPolling(IsEnabled()); }
    void Config2Changed() override { SetPolling(IsEnabled()); }
    void RealTime2Changed() override;
    // Metering runs whenever it is enabled.
    bool IsActive() const override { return IsEnabled(); }
    void GetControlName(QString& name) const override;

    // NaN until the AC voltage has been read.
    float GetACVoltage() const;

    TMibObject* ACVoltage = nullptr;
    TMibObject* ACCurrent = nullptr;
    bool VoltageRegistered = false;
    bool CurrentRegistered = false;

private:
    void SetPolling(bool polled);
};

// Active while the voltage the controller drives differs from its target, as the pages show them.
class TBelkoActiveVoltageControl : public TBelkoSilentControlElement {
public:
    using TBelkoSilentControlElement::TBelkoSilentControlElement;
    ~TBelkoActiveVoltageControl() override { TBelkoActiveVoltageControl::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override { return {&EnableObject, &Gain, &ControlOffsetLimit}; }
    bool IsActive() const override;
    void GetControlName(QString& name) const override;

    TMibObject* Gain = nullptr;
    TMibObject* ControlOffsetLimit = nullptr;
};

// Active while the battery temperature is known and no battery test runs.
class TBelkoTemperatureCompensation : public TBelkoSilentControlElement {
public:
    using TBelkoSilentControlElement::TBelkoSilentControlElement;
    ~TBelkoTemperatureCompensation() override { TBelkoTemperatureCompensation::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override
    {
        return {&EnableObject, &Slope, &ReferenceTemperature, &LowTemperatureCutoff, &HighTemperatureCutoff};
    }
    bool IsActive() const override;
    void GetControlName(QString& name) const override;

    TMibObject* Slope = nullptr;
    TMibObject* ReferenceTemperature = nullptr;
    TMibObject* LowTemperatureCutoff = nullptr;
    TMibObject* HighTemperatureCutoff = nullptr;
};

class TBelkoBatteryCurrentLimit : public TBelkoPolledStateElement {
public:
    using TBelkoPolledStateElement::TBelkoPolledStateElement;
    ~TBelkoBatteryCurrentLimit() override { TBelkoBatteryCurrentLimit::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override
    {
        return {&EnableObject, &CurrentLimit, &Deadband, &TotalBatteryCapacity, &VoltageStep};
    }
    void LogControlState(bool force) override { (void)force; }
    void GetControlName(QString& name) const override;

    TMibObject* CurrentLimit = nullptr;
    TMibObject* Deadband = nullptr;
    TMibObject* TotalBatteryCapacity = nullptr;
    TMibObject* VoltageStep = nullptr;
};

// A controller's low-volts disconnect, owned by its controller monitor, which passes the events on.
// It is active while disconnected: while an alarm of the controller's table is active.
class TBelkoLowVoltsDisconnect : public TBelkoPolledStateElement {
public:
    ~TBelkoLowVoltsDisconnect() override { TBelkoLowVoltsDisconnect::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override
    {
        return {&EnableObject, &DisconnectVoltage, &ReconnectVoltage, &RecognitionTime};
    }
    void DestroyMibObjects() override;
    bool IsActive() const override { return IsEnabled() && IsDisconnected(); }
    void GetControlName(QString& name) const override;
    // False while the alarm's active cell holds no value.
    virtual bool IsDisconnected() const;

    TMibObject* DisconnectVoltage = nullptr;
    TMibObject* ReconnectVoltage = nullptr;
    TMibObject* RecognitionTime = nullptr;
    // Taken from the alarm table, not polled here (the alarm tables poll it).
    TMibObject* DisconnectedActive = nullptr;

protected:
    // Prefix "lvd", "lvd2", "lvds1"...; the alarm's number in its controller's table, whose active
    // cells are alarmColumn.
    TBelkoLowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn, const char* prefix, int alarm, const char* name);

private:
    const QString FAlarmColumn;
    const QLatin1String FPrefix;
    const int FAlarm;
    const char* const FName;
};

class TBelkoMasterLowVoltsDisconnect : public TBelkoLowVoltsDisconnect {
public:
    TBelkoMasterLowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn);
};

class TBelkoMasterLowVoltsDisconnect2 : public TBelkoLowVoltsDisconnect {
public:
    TBelkoMasterLowVoltsDisconnect2(TBelkoParts& rps, QString alarmColumn);
};

class TBelkoSlave1LowVoltsDisconnect : public TBelkoLowVoltsDisconnect {
public:
    TBelkoSlave1LowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn);
};

class TBelkoSlave2LowVoltsDisconnect : public TBelkoLowVoltsDisconnect {
public:
    TBelkoSlave2LowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn);
};

class TBelkoSlave3LowVoltsDisconnect : public TBelkoLowVoltsDisconnect {
public:
    TBelkoSlave3LowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn);
};

}  // namespace ovd
