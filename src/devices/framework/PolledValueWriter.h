#pragma once
// Writes the polled-value cache files on a thread of its own. Each write syncs the file to disk,
// which on the main thread took a third of the program's time while thousands of devices
// registered. A newer write of a file replaces one still waiting; readers see the waiting data, so
// the cache reads as if written at once. Failures are reported on the main thread.

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace ovd {

class TPolledValueWriter {
public:
    TPolledValueWriter();
    // Writes what waits, then ends the thread.
    ~TPolledValueWriter();
    TPolledValueWriter(const TPolledValueWriter&) = delete;
    TPolledValueWriter& operator=(const TPolledValueWriter&) = delete;

    void Write(const QString& fileName, QByteArray data);
    // Forgets a waiting write and deletes the file.
    void Remove(const QString& fileName);
    // The data of the newest write not yet on disk.
    std::optional<QByteArray> Waiting(const QString& fileName) const;
    bool Exists(const QString& fileName) const;
    // Returns when every write asked for so far is on disk (or failed).
    void Flush();

private:
    void Run();

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDone;
    std::map<QString, QByteArray> FQueue;
    // The write under way, readable while it is.
    QString FCurrentName;
    QByteArray FCurrentData;
    bool FStop = false;
    std::thread FThread;
};

TPolledValueWriter& GetPolledValueWriter();

}  // namespace ovd
