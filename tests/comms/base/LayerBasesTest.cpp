/*
 * Exercises what the connection, protocol and transaction bases do by themselves, through minimal
 * subclasses that log the virtual calls reaching them. The protocol is built on the connection and
 * the transaction on both, so the test creates them in that order. A second test hands an open
 * device from one link layer to the next and counts how often the factory runs.
 */
#include "comms/FakeDevice.h"

#include "comms/base/Protocol.h"
#include "comms/tarsel/TarselLinkLayer.h"
#include "comms/base/Transaction.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

// The least of each layer, recording which base operations run.
class TBareConnection : public TConnection {
public:
    using TConnection::TConnection;
    bool IsConnected() const override { return Connected; }
    void Disconnect() override { Calls << QStringLiteral("Disconnect"); }
    void Cancel() override {}

    bool Connected = false;
    QStringList Calls;
};

class TBareProtocol : public TProtocol {
public:
    using TProtocol::TProtocol;
    void Get(const QString&, TMibObjectList&) override {}
    void Set(const QString&, TMibObjectList&) override {}
    void Cancel() override { Calls << QStringLiteral("Cancel"); }

    QStringList Calls;
};

class TBareTransaction : public TTransaction {
public:
    using TTransaction::TTransaction;
    bool CanGet() const override { return true; }
    bool CanSet() const override { return false; }
    void Begin(const QString& address) override { Calls << QStringLiteral("Begin ") + address; }
    void EndWithUpdate() override {}
    void End() override {}
    void Abort() override {}

    QStringList Calls;
};

TEST(LayerBases, DefaultOperations)
{
    TBareConnection link(QStringLiteral("COM3"));
    QStringList events;
    link.OnClosed = [&] { events << QStringLiteral("Closed"); };
    // Not connected: the close is reported through OnClosed without a call to Disconnect. Once
    // Connected is set, the same call goes to Disconnect, which is why the log holds just one
    // entry.
    link.HardDisconnect();
    EXPECT_EQ(events, QStringList{"Closed"});
    link.Connected = true;
    link.HardDisconnect();
    EXPECT_EQ(link.Calls, QStringList{"Disconnect"});
    TConnectionSettings settings;
    settings.RpsId = 12;
    link.Open(settings);
    EXPECT_EQ(link.RpsId(), 12);
    EXPECT_EQ(link.PortKey(), "COM3");
    EXPECT_FALSE(link.AutoDisconnects());
    EXPECT_EQ(link.GetDevice(), nullptr);

    TBareProtocol app(link);
    // The base Reset comes down to a single Cancel.
    app.Reset();
    EXPECT_EQ(app.Calls, QStringList{"Cancel"});
    EXPECT_FALSE(app.WasWritten());

    TBareTransaction transaction(app, link);
    // The base version ends in a plain Begin with the same address, here "5".
    transaction.BeginWithReset(QStringLiteral("5"));
    EXPECT_EQ(transaction.Calls, QStringList{"Begin 5"});
    QString state;
    transaction.GetStateText(state);
    EXPECT_EQ(state, "unknown");
}

TEST(LayerBases, CarriedOverDeviceIsNotOpenedTwice)
{
    int created = 0;
    std::shared_ptr<TDevice> shared;
    // Counts the devices made and keeps a share in the last one, so that device outlives the link
    // that opened it.
    const auto factory = [&](const TConnectionSettings&) -> std::shared_ptr<TDevice> {
        ++created;
        shared = std::make_shared<test::TFakeDevice>();
        return shared;
    };
    TConnectionSettings settings;
    settings.Address = QStringLiteral("1");
    auto oldLink = std::make_unique<TTarselLinkLayer>(QStringLiteral("COM1"), TTarselLinkSettings{}, factory);
    oldLink->Open(settings);
    ASSERT_EQ(created, 1);
    TDevice* device = oldLink->GetDevice();
    ASSERT_EQ(device, shared.get());

    TTarselLinkLayer newLink(QStringLiteral("COM1"), TTarselLinkSettings{}, factory);
    // The device is handed over before the old link goes and before the new one opens. Open must
    // then use it and not call the factory, so the count stays at 1.
    newLink.SetDevice(shared);
    oldLink.reset();
    newLink.Open(settings);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(newLink.GetDevice(), device);
}

}  // namespace
}  // namespace ovd
