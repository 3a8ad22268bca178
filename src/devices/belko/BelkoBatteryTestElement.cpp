/*
 * Runs a device's battery test from the program: it queues the start, stop and reset commands and
 * collects samples while the test runs. Reevaluate compares the device's reported state with
 * Sampled and starts the repeated reads or asks for a last one. Each answer reaches
 * SampleReceived, which stores a result, tells the observers and stops sampling once the state
 * read with it is no longer running. The results of a finished test stay until the first sample of
 * the next one.
 */
#include "devices/belko/BelkoBatteryTestElement.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "devices/belko/BelkoParts.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibObject.h"
#include "platform/Messages.h"

namespace ovd {
namespace {

constexpr int kMsPerSecond = 1000;

}  // namespace

TBelkoBatteryTest::~TBelkoBatteryTest()
{
    // The request must not answer into objects released below.
    StopSampling();
    TBelkoBatteryTest::DestroyMibObjects();
}

void TBelkoBatteryTest::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cbt-Battery-Test"));
    TerminationVoltage = CreateEditableObject(QStringLiteral("cbt-Termination-Voltage"));
    Duration = CreateEditableObject(QStringLiteral("cbt-Duration"));
    Interval = CreateEditableObject(QStringLiteral("cbt-Interval"));
    LockoutPeriod = CreateEditableObject(QStringLiteral("cbt-Lockout-Period"));
    StateObject = CreateRealTimeObject(QStringLiteral("rbt-Battery-Test"));
    StartTime = CreateRealTimeObject(QStringLiteral("rbt-Start-Time"));
    if (Belko.ChannelsSupported())
        LockoutRemaining = CreateRealTimeObject(QStringLiteral("rbt-Lockout-Remaining"));
    TriggerObject = CreateRealTimeObject(QStringLiteral("rbt-Trigger"));
    ResetFailedObject = CreateRealTimeObject(QStringLiteral("rbt-Reset-Failed"));
}

void TBelkoBatteryTest::DestroyMibObjects()
{
    // A sample answer after this would reach the released objects.
    StopSampling();
    Release(StateObject, kPollRealTime1, StateRegistered);
    Release(StartTime, kPollRealTime1, StartTimeRegistered);
    Release(LockoutRemaining, kPollRealTime1, LockoutRegistered);
    ReleaseMibObject(TriggerObject);
    ReleaseMibObject(ResetFailedObject);
    // A command still marked as sent belongs to the objects just released; left set, the flag
    // would carry over to the next binding.
    StartSent = false;
    StopSent = false;
    ResetSent = false;
    TBelkoControlElement::DestroyMibObjects();
}

void TBelkoBatteryTest::RpsRegistered()
{
    // Picks up a test that was already running on the device when it registered.
    Reevaluate();
    TBelkoControlElement::RpsRegistered();
}

// Requires the element to be enabled as well, so disabling it during a test counts as the test's
// end and Reevaluate then reads the last sample.
bool TBelkoBatteryTest::IsActive() const
{
    return IsEnabled() && ValueOf(StateObject) == kRunningValue;
}

bool TBelkoBatteryTest::IsFailed() const
{
    return IsEnabled() && ValueOf(StateObject) == kFailedValue;
}

void TBelkoBatteryTest::GetControlName(QString& name) const
{
    name = TranslateText(QStringLiteral("Battery Test"));
}

void TBelkoBatteryTest::SetStatusPolling(bool polled)
{
    SetPolled(StateObject, kPollRealTime1, StateRegistered, polled);
    SetPolled(StartTime, kPollRealTime1, StartTimeRegistered, polled);
    SetPolled(LockoutRemaining, kPollRealTime1, LockoutRegistered, polled);
}

// Running and not sampled starts the sampling, and ended but still sampled reads the last sample.
// In the other two cases nothing is to be done, so it may be called after any read.
void TBelkoBatteryTest::Reevaluate()
{
    SetStatusPolling(IsEnabled());
    if (IsActive() && !Sampled)
        StartSampling();
    else if (Sampled && !IsActive())
        ReadLastSample();
}

void TBelkoBatteryTest::StartSampling()
{
    // Leaves Sampled false, so a later Reevaluate tries again.
    if (!StateObject || !Rps.CommsSettings)
        return;
    Sampled = true;
    BatteryCurrent = CreateRealTimeObject(QStringLiteral("rana-Battery-Current"));
    LoadCurrent = CreateRealTimeObject(QStringLiteral("rana-Load-Current"));
    BatteryTemperature = CreateRealTimeObject(QStringLiteral("rana-Battery-Temperature"));
    BusVoltage = CreateRealTimeObject(QStringLiteral("rana-Bus-Voltage"));
    SampleList.Clear();
    // StateObject is read with the values so that each answer also tells whether the test still
    // runs. Unlike the other four it is not made for the sampling, and StopSampling does not
    // release it.
    for (TMibObject* obj : {StateObject, BatteryCurrent, LoadCurrent, BatteryTemperature, BusVoltage})
        SampleList.Add(obj);
    ReadSamples();
}

