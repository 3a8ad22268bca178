/*
 * Follows a discharge test that runs in the controller. Sampling begins after a successful start
 * command or when a real-time poll shows the test active, and the timer then queues background
 * reads of SampleList. A read that succeeds, or a poll that overtakes it, goes through TakeSample,
 * which stores the values and finishes the test once the state is no longer active. Sampling,
 * ReadPending and SampleDue hold the progress between these events; StopSampling resets them and
 * is the common way out for a finished test, disabled polling and destroyed objects.
 */
#include "devices/lisko/LiskoBatteryTest.h"

#include "core/AppConfig.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoCommands.h"
#include "devices/lisko/LiskoSystem.h"
#include "mib/MibSpec.h"
#include "platform/Messages.h"
#include "polling/OvdCommands.h"

#include <cmath>

namespace ovd {
namespace {

constexpr int kMsPerSecond = 1000;
constexpr double kMinutesPerDay = 1440.0;

struct TTerminationRange {
    double Minimum;
    double Maximum;
};
// By system voltage.
constexpr TTerminationRange kTerminationRanges[] = {{.Minimum = 21.5, .Maximum = 27.5}, {.Minimum = 43.0, .Maximum = 55.0}};

float RealOrNoValue(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetRealValue() : kLiskoNoValue;
}

}  // namespace

TLiskoBatteryTest::TLiskoBatteryTest(ILiskoDevice& device, TLiskoAnalogueChannels& channels, TLiskoSystem& system,
                                     const TCommTimerFactory& timers)
    : TLiskoControlElement(device), SampleTimer(timers()), System(system), Channels(channels)
{
    SampleTimer->OnTimer = [this] { Tick(); };
}

TLiskoBatteryTest::~TLiskoBatteryTest()
{
    // Set first so that DestroyMibObjects leaves out its own StopSampling and clearing of Results,
    // which serve a rebinding.
    Destroying = true;
    // The device freed its commands with its coordinator before its elements: nothing to cancel.
    ReadPending = false;
    StopSampling();
    TLiskoBatteryTest::DestroyMibObjects();
}

bool TLiskoBatteryTest::StateIs(int value) const
{
    // A disabled test counts as neither active nor failed, even if State still holds 1 or 2 from
    // an earlier read.
    return IsEnabled() && State && State->GetValueIsSet() && State->GetIntegerValue() == value;
}

bool TLiskoBatteryTest::IsActive() const
{
    return StateIs(kActiveState);
}

bool TLiskoBatteryTest::IsFailed() const
{
    return StateIs(kFailedState);
}

void TLiskoBatteryTest::MibSpecAvailable()
{
    Enable = NewEditableObject(QStringLiteral("cbt-Battery-Test"));
    EnableObject = Enable.get();
    Flags = NewRealTimeObject(QStringLiteral("rbt-Flags"));
    BatteryTestControl = NewRealTimeObject(QStringLiteral("rbt-Battery-Test"));
    Duration = NewEditableObject(QStringLiteral("cbt-Duration"));
    TerminationVoltage = NewRangedObject(QStringLiteral("cbt-Termination-Voltage"));
    State = NewRealTimeObject(QStringLiteral("rbt-State"));
    // The casts give the two differently typed pointers the one element type that the braced list
    // needs.
    for (TMibObject* obj : {static_cast<TMibObject*>(Duration.get()), static_cast<TMibObject*>(TerminationVoltage.get())}) {
        if (obj)
            ConditionalObjects.Add(obj);
    }
    ObjectsCreated = true;
    TLiskoControlElement::MibSpecAvailable();
}

void TLiskoBatteryTest::RegisterEnableObject()
{
    // Tested here as well as in the base, because this override adds two registrations of its own
    // that a repeated call would otherwise make again.
    if (EnableRegistered)
        return;
    TLiskoControlElement::RegisterEnableObject();
    RegisterPolledObject(kPollConfig1, State.get());
    RegisterPolledObject(kPollConfig1, Flags.get());
}

void TLiskoBatteryTest::UnregisterEnableObject()
{
    if (!EnableRegistered)
        return;
    TLiskoControlElement::UnregisterEnableObject();
    UnregisterPolledObject(kPollConfig1, State.get());
    UnregisterPolledObject(kPollConfig1, Flags.get());
}

void TLiskoBatteryTest::RpsRegistered()
{
    TLiskoControlElement::RpsRegistered();
    // A 48 V system takes the second entry, 43.0 to 55.0 V; any other system voltage takes the
    // first, 21.5 to 27.5 V.
    const TTerminationRange& range = kTerminationRanges[Device.GetSystemVoltage() == sv48VSystem ? 1 : 0];
    SetRange(TerminationVoltage.get(), range.Minimum, range.Maximum);
}

void TLiskoBatteryTest::Command(int value)
{
    if (!BatteryTestControl)
        return;
    // Filled before the command is queued, since the command is handed this same list for its
    // read-back.
    BuildSampleList();
    BatteryTestControl->SetIntegerValue(value);
    QueueCommand(std::make_unique<TCLiskoSetCommand>(*BatteryTestControl, &SampleList));
}

void TLiskoBatteryTest::Start()
{
    Command(kStartValue);
    TLiskoControlElement::Start();
}

void TLiskoBatteryTest::Stop()
{
    Command(kStopValue);
    TLiskoControlElement::Stop();
}

void TLiskoBatteryTest::CommandSucceeded()
{
    if (Starting) {
        // StartSampling has to come first: it clears Results and would drop the sample. TakeSample
        // then looks at the state just read back, so a test that did not become active is finished
        // here with that single sample.
        StartSampling(true);
        TakeSample();
    } else {
        // AddSample and not TakeSample, because after a stop the test is finished whatever state
        // was read back. A timer read still pending is cancelled on the way, in StopSampling.
        AddSample();
        FinishTest();
    }
    TLiskoControlElement::CommandSucceeded();
}

void TLiskoBatteryTest::StartSampling(bool startKnown)
{
    SampledSince = NowDateTime();
    StartTime = startKnown ? SampledSince : 0;
    Results.clear();
    // The configured interval is in seconds and the timer takes milliseconds, so 30 becomes 30000.
    SampleTimer->Start(GetAppConfig().GetBatteryTestPollInterval() * kMsPerSecond);
    Sampling = true;
}

void TLiskoBatteryTest::StopSampling()
{
    if (Sampling) {
        Sampling = false;
        SampleTimer->Stop();
        CancelRead();
        SampleDue = false;
    }
    SampleList.Clear();
}

void TLiskoBatteryTest::CancelRead()
{
    if (ReadPending)
        Rps.CancelCommand(ReadHandle);
    ReadPending = false;
}

void TLiskoBatteryTest::Tick()
{
    if (!Sampling)
        return;
    // The timer runs on whatever becomes of the read.
    SampleTimer->Start(GetAppConfig().GetBatteryTestPollInterval() * kMsPerSecond);
    // Several ticks during one slow read set the same flag, so they lead to one further read and
    // not to one each.
    if (ReadPending) {
        SampleDue = true;
        return;
    }
    BuildSampleList();
    auto read = std::make_unique<TCGetObjectList>(SampleList);
    read->SessionKind = skBackground;
    const std::weak_ptr<int> life = FSampleLife.Watch();
    read->SetOnSuccess([this, life](TCommandHandle) {
        if (!life.expired() && ReadPending)
            ReadSucceeded();
    });
    read->SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (!life.expired() && ReadPending)
            ReadFailed();
    });
    // Set before the command is queued, because both callbacks ignore an end that arrives while no
    // read is marked pending.
    ReadPending = true;
    SampleDue = false;
    ReadHandle = Rps.AddCommand(std::move(read));
}

