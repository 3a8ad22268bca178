/*
 * Turns rows into objects on a second thread while the caller goes on reading. Add packs each row
 * into a chunk, full chunks queue for Run, and Run unpacks them in order into its own statement
 * copy and calls FMake on each row. Emptied chunks go back to be filled again. Finish works off
 * the queue and passes on a failure, while Stop abandons what is queued.
 */
#include "views/RowDecodeThread.h"

#include "db/IBSQL.h"

#include <cstring>
#include <utility>

namespace ovd {

TRowDecodeThread::TRowDecodeThread(const TIBSQL& source, TMake make)
    : FCopy(std::make_unique<TIBSQL>()), FMake(std::move(make)), FRowBound(source.PackedRowBound()),
      FBlobColumns(source.BlobColumns())
{
    // Must come before the thread starts, since Run unpacks into this copy.
    FCopy->ReadCopiesOf(source);
    FThread = std::thread([this] { Run(); });
}

TRowDecodeThread::~TRowDecodeThread()
{
    Stop();
}

void TRowDecodeThread::Stop()
{
    // After Finish the thread is already joined, so the destructor's call does nothing.
    if (!FThread.joinable())
        return;
    {
        std::lock_guard lock(FLock);
        // Set under the lock, so that Run cannot miss it between testing and sleeping.
        FStopped = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TRowDecodeThread::Add(const TIBSQL& source)
{
    if (!FFilling)
        FFilling = TakeFreeChunk();
    FFilling->Used += source.PackRow(FFilling->Bytes.data() + FFilling->Used);
    QByteArray* blobs = FFilling->Blobs.data() + FFilling->Rows * FBlobColumns.size();
    for (const int column : FBlobColumns)
        *blobs++ = source.ReadBlobColumn(column);
    if (++FFilling->Rows == kChunkRows)
        PushFilling();
}

void TRowDecodeThread::Finish()
{
    if (FFilling && FFilling->Rows > 0)
        PushFilling();
    {
        std::lock_guard lock(FLock);
        FDone = true;
    }
    FWake.notify_all();
    // Once joined, the worker can no longer write FError, so it is read without the lock.
    FThread.join();
    if (FError)
        std::rethrow_exception(FError);
}

std::unique_ptr<TRowDecodeThread::TChunk> TRowDecodeThread::TakeFreeChunk()
{
    std::unique_lock lock(FLock);
    // With kChunks in use the caller waits, which bounds the memory. A failed worker returns no
    // chunk, so without FError here the wait could last forever.
    FWake.wait(lock, [this] { return !FFree.empty() || FChunksMade < kChunks || FError; });
    if (FError)
        std::rethrow_exception(FError);
    if (!FFree.empty()) {
        std::unique_ptr<TChunk> chunk = std::move(FFree.back());
        FFree.pop_back();
        return chunk;
    }
    ++FChunksMade;
    lock.unlock();
    auto chunk = std::make_unique<TChunk>();
    chunk->Bytes.resize(kChunkRows * FRowBound);
    chunk->Blobs.resize(kChunkRows * FBlobColumns.size());
    return chunk;
}

void TRowDecodeThread::PushFilling()
{
    {
        std::lock_guard lock(FLock);
        FFull.push_back(std::move(FFilling));
    }
    FWake.notify_all();
}

void TRowDecodeThread::Run()
{
    for (;;) {
        std::unique_ptr<TChunk> chunk;
        {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return !FFull.empty() || FDone || FStopped; });
            // FDone alone does not end the loop: queued chunks are decoded first.
            if (FStopped || FFull.empty())
                return;
            chunk = std::move(FFull.front());
            FFull.erase(FFull.begin());
        }
        try {
            const char* at = chunk->Bytes.data();
            for (std::size_t row = 0; row < chunk->Rows; ++row) {
                at += FCopy->UnpackRow(at, chunk->Blobs.data() + row * FBlobColumns.size());
                FMake(*FCopy);
            }
        } catch (...) {
            {
                std::lock_guard lock(FLock);
                // Kept for the caller's thread, as an exception leaving Run would end the program.
                FError = std::current_exception();
            }
            FWake.notify_all();
            return;
        }
        // Only the counts are reset; the buffers keep their size for the next filling.
        chunk->Rows = 0;
        chunk->Used = 0;
        {
            std::lock_guard lock(FLock);
            FFree.push_back(std::move(chunk));
        }
        FWake.notify_all();
    }
}

}  // namespace ovd
