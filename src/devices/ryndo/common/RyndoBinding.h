#pragma once
// A field a Ryndo element or channel bound, with the poll list its object joined and whether the
// object is editable, in one word: a device keeps a few hundred of them. A field is a pointer, so
// its address leaves the low bits free for the rest.

#include "devices/framework/PollingManager.h"

#include <cstdint>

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

}  // namespace ovd
