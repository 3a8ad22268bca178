// The real comm manager, port, Tarsel link and application layers and the Fyrna transaction
// against the device simulator, over loopback TCP and over a pseudo-terminal. Timers are real
// Qt timers, but the test fires the long ones (reply time-outs, database polls) itself, so no wait
// depends on the clock; every wait is bounded.

#include "SimulatorEndToEnd.h"

#include "comms/CommServer.h"
#include "comms/transactions/FyrnaTransaction.h"
#include "comms/transactions/HestaTransaction.h"
#include "comms/transactions/StateTransaction.h"
#include "mib/MibObject.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kSiteDataId = 16395;
// The battery cells of the object-stream test interface Morra 5, by string and bloc.
constexpr int kCellVoltageId = 16405;
constexpr int kCellLimitId = 16406;
constexpr int kPollDelayMs = 1234;
constexpr int kTarselReplyTimeoutMs = TTarselLinkSettings::kDefaultResponseTimeoutMs;

class CommsEndToEnd : public TSimulatorEndToEnd {
protected:
    CommsEndToEnd() : TSimulatorEndToEnd(11, kTarselReplyTimeoutMs) {}

    void SetUp() override
    {
        TSimulatorEndToEnd::SetUp();
        WriteConfig("[Comms]\nFyrna Database State Poll Delay(msec)=1234\n");
        Spec = &Catalogue.LoadFile(QStringLiteral("Fyrna-CONFIG-MIB-60"));
        MakeStack();
        Site = Spec->CreateMibObject(QStringLiteral("cid-System-Site-Name"));
        Objects.Add(Site.get());
    }

    // A device and a comm manager that know nothing of any earlier line.
    void MakeStack()
    {
        Manager.reset();
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Device = std::make_unique<TDeviceSimulator>(*Spec);
        Manager = std::make_unique<TCommManager>(Timers.Factory());
        Manager->RegisterTransaction<TFyrnaTransaction>(TMonitorType::Fyrna, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), Timers.Factory());
        });
    }

    void TearDown() override
    {
        ReleaseStack();
        FreeMibSpecCatalogue();
        TempConfigDir::TearDown();
    }

    void UseTcp() { TSimulatorEndToEnd::UseTcp(QStringLiteral("TCP-E2E")); }
    void UseTerminal() { TSimulatorEndToEnd::UseTerminal(QStringLiteral("PTY-E2E")); }

    std::uint32_t Data(bool isGet, TTransactionMode mode)
    {
        return Queue(std::make_unique<TOneOffDataRequest>(std::uint8_t{1}, Settings, isGet, mode, Objects));
    }

    // Database polls are fired as soon as they are due.
    void FireDueTimers() override { Timers.FireOne(kPollDelayMs); }

    QString SiteNameOnDevice() const { return FyrnaSiteName(*Device); }
    void PutSiteNameOnDevice(const QByteArray& name) { SetFyrnaSiteName(*Device, name); }

    std::unique_ptr<TMibObject> Site;
};

