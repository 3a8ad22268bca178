// A release-2 Fyrna whose rectifiers sit in two magazines, polled against the device simulator:
// every magazine's rectifiers are fitted and read, at the first registration and after the program
// restarts. An interface file that gives the rectifier table one index, so that the cells of two
// magazines would be one instance on the line, refuses that table alone: a message names the file,
// the item and the RPS, and the device's other values are polled as before.

#include "FyrnaWorld.h"

#include "core/UserMessageRecorder.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "simulator/ItemText.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace ovd::test {
namespace {

constexpr int kRectifiersPerMagazine = 3;
constexpr int kMagazines = 2;
constexpr int kFitted = kMagazines * kRectifiersPerMagazine;

class FyrnaMagazinesEndToEnd : public FyrnaWorld {
protected:
    // A controller of configuration 60 and real-time 39 with both magazines fitted and every
    // position of each holding a registered rectifier, typed as a person types it to the simulator.
    void CreateTwoMagazines()
    {
        CreateDevice(60, 39);
        const TMibSpec& config = FixtureCatalogue(60, false).LoadInterface(TMonitorType::Fyrna, 60, false);
        const TMibSpec& realTime = FixtureCatalogue(39, true).LoadInterface(TMonitorType::Fyrna, 39, true);
        QString error;
        for (int magazine = 1; magazine <= kMagazines; ++magazine) {
            ASSERT_TRUE(SetItemFromText(*Device, config, QStringLiteral("crectm-Status %1 20").arg(magazine), error))
                << error.toStdString();
            for (int position = 1; position <= kRectifiersPerMagazine; ++position)
                ASSERT_TRUE(SetItemFromText(
                    *Device, realTime, QStringLiteral("rrectv-Registration-Status %1 %2 2").arg(magazine).arg(position), error))
                    << error.toStdString();
        }
    }
    static int FittedCount(TFyrna& rps)
    {
        int fitted = 0;
        for (int n = 1; n <= rps.Rectifiers->GetCount(); ++n)
            fitted += rps.Rectifiers->GetRectifier(n)->HasValues() ? 1 : 0;
        return fitted;
    }
    // A data poll run to its end: the system analogues read again, no error left.
    bool PollData(int id)
    {
        Device->Log.clear();
        Listed(id).PollDataNow();
        const QString analogues = QStringLiteral("Read %1").arg(kFyrnaAnalogsId);
        return WaitForIdle(id, [&](TFyrna&) { return Device->Log.contains(analogues); })
               && Machine(Listed(id)).LastErrorText.isEmpty();
    }
    // The program closes, saving its list, and starts again: the device read back from the list,
    // with a new interface catalogue and comm manager, its comms enabled again.
    void Restart(int id)
    {
        Listed(id).DisableComms();
        ASSERT_TRUE(RunUntil([&] { return !Listed(id).Stopping; })) << Trail(id);
        ASSERT_TRUE(GetRpsList().SaveToFile());
        StopListedDevices();
        FreeMibSpecCatalogue();
        CreateCommManager(CommTimers.Factory());
        GetRpsList().LoadFromFile();
        ASSERT_EQ(typeid(Listed(id)), typeid(TFyrnar2));
        Device->Log.clear();
        Listed(id).EnableComms();
    }
};

TEST_F(FyrnaMagazinesEndToEnd, BothMagazinesRectifiersAreShownAlsoAfterARestart)
{
    CreateTwoMagazines();
    const int id = EnableRegisteredDevice();
    ASSERT_TRUE(PollData(id)) << Trail(id);
    EXPECT_EQ(FittedCount(Listed(id)), kFitted) << Trail(id);
    // Magazine 2's first rectifier, and no position beyond the fitted ones.
    EXPECT_EQ(Listed(id).Rectifiers->GetRectifier(4)->Name(), QStringLiteral("02:1"));
    EXPECT_TRUE(Listed(id).Rectifiers->GetRectifier(4)->IsFitted());
    EXPECT_FALSE(Listed(id).Rectifiers->GetRectifier(kFitted + 1)->IsFitted());

    Restart(id);
    ASSERT_TRUE(WaitForIdle(id, [](TFyrna& rps) { return rps.Registered && FittedCount(rps) == kFitted; })) << Trail(id);
    ASSERT_TRUE(PollData(id)) << Trail(id);
    EXPECT_EQ(FittedCount(Listed(id)), kFitted) << Trail(id);
    EXPECT_FLOAT_EQ(Listed(id).Voltages->GetSystemVoltage(), 53.5f);
}

// The real-time file copied into the data directory in the XML form, which gives its rectifier
// table one index; the controller still numbers its rectifiers by magazine and position.
TEST_F(FyrnaMagazinesEndToEnd, ATableWithDuplicateInstancesIsRefusedByNameAndTheRestPolled)
{
    const QString xml = GetAppConfig().GetDataPath() + QStringLiteral("Fyrna-RTDB-MIB-39.xml");
    ASSERT_TRUE(QFile::copy(SourcePath("tests/fixtures/interface-sources/Fyrna-RTDB-MIB-39.xml"), xml));
    TUserMessageRecorder messages;
    CreateTwoMagazines();
    const int id = EnableRegisteredDevice();
    Listed(id).Name = QStringLiteral("Hall B");
    ASSERT_TRUE(PollData(id)) << Trail(id);
    ASSERT_TRUE(PollData(id)) << Trail(id);
    EXPECT_FLOAT_EQ(Listed(id).Voltages->GetSystemVoltage(), 53.5f);
    EXPECT_EQ(FittedCount(Listed(id)), 0);
    const auto refusals = [&] {
        int count = 0;
        for (const auto& entry : messages.Entries)
            count += entry.Text.contains(QLatin1String("Fyrna-RTDB-MIB-39.xml"))
                             && entry.Text.contains(QLatin1String("\"rrectv-Registration-Status\""))
                         ? 1
                         : 0;
        return count;
    };
    ASSERT_EQ(refusals(), 1) << (messages.Entries.empty() ? std::string() : messages.Entries.front().Text.toStdString());
    EXPECT_EQ(messages.Entries.size(), 1u);

    // After a restart the cached configuration binds the magazines before the first poll: refused
    // again, polled again.
    Restart(id);
    ASSERT_TRUE(WaitForIdle(id, [](TFyrna& rps) { return rps.Registered; })) << Trail(id);
    ASSERT_TRUE(PollData(id)) << Trail(id);
    EXPECT_FLOAT_EQ(Listed(id).Voltages->GetSystemVoltage(), 53.5f);
    EXPECT_EQ(refusals(), 2);
    EXPECT_TRUE(messages.Entries.back().Text.contains(QLatin1String("Hall B"))) << messages.Entries.back().Text.toStdString();
}

}  // namespace
}  // namespace ovd::test
