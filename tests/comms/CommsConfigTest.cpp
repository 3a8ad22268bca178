// The devices and links that the program builds take their settings from the configuration file:
// a key changed there reaches the object the comm manager (or the port list) makes.

#include "comms/devices/AvailablePorts.h"
#include "comms/lisko/LiskoConnection.h"
#include "comms/PortWorld.h"
#include "comms/devices/TapiDevice.h"
#include "comms/tarsel/TarselLinkLayer.h"
#include "comms/devices/WinsockDevice.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Start has to come first in each test, since Link and DeviceFor work on the manager it makes. The
// tests then read the settings back from the built object without queuing any request.
class CommsConfigTest : public TempConfigDir {
protected:
    void TearDown() override
    {
        Manager.reset();
        // The port list is global, so one built under this test's configuration would otherwise
        // reach the next test.
        ResetAvailablePorts();
        TempConfigDir::TearDown();
    }

    // Starts the comm manager over a configuration whose [Comms] section holds the lines.
    void Start(const QByteArray& commsLines)
    {
        // Written before the manager is constructed, so that the values are in place whenever it
        // reads them.
        WriteConfig("[Comms]\n" + commsLines);
        Manager = std::make_unique<TCommManager>(Timers.Factory());
    }

    std::unique_ptr<TConnection> Link(TCommProtocol protocol)
    {
        // Only for protocols that have a stack, because the result of the look-up is used without
        // a null check.
        return Manager->FindProtocolStack(protocol)->CreateLink(QStringLiteral("COM1"), {});
    }

    // The device the manager makes for a line of that kind, as a link layer would get it.
    template <class D>
    std::shared_ptr<D> DeviceFor(TLinkType linkType)
    {
        // The link is held in a member so that it outlives this call while the test looks at the
        // device. It is a Tarsel link for every kind of line; the link type in the settings picks
        // the device. A device that is not a D comes back as null.
        FDeviceLink = Link(cpTarselP);
        const TTestSettings settings(7, QStringLiteral("COM1"), linkType);
        return std::dynamic_pointer_cast<D>(Manager->CallbackDeviceOf(*FDeviceLink, settings));
    }

    TManualTimers Timers;
    std::unique_ptr<TCommManager> Manager;

private:
    std::unique_ptr<TConnection> FDeviceLink;
};

TEST_F(CommsConfigTest, SerialAndTcpDevicesTakeTheConfiguredTimesAndRetries)
{
    Start("Comms Overriding Timeout(msec)=7000\n"
          "TarselP Connect Retries=3\n"
          "Winsock Hard Close on TarselP Timeout(msec)=2500\n");
    // The cast to TDirectDevice has to succeed for Ethernet as well, so the TCP device shares that
    // base and its Config(). The check after the loop shows that it is a TWinsockDevice too.
    for (TLinkType linkType : {ltDirect, ltEthernet}) {
        SCOPED_TRACE(static_cast<int>(linkType));
        const auto device = DeviceFor<TDirectDevice>(linkType);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->Config().OverridingTimeoutMs, 7000);
        EXPECT_EQ(device->Config().TarselPConnectRetries, 3);
        EXPECT_EQ(device->Config().WinsockHardCloseMs, 2500);
    }
    EXPECT_TRUE(DeviceFor<TWinsockDevice>(ltEthernet));
}

TEST_F(CommsConfigTest, AModemTakesEveryConfiguredModemKey)
{
    // All seven values differ, so a key that lands in the wrong field is noticed.
    Start("Modem Connect Retries=2\n"
          "Modem Max Dial Attempts=4\n"
          "Modem Retry Wait(sec)=30\n"
          "Modem Carrier Pause(msec)=250\n"
          "Modem Pause(msec)=1500\n"
          "Modem Hang Up Timeout(msec)=9000\n"
          "Modem Auto Answer Rings=6\n");
    const auto modem = DeviceFor<TTapiDevice>(ltTapiModem);
    ASSERT_TRUE(modem);
    const TModemConfig& c = modem->Config();
    EXPECT_EQ(c.ConnectRetries, 2);
    EXPECT_EQ(c.MaxDialAttempts, 4);
    EXPECT_EQ(c.RetryWaitSec, 30);
    EXPECT_EQ(c.CarrierPauseMs, 250);
    EXPECT_EQ(c.PauseMs, 1500);
    EXPECT_EQ(c.HangUpTimeoutMs, 9000);
    EXPECT_EQ(c.AutoAnswerRings, 6);
}

TEST_F(CommsConfigTest, EveryTarselStackTakesTheConfiguredLinkSettings)
{
    Start("TarselP Retries=4\n"
          "TarselP Escape Control Chars=1\n"
          "TarselP Timeout(msec)=4500\n");
    for (TCommProtocol protocol : {cpTarselP, cpTarselPPassthrough, cpRCP}) {
        SCOPED_TRACE(static_cast<int>(protocol));
        const auto link = Link(protocol);
        const auto* tarsel = dynamic_cast<const TTarselLinkLayer*>(link.get());
        ASSERT_TRUE(tarsel);
        EXPECT_EQ(tarsel->Settings().Retries, 4);
        EXPECT_TRUE(tarsel->Settings().EscapeControlChars);
        EXPECT_EQ(tarsel->Settings().ResponseTimeoutMs, 4500);
        // Not set in the configuration above, so it has to stay false for all three protocols.
        EXPECT_FALSE(tarsel->Settings().SingleByteAddress);
    }
}

TEST_F(CommsConfigTest, TheLiskoStackTakesTheSharedLinkKeysAndTheCustomerCode)
{
    // Zero retries is a real setting and must arrive as 0, not be taken for a missing key and
    // replaced by a default.
    Start("TarselP Retries=0\n"
          "TarselP Timeout(msec)=6000\n"
          "Customer Code=1234\n");
    const auto link = Link(cpLisko);
    const auto* lisko = dynamic_cast<const TLiskoConnection*>(link.get());
    ASSERT_TRUE(lisko);
    // The keys named for TarselP fill the nested Link part, while the customer code sits beside
    // it.
    EXPECT_EQ(lisko->Settings().Link.Retries, 0);
    EXPECT_EQ(lisko->Settings().Link.ResponseTimeoutMs, 6000);
    EXPECT_EQ(lisko->Settings().CustomerCode, 1234);
}

TEST_F(CommsConfigTest, ThePortListTakesTheModemFilter)
{
    Start("Modem List Filtered=0\n");
    // Read through the global list, not through the manager that Start made.
    EXPECT_FALSE(GetAvailablePorts().ModemListFiltered());
}

}  // namespace
}  // namespace ovd::test