// Used both to begin sampling and to read at once for the last sample. The configured interval is
// in seconds: 30 becomes 30000 ms.
void TBelkoBatteryTest::ReadSamples()
{
    Sampling.Start(Rps.Services, *Rps.CommsSettings, kPriorityUser, true, SampleList,
                   GetAppConfig().GetBatteryTestPollInterval() * kMsPerSecond, [this] { SampleReceived(); },
                   [this](const QString& text) { Rps.SetStatusText(text); });
}

void TBelkoBatteryTest::ReadLastSample()
{
    // The end came with another read, without the sample's values: they are read once more at
    // once, and that read is the test's last sample.
    if (EndRead)
        return;
    // Until the answer arrives, further calls of Reevaluate find the test ended and still sampled;
    // without this flag each would start the read anew.
    EndRead = true;
    ReadSamples();
}

void TBelkoBatteryTest::StopSampling()
{
    if (!Sampled)
        return;
    // The request must stop before its list is emptied and its objects are released.
    Sampling.Stop();
    SampleList.Clear();
    for (TMibObject** obj : {&BatteryCurrent, &LoadCurrent, &BatteryTemperature, &BusVoltage})
        ReleaseMibObject(*obj);
    Sampled = false;
    EndRead = false;
    // The results are only marked here, so that the finished test can still be looked at.
    ClearResultsOnNextSample = true;
}

void TBelkoBatteryTest::SampleReceived()
{
    if (ClearResultsOnNextSample) {
        Results.clear();
        ClearResultsOnNextSample = false;
    }
    // A value that is missing or was not read is stored as 0.
    auto value = [](const TMibObject* obj) { return obj && obj->GetValueIsSet() ? obj->GetRealValue() : 0.0f; };
    auto result = std::make_unique<TBelkoBatteryTestResult>();
    result->Time = NowDateTime();
    result->BusVoltage = value(BusVoltage);
    result->LoadCurrent = value(LoadCurrent);
    result->BatteryCurrent = value(BatteryCurrent);
    result->BatteryTemperature = value(BatteryTemperature);
    Results.push_back(std::move(result));
    TMessage message;
    message.Msg = WM_RPS_BATTERY_TEST_SAMPLE;
    // Results keeps ownership. An observer must not use the pointer after the first sample of the
    // next test, which clears the list.
    message.LParam_ = reinterpret_cast<LParam>(Results.back().get());
    Rps.NotifyObservers(message);
    // The state came with the sample: the test may have ended since the last poll.
    EndRead = false;
    // If the test is running again the reads simply go on, and with EndRead cleared its next end
    // gets a last sample too.
    if (!IsActive()) {
        StopSampling();
        Rps.NotifyControlStateChanged();
    }
}

void TBelkoBatteryTest::Start()
{
    if (!CanCommand(TriggerObject, StateObject))
        return;
    // Start and stop write the same object, true to start and false to stop.
    TriggerObject->SetBooleanValue(true);
    Queue(*TriggerObject, {StartTime, Belko.SecondsOn()}, StartSent, true);
}

void TBelkoBatteryTest::Stop()
{
    if (!CanCommand(TriggerObject, StateObject))
        return;
    TriggerObject->SetBooleanValue(false);
    Queue(*TriggerObject, {}, StopSent, true);
}

void TBelkoBatteryTest::ResetFailed()
{
    if (!CanCommand(ResetFailedObject, StateObject))
        return;
    TakeInterfaceDefault(*ResetFailedObject);
    Queue(*ResetFailedObject, {}, ResetSent, false);
}

// The completion handler keeps a reference to sent and runs later, so sent must be a member and
// never a caller's local variable. It is set before the command is queued, so that a completion
// cannot be overwritten by it. With reevaluate, a completed start begins sampling without waiting
// for another poll, provided the state then reads as running.
void TBelkoBatteryTest::Queue(TMibObject& control, const QList<TMibObject*>& followUps, bool& sent, bool reevaluate)
{
    sent = true;
    CommandHandle = QueueProcessCommand(
        control, *StateObject, followUps,
        [this, &sent, reevaluate] {
            sent = false;
            LogControlState(false);
            if (reevaluate)
                Reevaluate();
            Rps.NotifyControlStateChanged();
        },
        [this] { Failed(); });
    Rps.NotifyControlStateChanged();
}

// The handler is not told which command failed, so it clears all three flags; observers are
// notified so that they no longer show a command as under way.
void TBelkoBatteryTest::Failed()
{
    StartSent = false;
    StopSent = false;
    ResetSent = false;
    Rps.NotifyControlStateChanged();
}

}  // namespace ovd
