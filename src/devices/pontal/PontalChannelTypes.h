#pragma once
// The channel types a Pontal keeps with their names and storage, the names of the alarm
// priorities and of the logged-channel changes, and the field name that identifies a channel in
// memory, in the RPS list file and in the database.

#include <QString>

namespace ovd {

constexpr int kChannelTypeCount = 12;

// How a channel's values are kept in the Pontal's data table.
enum class TChannelStorage { Real, Integer };

bool IsValidChannelType(int channelType);
// Translated; empty for an unknown type.
QString ChannelTypeDisplayName(int channelType);
// The description the database's ChannelTypes rows carry; empty for an unknown type.
QString ChannelTypeDescription(int channelType);
TChannelStorage ChannelTypeStorage(int channelType);
// The priority an alarm channel reports (0 to 8), translated; empty out of range.
QString AlarmPriorityName(int priority);
// The LoggedChannelStates id of a logged-channel change event (0 to 3), translated; empty out of range.
QString LoggedChannelChangeName(int change);
// "R" + RPS id + "CT" + channel type + "CN" + channel number, in decimal.
QString ChannelFieldName(int rpsId, int channelType, int channelNumber);

}  // namespace ovd
