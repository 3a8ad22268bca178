#pragma once
// The machine's serial ports and modems, as the comms pages offer them. Both lists are built on
// first use and rebuilt after a USB serial port has come or gone; lists already handed out stay
// as they were, and open lines are not touched.

#include "comms/base/CommTimer.h"
#include "comms/devices/USBMonitor.h"
#include "core/IntList.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

struct TPortInfo {
    QString Name;         // the device's name under /dev
    QString Description;  // what the system calls it
    bool IsDataModem = false;
};

using TPortEnumerator = std::function<std::vector<TPortInfo>()>;
using TUsbMonitorFactory = std::function<std::unique_ptr<TDeviceMonitorUSB>()>;

// The serial ports the system knows, in use or not.
std::vector<TPortInfo> EnumerateSerialPorts();

class TAvailablePorts {
public:
    // Without a USB monitor the ports are rescanned every kPortScanMs instead.
    static constexpr int kPortScanMs = 5000;

    TAvailablePorts(TPortEnumerator enumerator, TUsbMonitorFactory monitor, TCommTimerFactory timers,
                    bool modemListFiltered = true);
    ~TAvailablePorts();

    // Appends the port names, each with its COM number (-1 for a port that has none).
    void GetComPorts(TIntStringList& strings);
    void GetModems(QStringList& strings);
    bool Scanned() const { return FScanned; }
    bool ModemListFiltered() const { return FModemListFiltered; }
    bool HasUsbMonitor() const { return FMonitor != nullptr; }
    void UsbChanged(bool arrived, const QString& deviceFriendlyName, const QString& portName);

private:
    void Scan();
    void PeriodicScan();

    TPortEnumerator FEnumerator;
    std::unique_ptr<TDeviceMonitorUSB> FMonitor;
    std::unique_ptr<ICommTimer> FScanTimer;
    bool FModemListFiltered;
    bool FScanned = false;
    std::vector<std::pair<QString, int>> FComPorts;
    QStringList FModems;
    QStringList FLastSeen;
};

// The single instance, created on first use with the configured "Modem List Filtered"; tests reset it.
TAvailablePorts& GetAvailablePorts();
void ResetAvailablePorts();
// Puts the given lists in place of the single instance (tests with lines of their own).
void SetAvailablePorts(std::unique_ptr<TAvailablePorts> ports);

}  // namespace ovd
