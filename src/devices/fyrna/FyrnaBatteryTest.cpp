/*
 * Samples a running battery test and sends the set-flag command. ProcessStarted binds four
 * measurement objects and starts the periodic sampling; each AddSample appends a result, tells the
 * observers and, once the state reads inactive, ends the sampling through ProcessStopped.
 * ObjectsBound guards the whole path, as AddSample dereferences the bound objects without checking
 * them. The flag command runs independently, so its callbacks first check that this object still
 * exists.
 */
#include "devices/fyrna/FyrnaBatteryTest.h"

#include "core/AppConfig.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/Rps.h"
#include "devices/fyrna/CFyrnaSetFlag.h"
#include "mib/MibObject.h"
#include "platform/Messages.h"

namespace ovd {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kMsPerSecond = 1000;

}  // namespace

TFyrnaBatteryTest::~TFyrnaBatteryTest()
{
    // A command that has already started is left to run; its callbacks find FLife expired and do
    // nothing.
    Sampling.Stop();
    if (SetFlagPending && !SetFlagStarted)
        Rps().CancelCommand(SetFlagHandle);
}

void TFyrnaBatteryTest::ProcessStarted()
{
    // Does nothing when sampling already runs or when one of the three timed-function objects is
    // unbound, because AddSample relies on them.
    if (ObjectsBound || !StartTimeObject() || !SecondsOnObject() || !StateObject())
        return;
    SystemVoltage = CreateRealTimeObject(QStringLiteral("rana-System-Voltage"));
    BatteryCurrent = CreateRealTimeObject(QStringLiteral("rana-Battery-Current"));
    LoadCurrent = CreateRealTimeObject(QStringLiteral("rana-Load-Current"));
    BatteryTemperature = CreateRealTimeObject(QStringLiteral("rana-Battery-Temperature"));
    ObjectsBound = true;
    TMibObjectList objects;
    // The state is read along with the measurements, so AddSample can tell from the same reading
    // whether the test has ended.
    for (TMibObject* obj : {StartTimeObject(), SecondsOnObject(), BatteryCurrent, LoadCurrent, BatteryTemperature,
                            SystemVoltage, StateObject()})
        objects.Add(obj);
    Sampling.Start(Device().GetPollingServices(), *Rps().CommsSettings, kPriorityUser, true, objects,
                   GetAppConfig().GetBatteryTestPollInterval() * kMsPerSecond, [this] { AddSample(); },
                   [this](const QString& text) { ShowError(text); });
}

void TFyrnaBatteryTest::AddSample()
{
    // Results of a finished test stay available until the next test delivers its first sample.
    if (ClearResultsOnNextSample) {
        Results.clear();
        ClearResultsOnNextSample = false;
    }
    auto result = std::make_unique<TFyrnaBatteryTestResult>();
    const double secondsOn = SecondsOnObject()->GetValueIsSet() ? SecondsOnObject()->GetCardinalValue() : 0.0;
    // Seconds become a fraction of a day: 43200 seconds after the start gives 0.5.
    result->Elapsed = (secondsOn - GetStartTime()) / kSecondsPerDay;
    auto value = [](const TMibObject* obj) { return obj->GetValueIsSet() ? obj->GetRealValue() : 0.0f; };
    result->SystemVoltage = value(SystemVoltage);
    result->LoadCurrent = value(LoadCurrent);
    result->BatteryCurrent = value(BatteryCurrent);
    // Temperature takes the display value, unlike the other measurements, which take the real
    // value.
    result->BatteryTemperature = BatteryTemperature->GetValueIsSet() ? BatteryTemperature->GetDisplayRealValue() : 0.0f;
    Results.push_back(std::move(result));
    TMessage message;
    message.Msg = SampleMessage();
    // Observers get a bare pointer to a result that Results owns; it must not be kept beyond the
    // clearing at the next test's first sample.
    message.LParam_ = reinterpret_cast<LParam>(Results.back().get());
    Rps().NotifyObservers(message);
    // The last sample of a test: the state read with it says the test is over.
    if (!IsActive()) {
        LastActive = false;
        ProcessStopped();
        Rps().NotifyControlStateChanged();
    }
}

void TFyrnaBatteryTest::ProcessEnded()
{
    // Takes a closing sample while the objects are bound; AddSample then stops the sampling itself
    // if the test is no longer active.
    if (ObjectsBound)
        AddSample();
    else
        ProcessStopped();
}

void TFyrnaBatteryTest::AddFastPollObjects(TMibObjectList& objects)
{
    TFyrnaTimedFunction::AddFastPollObjects(objects);
    if (!ObjectsBound)
        return;
    // The measurements join the fast poll too, so the closing sample taken by ProcessEnded does
    // not depend on the sampling's own reads alone.
    for (TMibObject* obj : {SecondsOnObject(), BatteryCurrent, LoadCurrent, BatteryTemperature, SystemVoltage})
        objects.Add(obj);
}

void TFyrnaBatteryTest::ProcessStopped()
{
    if (!ObjectsBound)
        return;
    // Sampling stops before the release because its object list refers to the objects about to go.
    Sampling.Stop();
    ReleaseSamplingObjects();
    ClearResultsOnNextSample = true;
}

void TFyrnaBatteryTest::ReleaseSamplingObjects()
{
    for (TMibObject** obj : {&SystemVoltage, &BatteryCurrent, &LoadCurrent, &BatteryTemperature}) {
        if (*obj)
            ReleaseObject(*obj);
    }
    ObjectsBound = false;
}

void TFyrnaBatteryTest::CancelRequests()
{
    ProcessStopped();
    CancelForRelease();
}

void TFyrnaBatteryTest::CancelForRelease()
{
    if (SetFlagPending) {
        FlagObject = nullptr;
        // A command still waiting is cancelled and its pending mark cleared by hand. A started one
        // stays pending until its callback, which keeps SendSetFlag from queueing a second.
        if (!SetFlagStarted) {
            Rps().CancelCommand(SetFlagHandle);
            SetFlagPending = false;
        }
    }
    TFyrnaTimedFunction::CancelRequests();
}

void TFyrnaBatteryTest::DestroyMibObjects()
{
    // The sampling objects are released while the device still holds them.
    Sampling.Stop();
    if (ObjectsBound)
        ReleaseSamplingObjects();
    FlagObject = nullptr;
    TFyrnaTimedFunction::DestroyMibObjects();
}

void TFyrnaBatteryTest::SendSetFlag()
{
    if (SetFlagPending || !FlagObject)
        return;
    auto command = std::make_unique<TCFyrnaSetFlag>(*FlagObject);
    command->SessionKind = skConnectNow;
    // The callbacks can run after this object is gone, so they test this weak pointer before
    // touching a member.
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnStarted([this, life](TCommandHandle) {
        if (!life.expired())
            SetFlagStarted = true;
    });
    // Success and failure end alike: the next flag may be sent, and a data poll is requested.
    auto finished = [this, life] {
        if (life.expired())
            return;
        SetFlagPending = false;
        FlagObject = nullptr;
        Rps().PollDataNow();
    };
    command->SetOnSuccess([finished](TCommandHandle) { finished(); });
    command->SetOnFailure([finished](TCommandHandle, const QString&) { finished(); });
    // Set before the command is queued, so that these assignments cannot overwrite what a callback
    // has recorded.
    SetFlagPending = true;
    SetFlagStarted = false;
    SetFlagHandle = Rps().AddCommand(std::move(command));
}

}  // namespace ovd
