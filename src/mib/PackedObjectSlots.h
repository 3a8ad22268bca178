#pragma once
// The objects of a MIB object list, by slot. A device's lists hold thousands of entries, so a slot
// keeps a 32-bit word: the object's distance from a base that every list shares, in steps of 8
// bytes (objects are aligned to 8, and the objects of one heap lie within 16 GB of each other).
// A list that meets an object out of that reach (one on the stack, or in another heap) keeps two
// words a slot, the whole pointer, until it is emptied. A complete list whose objects lie close
// together (a device's, made in a few moments) is compacted to two or three bytes a slot: the
// distance from its own first word; an object added later out of that span widens it again.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovd {

class TMibObject;

class TPackedObjectSlots {
public:
    std::size_t size() const { return FBytes.size() / FWidth; }
    bool empty() const { return FBytes.empty(); }
    TMibObject* operator[](std::size_t slot) const;
    void Set(std::size_t slot, TMibObject* mibObject);
    // A long-lived list gains a few entries after it was squeezed: it grows by a quarter, not by
    // doubling.
    void PushBack(TMibObject* mibObject);
    void Reserve(std::size_t count);
    // Keeps the room.
    void Clear();
    // Gives the room back too.
    void Release();
    // Once complete: the narrowest slots that hold the objects, and no room to grow.
    void Compact();
    // Bytes a slot: 2 or 3 compacted, 4 a word, 8 a whole pointer (for the tests).
    int Width() const { return FWidth; }
    bool IsWide() const { return FWidth == kPointerBytes; }

    // The word of an object, false when it is out of reach (null has its own word).
    static bool Pack(const TMibObject* mibObject, std::uint32_t& word);
    static TMibObject* Unpack(std::uint32_t word);
    static constexpr std::uint32_t kNullWord = 0x80000000u;

private:
    static constexpr std::uint8_t kWordBytes = 4;
    static constexpr std::uint8_t kPointerBytes = 8;

    // What the slot of that width keeps for the object; false when it cannot.
    bool Encode(const TMibObject* mibObject, std::uint64_t& value) const;
    std::uint64_t Load(std::size_t slot) const;
    void Store(std::size_t slot, std::uint64_t value);
    // Slots wide enough for mibObject too.
    void WidenFor(const TMibObject* mibObject);
    void Rewrite(std::uint8_t width, std::uint32_t base, std::size_t room);
    void Grow(std::size_t bytes);

    std::vector<std::uint8_t> FBytes;
    // The word that a compacted slot's distance is from.
    std::uint32_t FBase = 0;
    std::uint8_t FWidth = kWordBytes;
};

// One object kept in a word, as a list's slot keeps it, for holders that keep many references (a
// device's alarm entries). An object out of reach is kept in a table of far objects that the word
// indexes, until the reference lets it go. Moved, never copied.
class TPackedObjectRef {
public:
    TPackedObjectRef() = default;
    ~TPackedObjectRef() { Set(nullptr); }
    TPackedObjectRef(const TPackedObjectRef&) = delete;
    TPackedObjectRef& operator=(const TPackedObjectRef&) = delete;
    TPackedObjectRef(TPackedObjectRef&& other) noexcept : FWord(other.FWord) { other.FWord = TPackedObjectSlots::kNullWord; }
    TPackedObjectRef& operator=(TPackedObjectRef&& other) noexcept;
    TPackedObjectRef& operator=(TMibObject* mibObject)
    {
        Set(mibObject);
        return *this;
    }

    TMibObject* Get() const;
    operator TMibObject*() const { return Get(); }
    TMibObject* operator->() const { return Get(); }
    TMibObject& operator*() const { return *Get(); }

    // References kept in the far table (for the tests).
    static std::size_t FarCount();

private:
    void Set(TMibObject* mibObject);

    std::uint32_t FWord = TPackedObjectSlots::kNullWord;
};

}  // namespace ovd
