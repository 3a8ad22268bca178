#include "devices/belko/BelkoRectifierElements.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/mini/MiniCommands.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// Control-function event states of a rectifier.
constexpr std::uint8_t kStateStartup = 13;
constexpr std::uint8_t kStateShutdown = 14;

}  // namespace

void TBelkoRectifier::BindObjects(int position)
{
    Position = position;
    const QList<int> index{position};
    auto cell = [&](const QString& table, const char* item) {
        return CreateRealTimeTableObject(QStringLiteral("r%1-%2").arg(table, QLatin1String(item)), index, 1);
    };
    Present = cell(ValueTable(), "Rectifier-Present");
    Failed = cell(ValueTable(), "Rectifier-Failed");
    PhaseFailed = cell(ValueTable(), "Rectifier-Phase-Failed");
    ShutdownObject = cell(ControlTable(), "Shutdown");
    OutputCurrent = cell(ValueTable(), "Output-Current");
    for (TMibObject* obj : {Present, Failed, PhaseFailed, ShutdownObject})
        RegisterRealTime1Object(obj);
}

void TBelkoRectifier::DestroyMibObjects()
{
    StopPollingOutputCurrent();
    for (TMibObject** obj : {&Present, &Failed, &PhaseFailed, &ShutdownObject}) {
        if (*obj)
            UnregisterRealTime1Object(*obj);
        ReleaseMibObject(*obj);
    }
    ReleaseMibObject(OutputCurrent);
}

bool TBelkoRectifier::Flag(const TMibObject* obj) const
{
    return obj && obj->GetValueIsSet() && obj->GetBooleanValue();
}

void TBelkoRectifier::PollOutputCurrent()
{
    if (OutputCurrent && !OutputCurrentPolled) {
        RegisterRealTime2Object(OutputCurrent);
        OutputCurrentPolled = true;
    }
}

void TBelkoRectifier::StopPollingOutputCurrent()
{
    if (OutputCurrent && OutputCurrentPolled)
        UnregisterRealTime2Object(OutputCurrent);
    OutputCurrentPolled = false;
}

void TBelkoRectifier::UpdateOutputCurrentPolling()
{
    if (Flag(Present))
        PollOutputCurrent();
    else
        StopPollingOutputCurrent();
}

void TBelkoRectifier::RealTime2Changed()
{
    if (!Flag(Present))
        StopPollingOutputCurrent();
}

void TBelkoRectifier::PollingDisabled()
{
    CommandHandle = 0;
    CommandPending = false;
    ShutdownSent = false;
    RestartSent = false;
}

void TBelkoRectifier::RpsRegistered()
{
    LoggedState.ShutDown = false;
    CurrentState.ShutDown = Flag(ShutdownObject);
    if (GetAppConfig().GetLogControlProcessesOnRegistration())
        LogChange(Rps.RegisteredTime);
    LoggedState = CurrentState;
}

void TBelkoRectifier::PollComplete()
{
    CurrentState.ShutDown = Flag(ShutdownObject);
    LogChange(Rps.LastPollTime);
    LoggedState = CurrentState;
}

void TBelkoRectifier::LogChange(TDateTime time)
{
    if (CurrentState.ShutDown == LoggedState.ShutDown)
        return;
    // The device's own event texts, spelling and all.
    const bool shutDown = CurrentState.ShutDown;
    const QString text = TranslateFormat(shutDown ? QStringLiteral("Rectifer %d Shutdown") : QStringLiteral("Rectifer %d Restart"),
                                         {Position});
    GetDeviceEventLog().LogControlFunction(Rps.RpsId, shutDown ? kStateShutdown : kStateStartup, true, -1, text, 0, time);
}

bool TBelkoRectifier::Shutdown()
{
    return Queue(true);
}

bool TBelkoRectifier::Restart()
{
    return Queue(false);
}

bool TBelkoRectifier::Queue(bool shutdown)
{
    if (!ShutdownObject || !ShutdownObject->GetValueIsSet())
        return false;
    std::unique_ptr<TMibObject> control = TMibObject::CreateClone(*ShutdownObject);
    control->SetBooleanValue(shutdown);
    TMibObjectList followUps;
    if (!shutdown) {
        for (TMibObject* obj : {Present, Failed, PhaseFailed, OutputCurrent})
            followUps.Add(obj);
    }
    auto command = std::make_unique<TCMiniSetProcessState>(*control, shutdown ? nullptr : &followUps, *ShutdownObject);
    command->SessionKind = skConnectNow;
    command->SetOnSuccess([this, shutdown](TCommandHandle) { CommandSucceeded(shutdown); });
    command->SetOnFailure([this](TCommandHandle, const QString&) { CommandFailed(); });
    (shutdown ? ShutdownSent : RestartSent) = true;
    CommandPending = true;
    CommandHandle = Rps.AddCommand(std::move(command));
    return true;
}

void TBelkoRectifier::CommandSucceeded(bool shutdown)
{
    if (shutdown) {
        UpdateOutputCurrentPolling();
        ShutdownSent = false;
    } else {
        // Polled again at once when the restart brought the rectifier back without a fault.
        if (Flag(Present) && !Flag(Failed) && !Flag(ShutdownObject) && !Flag(PhaseFailed))
            PollOutputCurrent();
        RestartSent = false;
    }
    CommandPending = false;
    CommandHandle = 0;
    Rps.NotifyControlStateChanged();
}

void TBelkoRectifier::CommandFailed()
{
    CommandPending = false;
    ShutdownSent = false;
    RestartSent = false;
    CommandHandle = 0;
    Rps.NotifyControlStateChanged();
}

TBelkoRectifiers::TBelkoRectifiers(TMiniRps& rps, int slave) : TBelkoElementGroup(rps), Slave(slave)
{
    for (int position = 1; position <= kPositions; ++position) {
        auto& rectifier = Rectifiers[static_cast<size_t>(position - 1)];
        if (slave == 0)
            rectifier = std::make_unique<TBelkoMasterRectifier>(rps, position);
        else
            rectifier = std::make_unique<TBelkoSlaveRectifier>(rps, position, slave);
    }
}

TBelkoRectifiers::~TBelkoRectifiers()
{
    TBelkoRectifiers::DestroyMibObjects();
    Destroying = true;
}

void TBelkoRectifiers::MibSpecAvailable()
{
    const QString table = Slave == 0 ? QStringLiteral("crect") : QStringLiteral("crects%1").arg(Slave);
    OutputPower = CreateConfigObject(table + QStringLiteral("-Rectifier-Output-Power"));
    RatedCurrent = CreateConfigObject(table + QStringLiteral("-Rated-Rectifier-Current"));
    for (int position = 1; position <= kPositions; ++position)
        GetRectifier(position).BindObjects(position);
    Bound = true;
}

void TBelkoRectifiers::DestroyMibObjects()
{
    if (!Bound || Destroying)
        return;
    for (TMibObject** obj : {&OutputPower, &RatedCurrent}) {
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    Forward(&TMiniElement::DestroyMibObjects);
    Bound = false;
}

void TBelkoRectifiers::Forward(void (TMiniElement::*hook)())
{
    if (Destroying)
        return;
    for (auto& rectifier : Rectifiers)
        ((*rectifier).*hook)();
}

}  // namespace ovd
