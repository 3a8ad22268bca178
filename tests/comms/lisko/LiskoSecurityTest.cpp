#include "comms/FakeDevice.h"
#include "comms/lisko/LiskoTestLines.h"

#include "comms/lisko/LiskoLine.h"
#include "comms/lisko/LiskoLinkLayer.h"
#include "comms/lisko/LiskoSecurity.h"

#include <gtest/gtest.h>

#include <memory>

namespace ovd {
namespace {

using test::Hex;
using test::LiskoOk;
using test::LiskoReply;
using test::SiteIdentity;
using test::TFakeDevice;
using test::TFakeTimer;

constexpr std::uint16_t kSecuredCustomerCode = 27953;
// The lines of the device at address 9, written out by hand; the key is that of site id 0x1234.
const QByteArray kSecuredSiteIdentityLine = "*0980000077\r";
const QByteArray kSecuredLogOnLine = "*098010041F009F4F56\r";
const QByteArray kSecuredLogOffLine = "*09809000E7\r";

TEST(LiskoSecurity, KeyFollowsFromSiteIdAndCustomerCodeAlone)
{
    EXPECT_EQ(LiskoLogOnKey(0x1234, kSecuredCustomerCode), 0x1F009F4Fu);
    // The sum wraps at 16 bits.
    EXPECT_EQ(LiskoLogOnKey(0xFFFF, 1), LiskoLogOnKey(0, 0));
    EXPECT_EQ(LiskoLogOnKey(0, 0), 0x6C4F0001u);
}

// The log-on object over a link over a fake device, with the link's events forwarded the way the
// connection does.
class LiskoSecurityTest : public ::testing::Test {
protected:
    LiskoSecurityTest() : Device(&Timer), Link(Device)
    {
        Device.Opened = true;
        Security = std::make_unique<TLiskoSecurity>(Link, kSecuredCustomerCode);
        Link.OnData = [this](const TByteString& p) { Security->DataReceived(p); };
        Link.OnError = [this](int code, const QString& text) { Security->Error(code, text); };
        Link.OnTimeout = [this] { Security->Timeout(); };
        Security->OnLoggedOn = [this] { Events << QStringLiteral("LoggedOn"); };
        Security->OnLoggedOff = [this] { Events << QStringLiteral("LoggedOff"); };
        Security->OnError = [this](int code, const QString& text) {
            Events << QStringLiteral("Error %1").arg(code);
            ErrorText = text;
        };
    }

    void LogOn()
    {
        Security->LogOn(9);
        Device.Inject(LiskoOk(SiteIdentity(0x1234)));
        Device.Inject(LiskoOk());
        Events.clear();
        Device.Sent.clear();
    }

