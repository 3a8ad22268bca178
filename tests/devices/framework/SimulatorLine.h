#pragma once
// What the framework's end-to-end tests share: a device's settings pointed at the device simulator
// over loopback TCP, and a bounded run of the message loop.

#include "devices/framework/CommsSettings.h"
#include "simulator/DeviceSimulator.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace ovd::test {

// The simulator listens and the settings reach it as Tarsel device 1; false when it cannot listen.
inline bool ConnectOverTcp(TDeviceSimulator& device, TCommsSettings& settings)
{
    const quint16 port = device.ListenTcp();
    settings.LinkType = ltEthernet;
    settings.Protocol = cpTarselP;
    settings.Address = QStringLiteral("1");
    settings.IpHost = QStringLiteral("127.0.0.1");
    settings.IpPort = QString::number(port);
    return port != 0;
}

// Runs the message loop in short slices until done, calling eachTurn before every check; false
// when the five seconds pass first.
inline bool RunUntil(const std::function<bool()>& done, const std::function<void()>& eachTurn = {})
{
    constexpr int kWaitMs = 5000;
    constexpr int kSliceMs = 5;
    QDeadlineTimer deadline(kWaitMs);
    for (;;) {
        if (eachTurn)
            eachTurn();
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QEventLoop slice;
        QTimer::singleShot(kSliceMs, &slice, &QEventLoop::quit);
        slice.exec();
    }
}

}  // namespace ovd::test
