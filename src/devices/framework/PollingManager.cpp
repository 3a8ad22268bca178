#include "devices/framework/PollingManager.h"

#include "devices/framework/OvdCommand.h"

namespace ovd {

TPollingManager::TPollingManager()
{
    for (TMibObjectListRef& list : FPollLists)
        list = std::make_shared<TMibObjectList>();
}

TMibObjectList* TPollingManager::PollList(int pollKind) const
{
    if (pollKind < 0 || pollKind >= kPollKindCount)
        return nullptr;
    return FPollLists[static_cast<std::size_t>(pollKind)].get();
}

}  // namespace ovd
