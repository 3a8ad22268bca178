#pragma once
// The Lisko's seven analogue channels. The device lists the codes of its fitted channels; a
// channel that is fitted and that the program polls gets a value object, once per binding, read
// at every real-time poll. Readers take a channel without a value as no value (NaN).

#include "devices/lisko/LiskoElement.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace ovd {

class TLiskoAnalogueChannel : public TLiskoElement {
public:
    TLiskoAnalogueChannel(ILiskoDevice& device, int position);
    ~TLiskoAnalogueChannel() override { DestroyMibObjects(); }

    // Binds the value object 'rave-Analogue-Value' [code] when the channel is polled.
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    // The real value, NaN while none is available.
    float Value() const;

    QString Name;
    int Code = 0;
    int Position = 0;
    bool Polled = false;
    bool ValueAvailable = false;
    std::unique_ptr<TMibObject> ValueObject;
};

class TLiskoAnalogueChannels : public TLiskoElement {
public:
    // Positions of the channels the other elements read.
    enum : int { acSystemBusVoltage = 0, acSystemBusCurrent = 1, acBoostBusCurrent = 3, acBatteryTemperature = 4 };
    static constexpr int kChannelCount = 7;

    explicit TLiskoAnalogueChannels(ILiskoDevice& device);
    ~TLiskoAnalogueChannels() override;

    // The fitted-channel table in configuration list 1, read at every data poll.
    void MibSpecAvailable() override;
    // Once per binding: the fitted channels bind their values.
    void ConfigAvailable() override;
    void DestroyMibObjects() override;

    // Position 0 to 6.
    TLiskoAnalogueChannel& GetChannel(int position) const { return *Channels.at(static_cast<size_t>(position)); }

    // 'rae-Analogue-Channel' [1] to [7].
    std::vector<std::unique_ptr<TMibObject>> FittedCells;
    std::array<std::unique_ptr<TLiskoAnalogueChannel>, kChannelCount> Channels;
    bool ChannelsBound = false;
    bool Destroying = false;
};

}  // namespace ovd
