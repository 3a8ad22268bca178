#pragma once
// A device on a serial line. The port is opened by the first connection and stays open across
// Disconnect, so the next connection reuses it; it closes on Close and on failures.

#include "comms/devices/Device.h"
#include "comms/devices/DeviceConfig.h"
#include "comms/devices/DeviceWindow.h"
#include "comms/devices/NbsComPort.h"

#include <memory>

namespace ovd {

class TDirectDevice : public TDevice {
public:
    enum class TOpenState { Closed, Open, Opening, Closing };

    static constexpr int kOpenRetries = 5;
    static constexpr int kOpenRetryMs = 50;
    static constexpr int kCloseReportMs = 1000;

    TDirectDevice(QString name, const TDeviceConfig& config, TCommTimerFactory timers);
    ~TDirectDevice() override;

    TOpenState OpenState() const { return FOpenState; }
    const QString& ComPortName() const { return FComPortName; }
    TNbsComPort& Port();
    const TDeviceConfig& Config() const { return FConfig; }

    bool IsOpen() const override { return FOpenState == TOpenState::Open; }
    void Configure(const TConnectionSettings& settings) override;
    void Open() override;
    void Close() override;
    void Disconnect() override;
    void Abandon() override;
    void CloseAndReport() override;
    bool UseConnectRetry() override;

protected:
    void WriteFrame(const QByteArray& data, bool nineBit) override;
    void PortFailed(const QString& text) override;
    void DataAvailable(QByteArrayView bytes) override;
    void OutputSent() override;
    void ResponseTimedOut() override;
    virtual void SetClosed(bool closePort);
    void FlushLine() override;
    bool WaitForInput(int ms) override;

    // The line under the device; the TCP device puts a socket in the serial port's place.
    virtual bool LineIsOpen() const;
    virtual void CloseLine();

    void PostDeviceMessage(unsigned msg);
    virtual void HandleMessage(TMessage& message);
    void SetOpenState(TOpenState state) { FOpenState = state; }
    void ResetOpenRetries() { FOpenRetriesLeft = kOpenRetries; }
    void SetConnectRetries(int n) { FConnectRetriesLeft = n; }
    void ReportError(int code, const QString& text);
    TCommTimerFactory& Timers() { return FTimers; }

private:
    void TryOpen();
    void OpenFailedInUse();

    TDeviceConfig FConfig;
    TCommTimerFactory FTimers;
    // Null until the serial line is first used.
    std::unique_ptr<TNbsComPort> FPort;
    std::unique_ptr<TDeviceWindow> FWindow;
    std::unique_ptr<ICommTimer> FRetryTimer;
    std::unique_ptr<ICommTimer> FCloseTimer;
    QString FComPortName;
    TOpenState FOpenState = TOpenState::Closed;
    int FOpenRetriesLeft = kOpenRetries;
    int FConnectRetriesLeft = 0;
};

}  // namespace ovd
