/*
 * Moves owned items in and out of a deque, so that an item belongs either to the queue or to the
 * caller. One running counter supplies the handles by which an item is found later.
 */
#include "db/Queue.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ovd {

std::uint32_t TQueue::NextHandle()
{
    // The modulo runs before the increment: 5 gives 6, and 4294967295 gives 0 + 1 = 1.
    FLastHandle = FLastHandle % 4294967295u + 1;
    return FLastHandle;
}

std::uint32_t TQueue::Push(std::unique_ptr<TQueueItem> item)
{
    item->Handle = NextHandle();
    FItems.push_back(std::move(item));
    // The move has emptied item, so the handle is read from the counter.
    return FLastHandle;
}

std::unique_ptr<TQueueItem> TQueue::Pop()
{
    if (FItems.empty())
        throw std::out_of_range("Pop of an empty queue");
    std::unique_ptr<TQueueItem> item = std::move(FItems.front());
    FItems.pop_front();
    return item;
}

void TQueue::PushFront(std::unique_ptr<TQueueItem> item)
{
    FItems.push_front(std::move(item));
}

std::unique_ptr<TQueueItem> TQueue::Remove(std::uint32_t handle)
{
    const auto found =
        std::find_if(FItems.begin(), FItems.end(), [&](const auto& item) { return item->Handle == handle; });
    if (found == FItems.end())
        return nullptr;
    std::unique_ptr<TQueueItem> item = std::move(*found);
    FItems.erase(found);
    return item;
}

void TQueue::RemoveIf(const std::function<bool(const TQueueItem&)>& predicate)
{
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [&](const auto& item) { return predicate(*item); }),
                 FItems.end());
}

std::deque<std::unique_ptr<TQueueItem>> TQueue::TakeAll()
{
    // FLastHandle stays as it is, so later pushes go on with the numbering.
    return std::exchange(FItems, {});
}

}  // namespace ovd
