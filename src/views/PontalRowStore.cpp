/*
 * Keeps a growing list of event ids with their time stamps, and apart from them the cell values of
 * some of those rows. Add appends ids in strictly rising order, and RowOf's binary search rests on
 * that. Each run of rows read with the same channels is a segment, which tells later whether a
 * row's read asked for a channel. Cell values are keyed by EventID and come and go through
 * KeepValues and DropValues, while the rows stay until Clear.
 */
#include "views/PontalRowStore.h"

#include <algorithm>

namespace ovd {

std::uint32_t TPontalRowStore::Add(const TPontalDataBatch& batch)
{
    const std::uint32_t first = RowCount();
    if (batch.RowCount() == 0)
        return first;
    FTableName = batch.TableName;
    TSegment segment;
    segment.FirstRow = first;
    for (qsizetype c = 0; c < batch.ColumnNames.size(); ++c) {
        const int channel = TakeChannel(batch.ColumnNames[c], batch.ColumnKinds[std::size_t(c)]);
        // TakeChannel may just have added a channel, so the flags grow before the index is used.
        segment.Channels.resize(FChannels.size(), false);
        segment.Channels[std::size_t(channel)] = true;
    }
    segment.Channels.resize(FChannels.size(), false);
    // Batches in a row with the same channels share a segment. Channels A, then A and B, give
    // flags [1] and [1, 1], so a second segment starts.
    if (FSegments.empty() || FSegments.back().Channels != segment.Channels)
        FSegments.push_back(std::move(segment));
    for (std::size_t row = 0; row < batch.RowCount(); ++row) {
        // With 7 as the last id held, a batch of 6, 7, 8 adds only 8.
        if (RowCount() > 0 && batch.EventIds[row] <= FEventIds[RowCount() - 1])
            continue;
        FEventIds.push_back(batch.EventIds[row]);
        FStamps.push_back(batch.Stamps[row]);
    }
    // Every row was left out, so the segment opened above covers none. A segment reused from an
    // earlier batch starts below RowCount() and stays.
    if (FSegments.back().FirstRow == RowCount())
        FSegments.pop_back();
    return first;
}

void TPontalRowStore::Clear()
{
    FEventIds.clear();
    FStamps.clear();
    // Swapping with an empty container frees the storage, which clear() would keep.
    std::vector<TChannel>().swap(FChannels);
    std::vector<TSegment>().swap(FSegments);
    std::unordered_map<std::int32_t, std::vector<TCell>>().swap(FValues);
    FChannelIds = {};
    FTableName.clear();
}

std::uint32_t TPontalRowStore::RowOf(std::int32_t eventId) const
{
    // Ends at the first id not below eventId: among 3, 5, 9, a search for 5 gives row 1, while one
    // for 6 stops at 9 and gives kNoRow.
    std::size_t low = 0;
    std::size_t high = FEventIds.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (FEventIds[middle] < eventId)
            low = middle + 1;
        else
            high = middle;
    }
    return low < FEventIds.size() && FEventIds[low] == eventId ? static_cast<std::uint32_t>(low) : kNoRow;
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
    FChannels.push_back({name, kind});
    // A name that returns with another kind becomes a second channel, but lookup by name stays
    // with the first.
    FChannelIds.insert(name, FChannelIds.value(name, static_cast<int>(FChannels.size() - 1)));
    return static_cast<int>(FChannels.size() - 1);
}

const TPontalRowStore::TSegment& TPontalRowStore::SegmentOf(std::uint32_t row) const
{
    // The row must be held. With segments starting at 0 and 100, row 99 falls in the first and row
    // 100 in the second.
    const auto after = std::upper_bound(FSegments.begin(), FSegments.end(), row,
                                        [](std::uint32_t r, const TSegment& segment) { return r < segment.FirstRow; });
    return *(after - 1);
}

bool TPontalRowStore::HasChannel(std::uint32_t row, int channel) const
{
    // The flags are shorter than the channel list when channels were added after this segment.
    const std::vector<bool>& channels = SegmentOf(row).Channels;
    return channel >= 0 && std::size_t(channel) < channels.size() && channels[std::size_t(channel)];
}

const TPontalRowStore::TCell* TPontalRowStore::Cached(std::uint32_t row, int channel) const
{
    const auto found = FValues.find(FEventIds[row]);
    if (found == FValues.end())
        return nullptr;
    static const TCell absent;
    // Cells kept before the channel was known, or emptied by KeepNone, read as absent rather than
    // as not held.
    return std::size_t(channel) < found->second.size() ? &found->second[std::size_t(channel)] : &absent;
}

std::vector<int> TPontalRowStore::ColumnsOf(const TPontalDataBatch& batch) const
{
    std::vector<int> columns(FChannels.size(), -1);
    for (qsizetype c = 0; c < batch.ColumnNames.size(); ++c) {
        for (std::size_t channel = 0; channel < FChannels.size(); ++channel) {
            // The first matching column wins.
            if (columns[channel] < 0 && FChannels[channel].Kind == batch.ColumnKinds[std::size_t(c)]
                && FChannels[channel].Name.compare(batch.ColumnNames[c], Qt::CaseInsensitive) == 0)
                columns[channel] = static_cast<int>(c);
        }
    }
    return columns;
}

TPontalRowStore::TCell TPontalRowStore::CellOf(const TPontalDataBatch& batch, std::size_t batchRow, int column)
{
    if (column < 0)
        return {};
    const TPontalDataValue& value = batch.Value(batchRow, std::size_t(column));
    return value.Null ? TCell{0, TCell::csNull} : TCell{value.Bits, TCell::csValue};
}

void TPontalRowStore::KeepValues(const TPontalDataBatch& batch, std::uint32_t firstRow,
                                 const std::function<bool(std::uint32_t row)>& keep)
{
    const std::vector<int> columns = ColumnsOf(batch);
    // A batch position and its row differ once Add has left rows out, so both are passed.
    ForEachAdded(batch, firstRow, [&](std::size_t at, std::uint32_t row) {
        if (!keep(row))
            return;
        std::vector<TCell>& cells = FValues[batch.EventIds[at]];
        cells.assign(FChannels.size(), TCell{});
        for (std::size_t channel = 0; channel < FChannels.size(); ++channel)
            cells[channel] = CellOf(batch, at, columns[channel]);
    });
}

void TPontalRowStore::KeepValues(const TPontalDataBatch& rows)
{
    const std::vector<int> columns = ColumnsOf(rows);
    for (std::size_t at = 0; at < rows.RowCount(); ++at) {
        const std::uint32_t row = RowOf(rows.EventIds[at]);
        if (row == kNoRow)
            continue;
        const std::vector<bool>& asked = SegmentOf(row).Channels;
        std::vector<TCell>& cells = FValues[rows.EventIds[at]];
        // Channels the row's own read did not ask for stay absent, even if this batch has them.
        cells.assign(FChannels.size(), TCell{});
        for (std::size_t channel = 0; channel < asked.size(); ++channel)
            if (asked[channel])
                cells[channel] = CellOf(rows, at, columns[channel]);
    }
}

void TPontalRowStore::DropValues(const std::function<bool(std::uint32_t row)>& keep)
{
    std::erase_if(FValues, [&](const auto& held) {
        const std::uint32_t row = RowOf(held.first);
        return row == kNoRow || !keep(row);
    });
}

}  // namespace ovd
