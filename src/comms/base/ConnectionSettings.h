#pragma once
// What a link layer and its device read from an RPS's comms settings when a line is opened.

#include "core/CommTypes.h"

#include <QString>
#include <memory>

namespace ovd {

class IModemScript;

struct TConnectionSettings {
    int RpsId = 0;
    TLinkType LinkType = ltDirect;
    QString PortKey;
    QString Address;
    int Baud = 0;
    bool TelnetProcessing = false;
    // The serial port of a direct line.
    QString Port;
    // A TCP line: the host (up to its first blank), the port, and the comms proxy when used.
    QString IpHost;
    QString IpPort;
    bool UsesProxy = false;
    QString ProxyHost;
    int ProxyPort = 0;
    // A modem line: the modem (its serial device), the number, the script (shared with the
    // settings, so a script replaced while a modem runs it stays alive until the modem lets go).
    QString ModemName;
    QString PhoneNumber;
    std::shared_ptr<IModemScript> Script;
    bool PollByCallback = false;
    TCommProtocol Protocol = cpTarselP;
};

// What tells one TCP line from another: two RPSs with equal ones may share a connection.
struct TTcpLine {
    QString IpHost;
    QString IpPort;
    bool TelnetProcessing = false;

    bool operator==(const TTcpLine&) const = default;
};

// What an open link is bound to: its protocol, the device's address and the fields of its kind of
// line (host, port and telnet; serial port and speed; modem and number). A request whose settings
// give another is not served over that link, even for the RPS it was opened for: its operator has
// pointed it elsewhere.
struct TRemoteEnd {
    TCommProtocol Protocol = cpTarselP;
    TLinkType LinkType = ltDirect;
    QString Address;
    TTcpLine Tcp;
    QString Port;
    int Baud = 0;
    QString ModemName;
    QString PhoneNumber;

    bool operator==(const TRemoteEnd&) const = default;
};

inline TRemoteEnd RemoteEndOf(const TConnectionSettings& settings)
{
    TRemoteEnd end;
    end.Protocol = settings.Protocol;
    end.LinkType = settings.LinkType;
    end.Address = settings.Address;
    switch (settings.LinkType) {
    case ltEthernet:
        end.Tcp = {settings.IpHost, settings.IpPort, settings.TelnetProcessing};
        break;
    case ltDirect:
        end.Port = settings.Port;
        end.Baud = settings.Baud;
        break;
    case ltTapiModem:
    case ltModemPool:
        end.ModemName = settings.ModemName;
        end.PhoneNumber = settings.PhoneNumber;
        break;
    default:
        break;
    }
    return end;
}

}  // namespace ovd
