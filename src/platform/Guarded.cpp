/*
 * Keeps one handler for the whole process and passes it each exception reported from the edge.
 * Installing and reporting may happen on different threads, so both reach the stored function only
 * under gHandlerLock.
 */
#include "platform/Guarded.h"

#include <cstdio>
#include <mutex>

namespace ovd {

namespace {

std::mutex gHandlerLock;

void WriteToStderr(const char* where, std::exception_ptr fault)
{
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it gives access to what().
        std::rethrow_exception(fault);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unhandled exception in %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception in %s\n", where);
    }
}

TEdgeFaultHandler& Handler()
{
    static TEdgeFaultHandler handler = WriteToStderr;
    return handler;
}

}  // namespace

TEdgeFaultHandler SetEdgeFaultHandler(TEdgeFaultHandler handler)
{
    std::lock_guard lock(gHandlerLock);
    auto old = std::move(Handler());
    // An empty handler brings the default back, so the stored function stays callable.
    Handler() = handler ? std::move(handler) : TEdgeFaultHandler(WriteToStderr);
    return old;
}

void ReportEdgeFault(const char* where, std::exception_ptr fault) noexcept
{
    TEdgeFaultHandler handler;
    {
        // Copied under the lock but called after its release, so a handler may itself call
        // SetEdgeFaultHandler without deadlock.
        std::lock_guard lock(gHandlerLock);
        handler = Handler();
    }
    try {
        handler(where, fault);
    } catch (...) {
        // A failing reporter must not take the event loop down with it.
    }
}

}  // namespace ovd
