#include "devices/ryndo/common/RyndoBatteryTestCollector.h"

#include "comms/base/CommTimer.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"
#include "platform/Messages.h"
#include "polling/OvdCommands.h"

namespace ovd {
namespace {

constexpr int kMsPerSecond = 1000;

}  // namespace

const TRyndoBatteryTestNames kGelvoBatteryTestNames{
    .ACVoltage = QStringLiteral("rana-AC-Voltage"),
    .BusVoltage = QStringLiteral("rana-Bus-Voltage"),
    .LoadCurrent = QStringLiteral("rana-Load-Current"),
    .BatteryCurrent = QStringLiteral("rana-Battery-Current"),
    .BatteryTemperature = QStringLiteral("rana-Battery-Temperature"),
    .State = QStringLiteral("rbt-Battery-Test-State"),
    .RunningState = 97};
const TRyndoBatteryTestNames kHestaBatteryTestNames{
    .ACVoltage = QStringLiteral("rDynamics-AC-Voltage"),
    .BusVoltage = QStringLiteral("rDynamics-Bus-Voltage"),
    .LoadCurrent = QStringLiteral("rDynamics-Load-Current"),
    .BatteryCurrent = QStringLiteral("rDynamics-Battery-Current"),
    .BatteryTemperature = QStringLiteral("rDynamics-Battery-Temperature"),
    .State = QStringLiteral("rStates-Battery-Test-State"),
    .RunningState = 97};
const TRyndoBatteryTestNames kKembaBatteryTestNames{
    .ACVoltage = QStringLiteral("rSystemAnalogs-AC-Voltage"),
    .BusVoltage = QStringLiteral("rSystemAnalogs-Bus-Voltage"),
    .LoadCurrent = QStringLiteral("rSystemAnalogs-Load-Current"),
    .BatteryCurrent = QStringLiteral("rSystemAnalogs-Battery-Current"),
    .BatteryTemperature = QStringLiteral("rSystemAnalogs-Battery-Temperature"),
    .State = QStringLiteral("rControlProcesses-Battery-Test-State"),
    .RunningState = 97};
const TRyndoBatteryTestNames kJarolBatteryTestNames{
    .ACVoltage = QStringLiteral("rSystemAnalogs-AC-Voltage"),
    .BusVoltage = QStringLiteral("rSystemAnalogs-Bus-Voltage"),
    .LoadCurrent = QStringLiteral("rSystemAnalogs-Load-Current"),
    .BatteryCurrent = QStringLiteral("rSystemAnalogs-Battery-Current"),
    .BatteryTemperature = QStringLiteral("rSystemAnalogs-Battery-Temperature"),
    .State = QStringLiteral("rControlProcess-Battery-Test-State"),
    .RunningState = 2};

TRyndoBatteryTestResultsCollector::TRyndoBatteryTestResultsCollector(TMiniRps& rps)
    : TRyndoElement(rps), PollTimer(rps.Services.Timers ? rps.Services.Timers() : CreateQtCommTimer())
{
    PollTimer->OnTimer = [this] {
        // The timer fires once per start.
        PollTimer->Start(PollInterval);
        PollNow();
    };
}

TRyndoBatteryTestResultsCollector::~TRyndoBatteryTestResultsCollector()
{
    Destroying = true;
    PollTimer->Stop();
    // The read command holds this collector's object list: a started one is cancelled as well,
    // and the life token drops whatever callback might still come.
    if (CommandQueued)
        Rps.CancelCommand(CommandHandle);
}

void TRyndoBatteryTestResultsCollector::BindObjects(const TRyndoBatteryTestNames& names)
{
    // The analogue objects are the device's shared ones, which the measurement elements poll.
    BindRealTime(ACVoltageObject, names.ACVoltage);
    BindRealTime(BusVoltageObject, names.BusVoltage);
    BindRealTime(LoadCurrentObject, names.LoadCurrent);
    BindRealTime(BatteryCurrentObject, names.BatteryCurrent);
    BindRealTime(BatteryTemperatureObject, names.BatteryTemperature);
    BindRealTime2(StateObject, names.State);
}

void TRyndoBatteryTestResultsCollector::MibSpecAvailable()
{
    for (TMibObject* obj : {ACVoltageObject, BusVoltageObject, LoadCurrentObject, BatteryTemperatureObject,
                            BatteryCurrentObject, StateObject})
        if (obj)
            PollObjects.Add(obj);
}

bool TRyndoBatteryTestResultsCollector::StateIs(int value) const
{
    return StateObject && StateObject->GetValueIsSet() && StateObject->GetIntegerValue() == value;
}

void TRyndoBatteryTestResultsCollector::CheckState()
{
    const bool running = IsTestRunning();
    if (running && !IsFastPolling()) {
        StartFastPoll();
    } else if (!running && IsFastPolling()) {
        // The poll that read the end read the sample's values with it: they are the test's last
        // sample, unless a read of the collector's own is under way and brings it.
        if (!CommandStarted)
            AddSample();
        StopFastPoll(true);
    }
}

void TRyndoBatteryTestResultsCollector::CheckNow()
{
    if (Rps.IsOnline())
        CheckState();
}

void TRyndoBatteryTestResultsCollector::StartFastPoll()
{
    // Read at each start: a changed setting takes effect with the next test.
    PollInterval = GetAppConfig().GetBatteryTestPollInterval() * kMsPerSecond;
    FastPolling = true;
    PollTimer->Start(PollInterval);
    if (ResultsKept) {
        ClearResults();
        ResultsKept = false;
    }
    PollNow();
}

void TRyndoBatteryTestResultsCollector::PollNow()
{
    if (CommandQueued) {
        PollAgain = true;
        return;
    }
    // The command reads through a list of its own that lives as long as the command does.
    auto objects = std::make_shared<TMibObjectList>();
    objects->AddList(PollObjects);
    auto command = std::make_unique<TCGetObjectList>(*objects);
    command->SessionKind = skBackground;
    command->KeepQueued = true;
    command->StatusText = TranslateText(QStringLiteral("Battery Test Fast Poll"));
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnStarted([this, life](TCommandHandle) {
        if (!life.expired())
            CommandStarted = true;
    });
    command->SetOnSuccess([this, life, objects](TCommandHandle) {
        if (!life.expired())
            FastPollSucceeded();
    });
    command->SetOnFailure([this, life, objects](TCommandHandle, const QString&) {
        if (!life.expired())
            FastPollFailed();
    });
    CommandQueued = true;
    CommandStarted = false;
    PollAgain = false;
    CommandHandle = Rps.AddCommand(std::move(command));
}

void TRyndoBatteryTestResultsCollector::FastPollSucceeded()
{
    CommandQueued = false;
    CommandStarted = false;
    TakeSample();
    if (Rps.IsGelvoClass())
        Rps.LogRealTimeValues();
    if (PollAgain)
        PollNow();
}

void TRyndoBatteryTestResultsCollector::FastPollFailed()
{
    // Silent: the next tick reads again.
    CommandQueued = false;
    CommandStarted = false;
    if (PollAgain)
        PollNow();
}

void TRyndoBatteryTestResultsCollector::AddSample()
{
    auto sample = std::make_unique<TRyndoBatteryTestResult>();
    sample->TimeStamp = NowDateTime();
    // A value the device did not give reads as 0.
    const auto value = [](const TMibObject* obj) { return obj && obj->GetValueIsSet() ? obj->GetRealValue() : 0.0f; };
    sample->ACVoltage = value(ACVoltageObject);
    sample->BusVoltage = value(BusVoltageObject);
    sample->LoadCurrent = value(LoadCurrentObject);
    sample->BatteryTemperature = value(BatteryTemperatureObject);
    sample->BatteryCurrent = value(BatteryCurrentObject);
    Results.push_back(std::move(sample));
    TMessage message;
    message.Msg = WM_RPS_BATTERY_TEST_SAMPLE;
    Rps.NotifyObservers(message);
}

void TRyndoBatteryTestResultsCollector::TakeSample()
{
    AddSample();
    // Read after the test ended: the state came with the sample.
    if (!IsTestRunning() && IsFastPolling()) {
        StopFastPoll(true);
        if (Rps.IsCommsActive())
            Rps.PollDataNow();
        else
            Rps.NotifyControlStateChanged();
    }
}

void TRyndoBatteryTestResultsCollector::StopFastPoll(bool keepResults)
{
    PollTimer->Stop();
    FastPolling = false;
    PollAgain = false;
    // A read that has started is left to finish; its sample is still taken.
    if (CommandQueued && !CommandStarted) {
        Rps.CancelCommand(CommandHandle);
        CommandQueued = false;
    }
    CommandStarted = false;
    ResultsKept = keepResults;
}

void TRyndoBatteryTestResultsCollector::PollingDisabled()
{
    if (IsFastPolling())
        StopFastPoll(false);
}

void TRyndoBatteryTestResultsCollector::DestroyMibObjects()
{
    if (Destroying)
        return;
    PollObjects.Clear();
    ClearResults();
    ResultsKept = false;
    TRyndoElement::DestroyMibObjects();
}

}  // namespace ovd
