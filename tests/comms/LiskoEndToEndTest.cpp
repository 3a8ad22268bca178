// The real comm manager, port, Lisko connection and application layer and the Lisko transaction
// against the device simulator speaking Lisko, over loopback TCP and over a pseudo-terminal. The
// expected request lines are written out by hand, so the master's line and value coding is checked
// against the wire, not against itself. Reply time-outs are fired by the test; every wait is bounded.

#include "SimulatorEndToEnd.h"

#include "comms/lisko/LiskoConnection.h"
#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoLinkLayer.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"

#include <QDate>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kIdentityId = 0;
constexpr int kSiteNameId = 32;
constexpr int kFloatVoltageId = 0x0105;
constexpr int kClockId = 0x0120;
constexpr int kBatteryTestId = 0x0130;
// The float voltage and current readings, in the object-stream test interface.
constexpr int kFloatReadingsId = 352;
constexpr std::uint16_t kCustomerCode = 4660;
constexpr std::uint16_t kSiteId = 0x4321;
constexpr int kLiskoReplyTimeoutMs = TLiskoLinkSettings::kDefaultResponseTimeoutMs;
// What the port reports for a request that got no reply.
constexpr int kNoResponse = 118;

// Lines of the device at address 1 whose site id is 0x4321, with customer code 4660.
const QByteArray kSiteIdentityLine = "*018000007F\r";
const QByteArray kLogOnLine = "*01801004A77E2A9686\r";
const QByteArray kLogOffLine = "*01809000EF\r";
const QByteArray kReadFloatVoltageLine = "*0181050079\r";
// -2.5 keeps a power of ten of zero: mantissa -2.
const QByteArray kWriteMinusTwoAndAHalfLine = "*018185030FFFFEEA\r";

int DaysSince1970(int year, int month, int day)
{
    return static_cast<int>(QDate(1970, 1, 1).daysTo(QDate(year, month, day)));
}

QByteArray Padded(const QByteArray& text, int size)
{
    return text + QByteArray(size - text.size(), '\0');
}

class LiskoEndToEnd : public TSimulatorEndToEnd {
protected:
    LiskoEndToEnd() : TSimulatorEndToEnd(12, kLiskoReplyTimeoutMs) {}

    void SetUp() override
    {
        TSimulatorEndToEnd::SetUp();
        WriteConfig("[Comms]\nCustomer Code=4660\n");
        MakeDevice(Catalogue.LoadFile(BuiltFixturesPath("interfaces/Lisko-MIB-2.bin")));
        Manager = std::make_unique<TCommManager>(Timers.Factory());
        Settings.Model = TMonitorType::Lisko;
        Settings.Protocol = cpLisko;
        Settings.Address = QStringLiteral("1");
    }

    void TearDown() override
    {
        // Closed while the device still answers, so no log-off is written into a dead line.
        if (Manager && !Settings.PortKey.isEmpty()) {
            const auto close = Queue(std::make_unique<TCloseConnectionRequest>(std::uint8_t{1}, Settings));
            WaitForEnd(close);
        }
        Objects.Clear();
        Owned.clear();
        TSimulatorEndToEnd::TearDown();
    }

    // The simulated device of site 0x4321 serving the interface.
    void MakeDevice(TMibSpec& spec)
    {
        Spec = &spec;
        Device = std::make_unique<TDeviceSimulator>(*Spec, 1, TDeviceSimulator::TProtocol::Lisko);
        Device->SetCustomerCode(kCustomerCode);
        Device->SetData(kIdentityId, Padded("LK0042", 8) + Padded("Ovlan", 6) + Padded("L2", 8)
                                         + QByteArray::fromHex("4321") + QByteArray::fromHex("00000007"));
    }

    void UseTcp() { TSimulatorEndToEnd::UseTcp(QStringLiteral("TCP-LISKO")); }
    void UseTerminal() { TSimulatorEndToEnd::UseTerminal(QStringLiteral("PTY-LISKO")); }

