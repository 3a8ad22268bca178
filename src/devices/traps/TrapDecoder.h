#pragma once
// Reading the SNMP version 1 traps that devices send when their alarm state changes: the datagram
// decoded into its enterprise and variable bindings (text OIDs and values), and those read into the
// sender's model, serial number and receiver index. Both take outside input and never raise.

#include "core/MonitorType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace ovd {

// The arc under which every device's enterprise and objects lie.
inline constexpr char kDeviceEnterpriseArc[] = "1.3.6.1.4.1.32473";

struct TTrapBinding {
    QString Oid;
    QString Value;
};

struct TSnmpTrap {
    QString Enterprise;
    QList<TTrapBinding> Bindings;
};

// What a device trap names: its sender and the receiver index that its acknowledgement carries.
struct TDeviceTrap {
    TMonitorType MonitorType = TMonitorType::Fyrna;
    QString SerialNumber;
    int ReceiverIndex = 0;
};

// Empty for anything but a well-formed version 1 Trap-PDU.
std::optional<TSnmpTrap> DecodeTrapDatagram(const QByteArray& datagram);

// Empty for a trap of another enterprise, one that names no serial number, or one with a receiver
// index that is no integer.
std::optional<TDeviceTrap> ReadDeviceTrap(const TSnmpTrap& trap);

// Whether oid is prefix or lies under it, compared by whole arcs ("1.2" is under "1.2" and
// "1.2.", never under "1.2" as "1.23" is).
bool OidIsUnder(const QString& oid, const QString& prefix);

}  // namespace ovd
