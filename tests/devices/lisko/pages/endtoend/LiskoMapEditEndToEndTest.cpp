// A Lisko placed on a map in the real main window, over real node-tree and RPS-list files and the
// real facade on an upgraded embedded database, as an operator does it: the Lisko tool and a click
// give "Tarsel Hotspot1" with its page nodes; its properties point it at the simulated Lisko over
// loopback TCP in the Lisko protocol; leaving map editing saves; the device logs on, polls and
// registers; its schematic, identification and control summary show the simulator's values; an
// urgent alarm set at the simulator lights the urgent lamp, flashing, and the node's alarm state
// climbs; Default, confirmed, writes the default-configuration item at the simulator; Start on the
// Equalise page, held while the mains fail is raised, then confirmed, shows Starting and runs
// manual equalise there, with minutes remaining, until Stop.

#include "LiskoPlacedRun.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "devices/lisko/LiskoSystem.h"
#include "app/controls/OurSpeedButton.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/pages/LiskoControlSummaryFrm.h"
#include "devices/lisko/pages/LiskoEqualiseFrm.h"
#include "devices/lisko/pages/LiskoSchematicFrm.h"
#include "devices/lisko/pages/LiskoSystemIDFrm.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

constexpr int kMainsFail = 15;

class LiskoMapEditEndToEnd : public LiskoPlacedRunEndToEnd {
protected:
    template <class TPage>
    TPage* Page() const
    {
        return dynamic_cast<TPage*>(Browser().SystemPage());
    }
};

TEST_F(LiskoMapEditEndToEnd, APlacedLiskoPollsAndItsPagesShowTheSimulator)
{
    ovd::TLiskoNode* node = PlaceRegistered();
    ASSERT_TRUE(node) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    EXPECT_EQ(GetNodeList().GetRoot()->FindMapHotSpotDef(QStringLiteral("Tarsel Hotspot1"))->BitmapName,
              "DEFAULTTARSELBITMAP");
    QTreeWidgetItem* item = Browser().ItemOf(*node);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemTree(*item).size(), 10);
    TLisko* rps = Rps;
    const TMibSpec& spec = *Spec;
    EXPECT_EQ(rps->LastSerialNumber, kLiskoSerial);

    // The schematic: the four values as the device holds them.
    Browser().SelectNode(node);
    TLiskoSchematicForm* schematic = Page<TLiskoSchematicForm>();
    ASSERT_TRUE(schematic);
    ASSERT_TRUE(RunUntil([&] { return schematic->FloatVoltageValue->text() != "?"; }));
    EXPECT_EQ(schematic->FloatVoltageValue->text(), rps->System->FloatVoltage->GetValueAsString());
    EXPECT_NE(schematic->BatteryTemperatureValue->text(), "?");

    // An urgent alarm at the simulator: the urgent lamp flashes and the node's state climbs.
    SetLiskoAlarm(Device(), spec, kMainsFail, true);
    rps->PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return rps->GetRpsAlarmList() && rps->GetRpsAlarmList()->GetMajorAlarmState() != 0; }))
        << rps->StatusText.toStdString();
    schematic->UpdateAlarmIndicators();
    EXPECT_TRUE(schematic->Lamps().FlashTimer.isActive());
    EXPECT_NE(node->AlarmState, 0);
    EXPECT_NE(GetNodeList().GetRoot()->AlarmState, 0);

    // The identification page, and Default confirmed: the item is written at the simulator.
    Browser().SelectNode(node->FindChild(QStringLiteral("System Identification")));
    auto* identity = Page<TLiskoSystemIDForm>();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->SerialNumberValue->text(), kLiskoSerial);
    EXPECT_EQ(identity->ModelValue->text(), kLiskoModel);
    ASSERT_TRUE(identity->DefaultButton->isEnabled()) << identity->DefaultButton->toolTip().toStdString();
    AnswerNextModal(QStringLiteral("Yes"));
    identity->DefaultButton->click();
    ASSERT_TRUE(RunUntil([&] { return !rps->System->IsSettingDefaults(); }));
    EXPECT_TRUE(Written.contains(spec.GetItemSpec(QStringLiteral("cd-Default-Configuration-Parameters")).DataId))
        << Written.size();

    // The control summary.
    Browser().SelectNode(node->FindChild(QStringLiteral("Control Processes")));
    auto* summary = Page<TLiskoControlSummaryForm>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->OffsetAValue->text(), "0.0");
    EXPECT_NE(summary->OffsetBValue->text(), "?");

    // Start on the Equalise page, confirmed: manual equalise runs on the simulator with minutes
    // remaining; Stop ends it.
    summary->EButton->click();
    auto* equalise = Page<TLiskoEqualiseForm>();
    ASSERT_TRUE(equalise);
    // The mains fail still raised holds Start, with its reason.
    EXPECT_FALSE(equalise->StartButton->isEnabled());
    EXPECT_EQ(equalise->StartButton->toolTip(), "Cannot start equalise because there is a mains fail alarm.");
    SetLiskoAlarm(Device(), spec, kMainsFail, false);
    rps->PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return equalise->StartButton->isEnabled(); }))
        << equalise->StartButton->toolTip().toStdString();
    AnswerNextModal(QStringLiteral("Yes"));
    equalise->StartButton->click();
    // The states the page shows on the way, each once.
    QStringList shown{equalise->StatusText->text()};
    ASSERT_TRUE(RunUntil([&] { return rps->ManualEqualise->IsActive() && !rps->ManualEqualise->IsCommandPending(); },
                         [&] {
                             if (shown.last() != equalise->StatusText->text())
                                 shown << equalise->StatusText->text();
                         }))
        << rps->StatusText.toStdString();
    EXPECT_EQ(shown.first(), "Starting");
    EXPECT_EQ(equalise->StatusText->text(), "Active");
    EXPECT_GT(equalise->TimeRemainingValue->text().toInt(), 0) << equalise->TimeRemainingValue->text().toStdString();
    EXPECT_EQ(equalise->StopButton->toolTip(), "Stop Manual Equalise.");
    AnswerNextModal(QStringLiteral("Yes"));
    equalise->StopButton->click();
    ASSERT_TRUE(RunUntil([&] { return !rps->ManualEqualise->IsActive() && !rps->ManualEqualise->IsCommandPending(); }));
    EXPECT_EQ(equalise->TimeRemainingValue->text(), "N/A");
}

}  // namespace
}  // namespace ovd::test
