#include "devices/lisko/LiskoControlElement.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"

namespace ovd {
namespace {

// The event-log state of a control state: 5 disabled, 4 enabled, 1 active, 2 inactive; 0 none.
std::uint8_t LiskoEventState(std::uint8_t state)
{
    switch (state) {
    case TLiskoControlElement::csDisabled:
        return 5;
    case 2:
        return 4;
    case TLiskoControlElement::csActive:
        return 1;
    case TLiskoControlElement::csEnabled:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

TLiskoControlElement::TLiskoControlElement(ILiskoDevice& device) : TLiskoElement(device) {}

TLiskoControlElement::~TLiskoControlElement()
{
    Destroying = true;
}

bool TLiskoControlElement::IsEnabled() const
{
    return EnableObject && EnableObject->GetValueIsSet() && EnableObject->GetPolledIntegerValue() == kEnabledValue;
}

void TLiskoControlElement::RegisterEnableObject()
{
    if (EnableRegistered || !EnableObject)
        return;
    RegisterPolledObject(kPollConfig1, EnableObject);
    EnableRegistered = true;
}

void TLiskoControlElement::UnregisterEnableObject()
{
    if (!EnableRegistered)
        return;
    UnregisterPolledObject(kPollConfig1, EnableObject);
    EnableRegistered = false;
}

void TLiskoControlElement::RegisterConditionalObjects()
{
    if (ConditionalRegistered)
        return;
    for (int i = 0; i < ConditionalObjects.Count(); ++i)
        RegisterPolledObject(kPollConfig2, ConditionalObjects.GetMibObject(i));
    ConditionalRegistered = true;
}

void TLiskoControlElement::UnregisterConditionalObjects()
{
    if (!ConditionalRegistered)
        return;
    for (int i = 0; i < ConditionalObjects.Count(); ++i)
        UnregisterPolledObject(kPollConfig2, ConditionalObjects.GetMibObject(i));
    ConditionalRegistered = false;
}

std::uint8_t TLiskoControlElement::GetControlState() const
{
    if (CommandPending)
        return Starting ? csStarting : (Stopping ? csStopping : csNone);
    if (!IsEnabled())
        return csDisabled;
    return IsActive() ? csActive : csEnabled;
}

void TLiskoControlElement::LogStateChange(bool force)
{
    const std::uint8_t state = GetControlState();
    if (state == LoggedState && !force)
        return;
    const std::uint8_t eventState = LiskoEventState(state);
    if (eventState == 0)
        return;
    GetDeviceEventLog().LogControlFunction(Rps.RpsId, eventState, true, -1, GetProcessName(), 0, NowDateTime());
    LoggedState = state;
}

void TLiskoControlElement::Start()
{
    CommandPending = true;
    Starting = true;
    LogStateChange(false);
    Rps.NotifyControlStateChanged();
}

void TLiskoControlElement::Stop()
{
    CommandPending = true;
    Stopping = true;
    LogStateChange(false);
    Rps.NotifyControlStateChanged();
}

void TLiskoControlElement::CommandSucceeded()
{
    if (Starting)
        Starting = false;
    else
        Stopping = false;
    CommandPending = false;
    LogStateChange(false);
    Rps.NotifyControlStateChanged();
}

void TLiskoControlElement::CommandFailed()
{
    TLiskoControlElement::CommandSucceeded();
}

void TLiskoControlElement::QueueCommand(std::unique_ptr<TOvdCommand> command)
{
    command->SessionKind = skConnectNow;
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnSuccess([this, life](TCommandHandle) {
        if (!life.expired())
            CommandSucceeded();
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (!life.expired())
            CommandFailed();
    });
    CommandHandle = Rps.AddCommand(std::move(command));
}

void TLiskoControlElement::MibSpecAvailable()
{
    RegisterEnableObject();
    RegisterConditionalObjects();
}

void TLiskoControlElement::ConfigAvailable()
{
    UnregisterConditionalObjects();
}

void TLiskoControlElement::Config1Changed()
{
    if (Device.IsFullPoll() || IsEnabled() != LastEnabled)
        RegisterConditionalObjects();
    LastEnabled = IsEnabled();
}

void TLiskoControlElement::ConditionalConfigChanged()
{
    UnregisterConditionalObjects();
}

void TLiskoControlElement::RpsRegistered()
{
    LastEnabled = IsEnabled();
    if (GetAppConfig().GetLogControlProcessesOnRegistration())
        LogStateChange(true);
    else
        LoggedState = GetControlState();
}

void TLiskoControlElement::RealTime2Changed()
{
    LogStateChange(false);
}

void TLiskoControlElement::PollingDisabled()
{
    CommandPending = false;
    Starting = false;
    Stopping = false;
}

void TLiskoControlElement::DestroyMibObjects()
{
    Starting = false;
    Stopping = false;
    LastEnabled = false;
    if (EnableObject)
        UnregisterEnableObject();
    if (!Destroying) {
        UnregisterConditionalObjects();
        ConditionalObjects.Clear();
    }
}

}  // namespace ovd
