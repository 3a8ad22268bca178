#pragma once
// Reports USB serial ports arriving and leaving, with the name the system gave the port, from
// udev's device events on the main thread.

#include "comms/base/CommException.h"

#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>

struct udev;
struct udev_monitor;
struct udev_device;

namespace ovd {

using TUSBChangedNotifyEvent =
    std::function<void(bool arrived, const QString& deviceFriendlyName, const QString& portName)>;

class EUsbMonitorError : public ECommException {
public:
    using ECommException::ECommException;
};

class TDeviceMonitorUSB {
public:
    // Raises EUsbMonitorError where udev is not available.
    TDeviceMonitorUSB();
    ~TDeviceMonitorUSB();
    TDeviceMonitorUSB(const TDeviceMonitorUSB&) = delete;
    TDeviceMonitorUSB& operator=(const TDeviceMonitorUSB&) = delete;

    TUSBChangedNotifyEvent OnUSBChanged;

private:
    void DeviceEvent();

    udev* FUdev = nullptr;
    udev_monitor* FMonitor = nullptr;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

// Whether a serial port's udev entry marks it as a data modem (a USB communications device of the
// abstract-control-model kind).
bool UdevSaysModem(const QString& portName);

}  // namespace ovd
