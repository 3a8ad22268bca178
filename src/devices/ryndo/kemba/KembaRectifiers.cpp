/*
 * Tells the shared rectifier code which MIB names a Kemba rectifier uses and whether the system
 * runs on three phases. The interface version decides twice: CreateRectifier adds the power and
 * phase names, and BindOwnObjects binds the system flag, only when three-phase objects exist.
 * IsThreePhaseSystem then reads that flag.
 */
#include "devices/ryndo/kemba/KembaRectifiers.h"

#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObject.h"

namespace ovd {

// The list is built on the first call and shared afterwards, so the returned reference stays valid
// for the rest of the run.
const std::vector<TRectifierFlag>& KembaRectifierFlags()
{
    static const std::vector<TRectifierFlag> kFlags = LowTwelveBitFlags("Bad Current", "AC Fail");
    return kFlags;
}

TKembaRectifiers::TKembaRectifiers(TKemba& rps) : TRegisteredRectifiers(rps), Kemba(rps) {}

std::unique_ptr<TRectifier> TKembaRectifiers::CreateRectifier(int number)
{
    const bool threePhase = Kemba.HasThreePhaseObjects();
    const auto row = [](const char* item) { return QStringLiteral("rRectifierRow-Rectifier-") + QLatin1String(item); };
    // FNames is a member and outlives the call. Clearing it keeps phase names of a newer interface
    // from lingering when the next rectifier is made for an older one.
    FNames = {};
    FNames.RegistrationState = QStringLiteral("r-Rectifier-Registration-State");
    FNames.SerialNumber = row("Serial-Number");
    FNames.Status = row("Deduced-Status");
    FNames.ReportedACVoltage = row("Reported-AC-Voltage");
    FNames.ReportedVoltage = row("Reported-Voltage");
    FNames.ReportedCurrent = row("Reported-Current");
    if (threePhase) {
        FNames.OutputPower = row("Output-Power");
        FNames.Phase[0] = row("Phase-1");
        FNames.Phase[1] = row("Phase-2");
        FNames.Phase[2] = row("Phase-3");
    }
    FNames.MaxCurrentLimit = row("Maximum-Current-Limit");
    FNames.MaxPowerLimit = row("Maximum-Power-Limit");
    FNames.HeatsinkTemperature = row("Heatsink-Temperature");
    return std::make_unique<TRegisteredRectifier>(Rps, number, FNames, KembaRectifierFlags());
}

std::optional<bool> TKembaRectifiers::IsThreePhaseSystem() const
{
    if (!ThreePhaseSystem || !ThreePhaseSystem->GetValueIsSet())
        return std::nullopt;
    switch (ThreePhaseSystem->GetIntegerValue()) {
    case 0: return false;
    case 1: return true;
    default: return std::nullopt;
    }
}

// On an older interface nothing is bound here, and IsThreePhaseSystem answers unknown for a null
// flag.
void TKembaRectifiers::BindOwnObjects()
{
    if (Kemba.HasThreePhaseObjects())
        BindRealTime2(ThreePhaseSystem, QStringLiteral("rControlProcesses-Is-Three-Phase-System"));
}

}  // namespace ovd