TEST_F(CommsEndToEnd, OverTcpAReadFillsTheObjectsAndALockedWriteReachesTheDevice)
{
    UseTcp();
    PutSiteNameOnDevice("Kestrel Hill");
    const auto read = Data(true, txmNone);
    ASSERT_TRUE(WaitForEnd(read)) << Log.join(" | ").toStdString();
    EXPECT_EQ(Log, QStringList{QStringLiteral("Complete %1").arg(read)});
    EXPECT_EQ(Site->GetStringValue(), "Kestrel Hill");
    EXPECT_EQ(Device->Log, (QStringList{"Connect", "Read 16395"}));

    // The device refuses configuration written outside a lock.
    Site->SetStringValue(QStringLiteral("North Ridge"));
    Device->Log.clear();
    const auto unlocked = Data(false, txmNone);
    ASSERT_TRUE(WaitForEnd(unlocked)) << Log.join(" | ").toStdString();
    EXPECT_TRUE(Log.last().startsWith(QStringLiteral("Error %1 301: ").arg(unlocked))) << Log.last().toStdString();
    EXPECT_EQ(Device->Log, (QStringList{"Read 16395", "Write 16395", "Refused 16395"}));
    EXPECT_EQ(SiteNameOnDevice(), "Kestrel Hill");

    Device->Log.clear();
    const auto write = Data(false, txmLock);
    ASSERT_TRUE(WaitForEnd(write)) << Log.join(" | ").toStdString();
    EXPECT_EQ(Log.last(), QStringLiteral("Complete %1").arg(write));
    EXPECT_EQ(SiteNameOnDevice(), "North Ridge");
    EXPECT_EQ(Device->Database(), TDeviceSimulator::dbClosed);
    // Everything the device was asked, in order: the write falls between opening and updating.
    EXPECT_EQ(Device->Log, (QStringList{"Write 16385", "Open", "Read 16384", "Read 16395", "Write 16395", "Read 16386",
                                        "Write 16385", "Update", "Read 16384", "Write 16385", "Close"}))
        << Device->Log.join(" | ").toStdString();
}

// A device coding its status as the Hesta and Kemba do, written through their transaction: unlocked
// 411 before the lock, 412 once locked, 413 while the update runs, then 411 again; a database held
// elsewhere reads 410 and is never locked.
TEST_F(CommsEndToEnd, AHestaCodedDeviceIsLockedWrittenAndUpdatedByTheHestaTransaction)
{
    Settings.Model = TMonitorType::Kemba;
    Manager->RegisterTransaction<THestaTransaction>(TMonitorType::Kemba, [this](TProtocol& app, TConnection& link) {
        return std::make_unique<THestaTransaction>(app, link, GetMibSpecCatalogue(), Timers.Factory());
    });
    Device->SetStatusCoding(TDeviceSimulator::TStatusCoding::Hesta);
    UseTcp();
    PutSiteNameOnDevice("Kestrel Hill");
    Site->SetStringValue(QStringLiteral("North Ridge"));
    const auto write = Data(false, txmLock);
    ASSERT_TRUE(WaitForEnd(write)) << Log.join(" | ").toStdString() << Device->Log.join(" | ").toStdString();
    EXPECT_EQ(Log, QStringList{QStringLiteral("Complete %1").arg(write)});
    EXPECT_EQ(SiteNameOnDevice(), "North Ridge");
    EXPECT_EQ(Device->Database(), TDeviceSimulator::dbClosed);
    EXPECT_EQ(Device->Log, (QStringList{"Connect", "Read 16384", "Write 16385", "Open", "Read 16384", "Read 16395",
                                        "Write 16395", "Write 16385", "Update", "Read 16384", "Read 16384"}))
        << Device->Log.join(" | ").toStdString();

    Device->HoldDatabaseElsewhere(true);
    Device->Log.clear();
    Log.clear();
    Site->SetStringValue(QStringLiteral("Cold Spring"));
    const auto held = Data(false, txmLock);
    ASSERT_TRUE(WaitForEnd(held)) << Log.join(" | ").toStdString();
    ASSERT_EQ(Log.size(), 1);
    EXPECT_TRUE(Log[0].startsWith(QStringLiteral("Error %1 126: ").arg(held))) << Log[0].toStdString();
    EXPECT_EQ(Device->Log, QStringList{"Read 16384"});
    EXPECT_EQ(SiteNameOnDevice(), "North Ridge");
}

