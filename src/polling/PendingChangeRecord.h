#pragma once
// What a download is about to write, kept in the data directory from before the device's
// configuration database is locked until the download has ended, and saved again once the lock
// was answered. A record found when the device is loaded again means the program ended during the
// download: its changes are offered again, and a lock the record says was taken is released. A
// lock the record does not prove is left alone: the device reports the front panel's lock as it
// reports this system's. Saved a third time as the update is asked for: a change the device then
// turns out to hold was made, and is logged instead of offered again.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace ovd {

struct TRecordedChange {
    // The object's instance name (its object id and indexes).
    QString Name;
    // The new value as written; none for a value unset.
    std::optional<QByteArray> Value;
    // The value it replaces, as the change's event shows it; none in records of the first two
    // versions.
    std::optional<QString> OldValue;
    bool operator==(const TRecordedChange&) const = default;
};

struct TPendingChangeRecord {
    int RpsId = 0;
    // The device model's enumeration name, so that a record is never applied to another model
    // listed under the same id later.
    QString Model;
    std::vector<TRecordedChange> Changes;
    // The device answered the download's lock, which it holds until this system ends it. Never
    // set in a record of the first version, which was saved only before the lock.
    bool LockTaken = false;
    // The device answered the writes and was asked for the update that commits them (the lock
    // taken too): a device that now holds the values took the update. Never set in records of the
    // first two versions.
    bool UpdateAsked = false;
    bool operator==(const TPendingChangeRecord&) const = default;
};

QString PendingChangeRecordFileName(int rpsId);
QByteArray WritePendingChangeRecord(const TPendingChangeRecord& record);
// Any version; EReadError for a text that is not such a record.
TPendingChangeRecord ReadPendingChangeRecord(const QByteArray& text);

// Raises EFileSaveError when it cannot be written (the download must not lock without it).
void SavePendingChangeRecord(const TPendingChangeRecord& record);
// None when the device has none; a record that cannot be read gets a fault report and is none.
std::optional<TPendingChangeRecord> LoadPendingChangeRecord(int rpsId);
void RemovePendingChangeRecord(int rpsId);

}  // namespace ovd
