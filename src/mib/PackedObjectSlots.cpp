/*
 * Keeps object pointers in fewer bytes, as distances in 8-byte steps from one base address that
 * the first packed object sets for the whole process. The slots of a list share one width: the
 * list is rewritten wider when an object does not fit, and narrower when Compact finds its objects
 * close together. For an object out of reach a list falls back to full pointers, whereas a single
 * reference keeps its one word and puts the object in a locked table.
 */
#include "mib/PackedObjectSlots.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace ovd {
namespace {

// Steps of 8 bytes let a signed 32-bit word reach about 16 GiB either side of the base.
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
    // Freed places are reused before the table grows. It holds at most 2^24 entries, so the
    // largest index is 2^24 - 1 and the word stays within kNullWord + kFarWords, the limit
    // IsFarWord tests.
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
    // A kept word may be dropped once: a second drop would list its index as free twice, and two
    // references would then share one place.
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
    // The exchange succeeds for one thread; on failure it loads the winner's address into base, so
    // all threads measure from the same one.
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
    // Tested before BaseFor so that an unaligned address cannot become the base; the difference
    // below then divides by 8 without a remainder.
    if (address % kAlignment != 0)
        return false;
    const std::uintptr_t base = BaseFor(address);
    // The distance in the steps, either way; unsigned arithmetic wraps where a signed one would not.
    const auto steps = static_cast<std::intptr_t>(address - base) / static_cast<std::intptr_t>(kAlignment);
    // The lower bound gives up about 128 MiB of reach (2^24 steps), whose words stand for null and
    // far objects. On failure word is left untouched.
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
    // The cast back to signed restores distances below the base: all ones becomes -1, the place 8
    // bytes under it.
    const auto steps = static_cast<std::intptr_t>(static_cast<std::int32_t>(word));
    const std::uintptr_t base = gBase.load(std::memory_order_acquire);
    return reinterpret_cast<TMibObject*>(base + static_cast<std::uintptr_t>(steps * static_cast<std::intptr_t>(kAlignment)));
}

namespace {

// A compacted slot of that width keeps null as all ones.
std::uint64_t NullOfWidth(std::uint8_t width)
{
    return (std::uint64_t{1} << (8 * width)) - 1;
}

}  // namespace

// Slots are stored as the low bytes of their values.
static_assert(std::endian::native == std::endian::little);

std::uint64_t TPackedObjectSlots::Load(std::size_t slot) const
{
    // Sizes the compiler knows: each a plain load.
    const std::uint8_t* at = &FBytes[slot * FWidth];
    std::uint64_t value = 0;
    switch (FWidth) {
    case 2:
        std::memcpy(&value, at, 2);
        break;
    case 3:
        std::memcpy(&value, at, 3);
        break;
    case kWordBytes:
        std::memcpy(&value, at, kWordBytes);
        break;
    default:
        std::memcpy(&value, at, kPointerBytes);
        break;
    }
    return value;
}

void TPackedObjectSlots::Store(std::size_t slot, std::uint64_t value)
{
    std::memcpy(&FBytes[slot * FWidth], &value, FWidth);
}

TMibObject* TPackedObjectSlots::operator[](std::size_t slot) const
{
    const std::uint64_t value = Load(slot);
    if (FWidth == kPointerBytes)
        return reinterpret_cast<TMibObject*>(static_cast<std::uintptr_t>(value));
    if (FWidth == kWordBytes)
        return Unpack(static_cast<std::uint32_t>(value));
    // A narrow slot holds an offset from FBase, the least word Compact found, so FBase is added
    // back before unpacking.
    return value == NullOfWidth(FWidth) ? nullptr : Unpack(FBase + static_cast<std::uint32_t>(value));
}

bool TPackedObjectSlots::Encode(const TMibObject* mibObject, std::uint64_t& value) const
{
    if (FWidth == kPointerBytes) {
        value = reinterpret_cast<std::uintptr_t>(mibObject);
        return true;
    }
    std::uint32_t word = 0;
    if (!Pack(mibObject, word))
        return false;
    if (FWidth == kWordBytes || word == kNullWord) {
        value = FWidth == kWordBytes ? word : NullOfWidth(FWidth);
        return true;
    }
    // Below the base the distance wraps round to one out of the span.
    value = word - FBase;
    // Strictly below, as all ones means null: two bytes hold offsets 0 to 65534.
    return value < NullOfWidth(FWidth);
}

