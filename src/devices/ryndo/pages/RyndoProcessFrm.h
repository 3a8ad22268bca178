#pragma once
// The equalise, fast-charge and battery-test pages of the Gelvo, Hesta, Kemba and Jarol: one design
// per process over the model's base page (which supplies the device and the action pre-check), the
// models' differences in a table. Each page configures its process through the shared
// control-process panel, shows the process's state and timing, and runs its commands after the
// command flow's confirmation; the battery-test page also charts the running test's samples.

#include "app/pages/FastChargeRows.h"
#include "app/pages/ProcessPage.h"
#include "devices/ryndo/pages/RyndoFrm.h"
#include "devices/ryndo/pages/RyndoPageParts.h"
#include "devices/ryndo/pages/RyndoProcessChecks.h"

namespace ovd {

class TTestChart;

// What the models' process pages differ in.
struct TRyndoProcessPageModel {
    TRyndoModel Model;
    int EqualiseHelp;
    int FastChargeHelp;
    int BatteryTestHelp;
    // The Gelvo shows its elements' elapsed-time and next-active texts; the others a remaining time
    // and a next start time.
    bool ShowsElapsedTime;
    // Next start from the element's text rather than from an object.
    bool NextStartFromElement;
    bool HasFirstDateTime;
    bool HasExternalInput;
    const char* DischargedCaption;
};
const TRyndoProcessPageModel& RyndoProcessPageModel(TRyndoModel model);

// The texts the pages share: an object's display text, and a count of seconds or "N/A" when the
// object holds its not-available code ("N/A" also without the object).
QString RyndoDurationText(const TMibObject* obj);

template <class TBase>
class TRyndoProcessPage : public TProcessPageOf<TBase, TRyndoPageDevice<TBase>> {
public:
    bool HasEditedConfigItems() const override { return this->FPanel.Edits.AnyEdited(); }
    const TRyndoProcessPageModel& PageModel() const;

    QLabel* StatusText;

protected:
    TRyndoProcessPage(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName);

    TRyndoPageDevice<TBase>& PageDevice() const override { return this->Device(); }
    // The check's input: the base page's refusal of the action (translated from its lower-case
    // text), the state, and the start-allowed object's value and hint by model.
    TRyndoCheckInput CheckInput(const char* action, std::uint8_t state, const TMibObject* startAllowed) const;
    // A captioned value text; its caption's object name is captionName when given.
    QLabel* AddValue(const char* caption, const char* name, const char* captionName = nullptr);
    // Runs the command after the confirmation when the check still allows it, then shows its state.
    void RunCommand(const char* confirmation, const std::function<TCommandCheck()>& check,
                    const std::function<void()>& command);
};

template <class TBase>
class TRyndoEqualisePage : public TRyndoProcessPage<TBase>, public TEqualiseControls {
public:
    TRyndoEqualisePage(QWidget* owner, TNode& node, QWidget* parentControl);

    TCommandCheck CanStart() const;
    TCommandCheck CanStop() const;

    TOurComboBox* ECombo;
    QLineEdit* IntervalValue;
    // Null on the models without them.
    QLineEdit* FirstDateTimeValue = nullptr;
    QLabel* ExternalInputValue = nullptr;
    // ElapsedTimeValue and NextActiveTimeValue on the Gelvo, else RemainingTimeValue and
    // NextStartTimeValue.
    QLabel* TimingValue;
    QLabel* NextStartValue;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    TRyndoEqualise* Element() const;
};

template <class TBase>
class TRyndoFastChargePage : public TRyndoProcessPage<TBase>, public TFastChargeRows {
public:
    TRyndoFastChargePage(QWidget* owner, TNode& node, QWidget* parentControl);

    TCommandCheck CanStop() const;

    // The elapsed time's caption, which some models turn into the maximum time remaining.
    QLabel* elapsedTimeLabel;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    TRyndoFastCharge* Element() const;
};

template <class TBase>
class TRyndoBatteryTestPage : public TRyndoProcessPage<TBase> {
public:
    TRyndoBatteryTestPage(QWidget* owner, TNode& node, QWidget* parentControl);

    TCommandCheck CanStart() const;
    TCommandCheck CanStop() const;
    TCommandCheck CanReset() const;
    void RpsMessage(TMessage& message) override;

    TOurComboBox* BTCombo;
    QLineEdit* TerminationVoltageValue;
    QLineEdit* DurationValue;
    QLineEdit* IntervalValue;
    // ElapsedTimeValue and NextActiveTimeValue on the Gelvo, else RemainingTimeValue and
    // NextStartTimeValue; LockoutRemaining on the Gelvo, else LockoutRemainingValue.
    QLabel* TimingValue;
    QLabel* NextStartValue;
    QLabel* LockoutValue;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QPushButton* ResetButton;
    TTestChart* Chart;

protected:
    void SetHelpContexts() override;
    void FixDegreeSigns() override;
    void UpdateDisplay() override;

private:
    TRyndoBatteryTest* Element() const;
    // Adds the samples the chart lacks, or starts over when the collector holds fewer.
    void UpdateChart();
};

// The pages by model.
class TGelvoEqualiseForm : public TRyndoEqualisePage<TGelvoForm> {
public:
    using TRyndoEqualisePage::TRyndoEqualisePage;
};
class THestaEqualiseForm : public TRyndoEqualisePage<THestaForm> {
public:
    using TRyndoEqualisePage::TRyndoEqualisePage;
};
class TKembaEqualiseForm : public TRyndoEqualisePage<TKembaForm> {
public:
    using TRyndoEqualisePage::TRyndoEqualisePage;
};
class TJarolEqualiseForm : public TRyndoEqualisePage<TJarolForm> {
public:
    using TRyndoEqualisePage::TRyndoEqualisePage;
};
class TGelvoFastChargeForm : public TRyndoFastChargePage<TGelvoForm> {
public:
    using TRyndoFastChargePage::TRyndoFastChargePage;
};
class THestaFastChargeForm : public TRyndoFastChargePage<THestaForm> {
public:
    using TRyndoFastChargePage::TRyndoFastChargePage;
};
class TKembaFastChargeForm : public TRyndoFastChargePage<TKembaForm> {
public:
    using TRyndoFastChargePage::TRyndoFastChargePage;
};
class TJarolFastChargeForm : public TRyndoFastChargePage<TJarolForm> {
public:
    using TRyndoFastChargePage::TRyndoFastChargePage;
};
class TGelvoBatteryTestForm : public TRyndoBatteryTestPage<TGelvoForm> {
public:
    using TRyndoBatteryTestPage::TRyndoBatteryTestPage;
};
class THestaBatteryTestForm : public TRyndoBatteryTestPage<THestaForm> {
public:
    using TRyndoBatteryTestPage::TRyndoBatteryTestPage;
};
class TKembaBatteryTestForm : public TRyndoBatteryTestPage<TKembaForm> {
public:
    using TRyndoBatteryTestPage::TRyndoBatteryTestPage;
};
class TJarolBatteryTestForm : public TRyndoBatteryTestPage<TJarolForm> {
public:
    using TRyndoBatteryTestPage::TRyndoBatteryTestPage;
};

}  // namespace ovd
