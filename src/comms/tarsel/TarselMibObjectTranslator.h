#pragma once
// The Tarsel coding of one value: integers most significant byte first, strings padded with zero
// bytes to their full size, table indices in front of a per-cell request.

#include "comms/items/ItemTranslator.h"

namespace ovd {

class TTarselMibObjectTranslator : public TItemTranslator {
public:
    TTarselMibObjectTranslator();

    // The shared translator of every Tarsel layer.
    static TTarselMibObjectTranslator& GetInstance();

    TByteString ToBytes(const TMibObject& item) const override;
    // A value the object cannot take raises 401 at the object.
    void FromBytes(TMibObject& item, const TByteString& bytes) const override;
    void AppendIndex(const TMibObject& item, TByteString& bytes) const override;
};

}  // namespace ovd
