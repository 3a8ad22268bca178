#pragma once
// The serial port under a direct or modem device: a COM<n> name or any named serial device under
// /dev (a USB adapter, a pseudo-terminal), with the line settings the devices ask for.

#include "comms/base/CommException.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <functional>

namespace ovd {

// Why an open failed; the devices turn these into their comms codes.
class EComPortInUse : public ECommException {
public:
    using ECommException::ECommException;
};
class EComPortMissing : public ECommException {
public:
    using ECommException::ECommException;
};
class EComPortIO : public ECommException {
public:
    using ECommException::ECommException;
};
class EComPortNotOpen : public ECommException {
public:
    using ECommException::ECommException;
};

class TNbsComPort {
public:
    TNbsComPort();
    ~TNbsComPort();
    TNbsComPort(const TNbsComPort&) = delete;
    TNbsComPort& operator=(const TNbsComPort&) = delete;

    void SetPortName(const QString& name);
    const QString& DeviceName() const { return FDeviceName; }
    // The number of a COM<n> name, -1 for a named device.
    int ComNumber() const { return FComNumber; }
    // COM<n> is the n-th standard serial port; any other name is a device under /dev.
    QString DevicePath() const;
    static QString DevicePathFor(const QString& name);

    void SetBaud(int baud) { FBaud = baud; }
    int Baud() const { return FBaud; }

    // Opens with the configured baud rate, 8 data bits, no parity, one stop bit, no flow control.
    void InitPort();
    bool IsOpen() const { return FPort.isOpen(); }
    void Close();
    void FlushBuffers();

    void SetParity(QSerialPort::Parity parity);
    QSerialPort::Parity Parity() const { return FPort.parity(); }
    void Write(const QByteArray& data);
    // Waits until the written bytes have left the line; used before a parity change and by the
    // slow and drained sends.
    void Drain();
    QByteArray ReadAll() { return FPort.readAll(); }
    bool WaitForReadyRead(int ms) { return FPort.waitForReadyRead(ms); }
    void SetDataTerminalReady(bool on);
    // Flushes both buffers and writes one frame: with NineBit the first byte under mark parity
    // and the rest under space (RCP addressing); Slowly one byte at a time with a pause after
    // each. A failure other than a port that is not open closes the port.
    void WriteFrame(const QByteArray& data, bool nineBit, bool slowly, int charDelayMs);

    // Delivered on the main thread.
    std::function<void()> OnDataAvailable;
    std::function<void()> OnOutputEmpty;
    std::function<void(const QString& message)> OnLineError;

private:
    void CheckOpen() const;

    QSerialPort FPort;
    QString FDeviceName;
    int FComNumber = -1;
    int FBaud = 9600;
};

}  // namespace ovd
