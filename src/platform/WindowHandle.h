#pragma once
// Window handles: the number by which other threads address a receiver. A message posted to a
// handle from any thread travels to the main thread, which looks the handle up there and delivers
// it; a receiver that has gone in the meantime simply never gets it. Handles are never reused, so a
// stale handle cannot reach a newer receiver.

#include "platform/Messages.h"

#include <QObject>
#include <cstdint>

namespace ovd {

enum class HWND : std::uintptr_t {};
constexpr HWND kNoWindow = HWND(0);

// Main thread. The receiver stays registered until DeallocateHWnd.
HWND AllocateHWnd(QObject* receiver);
void DeallocateHWnd(HWND window);

// Any thread. Dropped when the handle is unknown by the time the main thread delivers it.
void PostMessage(HWND window, unsigned msg, WParam wParam = 0, LParam lParam = 0);

// A receiver's handle for as long as this object lives; a member of the receiver itself.
class TWindowHandle {
public:
    explicit TWindowHandle(QObject* receiver) : FHandle(AllocateHWnd(receiver)) {}
    ~TWindowHandle() { DeallocateHWnd(FHandle); }
    TWindowHandle(const TWindowHandle&) = delete;
    TWindowHandle& operator=(const TWindowHandle&) = delete;
    HWND Get() const { return FHandle; }

private:
    HWND FHandle;
};

}  // namespace ovd