    TMibObject& Object(const char* name)
    {
        Owned.push_back(Spec->CreateMibObject(QLatin1String(name)));
        Objects.Add(Owned.back().get());
        return *Owned.back();
    }

    std::uint32_t Data(bool isGet)
    {
        return Queue(std::make_unique<TOneOffDataRequest>(std::uint8_t{1}, Settings, isGet, txmLock, Objects));
    }

    // The request ended in exactly one event, which starts so.
    void ExpectOnly(std::uint32_t id, const QString& event)
    {
        ASSERT_TRUE(WaitForEnd(id)) << Log.join(" | ").toStdString();
        ASSERT_EQ(Log.size(), 1) << Log.join(" | ").toStdString();
        EXPECT_TRUE(Log[0].startsWith(event.arg(id))) << Log[0].toStdString();
    }

    std::vector<std::unique_ptr<TMibObject>> Owned;
};

TEST_F(LiskoEndToEnd, OverTcpAReadFillsTheObjectsAndAWriteReachesTheDevice)
{
    UseTcp();
    // The identity is read whole, as a device that calls in is identified.
    TMibObject& serial = Object("cp-Serial-Number");
    TMibObject& maker = Object("cp-Manufacturer");
    Object("cp-Model");
    TMibObject& siteId = Object("cp-Site-Id");
    TMibObject& extra = Object("cp-Extra-Byte");
    TMibObject& voltage = Object("cb-Float-Voltage");
    TMibObject& date = Object("cclk-Clock-Date");
    TMibObject& time = Object("cclk-Clock-Time");
    Device->SetData(kFloatVoltageId, QByteArray::fromHex("C03A98"));
    Device->SetData(kClockId, QByteArray::fromHex("2024031513453000"));

    const auto read = Data(true);
    ExpectOnly(read, QStringLiteral("Complete %1"));
    EXPECT_EQ(serial.GetStringValue(), "LK0042");
    EXPECT_EQ(maker.GetStringValue(), "Ovlan");
    EXPECT_EQ(siteId.GetIntegerValue(), kSiteId);
    EXPECT_EQ(extra.GetIntegerValue(), 7);
    EXPECT_FLOAT_EQ(voltage.GetRealValue(), 1.5f);
    EXPECT_EQ(date.GetIntegerValue(), DaysSince1970(2024, 3, 15));
    EXPECT_EQ(time.GetIntegerValue(), 13 * 3600 + 45 * 60 + 30);
    ASSERT_GE(Device->Lines.size(), 2);
    EXPECT_EQ(Device->Lines[0], kSiteIdentityLine);
    EXPECT_EQ(Device->Lines[1], kLogOnLine);
    EXPECT_TRUE(Device->Lines.contains(kReadFloatVoltageLine));

    Objects.Clear();
    Objects.Add(&voltage);
    Objects.Add(&date);
    Objects.Add(&time);
    voltage.SetRealValue(-2.5f);
    date.SetIntegerValue(DaysSince1970(2025, 12, 31));
    time.SetIntegerValue(7 * 3600 + 8 * 60 + 9);
    Log.clear();
    const auto write = Data(false);
    ExpectOnly(write, QStringLiteral("Complete %1"));
    EXPECT_TRUE(Device->Lines.contains(kWriteMinusTwoAndAHalfLine));
    EXPECT_EQ(Device->Data(kFloatVoltageId).toHex(), "0ffffe");
    EXPECT_EQ(Device->Data(kClockId).toHex(), "2025123107080900");
    EXPECT_EQ(Device->Log.count(QStringLiteral("LogOn")), 1) << "one log-on serves the line";

    Log.clear();
    const auto close = Queue(std::make_unique<TCloseConnectionRequest>(std::uint8_t{1}, Settings));
    ASSERT_TRUE(Wait([&] { return !Device->LoggedOn() && !Log.isEmpty(); })) << Log.join(" | ").toStdString();
    EXPECT_EQ(Log, QStringList{QStringLiteral("Complete %1").arg(close)});
    EXPECT_EQ(Device->Lines.last(), kLogOffLine);
}

