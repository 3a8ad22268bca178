#pragma once
// The control processes the Gelvo, Hesta, Kemba and Jarol run of their own (battery test, fast
// charge, equalise, low-voltage disconnect, temperature compensation, battery current limit,
// active voltage control): each maps the device's state value to a code of the shared
// process-state table, and the battery test, fast charge and equalise write their changes to the
// event log and can be started or stopped through toggle objects. The models differ in item
// names, state values, their enable test and their kind of toggle; the model files supply those.

#include "devices/ryndo/common/RyndoBatteryTestCollector.h"
#include "devices/ryndo/common/RyndoControlLogger.h"
#include "devices/ryndo/common/RyndoElement.h"
#include "devices/ryndo/common/ToggleElement.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>

namespace ovd {

class TRyndoAlarmElement;

enum class TRyndoModel { Gelvo, Hesta, Kemba, Jarol };

// How an enable switch reads: the Gelvo's and the Jarol's 20 enabled (21 disabled), the Hesta's and
// the Kemba's 1 enabled (0 disabled).
inline constexpr int kGelvoEnabled = 20;
inline constexpr int kHestaEnabled = 1;
inline constexpr int kHestaDisabled = 0;

// Codes of the shared process-state table.
namespace ProcessState {
constexpr std::uint8_t Disabled = 1;
constexpr std::uint8_t Pending = 3;
constexpr std::uint8_t Suspended = 4;
constexpr std::uint8_t Starting = 5;
constexpr std::uint8_t Stopping = 6;
constexpr std::uint8_t Inactive = 7;
constexpr std::uint8_t Active = 8;
constexpr std::uint8_t Locked = 9;
constexpr std::uint8_t Failed = 10;
constexpr std::uint8_t LostControl = 18;
constexpr std::uint8_t Unknown = 19;
constexpr std::uint8_t Idle = 20;
constexpr std::uint8_t Manual = 21;
constexpr std::uint8_t Disconnected = 22;
constexpr std::uint8_t Connected = 23;
constexpr std::uint8_t DeadBand = 24;
constexpr std::uint8_t NoContactors = 25;
}  // namespace ProcessState

// A device value and the process state it stands for.
struct TRyndoStateCode {
    int Value;
    std::uint8_t State;
};
using TRyndoStateTable = std::span<const TRyndoStateCode>;

// The state of that value in the table; Unknown when the table does not list it.
std::uint8_t LookUpProcessState(TRyndoStateTable table, int value);
// The object's integer value, a pending edit's where one waits; the fallback while it has none.
int IntegerValueOr(const TMibObject* obj, int fallback);
// The PC's short date and long time of a date-time.
QString FormatLocalDateTime(TDateTime value);
// The object holds a value that is not the not-available code.
bool HasReading(const TMibObject* obj);
// "N/A", translated.
QString NotAvailableText();

// A process's time as its page shows it: "N/A", a duration or a local date and time (empty until
// the first real-time read). Kept as a value at each read and written out only when shown, so
// that a polled device no page shows formats no dates.
class TRyndoTimeText {
public:
    TRyndoTimeText() = default;
    static TRyndoTimeText NotAvailable() { return {TKind::NotAvailable, 0}; }
    static TRyndoTimeText Duration(std::uint32_t seconds) { return {TKind::Duration, static_cast<double>(seconds)}; }
    static TRyndoTimeText LocalDateTime(TDateTime value) { return {TKind::LocalDateTime, value}; }
    // As NotAvailableText, FormatDuration or FormatLocalDateTime give it.
    QString Text() const;

private:
    enum class TKind : std::uint8_t { Empty, NotAvailable, Duration, LocalDateTime };
    TRyndoTimeText(TKind kind, double value) : FKind(kind), FValue(value) {}