void TLiskoBatteryTest::ReadSucceeded()
{
    // Cleared before TakeSample, which may finish the test: StopSampling would otherwise cancel a
    // command that has already ended.
    ReadPending = false;
    TakeSample();
    ReadEnded();
}

void TLiskoBatteryTest::ReadFailed()
{
    ReadPending = false;
    ReadEnded();
}

void TLiskoBatteryTest::ReadEnded()
{
    // The flag is taken before the sampling test, so it does not outlive this read. Sampling may
    // be false by now, when the sample just taken finished the test.
    const bool due = std::exchange(SampleDue, false);
    if (due && Sampling)
        Tick();
}

void TLiskoBatteryTest::AddSample()
{
    auto result = std::make_unique<TLiskoBatteryTestResult>();
    result->TimeStamp = NowDateTime();
    result->FloatVoltage = RealOrNoValue(System.FloatVoltage.get());
    result->BatteryTemperature = Channels.GetChannel(TLiskoAnalogueChannels::acBatteryTemperature).Value();
    result->BoostBusCurrent = Channels.GetChannel(TLiskoAnalogueChannels::acBoostBusCurrent).Value();
    Results.push_back(std::move(result));
    TMessage message;
    message.Msg = WM_LISKO_BATTERY_TEST_SAMPLE;
    // The pointer stays good while Results grows, since the vector moves only the owning pointers.
    // It ends with the sample, when Results is cleared by the next StartSampling, ClearResults or
    // a rebinding.
    message.LParam_ = reinterpret_cast<LParam>(Results.back().get());
    Rps.NotifyObservers(message);
    Device.LogRealTimeValues();
}