    TFakeTimer* Timer = nullptr;
    TFakeDevice Device;
    TLiskoLinkLayer Link;
    std::unique_ptr<TLiskoSecurity> Security;
    QStringList Events;
    QString ErrorText;
};

TEST_F(LiskoSecurityTest, LogsOnWithTheDerivedKeyAndLogsOff)
{
    EXPECT_FALSE(Security->MayBeLoggedOn());
    Security->LogOn(9);
    EXPECT_EQ(Device.LastSent(), kSecuredSiteIdentityLine);
    Device.Inject(LiskoOk(SiteIdentity(0x1234)));
    EXPECT_EQ(Device.LastSent(), kSecuredLogOnLine);
    EXPECT_FALSE(Device.SendSlowly());
    Device.Inject(LiskoOk());
    EXPECT_EQ(Events, QStringList{QStringLiteral("LoggedOn")});
    EXPECT_TRUE(Security->MayBeLoggedOn());

    Security->LogOff();
    EXPECT_EQ(Device.LastSent(), kSecuredLogOffLine);
    // The log-off reply is not examined: even an error ends in logged off.
    Device.Inject(LiskoReply(0xFF));
    EXPECT_EQ(Events.back(), QStringLiteral("LoggedOff"));
    EXPECT_FALSE(Security->MayBeLoggedOn());
}

TEST_F(LiskoSecurityTest, FailedLogOnsReportOnceAndEndLoggedOff)
{
    const struct {
        const char* Why;
        QByteArray SiteReply;
        QByteArray LogOnReply;
        QString Error;
        QString Text;
        int Sent;
    } cases[] = {
        {"short identity", LiskoOk(SiteIdentity(1, 27)), {}, QStringLiteral("Error 101"),
         QStringLiteral("Incorrect Application Data Format."), 1},
        {"long identity", LiskoOk(SiteIdentity(1, 29)), {}, QStringLiteral("Error 101"),
         QStringLiteral("Incorrect Application Data Format."), 1},
        {"refused identity", LiskoReply(0xFE), {}, QStringLiteral("Error 512"),
         QStringLiteral("Invalid Command Error - The Command was not Recognised."), 1},
        {"log-on with data", LiskoOk(SiteIdentity(1)), LiskoOk(Hex("00")), QStringLiteral("Error 519"),
         QStringLiteral("Unexpected Application Data Received from Slave."), 2},
        // The key refused: made from another customer code than the device's.
        {"log-on denied", LiskoOk(SiteIdentity(1)), LiskoReply(0xFA), QStringLiteral("Error 501"),
         QStringLiteral("Access Denied Error- User has insufficient security level to perform the requested function. "
                        "The device refused the log-on key made from the customer code: the Customer Code of the "
                        "[Comms] settings must be the device's."),
         2},
    };
    for (const auto& c : cases) {
        Events.clear();
        Device.Sent.clear();
        Security->LogOn(9);
        Device.Inject(c.SiteReply);
        if (!c.LogOnReply.isEmpty())
            Device.Inject(c.LogOnReply);
        EXPECT_EQ(Events, QStringList{c.Error}) << c.Why;
        EXPECT_EQ(ErrorText, c.Text) << c.Why;
        EXPECT_EQ(static_cast<int>(Device.Sent.size()), c.Sent) << c.Why;
        EXPECT_FALSE(Security->MayBeLoggedOn()) << c.Why;
    }

    // No reply at all: 515 once the link's retry is spent.
    Events.clear();
    Security->LogOn(9);
    Timer->Fire();
    Timer->Fire();
    EXPECT_EQ(Events, QStringList{QStringLiteral("Error 515")});
}

TEST_F(LiskoSecurityTest, LogOffDuringTheExchangeWaitsForThePendingReply)
{
    // While the site identity is awaited: nothing is sent, the reply ends it.
    Security->LogOn(9);
    Security->LogOff();
    Device.Inject(LiskoOk(SiteIdentity(1)));
    EXPECT_EQ(Device.Sent.size(), 1u);
    EXPECT_EQ(Events, QStringList{QStringLiteral("LoggedOff")});

    // ... or its time-out.
    Events.clear();
    Security->LogOn(9);
    Security->LogOff();
    Timer->Fire();
    Timer->Fire();
    EXPECT_EQ(Events, QStringList{QStringLiteral("LoggedOff")});

    // While the key's answer is awaited: an accepted key is logged off again at once.
    Events.clear();
    Device.Sent.clear();
    Security->LogOn(9);
    Device.Inject(LiskoOk(SiteIdentity(1)));
    Security->LogOff();
    Device.Inject(LiskoOk());
    EXPECT_EQ(Device.LastSent(), kSecuredLogOffLine);
    Device.Inject(LiskoOk());
    EXPECT_EQ(Events, QStringList{QStringLiteral("LoggedOff")});

    // A log-on asked again before the cancelled one settles picks up the pending reply.
    Events.clear();
    Security->LogOn(9);
    Security->LogOff();
    Security->LogOn(9);
    Device.Inject(LiskoOk(SiteIdentity(1)));
    Device.Inject(LiskoOk());
    EXPECT_EQ(Events, QStringList{QStringLiteral("LoggedOn")});
}

TEST_F(LiskoSecurityTest, DestroyingWritesTheLogOffOnlyWhenLoggedOn)
{
    Security.reset();
    EXPECT_TRUE(Device.Sent.empty());

    Security = std::make_unique<TLiskoSecurity>(Link, kSecuredCustomerCode);
    Security->LogOn(9);
    Device.Inject(LiskoOk(SiteIdentity(1)));
    Device.Inject(LiskoOk());
    Device.Sent.clear();
    Security.reset();
    ASSERT_EQ(Device.Sent.size(), 1u);
    EXPECT_EQ(Device.LastSent(), kSecuredLogOffLine);
    EXPECT_EQ(Device.SendingState(), TDevice::TSendingState::Idle);

    // Reset forgets the log-on: nothing to log off.
    Security = std::make_unique<TLiskoSecurity>(Link, kSecuredCustomerCode);
    LogOn();
    Security->Reset();
    Security.reset();
    EXPECT_TRUE(Device.Sent.empty());
}

}  // namespace
}  // namespace ovd
