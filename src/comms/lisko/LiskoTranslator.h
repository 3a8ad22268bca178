#pragma once
// The Lisko coding of MIB objects: integers most significant byte first, reals in the three-byte
// decimal form, dates and times as packed decimal digits, strings padded to their full size.
// A command may start with a "Flag" item that says whether the rest of it is fitted.

#include "comms/items/ItemTranslator.h"

namespace ovd {

class TLiskoTranslator : public TItemTranslator {
public:
    TLiskoTranslator();

    // The shared translator of every Lisko layer.
    static TLiskoTranslator& GetInstance();

    // An item whose type is the enumeration "Flag" ("Enabled" / "Disabled").
    static bool IsFlagItem(const TMibObject& item);
    static bool IsRealItem(const TMibObject& item);

    TByteString ToBytes(const TMibObject& item) const override;
    void FromBytes(TMibObject& item, const TByteString& bytes) const override;
    void DecodeBlockColumn(const TCollectedItems& cells, const TByteString& bytes) const override;
    void DecodeCommand(const TCollectedItems& items, const TByteString& bytes) const override;
    void CheckBlockColumn(const TCollectedItems& cells, const TByteString& bytes) const override;
    void CheckCommand(const TCollectedItems& items, const TByteString& bytes) const override;
    int MinSize(const TMibObject& item) const override;
    int MaxSize(const TMibObject& item) const override;
    int Offset(const TMibObject& item) const override;

private:
    TByteString Code(const TMibObject& item) const;
    // The cells that a reply of this length covers: sized cells beyond its end are left out.
    TCollectedItems CellsInReply(const TCollectedItems& cells, const TByteString& bytes) const;
    // A reply that holds only the leading flag of its command.
    bool IsFlagOnlyReply(const TCollectedItems& items, const TByteString& bytes) const;
    // What the device sends for the command of member, which it always answers whole: a read of
    // some of its items checks against this, from the interface's layout of the command.
    int WholeCommandLength(const TMibObject& member) const;
};

}  // namespace ovd
