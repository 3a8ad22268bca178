#pragma once
// How one device is reached: model, protocol, kind of line, port or modem, address, TCP host and
// port (optionally through the comms proxy), baud rate, modem script, callback polling and the
// serial number the device must report. Every device owns one.

#include "comms/base/ICommsSettings.h"
#include "core/CommTypes.h"
#include "core/Exception.h"
#include "core/MonitorType.h"

#include <QString>
#include <memory>
#include <optional>

namespace ovd {

class TModemScript;
class TReader;
class TWriter;

// A validation failure of comms settings.
class ECommsSettingsError : public Exception {
public:
    using Exception::Exception;
};

// The editable copy of a device's settings. The script is shared with the settings, not copied.
struct TCommsSettingsProperties {
    TMonitorType MonitorType = TMonitorType::Fyrna;
    TLinkType LinkType = ltDirect;
    QString ModemName;
    QString Address;
    QString Port;
    quint32 BaudRate = 0;
    TCommProtocol Protocol = cpTarselP;
    QString PhoneNumber;
    std::shared_ptr<TModemScript> ModemScript;
    bool PollByCallback = false;
    QString SerialNumber;
    QString IpPort;
    QString IpHost;
    bool Telnet = false;
};

class TCommsSettings : public ICommsSettings {
public:
    TCommsSettings(TMonitorType monitorType, int rpsId);
    // After the ident "TCommsSettings", which the caller has read. Raises EReadError.
    static std::unique_ptr<TCommsSettings> CreateFromStream(TReader& reader, int listVersion, int rpsId);
    void WriteToStream(TWriter& writer) const;

    // Address, baud rate, protocol and link type of the model; port, number, host, port and telnet
    // to their defaults. Modem, script, callback polling and serial number stay.
    void SetDefaults(TMonitorType monitorType);

    int GetRpsId() const override { return RpsId; }
    TMonitorType GetMonitorType() const override { return MonitorType; }
    TCommProtocol GetProtocol() const override { return Protocol; }
    QString GetAddress() const override { return Address; }
    QString GetPortKey() const override;
    TConnectionSettings GetConnectionSettings() const override;
    TLinkType GetLinkType() const override { return LinkType; }
    bool PollsByCallback() const override { return PollByCallback; }
    TTcpLine GetTcpLine() const override { return {GetIpHost(), IpPort, Telnet}; }
    TRemoteEnd GetRemoteEnd() const override;
    void ChangeProtocol(TCommProtocol protocol, TMonitorType monitorType, const QString& address) override;

    QString GetModemName() const { return ModemName; }
    bool UsesProxy() const;
    QString GetIpHost() const;
    QString GetProxyHost() const;
    QString GetProxyPort() const;
    bool IsDialUp() const { return LinkType == ltTapiModem || LinkType == ltModemPool; }
    QString GetLinkDescription() const;
    // Leaves s as it is for a link type that has no address to show.
    void GetAddressDescription(QString& s) const;

    TCommsSettingsProperties GetProperties() const;
    // The first failing check's text goes to errorText (for the caller's error box); Props may be
    // normalised (trimmed host, plain decimal addresses) even when a later check fails.
    static bool ValidateProperties(TCommsSettingsProperties& props, QString* errorText = nullptr);
    // Takes every value over, the script included (the old one is released).
    void SetProperties(const TCommsSettingsProperties& props);

    TLinkType LinkType = ltDirect;
    const int RpsId;
    TMonitorType MonitorType;
    QString ModemName;
    QString Address;
    TCommProtocol Protocol = cpTarselP;
    QString Port;
    quint32 BaudRate = 0;
    QString PhoneNumber;
    std::shared_ptr<TModemScript> ModemScript;
    bool PollByCallback = false;
    QString ExpectedSerialNumber;
    // Read from a stored dial-up networking link, which the model's defaults replaced.
    bool RasLinkReplaced = false;
    QString IpHost;
    QString IpPort;
    bool Telnet = false;

private:
    // A TCP line's key and what it was made of. Every request the comm manager routes asks for
    // its line's key; the fields are set directly by their owners, so the key is made again
    // whenever one of them differs from what it was made of.
    struct TEthernetKey {
        TCommProtocol Protocol = cpTarselP;
        QString Address;
        QString IpHost;
        QString IpPort;
        int Limit = 0;
        quint64 HostsGeneration = 0;
        QString Key;
    };

    static void CheckProperties(TCommsSettingsProperties& props);
    QString EthernetKey() const;
    QString MakeEthernetKey(int limit) const;

    // Tells settings objects apart in the keys of multiplexed proxy connections.
    const quint64 FSerial;
    mutable std::optional<TEthernetKey> FEthernetKey;
};

// Forgets the host:port texts that the connection-limit keys are numbered by (tests only).
void ResetConnectionLimitHosts();

}  // namespace ovd
