/*
 * Follows a trap from the UDP port to the data poll of the device that sent it. The shared
 * receiver runs a thread that binds the port, reads datagrams and hands traps over to the main
 * thread, where HandleDeviceTrap finds the device, sets its acknowledgement and polls it. The
 * first tests call HandleDeviceTrap directly, later ones send real traps, and the rest cover the
 * receiver's life: starting, freeing, replacement, a held port and finalisation. A hand-over needs
 * the main thread's events, so how a test waits decides whether it can complete.
 */
#include "TrapTestSupport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The Fyrna object is expected at instance .0 with value 1, the cell object at the receiver index
// the trap carried.
const QString kFyrnaAck = QStringLiteral("rst-Trap-Acknowledged");
const QString kCellAck = QStringLiteral("r-Acknowledge-Alarm-Summary-Trap");

class TrapReceiverTest : public TrapFixture {
protected:
    // The shared receiver, started and listening on a free port.
    TTrapReceiver& StartReceiver()
    {
        TTrapReceiver& receiver = GetTrapReceiver();
        // Connected before the thread starts, so that no datagram goes uncounted. The queued
        // connection runs the increment in the thread of FContext, the test's own, so a plain int
        // is enough, but it advances only while events are run.
        QObject::connect(&receiver, &TTrapReceiver::DatagramRead, &FContext, [this] { ++DatagramsRead; },
                         Qt::QueuedConnection);
        receiver.Resume();
        // BoundPort stays 0 until the thread has bound its socket. This is an EXPECT because a
        // gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(WaitUntil([&] { return receiver.BoundPort() != 0; }));
        return receiver;
    }
    // Each device's data polls, in id order.
    QStringList Polls() const
    {
        // An entry joins the device id and its log text: "data" logged by device 101 becomes "101
        // data".
        QStringList polls;
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            for (const QString& entry : AsTest(*GetRpsList().GetRps(i)).ManagerLog)
                polls << QStringLiteral("%1 %2").arg(GetRpsList().GetRps(i)->RpsId).arg(entry);
        return polls;
    }

    int DatagramsRead = 0;

private:
    // Declared after DatagramsRead and so destroyed first, which ends the connection before the
    // counter it writes to is gone.
    QObject FContext;
};

struct THandleCase {
    const char* Name;
    // The model the trap names, which can differ from the device's own: a Hesta trap also finds an
    // Eskel.
    TMonitorType MonitorType;
    QString SerialNumber;
    int ReceiverIndex;
    // Empty: nothing handed over and no poll.
    QString Polled;
    QString Acknowledgement;
    QString InstanceSuffix;
};

