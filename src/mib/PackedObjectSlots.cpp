#include "mib/PackedObjectSlots.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace ovd {
namespace {

constexpr int kShift = 3;
constexpr std::uintptr_t kAlignment = std::uintptr_t{1} << kShift;
// The word of null; no object stands that far below the base.
constexpr std::uint32_t kNullWord = 0x80000000u;

// The address of the first object packed, for the program's life: every list of every thread
// measures from it.
std::atomic<std::uintptr_t> gBase{0};

std::uintptr_t BaseFor(std::uintptr_t address)
{
    std::uintptr_t base = gBase.load(std::memory_order_acquire);
    if (base == 0 && gBase.compare_exchange_strong(base, address, std::memory_order_acq_rel))
        return address;
    return base;
}

}  // namespace

bool TPackedObjectSlots::Pack(const TMibObject* mibObject, std::uint32_t& word)
{
    if (!mibObject) {
        word = kNullWord;
        return true;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(mibObject);
    if (address % kAlignment != 0)
        return false;
    const std::uintptr_t base = BaseFor(address);
    // The distance in the steps, either way; unsigned arithmetic wraps where a signed one would not.
    const auto steps = static_cast<std::intptr_t>(address - base) / static_cast<std::intptr_t>(kAlignment);
    if (steps <= std::numeric_limits<std::int32_t>::min() || steps > std::numeric_limits<std::int32_t>::max())
        return false;
    word = static_cast<std::uint32_t>(static_cast<std::int32_t>(steps));
    return true;
}

TMibObject* TPackedObjectSlots::Unpack(std::uint32_t word)
{
    if (word == kNullWord)
        return nullptr;
    const auto steps = static_cast<std::intptr_t>(static_cast<std::int32_t>(word));
    const std::uintptr_t base = gBase.load(std::memory_order_acquire);
    return reinterpret_cast<TMibObject*>(base + static_cast<std::uintptr_t>(steps * static_cast<std::intptr_t>(kAlignment)));
}

TMibObject* TPackedObjectSlots::operator[](std::size_t slot) const
{
    if (!FWide)
        return Unpack(FWords[slot]);
    TMibObject* mibObject = nullptr;
    std::memcpy(&mibObject, &FWords[2 * slot], sizeof mibObject);
    return mibObject;
}

void TPackedObjectSlots::Set(std::size_t slot, TMibObject* mibObject)
{
    std::uint32_t word = 0;
    if (!FWide && Pack(mibObject, word)) {
        FWords[slot] = word;
        return;
    }
    Widen();
    std::memcpy(&FWords[2 * slot], &mibObject, sizeof mibObject);
}

void TPackedObjectSlots::Grow(std::size_t words)
{
    const std::size_t needed = FWords.size() + words;
    if (needed > FWords.capacity())
        FWords.reserve(std::max(needed, FWords.size() + std::max<std::size_t>(FWords.size() / 4, 4)));
}

void TPackedObjectSlots::PushBack(TMibObject* mibObject)
{
    std::uint32_t word = 0;
    if (!FWide && Pack(mibObject, word)) {
        Grow(1);
        FWords.push_back(word);
        return;
    }
    Widen();
    Grow(2);
    FWords.resize(FWords.size() + 2);
    std::memcpy(&FWords[FWords.size() - 2], &mibObject, sizeof mibObject);
}

void TPackedObjectSlots::Reserve(std::size_t count)
{
    FWords.reserve(FWide ? 2 * count : count);
}

void TPackedObjectSlots::Widen()
{
    if (FWide)
        return;
    std::vector<std::uint32_t> wide(2 * FWords.size());
    for (std::size_t slot = 0; slot < FWords.size(); ++slot) {
        TMibObject* mibObject = Unpack(FWords[slot]);
        std::memcpy(&wide[2 * slot], &mibObject, sizeof mibObject);
    }
    FWords = std::move(wide);
    FWide = true;
}

void TPackedObjectSlots::Clear()
{
    FWords.clear();
    FWide = false;
}

void TPackedObjectSlots::Release()
{
    std::vector<std::uint32_t>().swap(FWords);
    FWide = false;
}

}  // namespace ovd
