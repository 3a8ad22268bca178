/*
 * Wraps QSerialPort for the devices: turns port names into device paths, opens the line with 8
 * data bits, no parity and one stop bit, and writes frames. Failures leave as exceptions whose
 * type tells the caller what went wrong, while received data, emptied output and a lost line are
 * passed on through callbacks run under RunGuarded. Apart from SetDataTerminalReady, which ignores
 * a closed port, operations on the line call CheckOpen first.
 */
#include "comms/devices/NbsComPort.h"

#include "platform/Guarded.h"

#include <QThread>
#include <termios.h>

namespace ovd {

namespace {

constexpr int kMinComNameLength = 4;
constexpr int kComPrefixLength = 3;
// A write that has not left the driver after this long has met a dead line.
constexpr int kDrainTimeoutMs = 5000;

}  // namespace

TNbsComPort::TNbsComPort()
{
    QObject::connect(&FPort, &QSerialPort::readyRead, [this] {
        if (OnDataAvailable)
            RunGuarded("serial data", [this] { OnDataAvailable(); });
    });
    QObject::connect(&FPort, &QSerialPort::bytesWritten, [this](qint64) {
        // Qt may signal one frame in several parts; only the part that empties the buffer counts
        // as output sent.
        if (FPort.bytesToWrite() == 0 && OnOutputEmpty)
            RunGuarded("serial output", [this] { OnOutputEmpty(); });
    });
    QObject::connect(&FPort, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError error) {
        // A line that goes away while open (a USB adapter pulled out) is a resource error.
        if (error == QSerialPort::ResourceError && FPort.isOpen() && OnLineError) {
            // Taken before the handler runs, because the handler may close the port.
            const QString text = FPort.errorString();
            RunGuarded("serial error", [this, text] { OnLineError(text); });
        }
    });
}

TNbsComPort::~TNbsComPort()
{
    // Cleared before the close, so nothing it raises reaches an owner that is itself being
    // destroyed.
    OnDataAvailable = nullptr;
    OnOutputEmpty = nullptr;
    OnLineError = nullptr;
    FPort.close();
}

void TNbsComPort::SetPortName(const QString& name)
{
    if (name == FDeviceName)
        return;
    FDeviceName = name;
    // Stays -1 unless the whole rest of the name is a number: "COM3" gives 3, "COM3x" and
    // "ttyUSB0" give -1.
    FComNumber = -1;
    if (name.size() >= kMinComNameLength && name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = name.mid(kComPrefixLength).toInt(&ok);
        if (ok)
            FComNumber = n;
    }
}

// COM numbers count from 1 and ttyS devices from 0, so "COM3" becomes /dev/ttyS2. "COM0" fails the
// n > 0 test and becomes /dev/COM0, "ttyUSB0" becomes /dev/ttyUSB0, and a full path is returned
// unchanged.
QString TNbsComPort::DevicePathFor(const QString& name)
{
    if (name.size() >= kMinComNameLength && name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = name.mid(kComPrefixLength).toInt(&ok);
        if (ok && n > 0)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    if (name.startsWith(QLatin1String("/dev/")))
        return name;
    return QStringLiteral("/dev/") + name;
}

QString TNbsComPort::DevicePath() const
{
    return DevicePathFor(FDeviceName);
}

void TNbsComPort::InitPort()
{
    FPort.setPortName(DevicePath());
    FPort.setBaudRate(FBaud);
    FPort.setDataBits(QSerialPort::Data8);
    FPort.setParity(QSerialPort::NoParity);
    FPort.setStopBits(QSerialPort::OneStop);
    FPort.setFlowControl(QSerialPort::NoFlowControl);
    if (FPort.open(QIODevice::ReadWrite))
        return;
    const QString message = FPort.errorString();
    // The type decides what TDirectDevice does next: it tries again after EComPortInUse and
    // reports the others at once.
    switch (FPort.error()) {
    case QSerialPort::PermissionError:
        throw EComPortInUse(message);
    case QSerialPort::DeviceNotFoundError:
        throw EComPortMissing(message);
    case QSerialPort::ResourceError:
        throw EComPortIO(message);
    default:
        throw ECommException(message);
    }
}

void TNbsComPort::Close()
{
    FPort.close();
}

void TNbsComPort::CheckOpen() const
{
    if (!FPort.isOpen())
        throw EComPortNotOpen(QStringLiteral("Port not open"));
}

void TNbsComPort::FlushBuffers()
{
    CheckOpen();
    FPort.clear(QSerialPort::AllDirections);
}

void TNbsComPort::SetParity(QSerialPort::Parity parity)
{
    CheckOpen();
    if (FPort.parity() != parity && !FPort.setParity(parity))
        throw EComPortIO(FPort.errorString());
}

void TNbsComPort::Write(const QByteArray& data)
{
    CheckOpen();
    if (FPort.write(data) != data.size())
        throw EComPortIO(FPort.errorString());
}

// Two stages: the loop empties Qt's own buffer, then tcdrain waits until the driver has sent its
// share. The time limit covers each wait of the loop, not the whole call.
void TNbsComPort::Drain()
{
    CheckOpen();
    while (FPort.bytesToWrite() > 0) {
        if (!FPort.waitForBytesWritten(kDrainTimeoutMs))
            throw EComPortIO(FPort.errorString());
    }
    ::tcdrain(static_cast<int>(FPort.handle()));
}

void TNbsComPort::SetDataTerminalReady(bool on)
{
    if (FPort.isOpen())
        FPort.setDataTerminalReady(on);
}

void TNbsComPort::WriteFrame(const QByteArray& data, bool nineBit, bool slowly, int charDelayMs)
{
    try {
        // Drops unread input and unsent output, so bytes left from an earlier exchange are not
        // read as the reply to this frame. On a closed port it throws before anything is written.
        FlushBuffers();
        if (nineBit && !data.isEmpty()) {
            // Parity stands in for the ninth bit: of a 3-byte frame the first byte goes out with
            // the parity bit set, the other two with it cleared.
            SetParity(QSerialPort::MarkParity);
            Write(data.left(1));
            // The parity may change only once the address byte has left the line.
            Drain();
            SetParity(QSerialPort::SpaceParity);
            Write(data.mid(1));
        } else {
            // Needed after a nine-bit frame, which leaves the line on space parity.
            SetParity(QSerialPort::NoParity);
            if (!slowly) {
                Write(data);
                return;
            }
            // Blocks the calling thread for the whole frame: 10 bytes with a 5 ms delay take at
            // least 50 ms plus the sending time, as the last byte is followed by a pause too.
            for (char c : data) {
                Write(QByteArray(1, c));
                Drain();
                QThread::msleep(static_cast<unsigned long>(charDelayMs));
            }
        }
    } catch (const EComPortNotOpen&) {
        throw;
    } catch (const Exception&) {
        // After a failed write the port is closed before the exception goes on, so the next use
        // has to open it afresh.
        Close();
        throw;
    }
}

}  // namespace ovd
