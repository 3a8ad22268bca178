/*
 * Keeps arrays of object pointers in a defined order without owning the objects. Add runs the
 * binary search in Find, which yields the match or the insertion point, and passes that index to
 * Insert. Subclasses supply the order and decide whether equal entries may repeat.
 */
#include "mib/rules/ObjectSet.h"

#include <functional>

namespace ovd {

namespace {

constexpr int kLargeCapacity = 64;
constexpr int kMediumCapacity = 8;
constexpr int kMediumGrowth = 16;
constexpr int kSmallGrowth = 4;

int IdentityOrder(const TMibObject* a, const TMibObject* b)
{
    // std::less gives a total order even for pointers into unrelated allocations, which a bare <
    // does not promise.
    if (std::less<const TMibObject*>()(a, b))
        return -1;
    return a == b ? 0 : 1;
}

}  // namespace

void TBasicObjectList::Clear()
{
    FItems.clear();
    FItems.shrink_to_fit();
    FCapacity = 0;
}

void TBasicObjectList::Grow()
{
    // Starting empty, the capacity climbs 0, 4, 8, 12, 28, 44, 60, 76, 95: the last step is a
    // quarter of 76.
    int delta = kSmallGrowth;
    if (FCapacity > kLargeCapacity)
        delta = FCapacity / 4;
    else if (FCapacity > kMediumCapacity)
        delta = kMediumGrowth;
    FCapacity += delta;
    FItems.reserve(static_cast<size_t>(FCapacity));
}

void TBasicObjectList::Insert(int index, TMibObject* object)
{
    if (Count() == FCapacity)
        Grow();
    FItems.insert(FItems.begin() + index, object);
}

int TBasicObjectOrderedList::CompareForSearch(const TMibObject* a, const TMibObject* b) const
{
    const int result = Compare(a, b);
    return result != 0 || IsUnique() ? result : IdentityOrder(a, b);
}

bool TBasicObjectOrderedList::Find(const TMibObject* object, int& index) const
{
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int result = CompareForSearch(Get(middle), object);
        if (result == 0) {
            index = middle;
            return true;
        }
        if (result < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    index = low;
    return false;
}

int TBasicObjectOrderedList::Add(TMibObject* object)
{
    int index = 0;
    // A list that allows repeats inserts even the same object again, in front of its match.
    if (Find(object, index) && IsUnique())
        return index;
    Insert(index, object);
    return index;
}

int TObjectSet::Compare(const TMibObject* a, const TMibObject* b) const
{
    return IdentityOrder(a, b);
}

}  // namespace ovd
