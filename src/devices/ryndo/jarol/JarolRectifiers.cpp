/*
 * Creates the Jarol's rectifiers with the column names its interface really has, and manages two
 * toggles for restarting rectifiers and resetting lost communication. The toggles are built on
 * objects bound in BindOwnObjects, are told when polling stops, and are destroyed before the base
 * takes down the MIB objects.
 */
#include "devices/ryndo/jarol/JarolRectifiers.h"

#include "core/Translations.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibSpec.h"

namespace ovd {

const std::vector<TRectifierFlag>& JarolRectifierFlags()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<TRectifierFlag> kFlags = LowTwelveBitFlags("AC Fail", "Can Provide Power");
    return kFlags;
}

std::unique_ptr<TRectifier> TJarolRectifiers::CreateRectifier(int number)
{
    const auto data = [](const char* item) { return QStringLiteral("rRectifierData-") + QLatin1String(item); };
    // Prefers the first name and falls back to the second without checking that one.
    const auto either = [this](const QString& first, const QString& second) {
        return Rps.MibSpec->TableColumnExists(first) ? first : second;
    };
    // Starts from an empty set at each call, so no name from an earlier interface remains.
    FNames = {};
    FNames.RegistrationState = QStringLiteral("r-Rectifier-Registration-State");
    FNames.SerialNumber = either(data("Rect-Serial-Number"), data("Rectifier-Serial-Number"));
    FNames.Status = data("Rectifier-Deduced-Status");
    FNames.ReportedACVoltage = either(data("Mains-Voltage"), data("Rectifier-Mains-Voltage"));
    FNames.ReportedVoltage = data("Rectifier-Reported-Voltage");
    FNames.ReportedCurrent = data("Rectifier-Reported-Current");
    FNames.OutputPower = data("Rectifier-Output-Power");
    FNames.MaxCurrentLimit = data("Rectifier-Maximum-Current-Limit");
    FNames.MaxPowerLimit = data("Rectifier-Maximum-Power-Limit");
    FNames.HeatsinkTemperature = data("Rectifier-Heatsink-Temperature");
    return std::make_unique<TRegisteredRectifier>(Rps, number, FNames, JarolRectifierFlags());
}

void TJarolRectifiers::BindOwnObjects()
{
    // Bound before the toggle is made, which is handed the resulting object.
    BindRealTime(FRestartObject, QStringLiteral("r-Restart-Rectifier"));
    RestartToggle = std::make_unique<TJarolToggleStateElement>(
        Rps, TranslateText(QStringLiteral("restart all rectifiers")), FRestartObject);
    BindRealTime(FResetCommsLostObject, QStringLiteral("r-Reset-Rectifier-Comms-Lost"));
    // The text is a translation key, spelt the same as in the alarm element; a change here alone
    // would miss the translation.
    ResetCommsLostToggle = std::make_unique<TJarolToggleStateElement>(
        Rps, TranslateText(QStringLiteral("reset recitifer comms lost")), FResetCommsLostObject);
}

void TJarolRectifiers::PollingDisabled()
{
    TRegisteredRectifiers::PollingDisabled();
    ForwardPollingDisabled({RestartToggle.get(), ResetCommsLostToggle.get()});
}

void TJarolRectifiers::DestroyMibObjects()
{
    // The toggles go first because they were given pointers to objects that the base call may
    // destroy.
    RestartToggle.reset();
    ResetCommsLostToggle.reset();
    TRegisteredRectifiers::DestroyMibObjects();
}

}  // namespace ovd
