#pragma once
// The element that owns all channels of a Pontal member. The channels exist while the device's
// interface is known; the Pontal lets go of them before they are freed.

#include "devices/mini/MiniChannel.h"

#include <memory>
#include <vector>

namespace ovd {

class TMiniChannelCollection : public TMiniPontalElement {
public:
    explicit TMiniChannelCollection(TMiniPontal& rps) : TMiniPontalElement(rps) {}
    ~TMiniChannelCollection() override;

    int GetChannelCount() const { return static_cast<int>(Channels.size()); }
    // Null for an index without a channel.
    IChannel* GetChannel(int index) const;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config1Available() override;
    void Config2Available() override;
    void RealTime1Available() override;
    void RealTime2Available() override;
    void Config1Changed() override;
    void Config2Changed() override;
    void RealTime1Changed() override;
    void RealTime2Changed() override;
    // The models call it when their Pontal changes.
    void BindLabelObjects();

    // The model's channels, sized from counts the interface gives (FindSpecValue).
    virtual void CreateChannels() = 0;
    std::int32_t FindSpecValue(const QString& name) const { return GetSpecIntegerValue(name); }

    std::vector<std::unique_ptr<TMiniChannel>> Channels;

private:
    void ForEachChannel(void (TMiniElement::*hook)());
};

}  // namespace ovd
