#pragma once
// A first-in, first-out list of work items that gives each pushed item a handle. It holds no lock:
// its owner guards it. Whoever pops or removes an item owns it again.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace ovd {

class TQueueItem {
public:
    virtual ~TQueueItem() = default;
    // 0 until the item is pushed.
    std::uint32_t Handle = 0;
};

class TQueue {
public:
    explicit TQueue(std::uint32_t lastHandle = 0) : FLastHandle(lastHandle) {}

    // 1, 2, ... 4294967295, then 1 again: 0 is never given.
    std::uint32_t NextHandle();
    std::uint32_t Push(std::unique_ptr<TQueueItem> item);
    // The queue must not be empty.
    std::unique_ptr<TQueueItem> Pop();
    const TQueueItem& Front() const { return *FItems.front(); }
    // Puts a popped item back first, with the handle it has.
    void PushFront(std::unique_ptr<TQueueItem> item);
    // Null when no item has the handle.
    std::unique_ptr<TQueueItem> Remove(std::uint32_t handle);
    // Frees every item for which predicate holds; the others keep their order.
    void RemoveIf(const std::function<bool(const TQueueItem&)>& predicate);
    // Empties the queue, handing the items back in order.
    std::deque<std::unique_ptr<TQueueItem>> TakeAll();

    bool IsEmpty() const { return FItems.empty(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    std::uint32_t LastHandle() const { return FLastHandle; }

private:
    std::deque<std::unique_ptr<TQueueItem>> FItems;
    std::uint32_t FLastHandle;
};

}  // namespace ovd
