// Device entries of the oldest RPS list files (versions 2, 3 and 6): flat records that become a new
// device with its model's defaults and the stored values applied through its properties.

#include "core/Reader.h"
#include "core/Translations.h"
#include "devices/framework/RpsList.h"

namespace ovd {
namespace {

constexpr int kFirstVersionWithRackData = 3;
constexpr int kVersionWithProtocol = 6;
constexpr int kOldRackDataPairs = 3;
constexpr int kProtocolCount = 6;

// The record as the old file holds it.
struct TV15RpsSettings {
    int RpsId = 0;
    TMonitorType MonitorType = TMonitorType::Fyrna;
    QString Name;
    QString Location;
    bool CommsEnabled = false;
};

struct TV15CommsSettings {
    QString ModemName;
    QString Address;
    int ComPort = 0;
    TCommProtocol Protocol = cpTarselP;
    QString PhoneNumber;
};

// Versions 2 and 3 store no protocol, so it is derived from the model; models not named here get
// cpTarselP.
TCommProtocol ProtocolOfModel(TMonitorType monitorType)
{
    switch (monitorType) {
    case TMonitorType::Fyrna:
        return cpSNMP;
    case TMonitorType::Lisko:
        return cpLisko;
    case TMonitorType::Zorvel:
        return cpRCP;
    default:
        return cpTarselP;
    }
}

// The record has no field names or lengths, so each value must be read in stored order, even those
// that are not kept. An error raised here ends the whole load, not just this entry.
void ReadRecords(TReader& reader, int listVersion, TV15RpsSettings& rps, TV15CommsSettings& comms)
{
    const QString idText = reader.ReadString();
    bool ok = false;
    rps.RpsId = idText.trimmed().toInt(&ok);
    if (!ok)
        throw EReadError(TranslateFormat(QStringLiteral("'%s' is not a valid integer value"), {idText}));
    const int type = reader.ReadInteger();
    if (!IsValidMonitorType(type))
        throw EReadError(TranslateText(QStringLiteral("RPS Monitor Type Stored with Incorrect Value")));
    rps.MonitorType = static_cast<TMonitorType>(type);
    comms.ModemName = reader.ReadString();
    comms.Address = reader.ReadString();
    comms.ComPort = reader.ReadInteger();
    rps.CommsEnabled = reader.ReadBoolean();
    rps.Name = reader.ReadString();
    rps.Location = reader.ReadString();
    // Read only to move past it: one boolean and three pairs of a string and an integer, none of
    // which the new device takes over.
    if (listVersion >= kFirstVersionWithRackData) {
        reader.ReadBoolean();
        for (int i = 0; i < kOldRackDataPairs; ++i) {
            reader.ReadString();
            reader.ReadInteger();
        }
    }
    if (listVersion == kVersionWithProtocol) {
        const int protocol = reader.ReadInteger();
        // Only 0 to 5 may be cast to the enum.
        if (protocol < 0 || protocol >= kProtocolCount)
            throw EReadError(TranslateText(QStringLiteral("Comms Protocol Stored with Incorrect Value")));
        comms.Protocol = static_cast<TCommProtocol>(protocol);
        comms.PhoneNumber = reader.ReadString();
    } else {
        comms.Protocol = ProtocolOfModel(rps.MonitorType);
    }
}

}  // namespace

std::unique_ptr<TRps> ReadOldRpsListEntry(TReader& reader, int listVersion)
{
    TV15RpsSettings settings;
    TV15CommsSettings comms;
    ReadRecords(reader, listVersion, settings, comms);

    // The new device starts with its model's defaults, which remain for everything the old record
    // does not set.
    std::unique_ptr<TRps> rps = TRps::CreateNew(settings.RpsId, CreateRpsIdentity(settings.MonitorType));
    rps->Location = settings.Location;
    rps->Name = settings.Name;
    std::unique_ptr<TRpsProperties> props = rps->GetProperties();
    props->CommsEnabled = settings.CommsEnabled;
    TCommsSettingsProperties& c = props->CommsSettings;
    c.MonitorType = settings.MonitorType;
    // The old record has no link type, so it follows from the protocol. For the other protocols,
    // such as cpLisko, the link type that GetProperties returned stays.
    if (comms.Protocol == cpSNMP)
        c.LinkType = ltRas;
    else if (comms.Protocol == cpTarselP)
        c.LinkType = ltDirect;
    c.ModemName = comms.ModemName;
    c.Address = comms.Address;
    // The old file holds only the port number: 3 becomes "COM3".
    c.Port = QStringLiteral("COM") + QString::number(comms.ComPort);
    c.Protocol = comms.Protocol;
    c.PhoneNumber = comms.PhoneNumber;
    // Checked before anything is applied. A refusal throws, the half-built device is freed with
    // its pointer, and LoadFromFile shows the message and goes on with an empty list.
    if (!rps->ValidateProperties(*props))
        throw EStreamError(TranslateFormat(
            QStringLiteral("Upgrading version %d 'rpslist.bin', file contains invalid Rps properties."), {listVersion}));
    rps->SetProperties(*props);
    return rps;
}

}  // namespace ovd
