// The Caspe's rack panel on a Caspe of the program's own class: the images read from the layout
// record (or the default row), the view arrangement and the extra height, the layers, loads and
// hints of the images, the alarm a failed rectifier shows, and the menu.

#include "CaspePagesWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "app/controls/DeviceImage.h"
#include "devices/caspe/pages/CaspeRackLayoutFrm.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/RackImages.h"

#include <QFrame>
#include <QMenu>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class CaspeRackLayoutTest : public CaspePagesWorld {
protected:
    // On a panel of its own, anchored at (380, 210).
    TCaspeRackLayoutForm& OpenPanel(TTestCaspe& rps)
    {
        Nodes.push_back(std::make_unique<ovd::TCaspeNode>(QStringLiteral("Plant"), rps, nullptr));
        Panels.push_back(std::make_unique<QWidget>());
        Panels.back()->resize(760, 420);
        auto* panel = new TCaspeRackLayoutForm(nullptr, *Nodes.back(), Panels.back().get(), 380, 210);
        panel->CreateStep();
        Panels.back()->show();
        return *panel;
    }
    // Visible images as number@column,row.
    static QString Cells(const TCaspeRackLayoutForm& panel)
    {
        QStringList cells;
        for (const TDeviceImage* image : panel.Images())
            if (!image->isHidden())
                cells << QStringLiteral("%1@%2,%3").arg(image->Slot).arg(image->Column()).arg(image->Row());
        return cells.join(QLatin1Char(' '));
    }
    TSystemAlarm& RaiseAlarm(int id, bool urgent)
    {
        auto* alarm = new TSystemAlarm(*Rps, id);
        alarm->SetUrgent(urgent);
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
        return *alarm;
    }
};