// The program drops its lines from inside the event loop: a line still logged on is logged off
// on the line's own events, the device's answer read back after the manager has gone.
TEST_F(LiskoEndToEnd, ALineDroppedWhileLoggedOnIsLoggedOffWithoutWaitingForTheDevice)
{
    UseTcp();
    Object("cp-Serial-Number");
    ExpectOnly(Data(true), QStringLiteral("Complete %1"));
    ASSERT_TRUE(Device->LoggedOn());

    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        Manager.reset();
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(Wait([&] { return !Device->LoggedOn() && TLiskoConnection::PendingLogOffCount() == 0; }));
    EXPECT_EQ(Device->Lines.last(), kLogOffLine);
}

// The device answers the whole identity even when one item of it is asked for.
TEST_F(LiskoEndToEnd, OneItemFromTheMiddleOfACommandIsTakenFromItsPlaceInTheWholeReply)
{
    UseTcp();
    TMibObject& siteId = Object("cp-Site-Id");
    const auto read = Data(true);
    ExpectOnly(read, QStringLiteral("Complete %1"));
    EXPECT_EQ(siteId.GetIntegerValue(), kSiteId);
    // The identity is data id 0, the command that also opens the line.
    EXPECT_EQ(Device->Log, (QStringList{"SiteIdentity", "LogOn", "SiteIdentity"}));
}

TEST_F(LiskoEndToEnd, OverAPseudoTerminalAShortSiteNameIsPaddedAndAWriteFillsTheField)
{
    UseTerminal();
    TMibObject& name = Object("cs-Site-Name");
    Device->SetData(kSiteNameId, "Kestrel Hill");
    const auto read = Data(true);
    ExpectOnly(read, QStringLiteral("Complete %1"));
    EXPECT_EQ(name.GetStringValue(), "Kestrel Hill");

    name.SetStringValue(QStringLiteral("North Ridge"));
    Log.clear();
    const auto write = Data(false);
    ExpectOnly(write, QStringLiteral("Complete %1"));
    EXPECT_EQ(Device->Data(kSiteNameId), Padded("North Ridge", 20));
}

// The device forgets the log-on and denies the request: the connection logs on once more and
// asks again; a device that denies again gets no third try.
TEST_F(LiskoEndToEnd, ADeniedAccessLeadsToOneReLogOn)
{
    UseTcp();
    TMibObject& voltage = Object("cb-Float-Voltage");
    Device->SetData(kFloatVoltageId, QByteArray::fromHex("C03A98"));
    Device->DenyAccess(1);
    const auto once = Data(true);
    ExpectOnly(once, QStringLiteral("Complete %1"));
    EXPECT_FLOAT_EQ(voltage.GetRealValue(), 1.5f);
    EXPECT_EQ(Device->Log, (QStringList{"SiteIdentity", "LogOn", "Denied", "SiteIdentity", "LogOn",
                                        QStringLiteral("Read %1").arg(kFloatVoltageId)}));

    Log.clear();
    Device->Log.clear();
    Device->DenyAccess(100);
    const auto always = Data(true);
    ExpectOnly(always, QStringLiteral("Error %1 501: "));
    EXPECT_TRUE(Log[0].contains(ELiskoException::TextOf(ELiskoException::kAccessDenied))) << Log[0].toStdString();
    EXPECT_EQ(Device->Log.count(QStringLiteral("Denied")), 2);
    EXPECT_EQ(Device->Log.count(QStringLiteral("LogOn")), 1);
}

