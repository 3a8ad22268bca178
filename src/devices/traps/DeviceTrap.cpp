/*
 * Answers a trap in two steps: it looks up the registered device that sent it, then hands that
 * device's polling manager an object to write as acknowledgement and asks for a poll. Which object
 * that is depends on the monitor type: one plain object for a Fyrna, one table cell per receiver
 * for the other handled types.
 */
#include "devices/traps/DeviceTrap.h"

#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "mib/MibObject.h"
#include "mib/MibSpecCatalogue.h"

namespace ovd {

std::unique_ptr<TMibObject> CreateTrapAcknowledgement(const TRps& rps, int receiverIndex)
{
    // Identity must be set: it is dereferenced before anything else.
    const TRpsIdentity& identity = *rps.Identity;
    switch (identity.MonitorType) {
    case TMonitorType::Fyrna: {
        // Every release has it in its real-time file.
        const auto* fyrna = dynamic_cast<const TFyrnaIdentity*>(&identity);
        // A Fyrna is looked up by its real-time version; the plain version serves only when the
        // identity is not a TFyrnaIdentity.
        const int version = fyrna ? fyrna->RealTimeVersion : identity.Version;
        std::unique_ptr<TMibObject> object =
            GetMibSpecCatalogue().LoadInterface(TMonitorType::Fyrna, version, true).CreateMibObject(
                QStringLiteral("rst-Trap-Acknowledged"));
        object->SetIntegerValue(1);
        return object;
    }
    case TMonitorType::Hesta:
    case TMonitorType::Eskel:
    case TMonitorType::Kemba:
        // The receiver index picks the cell, so receiver 3 gets the object with index 3.
        return GetMibSpecCatalogue()
            .LoadInterface(identity.MonitorType, identity.Version, false)
            .CreateTableCell(QStringLiteral("r-Acknowledge-Alarm-Summary-Trap"), {receiverIndex});
    default:
        return nullptr;
    }
}

void HandleDeviceTrap(TMonitorType monitorType, const QString& serialNumber, int receiverIndex)
{
    TRpsList& list = GetRpsList();
    TRps* rps = list.FindRegisteredRps(monitorType, serialNumber);
    // An Eskel sends the traps of the Hesta it derives from.
    if (!rps && monitorType == TMonitorType::Hesta)
        rps = list.FindRegisteredRps(TMonitorType::Eskel, serialNumber);
    if (!rps || !rps->IsCommsActive())
        return;
    // A raise here leaves before the poll is asked for.
    std::unique_ptr<TMibObject> acknowledgement = CreateTrapAcknowledgement(*rps, receiverIndex);
    if (rps->PollingManager)
        rps->PollingManager->SetAlarmReportFlagObject(std::move(acknowledgement));
    // Asked for last, so that the acknowledgement is already in place when the polling starts.
    rps->PollDataNow();
}

}  // namespace ovd
