/*
 * Raises a connection's events to its owner, skipping handlers that are not set, and lets a hard
 * disconnect report a close even without an open link.
 */
#include "comms/Connection.h"

namespace ovd {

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
