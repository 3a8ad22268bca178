/*
 * Lists the machine's serial ports and modems for the settings. The lists are cached: Scan builds
 * both from one enumeration, and GetComPorts and GetModems run it only when FScanned is false. A
 * USB notification clears that flag or, where there is no monitor, a timer does so on finding
 * other port names. One shared instance is made on first use and can be replaced or dropped.
 */
#include "comms/devices/AvailablePorts.h"

#include "core/AppConfig.h"
#include "platform/Guarded.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace ovd {

namespace {

constexpr const char* kNoName = "<noname>";

// The standard serial ports carry the COM numbers the settings use: /dev/ttyS<n> is COM<n+1>.
std::pair<QString, int> ComEntry(const QString& name)
{
    // "ttyS0" becomes COM1 with number 1; "ttyUSB0" keeps its name and gets -1, which Scan sorts
    // behind the numbered ports.
    static const QRegularExpression standard(QStringLiteral("^ttyS(\\d+)$"));
    const QRegularExpressionMatch match = standard.match(name);
    if (match.hasMatch()) {
        const int number = match.captured(1).toInt() + 1;
        return {QStringLiteral("COM%1").arg(number), number};
    }
    return {name, -1};
}

std::vector<QString> Names(const std::vector<TPortInfo>& ports)
{
    std::vector<QString> names;
    for (const TPortInfo& port : ports)
        names.push_back(port.Name);
    return names;
}

std::unique_ptr<TAvailablePorts>& Instance()
{
    static std::unique_ptr<TAvailablePorts> instance;
    return instance;
}

}  // namespace

std::vector<TPortInfo> EnumerateSerialPorts()
{
    std::vector<TPortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        TPortInfo port{.Name = info.portName(), .Description = info.description()};
        // Either sign is enough: udev's answer for the port, or "modem" in the description in
        // upper or lower case.
        port.IsDataModem = UdevSaysModem(port.Name)
            || port.Description.contains(QLatin1String("modem"), Qt::CaseInsensitive);
        ports.push_back(port);
    }
    return ports;
}

TAvailablePorts::TAvailablePorts(TPortEnumerator enumerator, TUsbMonitorFactory monitor, TCommTimerFactory timers,
                                 bool modemListFiltered)
    : FEnumerator(std::move(enumerator)), FModemListFiltered(modemListFiltered)
{
    try {
        if (monitor)
            FMonitor = monitor();
    } catch (...) {
        // The lists work without notifications; the fault is recorded, nothing more.
        ReportEdgeFault("USB monitor", std::current_exception());
    }
    // A factory that is absent, returns null or throws leaves FMonitor empty, and polling takes
    // over; the timer is created only then.
    if (FMonitor) {
        FMonitor->OnUSBChanged = [this](bool arrived, const QString& name, const QString& port) {
            UsbChanged(arrived, name, port);
        };
    } else {
        FScanTimer = timers();
        FScanTimer->OnTimer = [this] { PeriodicScan(); };
        FScanTimer->Start(kPortScanMs);
    }
}

TAvailablePorts::~TAvailablePorts()
{
    // The callback captures this, so it is detached before the object goes.
    if (FMonitor)
        FMonitor->OnUSBChanged = nullptr;
}

// Only marks the lists stale, whatever device changed; the next request for a list pays for the
// scan.
void TAvailablePorts::UsbChanged(bool arrived, const QString& deviceFriendlyName, const QString& portName)
{
    FScanned = false;
}

void TAvailablePorts::PeriodicScan()
{
    QStringList seen;
    for (const QString& name : Names(FEnumerator()))
        seen << name;
    // Sorted here and in Scan, so a mere change in the enumeration order does not count as a
    // change of ports.
    seen.sort();
    if (seen != FLastSeen)
        FScanned = false;
    FLastSeen = seen;
    // Armed again after each run, so the next wait starts when this check is done.
    FScanTimer->Start(kPortScanMs);
}

void TAvailablePorts::Scan()
{
    FComPorts.clear();
    FModems.clear();
    // Scan records the names too; otherwise the next periodic check would find a difference the
    // lists already contain.
    FLastSeen.clear();
    for (const TPortInfo& port : FEnumerator()) {
        FLastSeen << port.Name;
        FComPorts.push_back(ComEntry(port.Name));
        if (!FModemListFiltered || port.IsDataModem)
            FModems << (port.Name.isEmpty() ? QString::fromLatin1(kNoName) : port.Name);
    }
    FLastSeen.sort();
    // COM ports by number first, then the named devices by name.
    std::sort(FComPorts.begin(), FComPorts.end(), [](const auto& a, const auto& b) {
        if ((a.second < 0) != (b.second < 0))
            return a.second >= 0;
        // Comparing numbers puts COM2 before COM10, which comparing names would not.
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    FScanned = true;
}

// Appends to what the caller's list already holds, as GetModems does.
void TAvailablePorts::GetComPorts(TIntStringList& strings)
{
    if (!FScanned)
        Scan();
    for (const auto& [name, number] : FComPorts)
        strings.AddInteger(name, number);
}

void TAvailablePorts::GetModems(QStringList& strings)
{
    if (!FScanned)
        Scan();
    strings << FModems;
}

// The reference is good only until ResetAvailablePorts or SetAvailablePorts replaces the instance;
// after a reset the next call builds a new one and reads the modem filter setting again.
TAvailablePorts& GetAvailablePorts()
{
    std::unique_ptr<TAvailablePorts>& instance = Instance();
    if (!instance) {
        instance = std::make_unique<TAvailablePorts>(
            EnumerateSerialPorts, [] { return std::make_unique<TDeviceMonitorUSB>(); }, CreateQtCommTimer,
            GetAppConfig().GetModemListFiltered());
    }
    return *instance;
}

void ResetAvailablePorts()
{
    Instance().reset();
}

void SetAvailablePorts(std::unique_ptr<TAvailablePorts> ports)
{
    Instance() = std::move(ports);
}

}  // namespace ovd