void TPackedObjectSlots::Set(std::size_t slot, TMibObject* mibObject)
{
    std::uint64_t value = 0;
    if (!Encode(mibObject, value)) {
        // WidenFor picks a width that holds the new object as well as the old ones, so the second
        // Encode succeeds.
        WidenFor(mibObject);
        Encode(mibObject, value);
    }
    Store(slot, value);
}

void TPackedObjectSlots::Grow(std::size_t bytes)
{
    const std::size_t needed = FBytes.size() + bytes;
    // Growth by a quarter, or at least four slots, keeps spare room small: 400 full bytes of
    // 4-byte slots become 500, and an empty list gets 16.
    if (needed > FBytes.capacity())
        FBytes.reserve(std::max(needed, FBytes.size() + std::max<std::size_t>(FBytes.size() / 4, 4 * FWidth)));
}

void TPackedObjectSlots::PushBack(TMibObject* mibObject)
{
    std::uint64_t value = 0;
    if (!Encode(mibObject, value)) {
        WidenFor(mibObject);
        Encode(mibObject, value);
    }
    Grow(FWidth);
    FBytes.resize(FBytes.size() + FWidth);
    Store(size() - 1, value);
}

void TPackedObjectSlots::Reserve(std::size_t count)
{
    FBytes.reserve(count * FWidth);
}

void TPackedObjectSlots::WidenFor(const TMibObject* mibObject)
{
    std::uint32_t word = 0;
    // A narrow list goes to words if the object packs; a word-wide list comes here because it does
    // not, which leaves pointers.
    const std::uint8_t width = FWidth < kWordBytes && Pack(mibObject, word) ? kWordBytes : kPointerBytes;
    // Base 0 will do, since neither words nor pointers use FBase. The extra slot is for the object
    // PushBack is about to add.
    Rewrite(width, 0, size() + 1);
}

void TPackedObjectSlots::Rewrite(std::uint8_t width, std::uint32_t base, std::size_t room)
{
    TPackedObjectSlots other;
    other.FWidth = width;
    other.FBase = base;
    other.FBytes.reserve(room * width);
    other.FBytes.resize(size() * width);
    for (std::size_t slot = 0; slot < size(); ++slot) {
        std::uint64_t value = 0;
        // Chosen to hold every object: it cannot fail.
        other.Encode((*this)[slot], value);
        other.Store(slot, value);
    }
    *this = std::move(other);
}

void TPackedObjectSlots::Compact()
{
    // A list of full pointers is trimmed but not narrowed.
    if (FWidth == kPointerBytes) {
        FBytes.shrink_to_fit();
        return;
    }
    std::uint32_t least = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t most = 0;
    for (std::size_t slot = 0; slot < size(); ++slot) {
        std::uint32_t word = 0;
        Pack((*this)[slot], word);
        if (word != kNullWord) {
            least = std::min(least, word);
            most = std::max(most, word);
        }
    }
    // Words are compared unsigned, so objects on both sides of the base, say at steps -1 and 1,
    // span 4294967294 and keep the word width. An empty or all-null list leaves least above most
    // and counts as span 0.
    const std::uint64_t span = least <= most ? std::uint64_t{most} - least : 0;
    std::uint8_t width = kWordBytes;
    for (std::uint8_t narrow : {std::uint8_t{2}, std::uint8_t{3}}) {
        // Words 1000 and 67000 span 66000: too much for two bytes (65535), within three
        // (16777215), so the slots hold 0 and 66000 over base 1000.
        if (span < NullOfWidth(narrow)) {
            width = narrow;
            break;
        }
    }
    if (width == FWidth && FBytes.capacity() == FBytes.size())
        return;
    Rewrite(width, least <= most ? least : 0, size());
}

void TPackedObjectSlots::Clear()
{
    // The capacity stays for refilling, unlike in Release; width and base are reset because they
    // fitted the old objects.
    FBytes.clear();
    FWidth = kWordBytes;
    FBase = 0;
}

void TPackedObjectSlots::Release()
{
    std::vector<std::uint8_t>().swap(FBytes);
    FWidth = kWordBytes;
    FBase = 0;
}

TPackedObjectRef& TPackedObjectRef::operator=(TPackedObjectRef&& other) noexcept
{
    if (this != &other) {
        if (IsFarWord(FWord))
            FarObjects().Drop(FWord);
        FWord = other.FWord;
        // Any far entry changes owner with the word; two references holding the same far word
        // could drop it twice.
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
    // The old entry goes first, so its place is free for Keep to reuse.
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
