#pragma once
// The stack the end-to-end tests share: the real comm manager with live Qt timers, the interface
// catalogue and a device simulator reached over loopback TCP or a pseudo-terminal. Requests log
// how they ended; the test fires the long timers itself, so no wait depends on the clock, and
// every wait is bounded.

#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "comms/PortWorld.h"
#include "comms/PseudoTerminal.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"
#include "TestPaths.h"

#include <functional>
#include <memory>

namespace ovd::test {

class TSimulatorEndToEnd : public TempConfigDir {
protected:
    TSimulatorEndToEnd(int rpsId, int replyTimeoutMs) : Settings{rpsId, QString()}, FReplyTimeoutMs(replyTimeoutMs) {}

    void SetUp() override
    {
        TempConfigDir::SetUp();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
    }
    void TearDown() override
    {
        ReleaseStack();
        TempConfigDir::TearDown();
    }
    void ReleaseStack()
    {
        Manager.reset();
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The objects may be the test's own members, gone before this fixture's.
        Objects.Clear();
    }

    void UseTcp(const QString& portKey)
    {
        const quint16 port = Device->ListenTcp();
        ASSERT_NE(port, 0);
        Settings.LinkType = ltEthernet;
        Settings.PortKey = portKey;
        Settings.IpHost = QStringLiteral("127.0.0.1");
        Settings.IpPort = QString::number(port);
    }

    void UseTerminal(const QString& portKey)
    {
        Pty = std::make_unique<TPseudoTerminal>();
        Pty->OnBytes = [this](const QByteArray& bytes) { Device->Receive(bytes); };
        Device->SetWriter([this](const QByteArray& bytes) { Pty->Write(bytes); });
        Settings.LinkType = ltDirect;
        Settings.PortKey = portKey;
        Settings.Port = Pty->SlaveName();
    }

    std::uint32_t Queue(std::unique_ptr<TRequest> request)
    {
        const std::uint32_t id = request->RequestId();
        request->OnComplete = [this, id] { Log << QStringLiteral("Complete %1").arg(id); };
        request->OnDataError = [this, id](int code, const QString& text) {
            Log << QStringLiteral("Error %1 %2: %3").arg(id).arg(code).arg(text);
        };
        if (auto* command = dynamic_cast<TSessionCommandRequest*>(request.get()))
            command->OnSessionClosed = [this](const QString& text) { Log << QStringLiteral("SessionClosed: %1").arg(text); };
        return Manager->QueueRequest(Settings, std::move(request));
    }

    // Timers the test fires at every turn of the message loop while it waits.
    virtual void FireDueTimers() {}

    // Runs the message loop until done, firing due timers and, when asked, the reply time-out of
    // each request the device left unanswered: once, and only once the device has seen it, never
    // while a reply is on its way.
    bool Wait(const std::function<bool()>& done, bool fireReplyTimeouts = false)
    {
        const auto ended = [&] {
            FireDueTimers();
            if (fireReplyTimeouts && Device && Device->Unanswered > 0 && Timers.FireOne(FReplyTimeoutMs))
                --Device->Unanswered;
            return done();
        };
        return Pty ? WaitUntil(ended, kWaitMs, {Pty.get()}) : WaitUntil(ended, kWaitMs);
    }
    // Runs the message loop until the request has ended.
    bool WaitForEnd(std::uint32_t id, bool fireReplyTimeouts = false)
    {
        const QString complete = QStringLiteral("Complete %1").arg(id);
        const QString error = QStringLiteral("Error %1 ").arg(id);
        return Wait([&] { return Log.contains(complete) || Log.join(QLatin1Char('\n')).contains(error); },
                    fireReplyTimeouts);
    }

    static constexpr int kWaitMs = kEventBoundMs;
    TLiveTimers Timers;
    TMibSpecCatalogue Catalogue{FixturesPath("link-interfaces/")};
    TMibSpec* Spec = nullptr;
    std::unique_ptr<TDeviceSimulator> Device;
    std::unique_ptr<TPseudoTerminal> Pty;
    std::unique_ptr<TCommManager> Manager;
    TMibObjectList Objects;
    TTestSettings Settings;
    QStringList Log;

private:
    int FReplyTimeoutMs;
};

}  // namespace ovd::test
