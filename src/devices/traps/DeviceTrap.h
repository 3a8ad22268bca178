#pragma once
// The main thread's answer to a device trap: the registered, active device that sent it is told,
// in its next alarm session, that its trap arrived, and is polled for its data at once.

#include "core/MonitorType.h"

#include <QString>
#include <memory>

namespace ovd {

class TMibObject;
class TRps;

// Main thread. Traps of unknown or inactive devices are ignored without a message. The device's
// polling manager keeps the acknowledgement (null for a model without one), freeing an older one,
// and writes it in the next session that reads the alarm state. Raises when the device's interface
// file cannot give the acknowledgement object.
void HandleDeviceTrap(TMonitorType monitorType, const QString& serialNumber, int receiverIndex);

// The object whose write acknowledges the device's trap, new and owned by the caller; null for a
// model without one. Raises when the device's interface file cannot give it.
std::unique_ptr<TMibObject> CreateTrapAcknowledgement(const TRps& rps, int receiverIndex);

}  // namespace ovd
