#pragma once
// A long read's rows made on a thread of their own while the reader fetches the next ones: the
// reader copies each fetched row's values into a chunk and goes on fetching, and this thread makes
// the rows from the copies, in the order fetched. A million-row read then takes about as long as
// the engine's fetch, not the fetch and the making of every row one after the other.
//
// A blob is read on the reader thread, with its row: a copy cannot reach the database. The reader
// makes no rows itself while this thread runs, so that what the rows'
// maker keeps (its pools, the highest id) has one thread at a time.

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ovd {

class TIBSQL;

class TRowDecodeThread {
public:
    // make: makes a row from the copy reader's current row; it runs on this object's thread.
    using TMake = std::function<void(TIBSQL& copy)>;
    // The reader's statement, prepared and open on its rows.
    TRowDecodeThread(const TIBSQL& source, TMake make);
    // Stops without making the rows not yet made.
    ~TRowDecodeThread();
    TRowDecodeThread(const TRowDecodeThread&) = delete;
    TRowDecodeThread& operator=(const TRowDecodeThread&) = delete;

    // Reader thread: a copy of the source's current row, to be made after those added before.
    // Waits while the rows copied and not yet made fill every chunk; raises what make raised.
    void Add(const TIBSQL& source);
    // Reader thread: waits until every row added is made; raises what make raised.
    void Finish();

    static constexpr std::size_t kChunkRows = 256;
    static constexpr std::size_t kChunks = 8;

private:
    struct TChunk {
        std::vector<char> Bytes;        // the rows packed (TIBSQL::PackRow), one after another
        std::size_t Used = 0;
        std::vector<QByteArray> Blobs;  // each row's blob values, as BlobColumns orders them
        std::size_t Rows = 0;
    };
    void Run();
    std::unique_ptr<TChunk> TakeFreeChunk();
    void PushFilling();
    void Stop();

    std::unique_ptr<TIBSQL> FCopy;
    TMake FMake;
    std::size_t FRowBound;
    std::vector<int> FBlobColumns;
    std::unique_ptr<TChunk> FFilling;  // the reader's
    std::mutex FLock;
    std::condition_variable FWake;
    std::vector<std::unique_ptr<TChunk>> FFree;
    std::vector<std::unique_ptr<TChunk>> FFull;  // oldest first
    std::size_t FChunksMade = 0;
    bool FDone = false;
    bool FStopped = false;
    std::exception_ptr FError;
    std::thread FThread;
};

}  // namespace ovd