TEST_F(CommsEndToEnd, OverAPseudoTerminalATransactionSessionReadsWritesAndUpdates)
{
    UseTerminal();
    PutSiteNameOnDevice("Kestrel Hill");
    const auto start = Queue(std::make_unique<TSessionCommandRequest>(std::uint8_t{1}, Settings, claStartLocked));
    ASSERT_TRUE(WaitForEnd(start)) << Log.join(" | ").toStdString();
    EXPECT_EQ(Device->Database(), TDeviceSimulator::dbOpen);

    const auto read = Queue(std::make_unique<TSessionDataRequest>(std::uint8_t{1}, Settings, true, txmNone, Objects, start));
    ASSERT_TRUE(WaitForEnd(read));
    EXPECT_EQ(Site->GetStringValue(), "Kestrel Hill");

    // The write hears of its progress while it runs, and nothing once it has ended: the update
    // below reuses the layer that reported it.
    Site->SetStringValue(QStringLiteral("Cold Spring"));
    auto writeRequest = std::make_unique<TSessionDataRequest>(std::uint8_t{1}, Settings, false, txmNone, Objects, start);
    int progress = 0;
    writeRequest->OnProgress = [&progress](int, int, TRequestState) { ++progress; };
    const auto write = Queue(std::move(writeRequest));
    ASSERT_TRUE(WaitForEnd(write));
    const int progressWhileWriting = progress;
    EXPECT_GT(progressWhileWriting, 0);
    EXPECT_EQ(SiteNameOnDevice(), "Kestrel Hill") << "not committed before the update";

    auto end = std::make_unique<TSessionCommandRequest>(std::uint8_t{1}, Settings, claEndWithUpdate);
    end->SessionHandle = start;
    const auto endId = Queue(std::move(end));
    ASSERT_TRUE(WaitForEnd(endId)) << Log.join(" | ").toStdString();
    EXPECT_EQ(Log, (QStringList{QStringLiteral("Complete %1").arg(start), QStringLiteral("Complete %1").arg(read),
                                QStringLiteral("Complete %1").arg(write), QStringLiteral("Complete %1").arg(endId)}));
    EXPECT_EQ(SiteNameOnDevice(), "Cold Spring");
    EXPECT_EQ(progress, progressWhileWriting);
}

// A reply whose frame is sound but whose data has the wrong length: the application layer's coded
// error reaches the caller of a plain read with the protocol-error words once.
TEST_F(CommsEndToEnd, AMisshapenReplyIsOneProtocolError)
{
    UseTcp();
    const QByteArray sound = Device->Data(kSiteDataId);
    Device->SetData(kSiteDataId, sound.left(3));
    const auto id = Data(true, txmNone);
    ASSERT_TRUE(WaitForEnd(id)) << Log.join(" | ").toStdString();
    ASSERT_EQ(Log.size(), 1) << Log.join(" | ").toStdString();
    const QString expected = QStringLiteral("Error %1 101: Protocol Error: 101 %2").arg(id).arg(CommCodeText(101));
    EXPECT_TRUE(Log[0].startsWith(expected)) << Log[0].toStdString();
    EXPECT_EQ(Log[0].count(QStringLiteral("Protocol Error")), 1) << Log[0].toStdString();
}

