#include "views/PontalRowStore.h"

#include <algorithm>

namespace ovd {

namespace {

std::uint64_t KeyOf(const TPontalDataValue& value)
{
    return value.Null ? std::uint64_t(1) << 32 : value.Bits;
}

// The narrowest width that holds codes 0 to count - 1.
int BitsFor(std::size_t count)
{
    int bits = 2;
    while (bits < 32 && count > (std::size_t(1) << bits))
        bits *= 2;
    return bits;
}

}  // namespace

std::uint32_t TPontalRowStore::TCodeTable::Find(std::uint64_t key, std::uint32_t next, bool& added)
{
    if ((FUsed + 1) * 2 > FKeys.size())
        Grow();
    const std::size_t mask = FKeys.size() - 1;
    for (std::size_t at = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;; at = (at + 1) & mask) {
        if (FKeys[at] == key) {
            added = false;
            return FCodes[at];
        }
        if (FKeys[at] == kEmpty) {
            FKeys[at] = key;
            FCodes[at] = next;
            ++FUsed;
            added = true;
            return next;
        }
    }
}

void TPontalRowStore::TCodeTable::Grow()
{
    std::vector<std::uint64_t> keys(std::max<std::size_t>(16, FKeys.size() * 2), kEmpty);
    std::vector<std::uint32_t> codes(keys.size());
    std::swap(keys, FKeys);
    std::swap(codes, FCodes);
    FUsed = 0;
    bool added;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != kEmpty)
            Find(keys[i], codes[i], added);
}

std::uint32_t TPontalRowStore::TChannel::Code(std::uint32_t row) const
{
    if (Bits == 32)
        return Words[row];
    const int shift = int(row % std::uint32_t(32 / Bits)) * Bits;
    return (Words[row / std::uint32_t(32 / Bits)] >> shift) & ((std::uint32_t(1) << Bits) - 1);
}

std::uint32_t TPontalRowStore::TChannel::CodeOf(const TPontalDataValue& value)
{
    bool added;
    const std::uint32_t code = Codes.Find(KeyOf(value), static_cast<std::uint32_t>(Values.size()), added);
    if (added)
        Values.push_back(value.Null ? TPontalDataValue{} : value);
    return code;
}

void TPontalRowStore::TChannel::Append(const std::vector<std::uint32_t>& codes)
{
    if (const int bits = BitsFor(Values.size()); bits > Bits)
        Widen(bits);
    const std::uint32_t perWord = std::uint32_t(32 / Bits);
    Words.resize((std::size_t(Count) + codes.size() + perWord - 1) / perWord);
    for (const std::uint32_t code : codes) {
        Words[Count / perWord] |= code << (int(Count % perWord) * Bits);
        ++Count;
    }
}

void TPontalRowStore::TChannel::AppendAbsent(std::size_t rows)
{
    const std::size_t perWord = std::size_t(32 / Bits);
    Count += static_cast<std::uint32_t>(rows);
    Words.resize((std::size_t(Count) + perWord - 1) / perWord);
}

void TPontalRowStore::TChannel::Widen(int bits)
{
    std::vector<std::uint32_t> codes(Count);
    for (std::uint32_t row = 0; row < Count; ++row)
        codes[row] = Code(row);
    Words.clear();
    Count = 0;
    Bits = bits;
    Append(codes);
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
    channel.AppendAbsent(FEventIds.size());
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
    FEventIds.append(batch.EventIds.begin(), batch.EventIds.end());
    FStamps.append(batch.Stamps.begin(), batch.Stamps.end());
    std::vector<std::uint32_t> codes(batch.RowCount());
    for (std::size_t c = 0; c < columns; ++c) {
        TChannel& channel = FChannels[std::size_t(channels[c])];
        // A channel's value often stays from one row to the next.
        std::uint64_t lastKey = ~std::uint64_t(0);
        std::uint32_t lastCode = 0;
        for (std::size_t row = 0; row < batch.RowCount(); ++row) {
            const TPontalDataValue& value = batch.Value(row, c);
            if (const std::uint64_t key = KeyOf(value); key != lastKey) {
                lastKey = key;
                lastCode = channel.CodeOf(value);
            }
            codes[row] = lastCode;
        }
        channel.Append(codes);
    }
    // Channels held that this read did not ask for.
    for (std::size_t c = 0; c < FChannels.size(); ++c)
        if (!read[c])
            FChannels[c].AppendAbsent(batch.RowCount());
}

void TPontalRowStore::Clear()
{
    FEventIds.clear();
    FStamps.clear();
    std::vector<TChannel>().swap(FChannels);
    FChannelIds = {};
    FTableName.clear();
}

}  // namespace ovd
