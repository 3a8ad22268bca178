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
};

// What tells one TCP line from another: two RPSs with equal ones may share a connection.
struct TTcpLine {
    QString IpHost;
    QString IpPort;
    bool TelnetProcessing = false;

    bool operator==(const TTcpLine&) const = default;
};

}  // namespace ovd
