// A Morra placed on a map in the real main window, in a real browser window, over real node-tree
// and RPS-list files and the real facade on an upgraded embedded database, as an operator does it:
// the Morra tool and a click give its node with "Identification" and "Log Management" and its rows
// in the database; its properties point it at the simulated Morra over loopback TCP; leaving map
// editing saves; the device polls and registers; its string and bloc nodes appear and the system
// page shows the simulator's values; bloc and string alarms set at the simulator colour their bloc
// and string; a bloc button leads to the bloc's node; a string removed at the simulator takes its node
// away and the RPS list keeps the new count; "Log Management" shows the unit's counts and keeps an
// upload switched there in the RPS list. With OVD_RENDER_DIR set the page is saved there.

#include "app/maps/endtoend/SimulatedMapEdit.h"

#include "app/maps/HotSpot.h"
#include "devices/framework/StringBlocFilter.h"
#include "views/DataQuery.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/LogViews.h"
#include "app/browser/ViewServices.h"
#include "devices/framework/RpsList.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/pages/MorraImages.h"
#include "devices/morra/pages/MorraLogManagementFrm.h"
#include "devices/morra/pages/MorraNode.h"
#include "devices/morra/pages/MorraSystemFrm.h"
#include "mib/MibSpec.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/MorraDevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

class MorraMapEditEndToEnd : public SimulatedMapEditTest<TMorra> {
protected:
    void SetUp() override
    {
        SimulatedMapEditTest::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
        RegisterLogViews();
    }
    void TearDown() override
    {
        SimulatedMapEditTest::TearDown();
        ResetBrowserServices();
        FreeGlobalAlarmList();
    }
    void InstallModels() override
    {
        QFile::copy(BuiltFixturesPath("interfaces/Morra-MIB-5.bin"), GetAppConfig().GetDataPath() + "Morra-MIB-5.bin");
        RegisterMorraModel();
    }
    void RegisterNodeClasses() override { RegisterMorraNode(); }

    void Simulate(const QString& line) { SetMorraItem(Device(), *Spec, line); }
    // A data poll that reads the real-time values (and the configuration when changed is set).
    bool Poll(TMorra& rps, bool changed = false)
    {
        if (changed)
            Simulate(QStringLiteral("ccc-Configuration-CRC %1").arg(++Crc));
        rps.LastPollTime = 0;
        rps.PollDataNow();
        return RunUntil([&] { return rps.LastPollTime != 0; });
    }
    TMorraSystemForm* SystemPage() const { return dynamic_cast<TMorraSystemForm*>(Browser().SystemPage()); }
    void Render(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        Main->resize(1200, 800);
        if (QMdiSubWindow* window = Main->MdiArea()->subWindowList().value(0))
            window->showMaximized();
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/MorraMainWindow-") + name + QStringLiteral(".png"));
    }
    int Count(const QString& sql)
    {
        WaitForWriter();
        return Rows(sql).value(0).toInt();
    }

    TDeviceSimulator& Device() const { return *Devices.front(); }

    const TMibSpec* Spec = nullptr;
    int Crc = 5001;
};

