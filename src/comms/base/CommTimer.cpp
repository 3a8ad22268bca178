#include "comms/base/CommTimer.h"

#include "platform/Guarded.h"

namespace ovd {

TQtCommTimer::TQtCommTimer()
{
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        if (OnTimer)
            RunGuarded("comms timer", [this] { OnTimer(); });
    });
}

void TQtCommTimer::Start(int intervalMs)
{
    FTimer.start(intervalMs);
}

std::unique_ptr<ICommTimer> CreateQtCommTimer()
{
    return std::make_unique<TQtCommTimer>();
}

}  // namespace ovd
