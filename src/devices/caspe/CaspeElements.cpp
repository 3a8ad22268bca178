/*
 * Binds the plant values of a Caspe to named objects and gives them back again. MibSpecAvailable
 * creates an element's objects and registers live ones with real-time group 2, though the
 * batteries put this off until group 1 has been read; DestroyMibObjects reverses it through the
 * two release helpers. An object added to a MibSpecAvailable therefore needs a place in the
 * matching release list. The monitor owns the rectifier set and hands its events down to it, and
 * the set hands them on to the rectifiers.
 */
#include "devices/caspe/CaspeElements.h"

#include "core/Translations.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// TDateTime counts days, and the double keeps the division fractional: 43200 seconds on gives
// 43200 / 86400.0 = 0.5, a start half a day ago.
constexpr double kCaspeSecondsPerDay = 86400.0;

// An unbound or unread object counts as no match, which is where the callers' false for an unread
// flag comes from.
bool HasCaspeValue(const TMibObject* obj, int value)
{
    return obj && obj->GetValueIsSet() && obj->GetIntegerValue() == value;
}

// Unregisters each bound object from its group and releases it.
void ReleaseConfig(TMiniElement& element, std::initializer_list<TMibObject**> objects)
{
    for (TMibObject** obj : objects) {
        if (*obj)
            element.UnregisterConfig2Object(*obj);
        element.ReleaseMibObject(*obj);
    }
}

// With registered false the objects are released without being unregistered, for those that were
// created but never joined the group.
void ReleaseRealTime2(TMiniElement& element, std::initializer_list<TMibObject**> objects, bool registered = true)
{
    for (TMibObject** obj : objects) {
        if (*obj && registered)
            element.UnregisterRealTime2Object(*obj);
        element.ReleaseMibObject(*obj);
    }
}

}  // namespace

void TCaspeSystem::MibSpecAvailable()
{
    // std::pair stores the literals as const char*, so names of different lengths make one list
    // type; obj is the address of the member, and writing through it sets the member.
    for (auto [obj, name] : {std::pair{&SystemType, "cid-System-Type"},
                             std::pair{&SystemSerialNumber, "cid-System-Serial-Number"},
                             std::pair{&Location, "cid-System-Location"},
                             std::pair{&SerialNumber, "cid-Caspe-Serial-Number"},
                             std::pair{&Address, "cid-Caspe-Address"},
                             std::pair{&HardwareVersion, "csys-Hardware-Version"},
                             std::pair{&ConfigurationName, "ci-Configuration-Name"},
                             std::pair{&RunUpDate, "csys-Run-Up-Date"},
                             std::pair{&BaudRate, "cid-Console-Port-Baud-Rate"},
                             std::pair{&BatteryKindFlag, "ci-Battery-Kind-Flag"},
                             std::pair{&HostData, "csys-Host-Data"}})
        *obj = CreateConfigObject(QString::fromLatin1(name));
    // The software version is a configuration item the device reports with its live values.
    SoftwareVersion = GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("csys-Software-Version"));
    RegisterRealTime2Object(SoftwareVersion);
    SecondsOn = CreateRealTimeObject(QStringLiteral("rsv-Seconds-On"));
    RegisterRealTime2Object(SecondsOn);
    AuxTemperature = CreateRealTimeObject(QStringLiteral("rana-Aux-Temp"));
    RegisterRealTime2Object(AuxTemperature);
}

void TCaspeSystem::DestroyMibObjects()
{
    ReleaseConfig(*this, {&SystemType, &SystemSerialNumber, &Location, &SerialNumber, &Address, &HardwareVersion,
                          &ConfigurationName, &RunUpDate, &BaudRate, &BatteryKindFlag, &HostData});
    // SoftwareVersion goes with the real-time objects although it is a configuration item, because
    // group 2 is where it was registered.
    ReleaseRealTime2(*this, {&SoftwareVersion, &SecondsOn, &AuxTemperature});
}

bool TCaspeSystem::IsBatteryString() const
{
    return HasCaspeValue(BatteryKindFlag, kBatteryIsString);
}

void TCaspeSystem::ComputeStartTime()
{
    // Seconds-on is unsigned: a count above the signed range still lies in the past.
    if (SecondsOn && SecondsOn->GetValueIsSet())
        StartTime = NowDateTime() - SecondsOn->GetCardinalValue() / kCaspeSecondsPerDay;
}

void TCaspeVoltages::MibSpecAvailable()
{
    FloatVoltage = CreateConfigObject(QStringLiteral("csv-Float-Voltage"));
    BusVoltage = CreateRealTimeObject(QStringLiteral("rana-Bus-Voltage"));
    RegisterRealTime2Object(BusVoltage);
}

void TCaspeVoltages::DestroyMibObjects()
{
    ReleaseConfig(*this, {&FloatVoltage});
    ReleaseRealTime2(*this, {&BusVoltage});
}

void TCaspeLoad::MibSpecAvailable()
{
    LoadCurrent = CreateRealTimeObject(QStringLiteral("rana-Load-Current"));
    RegisterRealTime2Object(LoadCurrent);
}

void TCaspeLoad::DestroyMibObjects()
{
    ReleaseRealTime2(*this, {&LoadCurrent});
}

