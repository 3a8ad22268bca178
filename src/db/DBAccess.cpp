/*
 * Runs queued database items on the calling thread and holds the program's three executors:
 * background writer, background reader and synchronous one. The Get functions make an executor on
 * first use, while the Find functions only look. FreeDBExecutors drops all three, and a later Get
 * call makes a new one.
 */
#include "db/DBAccess.h"

#include "db/DBConnection.h"
#include "db/DBThreadedAccess.h"
#include "db/DBUpgrade.h"

namespace ovd {

std::uint32_t TDBAccess::AddItem(std::unique_ptr<TDBQueueItem> item)
{
    std::uint32_t handle;
    ++FSubmitted;
    {
        std::lock_guard lock(FLock);
        handle = FQueue.Push(std::move(item));
    }
    // A call made from an item's callback finds the flag set and only queues; the loop of the
    // outer ExecuteItem then takes the new item.
    if (!FExecuting)
        ExecuteItem();
    return handle;
}

void TDBAccess::ExecuteItem()
{
    FExecuting = true;
    // The destructor clears the flag even when an item throws. Left set, it would make later calls
    // queue their items without running them.
    struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } reset{FExecuting};
    while (std::unique_ptr<TDBQueueItem> item = PopActive())
        RunActive(std::move(item));
}

namespace {

struct TExecutors {
    // Kept outside the writer so that a window set before the writer exists is applied when it is
    // made.
    std::chrono::milliseconds WriterGatherWindow{0};
    std::unique_ptr<TDBThreadedAccess> Writer;
    std::unique_ptr<TDBThreadedAccess> Reader;
    std::unique_ptr<TDBAccess> Sync;
};

TExecutors& Executors()
{
    static TExecutors executors;
    return executors;
}

}  // namespace

TDBThreadedAccess& GetDBThreadedAccess()
{
    auto& writer = Executors().Writer;
    if (!writer) {
        writer = std::make_unique<TDBThreadedAccess>(QStringLiteral("TDBThreadedAccess"));
        // Events and log entries handed to it wait out a lost connection.
        writer->SetKeepsItemsWhenLost(true);
        writer->SetGatherWindow(Executors().WriterGatherWindow);
    }
    return *writer;
}

void SetWriterGatherWindow(std::chrono::milliseconds window)
{
    Executors().WriterGatherWindow = window;
    if (TDBThreadedAccess* writer = Executors().Writer.get())
        writer->SetGatherWindow(window);
}

TDBThreadedAccess& GetUIDBThreadedAccess()
{
    auto& reader = Executors().Reader;
    if (!reader)
        reader = std::make_unique<TDBThreadedAccess>(QStringLiteral("TUIDBThreadedAccess"));
    return *reader;
}

TDBAccess& GetDBAccess()
{
    auto& sync = Executors().Sync;
    if (!sync)
        sync = std::make_unique<TDBAccess>();
    return *sync;
}

TDBThreadedAccess* FindDBThreadedAccess()
{
    return Executors().Writer.get();
}

TDBThreadedAccess* FindUIDBThreadedAccess()
{
    return Executors().Reader.get();
}

TDBAccess* FindDBAccess()
{
    return Executors().Sync.get();
}

void FreeDBExecutors()
{
    Executors().Writer.reset();
    Executors().Reader.reset();
    Executors().Sync.reset();
    // The embedded engine must outlive a backup service run by a second.
    WaitForServicesToSettle();
}

}  // namespace ovd
