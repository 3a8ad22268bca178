#pragma once
// The channels of a Jarol, numbered from 1 over its tables' index ranges (which start at 0):
// current inputs, digital inputs and outputs, and the auxiliary temperature with its states.

#include "devices/ryndo/common/RyndoChannels.h"

namespace ovd {

class TJarolChannelCollection : public TRyndoChannelCollection {
public:
    using TRyndoChannelCollection::TRyndoChannelCollection;
    void CreateChannels() override;
};

}  // namespace ovd
