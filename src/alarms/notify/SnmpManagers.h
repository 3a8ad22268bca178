#pragma once
// The SNMP managers that receive the alarm traps and the trap settings all of them share, kept in
// "SnmpManagers.bin" of the data directory. The notifier reads them as its trap managers.

#include "alarms/AlarmNotifier.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

class TReader;
class TWriter;

class TSnmpManager {
public:
    TSnmpManager();

    std::int32_t Id = 0;
    QString Name;
    // IP address or host name.
    QString Address;
    // 0 all alarms, 1 critical and major/urgent, 2 critical only, 3 none.
    std::uint8_t SystemAlarms = 0;
    // 0 all alarms, 1 urgent only, 2 none.
    std::uint8_t RectifierAlarms = 0;
    // 0 send once, 1 repeat while active, 2 repeat until acknowledged, 3 on activate and deactivate.
    std::uint8_t Frequency = 0;
    bool Heartbeat = false;
};

class TSnmpManagers : public ITrapManagers {
public:
    static constexpr int kVersion = 5;

    // The file of the data directory.
    TSnmpManagers();
    explicit TSnmpManagers(QString fileName);

    // A missing file leaves the defaults; an unreadable one raises EReadError.
    void Load();
    // Always in the current version, through the save helper.
    void Save() const;
    void ReadFromStream(TReader& reader);
    void WriteToStream(TWriter& writer) const;

    std::unique_ptr<TSnmpManagers> Clone() const;
    void Assign(const TSnmpManagers& source);

    int GetCount() const { return static_cast<int>(FManagers.size()); }
    TSnmpManager& GetManager(int index) const { return *FManagers.at(index); }
    int IndexOfId(int id) const;
    TSnmpManager* FindById(int id) const;
    TSnmpManager& AddManager();
    bool DeleteManager(const TSnmpManager& manager);

    // AgentAddress, or when none is set the machine's first address, which is then kept.
    QString GetAgentAddress();
    // The machine's own IPv4 addresses, loopback left out, in the platform's order.
    static QStringList GetLocalAddresses();

    // The notifier's view.
    std::vector<TTrapManagerInfo> Managers() const override;
    int GetDefaultRepeatDelay() const override { return DefaultRepeatDelay; }
    QString GetHeartbeatString() const override { return HeartbeatString; }
    int GetHeartbeatRepeatDelay() const override { return HeartbeatRepeatDelay; }

    QString FileName;
    std::int32_t NextId = 0;
    // Minutes.
    std::int32_t DefaultRepeatDelay = 30;
    std::int32_t RemotePort = 162;
    QString Community;
    QString HeartbeatString;
    // Minutes.
    std::int32_t HeartbeatRepeatDelay = 30;
    QString AgentAddress;

private:
    std::vector<std::unique_ptr<TSnmpManager>> FManagers;
};

// The shared managers, loaded on first use; raises EReadError while the file cannot be read.
TSnmpManagers& GetSnmpManagers();
// Makes the shared managers the notifier's trap managers and saves them when the program ends.
void UseSnmpManagers();

}  // namespace ovd
