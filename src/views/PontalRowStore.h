#pragma once
// The rows of a Pontal data-log list as columns: a plant logs millions of values, and a heap object
// per value made the list cost kilobytes a row. A row is its EventID, its time stamp and, per
// channel, a code into the channel's table of distinct values; a code takes one byte while the
// channel has met at most 255 distinct values, two up to 65535, four beyond. Main thread.

#include "core/DateTime.h"
#include "db/PontalDataReaderQI.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ovd {

class TPontalRowStore {
public:
    // The code of a row read without the channel (it was logged later): the row has no such field.
    static constexpr std::uint32_t kAbsent = 0;

    std::uint32_t RowCount() const { return static_cast<std::uint32_t>(FEventIds.size()); }
    // Appends the batch's rows; their indexes follow those held.
    void Add(const TPontalDataBatch& batch);
    // Drops every row and channel and gives their memory back.
    void Clear();

    std::int32_t EventId(std::uint32_t row) const { return FEventIds[row]; }
    TDateTime Stamp(std::uint32_t row) const { return FStamps[row]; }
    const QString& TableName() const { return FTableName; }

    // -1 when no row was read with the channel.
    int ChannelOf(const QString& fieldName) const;
    int ChannelCount() const { return static_cast<int>(FChannels.size()); }
    const QString& ChannelName(int channel) const { return FChannels[std::size_t(channel)].Name; }
    int ChannelKind(int channel) const { return FChannels[std::size_t(channel)].Kind; }
    std::uint32_t Code(std::uint32_t row, int channel) const { return FChannels[std::size_t(channel)].Code(row); }
    // The distinct values met, code 0 (absent) included.
    std::uint32_t CodeCount(int channel) const
    {
        return static_cast<std::uint32_t>(FChannels[std::size_t(channel)].Values.size());
    }
    const TPontalDataValue& ValueOf(int channel, std::uint32_t code) const
    {
        return FChannels[std::size_t(channel)].Values[code];
    }
    // Bytes a row's codes take in the channel: 1, 2 or 4.
    int CodeBytes(int channel) const { return FChannels[std::size_t(channel)].Bytes; }

private:
    struct TChannel {
        QString Name;
        int Kind = 0;
        int Bytes = 1;
        std::vector<TPontalDataValue> Values{TPontalDataValue{}};
        std::unordered_map<std::uint64_t, std::uint32_t> Codes;
        std::vector<std::uint8_t> Rows;  // Bytes a row

        std::uint32_t Code(std::uint32_t row) const;
        std::uint32_t CodeOf(const TPontalDataValue& value);
        void Append(std::uint32_t code);
        void Widen(int bytes);
    };
    int TakeChannel(const QString& name, int kind);

    QString FTableName;
    QHash<QString, int> FChannelIds;  // the first channel of each name
    std::vector<std::int32_t> FEventIds;
    std::vector<TDateTime> FStamps;
    std::vector<TChannel> FChannels;
};

}  // namespace ovd
