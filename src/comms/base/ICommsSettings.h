#pragma once
// What the comms layer reads of an RPS's comms settings. The settings themselves belong to the
// device framework, which registers nothing: each settings object implements this directly.

#include "comms/base/ConnectionSettings.h"
#include "core/CommTypes.h"
#include "core/MonitorType.h"

#include <QString>

namespace ovd {

class ICommsSettings {
public:
    virtual int GetRpsId() const = 0;
    virtual TMonitorType GetMonitorType() const = 0;
    virtual TCommProtocol GetProtocol() const = 0;
    virtual QString GetAddress() const = 0;
    // The key of the line (comm server) that serves this RPS.
    virtual QString GetPortKey() const = 0;
    // Everything a link layer and its device need to open the line.
    virtual TConnectionSettings GetConnectionSettings() const = 0;
    // Parts of those settings that the port asks for at every request, without making them all
    // (which reads the proxy options from the configuration file).
    virtual TLinkType GetLinkType() const { return GetConnectionSettings().LinkType; }
    virtual bool PollsByCallback() const { return GetConnectionSettings().PollByCallback; }
    virtual TTcpLine GetTcpLine() const
    {
        const TConnectionSettings s = GetConnectionSettings();
        return {s.IpHost, s.IpPort, s.TelnetProcessing};
    }
    virtual TRemoteEnd GetRemoteEnd() const { return RemoteEndOf(GetConnectionSettings()); }
    // Switches the settings to another protocol stack with that stack's model and address (a
    // callback listener that finds the caller speaks the other protocol).
    virtual void ChangeProtocol(TCommProtocol protocol, TMonitorType monitorType, const QString& address) = 0;

protected:
    ~ICommsSettings() = default;
};

}  // namespace ovd
