// A release-3 Fyrna polled against the device simulator with a rectifier table: positions sized
// and named from the controller's configuration, values read only for the registered ones, the
// controller's rack layout corrected and stored, and the automatic size written back inside the
// controller's database lock; a fitted rectifier shut down and restarted through the control
// handshake.

#include "FyrnaWorld.h"

#include "devices/framework/RackLayout.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "mib/MibObject.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Data ids of the release-3 test interfaces (configuration 130, real-time 40).
constexpr int kRectifierShutdownId = 16425;
constexpr int kPerUnitId = 16427;
constexpr int kRegistrationId = 16494;
constexpr int kOutputCurrentId = 16495;
constexpr int kPowerLimitId = 16500;
constexpr int kShutdownStatusId = 16504;
constexpr int kShutdownId = 16505;
constexpr int kRestartId = 16506;

const int kRegistered[] = {1, 2, 10, 50, 96};

class FyrnaRectifiersEndToEnd : public FyrnaWorld {
protected:
    QByteArray ConfigBody() const override { return "[Common]\r\nMedium/Large Rectifier PowerThreshold=4800\r\n"; }

    int EnableRegistered()
    {
        CreateDevice(130, 40);
        Device->SetData(kPerUnitId, QByteArray(1, 3));
        Device->SetData(kRectifierShutdownId, QByteArray(1, 20));
        for (int number : kRegistered) {
            Device->SetCell(kRegistrationId, number, QByteArray(1, 2));
            Device->SetCell(kPowerLimitId, number, Single(3000));
        }
        return EnableRegisteredDevice();
    }
    // A configuration change on the controller, then a data poll run to its end.
    void ChangeAndPoll(int id)
    {
        ChangeConfiguration();
        PollData(id);
    }
    void ChangeConfiguration()
    {
        static quint32 crc = 0x2000;
        Device->SetData(kFyrnaCrcId, BigEndian32(++crc));
    }
    void PollData(int id)
    {
        Device->Log.clear();
        Listed(id).PollDataNow();
        const QString lastRead = QStringLiteral("Read %1").arg(kOutputCurrentId);
        EXPECT_TRUE(WaitForDevice([&] { return Device->Log.contains(lastRead) && Idle(id); })) << Trail(id);
    }
    bool Idle(int id) { return QLatin1String(Machine(Listed(id)).StateName()) == QLatin1String("TPSIdle"); }
    // The layout the controller holds now.
    void SetControllerLayout(TFyrna& rps, const TRackLayout& layout)
    {
        TMibObject object(rps.ConfigSpec->GetColumnSpec(QStringLiteral("ceds-Value")), QList<int>{1});
        EncodeRackLayout(object, layout);
        Device->SetCell(kFyrnaLayoutId, 1, *object.GetRawValue());
    }
    // The controller: a 1 written into the command cell of that rectifier turns its shutdown status
    // to the value once the status has been read again.
    void PlayController(int commandId, int number, int newStatus)
    {
        Device->OnWritten = [this, commandId, number](int dataId) {
            if (dataId == commandId && Device->Cell(dataId, number) == QByteArray(1, 1))
                FWrittenAt = static_cast<int>(Device->Log.size());
        };
        FTurn = [this, number, newStatus] {
            if (FWrittenAt >= 0 && Device->Log.indexOf(Read(kShutdownStatusId), FWrittenAt) >= 0) {
                Device->SetCell(kShutdownStatusId, number, QByteArray(1, static_cast<char>(newStatus)));
                FWrittenAt = -1;
            }
        };
    }
    // The fast poll is fired at once instead of waiting its half second.
    bool RunController(const std::function<bool()>& done)
    {
        return RunUntil(done, [this] {
            if (FTurn)
                FTurn();
            CommTimers.FireOne(500);
        });
    }
    // Released (2 in the cell) and the status read back after that write.
    bool ReleasedAndReadBack(int commandId, int number) const
    {
        return Device->Cell(commandId, number) == QByteArray(1, 2)
               && Device->Log.lastIndexOf(Read(kShutdownStatusId)) > Device->Log.lastIndexOf(Write(commandId));
    }
    static QString Read(int dataId) { return QStringLiteral("Read %1").arg(dataId); }
    static QString Write(int dataId) { return QStringLiteral("Write %1").arg(dataId); }
    static int FittedCount(TFyrna& rps)
    {
        int fitted = 0;
        for (int n = 1; n <= rps.Rectifiers->GetCount(); ++n)
            fitted += rps.Rectifiers->GetRectifier(n)->IsFitted() ? 1 : 0;
        return fitted;
    }

    int FWrittenAt = -1;
    std::function<void()> FTurn;
};