    TKind FKind = TKind::Empty;
    double FValue = 0;
};

// The time of the last real-time read (the power-on time plus the seconds-on count) plus the
// count-down; not available without a count-down or seconds-on count.
TRyndoTimeText CountDownText(TDateTime powerOnTime, const TMibObject* secondsOn, const TMibObject* countDown);

class TRyndoControlElement : public TRyndoElement {
public:
    TRyndoControlElement(TMiniRps& rps, TRyndoModel model, TRyndoStateTable states);
    ~TRyndoControlElement() override;

    // Gelvo and Jarol: the polled enable value is 20; Hesta and Kemba: the enable value, pending
    // edit included, is 1.
    virtual bool IsEnabled() const;
    // The state value's code is the table's Active one.
    virtual bool IsActive() const;
    virtual QString GetCaption() const = 0;
    // The state value's code in the model's table.
    virtual std::uint8_t GetProcessState() const;

    // With logging, the state at registration is written or only remembered, as [DataLog] "Log
    // Control Processes on Registration" says.
    void RpsRegistered() override;
    void PollComplete() override { LogState(); }
    void LogState();
    // Made at first use with the device's id and the element's caption.
    TGelvoControlLogger& GetLogger();

    const TRyndoModel Model;
    // Only the battery test, fast charge and equalise log, once they have bound.
    bool Logging = false;
    TMibObject* EnableObject = nullptr;
    TMibObject* StateObject = nullptr;

protected:
    // The state object's value; -1 while it has none.
    int StateValue() const;
    // The model's toggle over that object, with its texts translated.
    std::unique_ptr<TToggleElement> MakeToggle(TMibObject* toggleObject, const char* actionText,
                                               const char* progressText);
    static bool IsBusy(const std::unique_ptr<TToggleElement>& toggle) { return toggle && toggle->IsBusy(); }
    // Not while the toggle's command runs.
    static void Execute(const std::unique_ptr<TToggleElement>& toggle);
    // Binds the editable, configuration or real-time group 2 object; an empty name binds nothing.
    void Editable(TMibObject*& field, const QString& name);
    void Config(TMibObject*& field, const QString& name);
    void RealTime2(TMibObject*& field, const QString& name);

    const TRyndoStateTable States;

private:
    std::unique_ptr<TGelvoControlLogger> FLogger;
};

// The items a model binds; an empty name leaves its field null, and a model's table leaves out the
// names it lacks (the {} says that is meant).
struct TRyndoBatteryTestItems {
    QString Enable{}, Duration{}, TerminationVoltage{}, Interval{};
    QString FirstDateTime{}, ExternalInputEnable{};
    QString State{}, StartAllowed{}, LockoutRemaining{}, OffsetVoltage{}, RemainingTime{}, NextStartTime{}, StartTime{},
        ElapsedTime{}, CountDown{};
    QString StartToggle{}, StopToggle{}, ResetFailToggle{};
};

class TRyndoBatteryTest : public TRyndoControlElement {
public:
    using TRyndoControlElement::TRyndoControlElement;
    ~TRyndoBatteryTest() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void PollingDisabled() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;
    QString GetCaption() const override;
    // Stopping while a stop is under way, else Starting while a start is, else the device's state.
    std::uint8_t GetProcessState() const override;

    virtual TRyndoBatteryTestItems GetItems() const = 0;
    void Start() { Execute(StartToggle); }
    void Stop() { Execute(StopToggle); }
    // Not while a reset is under way.
    void ResetFailAlarm();
    bool IsResetBusy() const { return IsBusy(ResetFailToggle); }
    // The collector looks for a running test now, when the device is online.
    void CheckResultsCollector();

