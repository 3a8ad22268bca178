#pragma once
// The rectifiers of a Fyrna controller: one element per rectifier position with its real-time
// values and its shutdown control, kept by the rectifiers element, which the device's poll events
// reach and which passes them on to every rectifier. A rectifier reads its values only while the
// controller reports it registered (fitted).

#include "devices/fyrna/FyrnaControlFunctions.h"

#include <array>
#include <memory>

namespace ovd {

class TFyrnaRectifiers;

// The shutdown control of one fitted rectifier: the rectifier shutdown control function on the
// rectifier's cell. Its start writes "rrectc-Shutdown", its stop "rrectc-Restart", the rectifier is
// shut down while "rrectc-Shutdown-Status" reads 1, and it is enabled by the rectifiers element's
// "crects-Rectifier-Shutdown".
class TFyrnaRectifierShutdown : public TFyrnaRectifierShutdownFunction {
public:
    // index: the rectifier's cell of the three tables.
    TFyrnaRectifierShutdown(IFyrnaDevice& device, const TFyrnaRectifiers& rectifiers, QList<int> index);

    // Binds the three cells; the enable flag stays the rectifiers element's.
    void MibSpecAvailable() override;
    // The state is read with real-time group 2 from now on.
    void RealTime1Available() override;
    void DestroyMibObjects() override;

private:
    const TFyrnaRectifiers& FRectifiers;
    QList<int> FIndex;
    bool FStateRegistered = false;
};

class TFyrnaRectifier : public TFyrnaElement {
public:
    enum TValue { rvOutputCurrent, rvOutputVoltage, rvAcVoltage, rvHeatsinkTemperature, rvAmbientTemperature, rvPowerLimit, rvCount };

    TFyrnaRectifier(IFyrnaDevice& device, const TFyrnaRectifiers& rectifiers, int number);
    ~TFyrnaRectifier() override;

    void RealTime1Available() override { RealTime1Changed(); }
    // Fitting and unfitting: values into or out of real-time group 2, the shutdown control made or
    // freed.
    void RealTime1Changed() override;
    void RealTime2Available() override { FValuesPending = false; }
    void RealTime2Changed() override { FValuesPending = false; }
    void DestroyMibObjects() override;
    void PollingDisabled() override;

    // Fitted, and its values read since it became fitted.
    virtual bool HasValues() const { return IsFitted() && !FValuesPending; }
    virtual bool IsMagazineFitted() const = 0;
    virtual bool IsFitted() const;

    int Number() const { return FNumber; }
    int Unit() const { return FUnit; }
    int Position() const { return FPosition; }
    const QString& Name() const { return FName; }
    // Null until bound, or when the interface lacks it.
    TMibObject* Value(TValue which) const { return FValues[which]; }
    TMibObject* RegistrationStatus() const { return FRegistrationStatus; }
    TMibObject* SerialNumber() const { return FSerialNumber; }
    // Null while the rectifier is not fitted.
    TFyrnaRectifierShutdown* ShutdownFunction() const { return FShutdown.get(); }

    bool IsShutdownStartPending() const;
    bool IsShutdownStopPending() const;
    bool IsShutDown() const;
    void Shutdown();
    void Restart();

protected:
    // The cell of every table this rectifier reads.
    virtual QList<int> Index() const = 0;
    virtual void FreeShutdownFunction();
    virtual void CreateShutdownFunction();
    // Its seven value and status objects (and the serial number where given) of the index.
    void BindRectifierObjects(bool withSerialNumber);
    // The registration status joins real-time group 1.
    void RegisterStatus();
    void SetPlace(int unit, int position, QString name);

    const TFyrnaRectifiers& FRectifiers;
    bool FObjectsBound = false;

private:
    void RegisterValues(bool registered);
    void ForgetObjects();

    int FNumber;
    int FUnit = 0;
    int FPosition = 0;
    QString FName;
    TMibObject* FRegistrationStatus = nullptr;
    TMibObject* FSerialNumber = nullptr;
    std::array<TMibObject*, rvCount> FValues{};
    bool FValuesRegistered = false;
    bool FValuesPending = false;
    bool FStatusRegistered = false;
    std::unique_ptr<TFyrnaRectifierShutdown> FShutdown;
};

class TFyrnaRectifiers : public TFyrnaElement {
public:
    using TFyrnaElement::TFyrnaElement;

    // Binds the shutdown enable and the current limit.
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime1Available() override;
    void RealTime2Available() override;
    void RealTime1Changed() override;
    void RealTime2Changed() override;
    void PollingDisabled() override;

    // 1-based; null outside 1..count.
    virtual TFyrnaRectifier* GetRectifier(int number) const = 0;
    virtual int GetRectifiersPerUnit() const = 0;
    virtual int GetMaxRectifiers() const = 0;
    virtual void FreeRectifiers() = 0;
    int GetCount() const { return FCount; }

    TMibObject* ShutdownEnable() const { return FShutdownEnable; }
    TMibObject* CurrentLimit() const { return FCurrentLimit; }

    // Over the rectifiers whose values count: the mean of a value (non-finite ones skipped), 0 with
    // none.
    float AverageValue(TFyrnaRectifier::TValue which) const;
    // The sum of a value over them, non-finite ones skipped.
    float TotalValue(TFyrnaRectifier::TValue which) const;
    // Counted rectifiers times "crect-Current-Limit".
    float TotalCurrentLimit() const;

protected:
    void ForEachRectifier(const std::function<void(TFyrnaRectifier&)>& call) const;

    int FCount = 0;

private:
    TMibObject* FShutdownEnable = nullptr;
    TMibObject* FCurrentLimit = nullptr;
};

// A polled numeric value as a real (integer items read as integers); NaN when unset.
float FyrnaNumericValue(const TMibObject* obj);
// The value taken to the nearest integer; 0 when unset.
int FyrnaRoundedValue(const TMibObject* obj);

}  // namespace ovd
