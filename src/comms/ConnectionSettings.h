#pragma once
// What a link layer and its device read from an RPS's comms settings when a line is opened.

#include <QString>

namespace ovd {

class IModemScript;

struct TConnectionSettings {
    int RpsId = 0;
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
    // A modem line: the modem (its serial device), the number, the script (not owned).
    QString ModemName;
    QString PhoneNumber;
    IModemScript* Script = nullptr;
    bool PollByCallback = false;
};

}  // namespace ovd