TEST_F(TrapReceiverTest, HandlesTrapsOfRegisteredActiveDevices)
{
    AddDevice(101, TMonitorType::Fyrna, "F-1");
    AddDevice(102, TMonitorType::Eskel, "E-2");
    AddDevice(103, TMonitorType::Kemba, "K-3");
    AddDevice(104, TMonitorType::Hesta, "H-4");
    // This device and the two after it each miss one condition for being polled, so the rows with
    // their serial numbers expect nothing to happen.
    TTestRps& enabling = AddDevice(105, TMonitorType::Kemba, "K-5");
    enabling.Enabled = false;
    enabling.Enabling = true;
    AddDevice(106, TMonitorType::Kemba, "K-6").Registered = false;
    AddDevice(107, TMonitorType::Hesta, "H-7").Suspended = true;

    // A serial number alone is not enough: F-1 in a Kemba trap finds no device. Only the Hesta
    // model falls back to Eskel here, so E-2 is found by a Hesta trap and not by a Kemba one.
    const THandleCase cases[] = {
        {"Fyrna, value 1", TMonitorType::Fyrna, "F-1", 0, "101 data", kFyrnaAck, ".0"},
        {"Hesta trap of an Eskel", TMonitorType::Hesta, "E-2", 2, "102 data", kCellAck, ".2"},
        {"Kemba cell at the receiver index", TMonitorType::Kemba, "K-3", 3, "103 data", kCellAck, ".3"},
        {"Hesta itself", TMonitorType::Hesta, "H-4", 1, "104 data", kCellAck, ".1"},
        {"still enabling", TMonitorType::Kemba, "K-5", 1, "", "", ""},
        {"not registered", TMonitorType::Kemba, "K-6", 1, "", "", ""},
        {"suspended", TMonitorType::Hesta, "H-7", 1, "", "", ""},
        {"unknown serial", TMonitorType::Fyrna, "F-9", 0, "", "", ""},
        {"serial of another model", TMonitorType::Kemba, "F-1", 1, "", "", ""},
        {"no fall-back from Kemba", TMonitorType::Kemba, "E-2", 1, "", "", ""},
    };
    for (const THandleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Records pile up from row to row; without clearing, a row that expects no poll would see
        // the polls before it.
        Acknowledgements.clear();
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            AsTest(*GetRpsList().GetRps(i)).ManagerLog.clear();
        // Called directly in the test's thread with no receiver involved, so the outcome can be
        // checked as soon as it returns.
        HandleDeviceTrap(c.MonitorType, c.SerialNumber, c.ReceiverIndex);
        EXPECT_EQ(Polls(), c.Polled.isEmpty() ? QStringList() : QStringList{c.Polled});
        if (c.Acknowledgement.isEmpty()) {
            EXPECT_TRUE(Acknowledgements.empty());
            continue;
        }
        ASSERT_EQ(Acknowledgements.size(), 1u);
        // The part before the blank is the device id: "102 data" gives "102".
        EXPECT_EQ(QString::number(Acknowledgements[0].RpsId), c.Polled.section(' ', 0, 0));
        EXPECT_EQ(Acknowledgements[0].Name, c.Acknowledgement);
        EXPECT_TRUE(Acknowledgements[0].InstanceName.endsWith(c.InstanceSuffix)) << Acknowledgements[0].InstanceName.toStdString();
        if (c.Acknowledgement == kFyrnaAck) {
            EXPECT_EQ(Acknowledgements[0].Value, "1");
        }
    }
}

TEST_F(TrapReceiverTest, ModelsWithoutAcknowledgementArePolledWithNone)
{
    TTestRps& abrin = AddDevice(110, TMonitorType::Abrin, "A-1");
    // An older object is dropped.
    abrin.PollingManager->SetAlarmReportFlagObject(GetMibSpecCatalogue().CreateStatusObject());
    HandleDeviceTrap(TMonitorType::Abrin, "A-1", 0);
    EXPECT_EQ(abrin.ManagerLog, QStringList{"data"});
    // The poll leaves a record even without an acknowledgement; the empty name stands for no
    // object.
    ASSERT_EQ(Acknowledgements.size(), 1u);
    EXPECT_TRUE(Acknowledgements[0].Name.isEmpty());
}

TEST_F(TrapReceiverTest, DeviceWithoutItsInterfaceFileIsNotPolled)
{
    TTestRps& kemba = AddDevice(111, TMonitorType::Kemba, "K-1");
    // No interface file exists for this version, so the acknowledgement object cannot be made. The
    // exception has to come before the poll, which is why both logs must stay empty.
    kemba.Identity->Version = kInterfaceVersion + 1;
    EXPECT_ANY_THROW(HandleDeviceTrap(TMonitorType::Kemba, "K-1", 1));
    EXPECT_TRUE(kemba.ManagerLog.isEmpty());
    EXPECT_TRUE(Acknowledgements.empty());
}

struct TSendCase {
    const char* Name;
    QString Enterprise;
    // Triples of OID, type letter and value, as snmptrap takes them: "s" sends a string, "i" an
    // integer.
    QStringList Bindings;
    QString Polled;
    QString InstanceSuffix;
};

