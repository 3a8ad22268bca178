/*
 * Describes the Hesta's rectifiers to the shared registered-rectifier code. The collection holds
 * one set of column names and passes it to each rectifier it creates, after adjusting the
 * registration state to the current interface. Each rectifier then builds its status text from its
 * status flags and a separate AC fail cell.
 */
#include "devices/ryndo/hesta/HestaRectifiers.h"

#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {
namespace {

const QString kRegistrationState = QStringLiteral("r-Rectifier-Registration-State");

}  // namespace

bool THestaRectifier::HasAcFail() const
{
    // An unbound cell and one the device has not answered both count as no failure, and the value
    // is read only after those two tests.
    return ACFail && ACFail->GetValueIsSet() && ACFail->GetBooleanValue();
}

QString THestaRectifier::GetStatusText() const
{
    return RectifierStatusText(Status, GelvoHestaRectifierFlags(), "AC Fail", HasAcFail());
}

THestaRectifiers::THestaRectifiers(TMiniRps& rps) : TRegisteredRectifiers(rps)
{
    FNames.RegistrationState = kRegistrationState;
    FNames.SerialNumber = QStringLiteral("rRectifierRow-Rectifier-Serial-Number");
    FNames.Status = QStringLiteral("rRectifierRow-Rectifier-Status");
    FNames.ACFail = QStringLiteral("rRectifierRow-Rectifier-AC-Fail");
    FNames.ReportedACVoltage = QStringLiteral("rRectifierRow-Rectifier-Reported-AC-Voltage");
    FNames.ReportedVoltage = QStringLiteral("rRectifierRow-Rectifier-Reported-Voltage");
    FNames.ReportedCurrent = QStringLiteral("rRectifierRow-Rectifier-Reported-Current");
    FNames.MaxCurrentLimit = QStringLiteral("rRectifierRow-Rectifier-Maximum-Current-Limit");
    FNames.MaxPowerLimit = QStringLiteral("rRectifierRow-Rectifier-Maximum-Power-Limit");
    FNames.HeatsinkTemperature = QStringLiteral("rRectifierRow-Rectifier-Heatsink-Temperature");
}

// The name set is reused between calls, so the registration state is assigned both ways; merely
// clearing it would leave it empty after a change to a newer interface.
std::unique_ptr<TRectifier> THestaRectifiers::CreateRectifier(int number)
{
    // Older interfaces have no registration state: their rectifiers never show as present.
    FNames.RegistrationState = ReportsPresence() ? kRegistrationState : QString();
    // The flag table is the one GetStatusText uses, so both read the status bits alike.
    return std::make_unique<THestaRectifier>(Rps, number, FNames, GelvoHestaRectifierFlags());
}

bool THestaRectifiers::ReportsPresence() const
{
    // Without a loaded interface the answer is false, as for one that lacks the column.
    return Rps.MibSpec && Rps.MibSpec->HasMibTableColumn(kRegistrationState);
}

}  // namespace ovd