// What a misbehaving device or line gives the caller: a coded error, never a success; the line
// serves the next request.
TEST_F(LiskoEndToEnd, FaultsOfTheDeviceOrLineGiveCodedErrors)
{
    struct TCase {
        const char* Name;
        std::function<void(TDeviceSimulator&)> Script;
        bool FireTimeouts;
        int Code;
    };
    const TCase cases[] = {
        {"reply garbled", [](TDeviceSimulator& d) { d.GarbleReplies(1); }, false, ELiskoException::kChecksum},
        {"busy for good", [](TDeviceSimulator& d) { d.AnswerBusy(100); }, false, ELiskoException::kBusy},
        {"no reply to the request or its repeat",
         [](TDeviceSimulator& d) {
             d.WithholdNextReply();
             d.WithholdNextReply();
         },
         true, kNoResponse},
    };
    UseTcp();
    TMibObject& voltage = Object("cb-Float-Voltage");
    Device->SetData(kFloatVoltageId, QByteArray::fromHex("C03A98"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Log.clear();
        voltage.SetRealValue(0.0f);
        c.Script(*Device);
        const auto id = Data(true);
        ASSERT_TRUE(WaitForEnd(id, c.FireTimeouts)) << Log.join(" | ").toStdString();
        ASSERT_EQ(Log.size(), 1) << Log.join(" | ").toStdString();
        EXPECT_TRUE(Log[0].startsWith(QStringLiteral("Error %1 %2: ").arg(id).arg(c.Code))) << Log[0].toStdString();
        EXPECT_FLOAT_EQ(voltage.GetRealValue(), 0.0f) << "nothing from a failed reply";
        Device->AnswerBusy(0);
        Log.clear();
        const auto again = Data(true);
        ExpectOnly(again, QStringLiteral("Complete %1"));
        EXPECT_FLOAT_EQ(voltage.GetRealValue(), 1.5f);
    }
}

TEST_F(LiskoEndToEnd, AnOptionalItemReadsEnabledWhenFittedAndDisabledWhenNot)
{
    UseTcp();
    TMibObject& test = Object("cbt-Battery-Test");
    TMibObject& interval = Object("cbt-Battery-Test-Interval");
    Device->SetData(kBatteryTestId, QByteArray::fromHex("01001E"));
    const auto fitted = Data(true);
    ExpectOnly(fitted, QStringLiteral("Complete %1"));
    EXPECT_EQ(test.GetValueAsString(), "Enabled");
    EXPECT_EQ(interval.GetIntegerValue(), 30);

    Device->RemoveOption(kBatteryTestId);
    Log.clear();
    const auto removed = Data(true);
    ExpectOnly(removed, QStringLiteral("Complete %1"));
    EXPECT_EQ(test.GetValueAsString(), "Disabled");
}

// The float voltage's setting and its reading under one name and two prefixes: two values the
// device keeps apart.
TEST_F(LiskoEndToEnd, ASettingAndAReadingOfOneNameAreTwoValuesOfTheDevice)
{
    UseTcp();
    Device->SetData(kFloatVoltageId, QByteArray::fromHex("C03A98"));
    Device->SetData(kFloatReadingsId, QByteArray::fromHex("C0157C") + QByteArray::fromHex("C03A98"));
    TMibObject& configured = Object("cb-Float-Voltage");
    TMibObject& reading = Object("rana-Float-Voltage");
    EXPECT_NE(configured.GetInstanceName(), reading.GetInstanceName());
    const auto read = Data(true);
    ExpectOnly(read, QStringLiteral("Complete %1"));
    EXPECT_FLOAT_EQ(configured.GetRealValue(), 1.5f);
    EXPECT_FLOAT_EQ(reading.GetRealValue(), 0.55f);
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Read %1").arg(kFloatVoltageId))) << Device->Log.join(" | ").toStdString();
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Read %1").arg(kFloatReadingsId))) << Device->Log.join(" | ").toStdString();
}

}  // namespace
}  // namespace ovd::test
