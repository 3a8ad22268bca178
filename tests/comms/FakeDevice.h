#pragma once
// A device without a line: records what the link layer asks of it and lets a test inject
// replies, time-outs, garbage and line events. Time moves only when the test fires the timer.

#include "comms/devices/Device.h"
#include "comms/tarsel/XModemCrc.h"
#include "comms/tarsel/TarselFrame.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace ovd::test {

class TFakeTimer : public ICommTimer {
public:
    void Start(int intervalMs) override
    {
        FActive = true;
        LastInterval = intervalMs;
        ++Starts;
    }
    void Stop() override { FActive = false; }
    bool IsActive() const override { return FActive; }
    // The interval has passed.
    void Fire()
    {
        FActive = false;
        if (OnTimer)
            OnTimer();
    }

    int LastInterval = -1;
    int Starts = 0;

private:
    bool FActive = false;
};

struct TSentFrame {
    QByteArray Data;
    bool NineBit = false;
};

class TFakeDevice : public TDevice {
public:
    explicit TFakeDevice(TFakeTimer** timer = nullptr) : TDevice(QStringLiteral("fake"), MakeTimer(timer)) {}

    bool IsOpen() const override { return Opened; }
    void Open() override
    {
        Calls << QStringLiteral("Open");
        Opened = true;
    }
    void Close() override
    {
        Calls << QStringLiteral("Close");
        Opened = false;
    }
    void Disconnect() override { Calls << QStringLiteral("Disconnect"); }
    void Abandon() override { Calls << QStringLiteral("Abandon"); }
    void CloseAndReport() override { Calls << QStringLiteral("CloseAndReport"); }
    bool UseConnectRetry() override { return ConnectRetries > 0 && ConnectRetries-- > 0; }
    bool IsOpenForCallback() const override { return OpenForCallback; }
    bool HardCloseDue() const override { return HardClose; }

    // Line events as the physical kinds raise them.
    void ReportOpened() { OnOpened(); }
    void ReportLineClosed() { ReportClosed(); }
    void FinishOutput() { OutputSent(); }
    void Inject(const QByteArray& bytes) { DataAvailable(bytes); }
    void Timeout() { ResponseTimedOut(); }

    // The blocking waits of a drained send; none of them finds input unless a test queues it.
    bool WaitForInput(int ms) override
    {
        Waits.push_back(ms);
        return InputReady-- > 0;
    }

    QByteArray LastSent() const { return Sent.empty() ? QByteArray() : Sent.back().Data; }

    std::vector<TSentFrame> Sent;
    QStringList Calls;
    bool Opened = false;
    int ConnectRetries = 0;
    bool OpenForCallback = false;
    bool HardClose = false;
    std::vector<int> Waits;
    int InputReady = 0;

protected:
    void WriteFrame(const QByteArray& data, bool nineBit) override { Sent.push_back({data, nineBit}); }

private:
    static std::unique_ptr<ICommTimer> MakeTimer(TFakeTimer** out)
    {
        auto timer = std::make_unique<TFakeTimer>();
        if (out)
            *out = timer.get();
        return timer;
    }
};

inline QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A frame as a slave sends it: slave bit set, master bit clear, stuffed unless RCP.
inline QByteArray SlaveFrame(int address, int code, int toggle, const QByteArray& data, bool rcp = false,
                             int addressWidth = 2)
{
    TByteString f;
    if (!rcp)
        f.AppendByte(TTarselFrame::kFlag);
    if (addressWidth == 2)
        f.AppendByte(static_cast<std::uint8_t>(address >> 8));
    f.AppendByte(static_cast<std::uint8_t>(address & 0xFF));
    f.AppendByte(static_cast<std::uint8_t>(code | (toggle << 5) | 0x80));
    f.AppendByte(static_cast<std::uint8_t>(data.size()));
    f.Append(TByteString(data));
    const std::uint16_t crc = TXModemCrc::Calc(f.GetData(), f.GetLength());
    f.AppendByte(static_cast<std::uint8_t>(crc >> 8));
    f.AppendByte(static_cast<std::uint8_t>(crc & 0xFF));
    return rcp ? f.Bytes() : TTarselFrame::Stuff(f, false).Bytes();
}

}  // namespace ovd::test
