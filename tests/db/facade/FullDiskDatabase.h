#pragma once
// The event-log tests' database on a small disk of the test's own, which the test fills and frees,
// and a writer held while it catches up, for the uploaders that must give up no record meanwhile.

#include "EventLogFixture.h"
#include "core/FullDisk.h"

#include <atomic>
#include <functional>
#include <future>

namespace ovd::test {

// Moves the database at path onto the disk and opens the facade on it there, configured by
// configure(path); path follows it.
inline bool MoveDatabaseOnto(const TFullDisk& disk, QString& path, const std::function<void(const QString&)>& configure)
{
    FreeDBQueuer();
    FreeDBExecutors();
    const QString moved = disk.Path(QStringLiteral("DataLogv5.FDB"));
    if (!QFile::copy(path, moved))
        return false;
    path = moved;
    configure(path);
    return GetDBQueuer().IsDatabaseReady();
}

// Events of the fixture's device 105, long enough that a full disk cannot take them all.
inline void LogFillerAlarms(int count)
{
    for (int n = 1; n <= count; ++n)
        GetDBQueuer().LogSystemAlarm(105, 1, false, -1, nullptr, 0, QStringLiteral("filler %1 ").arg(n) + QString(200, 'x'),
                                     3, n, EncodeDate(2026, 1, 1) + n / 86400.0);
}

// Queued while the database is away: once it is back, the writer stops here, with as many items
// behind it as the queue keeps, until Release (or the end of the scope).
class TWriterHeldBehindAFullQueue {
public:
    TWriterHeldBehindAFullQueue() : FReleased(FRelease.get_future().share())
    {
        TDBQueuer& db = GetDBQueuer();
        db.QueueWriter(std::make_unique<TFunctionItem>([this, released = FReleased] {
            FHeld = true;
            released.wait();
        }));
        for (int i = 0; i < db.MaxWaitingLogItems; ++i)
            db.QueueWriter(std::make_unique<TFunctionItem>([] {}));
    }
    ~TWriterHeldBehindAFullQueue() { Release(); }
    TWriterHeldBehindAFullQueue(const TWriterHeldBehindAFullQueue&) = delete;
    TWriterHeldBehindAFullQueue& operator=(const TWriterHeldBehindAFullQueue&) = delete;

    bool Held() const { return FHeld; }
    void Release()
    {
        if (!std::exchange(FReleasedOnce, true))
            FRelease.set_value();
    }

private:
    std::promise<void> FRelease;
    std::shared_future<void> FReleased;
    std::atomic<bool> FHeld = false;
    bool FReleasedOnce = false;
};

}  // namespace ovd::test