// What a misbehaving device or line gives the caller: a coded error, never a success.
TEST_F(CommsEndToEnd, FaultsOfTheDeviceOrLineGiveCodedErrors)
{
    struct TCase {
        const char* Name;
        std::function<void(TDeviceSimulator&)> Script;
        bool FireTimeouts;
        QString Expected;
        // What the device saw of the failed request.
        QStringList Seen;
    };
    const QString read = QStringLiteral("Read %1").arg(kSiteDataId);
    const TCase cases[] = {
        {"line dropped", [](TDeviceSimulator& d) { d.DropNextRequest(); }, false,
         QStringLiteral("119: %1").arg(CommCodeText(119)), {"Connect", "Drop"}},
        {"reply garbled on every try", [](TDeviceSimulator& d) { d.GarbleReplies(2); }, false,
         QStringLiteral("205: Protocol Error: Link Error: 205 "), {"Connect", read, "Garbled", read, "Garbled"}},
        {"no reply", [](TDeviceSimulator& d) { d.WithholdNextReply(); d.WithholdNextReply(); }, true,
         QStringLiteral("118: %1").arg(CommCodeText(118)), {"Connect", "Withheld", "Withheld"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row on its own line, so that nothing of one row's fault reaches the next.
        MakeStack();
        UseTcp();
        Log.clear();
        c.Script(*Device);
        const auto id = Data(true, txmNone);
        ASSERT_TRUE(WaitForEnd(id, c.FireTimeouts)) << Log.join(" | ").toStdString();
        ASSERT_EQ(Log.size(), 1) << Log.join(" | ").toStdString();
        EXPECT_TRUE(Log[0].startsWith(QStringLiteral("Error %1 %2").arg(id).arg(c.Expected))) << Log[0].toStdString();
        EXPECT_TRUE(Device->ScriptConsumed());
        EXPECT_EQ(Device->Unanswered, 0);
        EXPECT_EQ(Device->Log.mid(0, c.Seen.size()), c.Seen) << Device->Log.join(" | ").toStdString();
        // The line recovers for the next request.
        Log.clear();
        Device->Log.clear();
        const auto again = Data(true, txmNone);
        ASSERT_TRUE(WaitForEnd(again)) << Log.join(" | ").toStdString();
        EXPECT_EQ(Log, QStringList{QStringLiteral("Complete %1").arg(again)});
        EXPECT_TRUE(Device->Log.endsWith(read)) << Device->Log.join(" | ").toStdString();
        EXPECT_EQ(Device->Log.count(read), 1) << Device->Log.join(" | ").toStdString();
    }
}

TEST_F(CommsEndToEnd, ABusyDeviceIsAskedAgainUntilItAnswers)
{
    UseTcp();
    PutSiteNameOnDevice("Kestrel Hill");
    Device->AnswerBusy(2);
    const auto id = Data(true, txmNone);
    ASSERT_TRUE(WaitForEnd(id)) << Log.join(" | ").toStdString();
    EXPECT_EQ(Log, QStringList{QStringLiteral("Complete %1").arg(id)});
    EXPECT_EQ(Device->Log.count("Busy"), 2);
    EXPECT_EQ(Site->GetStringValue(), "Kestrel Hill");
}

// Both indexes of a cell go on the wire, in index-column order, and name the device's cell.
TEST_F(CommsEndToEnd, ACellOfATwoIndexTableIsReadAndWrittenByBothIndexes)
{
    Objects.Clear();
    Spec = &Catalogue.LoadFile(BuiltFixturesPath("interfaces/Morra-MIB-5.bin"));
    MakeStack();
    UseTcp();
    Device->SetCell(kCellVoltageId, {2, 7}, QByteArray::fromHex("0839"));
    Device->SetCell(kCellVoltageId, {7, 2}, QByteArray::fromHex("07c6"));
    const std::unique_ptr<TMibObject> voltage = Spec->CreateTableCell(QStringLiteral("rcell-Voltage"), {2, 7});
    const std::unique_ptr<TMibObject> swapped = Spec->CreateTableCell(QStringLiteral("rcell-Voltage"), {7, 2});
    Objects.Add(voltage.get());
    Objects.Add(swapped.get());
    const auto read = Data(true, txmNone);
    ASSERT_TRUE(WaitForEnd(read)) << Log.join(" | ").toStdString();
    EXPECT_EQ(Log, QStringList{QStringLiteral("Complete %1").arg(read)});
    EXPECT_EQ(voltage->GetIntegerValue(), 2105);
    EXPECT_EQ(swapped->GetIntegerValue(), 1990);

    const std::unique_ptr<TMibObject> limit = Spec->CreateTableCell(QStringLiteral("ccell-Alarm-Limit"), {4, 24});
    limit->SetIntegerValue(1800);
    Objects.Clear();
    Objects.Add(limit.get());
    const auto write = Data(false, txmLock);
    ASSERT_TRUE(WaitForEnd(write)) << Log.join(" | ").toStdString();
    EXPECT_EQ(Log.last(), QStringLiteral("Complete %1").arg(write));
    EXPECT_EQ(Device->Cell(kCellLimitId, {4, 24}).toHex(), "0708");
    EXPECT_EQ(Device->Cell(kCellLimitId, {24, 4}).toHex(), "0000");
    Objects.Clear();
}

}  // namespace
}  // namespace ovd::test