TEST_F(FyrnaRectifiersEndToEnd, RectifiersFollowTheControllerAndTheLayoutIsCorrectedAndWrittenBack)
{
    const int id = EnableRegistered();
    {
        TFyrna& rps = Listed(id);
        ASSERT_EQ(rps.Rectifiers->GetCount(), 96);
        EXPECT_EQ(rps.Rectifiers->GetRectifier(1)->Name(), QStringLiteral("01:1"));
        EXPECT_EQ(rps.Rectifiers->GetRectifier(96)->Name(), QStringLiteral("32:3"));
        EXPECT_EQ(FittedCount(rps), 5);
        ASSERT_NE(rps.Rectifiers->GetRectifier(10)->ShutdownFunction(), nullptr);
        EXPECT_TRUE(rps.Rectifiers->GetRectifier(10)->ShutdownFunction()->IsEnabled());
        EXPECT_EQ(rps.RackLayout->RectifierSize, TRectifierSize::rsMedium);
    }
    // Only the five registered rectifiers read their values with real-time group 2.
    PollData(id);
    EXPECT_EQ(Device->Log.count(QStringLiteral("Read %1").arg(kOutputCurrentId)), 5) << Trail(id);
    EXPECT_EQ(Device->Log.count(QStringLiteral("Read %1").arg(kRegistrationId)), 96) << Trail(id);
    EXPECT_TRUE(Listed(id).Rectifiers->GetRectifier(50)->HasValues());

    // The controller's Tovik layout of width 4 is corrected and the list file rewritten.
    QFile::remove(GetAppConfig().GetRpsListFileName());
    SetControllerLayout(Listed(id), {.SizeCode = 3, .RackCount = 2, .MagazineWidth = 4, .MagazinesPerRack = {2, 2}});
    ChangeAndPoll(id);
    {
        const TFyrnaRackLayout& layout = *Listed(id).RackLayout;
        EXPECT_EQ(layout.RectifierSize, TRectifierSize::rsTovik);
        EXPECT_EQ(layout.MagazineWidth, 6);
        EXPECT_EQ(layout.RackCount, 1);
        EXPECT_EQ(layout.MagazinesPerRack, TMagazinesPerRack{6});
        EXPECT_TRUE(QFileInfo::exists(GetAppConfig().GetRpsListFileName()));
    }

    // Twelve per unit: renamed and resized at the next configuration poll.
    Device->SetData(kPerUnitId, QByteArray(1, 12));
    ChangeAndPoll(id);
    {
        TFyrna& rps = Listed(id);
        ASSERT_EQ(rps.Rectifiers->GetCount(), 96);
        EXPECT_EQ(rps.Rectifiers->GetRectifier(1)->Name(), QStringLiteral("1:01"));
        EXPECT_EQ(rps.Rectifiers->GetRectifier(96)->Name(), QStringLiteral("8:12"));
    }

    // The first fitted rectifier now delivers more than the threshold: one large rack, written to
    // the controller inside its database lock.
    Device->SetCell(kPowerLimitId, 1, Single(6000));
    ChangeConfiguration();
    Device->Log.clear();
    Listed(id).PollDataNow();
    const QString write = QStringLiteral("Write %1").arg(kFyrnaLayoutId);
    ASSERT_TRUE(WaitForDevice([&] { return Device->Log.contains(write) && Device->Log.contains(QStringLiteral("Update")); }))
        << Trail(id);
    EXPECT_TRUE(WrittenInsideLock(kFyrnaLayoutId)) << Trail(id);
    EXPECT_EQ(Listed(id).RackLayout->RectifierSize, TRectifierSize::rsLarge);
    TRackLayout written;
    ASSERT_TRUE(ControllerLayout(Listed(id), written));
    EXPECT_EQ(written.SizeCode, 1);
    EXPECT_EQ(written.RackCount, 1);
    EXPECT_EQ(written.MagazineWidth, 1);
    EXPECT_EQ(written.MagazinesPerRack[0], 12);
}

TEST_F(FyrnaRectifiersEndToEnd, AFittedRectifierIsShutDownAndRestartedByTheHandshake)
{
    const int id = EnableRegistered();
    TFyrnaRectifier& rectifier = *Listed(id).Rectifiers->GetRectifier(10);
    ASSERT_NE(rectifier.ShutdownFunction(), nullptr);
    EXPECT_FALSE(rectifier.IsShutDown());
    Device->Log.clear();

    // Shutdown: 1 into the rectifier's cell, polled until the status reads 1, then released.
    PlayController(kShutdownId, 10, 1);
    rectifier.Shutdown();
    EXPECT_TRUE(rectifier.IsShutdownStartPending());
    ASSERT_TRUE(RunController([&] { return rectifier.IsShutDown() && ReleasedAndReadBack(kShutdownId, 10); })) << Trail(id);
    EXPECT_FALSE(rectifier.IsShutdownStartPending());
    EXPECT_EQ(Device->Log.count(Write(kShutdownId)), 2) << Trail(id);
    EXPECT_NE(Device->Cell(kShutdownId, 1), QByteArray(1, 2)) << "only the rectifier's own cell";

    // Restart: its own command cell; a shutdown asked for meanwhile is ignored.
    PlayController(kRestartId, 10, 0);
    rectifier.Restart();
    rectifier.Shutdown();
    EXPECT_TRUE(rectifier.IsShutdownStopPending());
    ASSERT_TRUE(RunController([&] { return !rectifier.IsShutDown() && ReleasedAndReadBack(kRestartId, 10); })) << Trail(id);
    EXPECT_FALSE(rectifier.IsShutdownStopPending());
    EXPECT_EQ(Device->Log.count(Write(kRestartId)), 2) << Trail(id);
    EXPECT_EQ(Device->Log.count(Write(kShutdownId)), 2) << Trail(id);

    // A controller that never answers: released when the state-change time-out fires.
    Device->OnWritten = nullptr;
    FTurn = nullptr;
    rectifier.Shutdown();
    ASSERT_TRUE(RunController([&] {
        const qsizetype written = Device->Log.lastIndexOf(Write(kShutdownId));
        return written >= 0 && Device->Cell(kShutdownId, 10) == QByteArray(1, 1)
               && Device->Log.indexOf(Read(kShutdownStatusId), written) >= 0;
    })) << Trail(id);
    ASSERT_TRUE(Timers.Fire(10000)) << "the default state-change time-out";
    EXPECT_FALSE(rectifier.IsShutdownStartPending());
    ASSERT_TRUE(RunController([&] { return ReleasedAndReadBack(kShutdownId, 10); })) << Trail(id);
    EXPECT_FALSE(rectifier.IsShutDown());
}

}  // namespace
}  // namespace ovd::test
