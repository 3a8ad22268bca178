/*
 * Creates a Pontal member's channels once the device's interface is known, passes the element
 * events on to them and frees them when the interface goes. Until MibSpecAvailable has run there
 * are no channels, and the events have no effect.
 */
#include "devices/mini/MiniChannelCollection.h"

#include "devices/mini/MiniPontal.h"

namespace ovd {

TMiniChannelCollection::~TMiniChannelCollection()
{
    Channels.clear();
}

IChannel* TMiniChannelCollection::GetChannel(int index) const
{
    if (index < 0 || index >= GetChannelCount())
        return nullptr;
    return Channels[static_cast<std::size_t>(index)].get();
}

// Calling through the member pointer is still a virtual call, so &TMiniElement::Config2Changed
// reaches TMiniChannel's override. Empty slots are skipped.
void TMiniChannelCollection::ForEachChannel(void (TMiniElement::*hook)())
{
    for (auto& channel : Channels)
        if (channel)
            (channel.get()->*hook)();
}

void TMiniChannelCollection::MibSpecAvailable()
{
    // A repeated call keeps the existing channels, so pointers given out by GetChannel stay valid.
    if (Channels.empty())
        CreateChannels();
    for (auto& channel : Channels)
        if (channel)
            channel->MibSpecAvailable();
}

void TMiniChannelCollection::DestroyMibObjects()
{
    if (Channels.empty())
        return;
    // Has to come before the clear below: GetChannel gives out plain pointers, which would dangle
    // once the channels are freed.
    Member.ReleasePontalChannels();
    for (auto& channel : Channels)
        if (channel)
            channel->DestroyMibObjects();
    Channels.clear();
}

// The first readings count as changes for the channels.
void TMiniChannelCollection::Config1Available() { ForEachChannel(&TMiniElement::Config1Changed); }
void TMiniChannelCollection::Config2Available() { ForEachChannel(&TMiniElement::Config2Changed); }
void TMiniChannelCollection::RealTime1Available() { ForEachChannel(&TMiniElement::RealTime1Available); }
void TMiniChannelCollection::RealTime2Available() { ForEachChannel(&TMiniElement::RealTime2Available); }
void TMiniChannelCollection::Config1Changed() { ForEachChannel(&TMiniElement::Config1Changed); }
void TMiniChannelCollection::Config2Changed() { ForEachChannel(&TMiniElement::Config2Changed); }
void TMiniChannelCollection::RealTime1Changed() { ForEachChannel(&TMiniElement::RealTime1Changed); }
void TMiniChannelCollection::RealTime2Changed() { ForEachChannel(&TMiniElement::RealTime2Changed); }

void TMiniChannelCollection::BindLabelObjects()
{
    for (auto& channel : Channels)
        if (channel)
            channel->BindLabelObjects();
}

}  // namespace ovd
