#pragma once
// A MIB object that carries two more values of its own item: the base of the editable object,
// which keeps the value before an edit and the value entered beside the polled one.

#include "mib/MibObject.h"

namespace ovd {

class TThreeValueMibObject : public TMibObject {
public:
    explicit TThreeValueMibObject(TMibObjectSpec& spec);
    TThreeValueMibObject(TMibObjectSpec& spec, const QList<int>& indices);
    ~TThreeValueMibObject() override;

    // Both are made on the first use of either, as the objects of an item made afresh: most
    // objects are never edited. Once made they stay, since the change logs read the old value
    // after a change is sent and a value typed again after a cancel compares with it.
    TMibObject& GetOldValueObject() const;
    TMibObject& GetNewValueObject() const;
    bool HasEditValues() const { return FEditBlock && FEditBlock->Values; }

protected:
    struct TEditValues;
    // What a descendant keeps of an object's edits rides in one block with the edit values, made
    // on the first need of either: an object pays one pointer for both, and most are never edited.
    struct TEditBlock {
        TEditBlock();
        virtual ~TEditBlock();
        TEditBlock(const TEditBlock&) = delete;
        TEditBlock& operator=(const TEditBlock&) = delete;

        std::unique_ptr<TEditValues> Values;
    };
    virtual std::unique_ptr<TEditBlock> MakeEditBlock() const { return std::make_unique<TEditBlock>(); }
    // Null until made.
    TEditBlock* FindEditBlock() const { return FEditBlock.get(); }
    TEditBlock& EditBlock() const;

private:
    TEditValues& EditValues() const;

    mutable std::unique_ptr<TEditBlock> FEditBlock;
};

}  // namespace ovd
