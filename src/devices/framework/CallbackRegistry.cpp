/*
 * Answers the callback servers from the device list: it makes settings for a callback modem, and
 * finds the RPS that called together with a function that moves its polling onto the answered
 * line. UseRpsListForCallbacks must run before the servers can reach it.
 */
#include "devices/framework/CallbackRegistry.h"

#include "devices/framework/CommsSettings.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"

namespace ovd {

std::shared_ptr<ICommsSettings> TCallbackRegistry::CreateCallbackSettings(const QString& modemName, int rpsId)
{
    auto settings = std::make_shared<TCommsSettings>(TMonitorType::Fyrna, rpsId);
    TCommsSettingsProperties props = settings->GetProperties();
    props.ModemName = modemName;
    props.Port = QStringLiteral("0");
    props.Address = QStringLiteral("0");
    props.Protocol = cpTarselP;
    props.LinkType = ltTapiModem;
    props.PhoneNumber.clear();
    settings->SetProperties(props);
    return settings;
}

std::optional<TCallbackRps> TCallbackRegistry::FindRegisteredRps(TMonitorType monitorType, const QString& serialNumber)
{
    TRps* rps = GetRpsList().FindRegisteredRps(monitorType, serialNumber);
    if (!rps || !rps->CommsSettings)
        return std::nullopt;
    TCallbackRps found;
    found.Settings = rps->CommsSettings.get();
    found.Location = rps->Location + QLatin1Char('\\') + rps->Name;
    const int rpsId = rps->RpsId;
    // Captures the id, not the pointer, and looks the RPS up again when called, as it may have
    // left the list by then.
    found.ConnectUsing = [this, rpsId](std::shared_ptr<ICommsSettings> settings) {
        auto* comms = dynamic_cast<TCommsSettings*>(settings.get());
        TRps* target = GetRpsList().FindRps(rpsId);
        if (!comms || !target)
            return;
        // Stored before ConnectUsing: the map now owns the object that comms points to, so the
        // reference passed on outlives this call.
        FHanded[rpsId] = std::move(settings);
        target->ConnectUsing(*comms);
    };
    return found;
}

void UseRpsListForCallbacks()
{
    static TCallbackRegistry registry;
    GetCallBackServices().Registry = &registry;
}

}  // namespace ovd
