#pragma once
// What a Pontal channel tells the data log of itself; the data log keeps the database's channel
// rows in step from it.

namespace ovd {

class TPontalChannel;

class IPontalChannelLog {
public:
    virtual ~IPontalChannelLog() = default;
    // Before the channel changes its own flag.
    virtual void ChannelLogged(TPontalChannel& channel) = 0;
    virtual void ChannelUnlogged(TPontalChannel& channel) = 0;
    // A logged channel's descriptive values or its status changed.
    virtual void UpdateChannel(TPontalChannel& channel) = 0;
    virtual void UpdateChannelStatus(TPontalChannel& channel) = 0;
};

}  // namespace ovd
