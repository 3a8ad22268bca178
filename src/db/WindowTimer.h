#pragma once
// A periodic window timer of the main thread, as the database layer's schedulers use it; tests
// drive their own.

#include <functional>
#include <memory>

namespace ovd {

class IWindowTimer {
public:
    virtual ~IWindowTimer() = default;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;

    std::function<void()> OnTimer;
};

// A QTimer; enabling a running timer leaves it running.
std::unique_ptr<IWindowTimer> CreateQtWindowTimer();

}  // namespace ovd
