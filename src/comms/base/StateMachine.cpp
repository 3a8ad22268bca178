#include "comms/base/StateMachine.h"

#include <algorithm>
#include <array>

namespace ovd {
namespace {

// Block sizes 24, 40, 56 ... 248: what the C library's allocator gives for those requests
// anyway, so a pooled state takes no more room than one from the heap.
constexpr std::size_t kSmallest = 24;
constexpr std::size_t kStep = 16;
constexpr std::size_t kSizes = 15;
constexpr int kBlocksPerSize = 8;

std::size_t BlockSize(std::size_t index)
{
    return kSmallest + index * kStep;
}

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
    if (size <= kSmallest)
        return 0;
    return std::min((size - kSmallest + kStep - 1) / kStep, kSizes);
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
    return ::operator new(BlockSize(index));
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
