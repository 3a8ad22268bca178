#pragma once
// The rows of a Pontal data-log list: every row's EventID and time stamp, in EventID order, and the
// channels' values of the few rows around those on screen. A plant's log holds millions of values,
// nearly every one of them distinct, and a page shows a screenful: the values of a row that comes
// into sight are read again by its EventID. The columns of ids and stamps grow by fixed chunks: a
// column that doubled would copy and fault in megabytes within one batch, holding the window while
// a long read comes in. Main thread.

#include "core/DateTime.h"
#include "db/PontalDataReaderQI.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ovd {

// A column of chunks of a fixed size: growing moves at most the last chunk. The first chunk grows
// as a vector does, so that a short list stays small. A column is written only where it grows, at
// its end: a snapshot shares its full chunks, which no one writes again, and copies the last.
template <class T>
class TChunked {
public:
    static constexpr unsigned kShift = 15;
    static constexpr std::size_t kChunk = std::size_t(1) << kShift;

    std::size_t size() const { return FSize; }
    T& operator[](std::size_t i) { return (*FChunks[i >> kShift])[i & (kChunk - 1)]; }
    const T& operator[](std::size_t i) const { return (*FChunks[i >> kShift])[i & (kChunk - 1)]; }
    // New places are value-initialised.
    void resize(std::size_t size)
    {
        if (size < FSize) {
            FChunks.resize((size + kChunk - 1) >> kShift);
            if (!FChunks.empty())
                Own(FChunks.back()).resize(size - ((FChunks.size() - 1) << kShift));
            FSize = size;
            return;
        }
        while (FSize < size) {
            if (FChunks.empty() || FChunks.back()->size() == kChunk) {
                FChunks.push_back(std::make_shared<std::vector<T>>());
                if (FChunks.size() > 1)
                    FChunks.back()->reserve(kChunk);
            }
            std::vector<T>& last = Own(FChunks.back());
            const std::size_t grow = std::min(kChunk - last.size(), size - FSize);
            last.resize(last.size() + grow);
            FSize += grow;
        }
    }
    void push_back(const T& value)
    {
        resize(FSize + 1);
        (*this)[FSize - 1] = value;
    }
    template <class It>
    void append(It first, It last)
    {
        std::size_t at = FSize;
        resize(FSize + std::size_t(last - first));
        for (; first != last; ++first, ++at)
            (*this)[at] = *first;
    }
    void clear()
    {
        std::vector<std::shared_ptr<std::vector<T>>>().swap(FChunks);
        FSize = 0;
    }
    // The column as it is now, for reading on another thread while this one grows.
    TChunked Snapshot() const
    {
        TChunked copy = *this;
        if (!copy.FChunks.empty() && copy.FChunks.back()->size() < kChunk)
            copy.FChunks.back() = std::make_shared<std::vector<T>>(*copy.FChunks.back());
        return copy;
    }

private:
    // The last chunk, this column's own before it is written.
    static std::vector<T>& Own(std::shared_ptr<std::vector<T>>& chunk)
    {
        if (chunk.use_count() > 1)
            chunk = std::make_shared<std::vector<T>>(*chunk);
        return *chunk;
    }

    std::vector<std::shared_ptr<std::vector<T>>> FChunks;
    std::size_t FSize = 0;
};

class TPontalRowStore {
public:
    static constexpr std::uint32_t kNoRow = UINT32_MAX;

    // A channel's value in a row: none (the row's read did not ask for the channel), NULL, or the
    // bits of the integer or of the single-precision real, by the channel's kind.
    struct TCell {
        enum TState : std::uint8_t { csAbsent, csNull, csValue };
        std::uint32_t Bits = 0;
        TState State = csAbsent;
    };

    std::uint32_t RowCount() const { return static_cast<std::uint32_t>(FEventIds.size()); }
    // Appends the batch's rows after those held and returns the index of its first; a row that
    // does not follow the last held in EventID order (the reads ask in that order) is left out.
    // Their values are not kept.
    std::uint32_t Add(const TPontalDataBatch& batch);
    // Drops every row, value and channel and gives their memory back.
    void Clear();

    std::int32_t EventId(std::uint32_t row) const { return FEventIds[row]; }
    TDateTime Stamp(std::uint32_t row) const { return FStamps[row]; }
    const QString& TableName() const { return FTableName; }
    // kNoRow when no row has it.
    std::uint32_t RowOf(std::int32_t eventId) const;

    // -1 when no read asked for the channel.
    int ChannelOf(const QString& fieldName) const;
    int ChannelCount() const { return static_cast<int>(FChannels.size()); }
    const QString& ChannelName(int channel) const { return FChannels[std::size_t(channel)].Name; }
    int ChannelKind(int channel) const { return FChannels[std::size_t(channel)].Kind; }
    // Whether the read that brought the row asked for the channel.
    bool HasChannel(std::uint32_t row, int channel) const;

    // The row's cell when its values are held; null when they are not (they are to be read again).
    const TCell* Cached(std::uint32_t row, int channel) const;
    // For each channel held, the batch's column of its name and kind; -1 where the batch has none.
    std::vector<int> ColumnsOf(const TPontalDataBatch& batch) const;
    // A batch row's cell in a column (-1: none).
    static TCell CellOf(const TPontalDataBatch& batch, std::size_t batchRow, int column);
    // Holds the values of the rows from firstRow on, the batch's own rows added there, where keep
    // says so.
    void KeepValues(const TPontalDataBatch& batch, std::uint32_t firstRow, const std::function<bool(std::uint32_t row)>& keep);
    // Holds the values of rows read again by their EventIDs, with any columns of the table: the
    // channels the row's own read asked for, those gone from the table as none.
    void KeepValues(const TPontalDataBatch& rows);
    // Holds that the row has no values: those it had are gone from the table.
    void KeepNone(std::uint32_t row) { FValues[FEventIds[row]].clear(); }
    // Calls each(batchRow, row) for each of the batch's rows that Add kept, they being held from
    // firstRow on.
    template <class TEach>
    void ForEachAdded(const TPontalDataBatch& batch, std::uint32_t firstRow, TEach&& each) const
    {
        std::uint32_t row = firstRow;
        for (std::size_t at = 0; at < batch.RowCount() && row < RowCount(); ++at) {
            if (FEventIds[row] == batch.EventIds[at])
                each(at, row++);
        }
    }
    // Drops the values held of the rows keep turns down.
    void DropValues(const std::function<bool(std::uint32_t row)>& keep);
    std::size_t HeldValueRows() const { return FValues.size(); }

    // What a sort needs of the rows' reads, to read a channel of every row again.
    struct TSegment {
        std::uint32_t FirstRow = 0;
        std::vector<bool> Channels;  // by channel, those of the store when the read came
    };
    const std::vector<TSegment>& Segments() const { return FSegments; }
    // The EventIDs of every row, in row order; a snapshot that the store's growth leaves alone.
    TChunked<std::int32_t> EventIds() const { return FEventIds.Snapshot(); }

private:
    struct TChannel {
        QString Name;
        int Kind = 0;
    };
    int TakeChannel(const QString& name, int kind);
    const TSegment& SegmentOf(std::uint32_t row) const;

    QString FTableName;
    QHash<QString, int> FChannelIds;  // the first channel of each name
    std::vector<TChannel> FChannels;
    std::vector<TSegment> FSegments;
    TChunked<std::int32_t> FEventIds;
    TChunked<TDateTime> FStamps;
    // The values held, by EventID: one cell per channel known when they were kept.
    std::unordered_map<std::int32_t, std::vector<TCell>> FValues;
};

}  // namespace ovd
