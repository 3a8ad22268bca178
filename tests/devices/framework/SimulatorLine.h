#pragma once
// What the framework's end-to-end tests share: a device's settings pointed at the device simulator
// over loopback TCP, a bounded run of the message loop, and the end of the listed devices' comms.

#include "comms/CommManager.h"
#include "comms/lisko/LiskoConnection.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/RpsList.h"
#include "platform/EventWaits.h"
#include "simulator/DeviceSimulator.h"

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

// Runs the event loop until done holds, within the bound of a wait for the program (kEventBoundMs);
// a wait that gives up says so with the line that asked for it.
inline bool RunUntil(const std::function<bool()>& done, const std::function<void()>& eachTurn = {},
                     const std::source_location& where = std::source_location::current())
{
    return RunEventsUntil(kEventBoundMs, done, eachTurn, where);
}

// A 16-bit item value as the device sends it, high byte first.
inline QByteArray Word(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(value >> 8);
    bytes[1] = static_cast<char>(value & 0xFF);
    return bytes;
}

// Runs drop from inside the event loop, as the running program drops its lines.
inline void RunInEventLoop(const std::function<void()>& drop)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        drop();
        loop.quit();
    });
    loop.exec();
}

// The comm manager goes from inside the event loop, as the running program drops its lines: a Lisko
// line still logged on logs off on the simulator's answer (the simulator runs on this thread)
// instead of waiting on the spot for one that cannot come. One left unanswered a while is dropped:
// a silent simulator's line waits for no time-out. eachTurn runs before every check.
inline void ResetCommManagerLoggingOff(const std::function<void()>& eachTurn = {})
{
    constexpr int kAnswerMs = 2000;
    RunInEventLoop(ResetCommManager);
    RunEventsUntil(kAnswerMs, [] { return TLiskoConnection::PendingLogOffCount() == 0; }, eachTurn);
    TLiskoConnection::EndPendingLogOffs();
}

// Every listed device stops polling, then the list and the comm manager go.
inline void StopListedDevices(const std::function<void()>& eachTurn = {})
{
    for (int i = 0; i < GetRpsList().GetCount(); ++i)
        GetRpsList().GetRps(i)->DisableComms();
    ResetRpsList();
    ResetCommManagerLoggingOff(eachTurn);
}

}  // namespace ovd::test