TEST_F(TrapReceiverTest, RealTrapsPollTheirSenders)
{
    AddDevice(101, TMonitorType::Fyrna, "SN123");
    AddDevice(102, TMonitorType::Hesta, "H-77");
    AddDevice(103, TMonitorType::Kemba, "K-3");
    const TSendCase cases[] = {
        {"Fyrna, padded serial and description", kOurs,
         {kSerialFyrna, "s", "  SN123 ", kDescription, "s", "Mains fail"}, "101 data", ".0"},
        {"Hesta, index before serial", kOurs + ".12", {kIndexHesta + "2", "i", "2", kSerialHesta, "s", "H-77"},
         "102 data", ".2"},
        {"Kemba with its index", kOurs + ".13", {kSerialKemba, "s", "K-3", kIndexKemba + "3", "i", "3"}, "103 data",
         ".3"},
        {"foreign enterprise", "1.3.6.1.4.1.324730", {kSerialFyrna, "s", "SN123"}, "", ""},
        {"missing serial", kOurs, {kDescription, "s", "Mains fail", kIndexKemba + "3", "i", "3"}, "", ""},
        {"index that is no integer", kOurs, {kSerialKemba, "s", "K-3", kIndexKemba + "3", "s", "x"}, "", ""},
    };
    const quint16 port = StartReceiver().BoundPort();
    // Runs on over the rows, as DatagramsRead is not reset either: after the third trap both are
    // 3. Waiting for this count rather than for a poll gives the rows that expect no poll a
    // definite moment to check.
    int sent = 0;
    for (const TSendCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Acknowledgements.clear();
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            AsTest(*GetRpsList().GetRps(i)).ManagerLog.clear();
        SendTrap(port, c.Enterprise, c.Bindings);
        ++sent;
        // The datagram is counted after its hand-over has returned.
        ASSERT_TRUE(WaitUntil([&] { return DatagramsRead == sent; }));
        EXPECT_EQ(Polls(), c.Polled.isEmpty() ? QStringList() : QStringList{c.Polled});
        // Has to be an ASSERT, since the first element is read below.
        ASSERT_EQ(Acknowledgements.size(), c.Polled.isEmpty() ? 0u : 1u);
        if (!c.Polled.isEmpty()) {
            EXPECT_TRUE(Acknowledgements[0].InstanceName.endsWith(c.InstanceSuffix));
        }
    }
}

TEST_F(TrapReceiverTest, StartsSuspendedAndRunsOnlyWhenConfigured)
{
    TTrapReceiver& receiver = GetTrapReceiver();
    EXPECT_EQ(&GetTrapReceiver(), &receiver);
    EXPECT_FALSE(receiver.isRunning());
    // Trap-directed polling is not switched on yet, so this call must leave the receiver
    // suspended.
    StartTrapDirectedPolling();
    EXPECT_FALSE(receiver.isRunning());
    // A receiver never started is freed at once.
    FreeTrapReceiver();

    // The reference taken above is dead from here on, because its receiver has been freed. With
    // the setting on, the next start has to bring up another one.
    GetAppConfig().SetTrapDirectedPolling(true);
    StartTrapDirectedPolling();
    TTrapReceiver& started = GetTrapReceiver();
    EXPECT_TRUE(started.isRunning());
    EXPECT_TRUE(WaitUntil([&] { return started.BoundPort() != 0; }));
}

// An end that waits out the receive it is in takes up to a whole receive timeout, and the timer
// starts after that receive began: a bound of the timeout itself lets such an end pass.
constexpr int kPromptEndMs = TTrapReceiver::kReceiveTimeoutMs / 2;

TEST_F(TrapReceiverTest, FreedReceiverEndsAtOnceAndFreesItself)
{
    // The pointer turns null when the thread object is destroyed, which is how the test sees that
    // the receiver deleted itself.
    QPointer<TTrapReceiver> receiver = &StartReceiver();
    QElapsedTimer timer;
    timer.start();
    FreeTrapReceiver();
    // The limit is longer than one receive timeout, so a receiver that ends late still gets past
    // this wait and fails on the measured time below.
    ASSERT_TRUE(WaitUntil([&] { return receiver.isNull(); }, 2 * TTrapReceiver::kReceiveTimeoutMs));
    EXPECT_LT(timer.elapsed(), kPromptEndMs);
}

TEST_F(TrapReceiverTest, EndingReceiverLeavesTheNewerOneShared)
{
    AddDevice(101, TMonitorType::Fyrna, "SN123");
    QPointer<TTrapReceiver> old = &StartReceiver();
    TTrapReceiver* newer = nullptr;
    // While the old thread waits in its hand-over, it is freed and a new receiver made.
    OnDataPoll = [&] {
        FreeTrapReceiver();
        newer = &GetTrapReceiver();
    };
    SendTrap(old->BoundPort(), kOurs, {kSerialFyrna, "s", "SN123"});
    ASSERT_TRUE(WaitUntil([&] { return old.isNull(); }));
    // Still null if the poll never came, in which case the comparison below would prove nothing.
    ASSERT_NE(newer, nullptr);
    // The old receiver's end must not clear or replace the shared pointer, which by then belongs
    // to the newer one.
    EXPECT_EQ(&GetTrapReceiver(), newer);
}

