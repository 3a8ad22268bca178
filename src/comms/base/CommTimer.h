#pragma once
// A one-shot timer the comms objects run on, so that tests drive time themselves.

#include <QTimer>
#include <functional>
#include <memory>

namespace ovd {

class ICommTimer {
public:
    virtual ~ICommTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    std::function<void()> OnTimer;
};

using TCommTimerFactory = std::function<std::unique_ptr<ICommTimer>()>;

// The program's timer: a single-shot QTimer on the main thread.
class TQtCommTimer : public ICommTimer {
public:
    TQtCommTimer();
    void Start(int intervalMs) override;
    void Stop() override { FTimer.stop(); }
    bool IsActive() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

std::unique_ptr<ICommTimer> CreateQtCommTimer();

}  // namespace ovd
