#pragma once
// What the framework's end-to-end tests share: a device's settings pointed at the device simulator
// over loopback TCP, a bounded run of the message loop, and the end of the listed devices' comms.

#include "comms/CommManager.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/RpsList.h"
#include "simulator/DeviceSimulator.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <functional>

namespace ovd::test {

// The settings reach Tarsel device 1 on that loopback port.
inline void ReachOverTcp(TCommsSettings& settings, quint16 port)
{
    settings.LinkType = ltEthernet;
    settings.Protocol = cpTarselP;
    settings.Address = QStringLiteral("1");
    settings.IpHost = QStringLiteral("127.0.0.1");
    settings.IpPort = QString::number(port);
}

// The simulator listens and the settings reach it as Tarsel device 1; false when it cannot listen.
inline bool ConnectOverTcp(TDeviceSimulator& device, TCommsSettings& settings)
{
    const quint16 port = device.ListenTcp();
    ReachOverTcp(settings, port);
    return port != 0;
}

// The next line a simulator process printed, trimmed; empty when none came within the wait.
inline QByteArray ReadProcessLine(QProcess& process, int waitMs)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(waitMs))
            return {};
    }
    return process.readLine().trimmed();
}

// Runs the message loop in short slices until done, calling eachTurn before every check; false
// when the bound passes first. The bound only ends a failing wait: a loaded machine (CI runs many
// test processes at once) can take seconds over what an idle one takes.
inline bool RunUntil(const std::function<bool()>& done, const std::function<void()>& eachTurn = {})
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers make the program and its simulators several times slower.
    constexpr int kWaitMs = 60000;
#else
    constexpr int kWaitMs = 20000;
#endif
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

// A 16-bit item value as the device sends it, high byte first.
inline QByteArray Word(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(value >> 8);
    bytes[1] = static_cast<char>(value & 0xFF);
    return bytes;
}

// Every listed device stops polling, then the list and the comm manager go.
inline void StopListedDevices()
{
    for (int i = 0; i < GetRpsList().GetCount(); ++i)
        GetRpsList().GetRps(i)->DisableComms();
    ResetRpsList();
    ResetCommManager();
}

}  // namespace ovd::test
