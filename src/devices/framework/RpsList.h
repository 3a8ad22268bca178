#pragma once
// The list of every device of the installation, sorted by RPS id and owning its devices. It loads
// them from the RPS list file (converting older versions), saves the file when settings change,
// hands out new ids, runs the comms operations of all devices at once, and is the comm manager's
// look-up of a device's comms settings.

#include "core/FilerError.h"
#include "devices/framework/LiveRpsSet.h"
#include "devices/framework/Rps.h"

#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QTimer;

namespace ovd {

class ICommsSettings;
class TCommManager;

class EIncorrectRpsListFileVersion : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// The node-tree file names a device with another model than the list's.
class ENodeListRpsListMismatch : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// The key that the list sorts by: the id as six zero-padded digits (more for larger ids).
QString RpsKey(int rpsId);

class TRpsList {
public:
    static constexpr int kFileVersion = 32;

    TRpsList();
    ~TRpsList();
    TRpsList(const TRpsList&) = delete;
    TRpsList& operator=(const TRpsList&) = delete;

    // Reads the file; any failure shows the warning box and leaves the list empty. A file of
    // another version (or with the other duplicate-serial-number marker, or unreadable) is backed
    // up and written again as the current version.
    void LoadFromFile();
    // Writes the whole file or nothing: a file that cannot be written is left as it was, and the
    // failure gets a fault report and a warning box naming the file and the reason. False then.
    bool SaveToFile();
    // One save for a burst of changes (devices registering): the file is written a moment after
    // the first request, once for all that came meanwhile.
    void SaveSoon();
    // How long a save requested now waits: longer after a save that took long.
    int SaveWaitMs() const;
    // Writes the file now when a save is waiting.
    void FlushSave();
    bool SavePending() const;
    void BackupFile();
    void UpdateNextRpsId();
    // Pontals first: they refer to other devices.
    void Clear();

    int GetCount() const { return static_cast<int>(FEntries.size()); }
    // Entries that are not Pontals.
    int GetDeviceCount() const;
    // Null when index is out of range.
    TRps* GetRps(int index) const;
    TRps* FindRps(int rpsId) const;
    // Raises Exception when the id is listed already (the device is freed).
    TRps& AddRps(std::unique_ptr<TRps> rps);
    // A device for a node the user made, under the next free id.
    TRps& AddNewRps(std::unique_ptr<TRpsIdentity> identity);
    TRps& AddRpsWithId(int rpsId, std::unique_ptr<TRpsIdentity> identity);
    // Null when the id is absent (identity stays the caller's); otherwise identity is freed and the
    // device returned when the models agree, else ENodeListRpsListMismatch.
    TRps* FindRpsWithIdentity(int rpsId, std::unique_ptr<TRpsIdentity>& identity);
    void DeleteRps(int rpsId);
    // Puts newRps in place of the device listed under its id and returns that device; a Pontal that
    // held the old one holds the new one.
    std::unique_ptr<TRps> ReplaceRps(std::unique_ptr<TRps> newRps);
    TRps* FindRegisteredRps(TMonitorType monitorType, const QString& serialNumber) const;
    // The devices that may expect this serial number (the caller checks each one's settings); kept
    // in step by AddRps, the removals and SerialNumberChanged.
    QList<TRps*> DevicesExpecting(const QString& serialNumber) const { return FBySerial.value(serialNumber); }
    // Files the device again under the serial number its settings now expect.
    void SerialNumberChanged(TRps& rps);

    void StartAllComms();
    void MarkAllSuspended();
    void ShutdownAll();
    void SuspendAllComms();
    void ResumeAllComms();
    // Lets events run until no device is stopping or about 10 s have passed; the milliseconds
    // waited.
    quint32 WaitForPollingToStop();

    // The comms settings of the device with that id; null when none.
    const ICommsSettings* FindCommsSettings(int rpsId) const;
    // This run's load ended without a read error.
    bool LoadWasClean() const { return FLive->LoadWasClean(); }
    // For other threads: kept alive by its holders after the list is gone.
    std::shared_ptr<const TLiveRpsSet> LiveRpsSet() const { return FLive; }

    // A millisecond counter that wraps at 2^32 (tests drive their own).
    using TTickSource = std::function<quint32()>;
    void SetTickSource(TTickSource ticks) { FTicks = std::move(ticks); }

private:
    struct TEntry {
        QString Key;
        std::unique_ptr<TRps> Rps;
    };

    std::deque<TEntry>::iterator Find(const QString& key);
    std::deque<TEntry>::const_iterator Find(const QString& key) const;
    std::unique_ptr<TRps> TakeAt(std::size_t index);
    void ReadFile(int& version);
    void ShowLoadError(const QString& message) const;
    bool IsPontal(const TRps& rps) const;
    bool AnyStopping() const;
    void ForEachRps(void (TRps::*operation)());
    void UnfileSerialNumber(TRps& rps);

    // A deque: the list is emptied from its front, which a vector does in quadratic time.
    std::deque<TEntry> FEntries;
    // The entries by id: the comms look one up at every session, and the sorted keys cost a
    // formatted key and a search of string compares that lengthens with the list.
    std::unordered_map<int, TRps*> FById;
    std::shared_ptr<TLiveRpsSet> FLive;
    TTickSource FTicks;
    QHash<QString, QList<TRps*>> FBySerial;
    std::unique_ptr<QTimer> FSaveTimer;
    quint32 FLastSaveMs = 0;
};

TRpsList& GetRpsList();
// Frees the shared list (program end, tests): a waiting save is written, its devices are shut down
// and released, and the polled-value caches are on disk.
void ResetRpsList();

// Makes the shared list the manager's look-up of comms settings by RPS id.
void UseRpsListForCommsSettings(TCommManager& manager);

// One device entry of the oldest list files (versions 2, 3 and 6), converted to a new device.
std::unique_ptr<TRps> ReadOldRpsListEntry(TReader& reader, int listVersion);

}  // namespace ovd
