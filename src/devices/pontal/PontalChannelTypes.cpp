/*
 * Turns integer ids into names, storage kinds and channel field names. Most lookups check the id
 * and then index a fixed table, so an entry's position is its id and reordering a table changes
 * what stored ids mean. The translated display name of a channel type comes from the framework
 * instead, behind the same range check. An unknown id gives an empty text or integer storage
 * rather than an error.
 */
#include "devices/pontal/PontalChannelTypes.h"

#include "core/Translations.h"
#include "devices/framework/PontalChannels.h"

#include <array>

namespace ovd {
namespace {

struct TChannelTypeRow {
    const char* Description;
    TChannelStorage Storage;
};

// By channel type; the display names are the framework's.
const std::array<TChannelTypeRow, kChannelTypeCount> kChannelTypes = {{
    {"Analog Summation", TChannelStorage::Real},
    {"Internal Analog Input", TChannelStorage::Real},
    {"External Analog Input", TChannelStorage::Real},
    {"External Analog Output", TChannelStorage::Real},
    {"Analog State", TChannelStorage::Integer},
    {"Digital State", TChannelStorage::Integer},
    {"Internal Digital Input", TChannelStorage::Integer},
    {"External Digital Input", TChannelStorage::Integer},
    {"Frequency Input", TChannelStorage::Real},
    {"Internal Digital Output", TChannelStorage::Integer},
    {"External Digital Output", TChannelStorage::Integer},
    {"System Alarm", TChannelStorage::Integer},
}};

// Indexed by the priority itself: 3 gives Warning and 8 gives Critical.
const std::array<const char*, 9> kAlarmPriorityNames = {
    "None", "Disabled", "Event", "Warning", "NonUrgent", "Minor", "Urgent", "Major", "Critical",
};

const std::array<const char*, 4> kLoggedChannelChangeNames = {
    "Added to Db",
    "Deleted from Db",
    "Enabled",
    "Disabled",
};

template <std::size_t N>
QString TranslatedEntry(const std::array<const char*, N>& names, int index)
{
    // The index is checked while still signed, since a negative value cast to size_t would become
    // a huge index.
    if (index < 0 || index >= static_cast<int>(N))
        return {};
    return TranslateText(QString::fromLatin1(names[static_cast<std::size_t>(index)]));
}

}  // namespace

bool IsValidChannelType(int channelType)
{
    return channelType >= 0 && channelType < kChannelTypeCount;
}

QString ChannelTypeDisplayName(int channelType)
{
    return IsValidChannelType(channelType) ? TranslateText(ChannelTypeName(channelType)) : QString();
}

QString ChannelTypeDescription(int channelType)
{
    if (!IsValidChannelType(channelType))
        return {};
    return QString::fromLatin1(kChannelTypes[static_cast<std::size_t>(channelType)].Description);
}

TChannelStorage ChannelTypeStorage(int channelType)
{
    // An unknown type is treated as Integer, so a caller that must tell it apart has to ask
    // IsValidChannelType first.
    return IsValidChannelType(channelType) ? kChannelTypes[static_cast<std::size_t>(channelType)].Storage
                                           : TChannelStorage::Integer;
}

QString AlarmPriorityName(int priority)
{
    return TranslatedEntry(kAlarmPriorityNames, priority);
}

QString LoggedChannelChangeName(int change)
{
    return TranslatedEntry(kLoggedChannelChangeNames, change);
}

QString ChannelFieldName(int rpsId, int channelType, int channelNumber)
{
    // Device 12, type 2, number 3 gives R12CT2CN3. The letters keep the numbers apart, so device 1
    // with type 12 cannot read like device 11 with type 2.
    return QStringLiteral("R%1CT%2CN%3").arg(rpsId).arg(channelType).arg(channelNumber);
}

}  // namespace ovd