void TLiskoBatteryTest::TakeSample()
{
    AddSample();
    if (!IsActive())
        FinishTest();
}

void TLiskoBatteryTest::FinishTest()
{
    StopSampling();
    const TDateTime now = NowDateTime();
    // Date-times count in days, so the difference times 1440 gives minutes, cut to whole ones: 90
    // minutes 40 seconds is kept as 90. A test whose start is unknown gets 0.
    LastDuration = StartTime != 0 ? static_cast<int>(std::trunc((now - StartTime) * kMinutesPerDay)) : 0;
    FinalFloatVoltage = RealOrNoValue(System.FloatVoltage.get());
    EndTime = now;
}

void TLiskoBatteryTest::BuildSampleList()
{
    // The list is kept from one read to the next and built again only after StopSampling or
    // DestroyMibObjects has emptied it. Channels that are not bound have no value object and are
    // left out.
    if (SampleList.Count() > 0)
        return;
    for (TMibObject* obj : {System.FloatVoltage.get(), System.FloatCurrent.get(), static_cast<TMibObject*>(EnableObject),
                            State.get(), Flags.get()}) {
        if (obj)
            SampleList.Add(obj);
    }
    for (int position : {TLiskoAnalogueChannels::acBatteryTemperature, TLiskoAnalogueChannels::acBoostBusCurrent}) {
        if (TMibObject* value = Channels.GetChannel(position).ValueObject.get())
            SampleList.Add(value);
    }
}

void TLiskoBatteryTest::RealTime1Available()
{
    if (!IsEnabled()) {
        // Zeroing the two objects keeps the state and flags of an earlier test from standing while
        // the test is disabled.
        for (TMibObject* obj : {State.get(), Flags.get()}) {
            if (obj)
                obj->SetIntegerValue(0);
        }
        return;
    }
    // A test running at the first poll began before the program watched: its start is unknown.
    if (IsActive() && !Sampling)
        StartSampling(false);
}

void TLiskoBatteryTest::RealTime1Changed()
{
    // A test started on the controller since the last poll is sampled from here on.
    if (IsActive() && !Sampling)
        StartSampling(true);
}

void TLiskoBatteryTest::RealTime2Available()
{
    if (!Sampling || !ReadPending)
        return;
    // The poll has brought current values while a timer read was still waiting, so the read is
    // dropped and the sample is taken from the poll instead.
    CancelRead();
    TakeSample();
}

void TLiskoBatteryTest::PollingDisabled()
{
    StopSampling();
    TLiskoControlElement::PollingDisabled();
}

void TLiskoBatteryTest::DestroyMibObjects()
{
    TLiskoControlElement::DestroyMibObjects();
    if (!Destroying) {
        StopSampling();
        Results.clear();
    }
    // The list holds plain pointers to the objects released below, so it is emptied first.
    SampleList.Clear();
    for (std::unique_ptr<TMibObject>* obj : {&BatteryTestControl, &Flags, &State})
        obj->reset();
    Duration.reset();
    TerminationVoltage.reset();
    EnableObject = nullptr;
    Enable.reset();
    ObjectsCreated = false;
}

}  // namespace ovd
