/*
 * Checks how TAvailablePorts turns scan results into port and modem lists, using a lambda over the
 * fixture's own port table as the scanner. A test changes Ports first, then signals a USB change
 * or fires the manual timer, and looks at the next list or at Scanned(). The scan counter tells a
 * fresh scan from a cached answer. The last test works with the real USB monitor and the machine's
 * real ports.
 */
#include "comms/devices/AvailablePorts.h"
#include "comms/ManualTimers.h"
#include "platform/Guarded.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::TManualTimers;

class AvailablePortsTest : public ::testing::Test {
protected:
    TPortEnumerator Enumerator()
    {
        // Copies Ports when the scan runs, not when the lambda is made, so later changes to the
        // table reach the next scan.
        return [this] {
            ++Scans;
            return Ports;
        };
    }
    static QStringList Names(const TIntStringList& list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << QStringLiteral("%1=%2").arg(list.GetString(i)).arg(list.GetInteger(i));
        return names;
    }

    TManualTimers Timers;
    std::vector<TPortInfo> Ports{
        {.Name = "ttyUSB0", .Description = "USB serial"},
        {.Name = "ttyS10", .Description = "16550A"},
        {.Name = "ttyS0", .Description = "16550A"},
        {.Name = "ttyACM0", .Description = "Data modem", .IsDataModem = true},
    };
    int Scans = 0;
};

TEST_F(AvailablePortsTest, ListsPortsInNumberOrderAndRescansOnlyAfterAUsbChange)
{
    TAvailablePorts ports(Enumerator(), {}, Timers.Factory());
    TIntStringList first;
    ports.GetComPorts(first);
    // ttyS10 is listed as COM11, one above its tty number. The ports without a COM number carry -1
    // and follow the numbered ones.
    EXPECT_EQ(Names(first), (QStringList{"COM1=1", "COM11=11", "ttyACM0=-1", "ttyUSB0=-1"}));
    QStringList modems;
    ports.GetModems(modems);
    EXPECT_EQ(modems, QStringList{"ttyACM0"});
    // Two different lists were served from a single scan.
    EXPECT_EQ(Scans, 1);

    Ports.push_back({.Name = "ttyUSB1", .Description = "USB serial"});
    ports.UsbChanged(true, "USB serial", "ttyUSB1");
    TIntStringList second;
    ports.GetComPorts(second);
    EXPECT_EQ(Scans, 2);
    EXPECT_EQ(second.Count(), 5);
    // A list handed out before is not updated.
    EXPECT_EQ(first.Count(), 4);
}

TEST_F(AvailablePortsTest, UnfilteredModemListHoldsEveryPort)
{
    TAvailablePorts ports(Enumerator(), {}, Timers.Factory(), false);
    QStringList modems;
    ports.GetModems(modems);
    EXPECT_EQ(modems.size(), 4);
}

TEST_F(AvailablePortsTest, WithoutAMonitorAPeriodicScanNoticesChanges)
{
    std::vector<std::string> faults;
    const TEdgeFaultHandler previous = SetEdgeFaultHandler([&](const char* where, std::exception_ptr) {
        faults.push_back(where);
    });
    TAvailablePorts ports(
        Enumerator(), [] () -> std::unique_ptr<TDeviceMonitorUSB> { throw EUsbMonitorError("no udev"); },
        Timers.Factory());
    // Put back before any check can leave the test, because the handler writes to a local vector.
    SetEdgeFaultHandler(previous);
    EXPECT_EQ(faults, std::vector<std::string>{"USB monitor"});
    EXPECT_FALSE(ports.HasUsbMonitor());

    TIntStringList list;
    ports.GetComPorts(list);
    test::TManualTimer* scan = Timers.LastActive();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->LastInterval, 5000);
    scan->Fire();
    EXPECT_TRUE(ports.Scanned());

    Ports.pop_back();
    // A tick that found the same four ports left Scanned() true; with ttyACM0 gone, this one
    // clears it.
    scan->Fire();
    EXPECT_FALSE(ports.Scanned());
    EXPECT_TRUE(scan->IsActive());
}

TEST(USBMonitorTest, MonitorsWhereUdevIsPresent)
{
    try {
        TDeviceMonitorUSB monitor;
        bool called = false;
        monitor.OnUSBChanged = [&](bool, const QString&, const QString&) { called = true; };
        EXPECT_FALSE(called);
    } catch (const EUsbMonitorError&) {
        GTEST_SKIP() << "no udev here";
    }
    // The machine's own list never fails, with or without ports.
    EXPECT_NO_THROW(EnumerateSerialPorts());
}

}  // namespace
}  // namespace ovd