TEST_F(CaspeRackLayoutTest, ImagesFollowTheRecordOrTheDefaultRow)
{
    TTestCaspe& rps = Online();
    TCaspeRackLayoutForm& panel = OpenPanel(rps);
    const QString defaultRow = QStringLiteral("0@7,1 1@1,1 2@2,1 3@3,1 4@4,1 5@5,1 6@6,1");
    struct Case {
        const char* What;
        QByteArray Value;
        QString Cells;
        QSize Rack;
    };
    const QByteArray twoShelves = TwoShelves();
    QByteArray badSum = twoShelves;
    badSum[20] = 1;
    QByteArray noTag = twoShelves;
    noTag[2] = '2';
    noTag[20] = static_cast<char>(noTag[20] - 1);
    const Case cases[] = {
        {"two shelves", twoShelves, "0@4,1 1@1,1 2@2,1 3@3,1 4@1,2 5@2,2 6@3,2", {123, 107}},
        {"wrong sum", badSum, defaultRow, {210, 56}},
        {"no RL1", noTag, defaultRow, {210, 56}},
        // A value shorter than the record is never read past its end.
        {"short", Record({Pos(4, 1), Pos(1, 1), Pos(2, 1), Pos(3, 1), Pos(1, 2), Pos(2, 2), Pos(3, 2)}, 12), defaultRow, {210, 56}},
        {"two shelves again", twoShelves, "0@4,1 1@1,1 2@2,1 3@3,1 4@1,2 5@2,2 6@3,2", {123, 107}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PollLayout(c.Value);
        EXPECT_EQ(Cells(panel), c.Cells);
        EXPECT_EQ(panel.XBlockRack->size(), c.Rack);
        EXPECT_EQ(panel.ExtraHeight(), c.Rack.height() - 56);
    }
    // The rack's first shelf is centred on the anchor, the plinth right below it.
    EXPECT_EQ(panel.XBlockRack->geometry().center().x(), 380);
    EXPECT_EQ(panel.XBlockRack->y(), 210 - 25);
    EXPECT_EQ(panel.XRecBase->geometry(), QRect(panel.XBlockRack->x() + 8, panel.XBlockRack->y() + 107, 123 - 16, 7));
    EXPECT_EQ(panel.XBlockRack->parentWidget(), Panels.back().get());
}

TEST_F(CaspeRackLayoutTest, RebuiltOnlyWhenTheRecordChangesAndFreedWhenRegistrationIsLost)
{
    TTestCaspe& rps = Online();
    int resized = 0;
    TCaspeRackLayoutForm& panel = OpenPanel(rps);
    panel.RackResized = [&] { ++resized; };
    PollLayout(Record({Pos(7, 1), Pos(1, 1), Pos(2, 1), Pos(3, 1), Pos(4, 1), Pos(5, 1), Pos(6, 1)}));
    const TDeviceImage* monitor = panel.Images().at(0);
    rps.NotifyValuesChanged();
    EXPECT_EQ(panel.Images().at(0), monitor);
    EXPECT_EQ(resized, 2);

    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_TRUE(panel.Images().empty());
    EXPECT_EQ(panel.XBlockRack->size(), QSize(210, 56));
    EXPECT_EQ(panel.ExtraHeight(), 0);
}

TEST_F(CaspeRackLayoutTest, HiddenOnlyWhenNeitherPresentNorFitted)
{
    TTestCaspe& rps = Online();
    Rectifier(1).Present->SetBooleanValue(true);
    Rectifier(5).Present->SetBooleanValue(true);
    TCaspeRackLayoutForm& panel = OpenPanel(rps);
    // Rectifier 5 present but not fitted, 6 neither: 6 is hidden and does not widen the rack; 4 is
    // fitted but absent and shows the empty slot.
    PollLayout(Record({Pos(1, 1), Pos(2, 1), Pos(3, 1), Pos(4, 1), Pos(5, 1), Pos(6, 1, false), Pos(9, 1, false)}));
    EXPECT_EQ(Cells(panel), "0@1,1 1@2,1 2@3,1 3@4,1 4@5,1 5@6,1");
    EXPECT_EQ(panel.XBlockRack->width(), 5 * 29 + 36);
    EXPECT_EQ(panel.Images()[4]->DrawnLayers(), rlEmpty);
    EXPECT_EQ(panel.Images()[5]->DrawnLayers() & rlNotExisting, rlNotExisting);
}

TEST_F(CaspeRackLayoutTest, ImagesShowLayersLoadsAndHints)
{
    TTestCaspe& rps = Online();
    rps.Monitor->Rectifiers->OutputPower->SetIntegerValue(1000);
    for (int n : {1, 2, 3})
        Rectifier(n).Present->SetBooleanValue(true);
    Rectifier(3).ShutdownObject->SetBooleanValue(true);
    LaterPoll();  // output currents are polled once the rectifiers are present
    ASSERT_NE(Rectifier(1).OutputCurrent, nullptr);
    Rectifier(1).OutputCurrent->SetRealValue(30);
    Rectifier(2).OutputCurrent->SetRealValue(10);
    rps.Monitor->UrgentSummary->SetBooleanValue(true);
    TCaspeRackLayoutForm& panel = OpenPanel(rps);
    panel.MRShowLoadClick();

    // The rated current not polled: no load, the bar at the bottom.
    const TDeviceImage& r1 = *panel.Images()[1];
    EXPECT_EQ(r1.DrawnLayers(), rlRectifierLarge | rlLoadScale);
    EXPECT_EQ(r1.DrawnBarTop(), 37);
    EXPECT_EQ(r1.toolTip(), "Rectifier 1, Current 30 A");
    rps.Monitor->Rectifiers->RatedCurrent->SetIntegerValue(50);
    rps.NotifyValuesChanged();
    EXPECT_EQ(r1.DrawnBarTop(), 16);
    EXPECT_EQ(panel.Images()[3]->DrawnLayers(), rlRectifierLarge | rlLoadScale | rlShutDown);
    EXPECT_EQ(panel.Images()[4]->DrawnLayers(), rlEmpty | rlLoadScale);
    rps.Monitor->Rectifiers->OutputPower->SetIntegerValue(650);
    rps.NotifyValuesChanged();
    EXPECT_EQ(r1.DrawnLayers(), rlRectifierSmall | rlLoadScale);

    // The monitor's load: float voltage × the present rectifiers' currents ÷ (power × their count);
    // the plant's own load and battery currents take over when both are known. 99.9 % reads 99.
    rps.Monitor->Rectifiers->OutputPower->SetIntegerValue(1000);
    rps.Voltages->FloatVoltage->SetRealValue(50);
    rps.NotifyValuesChanged();
    const TDeviceImage& monitor = *panel.Images()[0];
    EXPECT_EQ(monitor.DrawnLayers(), rlMonitor | rlUrgent | rlLoadScale);
    EXPECT_EQ(monitor.toolTip(), "Monitor, Load 66%");
    rps.Load->LoadCurrent->SetRealValue(60);
    rps.Batteries->BatteryCurrent->SetRealValue(-0.06f);
    rps.NotifyValuesChanged();
    EXPECT_EQ(monitor.toolTip(), "Monitor, Load 99%");
    EXPECT_EQ(monitor.DrawnBarTop(), 2);

    // Redrawn only on a change.
    rps.NotifyValuesChanged();
    EXPECT_FALSE(const_cast<TDeviceImage&>(monitor).Draw(monitor.DrawnLayers(), monitor.DrawnBarTop(), false, QString()));

    panel.MRShowLoadClick();
    EXPECT_EQ(r1.DrawnLayers(), rlRectifierLarge);
}

TEST_F(CaspeRackLayoutTest, AFailedRectifierShowsItsOwnAlarmElseThePlantsRectifierAlarms)
{
    UseAlarmList();
    TTestCaspe& rps = Online();
    Rectifier(2).Present->SetBooleanValue(true);
    Rectifier(2).Failed->SetBooleanValue(true);
    TCaspeRackLayoutForm& panel = OpenPanel(rps);
    struct Case {
        const char* What;
        std::vector<std::pair<int, bool>> Alarms;  // id, urgent
        std::uint16_t Layer;
    };
    const Case cases[] = {
        {"none", {}, 0},
        {"its own, non-urgent, before 15", {{9, false}, {15, true}}, rlNonUrgent},
        {"15 urgent", {{15, true}, {14, false}}, rlUrgent},
        {"14 alone", {{14, false}}, rlNonUrgent},
        {"another rectifier's", {{8, true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<TSystemAlarm*> raised;
        for (auto [id, urgent] : c.Alarms)
            raised.push_back(&RaiseAlarm(id, urgent));
        rps.NotifyValuesChanged();
        EXPECT_EQ(panel.Images()[2]->DrawnLayers() & (rlUrgent | rlNonUrgent), c.Layer);
        for (TSystemAlarm* alarm : raised)
            alarm->RemoveAndFree();
    }
    // Not failed: no alarm layer whatever is active.
    TSystemAlarm& active = RaiseAlarm(9, true);
    Rectifier(2).Failed->SetBooleanValue(false);
    rps.NotifyValuesChanged();
    EXPECT_EQ(panel.Images()[2]->DrawnLayers() & (rlUrgent | rlNonUrgent), 0);
    active.RemoveAndFree();
}

TEST_F(CaspeRackLayoutTest, TheMenuShowsOrHidesTheLoadOnlyWhileRegistered)
{
    TTestCaspe& rps = Make();
    TCaspeRackLayoutForm& panel = OpenPanel(rps);
    panel.RackAndDeviceMenuPopup();
    EXPECT_FALSE(panel.MRShowLoad->isEnabled());
    EXPECT_EQ(panel.PopupMenu->actions().size(), 1);
    EXPECT_TRUE(panel.Images().empty());

    Register();
    rps.Registered = true;
    rps.NotifyValuesChanged();
    panel.RackAndDeviceMenuPopup();
    EXPECT_TRUE(panel.MRShowLoad->isEnabled());
    EXPECT_EQ(panel.MRShowLoad->text(), "Show &Load");
    panel.MRShowLoad->trigger();
    panel.RackAndDeviceMenuPopup();
    EXPECT_TRUE(panel.MRShowLoad->isChecked());
    EXPECT_EQ(panel.MRShowLoad->text(), "Hide &Load");
    for (const TDeviceImage* image : panel.Images())
        EXPECT_EQ(image->DrawnLayers() & rlLoadScale, rlLoadScale);
}

}  // namespace
}  // namespace ovd::test
