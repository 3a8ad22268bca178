#include "comms/base/StateMachine.h"

#include <algorithm>
#include <array>

namespace ovd {
namespace {

constexpr std::size_t kSizes = TStatePool::kLargest / TStatePool::kStep;

// A freed block holds the link to the next free block of its size.
struct TFreeBlock {
    TFreeBlock* Next;
};

// Set once the thread's pool is gone: states freed after it (by objects that outlive the thread's
// own variables) go straight back to the heap.
thread_local bool tPoolGone = false;

struct TPoolLists {
    std::array<TFreeBlock*, kSizes> Heads{};
    std::array<int, kSizes> Counts{};

    ~TPoolLists()
    {
        tPoolGone = true;
        for (TFreeBlock* head : Heads)
            while (head) {
                TFreeBlock* next = head->Next;
                ::operator delete(head);
                head = next;
            }
    }
};

thread_local TPoolLists tPool;

// The size class of size; kSizes for a block the pool does not keep.
std::size_t SizeClass(std::size_t size)
{
    return std::min((size + TStatePool::kStep - 1) / TStatePool::kStep - 1, kSizes);
}

}  // namespace

void* TStatePool::Take(std::size_t size)
{
    const std::size_t index = SizeClass(size);
    if (index == kSizes)
        return ::operator new(size);
    if (!tPoolGone) {
        if (TFreeBlock* block = tPool.Heads[index]) {
            tPool.Heads[index] = block->Next;
            --tPool.Counts[index];
            return block;
        }
    }
    return ::operator new((index + 1) * kStep);
}

void TStatePool::Give(void* memory, std::size_t size) noexcept
{
    const std::size_t index = SizeClass(size);
    if (index == kSizes || tPoolGone || tPool.Counts[index] >= kBlocksPerSize) {
        ::operator delete(memory);
        return;
    }
    tPool.Heads[index] = new (memory) TFreeBlock{tPool.Heads[index]};
    ++tPool.Counts[index];
}

}  // namespace ovd
