/*
 * Keeps 32-bit integers in a growing list, alone or paired with strings, and raises an Exception
 * for an index outside the list rather than reading past its end. Both list types check indexes
 * through one helper, while searches report absence as -1. Adding to the string list obeys its
 * Sorted, CaseSensitive and Duplicates fields as they stand at that call; changing them does not
 * rearrange what is already held.
 */
#include "core/IntList.h"

#include "core/Exception.h"
#include "core/Format.h"

namespace ovd {

namespace {

void CheckListIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw Exception(Format("List index out of bounds (%d)", {index}));
}

}  // namespace

int TIntList::Add(std::int32_t value)
{
    FItems.append(value);
    return Count() - 1;
}

int TIntList::Remove(std::int32_t value)
{
    const int index = IndexOf(value);
    if (index >= 0)
        FItems.removeAt(index);
    return index;
}

int TIntList::IndexOf(std::int32_t value) const
{
    return static_cast<int>(FItems.indexOf(value));
}

std::int32_t TIntList::GetItem(int index) const
{
    CheckListIndex(index, Count());
    return FItems.at(index);
}

void TIntList::SetItem(int index, std::int32_t value)
{
    CheckListIndex(index, Count());
    FItems[index] = value;
}

void TIntList::Assign(const TIntList& source)
{
    // Shared until either list changes: a reader's copy of a view's ten thousand ids costs nothing.
    FItems = source.FItems;
}

void TIntList::Delete(int index)
{
    CheckListIndex(index, Count());
    FItems.removeAt(index);
}

int TIntStringList::Compare(const QString& a, const QString& b) const
{
    return QString::compare(a, b, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TIntStringList::CheckIndex(int index) const
{
    CheckListIndex(index, Count());
}

int TIntStringList::AddInteger(const QString& s, std::int32_t value)
{
    // Unsorted, the pair goes to the end and Duplicates is not consulted.
    if (!Sorted) {
        FItems.append({s, value});
        return Count() - 1;
    }
    // Binary search for the first string not less than s: with "a" and "c" held, "b" ends at lo =
    // 1 and goes between them. It needs the items already in order under the current
    // CaseSensitive.
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Compare(FItems[mid].first, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < Count() && Compare(FItems[lo].first, s) == 0) {
        // The held pair keeps its integer and the new value is dropped.
        if (Duplicates == TDuplicates::dupIgnore)
            return lo;
        if (Duplicates == TDuplicates::dupError)
            throw Exception("String list does not allow duplicates");
    }
    // With dupAccept an equal string lands in front of those already held.
    FItems.insert(lo, {s, value});
    return lo;
}

std::int32_t TIntStringList::GetInteger(int index) const
{
    CheckIndex(index);
    return FItems.at(index).second;
}

void TIntStringList::SetInteger(int index, std::int32_t value)
{
    CheckIndex(index);
    FItems[index].second = value;
}

int TIntStringList::IndexOfInteger(std::int32_t value) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].second == value)
            return i;
    return -1;
}

int TIntStringList::IndexOf(const QString& s) const
{
    // A linear scan, so it does not depend on the order of the items.
    for (int i = 0; i < Count(); ++i)
        if (Compare(FItems[i].first, s) == 0)
            return i;
    return -1;
}

const QString& TIntStringList::GetString(int index) const
{
    CheckIndex(index);
    return FItems.at(index).first;
}

void TIntStringList::Delete(int index)
{
    CheckIndex(index);
    FItems.removeAt(index);
}

}  // namespace ovd
