#pragma once
// The catch-at-the-edge guard: every timer, socket and message handler runs inside RunGuarded, so
// that no exception ever crosses Qt's event loop. A caught exception goes to the edge handler,
// which the fault reporter installs; until then it is written to standard error.

#include <exception>
#include <functional>

namespace ovd {

using TEdgeFaultHandler = std::function<void(const char* where, std::exception_ptr fault)>;

// Installs the handler and returns the previous one (tests restore it).
TEdgeFaultHandler SetEdgeFaultHandler(TEdgeFaultHandler handler);

void ReportEdgeFault(const char* where, std::exception_ptr fault) noexcept;

template <class F>
void RunGuarded(const char* where, F&& body) noexcept
{
    try {
        body();
    } catch (...) {
        ReportEdgeFault(where, std::current_exception());
    }
}

}  // namespace ovd
