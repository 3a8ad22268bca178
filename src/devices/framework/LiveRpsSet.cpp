/*
 * Each method holds the one lock while it touches the map and hands out values, not references
 * into it, so a result stays valid after later changes.
 */
#include "devices/framework/LiveRpsSet.h"

namespace ovd {

bool TLiveRpsSet::Contains(int rpsId) const
{
    const std::lock_guard<std::mutex> guard(FLock);
    return FIds.contains(rpsId);
}

std::optional<TMonitorType> TLiveRpsSet::MonitorTypeOf(int rpsId) const
{
    const std::lock_guard<std::mutex> guard(FLock);
    const auto it = FIds.constFind(rpsId);
    if (it == FIds.cend())
        return std::nullopt;
    return it.value();
}

QMap<int, TMonitorType> TLiveRpsSet::Snapshot() const
{
    const std::lock_guard<std::mutex> guard(FLock);
    QMap<int, TMonitorType> copy = FIds;
    // A QMap copy shares its data until detached; this makes the real copy while the lock is held.
    copy.detach();
    return copy;
}

void TLiveRpsSet::Put(int rpsId, TMonitorType monitorType)
{
    const std::lock_guard<std::mutex> guard(FLock);
    FIds.insert(rpsId, monitorType);
}

void TLiveRpsSet::Remove(int rpsId)
{
    const std::lock_guard<std::mutex> guard(FLock);
    FIds.remove(rpsId);
}

void TLiveRpsSet::Clear()
{
    const std::lock_guard<std::mutex> guard(FLock);
    FIds.clear();
}

}  // namespace ovd
