/*
 * Binding takes two steps, because which channels are fitted is known only after a configuration
 * read. MibSpecAvailable registers the table cells for polling; ConfigAvailable then matches the
 * codes read from them against the fixed channel table, and a match on a polled channel binds a
 * value object for the real-time poll to refresh. Position indexes the fixed table and the channel
 * array, while Code is what the device uses. DestroyMibObjects undoes both steps so that a later
 * binding can start afresh.
 */
#include "devices/lisko/LiskoAnalogueChannels.h"

#include "devices/framework/PollingManager.h"
#include "devices/lisko/LiskoTypeDefs.h"


namespace ovd {
namespace {

struct TLiskoChannelKind {
    const char* Name;
    int Code;
    bool Polled;
};

// By position.
constexpr TLiskoChannelKind kLiskoChannels[TLiskoAnalogueChannels::kChannelCount] = {
    {.Name = "system-bus-voltage", .Code = 1, .Polled = true},
    {.Name = "system-bus-current", .Code = 2, .Polled = true},
    {.Name = "boost-bus-voltage", .Code = 3, .Polled = false},
    {.Name = "boost-bus-current", .Code = 4, .Polled = true},
    {.Name = "battery-temperature", .Code = 5, .Polled = true},
    {.Name = "rtc-battery-voltage", .Code = 6, .Polled = false},
    {.Name = "user-channel", .Code = 7, .Polled = true},
};

}  // namespace

TLiskoAnalogueChannel::TLiskoAnalogueChannel(ILiskoDevice& device, int position)
    : TLiskoElement(device),
      Name(QLatin1String(kLiskoChannels[position].Name)),
      Code(kLiskoChannels[position].Code),
      Position(position),
      Polled(kLiskoChannels[position].Polled)
{
}

void TLiskoAnalogueChannel::MibSpecAvailable()
{
    if (!Polled)
        return;
    // The row is the device code, not the position: battery-temperature sits at position 4 and is
    // read from row 5.
    ValueObject = NewRealTimeTableObject(QStringLiteral("rave-Analogue-Value"), {Code});
    RegisterPolledObject(kPollRealTime1, ValueObject.get());
    ValueAvailable = true;
}

void TLiskoAnalogueChannel::DestroyMibObjects()
{
    if (ValueObject) {
        UnregisterPolledObject(kPollRealTime1, ValueObject.get());
        ValueObject.reset();
    }
    ValueAvailable = false;
}

float TLiskoAnalogueChannel::Value() const
{
    // ValueAvailable is tested first because ValueObject is null until the channel is bound.
    return ValueAvailable && ValueObject->GetValueIsSet() ? ValueObject->GetRealValue() : kLiskoNoValue;
}

TLiskoAnalogueChannels::TLiskoAnalogueChannels(ILiskoDevice& device) : TLiskoElement(device)
{
    for (int position = 0; position < kChannelCount; ++position)
        Channels[static_cast<size_t>(position)] = std::make_unique<TLiskoAnalogueChannel>(device, position);
}

TLiskoAnalogueChannels::~TLiskoAnalogueChannels()
{
    // Must run before Destroying is set: with the flag set DestroyMibObjects returns early, and
    // the cells would be freed while still registered for polling.
    DestroyMibObjects();
    Destroying = true;
}

void TLiskoAnalogueChannels::MibSpecAvailable()
{
    for (int row = 1; row <= kChannelCount; ++row) {
        FittedCells.emplace_back(CreateConfigTableObject(QStringLiteral("rae-Analogue-Channel"), {row}, 1));
        RegisterPolledObject(kPollConfig1, FittedCells.back().get());
    }
}

void TLiskoAnalogueChannels::ConfigAvailable()
{
    if (ChannelsBound)
        return;
    for (const auto& cell : FittedCells) {
        if (!cell->GetValueIsSet())
            continue;
        for (const auto& channel : Channels) {
            // A cell holding 5 binds battery-temperature; one holding 3 matches boost-bus-voltage,
            // which gets no object because it is not polled. The ValueObject test keeps a code
            // listed twice from replacing an object that is already registered.
            if (channel->Code == cell->GetIntegerValue() && !channel->ValueObject)
                channel->MibSpecAvailable();
        }
    }
    ChannelsBound = true;
}

void TLiskoAnalogueChannels::DestroyMibObjects()
{
    ChannelsBound = false;
    if (Destroying)
        return;
    for (const auto& cell : FittedCells)
        UnregisterPolledObject(kPollConfig1, cell.get());
    FittedCells.clear();
    for (const auto& channel : Channels)
        channel->DestroyMibObjects();
}

}  // namespace ovd
