#pragma once
// The "Control Processes" pages of the Gelvo, Hesta, Kemba and Jarol: the battery voltage control
// as a block diagram, from the maximum, float and minimum voltages through the control processes to
// the operating, target, control and bus voltages. The float voltage is edited here; each process
// button shows its state and opens its page; active voltage control shows its state beside them.

#include "devices/ryndo/pages/RyndoFrm.h"

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovd {

class TLedSpeedButtonState;
class TOurSpeedButton;
struct TRyndoPageParts;

template <class TBase>
class TRyndoControlSummaryOf : public TBase {
public:
    TRyndoControlSummaryOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName,
                           int helpContext);
    ~TRyndoControlSummaryOf() override;

    void FixDegreeSigns() override;
    std::uint8_t AvcState() const { return FAvcState; }
    // In order: equalise, battery test, fast charge, temperature compensation, battery current limit.
    const TLedSpeedButtonState& Led(int index) const { return *FLeds[static_cast<size_t>(index)]; }
    // How often the active-voltage-control image was drawn.
    int AvcDrawCount() const { return FAvcDrawCount; }

    QWidget* ContentPanel;
    QLineEdit* FloatVoltageValue;
    QLabel* MaxVoltageValue;
    QLabel* MinVoltageValue;
    QLabel* BatteryTempValue;
    QLabel* BatteryTempLabel;
    QLabel* BatteryCurrentValue;
    QLabel* BusVoltageValue;
    QLabel* ControlVoltageValue;
    QLabel* TargetVoltageValue;
    QLabel* OperatingVoltageValue;
    TOurSpeedButton* EButton;
    TOurSpeedButton* BTButton;
    TOurSpeedButton* FCButton;
    TOurSpeedButton* TCButton;
    TOurSpeedButton* BCLButton;
    QLabel* AVCStateImage;
    QPushButton* GoToSystemSummary;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void BeginEdit() override;
    void StoreEdit() override;

private:
    TRyndoPageParts Parts() const;
    void DrawAvcState();

    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
    std::uint8_t FAvcState = 0;
    int FAvcDrawCount = 0;
    const int FHelpContext;
};

extern template class TRyndoControlSummaryOf<TGelvoForm>;
extern template class TRyndoControlSummaryOf<THestaForm>;
extern template class TRyndoControlSummaryOf<TKembaForm>;
extern template class TRyndoControlSummaryOf<TJarolForm>;

class TGelvoControlSummaryForm : public TRyndoControlSummaryOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class THestaControlSummaryForm : public TRyndoControlSummaryOf<THestaForm> {
    Q_OBJECT
public:
    THestaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TKembaControlSummaryForm : public TRyndoControlSummaryOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TJarolControlSummaryForm : public TRyndoControlSummaryOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
