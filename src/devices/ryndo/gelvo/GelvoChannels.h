#pragma once
// The channels of a Gelvo, counted by the interface: analogue inputs with their high and low
// states, digital inputs, outputs, relays and internal inputs; a Dumar or Eskel_00c also lends
// its auxiliary temperature with its two states.

#include "devices/ryndo/common/RyndoChannels.h"

namespace ovd {

class TGelvoChannelCollection : public TRyndoChannelCollection {
public:
    using TRyndoChannelCollection::TRyndoChannelCollection;
    void CreateChannels() override;
};

class TDumarChannelCollection : public TGelvoChannelCollection {
public:
    using TGelvoChannelCollection::TGelvoChannelCollection;
    void CreateChannels() override;
};

}  // namespace ovd
