#pragma once
// The channels of a Kemba over the index ranges of its tables: analogue inputs with their states,
// digital inputs, outputs (of many states on an LVD-table interface) and smart alarms.

#include "devices/ryndo/common/RyndoChannels.h"

namespace ovd {

class TKembaChannelCollection : public TRyndoChannelCollection {
public:
    using TRyndoChannelCollection::TRyndoChannelCollection;
    void CreateChannels() override;
    // The external output of that number; the event kind does not matter.
    IChannel* FindOutputChannel(int eventKind, int number) const;
};

}  // namespace ovd
