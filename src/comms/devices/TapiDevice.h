#pragma once
// A modem line. It dials an RPS, runs the RPS's modem script, waits for the carrier and then
// carries the link like a serial line; for polling by callback it waits for the RPS to hang up
// instead; and while OnCallAnswered is assigned it listens for calls and answers them.

#include "comms/devices/AtModem.h"
#include "comms/devices/Device.h"
#include "comms/devices/DeviceConfig.h"
#include "comms/devices/DeviceWindow.h"
#include "comms/devices/ModemScriptSink.h"
#include "comms/devices/NbsComPort.h"
#include "comms/base/StateMachine.h"

#include <functional>
#include <memory>

namespace ovd {

class TTapiState;

class TTapiDevice : public TDevice {
public:
    using TClock = std::function<qint64()>;  // milliseconds

    TTapiDevice(QString name, const TModemConfig& config, TCommTimerFactory timers, TClock now = {});
    ~TTapiDevice() override;

    bool IsOpen() const override;
    bool IsOpenForCallback() const override;
    // Applies only while the modem is idle.
    void Configure(const TConnectionSettings& settings) override;
    void Open() override;
    void Close() override;
    void Disconnect() override;
    void Abandon() override;
    bool UseConnectRetry() override;
    bool AutoDisconnects() const override { return true; }

    // Assigning starts listening for calls, clearing stops it. A modem that is not there raises
    // code 134 here.
    void SetOnCallAnswered(std::function<void()> handler);
    std::function<void()> OnCallAccepted;
    std::function<void()> OnCallLost;
    std::function<void()> OnListenFailed;

    // For the states.
    const TTapiState& State() const;
    const char* StateName() const;
    template <class TNext, class... Args>
    void ChangeState(Args&&... args);
    bool IsCurrent(const TTapiState* state) const { return &FMachine.Current() == state; }
    bool Listening() const { return static_cast<bool>(FOnCallAnswered); }
    bool StartingToListen() const { return FStartingToListen; }
    // Runs a piece of state work the way an event does, so a state may replace itself in it.
    template <class F>
    void Run(F&& work)
    {
        FMachine.Dispatch([&](TTapiState&) { work(); });
    }
    TAtModem& Modem() { return FModem; }
    TNbsComPort& Port() { return *FPort; }
    const TModemConfig& Config() const { return FConfig; }
    std::unique_ptr<ICommTimer> CreateTimer();
    qint64 NowMs() const { return FNow(); }
    void CancelCall() { FModem.CancelCall(); }
    void WritePort(const QByteArray& bytes);

    int Attempts = 0;
    QString PhoneNumber;
    int CarrierPause = 0;
    std::shared_ptr<IModemScript> Script;
    bool PollByCallback = false;

    void FireOpened();
    void FireClosed();
    void FireError(int code, const QString& text);
    void FireCallAnswered();
    void FireCallAccepted();
    void FireCallLost();
    void FireListenFailed();

protected:
    bool WaitForInput(int ms) override;
    void WriteFrame(const QByteArray& data, bool nineBit) override;
    void ResponseTimedOut() override;

private:
    void PortData();
    void PostPortClosed();
    void TapiStatus(int message, int param1, int param2);
    void HandleMessage(TMessage& message);

    TModemConfig FConfig;
    TCommTimerFactory FTimers;
    TClock FNow;
    std::unique_ptr<TNbsComPort> FPort;
    TAtModem FModem;
    std::unique_ptr<TDeviceWindow> FWindow;
    TStateMachine<TTapiState> FMachine;
    std::function<void()> FOnCallAnswered;
    int FConnectRetriesLeft = 0;
    bool FStartingToListen = false;
};

}  // namespace ovd

#include "comms/devices/TapiStates.h"

namespace ovd {

template <class TNext, class... Args>
void TTapiDevice::ChangeState(Args&&... args)
{
    FMachine.template ChangeTo<TNext>(*this, std::forward<Args>(args)...).Enter();
}

}  // namespace ovd
