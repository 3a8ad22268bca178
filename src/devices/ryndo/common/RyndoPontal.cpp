/*
 * Passes the framework's calls on to the device's channel collection and alarm element, and keeps
 * the password used to log in. Either part may be absent, so calls without it do nothing or give 0
 * or null. DestroyElements brings back that state by clearing both pointers.
 */
#include "devices/ryndo/common/RyndoPontal.h"

#include "devices/ryndo/common/RyndoLogElement.h"

#include "devices/mini/MiniChannelCollection.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/ryndo/common/RyndoAlarmElement.h"

#include <utility>

namespace ovd {
namespace {

std::optional<TPollingServices>& NextServices()
{
    static std::optional<TPollingServices> services;
    return services;
}

}  // namespace

// Copies the services set at this moment and leaves them set, so later devices get them too until
// SetNextServices changes them; devices already built keep their copy.
TRyndoPontal::TRyndoPontal()
{
    if (NextServices())
        Services = *NextServices();
}

void TRyndoPontal::SetNextServices(std::optional<TPollingServices> services)
{
    NextServices() = std::move(services);
}

TRpsAlarmList* TRyndoPontal::GetRpsAlarmList()
{
    return FAlarmElement ? FAlarmElement->OwnAlarms.get() : nullptr;
}

int TRyndoPontal::GetChannelCount() const
{
    return Channels ? Channels->GetChannelCount() : 0;
}

IChannel* TRyndoPontal::GetChannel(int index) const
{
    return Channels ? Channels->GetChannel(index) : nullptr;
}

void TRyndoPontal::PontalChanged(IPontal* oldPontal)
{
    if (Channels)
        Channels->BindLabelObjects();
    if (FAlarmElement)
        FAlarmElement->MovePontalAlarms(oldPontal);
}

void TRyndoPontal::CommsFailed(const QString& reason)
{
    if (FAlarmElement)
        FAlarmElement->CommsFailed(reason);
}

void TRyndoPontal::CommsRestored()
{
    if (FAlarmElement)
        FAlarmElement->CommsRestored();
}

std::unique_ptr<TRpsProperties> TRyndoPontal::GetProperties() const
{
    std::unique_ptr<TRpsProperties> props = TMiniPontal::GetProperties();
    props->Password = Password;
    return props;
}

void TRyndoPontal::SetProperties(const TRpsProperties& props)
{
    // Set before the base class runs, so a login prepared during that call already gets the new
    // password.
    Password = props.Password;
    TMiniPontal::SetProperties(props);
}

void TRyndoPontal::SetBaseThenChangedPassword(const TRpsProperties& props)
{
    // The other order from SetProperties: the old password stays in place while the base class
    // applies the rest.
    TMiniPontal::SetProperties(props);
    if (props.Password != Password)
        Password = props.Password;
}

void TRyndoPontal::DestroyElements()
{
    // The pending changes' rules let go of the objects before the elements release them.
    if (PendingChangeElement)
        PendingChangeElement->DestroyMibObjects();
    FOwned.DestroyAll(*this);
    FAlarmElement = nullptr;
    Channels = nullptr;
    ForgetElements();
    if (PendingChangeElement) {
        // Removed while the object still exists; reset then frees it and leaves null, so a
        // repeated call skips this block.
        RemoveElement(PendingChangeElement.get());
        PendingChangeElement.reset();
    }
}

bool TRyndoPontal::LoginDetailsOf(TMibObject* login, TMibObject* level, TMibObject*& loginObject,
                                  TMibObject*& levelObject, QString& password) const
{
    // Both objects are handed back as given, and the result is true even for an empty password.
    loginObject = login;
    levelObject = level;
    password.clear();
    password = Password;
    return true;
}

void TRyndoPontal::LogRealTimeValues()
{
    for (TRpsElement* element : std::as_const(Elements)) {
        // Event logs inherit the empty LogLocalValues, so only logs that override it write a row.
        if (auto* log = dynamic_cast<TRyndoLogElement*>(element))
            log->LogLocalValues();
    }
}

}  // namespace ovd
