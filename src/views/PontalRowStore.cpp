#include "views/PontalRowStore.h"

#include <algorithm>
#include <cstring>

namespace ovd {

std::uint32_t TPontalRowStore::TChannel::Code(std::uint32_t row) const
{
    const std::uint8_t* at = Rows.data() + std::size_t(row) * std::size_t(Bytes);
    switch (Bytes) {
    case 1:
        return *at;
    case 2: {
        std::uint16_t code;
        std::memcpy(&code, at, sizeof code);
        return code;
    }
    default: {
        std::uint32_t code;
        std::memcpy(&code, at, sizeof code);
        return code;
    }
    }
}

std::uint32_t TPontalRowStore::TChannel::CodeOf(const TPontalDataValue& value)
{
    const std::uint64_t key = value.Null ? std::uint64_t(1) << 32 : value.Bits;
    const auto [found, added] = Codes.try_emplace(key, static_cast<std::uint32_t>(Values.size()));
    if (added) {
        Values.push_back(value.Null ? TPontalDataValue{} : value);
        if (Values.size() > 0x10000 && Bytes < 4)
            Widen(4);
        else if (Values.size() > 0x100 && Bytes < 2)
            Widen(2);
    }
    return found->second;
}

void TPontalRowStore::TChannel::Append(std::uint32_t code)
{
    const std::size_t at = Rows.size();
    Rows.resize(at + std::size_t(Bytes));
    switch (Bytes) {
    case 1:
        Rows[at] = static_cast<std::uint8_t>(code);
        break;
    case 2: {
        const auto narrow = static_cast<std::uint16_t>(code);
        std::memcpy(Rows.data() + at, &narrow, sizeof narrow);
        break;
    }
    default:
        std::memcpy(Rows.data() + at, &code, sizeof code);
        break;
    }
}

void TPontalRowStore::TChannel::Widen(int bytes)
{
    const std::size_t rows = Rows.size() / std::size_t(Bytes);
    std::vector<std::uint8_t> wider;
    wider.reserve(std::max(rows * std::size_t(bytes), Rows.capacity() / std::size_t(Bytes) * std::size_t(bytes)));
    std::swap(Rows, wider);
    const int narrow = Bytes;
    Bytes = bytes;
    for (std::size_t row = 0; row < rows; ++row) {
        std::uint32_t code = 0;
        if (narrow == 1) {
            code = wider[row];
        } else {
            std::uint16_t half;
            std::memcpy(&half, wider.data() + row * 2, sizeof half);
            code = half;
        }
        Append(code);
    }
}

int TPontalRowStore::ChannelOf(const QString& fieldName) const
{
    return FChannelIds.value(fieldName, -1);
}

int TPontalRowStore::TakeChannel(const QString& name, int kind)
{
    for (std::size_t c = 0; c < FChannels.size(); ++c)
        if (FChannels[c].Name == name && FChannels[c].Kind == kind)
            return static_cast<int>(c);
    // A channel first met now: the rows held were read without it.
    TChannel channel;
    channel.Name = name;
    channel.Kind = kind;
    channel.Rows.assign(FEventIds.size(), std::uint8_t(kAbsent));
    FChannels.push_back(std::move(channel));
    FChannelIds.insert(name, FChannelIds.value(name, static_cast<int>(FChannels.size() - 1)));
    return static_cast<int>(FChannels.size() - 1);
}

void TPontalRowStore::Add(const TPontalDataBatch& batch)
{
    if (batch.RowCount() == 0)
        return;
    FTableName = batch.TableName;
    const std::size_t columns = std::size_t(batch.ColumnNames.size());
    std::vector<int> channels;
    std::vector<bool> read(FChannels.size() + columns, false);
    for (std::size_t c = 0; c < columns; ++c) {
        channels.push_back(TakeChannel(batch.ColumnNames[qsizetype(c)], batch.ColumnKinds[c]));
        read.resize(FChannels.size(), false);
        read[std::size_t(channels.back())] = true;
    }
    FEventIds.insert(FEventIds.end(), batch.EventIds.begin(), batch.EventIds.end());
    FStamps.insert(FStamps.end(), batch.Stamps.begin(), batch.Stamps.end());
    for (std::size_t c = 0; c < columns; ++c) {
        TChannel& channel = FChannels[std::size_t(channels[c])];
        for (std::size_t row = 0; row < batch.RowCount(); ++row)
            channel.Append(channel.CodeOf(batch.Value(row, c)));
    }
    // Channels held that this read did not ask for.
    for (std::size_t c = 0; c < FChannels.size(); ++c)
        if (!read[c])
            for (std::size_t row = 0; row < batch.RowCount(); ++row)
                FChannels[c].Append(kAbsent);
}

void TPontalRowStore::Clear()
{
    std::vector<std::int32_t>().swap(FEventIds);
    std::vector<TDateTime>().swap(FStamps);
    std::vector<TChannel>().swap(FChannels);
    FChannelIds = {};
    FTableName.clear();
}

}  // namespace ovd