    TMibObject* Duration = nullptr;
    TMibObject* TerminationVoltage = nullptr;
    TMibObject* Interval = nullptr;
    TMibObject* FirstDateTime = nullptr;
    TMibObject* ExternalInputEnable = nullptr;
    TMibObject* StartAllowed = nullptr;
    TMibObject* LockoutRemaining = nullptr;
    TMibObject* OffsetVoltage = nullptr;
    TMibObject* RemainingTime = nullptr;
    TMibObject* NextStartTime = nullptr;
    TMibObject* StartTime = nullptr;
    TMibObject* ElapsedTime = nullptr;
    TMibObject* CountDown = nullptr;
    // The toggle objects the toggles write.
    TMibObject* StartObject = nullptr;
    TMibObject* StopObject = nullptr;
    TMibObject* ResetFailObject = nullptr;
    std::unique_ptr<TToggleElement> StartToggle;
    std::unique_ptr<TToggleElement> StopToggle;
    std::unique_ptr<TToggleElement> ResetFailToggle;
    std::unique_ptr<TRyndoBatteryTestResultsCollector> Collector;
    TRyndoTimeText ElapsedText;
    TRyndoTimeText NextStartText;

protected:
    // The Gelvo and Jarol work out their time texts after each real-time group 2 read.
    virtual void UpdateTexts() {}
};

// The rectifier-comms-lost reset and the battery-test fail reset (either may be null), in that
// order or, batteryTestFirst, the other; each only when it is not running already.
void ClearRyndoLatchedAlarms(TRyndoAlarmElement* alarms, TRyndoBatteryTest* batteryTest, bool batteryTestFirst);

struct TRyndoFastChargeItems {
    QString Enable{}, Voltage{}, MaxDuration{}, AhThreshold{}, VoltsThreshold{}, RechargePercentage{};
    QString State{}, OffsetVoltage{}, AhDischarged{}, StartTime{}, ElapsedTime{}, MaxTimeRemaining{};
    QString StopToggle{};
};

// The device starts a fast charge by itself; the supervisor can only stop it.
class TRyndoFastCharge : public TRyndoControlElement {
public:
    using TRyndoControlElement::TRyndoControlElement;
    ~TRyndoFastCharge() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void PollingDisabled() override { ForwardPollingDisabled({StopToggle.get()}); }
    void RealTime2Available() override { UpdateTexts(); }
    void RealTime2Changed() override { UpdateTexts(); }
    QString GetCaption() const override;
    std::uint8_t GetProcessState() const override;

    virtual TRyndoFastChargeItems GetItems() const = 0;
    void Stop() { Execute(StopToggle); }

    TMibObject* Voltage = nullptr;
    TMibObject* MaxDuration = nullptr;
    TMibObject* AhThreshold = nullptr;
    TMibObject* VoltsThreshold = nullptr;
    TMibObject* RechargePercentage = nullptr;
    TMibObject* OffsetVoltage = nullptr;
    TMibObject* AhDischarged = nullptr;
    TMibObject* StartTime = nullptr;
    TMibObject* ElapsedTime = nullptr;
    TMibObject* MaxTimeRemaining = nullptr;
    TMibObject* StopObject = nullptr;
    std::unique_ptr<TToggleElement> StopToggle;
    TRyndoTimeText ElapsedText;

protected:
    virtual void UpdateTexts() {}
};

struct TRyndoEqualiseItems {
    QString Enable{}, Voltage{}, Duration{}, Interval{}, FirstDateTime{};
    QString ExternalInput{};
    QString State{}, StartAllowed{}, OffsetVoltage{}, RemainingTime{}, NextStartTime{}, StartTime{}, ElapsedTime{},
        CountDown{};
    QString StartToggle{}, StopToggle{};
};

class TRyndoEqualise : public TRyndoControlElement {
public:
    using TRyndoControlElement::TRyndoControlElement;
    ~TRyndoEqualise() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void PollingDisabled() override { ForwardPollingDisabled({StartToggle.get(), StopToggle.get()}); }
    void RealTime2Available() override { UpdateTexts(); }
    void RealTime2Changed() override { UpdateTexts(); }
    QString GetCaption() const override;
    std::uint8_t GetProcessState() const override;

    virtual TRyndoEqualiseItems GetItems() const = 0;
    void Start() { Execute(StartToggle); }
    void Stop() { Execute(StopToggle); }

