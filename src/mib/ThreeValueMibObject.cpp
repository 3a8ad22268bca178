/*
 * Gives an object an old and a new value of its own item, built on first request and kept outside
 * the object, in one shared map keyed by the object's address. A request goes from
 * GetOldValueObject or GetNewValueObject through EditValues, which takes the block from EditBlock
 * and fills in both values together. FHasEditBlock tells whether the map has an entry, so objects
 * without one are answered without taking the lock. The destructor takes the entry out again.
 */
#include "mib/ThreeValueMibObject.h"

#include <mutex>
#include <unordered_map>

namespace ovd {

namespace {

// The indices of a cell, read back from its instance name (the column's object id, then each
// index after a dot).
QList<int> CellIndices(const TMibObject& cell)
{
    QList<int> indices;
    const QString& name = cell.GetInstanceName();
    // The extra one steps over the dot. With the object id "1.3.6" and the name "1.3.6.2.7", from
    // is 6 and the rest "2.7" gives 2 and 7. A name with nothing after the object id gives an
    // empty list.
    const qsizetype from = cell.GetSpec()->ObjectId.size() + 1;
    if (from >= name.size())
        return indices;
    for (const QStringView index : QStringView(name).mid(from).split(QLatin1Char('.')))
        indices.append(index.toInt());
    return indices;
}

}  // namespace

struct TThreeValueMibObject::TEditValues {
    // A value of the object checked against the object's limits, which a descendant may set apart
    // from the item's.
    class TValueOfOwner : public TMibObject {
    public:
        TValueOfOwner(const TMibObject& owner, TMibObjectSpec& spec) : TMibObject(spec), FOwner(owner) {}
        TValueOfOwner(const TMibObject& owner, TMibObjectSpec& spec, const QList<int>& indices)
            : TMibObject(spec, indices), FOwner(owner)
        {
        }

        const TRange* GetRange() const override { return FOwner.GetRange(); }

    private:
        const TMibObject& FOwner;
    };

    TEditValues(const TMibObject& owner, TMibObjectSpec& spec) : Old(owner, spec), New(owner, spec) {}
    TEditValues(const TMibObject& owner, TMibObjectSpec& spec, const QList<int>& indices)
        : Old(owner, spec, indices), New(owner, spec, indices)
    {
    }

    TValueOfOwner Old;
    TValueOfOwner New;
};

TThreeValueMibObject::TThreeValueMibObject(TMibObjectSpec& spec) : TMibObject(spec) {}

TThreeValueMibObject::TThreeValueMibObject(TMibObjectSpec& spec, const QList<int>& indices)
    : TMibObject(spec, indices)
{
}

struct TThreeValueMibObject::TEditBlocks {
    std::mutex Guard;
    std::unordered_map<const TThreeValueMibObject*, std::unique_ptr<TEditBlock>> Blocks;
};

TThreeValueMibObject::TEditBlocks& TThreeValueMibObject::EditBlocks()
{
    // Never freed: objects that go after the statics still give their blocks back.
    static auto* blocks = new TEditBlocks;
    return *blocks;
}

TThreeValueMibObject::~TThreeValueMibObject()
{
    if (!FHasEditBlock)
        return;
    std::unique_ptr<TEditBlock> block;
    {
        TEditBlocks& blocks = EditBlocks();
        const std::lock_guard lock(blocks.Guard);
        const auto at = blocks.Blocks.find(this);
        block = std::move(at->second);
        blocks.Blocks.erase(at);
    }
    // Its values are objects too: they go outside the lock.
    block.reset();
}

TThreeValueMibObject::TEditBlock::TEditBlock() = default;

TThreeValueMibObject::TEditBlock::~TEditBlock() = default;

TThreeValueMibObject::TEditBlock* TThreeValueMibObject::FindEditBlock() const
{
    if (!FHasEditBlock)
        return nullptr;
    TEditBlocks& blocks = EditBlocks();
    const std::lock_guard lock(blocks.Guard);
    // The result of find is used unchecked: the mark is set under the same lock that adds the
    // entry, and only the destructor removes it.
    return blocks.Blocks.find(this)->second.get();
}

TThreeValueMibObject::TEditBlock& TThreeValueMibObject::EditBlock() const
{
    if (TEditBlock* block = FindEditBlock())
        return *block;
    // Made before the lock is taken, so a descendant's MakeEditBlock does not run under the mutex,
    // which is not recursive.
    std::unique_ptr<TEditBlock> made = MakeEditBlock();
    TEditBlocks& blocks = EditBlocks();
    const std::lock_guard lock(blocks.Guard);
    FHasEditBlock = true;
    // The map holds pointers to the blocks, so the returned reference stays valid when the map
    // grows.
    return *blocks.Blocks.try_emplace(this, std::move(made)).first->second;
}

bool TThreeValueMibObject::HasEditValues() const
{
    // A block may exist without values, when a descendant needed it for its own data first.
    const TEditBlock* block = FindEditBlock();
    return block && block->Values;
}

TThreeValueMibObject::TEditValues& TThreeValueMibObject::EditValues() const
{
    std::unique_ptr<TEditValues>& values = EditBlock().Values;
    if (!values) {
        TMibObjectSpec& spec = *GetSpec();
        // A cell's values are built with the cell's own indices, so that they stand for the same
        // instance.
        values = IsCell() ? std::make_unique<TEditValues>(*this, spec, CellIndices(*this))
                          : std::make_unique<TEditValues>(*this, spec);
    }
    return *values;
}

TMibObject& TThreeValueMibObject::GetOldValueObject() const
{
    return EditValues().Old;
}

TMibObject& TThreeValueMibObject::GetNewValueObject() const
{
    return EditValues().New;
}

}  // namespace ovd
