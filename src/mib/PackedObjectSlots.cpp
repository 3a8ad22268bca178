#include "mib/PackedObjectSlots.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace ovd {
namespace {

constexpr int kShift = 3;
constexpr std::uintptr_t kAlignment = std::uintptr_t{1} << kShift;
constexpr std::uint32_t kNullWord = TPackedObjectSlots::kNullWord;
// The words just above null index the table of far objects, not steps from the base: an object
// that far below the base is out of reach.
constexpr std::uint32_t kFarWords = std::uint32_t{1} << 24;

bool IsFarWord(std::uint32_t word)
{
    return word > kNullWord && word <= kNullWord + kFarWords;
}

// The objects of references that could not pack them. Only objects far from the others go here
// (an address sanitizer's heap, an object on the stack), so a lock costs nothing that counts.
class TFarObjects {
public:
    std::uint32_t Keep(TMibObject* mibObject)
    {
        const std::lock_guard lock(FLock);
        std::size_t index = 0;
        if (FFree.empty()) {
            if (FObjects.size() >= kFarWords)
                throw std::length_error("Too many far MIB object references");
            index = FObjects.size();
            FObjects.push_back(mibObject);
        } else {
            index = FFree.back();
            FFree.pop_back();
            FObjects[index] = mibObject;
        }
        ++FCount;
        return kNullWord + 1 + static_cast<std::uint32_t>(index);
    }
    TMibObject* At(std::uint32_t word)
    {
        const std::lock_guard lock(FLock);
        return FObjects[word - kNullWord - 1];
    }
    void Drop(std::uint32_t word)
    {
        const std::lock_guard lock(FLock);
        const std::uint32_t index = word - kNullWord - 1;
        FObjects[index] = nullptr;
        FFree.push_back(index);
        --FCount;
    }
    std::size_t Count()
    {
        const std::lock_guard lock(FLock);
        return FCount;
    }

private:
    std::mutex FLock;
    std::vector<TMibObject*> FObjects;
    std::vector<std::uint32_t> FFree;
    std::size_t FCount = 0;
};

TFarObjects& FarObjects()
{
    // Never freed: references that outlive the statics still find it.
    static auto* far = new TFarObjects;
    return *far;
}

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
    if (steps <= std::int64_t{std::numeric_limits<std::int32_t>::min()} + kFarWords
        || steps > std::numeric_limits<std::int32_t>::max())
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

TPackedObjectRef& TPackedObjectRef::operator=(TPackedObjectRef&& other) noexcept
{
    if (this != &other) {
        if (IsFarWord(FWord))
            FarObjects().Drop(FWord);
        FWord = other.FWord;
        other.FWord = kNullWord;
    }
    return *this;
}

TMibObject* TPackedObjectRef::Get() const
{
    return IsFarWord(FWord) ? FarObjects().At(FWord) : TPackedObjectSlots::Unpack(FWord);
}

void TPackedObjectRef::Set(TMibObject* mibObject)
{
    if (IsFarWord(FWord))
        FarObjects().Drop(FWord);
    if (!TPackedObjectSlots::Pack(mibObject, FWord))
        FWord = FarObjects().Keep(mibObject);
}

std::size_t TPackedObjectRef::FarCount()
{
    return FarObjects().Count();
}

}  // namespace ovd
