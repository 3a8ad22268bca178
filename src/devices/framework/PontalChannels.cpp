/*
 * Maps a channel's type number to its English name, and labels a channel from its own text or else
 * from that name and its number.
 */
#include "devices/framework/PontalChannels.h"

#include "core/Translations.h"

#include <array>

namespace ovd {
namespace {

// Indexed by the channel type, so the order must not change: type 5 gives "Digital State".
const std::array<const char*, 12> kChannelTypeNames = {
    "Analog Summation", "Analog Input",          "External Analog Input", "External Analog Output",
    "Analog State",     "Digital State",         "Digital Input",         "External Digital Input",
    "Frequency Input",  "Digital Output",        "External Digital Output", "System Alarm",
};

}  // namespace

QString ChannelTypeName(int channelType)
{
    if (channelType < 0 || channelType >= static_cast<int>(kChannelTypeNames.size()))
        return {};
    return QString::fromLatin1(kChannelTypeNames[static_cast<std::size_t>(channelType)]);
}

QString ChannelShownLabel(const QString& label, int channelType, int channelNumber)
{
    // A label of blanks counts as none; any other is returned untrimmed.
    if (!label.trimmed().isEmpty())
        return label;
    return TranslateText(ChannelTypeName(channelType)) + QLatin1Char(' ') + QString::number(channelNumber);
}

}  // namespace ovd