TEST_F(MorraMapEditEndToEnd, APlacedMorraPollsAndItsTreeAndSystemPageFollowTheSimulator)
{
    StartEditingAs({ar_EditMapLayout, ar_LogManagement});
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Morra"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->BitmapName, "DEFAULTMORRABITMAP");
    auto* node = dynamic_cast<ovd::TMorraNode*>(def->Node);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Caption, "Morra Hotspot1");
    auto* rps = dynamic_cast<TMorra*>(node->Rps);
    ASSERT_TRUE(rps);
    QTreeWidgetItem* item = Browser().ItemOf(*node);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemTree(*item), (QStringList{"Identification", "Log Management"}));
    const int id = rps->RpsId;
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Rps WHERE RpsID = %1").arg(id)), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MorraLatestLogNumbers WHERE RpsId = %1").arg(id)), 4);

    Spec = &Fixtures.LoadInterface(TMonitorType::Morra, 5, false);
    Devices.push_back(std::make_unique<TDeviceSimulator>(*Spec));
    FillMorraDevice(Device(), *Spec, 5);
    const quint16 port = Device().ListenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(PointAtSimulator(*node, port));

    StopEditingAndSave();
    ASSERT_TRUE(RunUntil([&] { return rps->IsDataValid(); })) << rps->StatusText.toStdString();
    EXPECT_EQ(rps->LastSerialNumber, kMorraSerial);
    ASSERT_EQ(rps->GetNumberOfStrings(), kMorraSimulatedStrings);
    QStringList tree = ItemTree(*item);
    EXPECT_EQ(tree.size(), 2 + 3 + 3 * 12);
    EXPECT_EQ(tree.first(), "Identification");
    EXPECT_EQ(tree.last(), "Log Management");
    EXPECT_EQ(tree.mid(1, 3), (QStringList{"String 1", "- Bloc 1", "- Bloc 2"}));

    // The system page: the simulator's values.
    Browser().SelectNode(node);
    TMorraSystemForm* page = SystemPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ReserveTimeValue->text(), "300");
    EXPECT_EQ(page->RatedCapacityValue->text(), "600");
    EXPECT_EQ(page->NumberOfStringsValue->text(), "3");
    EXPECT_EQ(page->BlocsPerStringValue->text(), "12");
    EXPECT_EQ(page->BlocTypeValue->text(), "VRLA");
    EXPECT_EQ(page->StringCurrentTexts[1]->text(), rps->Strings->GetString(1).Current->GetValueAsString());
    EXPECT_EQ(page->StringTable->columnCount(), 4);
    EXPECT_TRUE(page->BlocInfos[2][11].Button->isEnabled());
    EXPECT_FALSE(page->BlocInfos[2][12].Button->isEnabled());
    EXPECT_FALSE(page->LowestVoltageMarker->isHidden());
    // The lowest voltage the simulator gives is string 1's bloc 1.
    EXPECT_EQ(page->MarkedBloc(), (std::pair<int, int>{0, 0}));
    Render(QStringLiteral("System"));

    // A bloc alarm and an urgent alarm of its string at the simulator: the bloc's button, the
    // string's picture and its urgency in the table.
    Simulate(QStringLiteral("rba-Bloc-Low-Voltage 2 7 1"));
    Simulate(QStringLiteral("rsua-String-Low-Voltage 2 1"));
    ASSERT_TRUE(Poll(*rps));
    EXPECT_EQ(page->BlocInfos[1][6].ImageIndex, kMorraNonUrgentImage);
    EXPECT_EQ(page->AlarmStates[TMorraSystemForm::BlocEntry(1, 6)], 1);
    EXPECT_EQ(page->AlarmStates[TMorraSystemForm::StringEntry(1)], 2);
    EXPECT_FALSE(page->StringAlarmImages[1]->pixmap().isNull());
    EXPECT_TRUE(page->StringAlarmImages[0]->pixmap().isNull());
    EXPECT_EQ(page->StringTable->item(1, 2)->text(), "/UA");
    Render(QStringLiteral("SystemAlarm"));

    // The bloc's button leads to its node, titled with its string.
    page->BlocInfos[1][6].Button->click();
    TNode* bloc = Browser().CurrentNode();
    ASSERT_TRUE(bloc);
    EXPECT_EQ(bloc->GetPath(), node->GetPath() + QStringLiteral("\\String 2\\Bloc 7"));
    EXPECT_EQ(dynamic_cast<TMorraChildNode*>(bloc)->GetQualifiedCaption(), "String 2 / Bloc 7");
    // The data-log view on the bloc's node asks for that string and bloc only.
    Browser().SetViewType(bvDataLog);
    auto* dataLog = dynamic_cast<TDatalogForm*>(Browser().ViewPage());
    ASSERT_TRUE(dataLog);
    ASSERT_TRUE(dataLog->Query());
    const TStringBlocFilter* filter = dataLog->Query()->GetStringBlocFilter();
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->SelectedStrings(), QList<int>{2});
    EXPECT_EQ(filter->SelectedBlocs(), QList<int>{7});
    Browser().SetViewType(bvSystem);

    // Two strings at the simulator: string 3 goes with its blocs, and the list keeps the count.
    Browser().SelectNode(node);
    SetMorraLayout(Device(), *Spec, 2, 12);
    ASSERT_TRUE(Poll(*rps, true));
    ASSERT_TRUE(RunUntil([&] { return rps->IsDataValid(); }));
    tree = ItemTree(*item);
    EXPECT_EQ(tree.size(), 2 + 2 + 2 * 12);
    EXPECT_FALSE(tree.contains("String 3"));
    EXPECT_EQ(tree.last(), "Log Management");
    EXPECT_EQ(SystemPage()->StringTable->columnCount(), 3);
    GetRpsList().FlushSave();
    TRpsList loaded;
    loaded.LoadFromFile();
    const auto* back = dynamic_cast<const TMorra*>(loaded.FindRps(id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetNumberOfStrings(), 2);

    // "Log Management": the unit's counts, and an upload switched there kept in the RPS list.
    Browser().SelectNode(node->GetChild(node->GetChildCount() - 1));
    auto* logs = dynamic_cast<TMorraLogManagementForm*>(Browser().SystemPage());
    ASSERT_TRUE(logs);
    EXPECT_NE(logs->Group(QStringLiteral("Events"))->TotalValue->text(), "?");
    QCheckBox* weekly = logs->Group(QStringLiteral("WeeklyFloat"))->CheckBox;
    ASSERT_TRUE(weekly->isEnabled());
    const bool weeklyWas = weekly->isChecked();
    weekly->click();
    TRpsList switched;
    switched.LoadFromFile();
    const auto* kept = dynamic_cast<const TMorra*>(switched.FindRps(id));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->UploadLogSettings(TMorraUploadLog::WeeklyFloat).Enabled, !weeklyWas);
    Render(QStringLiteral("LogManagement"));

    // The pages wrote nothing to the unit.
    EXPECT_EQ(rps->GetPendingChangeList()->GetCount(), 0);
}

}  // namespace
}  // namespace ovd::test
