#pragma once
// The modems that listen for devices calling in: their names, kept in the data directory, and one
// callback server per name while communications run.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace ovd {

class TCallBackServer;

class TCallBackServerList {
public:
    TCallBackServerList() = default;
    ~TCallBackServerList();
    TCallBackServerList(const TCallBackServerList&) = delete;
    TCallBackServerList& operator=(const TCallBackServerList&) = delete;

    // Reads the file, or converts its text predecessor; a file that cannot be read leaves no names
    // and a warning. Never raises.
    void Load();
    // Raises EStreamError when the file cannot be written.
    void Save() const;
    QStringList GetDevices() const { return FNames; }
    // A name given twice is kept once, where it first appears.
    void SetDevices(const QStringList& names);

    // Only while no server runs.
    void StartServers();
    void StopServers();

    int ServerCount() const { return static_cast<int>(FServers.size()); }
    TCallBackServer* Server(int index) const { return FServers.at(static_cast<std::size_t>(index)).get(); }
    bool Running() const { return FRunning; }

    // Names := the list; on a fault none and a warning. True when the list was read.
    bool ParseDeviceList(QStringList lines, const QString& fileName);

private:
    void FreeServers();
    void ReadBinFile(const QString& fileName);

    QStringList FNames;
    std::vector<std::unique_ptr<TCallBackServer>> FServers;
    bool FRunning = false;
};

TCallBackServerList& GetCallBackServerList();
// Frees the single instance (finalisation, tests).
void ResetCallBackServerList();

}  // namespace ovd
