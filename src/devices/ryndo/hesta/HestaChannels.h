#pragma once
// The channels of a Hesta (and Eskel) over the index ranges of its tables: analogue inputs with
// their states, digital inputs, outputs, user alarms, relays, the auxiliary temperature with its
// states and, on a severity-graded interface, the combined alarms.

#include "devices/ryndo/common/RyndoChannels.h"

namespace ovd {

class THestaChannelCollection : public TRyndoChannelCollection {
public:
    using TRyndoChannelCollection::TRyndoChannelCollection;
    void CreateChannels() override;
    // Event kinds 19 and 20 name a relay, every other kind an external output.
    IChannel* FindOutputChannel(int eventKind, int number) const;
};

}  // namespace ovd