TEST_F(TrapReceiverTest, WaitsBeforeBindingAgainWhileThePortIsHeld)
{
    constexpr int kRetryMs = 100;
    QUdpSocket holder;
    // Port 0 lets the system pick a free port, which the receiver is then told to use while this
    // socket holds it.
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0));
    const quint16 port = holder.localPort();
    SetTrapReceiverPort(port);
    AddDevice(101, TMonitorType::Fyrna, "SN123");

    TTrapReceiver& receiver = GetTrapReceiver();
    receiver.SetBindRetryInterval(kRetryMs);
    QElapsedTimer timer;
    // Started before the thread, so the measured time covers both waits in full: with attempts at
    // about 0, 100 and 200 ms, the third cannot be seen before 200 ms.
    timer.start();
    receiver.Resume();
    ASSERT_TRUE(WaitUntil([&] { return receiver.BindAttempts() >= 3; }));
    // Two waits at least between three attempts: no spinning.
    EXPECT_GE(timer.elapsed(), 2 * kRetryMs);
    EXPECT_EQ(receiver.BoundPort(), 0);

    // Frees the port; the receiver has to bind it at a later attempt without being restarted.
    holder.close();
    ASSERT_TRUE(WaitUntil([&] { return receiver.BoundPort() != 0; }));
    EXPECT_EQ(receiver.BoundPort(), port);
    // Shows that a receiver which had to retry still takes traps, not merely that it reports a
    // port.
    SendTrap(receiver.BoundPort(), kOurs, {kSerialFyrna, "s", "SN123"});
    EXPECT_TRUE(WaitUntil([&] { return !Acknowledgements.empty(); }));
}

TEST_F(TrapReceiverTest, HeldPortStillEndsPromptly)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0));
    SetTrapReceiverPort(holder.localPort());
    QPointer<TTrapReceiver> receiver = &GetTrapReceiver();
    // Far longer than the test may take: only the request to end cuts the back-off short.
    receiver->SetBindRetryInterval(10 * TTrapReceiver::kReceiveTimeoutMs);
    receiver->Resume();
    // After one failed attempt the thread has only its back-off ahead, so the request to end meets
    // it there and not in a receive.
    ASSERT_TRUE(WaitUntil([&] { return receiver->BindAttempts() >= 1; }));
    QElapsedTimer timer;
    timer.start();
    FreeTrapReceiver();
    ASSERT_TRUE(WaitUntil([&] { return receiver.isNull(); }));
    EXPECT_LT(timer.elapsed(), kPromptEndMs);
}

TEST_F(TrapReceiverTest, FinalisationDropsAPendingHandOver)
{
    AddDevice(101, TMonitorType::Fyrna, "SN123");
    TTrapReceiver& receiver = GetTrapReceiver();
    // Waits without running events, so that the hand-over stays pending.
    QSemaphore listening;
    QSemaphore handingOver;
    // Direct connections run in the thread that emits, so the semaphores are released even while
    // the main thread blocks on them. A queued one would need events that are not run here, and
    // the acquire would time out.
    QObject::connect(&receiver, &TTrapReceiver::Listening, &receiver, [&] { listening.release(); },
                     Qt::DirectConnection);
    QObject::connect(&receiver, &TTrapReceiver::HandingOver, &receiver, [&] { handingOver.release(); },
                     Qt::DirectConnection);
    receiver.Resume();
    ASSERT_TRUE(listening.tryAcquire(1, 10000));
    SendTrap(receiver.BoundPort(), kOurs, {kSerialFyrna, "s", "SN123"});
    ASSERT_TRUE(handingOver.tryAcquire(1, 10000));

    QElapsedTimer timer;
    timer.start();
    // The receiver thread is waiting for a main thread that is itself busy in this call.
    // Finalisation therefore has to release that wait instead of letting the hand-over complete,
    // or the two would block each other.
    FinaliseTrapReceivers();
    EXPECT_LT(timer.elapsed(), kPromptEndMs);
    // Gives a hand-over still left in the event queue its chance to run; had it not been dropped,
    // the device would be polled here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Acknowledgements.empty());
    EXPECT_TRUE(AsTest(*GetRpsList().GetRps(0)).ManagerLog.isEmpty());
}

}  // namespace
}  // namespace ovd::test
