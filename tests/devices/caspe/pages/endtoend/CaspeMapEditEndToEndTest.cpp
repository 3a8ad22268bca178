// A Caspe placed on a map in the real main window, in a real browser window, over real node-tree
// and RPS-list files and the real facade on an upgraded embedded database, as an operator does it:
// the Caspe tool and a click give its node with its identification page; its properties point it
// at the simulated Caspe over loopback TCP; leaving map editing saves; the device polls and
// registers; both pages show the simulator's values; the layout record and the battery flag set at
// the simulator redraw the system page; an alarm set at the simulator is listed, logged and shown
// on the failed rectifier's image; every real-time poll leaves one data-log row. The pages edit
// nothing. With OVD_RENDER_DIR set the pages are saved there as pictures.

#include "app/maps/endtoend/SimulatedMapEdit.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "app/controls/DeviceImage.h"
#include "app/maps/HotSpot.h"
#include "devices/caspe/CaspeAlarmElement.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/CaspeModel.h"
#include "devices/caspe/CaspeRps.h"
#include "devices/caspe/pages/CaspeIdentityFrm.h"
#include "devices/caspe/pages/CaspeNode.h"
#include "devices/caspe/pages/CaspeRackLayoutFrm.h"
#include "devices/caspe/pages/CaspeSystemFrm.h"
#include "core/TemperatureScale.h"
#include "devices/framework/RackImages.h"
#include "mib/MibSpec.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/CaspeDevice.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

// "RL1", the positions of the monitor and rectifiers 1 to 6, and the checksum.
QByteArray LayoutRecord(const std::vector<int>& positions)
{
    QByteArray record("RL1");
    for (int p : positions)
        record += static_cast<char>(p);
    record.append(31 - record.size(), '\0');
    int sum = 0;
    for (char byte : record)
        sum += static_cast<unsigned char>(byte);
    record += static_cast<char>(-sum & 0xFF);
    return record;
}

class CaspeMapEditEndToEnd : public SimulatedMapEditTest<TCaspe> {
protected:
    void SetUp() override
    {
        SimulatedMapEditTest::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
    }
    void TearDown() override
    {
        SimulatedMapEditTest::TearDown();
        FreeGlobalAlarmList();
    }
    void InstallModels() override
    {
        QFile::copy(BuiltFixturesPath("interfaces/Caspe-MIB-6.bin"), GetAppConfig().GetDataPath() + "Caspe-MIB-6.bin");
        RegisterCaspeModel();
    }
    void RegisterNodeClasses() override { RegisterCaspeNode(); }

    void Simulate(const QString& line) { SetCaspeItem(Device(), *Spec, line); }
    // A data poll that reads the real-time values (and the configuration when changed is set).
    bool Poll(TCaspe& rps, bool changed = false)
    {
        if (changed)
            Simulate(QStringLiteral("ccc-Configuration-CRC %1").arg(++Crc));
        rps.LastPollTime = 0;
        rps.PollDataNow();
        return RunUntil([&] { return rps.LastPollTime != 0; });
    }
    void SetLayout(const QByteArray& record)
    {
        Device().SetData(Spec->GetItemSpec(QStringLiteral("csys-Host-Data")).DataId, record);
    }
    TCaspeSystemForm* SystemPage() const { return dynamic_cast<TCaspeSystemForm*>(Browser().SystemPage()); }
    void Render(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        Main->resize(1200, 760);
        if (QMdiSubWindow* window = Main->MdiArea()->subWindowList().value(0))
            window->showMaximized();
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/CaspeMainWindow-") + name + QStringLiteral(".png"));
    }
    int DataLogRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT COUNT(*) FROM DataLog WHERE RpsID = %1").arg(rpsId)).value(0).toInt();
    }

    TDeviceSimulator& Device() const { return *Devices.front(); }

    const TMibSpec* Spec = nullptr;
    int Crc = 4661;
};