void TCaspeBatteries::MibSpecAvailable()
{
    CellsPerString = CreateConfigObject(QStringLiteral("cb-Cells-Per-String"));
    C10Capacity = CreateConfigObject(QStringLiteral("cbcl-C10-Battery-Capacity"));
    for (auto [obj, name] : {std::pair{&BatteryCurrent, "rana-Battery-Current"},
                             std::pair{&BatteryTemperature, "rana-Battery-Temperature"},
                             std::pair{&NumberOfTrays, "rdt-Number-Of-Registered-BatteryTrays"},
                             std::pair{&StateOfHealth, "rdt-State-Of-Health"},
                             std::pair{&ReserveTime, "rdt-Reserve-Time"},
                             std::pair{&StateOfCharge, "rdt-State-Of-Charge-Percent"},
                             std::pair{&DischargeCondition, "rbcl-Battery-Discharge-Condition"}})
        *obj = CreateRealTimeObject(QString::fromLatin1(name));
}

void TCaspeBatteries::RealTime1Available()
{
    // Should the event come again, the flag holds off a second registration. BatteryCurrent stands
    // for the seven objects, as MibSpecAvailable creates them together.
    if (RealTimeRegistered || !BatteryCurrent)
        return;
    for (TMibObject* obj : RealTimeObjects())
        RegisterRealTime2Object(obj);
    RealTimeRegistered = true;
}

void TCaspeBatteries::DestroyMibObjects()
{
    ReleaseConfig(*this, {&CellsPerString, &C10Capacity});
    // The flag is passed on before it is cleared: a teardown before group 1 was read must not
    // unregister objects that never joined. Clearing it lets the next binding register anew.
    ReleaseRealTime2(*this, {&BatteryCurrent, &BatteryTemperature, &NumberOfTrays, &StateOfHealth, &ReserveTime,
                             &StateOfCharge, &DischargeCondition},
                     RealTimeRegistered);
    RealTimeRegistered = false;
}

void TCaspeACMetering::MibSpecAvailable()
{
    MeteringFlag = CreateConfigObject(QStringLiteral("cacm-AC-Metering"));
    // Both readings are registered whatever the metering flag says; IsFitted has to be asked
    // separately.
    ACVoltage = CreateRealTimeObject(QStringLiteral("rana-AC-Voltage"));
    RegisterRealTime2Object(ACVoltage);
    ACCurrent = CreateRealTimeObject(QStringLiteral("rana-AC-Current"));
    RegisterRealTime2Object(ACCurrent);
}

void TCaspeACMetering::DestroyMibObjects()
{
    ReleaseConfig(*this, {&MeteringFlag});
    ReleaseRealTime2(*this, {&ACVoltage, &ACCurrent});
}

bool TCaspeACMetering::IsFitted() const
{
    return HasCaspeValue(MeteringFlag, kFitted);
}

void TCaspeRectifier::BindObjects(int number)
{
    Number = number;
    BindCells(QStringLiteral("rectt"), QStringLiteral("rectct"), number, true);
}

TCaspeRectifiers::TCaspeRectifiers(TMiniRps& rps) : TMiniElement(rps)
{
    // Number n sits at index n - 1, so rectifier 6 is at index 5. The six are made once here and
    // stay for the life of the set; a new specification rebinds them instead of replacing them.
    for (int number = 1; number <= kRectifiers; ++number)
        Rectifiers[static_cast<size_t>(number - 1)] = std::make_unique<TCaspeRectifier>(rps, number);
}

TCaspeRectifiers::~TCaspeRectifiers()
{
    // Destroying must be set after the teardown: DestroyMibObjects and Forward return at once when
    // it is set, and the objects would not be released here.
    TCaspeRectifiers::DestroyMibObjects();
    Destroying = true;
}

void TCaspeRectifiers::MibSpecAvailable()
{
    OutputPower = CreateConfigObject(QStringLiteral("crect-Rectifier-Output-Power"));
    RatedCurrent = CreateConfigObject(QStringLiteral("crect-Rated-Rectifier-Current"));
    for (int number = 1; number <= kRectifiers; ++number)
        GetRectifier(number).BindObjects(number);
    Bound = true;
}

void TCaspeRectifiers::DestroyMibObjects()
{
    // The monitor's destructor calls this and then deletes the set, whose own destructor calls it
    // again; Bound makes the second call do nothing.
    if (!Bound || Destroying)
        return;
    ReleaseConfig(*this, {&OutputPower, &RatedCurrent});
    Forward(&TMiniElement::DestroyMibObjects);
    Bound = false;
}

void TCaspeRectifiers::Forward(void (TMiniElement::*hook)())
{
    if (Destroying)
        return;
    // The calls go through a pointer to a TMiniElement member, which still dispatches virtually,
    // so a rectifier's override runs.
    for (auto& rectifier : Rectifiers)
        ((*rectifier).*hook)();
}

TCaspeMonitor::TCaspeMonitor(TMiniRps& rps) : TMiniElement(rps), Rectifiers(std::make_unique<TCaspeRectifiers>(rps)) {}

TCaspeMonitor::~TCaspeMonitor()
{
    // The members outlive the destructor's body, so Rectifiers can still be reached here.
    TCaspeMonitor::DestroyMibObjects();
}

void TCaspeMonitor::MibSpecAvailable()
{
    UrgentSummary = CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {1}, 1);
    NonUrgentSummary = CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {2}, 1);
    RegisterRealTime2Object(UrgentSummary);
    RegisterRealTime2Object(NonUrgentSummary);
    Rectifiers->MibSpecAvailable();
}

void TCaspeMonitor::DestroyMibObjects()
{
    ReleaseRealTime2(*this, {&UrgentSummary, &NonUrgentSummary});
    Rectifiers->DestroyMibObjects();
}

void TCaspeMonitor::GetMonitorName(QString& name) const
{
    name = TranslateText(QStringLiteral("Caspe"));
}

}  // namespace ovd
