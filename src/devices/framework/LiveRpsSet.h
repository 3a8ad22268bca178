#pragma once
// The ids and models of the devices that the RPS list holds, readable from any thread: the
// database workers ask it instead of walking the list, which belongs to the main thread. It also
// says whether this run's load of the list file was clean (no device lost to a read error).

#include "core/MonitorType.h"

#include <QMap>
#include <atomic>
#include <mutex>
#include <optional>

namespace ovd {

class TLiveRpsSet {
public:
    bool Contains(int rpsId) const;
    std::optional<TMonitorType> MonitorTypeOf(int rpsId) const;
    // A copy taken under the lock, in id order.
    QMap<int, TMonitorType> Snapshot() const;
    bool LoadWasClean() const { return FLoadClean.load(); }

    // The list's side.
    void Put(int rpsId, TMonitorType monitorType);
    void Remove(int rpsId);
    void Clear();
    void SetLoadClean(bool clean) { FLoadClean.store(clean); }

private:
    mutable std::mutex FLock;
    QMap<int, TMonitorType> FIds;
    std::atomic<bool> FLoadClean{false};
};

}  // namespace ovd
