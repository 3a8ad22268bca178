/*
 * Binds the Hesta's measured values to MIB items. Voltages, load and batteries mostly hand a list
 * of names to their shared bases; the batteries also bind three shunts and work out a rating from
 * them whenever the second configuration group arrives or changes. The AC metering binds its own
 * cells, per phase, and only on interfaces with channels.
 */
#include "devices/ryndo/hesta/HestaMeasurements.h"

#include "devices/framework/PollingManager.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <algorithm>
#include <cmath>

namespace ovd {

THestaVoltages::THestaVoltages(TMiniRps& rps)
    : TRyndoVoltages(rps, {.MaxSystemVoltage = QStringLiteral("cConfigItems-Maximum-System-Voltage"),
                           .MinSystemVoltage = QStringLiteral("cConfigItems-Minimum-System-Voltage"),
                           .FloatVoltage = QStringLiteral("cConfigItems-Float-Voltage"),
                           .OperatingVoltage = QStringLiteral("rDynamics-Operating-Voltage"),
                           .TargetVoltage = QStringLiteral("rDynamics-Target-Voltage"),
                           .ControlVoltage = QStringLiteral("rDynamics-Base-Voltage"),
                           .BusVoltage = QStringLiteral("rDynamics-Bus-Voltage"),
                           .ACVoltage = QStringLiteral("rDynamics-AC-Voltage"),
                           .SystemPower = QStringLiteral("rDynamics-System-Power")})
{
}

THestaLoad::THestaLoad(TMiniRps& rps)
    : TRyndoLoad(rps, {.LoadCurrent = QStringLiteral("rDynamics-Load-Current"),
                       .RectifierCurrent = QStringLiteral("rDynamics-Rectifier-Current"),
                       .LoadPower = QStringLiteral("rDynamics-Load-Power")})
{
}

// The discharged ampere-hours are given as two candidate names, while every other value has one.
THestaBatteries::THestaBatteries(TMiniRps& rps)
    : TRyndoBatteries(rps, {.CellsPerString = QStringLiteral("cConfigItems-Cells-Per-String"),
                            .BatteryCapacity = QStringLiteral("cConfigItems-Battery-Capacity"),
                            .BatteryCurrent = QStringLiteral("rDynamics-Battery-Current"),
                            .BatteryTemperature = QStringLiteral("rDynamics-Battery-Temperature"),
                            .AhDischarged = {QStringLiteral("rDynamics-Ampere-Hours-Discharged"),
                                             QStringLiteral("rDynamics-Fast-Charge-Ah-Discharged")}})
{
}

void THestaBatteries::MibSpecAvailable()
{
    TRyndoBatteries::MibSpecAvailable();
    for (int i = 0; i < 3; ++i) {
        // The loop counter serves as both the array place and the row index, so rows 0 to 2 are
        // bound.
        BindConfigCell(ShuntType[i], QStringLiteral("c-Shunt-Type"), i);
        BindConfigCell(ShuntGain[i], QStringLiteral("c-Shunt-Gain"), i);
    }
}

// Adds up the gains per shunt type and keeps the largest total. Types 61, 61 and 62 with gains
// 100, 150 and 200.7 give sums of 250, 200.7 and 0, so the rating is 250. The sums start afresh on
// each call, so repeated updates don't accumulate.
void THestaBatteries::UpdateShuntRating()
{
    constexpr int kFirstRatedType = 61;
    double sums[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // A shunt the device did not answer adds nothing.
        if (!ShuntType[i] || !ShuntGain[i] || !ShuntType[i]->GetValueIsSet() || !ShuntGain[i]->GetValueIsSet())
            continue;
        // Maps types 61, 62 and 63 to slots 0, 1 and 2. Type 60 gives -1 and type 64 gives 3, and
        // both are passed over by the range test.
        const int slot = ShuntType[i]->GetIntegerValue() - kFirstRatedType;
        if (slot >= 0 && slot < 3)
            sums[slot] += ShuntGain[i]->GetRealValue();
    }
    // The fraction is dropped, not rounded: 250.9 becomes 250. If no shunt counted, the rating is
    // 0.
    ShuntRating = static_cast<int>(std::trunc(*std::max_element(std::begin(sums), std::end(sums))));
}

THestaACMetering::THestaACMetering(THesta& rps) : TRyndoElement(rps), Hesta(rps) {}

void THestaACMetering::MibSpecAvailable()
{
    // On an older interface every cell pointer stays null, so users of this element must test a
    // pointer before reading through it.
    if (!Hesta.SupportsChannels())
        return;
    BindRealTime2(Frequency, QStringLiteral("r-AC-Frequency"));
    BindRealTime2(Energy, QStringLiteral("r-AC-Energy"));
    // The cast gives null when the type is missing and also when it isn't an enumeration, so both
    // end in the same error.
    const auto* phases = dynamic_cast<const TMibEnumeratedType*>(Rps.MibSpec->FindMibType(QStringLiteral("AC-Phase")));
    if (!phases)
        throw EMibSpecError(QStringLiteral("The interface %1 has no enumeration \"AC-Phase\"").arg(Rps.MibSpec->FileName));
    // Pairs each member array with the ending of its item name. The arrays decay to pointers, so
    // binding through them fills the members themselves.
    const std::pair<TMibObject**, const char*> quantities[] = {
        {PhaseVoltage, "Voltage"},          {PhaseCurrent, "Current"},
        {PhaseRealPower, "Real-Power"},     {PhaseReactivePower, "Reactive-Power"},
        {PhaseApparentPower, "Apparent-Power"}, {PhasePowerFactor, "Power-Factor"},
        {PhaseHarmonicDistortion, "Harmonic-Distortion"},
    };
    for (const auto& [cells, quantity] : quantities) {
        const QString name = QStringLiteral("rACPhaseData-AC-Phase-") + QLatin1String(quantity);
        // Phases count from 0 in the arrays but are named from 1 in the enumeration: phase 0 looks
        // up the member called "1".
        for (int phase = 0; phase < 3; ++phase) {
            // The device numbers its phase rows by the enumeration member named after the phase.
            const TEnumValue* member = phases->FindValueByName(QString::number(phase + 1));
            if (!member)
                throw EMibSpecError(QStringLiteral("The interface %1 has no phase %2 in \"AC-Phase\"")
                                        .arg(Rps.MibSpec->FileName)
                                        .arg(phase + 1));
            // The row index is the member's value, not its name: were "1" to have the value 5, row
            // 5 would be bound to array place 0.
            BindRealTimeCell(cells[phase], name, member->Value, kPollRealTime2);
        }
    }
}

}  // namespace ovd
