#pragma once
// The Abrin's control-process pages below "Control Processes": manual equalise, fast charge,
// temperature compensation, battery current limit, active voltage control and LVD. Each is the
// shared control-process panel with the process's rows and the shared button rules; the Abrin's
// compensation counts while the process is enabled and its chart marks the reference point.

#include "app/pages/MiniLvdForm.h"
#include "app/pages/ProcessForm.h"
#include "app/pages/ProcessPageKinds.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/abrin/pages/AbrinFrm.h"

#include <QStringList>
#include <functional>
#include <vector>

class QValueAxis;

namespace ovd {

// What the process rules ask of an Abrin.
bool MainsFailOf(const TAbrin& abrin);
bool AllRectifiersFailedOf(const TAbrin& abrin);

class TAbrinProcessForm : public TProcessForm<TAbrinForm> {
    Q_OBJECT
public:
    using TProcessForm::TProcessForm;
};

class TAbrinManualEqualiseForm : public TManualEqualiseFormOf<TAbrinProcessForm> {
    Q_OBJECT
public:
    TAbrinManualEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TAbrinFastChargeForm : public TFastChargeFormOf<TAbrinProcessForm> {
    Q_OBJECT
public:
    TAbrinFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TAbrinTempCompForm : public TTempCompFormOf<TAbrinProcessForm> {
    Q_OBJECT
public:
    TAbrinTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TAbrinBatteryCurrentLimitForm : public TBatteryCurrentLimitFormOf<TAbrinProcessForm> {
    Q_OBJECT
public:
    using TBatteryCurrentLimitFormOf::TBatteryCurrentLimitFormOf;
};

class TAbrinActiveVoltageControlForm : public TActiveVoltageControlFormOf<TAbrinProcessForm> {
    Q_OBJECT
public:
    using TActiveVoltageControlFormOf::TActiveVoltageControlFormOf;
};

class TAbrinLowVoltsDisconnectForm : public TMiniLvdFormOf<TAbrinProcessForm> {
    Q_OBJECT
public:
    TAbrinLowVoltsDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl);

    QValueAxis* TimeAxis;
    QValueAxis* VoltageAxis;

protected:
    std::uint8_t State() const override;
    void ShowValues() override;
    void ShowUnknownExtras() override;

private:
    // The LVD's cycle over a time axis: float voltage, mains fail, disconnect, restore and reconnect.
    void DrawChart();
};

// The page of a process node below "Control Processes", by its caption; none for another caption.
TPageFormClass AbrinProcessPageOf(const QString& caption);

}  // namespace ovd
