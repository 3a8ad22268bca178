#pragma once
// What a link layer and its device read from an RPS's comms settings when a line is opened.

#include <QString>

namespace ovd {

struct TConnectionSettings {
    int RpsId = 0;
    QString PortKey;
    QString Address;
    int Baud = 0;
    bool TelnetProcessing = false;
};

}  // namespace ovd
