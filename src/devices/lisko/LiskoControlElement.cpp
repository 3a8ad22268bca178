/*
 * Runs the shared life cycle of a control process: which objects are polled, what state is shown
 * and how a queued command ends. The enable object stays in configuration list 1, while the
 * settings enter list 2 on demand and leave it once they have been read. GetControlState derives
 * the state from the pending flags first and the polled objects second, and the logging goes
 * through it. Start and Stop only raise those flags; the command itself goes through QueueCommand,
 * whose callbacks lower them again.
 */
#include "devices/lisko/LiskoControlElement.h"

#include "devices/framework/ControlProcessLog.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "mib/FreeRangingEditableMibObject.h"

namespace ovd {

bool TLiskoControlElement::IsEnabled() const
{
    // The polled value is used, so an edit that is still pending does not count. A missing object
    // or one without a value reads as disabled.
    return EnableObject && EnableObject->GetValueIsSet() && EnableObject->GetPolledIntegerValue() == kEnabledValue;
}

void TLiskoControlElement::RegisterEnableObject()
{
    // With no enable object the flag stays false, so a later call can still register one.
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
    // A pending command hides the polled state, so a process that is still active shows as
    // stopping until the command ends.
    if (CommandPending)
        return Starting ? csStarting : Stopping ? csStopping : csNone;
    if (!IsEnabled())
        return csDisabled;
    return IsActive() ? csActive : csEnabled;
}

void TLiskoControlElement::LogStateChange(bool force)
{
    LogControlProcessState(Rps.RpsId, GetControlState(), LoggedState, force, GetProcessName());
}

void TLiskoControlElement::Start()
{
    // The flags go up before the state is logged and announced, because both steps must already
    // find the starting state.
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
    CommandEnded();
}

void TLiskoControlElement::CommandFailed()
{
    CommandEnded();
}

void TLiskoControlElement::CommandEnded()
{
    if (Starting)
        Starting = false;
    else
        Stopping = false;
    // Cleared before the log call, so that GetControlState again reports what the polled objects
    // say. A failed start therefore falls back to, for example, disabled.
    CommandPending = false;
    LogStateChange(false);
    Rps.NotifyControlStateChanged();
}

void TLiskoControlElement::QueueCommand(std::unique_ptr<TOvdCommand> command)
{
    command->SessionKind = skConnectNow;
    // The callbacks hold a plain this pointer and may run late; the watched token keeps them from
    // using an element that is gone.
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
    // The settings registered in MibSpecAvailable have been read by now and need not be polled
    // again.
    UnregisterConditionalObjects();
}

void TLiskoControlElement::Config1Changed()
{
    // Configuration list 2 is read after list 1 in the same poll: the settings come with it.
    if (Device.IsFullPoll() || IsEnabled() != LastEnabled)
        RegisterConditionalObjects();
    // Updated only after the comparison above. When the enable value goes from 0 to 255,
    // LastEnabled is still false there, so the settings are registered; at the next unchanged poll
    // they are not.
    LastEnabled = IsEnabled();
}

void TLiskoControlElement::ConditionalConfigChanged()
{
    UnregisterConditionalObjects();
}

void TLiskoControlElement::RpsRegistered()
{
    // Taking the present state as the baseline keeps the first Config1Changed from seeing a change
    // that never happened.
    LastEnabled = IsEnabled();
    RegisterControlProcessState(GetControlState(), LoggedState, [this] { LogStateChange(true); });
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
    // The enable object leaves the poll list here while it still exists, which is why subclasses
    // free their objects afterwards.
    UnregisterEnableObject();
    if (!Destroying) {
        UnregisterConditionalObjects();
        ConditionalObjects.Clear();
    }
}

void TLiskoControlElement::SetRange(TFreeRangingEditableMibObject* obj, double minimum, double maximum)
{
    if (!obj)
        return;
    obj->GetOwnRange().Minimum = minimum;
    obj->GetOwnRange().Maximum = maximum;
}

int TLiskoControlElement::PolledValue(const TMibObject* obj)
{
    // A stored value of -1 looks the same as no value.
    return obj && obj->GetValueIsSet() ? obj->GetIntegerValue() : -1;
}

}  // namespace ovd
