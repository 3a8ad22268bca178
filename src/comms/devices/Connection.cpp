/*
 * Puts the device queries to whatever GetDevice returns, answering false without one, and passes
 * events to the owner's hooks, skipping a hook that is not set.
 */
#include "comms/devices/Connection.h"

#include "comms/devices/Device.h"

namespace ovd {

bool TConnection::AutoDisconnects() const
{
    const TDevice* device = GetDevice();
    return device && device->AutoDisconnects();
}

bool TConnection::IsOpenForCallback() const
{
    const TDevice* device = GetDevice();
    return device && device->IsOpenForCallback();
}

// A link that is not connected still reports closed, so the caller's OnClosed runs either way.
void TConnection::HardDisconnect()
{
    if (IsConnected())
        Disconnect();
    else
        DoClosed();
}

void TConnection::DoConnected()
{
    if (OnConnected)
        OnConnected();
}

void TConnection::DoClosed()
{
    if (OnClosed)
        OnClosed();
}

void TConnection::DoError(int code, const QString& text)
{
    if (OnError)
        OnError(code, text);
}

}  // namespace ovd
