#pragma once
// The Belko's control-process pages below "Control Processes": manual equalise, fast charge,
// periodic equalise, temperature compensation, battery current limit and active voltage control.
// Each is the shared control-process panel with the process's rows, filled from the device at
// every refresh; the three timed processes add the buttons that start or stop them.

#include "app/pages/ProcessForm.h"
#include "app/pages/ProcessPageKinds.h"
#include "app/pages/RPSFrm.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoFastChargeElement.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoFrm.h"

#include <QStringList>
#include <vector>

namespace ovd {

// What the process rules ask of a Belko.
bool MainsFailOf(const TBelko& belko);
bool AllRectifiersFailedOf(const TBelko& belko);

class TBelkoProcessForm : public TProcessForm<TBelkoForm> {
    Q_OBJECT
public:
    using TProcessForm::TProcessForm;

protected:
    // The date a process runs next, in the interval's state colour; "N/A" while it is disabled.
    void ShowNextActive(QLabel* text, bool enabled, const TMibObject* startTime, const TMibObject* interval);
    // "N/A" in the normal colour.
    void ShowNotAvailable(QLabel* text);
};

class TBelkoManualEqualiseForm : public TManualEqualiseFormOf<TBelkoProcessForm> {
    Q_OBJECT
public:
    TBelkoManualEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TBelkoFastChargeForm : public TFastChargeFormOf<TBelkoProcessForm> {
    Q_OBJECT
public:
    TBelkoFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TBelkoPeriodicEqualiseForm : public TBelkoProcessForm {
    Q_OBJECT
public:
    TBelkoPeriodicEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TOurComboBox* MECombo;
    QLineEdit* VoltageValue;
    QLineEdit* DurationValue;
    QLineEdit* IntervalValue;
    QLabel* FloatVoltageValue;
    QLabel* OffSetVoltageValue;
    QLabel* ElapsedTimeValue;
    QLabel* NextActiveTimeValue;
    QPushButton* StopButton;

protected:
    std::uint8_t State() const override;
    void ShowValues() override;
    void SetHelpContexts() override;
};

class TBelkoTempCompForm : public TTempCompFormOf<TBelkoProcessForm> {
    Q_OBJECT
public:
    TBelkoTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TBelkoBatteryCurrentLimitForm : public TBatteryCurrentLimitFormOf<TBelkoProcessForm> {
    Q_OBJECT
public:
    using TBatteryCurrentLimitFormOf::TBatteryCurrentLimitFormOf;
};

class TBelkoActiveVoltageControlForm : public TActiveVoltageControlFormOf<TBelkoProcessForm> {
    Q_OBJECT
public:
    using TActiveVoltageControlFormOf::TActiveVoltageControlFormOf;
};

// The page of a process node below "Control Processes", by its caption; none for another caption.
TPageFormClass BelkoProcessPageOf(const QString& caption);

}  // namespace ovd
