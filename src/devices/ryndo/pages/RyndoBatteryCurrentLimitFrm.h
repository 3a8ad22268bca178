#pragma once
// The "Battery Current Limit" pages of the Gelvo, Hesta, Kemba and Jarol: the current limit and
// the engine-run limit with their states, the battery current and the operating voltage. The Kemba
// offers no engine-run enable; otherwise the models differ only in their help context.

#include "devices/ryndo/pages/RyndoSettingsFrm.h"

namespace ovd {

template <class TBase>
class TRyndoBatteryCurrentLimitFormOf : public TRyndoProcessFormOf<TBase> {
public:
    TRyndoBatteryCurrentLimitFormOf(QWidget* owner, TNode& node, QWidget* parentControl, int helpContext,
                                    bool hasEngineRunEnable);

    TOurComboBox* BCLCombo;
    QLineEdit* CurrentLimitValue;
    // Null where the model has no engine-run enable.
    TOurComboBox* EngineRunCombo = nullptr;
    QLineEdit* EngineRunLimitValue;
    QLabel* EngineRunStatusValue;
    QLabel* OffsetVoltageValue;
    QLabel* BatteryCurrentValue;
    QLabel* OperatingVoltageValue;
    // The current limit's caption, which names the units of the device's object.
    QLabel* CurrentLimitLabel;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    const int FHelpContext;
};

class TGelvoBatteryCurrentLimitForm : public TRyndoBatteryCurrentLimitFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoBatteryCurrentLimitForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoBatteryCurrentLimitFormOf(owner, node, parentControl, 8060, true)
    {
    }
};

class THestaBatteryCurrentLimitForm : public TRyndoBatteryCurrentLimitFormOf<THestaForm> {
    Q_OBJECT
public:
    THestaBatteryCurrentLimitForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoBatteryCurrentLimitFormOf(owner, node, parentControl, 10008060, true)
    {
    }
};

class TKembaBatteryCurrentLimitForm : public TRyndoBatteryCurrentLimitFormOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaBatteryCurrentLimitForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoBatteryCurrentLimitFormOf(owner, node, parentControl, 10008060, false)
    {
    }
};

class TJarolBatteryCurrentLimitForm : public TRyndoBatteryCurrentLimitFormOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolBatteryCurrentLimitForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoBatteryCurrentLimitFormOf(owner, node, parentControl, 8060, true)
    {
    }
};

}  // namespace ovd
