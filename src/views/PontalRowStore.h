#pragma once
// The rows of a Pontal data-log list as columns: a plant logs millions of values, and a heap object
// per value made the list cost kilobytes a row. A row is its EventID, its time stamp and, per
// channel, a code into the channel's table of distinct values. Codes are packed as narrow as the
// channel's values allow: 2 bits while it has met at most 3 distinct values (a digital input), 4 up
// to 15, then 8, 16 and 32 bits. The columns grow by fixed chunks: a column that doubled would copy
// and fault in megabytes within one batch, holding the window while a long read comes in. Main
// thread.

#include "core/DateTime.h"
#include "db/PontalDataReaderQI.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cstdint>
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
    // Bits a row's code takes in the channel: 2, 4, 8, 16 or 32.
    int CodeBits(int channel) const { return FChannels[std::size_t(channel)].Bits; }

private:
    // A column of chunks of a fixed size: growing moves at most the last chunk. The first chunk
    // grows as a vector does, so that a short list stays small.
    template <class T>
    class TChunked {
    public:
        static constexpr unsigned kShift = 15;
        static constexpr std::size_t kChunk = std::size_t(1) << kShift;

        std::size_t size() const { return FSize; }
        T& operator[](std::size_t i) { return FChunks[i >> kShift][i & (kChunk - 1)]; }
        const T& operator[](std::size_t i) const { return FChunks[i >> kShift][i & (kChunk - 1)]; }
        // New places are zero.
        void resize(std::size_t size)
        {
            while (FSize < size) {
                if (FChunks.empty() || FChunks.back().size() == kChunk) {
                    FChunks.emplace_back();
                    if (FChunks.size() > 1)
                        FChunks.back().reserve(kChunk);
                }
                std::vector<T>& last = FChunks.back();
                const std::size_t grow = std::min(kChunk - last.size(), size - FSize);
                last.resize(last.size() + grow);
                FSize += grow;
            }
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
            std::vector<std::vector<T>>().swap(FChunks);
            FSize = 0;
        }

    private:
        std::vector<std::vector<T>> FChunks;
        std::size_t FSize = 0;
    };

    // The codes of the distinct values by their bits: open addressing, as a batch looks up every
    // value it brings.
    class TCodeTable {
    public:
        // The value's code; a value not met before gets next.
        std::uint32_t Find(std::uint64_t key, std::uint32_t next, bool& added);

    private:
        static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
        void Grow();
        std::vector<std::uint64_t> FKeys;
        std::vector<std::uint32_t> FCodes;
        std::size_t FUsed = 0;
    };
    struct TChannel {
        QString Name;
        int Kind = 0;
        int Bits = 2;
        std::uint32_t Count = 0;
        std::vector<TPontalDataValue> Values{TPontalDataValue{}};
        TCodeTable Codes;
        // 32 / Bits codes a word, the first in the lowest bits.
        TChunked<std::uint32_t> Words;

        std::uint32_t Code(std::uint32_t row) const;
        std::uint32_t CodeOf(const TPontalDataValue& value);
        void Append(const std::vector<std::uint32_t>& codes);
        void AppendAbsent(std::size_t rows);
        void Widen(int bits);
    };
    int TakeChannel(const QString& name, int kind);

    QString FTableName;
    QHash<QString, int> FChannelIds;  // the first channel of each name
    TChunked<std::int32_t> FEventIds;
    TChunked<TDateTime> FStamps;
    std::vector<TChannel> FChannels;
};

}  // namespace ovd