TEST_F(CaspeMapEditEndToEnd, APlacedCaspePollsAndItsPagesFollowTheSimulator)
{
    StartEditingAs({ar_EditMapLayout});
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Caspe"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->BitmapName, "DEFAULTCASPEBITMAP");
    EXPECT_TRUE(MapPage()->FindHotSpot(def->Name)->HasPicture());
    auto* node = dynamic_cast<ovd::TCaspeNode*>(def->Node);
    ASSERT_TRUE(node);
    auto* rps = dynamic_cast<TCaspe*>(node->Rps);
    ASSERT_TRUE(rps);
    QTreeWidgetItem* item = Browser().ItemOf(*node);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemTree(*item), QStringList{"System Identification"});

    // One shelf at first: the monitor right of rectifiers 1 to 6.
    Spec = &Fixtures.LoadInterface(TMonitorType::Caspe, 6, false);
    Devices.push_back(std::make_unique<TDeviceSimulator>(*Spec));
    FillCaspeDevice(Device(), *Spec, 6);
    SetLayout(LayoutRecord({0x97, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96}));
    const quint16 port = Device().ListenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(PointAtSimulator(*node, port));

    StopEditingAndSave();
    ASSERT_TRUE(RunUntil([&] { return rps->Registered; })) << rps->StatusText.toStdString();
    EXPECT_EQ(rps->LastSerialNumber, kCaspeSerial);
    const int rowsAtRegistration = DataLogRows(rps->RpsId);
    EXPECT_EQ(rowsAtRegistration, 1);

    // The system page: the simulator's values, trays, and the rack on one shelf.
    Browser().SelectNode(node);
    TCaspeSystemForm* page = SystemPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->BusVoltageValue->text(), "53.5");
    EXPECT_EQ(page->LoadCurrentValue->text(), "20");
    EXPECT_EQ(page->BatteryCurrentValue->text(), "-2");
    EXPECT_EQ(page->TotalRectifierCurrentValue->text(), "18");
    EXPECT_TRUE(page->ArrowNegative());
    EXPECT_EQ(page->ACVoltageValue->text(), "230");
    EXPECT_EQ(page->NumberOfTraysValue->text(), "2");
    EXPECT_EQ(page->BatteryCapacityValue->text(), "32");
    EXPECT_EQ(page->ReserveTimeValue->text(), "240");
    EXPECT_FALSE(page->TrayImage->isHidden());
    TCaspeRackLayoutForm& rack = *page->RackLayout();
    ASSERT_EQ(rack.Images().size(), 7u);
    EXPECT_EQ(rack.ExtraHeight(), 0);
    EXPECT_EQ(rack.Images()[1]->toolTip(), "Rectifier 1, Current 10 A");
    const int trayTop = page->TrayImage->y();
    Render(QStringLiteral("System"));

    // The record set to two shelves at the simulator: the rack redraws, the trays move down.
    SetLayout(LayoutRecord({0x94, 0x91, 0x92, 0x93, 0xA1, 0xA2, 0xA3}));
    ASSERT_TRUE(Poll(*rps, true));
    EXPECT_EQ(rack.ExtraHeight(), 51);
    EXPECT_EQ(rack.Images()[4]->Row(), 2);
    EXPECT_EQ(page->TrayImage->y(), trayTop + 51);

    // A failed rectifier with the rectifier alarm raised at the simulator: listed, logged, and
    // shown on the rectifier's image.
    const int alarmRows = static_cast<int>(Rows(QStringLiteral("SELECT COUNT(*) FROM SystemAlarm")).value(0).toInt());
    Simulate(QStringLiteral("rrectt-Rectifier-Failed 2 1"));
    Simulate(QStringLiteral("cat-LED-Mapping 9 53"));
    Simulate(QStringLiteral("rat-Active 9 1"));
    ASSERT_TRUE(Poll(*rps, true));
    TSystemAlarm* alarm = rps->AlarmElement->OwnAlarms->FindSystemAlarm(9);
    ASSERT_TRUE(alarm);
    EXPECT_TRUE(alarm->IsActive() && alarm->IsUrgent());
    const TAlarmList& global = GetGlobalAlarmList();
    bool listed = false;
    for (int i = 0; i < global.GetCount(); ++i)
        listed = listed || global.GetAlarm(i) == alarm;
    EXPECT_TRUE(listed);
    WaitForWriter();
    EXPECT_GT(Rows(QStringLiteral("SELECT COUNT(*) FROM SystemAlarm")).value(0).toInt(), alarmRows);
    EXPECT_EQ(rack.Images()[2]->DrawnLayers() & (rlUrgent | rlNonUrgent), rlUrgent);

    // The battery reported as a string: the string layout.
    Simulate(QStringLiteral("ci-Battery-Kind-Flag 20"));
    ASSERT_TRUE(Poll(*rps, true));
    EXPECT_FALSE(page->StringPanel->isHidden());
    EXPECT_TRUE(page->TrayPanel->isHidden());
    EXPECT_EQ(page->StringTemperatureValue->text(), rps->Batteries->BatteryTemperature->GetValueAsString());
    // The room temperature in the user's scale too: 21 °C at the device.
    EXPECT_NEAR(page->RoomTempValue->text().toDouble(), TemperatureToDisplay(21.0), 0.05);
    Render(QStringLiteral("String"));

    // The identification page.
    Browser().SelectNode(node->GetChild(0));
    auto* identity = dynamic_cast<TCaspeIdentityForm*>(Browser().SystemPage());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->Values()[0]->text(), "Caspe");
    EXPECT_EQ(identity->Values()[1]->text(), "Yard");
    EXPECT_EQ(identity->Values()[3]->text(), kCaspeSerial);
    EXPECT_EQ(identity->Values()[9]->text(), "6.02");
    EXPECT_NE(identity->Values()[7]->text(), "?");
    EXPECT_EQ(identity->Values()[11]->text(), "6");
    Render(QStringLiteral("Identity"));
    identity->GoToSystemSummary->click();
    EXPECT_EQ(Browser().CurrentNode(), node);

    // One data-log row per real-time poll, none missing; nothing was written to the device.
    EXPECT_EQ(DataLogRows(rps->RpsId), rowsAtRegistration + 3);
    EXPECT_EQ(rps->GetPendingChangeList()->GetCount(), 0);
}

}  // namespace
}  // namespace ovd::test
