// A device enabled against the device simulator over loopback TCP through the real comm manager,
// port and Tarsel stack. Timers are live Qt timers; the test fires the 60 s retry itself, and
// every wait is bounded.

#include "PollingWorld.h"
#include "devices/framework/SimulatorLine.h"

#include "comms/CommManager.h"
#include "comms/transactions/StateTransaction.h"
#include "comms/LiveTimers.h"
#include "polling/OvdPollingMachine.h"
#include "mib/MibObject.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The data items of the built-in slave-type, serial-number and protocol-version items.
constexpr int kSlaveTypeId = 0;
// The ids also appear in the simulator's log, as in "Read 3", which is how the tests check the
// order of reading.
constexpr int kSerialNumberId = 3;
constexpr int kProtocolVersionId = 5;
constexpr int kSiteNameId = 16395;

// Holds both ends of the line: the simulator with its own catalogue, and the polling machine with
// the application's catalogue and comm manager. The fixture owns the MIB objects, while the lists
// in the polling manager are given bare pointers to them.
class EnablingEndToEnd : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        DeviceCatalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        Device = std::make_unique<TDeviceSimulator>(DeviceCatalogue.LoadFile(QStringLiteral("Fyrna-CONFIG-MIB-60")));
        // The slave type must match the device's monitor type, or enabling stops with the error
        // that the second test provokes.
        Device->SetData(kSlaveTypeId, QByteArray(1, static_cast<char>(SlaveDeviceTypeOf(TMonitorType::Abrin))));
        // The length is given because the first byte is zero and would end a C string. The two
        // bytes are read high byte first, so they give 2.
        Device->SetData(kProtocolVersionId, QByteArray("\x00\x02", 2));
        // The serial number fills 20 bytes padded with zeros, and the padding is gone again when
        // it is read as text.
        Device->SetData(kSerialNumberId, QByteArray("AB-1234").leftJustified(20, '\0'));
        // Has to come before the machine is built, which takes its comm manager from
        // DefaultPollingServices.
        CreateCommManager(Timers.Factory());

        Rps = std::make_unique<TPollRps>(TMonitorType::Abrin);
        // When this fails, SetUp ends here but TearDown still runs, so the resets there must cope
        // with pointers that are still null.
        ASSERT_TRUE(ConnectOverTcp(*Device, *Rps->CommsSettings));

        Version = GetMibSpecCatalogue().CreateProtocolVersionObject();
        Serial = GetMibSpecCatalogue().CreateSerialNumberObject();
        SiteName = DeviceCatalogue.LoadFile(QStringLiteral("Fyrna-CONFIG-MIB-60"))
                       .CreateMibObject(QStringLiteral("cid-System-Site-Name"));
        Rps->Manager().InterfaceVersionsList->Add(Version.get());
        Rps->Manager().SerialNumberList->Add(Serial.get());
        // The site name takes the place of an alarm state item, so that the alarm step of enabling
        // has something to read.
        Rps->Manager().AlarmStateList->Add(SiteName.get());

        // The comm manager is the real one, but the timers come from the fixture, so that a test
        // can fire the retry itself.
        Machine = std::make_unique<TOvdPollingMachine>(
            *Rps, TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
    }
    // Users go before what they use: the machine before the comm manager and Rps, and Rps before
    // the MIB objects its lists point to. The application's catalogue is freed after the objects
    // made from it.
    void TearDown() override
    {
        Machine.reset();
        ResetCommManager();
        Device.reset();
        // Objects released with deleteLater are destroyed only when their event is delivered. No
        // event loop runs any more, so the events are delivered by hand while Rps still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Rps.reset();
        Version.reset();
        Serial.reset();
        SiteName.reset();
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }

    // Runs the message loop until the machine reaches the state; false when it does not in time.
    bool WaitForState(const char* state)
    {
        // Both names are wrapped because comparing two char pointers would compare addresses and
        // not text.
        return RunUntil([&] { return QLatin1String(Machine->StateName()) == QLatin1String(state); });
    }
    std::string Trail() const { return (Rps->Log + Device->Log).join(" | ").toStdString(); }

    TLiveTimers Timers;
    TMibSpecCatalogue DeviceCatalogue{FixturesPath("link-interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    std::unique_ptr<TPollRps> Rps;
    std::unique_ptr<TMibObject> Version;
    std::unique_ptr<TMibObject> Serial;
    std::unique_ptr<TMibObject> SiteName;
    std::unique_ptr<TOvdPollingMachine> Machine;
};

TEST_F(EnablingEndToEnd, ADeviceWhoseSlaveTypeIsRightIsEnabled)
{
    // Five bytes are replaced by five, so the rest of the item keeps its place.
    Device->SetData(kSiteNameId, Device->Data(kSiteNameId).replace(80, 5, "North"));
    Machine->EnableComms(*Rps->CommsSettings);
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine->StateName() << ": " << Trail();

    // Enabling reads the slave type first, then protocol version, serial number and alarm state.
    // The log of Rps below follows the same order, and the restored comms are reported only after
    // the last of them.
    const QStringList reads = Device->Log.filter(QStringLiteral("Read"));
    EXPECT_EQ(reads, (QStringList{"Read 0", "Read 5", "Read 3", QStringLiteral("Read %1").arg(kSiteNameId)}));
    EXPECT_EQ(Version->GetIntegerValue(), 2);
    EXPECT_EQ(Serial->GetStringValue(), "AB-1234");
    EXPECT_EQ(SiteName->GetStringValue(), "North");
    EXPECT_EQ(Rps->Log, (QStringList{"MibVersionsPolled", "SerialNumberPolled", "AlarmStatePolled", "CommsRestored",
                                     "EnablingComplete"}));
    EXPECT_EQ(Machine->MetaState, msIdle);
}

// A failed enabling shows its text and waits; after the retry the device is enabled.
TEST_F(EnablingEndToEnd, ADroppedLineOrAWrongSlaveTypeEndsInCommsLostAndTheRetrySucceeds)
{
    // Break is applied before enabling and Mend before the retry. The dropped line needs no
    // mending, because DropNextRequest spoils one request and the retry finds the line working.
    struct TCase {
        const char* Name;
        std::function<void(TDeviceSimulator&)> Break;
        std::function<void(TDeviceSimulator&)> Mend;
        QString Status;
    };
    const QString wrongType = QStringLiteral("Slave device = 3. Incorrect Slave Device");
    const TCase cases[] = {
        {"wrong slave type", [](TDeviceSimulator& d) { d.SetData(kSlaveTypeId, QByteArray(1, 3)); },
         [](TDeviceSimulator& d) { d.SetData(kSlaveTypeId, QByteArray(1, 1)); }, wrongType},
        {"line dropped", [](TDeviceSimulator& d) { d.DropNextRequest(); }, [](TDeviceSimulator&) {}, CommCodeText(119)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Rps->Log.clear();
        Device->Log.clear();
        c.Break(*Device);
        Machine->EnableComms(*Rps->CommsSettings);
        ASSERT_TRUE(WaitForState("TESCommsLost")) << Machine->StateName() << ": " << Trail();
        EXPECT_EQ(Rps->StatusText, c.Status);
        EXPECT_EQ(Rps->StatusText, Machine->LastErrorText);
        EXPECT_TRUE(Rps->Log.contains("CommsFailed " + Rps->StatusText)) << Trail();

        c.Mend(*Device);
        // Fires the waiting retry timer at once. The mending has to be done by then, because the
        // retry begins reading the device again.
        ASSERT_TRUE(Timers.FireOne(kRetryMs));
        ASSERT_TRUE(WaitForState("TPSIdle")) << Machine->StateName() << ": " << Trail();
        EXPECT_TRUE(Rps->Log.contains("EnablingComplete"));
        Machine->DisableComms();
        // The next case enables the same machine again, so this one waits until it is really
        // disabled.
        ASSERT_TRUE(WaitForState("TESDisabled"));
    }
}

}  // namespace
}  // namespace ovd::test
