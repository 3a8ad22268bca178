#pragma once
// The Pontal as its elements see it: its members, its channel list, and where a channel's logging
// and its removal are told. The device class (TPontalRps, above the elements) makes the elements
// and answers these.

#include "devices/framework/PontalChannels.h"
#include "devices/framework/Rps.h"

namespace ovd {

class IPontalChannelLog;
class TPontalChannel;
class TPontalChannelElement;

class TPontalParts : public TRps, public IPontal {
public:
    virtual int GetMemberCount() const = 0;
    virtual TRps* GetMember(int index) const = 0;
    // Null for a member that offers no channels.
    virtual IPontalChannelSource* GetMemberSource(int index) const = 0;
    // Null before Initialise (and before a new Pontal's or a read one's elements are made).
    virtual TPontalChannelElement* GetChannelElement() const = 0;
    // The data log, which hears of every change of a channel's logging; null before Initialise.
    virtual IPontalChannelLog* GetChannelLog() const = 0;
    // A channel goes: the groups empty its place.
    virtual void ChannelDeleted(const TPontalChannel& channel) = 0;
};

}  // namespace ovd
