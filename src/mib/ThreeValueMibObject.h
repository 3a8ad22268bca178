#pragma once
// A MIB object that carries two more values of its own item: the base of the editable object,
// which keeps the value before an edit and the value entered beside the polled one.

#include "mib/MibObject.h"

#include <memory>

namespace ovd {

class TThreeValueMibObject : public TMibObject {
public:
    explicit TThreeValueMibObject(TMibObjectSpec& spec);
    TThreeValueMibObject(TMibObjectSpec& spec, const QList<int>& indices);
    ~TThreeValueMibObject() override;
    TThreeValueMibObject(const TThreeValueMibObject&) = delete;
    TThreeValueMibObject& operator=(const TThreeValueMibObject&) = delete;

    // Both are made on the first use of either, as the objects of an item made afresh: most
    // objects are never edited. Once made they stay, since the change logs read the old value
    // after a change is sent and a value typed again after a cancel compares with it.
    TMibObject& GetOldValueObject() const;
    TMibObject& GetNewValueObject() const;
    bool HasEditValues() const;

protected:
    struct TEditValues;
    // What a descendant keeps of an object's edits rides in one block with the edit values, made
    // on the first need of either. Most objects are never edited, so the blocks are kept apart,
    // by object, and an object pays one mark for both.
    struct TEditBlock {
        TEditBlock();
        virtual ~TEditBlock();
        TEditBlock(const TEditBlock&) = delete;
        TEditBlock& operator=(const TEditBlock&) = delete;

        std::unique_ptr<TEditValues> Values;
    };
    virtual std::unique_ptr<TEditBlock> MakeEditBlock() const { return std::make_unique<TEditBlock>(); }
    // Null until made.
    TEditBlock* FindEditBlock() const;
    TEditBlock& EditBlock() const;

private:
    struct TEditBlocks;
    static TEditBlocks& EditBlocks();
    TEditValues& EditValues() const;

    // A descendant's members follow in the rest of the word.
    mutable bool FHasEditBlock = false;
};

}  // namespace ovd
