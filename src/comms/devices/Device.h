#pragma once
// The physical end of a line: opens it, writes one frame at a time, hands received bytes to the
// link layer and reports a missing reply. Framing is the link layer's business, never the device's.

#include "comms/base/CommTimer.h"
#include "comms/base/ConnectionSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace ovd {

class TDevice {
public:
    enum class TSendingState : std::uint8_t { Idle, Sending, WaitingForReply };

    TDevice(QString name, std::unique_ptr<ICommTimer> responseTimer);
    virtual ~TDevice();
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    const QString& Name() const { return FName; }
    int Baud() const { return FBaud; }
    int ResponseTimeout() const { return FResponseTimeoutMs; }
    void SetResponseTimeout(int ms) { FResponseTimeoutMs = ms; }
    TSendingState SendingState() const { return FSendingState; }

    // Devices are shared: the link layer holds one reference, a listening comm server another.
    // The last Release frees the device.
    void AddRef() { ++FRefCount; }
    void Release();
    int RefCount() const { return FRefCount; }

    // Set by the link layer: write one byte at a time with a pause after each.
    void SetSendSlowly(bool slowly, int charDelayMs)
    {
        FSendSlowly = slowly;
        FCharDelayMs = charDelayMs;
    }
    bool SendSlowly() const { return FSendSlowly; }
    int CharDelay() const { return FCharDelayMs; }

    // A back-stop that fires this long after the reply time-out should have; the line is then
    // flushed as well.
    void SetOverridingTimeout(std::unique_ptr<ICommTimer> timer, int overridingMs);

    // Writes one frame; NineBit marks the first byte for RCP addressing. The reply time-out
    // starts now and again when the last byte has left (OutputSent).
    void Send(const QByteArray& data, bool nineBit);
    // Stops the reply timing and returns to idle.
    void StopAll();
    // A last write that expects no reply event (a log-off while the line is being torn down):
    // a reply still due is awaited and thrown away first, so the two cannot collide, and the
    // call then waits for the answer to this write before returning. Blocks for at most twice
    // the response time-out plus the quiet time; failures are dropped, nobody is listening.
    void SendDrained(const QByteArray& data);

    virtual bool IsOpen() const = 0;
    virtual void Configure(const TConnectionSettings& settings) { FBaud = settings.Baud; }
    virtual void Open() = 0;
    // Closes at once, no report.
    virtual void Close() = 0;
    // Ends the connection and reports closed.
    virtual void Disconnect() = 0;
    // Forgets the connection without a report.
    virtual void Abandon() = 0;
    virtual void CloseAndReport() { Disconnect(); }
    virtual bool UseConnectRetry() { return false; }
    virtual bool EscapesControlChars(const TConnectionSettings& settings) const { return false; }
    virtual bool AutoDisconnects() const { return true; }
    virtual bool HardCloseDue() const { return false; }
    virtual bool IsOpenForCallback() const { return false; }

    // Received bytes go to OnBytes when it is set, else one at a time to OnByte. OnBytes takes
    // what it wants of a block, at least one byte and no further than the end of a frame, and
    // says how many it took: the rest is offered again only while a reply is still awaited.
    std::function<qsizetype(QByteArrayView bytes)> OnBytes;
    std::function<void(std::uint8_t)> OnByte;
    std::function<void()> OnTimeout;
    std::function<void()> OnOpened;
    std::function<void()> OnClosed;
    std::function<void(int code, const QString& text)> OnError;

protected:
    // The kinds write the bytes; a failure is reported through PortFailed.
    virtual void WriteFrame(const QByteArray& data, bool nineBit) = 0;
    virtual void PortFailed(const QString& text) {}

    // Called by the kinds from their line events.
    virtual void DataAvailable(QByteArrayView bytes);
    virtual void OutputSent();
    virtual void ResponseTimedOut();
    void ReportClosed();
    // Empties both directions of an open line.
    virtual void FlushLine() {}
    // Blocking waits of SendDrained: until input is ready or the time has passed; and reading
    // until the line has been quiet for the given time. Received bytes go the usual way and are
    // dropped because the device is idle. Devices without a line do not wait.
    virtual bool WaitForInput(int ms) { return false; }
    void DiscardUntilQuiet(int quietMs);
    // Three character times of the line: how long a silent line means the peer has finished.
    int QuietTimeMs() const;

private:
    void StartResponseTimer();
    void OverridingTimedOut();

    QString FName;
    int FBaud = 0;
    int FResponseTimeoutMs = 0;
    TSendingState FSendingState = TSendingState::Idle;
    std::unique_ptr<ICommTimer> FResponseTimer;
    std::unique_ptr<ICommTimer> FOverridingTimer;
    int FOverridingMs = 0;
    int FRefCount = 0;
    bool FSendSlowly = false;
    int FCharDelayMs = 0;
};

// The text of a comms code, as the devices report it.
QString CommsCodeText(int code);

// One reference to a shared device; the device goes with the last one.
class TDeviceRef {
public:
    TDeviceRef() = default;
    explicit TDeviceRef(TDevice* device) : FDevice(device)
    {
        if (FDevice)
            FDevice->AddRef();
    }
    TDeviceRef(const TDeviceRef& other) : TDeviceRef(other.FDevice) {}
    TDeviceRef(TDeviceRef&& other) noexcept : FDevice(std::exchange(other.FDevice, nullptr)) {}
    TDeviceRef& operator=(TDeviceRef other) noexcept
    {
        std::swap(FDevice, other.FDevice);
        return *this;
    }
    ~TDeviceRef()
    {
        if (FDevice)
            FDevice->Release();
    }

    TDevice* get() const { return FDevice; }
    TDevice* operator->() const { return FDevice; }
    explicit operator bool() const { return FDevice != nullptr; }

private:
    TDevice* FDevice = nullptr;
};

template <class T, class... Args>
TDeviceRef MakeDevice(Args&&... args)
{
    return TDeviceRef(new T(std::forward<Args>(args)...));
}

}  // namespace ovd
