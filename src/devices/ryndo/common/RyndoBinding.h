#pragma once
// A field a Ryndo element or channel bound, with the poll list its object joined and whether the
// object is editable, in one word: a device keeps a few hundred of them. A field is a pointer, so
// its address leaves the low bits free for the rest.

#include "devices/framework/PollingManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace ovd {

class TMibObject;

class TRyndoBinding {
public:
    // pollKind: a poll kind, or -1 for none; an editable object is polled in configuration group 2.
    TRyndoBinding(TMibObject*& field, int pollKind, bool editable)
        : FBits(reinterpret_cast<std::uintptr_t>(&field)
                | (editable ? kEditable : static_cast<std::uintptr_t>(pollKind + 1)))
    {
    }

    TRyndoBinding() : FBits(0) {}

    TMibObject*& Field() const { return *reinterpret_cast<TMibObject**>(FBits & ~kMarks); }
    bool Binds(const TMibObject* const& field) const { return &Field() == &field; }
    // -1 for none.
    int PollKind() const { return Editable() ? kPollConfig2 : static_cast<int>(FBits & kMarks) - 1; }
    bool Editable() const { return (FBits & kMarks) == kEditable; }

private:
    static constexpr std::uintptr_t kMarks = 7;
    static constexpr std::uintptr_t kEditable = 6;
    static_assert(alignof(TMibObject*) > kMarks && kPollRealTime2 + 1 < kEditable);

    std::uintptr_t FBits;
};

// The few bindings of a channel, in place: no channel binds more than six objects, and a device has
// dozens of channels.
class TRyndoChannelBindings {
public:
    static constexpr std::size_t kMost = 6;

    // More than kMost is a fault of the channel's class.
    void Add(TRyndoBinding binding)
    {
        if (FCount == kMost)
            throw std::length_error("a channel binds more objects than it keeps");
        FBindings[FCount++] = binding;
    }
    // The later bindings move up.
    void Erase(const TRyndoBinding* binding)
    {
        std::copy(binding + 1, end(), FBindings + (binding - FBindings));
        --FCount;
    }
    bool empty() const { return FCount == 0; }
    const TRyndoBinding& back() const { return FBindings[FCount - 1]; }
    const TRyndoBinding* begin() const { return FBindings; }
    const TRyndoBinding* end() const { return FBindings + FCount; }

private:
    // Only the first FCount are bindings.
    TRyndoBinding FBindings[kMost]{};
    std::uint8_t FCount = 0;
};

}  // namespace ovd
