#pragma once
// Small arrays of MIB object references: a growable list, a list kept sorted by a virtual order,
// and the set of distinct objects the Compare rules collect.

#include <cstddef>
#include <vector>

namespace ovd {

class TMibObject;

class TBasicObjectList {
public:
    TBasicObjectList() = default;
    virtual ~TBasicObjectList() = default;
    TBasicObjectList(const TBasicObjectList&) = delete;
    TBasicObjectList& operator=(const TBasicObjectList&) = delete;

    TMibObject* Get(int index) const { return FItems.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(FItems.size()); }
    int Capacity() const { return FCapacity; }
    // Count and capacity 0.
    void Clear();

protected:
    void Insert(int index, TMibObject* object);

private:
    void Grow();

    std::vector<TMibObject*> FItems;
    int FCapacity = 0;
};

class TBasicObjectOrderedList : public TBasicObjectList {
public:
    // Negative, zero or positive.
    virtual int Compare(const TMibObject* a, const TMibObject* b) const = 0;
    virtual bool IsUnique() const = 0;

    // Binary search; index is the match or the insertion point. In a list that is not unique,
    // equal keys are ordered by object identity.
    bool Find(const TMibObject* object, int& index) const;
    // A unique list that already holds an equal entry returns that entry's index and adds nothing.
    int Add(TMibObject* object);

private:
    int CompareForSearch(const TMibObject* a, const TMibObject* b) const;
};

// Distinct objects, ordered by identity.
class TObjectSet : public TBasicObjectOrderedList {
public:
    int Compare(const TMibObject* a, const TMibObject* b) const override;
    bool IsUnique() const override { return true; }
};

}  // namespace ovd
