/*
 * Holds how one device is reached and derives from it what the comms layer needs. The constructor
 * fills in the model's defaults, SetProperties replaces the editable values as a whole, and
 * GetConnectionSettings and GetRemoteEnd copy the current ones out. GetPortKey names the line, so
 * settings with equal keys name the same one. For Ethernet that key is built by MakeEthernetKey
 * and, where possible, remembered by EthernetKey. Under a connection limit the slot numbering is
 * shared by all settings objects until ResetConnectionLimitHosts starts it again.
 */
#include "devices/framework/CommsSettings.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "devices/framework/ModemScript.h"

#include <QHash>
#include <QStringBuilder>
#include <QStringList>

namespace ovd {

namespace {

struct TModelDefaults {
    const char* Address;
    quint32 BaudRate;
    TCommProtocol Protocol;
};

constexpr TModelDefaults kLiskoDefaults{.Address = "1", .BaudRate = 2400, .Protocol = cpLisko};
constexpr TModelDefaults kZorvelDefaults{.Address = "255", .BaudRate = 19200, .Protocol = cpRCP};
constexpr TModelDefaults kOtherDefaults{.Address = "0", .BaudRate = 19200, .Protocol = cpTarselP};

const TModelDefaults& ModelDefaults(TMonitorType type)
{
    switch (type) {
    case TMonitorType::Lisko:
        return kLiskoDefaults;
    case TMonitorType::Zorvel:
        return kZorvelDefaults;
    default:
        return kOtherDefaults;
    }
}

// The host:port texts of TCP lines under a connection limit, numbered in order of first use.
// Hashed, so that thousands of devices cost no more.
QHash<QString, qsizetype>& ConnectionLimitHosts()
{
    static QHash<QString, qsizetype> hosts;
    return hosts;
}

// The keys of the connection slots: the lines that share a slot share its one text.
QList<QString>& ConnectionLimitKeys()
{
    static QList<QString> keys;
    return keys;
}

// Counts the times the numbering started again: keys made before then are stale.
quint64& ConnectionLimitHostsGeneration()
{
    static quint64 generation = 0;
    return generation;
}

// Numbers the settings objects from 1, so that a key can be made unique to one of them.
quint64 NextSettingsSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

const QString kProxyTag = QStringLiteral("PROXY=");

}  // namespace

// Both steps are needed: clearing restarts the numbering at 0, and the new generation makes each
// settings object drop the key it remembers from the old numbering. The slot texts stay, as they
// depend on the slot number alone.
void ResetConnectionLimitHosts()
{
    ConnectionLimitHosts().clear();
    ++ConnectionLimitHostsGeneration();
}

TCommsSettings::TCommsSettings(TMonitorType monitorType, int rpsId)
    : RpsId(rpsId), MonitorType(monitorType), FSerial(NextSettingsSerial())
{
    SetDefaults(monitorType);
}

// Leaves MonitorType, ModemName, the modem script, PollByCallback and the expected serial number
// as they are.
void TCommsSettings::SetDefaults(TMonitorType monitorType)
{
    const TModelDefaults& defaults = ModelDefaults(monitorType);
    Address = QString::fromLatin1(defaults.Address);
    BaudRate = defaults.BaudRate;
    Protocol = defaults.Protocol;
    LinkType = ltDirect;
    Port = QStringLiteral("COM1");
    PhoneNumber.clear();
    IpHost = QStringLiteral("localhost");
    IpPort = QStringLiteral("14000");
    Telnet = false;
}

// Modem and RAS lines are told apart by modem name and direct ones by port, so devices on the same
// COM port get the same key. The last return is reached only by a link type outside the cases.
QString TCommsSettings::GetPortKey() const
{
    switch (LinkType) {
    case ltRas:
    case ltTapiModem:
        return ModemName;
    case ltDirect:
        return Port;
    case ltEthernet:
        return EthernetKey();
    case ltModemPool:
    case ltWindowsMessaging:
        return QStringLiteral("//") + QLatin1String(LinkTypeNames[LinkType]);
    }
    return QStringLiteral("//Unknown Device");
}

QString TCommsSettings::EthernetKey() const
{
    const int limit = GetAppConfig().GetTcpSimultaneousConnectionLimit();
    // Without a limit the key may follow the proxy options of the configuration file: made anew.
    if (Protocol != cpSNMP && limit <= 0)
        return MakeEthernetKey(limit);
    const quint64 generation = ConnectionLimitHostsGeneration();
    // The remembered key holds only while every value it was made from is unchanged. Comparing
    // here means that the fields can be assigned directly, with no call to discard the key. For
    // SNMP only the address matters, otherwise host and port.
    if (FEthernetKey && FEthernetKey->Protocol == Protocol && FEthernetKey->Limit == limit
        && FEthernetKey->HostsGeneration == generation
        && (Protocol == cpSNMP ? FEthernetKey->Address == Address
                               : FEthernetKey->IpHost == IpHost && FEthernetKey->IpPort == IpPort))
        return FEthernetKey->Key;
    FEthernetKey = TEthernetKey{.Protocol = Protocol,
                                .Address = Address,
                                .IpHost = IpHost,
                                .IpPort = IpPort,
                                .Limit = limit,
                                .HostsGeneration = generation,
                                .Key = MakeEthernetKey(limit)};
    return FEthernetKey->Key;
}

QString TCommsSettings::MakeEthernetKey(int limit) const
{
    const QLatin1String head = QLatin1String(LinkTypeNames[ltEthernet]);
    if (Protocol == cpSNMP)
        return QStringLiteral("//") % head % QLatin1Char('/') % Address;
    const QString hostPort = IpHost % QLatin1Char(':') % IpPort;
    if (limit <= 0) {
        QString key = QStringLiteral("//") % head % QLatin1Char('/') % hostPort;
        // The serial gives each settings object its own key even for the same host and port, so
        // multiplexed proxy lines are not taken for one.
        if (UsesProxy() && GetAppConfig().GetIpProxyMultiplex())
            key += QString::number(FSerial);
        return key;
    }
    QHash<QString, qsizetype>& hosts = ConnectionLimitHosts();
    auto it = hosts.constFind(hostPort);
    // The size is read before the insertion, so the first host gets 0, the next 1 and so on.
    if (it == hosts.constEnd())
        it = hosts.insert(hostPort, hosts.size());
    // With a limit of 2, the first three hosts get numbers 0, 1 and 2 and so slots 0, 1 and 0: the
    // first and third share a key, and there are never more than two different keys.
    const qsizetype slot = *it % limit;
    QList<QString>& keys = ConnectionLimitKeys();
    if (keys.size() <= slot)
        keys.resize(slot + 1);
    if (keys[slot].isEmpty())
        keys[slot] = QStringLiteral("//") % head % QStringLiteral("/TCPConnLimit:") % QString::number(slot);
    return keys[slot];
}

// Without a space indexOf gives -1, and left(-1) returns the whole text.
QString TCommsSettings::GetIpHost() const
{
    // The host before its options (" PROXY", " NOPROXY"); asked at every session, where a
    // section() of the text cost more than the rest of the comparison of two lines.
    return IpHost.left(IpHost.indexOf(QLatin1Char(' ')));
}

// The leading space in both options matters: " NOPROXY" does not contain " PROXY", so it also
// falls through to false when the proxy is on by default.
bool TCommsSettings::UsesProxy() const
{
    const QString host = IpHost.toUpper();
    if (GetAppConfig().GetIpProxyDefault() && !host.contains(QStringLiteral(" NOPROXY")))
        return true;
    return host.contains(QStringLiteral(" PROXY"));
}

// Searches an upper-case copy but cuts from IpHost, which keeps the case as typed. In "gw1
// PROXY=Px:8080" the tag is at 4, the host starts at 10 and the colon is at 12, giving "Px". With
// no colon after the tag the rest of the text is taken.
QString TCommsSettings::GetProxyHost() const
{
    const QString host = IpHost.toUpper();
    QString result;
    const qsizetype tag = host.indexOf(kProxyTag);
    if (tag >= 0) {
        const qsizetype from = tag + kProxyTag.size();
        const qsizetype colon = host.indexOf(QLatin1Char(':'));
        result = IpHost.mid(from, colon < from ? -1 : colon - from);
    } else {
        result = GetAppConfig().GetIpProxyHost();
    }
    return result.isEmpty() ? QStringLiteral("localhost") : result;
}

// Takes the port from the host text only when a colon follows the tag, as in "gw1 PROXY=Px:8080",
// which gives "8080"; otherwise the configured port applies.
QString TCommsSettings::GetProxyPort() const
{
    const QString host = IpHost.toUpper();
    const qsizetype tag = host.indexOf(kProxyTag);
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    if (tag >= 0 && colon > tag)
        return IpHost.mid(colon + 1);
    return GetAppConfig().GetIpProxyPort();
}

// Goes through the full property set, so everything but these three values is written back
// unchanged.
void TCommsSettings::ChangeProtocol(TCommProtocol protocol, TMonitorType monitorType, const QString& address)
{
    TCommsSettingsProperties props = GetProperties();
    props.Protocol = protocol;
    props.MonitorType = monitorType;
    props.Address = address;
    SetProperties(props);
}

TConnectionSettings TCommsSettings::GetConnectionSettings() const
{
    TConnectionSettings s;
    s.RpsId = RpsId;
    s.LinkType = LinkType;
    s.PortKey = GetPortKey();
    s.Address = Address;
    s.Baud = static_cast<int>(BaudRate);
    s.TelnetProcessing = Telnet;
    s.Port = Port;
    s.IpHost = GetIpHost();
    s.IpPort = IpPort;
    s.UsesProxy = UsesProxy();
    if (s.UsesProxy) {
        s.ProxyHost = GetProxyHost();
        // Text that is not a number gives port 0.
        s.ProxyPort = GetProxyPort().trimmed().toInt();
    }
    s.ModemName = ModemName;
    s.PhoneNumber = PhoneNumber;
    s.Script = ModemScript;
    s.PollByCallback = PollByCallback;
    s.Protocol = Protocol;
    return s;
}

// Sets only part of the connection settings; whatever else RemoteEndOf comes to depend on must be
// filled in here too.
TRemoteEnd TCommsSettings::GetRemoteEnd() const
{
    // Asked at every session on an open link: the proxy options are not read.
    TConnectionSettings s;
    s.Protocol = Protocol;
    s.LinkType = LinkType;
    s.Address = Address;
    s.IpHost = GetIpHost();
    s.IpPort = IpPort;
    s.TelnetProcessing = Telnet;
    s.Port = Port;
    s.Baud = static_cast<int>(BaudRate);
    s.ModemName = ModemName;
    s.PhoneNumber = PhoneNumber;
    return RemoteEndOf(s);
}

QString TCommsSettings::GetLinkDescription() const
{
    switch (LinkType) {
    case ltEthernet:
        return TranslateText(QStringLiteral("Ethernet"));
    case ltDirect:
        return Port;
    case ltModemPool:
        return TranslateText(QStringLiteral("Modem Pool"));
    case ltRas:
    case ltTapiModem:
    case ltWindowsMessaging:
        return ModemName;
    }
    return {};
}

// For RAS, modem pool and Windows messaging links s is left untouched, so the caller's text
// stands. SNMP and IPCP are tested first because they show the bare address on any link type.
void TCommsSettings::GetAddressDescription(QString& s) const
{
    if (Protocol == cpSNMP || Protocol == cpIPCP) {
        s = Address;
        return;
    }
    switch (LinkType) {
    case ltEthernet:
        s = TranslateFormat(QStringLiteral("%s:%s(%s)"), {IpHost, IpPort, Address});
        break;
    case ltDirect:
        s = Address;
        break;
    case ltTapiModem:
        s = PhoneNumber;
        break;
    default:
        break;
    }
}

TCommsSettingsProperties TCommsSettings::GetProperties() const
{
    return TCommsSettingsProperties{
        .MonitorType = MonitorType,
        .LinkType = LinkType,
        .ModemName = ModemName,
        .Address = Address,
        .Port = Port,
        .BaudRate = BaudRate,
        .Protocol = Protocol,
        .PhoneNumber = PhoneNumber,
        .ModemScript = ModemScript,
        .PollByCallback = PollByCallback,
        .SerialNumber = ExpectedSerialNumber,
        .IpPort = IpPort,
        .IpHost = IpHost,
        .Telnet = Telnet,
    };
}

// Must cover the same fields as GetProperties: one missing from either would be lost or reset when
// ChangeProtocol reads the set and writes it back. RpsId and the serial are not part of it and
// stay with the object.
void TCommsSettings::SetProperties(const TCommsSettingsProperties& props)
{
    MonitorType = props.MonitorType;
    LinkType = props.LinkType;
    ModemName = props.ModemName;
    Address = props.Address;
    Port = props.Port;
    BaudRate = props.BaudRate;
    Protocol = props.Protocol;
    PhoneNumber = props.PhoneNumber;
    ModemScript = props.ModemScript;
    PollByCallback = props.PollByCallback;
    ExpectedSerialNumber = props.SerialNumber;
    IpPort = props.IpPort;
    IpHost = props.IpHost;
    Telnet = props.Telnet;
}

}  // namespace ovd
