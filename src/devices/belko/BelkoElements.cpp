/*
 * Binds the battery's two settings and three measured values, and takes them down again. The
 * measured values join real-time group 2 at a later group 1 event, so teardown has to know whether
 * that has happened.
 */
#include "devices/belko/BelkoElements.h"

#include "devices/mini/MiniRps.h"

namespace ovd {

void TBelkoBatteries::MibSpecAvailable()
{
    CellsPerString = CreateEditableObject(QStringLiteral("cb-Cells-Per-String"));
    TotalBatteryCapacity = CreateEditableObject(QStringLiteral("cb-Total-Battery-Capacity"));
    BatteryCurrent = CreateRealTimeObject(QStringLiteral("rana-Battery-Current"));
    BatteryTemperature = CreateRealTimeObject(QStringLiteral("rana-Battery-Temperature"));
    DischargeCondition = CreateRealTimeObject(QStringLiteral("rbcl-Battery-Discharge-Condition"));
}

void TBelkoBatteries::RealTime1Available()
{
    // RealTime1Changed lands here as well, so the flag keeps repeated group 1 events from
    // registering the values twice; a null BatteryCurrent means nothing is bound yet.
    if (RealTimeRegistered || !BatteryCurrent)
        return;
    for (TMibObject* obj : {BatteryCurrent, BatteryTemperature, DischargeCondition})
        RegisterRealTime2Object(obj);
    RealTimeRegistered = true;
}

void TBelkoBatteries::DestroyMibObjects()
{
    for (TMibObject** obj : {&CellsPerString, &TotalBatteryCapacity}) {
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    for (TMibObject** obj : {&BatteryCurrent, &BatteryTemperature, &DischargeCondition}) {
        if (*obj && RealTimeRegistered)
            UnregisterRealTime2Object(*obj);
        ReleaseMibObject(*obj);
    }
    // Cleared so that values bound later are registered afresh.
    RealTimeRegistered = false;
}

}  // namespace ovd