    TMibObject* Voltage = nullptr;
    TMibObject* Duration = nullptr;
    TMibObject* Interval = nullptr;
    TMibObject* FirstDateTime = nullptr;
    TMibObject* ExternalInput = nullptr;
    TMibObject* StartAllowed = nullptr;
    TMibObject* OffsetVoltage = nullptr;
    TMibObject* RemainingTime = nullptr;
    TMibObject* NextStartTime = nullptr;
    TMibObject* StartTime = nullptr;
    TMibObject* ElapsedTime = nullptr;
    TMibObject* CountDown = nullptr;
    TMibObject* StartObject = nullptr;
    TMibObject* StopObject = nullptr;
    std::unique_ptr<TToggleElement> StartToggle;
    std::unique_ptr<TToggleElement> StopToggle;
    TRyndoTimeText ElapsedText;
    TRyndoTimeText NextStartText;

protected:
    virtual void UpdateTexts() {}
};

struct TRyndoLvdItems {
    QString Enable{}, DisconnectVoltage{}, ReconnectVoltage{}, RecognitionPeriod{};
    QString TimerEnable{};
    // The Jarol's LVD1 timer enable is editable; every other one is configuration only.
    bool TimerEnableEditable = false;
    QString TimerDelay{}, SlaveModeEnable{};
    QString State{}, Inhibited{};
};

// The states of the LVD values; the device's value counts only while the LVD is enabled.
class TRyndoLvd : public TRyndoControlElement {
public:
    TRyndoLvd(TMiniRps& rps, TRyndoModel model, TRyndoStateTable states, int number);

    void MibSpecAvailable() override;
    QString GetCaption() const override;
    // Disabled while not enabled, whatever the device reports.
    std::uint8_t GetProcessState() const override;
    // Connected or disconnected.
    bool IsActive() const override;

    virtual TRyndoLvdItems GetItems() const = 0;

    const int Number;
    TMibObject* DisconnectVoltage = nullptr;
    TMibObject* ReconnectVoltage = nullptr;
    TMibObject* RecognitionPeriod = nullptr;
    TMibObject* TimerEnable = nullptr;
    TMibObject* TimerDelay = nullptr;
    TMibObject* SlaveModeEnable = nullptr;
    TMibObject* Inhibited = nullptr;
};

struct TRyndoTCItems {
    QString Enable{}, Slope{}, ReferenceTemperature{}, State{}, OffsetVoltage{};
};

class TRyndoTC : public TRyndoControlElement {
public:
    using TRyndoControlElement::TRyndoControlElement;
    void MibSpecAvailable() override;
    QString GetCaption() const override;
    virtual TRyndoTCItems GetItems() const = 0;

    TMibObject* Slope = nullptr;
    TMibObject* ReferenceTemperature = nullptr;
    TMibObject* OffsetVoltage = nullptr;
};

struct TRyndoBCLItems {
    QString Enable{}, CurrentLimit{}, EngineRunEnable{}, EngineRunLimit{}, State{}, EngineRunState{}, OffsetVoltage{};
};

class TRyndoBCL : public TRyndoControlElement {
public:
    using TRyndoControlElement::TRyndoControlElement;
    void MibSpecAvailable() override;
    QString GetCaption() const override;
    virtual TRyndoBCLItems GetItems() const = 0;

    TMibObject* CurrentLimit = nullptr;
    TMibObject* EngineRunEnable = nullptr;
    TMibObject* EngineRunLimit = nullptr;
    TMibObject* EngineRunState = nullptr;
    TMibObject* OffsetVoltage = nullptr;
};

struct TRyndoAVCItems {
    QString Enable{}, State{}, OffsetVoltage{};
};

class TRyndoAVC : public TRyndoControlElement {
public:
    using TRyndoControlElement::TRyndoControlElement;
    void MibSpecAvailable() override;
    QString GetCaption() const override;
    virtual TRyndoAVCItems GetItems() const = 0;

    TMibObject* OffsetVoltage = nullptr;
};

}  // namespace ovd
