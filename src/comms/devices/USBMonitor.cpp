/*
 * Turns udev's events for tty devices into OnUSBChanged calls for those on the USB bus. The
 * constructor sets up context, monitor and notifier or throws; after that the event loop runs
 * DeviceEvent when the monitor's descriptor turns readable. UdevSaysModem is independent of this
 * and queries one port through a short-lived context.
 */
#include "comms/devices/USBMonitor.h"

#include "platform/Guarded.h"

#include <libudev.h>

namespace ovd {

namespace {

QString Property(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value ? QString::fromUtf8(value) : QString();
}

// A USB interface of class 02 (communications), subclass 02 (abstract control model).
constexpr const char* kAcmModemInterface = ":0202";

}  // namespace

TDeviceMonitorUSB::TDeviceMonitorUSB()
{
    FUdev = udev_new();
    // The "udev" source delivers events after the rules have run, with properties such as ID_BUS
    // filled in.
    if (FUdev)
        FMonitor = udev_monitor_new_from_netlink(FUdev, "udev");
    if (!FMonitor || udev_monitor_filter_add_match_subsystem_devtype(FMonitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(FMonitor) < 0) {
        // The destructor does not run when a constructor throws, so whatever was made is released
        // here.
        if (FMonitor)
            udev_monitor_unref(FMonitor);
        if (FUdev)
            udev_unref(FUdev);
        FMonitor = nullptr;
        FUdev = nullptr;
        throw EUsbMonitorError(QStringLiteral("Cannot monitor device events"));
    }
    FNotifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(FMonitor), QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
        RunGuarded("USB monitor", [this] { DeviceEvent(); });
    });
}

TDeviceMonitorUSB::~TDeviceMonitorUSB()
{
    // The notifier goes first because it watches a descriptor that belongs to the monitor.
    FNotifier.reset();
    udev_monitor_unref(FMonitor);
    udev_unref(FUdev);
}

void TDeviceMonitorUSB::DeviceEvent()
{
    udev_device* device = udev_monitor_receive_device(FMonitor);
    if (!device)
        return;
    const QString action = QString::fromUtf8(udev_device_get_action(device));
    const bool arrived = action == QLatin1String("add");
    const bool usb = Property(device, "ID_BUS") == QLatin1String("usb");
    if (usb && (arrived || action == QLatin1String("remove")) && OnUSBChanged) {
        QString friendly = Property(device, "ID_MODEL_FROM_DATABASE");
        if (friendly.isEmpty())
            friendly = Property(device, "ID_MODEL");
        const QString port = QString::fromUtf8(udev_device_get_sysname(device));
        // The strings are copies, so the device can go before the handler runs, and a handler that
        // throws leaks nothing.
        udev_device_unref(device);
        OnUSBChanged(arrived, friendly, port);
        return;
    }
    udev_device_unref(device);
}

bool UdevSaysModem(const QString& portName)
{
    udev* context = udev_new();
    if (!context)
        return false;
    bool modem = false;
    if (udev_device* device = udev_device_new_from_subsystem_sysname(context, "tty", portName.toUtf8().constData())) {
        // The property lists interfaces as in ":020201:0a0000:"; the leading colon ties the match
        // to the start of an entry, whatever its protocol.
        modem = Property(device, "ID_USB_INTERFACES").contains(QLatin1String(kAcmModemInterface));
        udev_device_unref(device);
    }
    udev_unref(context);
    return modem;
}

}  // namespace ovd
