// Each Gelvo, Hesta, Kemba and Jarol model placed on a map in the real main window, in a real
// browser window, over real node-tree and RPS-list files and the real facade on an upgraded
// embedded database: its edit tool and a click give its node with the page tree and a listed
// device; the node's properties point the device at a simulated controller over loopback TCP;
// leaving map editing saves; the device polls the simulator and registers; both files read back
// the same devices and nodes and are written again byte for byte. The node's page is the model's
// schematic showing what the device polled; an alarm raised at the device flashes the schematic's
// lamp and the map's indicator until it is acknowledged, and the rectifier image opens the
// Rectifiers page.

#include "app/maps/endtoend/SimulatedMapEdit.h"
#include "devices/ryndo/RyndoWorld.h"

#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/controls/Meter.h"
#include "app/maps/AlarmFrame.h"
#include "app/maps/MapFrm.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "app/browser/FormStateFile.h"
#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/pages/KembaLvdFrm.h"
#include "devices/ryndo/pages/RyndoLvdFrm.h"
#include "devices/ryndo/pages/RyndoTempCompFrm.h"
#include "polling/RpsPendingChangeList.h"
#include <QLineEdit>
#include <QLineSeries>
#include <QTabBar>
#include <QValueAxis>
#include "devices/ryndo/pages/RyndoSchematic.h"
#include "simulator/RyndoAlarms.h"
#include "simulator/RyndoDevices.h"
#include "simulator/RyndoMeasurements.h"

#include <QScopeGuard>
#include <QTest>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

using enum TMonitorType;

class RyndoMapEditEndToEndTest : public SimulatedMapEditTest<TRyndoPontal> {
protected:
    void InstallModels() override
    {
        InstallRyndoInterfaces(GetAppConfig().GetDataPath());
        RegisterRyndoModels();
    }
    void SetUp() override
    {
        SimulatedMapEditTest::SetUp();
        // The writes' lock state reads wait on the test's timers (RunUntilWritten).
        LockStateOnTestTimers({Hesta, Kemba});
    }
    void TearDown() override
    {
        SimulatedMapEditTest::TearDown();
        // Alarms a test raised go with the list.
        FreeGlobalAlarmList();
    }
    void RegisterNodeClasses() override { RegisterRyndoNodes(); }

    // The model's tool and a click at the place-th point of a grid of four columns over the map.
    TMapHotSpotDef* Place(const QString& tool, const QString& name, int place)
    {
        const QRect area = MapPage() ? MapPage()->PictureArea() : QRect();
        return PlaceWithTool(tool, name, QPoint(area.width() * (1 + place % 4) / 6, area.height() * (1 + place / 4) / 4));
    }
    // A simulated controller of the model, listening on loopback.
    quint16 StartSimulator(TMonitorType model, int version, const QByteArray& serial)
    {
        const TMibSpec& spec = Fixtures.LoadInterface(model, version, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(spec));
        FillRyndoDevice(*Devices.back(), spec, SlaveDeviceTypeOf(model), version, serial);
        return Devices.back()->ListenTcp();
    }
    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(RyndoMapEditEndToEndTest, EachModelsToolPlacesANodeWhoseDevicePollsTheSimulatorAndIsSaved)
{
    struct TCase {
        TMonitorType Model;
        const char* Tool;
        const char* Name;
        const char* ClassName;
        int Version;
        const char* Serial;
    };
    const TCase cases[] = {
        {Gelvo, "Gelvo", "Gelvo Hotspot1", "TGelvoNode", 39, "GV-0001"},
        {Dumar, "Dumar", "Dumar Hotspot1", "TDumarNode", 20, "DM-0002"},
        {Eskel_00c, "Eskel_00c", "Eskel-00c Hotspot1", "TEskel_00cNode", 44, "EC-0003"},
        {Hesta, "Hesta", "Hesta Hotspot1", "THestaNode", 135, "HS-0004"},
        {Eskel, "Eskel", "Eskel Hotspot1", "TEskelNode", 68, "ES-0005"},
        {Kemba, "Kemba", "Kemba Hotspot1", "TKembaNode", 56, "KB-0006"},
        {Jarol, "Jarol", "Jarol Hotspot1", "TJarolNode", 14, "JR-0007"},
    };
    struct TPlaced {
        TRyndoRootNode* Node;
        int RpsId;
        QString Port;
        QStringList Tree;
    };
    std::vector<TPlaced> placed;
    Main->SetEditLayoutMode(true);
    Editing = true;
    int place = 0;
    for (const TCase& c : cases) {
        const std::string label = c.Tool;
        TMapHotSpotDef* def = Place(QLatin1String(c.Tool), QLatin1String(c.Name), place++);
        ASSERT_TRUE(def) << label;
        auto* node = dynamic_cast<TRyndoRootNode*>(def->Node);
        ASSERT_TRUE(node) << label;
        EXPECT_EQ(node->NodeClassName(), QLatin1String(c.ClassName)) << label;
        ASSERT_TRUE(node->Rps) << label;
        EXPECT_EQ(GetRpsList().FindRps(node->Rps->RpsId), node->Rps) << label;
        EXPECT_EQ(node->Rps->Identity->MonitorType, c.Model) << label;
        // The browser shows the page tree the node built.
        QTreeWidgetItem* item = Browser().ItemOf(*node);
        ASSERT_TRUE(item) << label;
        EXPECT_EQ(ItemTree(*item), NodeTree(*node)) << label;
        EXPECT_TRUE(ItemTree(*item).contains(QStringLiteral("- Battery Test"))) << label;

        // Its properties point it at the simulator, with comms on.
        const quint16 port = StartSimulator(c.Model, c.Version, c.Serial);
        ASSERT_NE(port, 0) << label;
        ASSERT_TRUE(PointAtSimulator(*node, port)) << label;
        placed.push_back({node, node->Rps->RpsId, QString::number(port), NodeTree(*node)});
    }

    // Leaving map editing saves the layout.
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    Editing = false;
    EXPECT_FALSE(Browser().EditMode());

    for (size_t i = 0; i < placed.size(); ++i) {
        TRps& rps = *placed[i].Node->Rps;
        ASSERT_TRUE(RunUntil([&] { return rps.Registered; })) << cases[i].Tool << ": " << rps.StatusText.toStdString();
        EXPECT_EQ(rps.LastSerialNumber, QLatin1String(cases[i].Serial)) << cases[i].Tool;
    }
    WaitForWriter();
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(Rows(QStringLiteral("SELECT Name, LastRegisteredSerialNumber FROM Rps WHERE RpsID = %1").arg(placed[i].RpsId)),
                  QStringList{QStringLiteral("%1|%2").arg(QLatin1String(cases[i].Name), QLatin1String(cases[i].Serial))});
    }
    for (int i = 0; i < GetRpsList().GetCount(); ++i)
        GetRpsList().GetRps(i)->DisableComms();

    // Both files, written again with the devices' polled identities, read again from scratch give
    // the same devices and nodes, and are written again as they were.
    ASSERT_TRUE(GetRpsList().SaveToFile());
    ASSERT_TRUE(GetNodeList().SaveToFile());
    const QByteArray rpsFile = FileBytes(GetAppConfig().GetRpsListFileName());
    const QByteArray nodeFile = FileBytes(GetAppConfig().GetNodeListFileName());
    ASSERT_FALSE(rpsFile.isEmpty());
    ASSERT_FALSE(nodeFile.isEmpty());
    CloseWindows();
    ReleaseNodeList();
    ResetRpsList();
    GetRpsList().LoadFromFile();
    ASSERT_FALSE(GetNodeList().LoadFailed());
    for (size_t i = 0; i < placed.size(); ++i) {
        const std::string label = cases[i].Tool;
        TRps* listed = GetRpsList().FindRps(placed[i].RpsId);
        ASSERT_TRUE(listed) << label;
        EXPECT_EQ(listed->Identity->MonitorType, cases[i].Model) << label;
        EXPECT_EQ(listed->CommsSettings->IpPort, placed[i].Port) << label;
        const TMapHotSpotDef* found = GetNodeList().GetRoot()->FindMapHotSpotDef(QLatin1String(cases[i].Name));
        ASSERT_TRUE(found) << label;
        auto* reloaded = dynamic_cast<const TRyndoRootNode*>(found->Node);
        ASSERT_TRUE(reloaded) << label;
        EXPECT_EQ(reloaded->NodeClassName(), QLatin1String(cases[i].ClassName)) << label;
        EXPECT_EQ(reloaded->Rps, listed) << label;
        EXPECT_EQ(NodeTree(*reloaded), placed[i].Tree) << label;
    }
    ASSERT_TRUE(GetRpsList().SaveToFile());
    ASSERT_TRUE(GetNodeList().SaveToFile());
    EXPECT_EQ(FileBytes(GetAppConfig().GetRpsListFileName()), rpsFile);
    EXPECT_EQ(FileBytes(GetAppConfig().GetNodeListFileName()), nodeFile);
}

TEST_F(RyndoMapEditEndToEndTest, TheSchematicShowsThePolledValuesAndFlashesTheAlarmsLampUntilAcknowledged)
{
    struct TCase {
        TMonitorType Model;
        const char* Tool;
        int Version;
        const char* BatteryCurrent;
    };
    const TCase cases[] = {
        {Dumar, "Dumar", 20, "rana-Battery-Current"},
        {Hesta, "Hesta", 137, "rDynamics-Battery-Current"},
        {Kemba, "Kemba", 56, "rSystemAnalogs-Battery-Current"},
        {Jarol, "Jarol", 14, "rSystemAnalogs-Battery-Current"},
    };
    // The main window hears of alarm changes, as the program registers it.
    FreeGlobalAlarmList();
    UseAlarmList();
    TMainFormAlarmHost host(*Main);
    IAlarmListHost* const previousHost = SetAlarmListHost(&host);
    IAlarmCounts* const previousCounts = SetAlarmCounts(&host);
    const auto restoreHost = qScopeGuard([previousHost, previousCounts] {
        SetAlarmListHost(previousHost);
        SetAlarmCounts(previousCounts);
    });
    std::vector<TRyndoRootNode*> nodes;
    Main->SetEditLayoutMode(true);
    Editing = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Tool);
        TMapHotSpotDef* def = Place(QLatin1String(c.Tool), QString(), static_cast<int>(nodes.size()));
        auto* node = def ? dynamic_cast<TRyndoRootNode*>(def->Node) : nullptr;
        ASSERT_TRUE(node && node->Rps);
        const quint16 port = StartSimulator(c.Model, c.Version, "SN-" + QByteArray(c.Tool));
        const TMibSpec& spec = Fixtures.LoadInterface(c.Model, c.Version, false);
        FillRyndoMeasurements(*Devices.back(), spec);
        // 12 A out of the battery, big-endian.
        Devices.back()->SetData(RyndoDataId(spec, QLatin1String(c.BatteryCurrent)), QByteArray::fromHex("FFF4"));
        // The Kemba's alarm 2 is critical, read with the configuration at registration.
        if (c.Model == Kemba) {
            ASSERT_TRUE(SetRyndoCell(*Devices.back(), spec, QStringLiteral("c-Alarm-Severity"), 1, QByteArray(1, 1)));
        }
        ASSERT_TRUE(PointAtSimulator(*node, port));
        nodes.push_back(node);
    }
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    Editing = false;

    // Each node's page is its model's schematic, showing what the device polled.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(cases[i].Tool);
        TRps& rps = *nodes[i]->Rps;
        ASSERT_TRUE(RunUntil([&] { return rps.Registered; })) << rps.StatusText.toStdString();
        Browser().SelectNode(nodes[i]);
        auto* page = dynamic_cast<IRyndoSchematicPage*>(Browser().SystemPage());
        ASSERT_TRUE(page);
        TRyndoSchematic& s = page->GetSchematic();
        rps.PollDataNow();
        ASSERT_TRUE(RunUntil([&] { return s.BusVoltage->text() == QLatin1String("5400"); })) << s.BusVoltage->text().toStdString();
        EXPECT_EQ(s.BatteryCurrent->text(), "-12");
        EXPECT_FALSE(s.BattCurPaintBox->isHidden());
        EXPECT_EQ(s.BattCurPaintBox->Direction(), -1);
    }

    // A critical alarm raised at the Kemba: its lamp flashes, and so does the map's indicator.
    TRyndoRootNode& kemba = *nodes[2];
    auto& rps = dynamic_cast<TMiniRps&>(*kemba.Rps);
    TDeviceSimulator& device = *Devices[2];
    const TMibSpec& spec = Fixtures.LoadInterface(Kemba, 56, false);
    Browser().SelectNode(GetNodeList().GetRoot());
    ASSERT_TRUE(MapPage());
    EXPECT_FALSE(MapPage()->BlinkTimerActive());
    ASSERT_TRUE(SetRyndoCell(device, spec, QStringLiteral("r-Alarm-State"), 1, QByteArray(1, 5)));
    rps.PollDataNow();
    ASSERT_TRUE(RunUntil([&] {
        const TSystemAlarm* alarm = rps.GetRpsAlarmList()->FindSystemAlarm(2);
        return alarm && alarm->IsActive() && alarm->IsCritical();
    }));
    EXPECT_TRUE(RunUntil([&] { return IsUnacknowledgedAlarmState(kemba.AlarmState); }));
    EXPECT_TRUE(IsUnacknowledgedAlarmState(GetNodeList().GetRoot()->AlarmState));
    EXPECT_TRUE(RunUntil([&] { return MapPage()->BlinkTimerActive(); }));
    Browser().SelectNode(&kemba);
    TRyndoSchematic& s = dynamic_cast<IRyndoSchematicPage&>(*Browser().SystemPage()).GetSchematic();
    EXPECT_TRUE(s.AlarmFlashTimer.isActive());
    EXPECT_EQ(s.LampColour(s.CriticalLamp), ColorFromBgr(kRyndoCriticalColour));
    s.AlarmFlashTimerTimer();
    EXPECT_EQ(s.LampColour(s.CriticalLamp), ColorFromBgr(kRyndoLampOffColour));

    // Acknowledged, the lamp stays lit and nothing flashes.
    {
        TAlarmUpdateBatch batch;
        rps.GetRpsAlarmList()->FindSystemAlarm(2)->Acknowledge();
    }
    EXPECT_TRUE(RunUntil([&] { return !s.AlarmFlashTimer.isActive(); }));
    EXPECT_EQ(s.LampColour(s.CriticalLamp), ColorFromBgr(kRyndoCriticalColour));
    EXPECT_TRUE(RunUntil([&] { return !IsUnacknowledgedAlarmState(kemba.AlarmState); }));
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty())
        Main->grab().save(out + QStringLiteral("/RyndoSchematicMainWindow.png"));

    // The rectifier image opens the Rectifiers page.
    QTest::mouseClick(s.RectImage, Qt::LeftButton);
    ASSERT_TRUE(Browser().CurrentNode());
    EXPECT_EQ(Browser().CurrentNode(), kemba.FindPageNode({"Rectifiers"}));
    Browser().SelectNode(GetNodeList().GetRoot());
    EXPECT_FALSE(MapPage()->BlinkTimerActive());
}

// The temperature compensation, LVD and Kemba LVD pages over devices polling the simulator: a
// Hesta slope typed on its page is written inside the lock and read back, the curve following; a
// Kemba's table LVDs get a tab each, a reconnect voltage typed on the second tab goes into that LVD,
// a disconnect voltage there that breaks the interface's rule over the row shows the warning colour
// and is kept from the device, and the tab survives leaving the page and a restart of the window
// layout; a Jarol's LVD page shows its delay and a cycle chart ending at 1.15 times the maximum
// voltage; a Gelvo's LVD2 its slave mode.
TEST_F(RyndoMapEditEndToEndTest, ControlPagesShowAndWriteWhatTheSimulatorHolds)
{
    struct TCase {
        TMonitorType Model;
        const char* Tool;
        int Version;
    };
    const TCase cases[] = {{Hesta, "Hesta", 137}, {Kemba, "Kemba", 56}, {Jarol, "Jarol", 14}, {Gelvo, "Gelvo", 20}};
    Main->SetEditLayoutMode(true);
    Editing = true;
    std::vector<TRyndoRootNode*> nodes;
    std::vector<const TMibSpec*> specs;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Tool);
        TMapHotSpotDef* def = Place(QLatin1String(c.Tool), QString(), static_cast<int>(nodes.size()));
        auto* node = def ? dynamic_cast<TRyndoRootNode*>(def->Node) : nullptr;
        ASSERT_TRUE(node && node->Rps);
        const quint16 port = StartSimulator(c.Model, c.Version, "SN-" + QByteArray(c.Tool));
        specs.push_back(&Fixtures.LoadInterface(c.Model, c.Version, false));
        FillRyndoMeasurements(*Devices.back(), *specs.back());
        // The Kemba's table LVDs disconnect at 46 V and reconnect at 50 V, with voltage disconnect
        // enabled, so that the interface's rule over each row applies.
        for (int row = 1; c.Model == Kemba && row <= 4; ++row) {
            const std::pair<const char*, QByteArray> cells[] = {{"c-Enable-LVD-Voltage-Disconnect", QByteArray(1, 20)},
                                                                {"c-LVD-Disconnect-Voltage", QByteArray::fromHex("002e")},
                                                                {"c-LVD-Reconnect-Voltage", QByteArray::fromHex("0032")}};
            for (const auto& [column, bytes] : cells)
                ASSERT_TRUE(SetRyndoCell(*Devices.back(), *specs.back(), QLatin1String(column), row, bytes)) << column;
        }
        ASSERT_TRUE(PointAtSimulator(*node, port));
        nodes.push_back(node);
    }
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    Editing = false;
    for (TRyndoRootNode* node : nodes)
        ASSERT_TRUE(RunUntil([&] { return node->Rps->Registered; })) << node->Rps->StatusText.toStdString();
    // An operator who may change settings.
    auto user = std::make_unique<TUser>(Main->CurrentUser());
    user->SetUserId(QStringLiteral("Operator"));
    user->SetRight(ar_ConfigChanges, true);
    Main->SetCurrentUser(std::move(user));
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    const auto typeInto = [](QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const auto download = [this](TRps& rps, TDeviceSimulator& device) {
        device.Log.clear();
        rps.SendPendingChanges();
        return RunUntilWritten([&] { return !rps.IsSendingPendingChanges() && rps.GetPendingChangeList()->GetCount() == 0; });
    };
    const auto repoll = [this](TRps& device) {
        auto& rps = dynamic_cast<TMiniRps&>(device);
        rps.LastPollTime = 0;
        rps.PollDataNow();
        return RunUntil([&] { return rps.LastPollTime != 0; });
    };

    // The Hesta's slope, typed and downloaded inside the database lock, comes back and draws the curve.
    TRps& hesta = *nodes[0]->Rps;
    Browser().SelectNode(nodes[0]->FindPageNode({"Control Processes", "Temperature Compensation"}));
    auto* tc = dynamic_cast<THestaTempCompForm*>(Browser().SystemPage());
    ASSERT_TRUE(tc);
    ASSERT_TRUE(tc->SlopeValue->isEnabled());
    typeInto(tc->SlopeValue, QStringLiteral("3"));
    ASSERT_EQ(hesta.GetPendingChangeList()->GetCount(), 1);
    ASSERT_TRUE(download(hesta, *Devices[0])) << Devices[0]->Log.join(QLatin1Char(' ')).toStdString();
    const int slopeId = RyndoDataId(*specs[0], QStringLiteral("cConfigItems-Temperature-Compensation-Slope"));
    EXPECT_EQ(Devices[0]->Data(slopeId), QByteArray::fromHex("0003"));
    const QString write = QStringLiteral("Write %1").arg(slopeId);
    const QStringList& log = Devices[0]->Log;
    // The write lies between the lock's opening and its update.
    const qsizetype open = log.indexOf(QStringLiteral("Open"));
    EXPECT_TRUE(open >= 0 && open < log.indexOf(write) && log.indexOf(write) < log.indexOf(QStringLiteral("Update"), open))
        << log.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(repoll(hesta));
    EXPECT_EQ(tc->SlopeValue->text(), "3");
    const float reference = static_cast<float>(RyndoDisplayRealValue(dynamic_cast<THesta&>(hesta).TC->ReferenceTemperature));
    const float cells = static_cast<float>(RyndoRealValue(dynamic_cast<THesta&>(hesta).Batteries->CellsPerString));
    ASSERT_EQ(tc->TCSeries->points().size(), 4);
    EXPECT_FLOAT_EQ(tc->TCSeries->points()[2].y(), (50 - reference) * 3 * cells);

    // The Kemba: a tab per table LVD; a reconnect voltage typed on the second goes into the second LVD.
    auto& kemba = dynamic_cast<TKemba&>(*nodes[1]->Rps);
    TRpsChildNode* lvdNode = nodes[1]->FindPageNode({"Control Processes", "LVD"});
    Browser().SelectNode(lvdNode);
    auto* lvd = dynamic_cast<TKembaLVDForm*>(Browser().SystemPage());
    ASSERT_TRUE(lvd);
    EXPECT_EQ(lvd->TabControl1->count(), kemba.LVDs->GetLvdCount());
    ASSERT_GE(lvd->TabControl1->count(), 2);
    QTest::mouseClick(lvd->TabControl1, Qt::LeftButton, {}, lvd->TabControl1->tabRect(1).center());
    ASSERT_EQ(lvd->TabControl1->currentIndex(), 1);
    typeInto(lvd->ReconnectVoltageValue, QStringLiteral("52"));
    auto* second = dynamic_cast<TEditableMibObject*>(kemba.LVDs->GetLvd(2)->ReconnectVoltage);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetNewValueAsString(), "52");
    ASSERT_TRUE(download(kemba, *Devices[1])) << Devices[1]->Log.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(repoll(kemba));
    EXPECT_EQ(lvd->ReconnectVoltageValue->text(), "52");
    EXPECT_EQ(kemba.LVDs->GetLvd(2)->ReconnectVoltage->GetValueAsString(), "52");
    EXPECT_NE(kemba.LVDs->GetLvd(1)->ReconnectVoltage->GetValueAsString(), "52");

    // A disconnect voltage typed on the same tab above that reconnect voltage breaks the rule over
    // the row: the edit shows the warning colour, and sending the changes neither opens the lock nor
    // writes the cell, which the device keeps.
    typeInto(lvd->DisconnectVoltageValue, QStringLiteral("60"));
    // Enter stored the value and left the page where it was.
    ASSERT_EQ(Browser().SystemPage(), lvd);
    auto* breaking = dynamic_cast<TEditableMibObject*>(kemba.LVDs->GetLvd(2)->DisconnectVoltage);
    ASSERT_TRUE(breaking);
    EXPECT_EQ(breaking->GetNewValueAsString(), "60");
    EXPECT_FALSE(breaking->IsValid());
    const QColor warning = ColorFromBgr(0x0000FF);
    const auto textColour = [](const QWidget* w) { return w->palette().color(QPalette::Text); };
    EXPECT_TRUE(RunUntil([&] { return textColour(lvd->DisconnectVoltageValue) == warning; }))
        << textColour(lvd->DisconnectVoltageValue).name().toStdString();
    if (const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); !out.isEmpty())
        lvd->LVDPanel->grab().save(out + QStringLiteral("/KembaLvdRuleWarning.png"));
    TDeviceSimulator& kembaDevice = *Devices[1];
    const int disconnectId = RyndoColumnDataId(*specs[1], QStringLiteral("c-LVD-Disconnect-Voltage"));
    kembaDevice.Log.clear();
    kembaDevice.CellLog.clear();
    kemba.SendPendingChanges();
    ASSERT_TRUE(RunUntilWritten([&] { return !kemba.IsSendingPendingChanges(); }));
    // A poll queued after the sending has seen it through.
    ASSERT_TRUE(repoll(kemba));
    EXPECT_FALSE(kembaDevice.Log.contains(QStringLiteral("Open"))) << kembaDevice.Log.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(kembaDevice.CellLog.filter(QStringLiteral("Write %1[").arg(disconnectId)).isEmpty())
        << kembaDevice.CellLog.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(kembaDevice.Cell(disconnectId, 2), QByteArray::fromHex("002e"));
    EXPECT_EQ(breaking->GetState(), TEditableItemState::pcsInvalid);
    EXPECT_EQ(kemba.GetPendingChangeList()->GetCount(), 1);
    EXPECT_EQ(textColour(lvd->DisconnectVoltageValue), warning);
    breaking->CancelChange();

    // The tab survives leaving the page and a restart of the window layout.
    Browser().SelectNode(nodes[1]);
    Browser().SelectNode(lvdNode);
    lvd = dynamic_cast<TKembaLVDForm*>(Browser().SystemPage());
    ASSERT_TRUE(lvd);
    EXPECT_EQ(lvd->TabControl1->currentIndex(), 1);
    Browser().SelectNode(GetNodeList().GetRoot());
    SaveLayout(*Main);
    CloseWindows();
    RestoreLayout(*Main);
    Window = ActiveBrowserWindow(*Main);
    ASSERT_TRUE(Window);
    Browser().SelectNode(lvdNode);
    lvd = dynamic_cast<TKembaLVDForm*>(Browser().SystemPage());
    ASSERT_TRUE(lvd);
    EXPECT_EQ(lvd->TabControl1->currentIndex(), 1);

    // The Jarol's LVD1: its delay as the simulator holds it, the voltage axis 15 % above the maximum.
    auto& jarol = dynamic_cast<TJarol&>(*nodes[2]->Rps);
    Browser().SelectNode(nodes[2]->FindPageNode({"Control Processes", "LVD1"}));
    auto* jarolLvd = dynamic_cast<TJarolLVD1Form*>(Browser().SystemPage());
    ASSERT_TRUE(jarolLvd && jarolLvd->DisconnectDelayValue);
    EXPECT_EQ(jarolLvd->DisconnectDelayValue->text(), jarol.LVD1->TimerDelay->GetValueAsString());
    EXPECT_NE(jarolLvd->DisconnectDelayValue->text(), "?");
    const double maximum = RyndoRealValue(jarol.Voltages->MaxSystemVoltage);
    ASSERT_TRUE(std::isfinite(maximum));
    EXPECT_NEAR(jarolLvd->LeftAxis->max(), 1.15 * maximum, 1e-6);

    // The Gelvo's LVD2: its slave mode as the simulator holds it.
    auto& gelvo = dynamic_cast<TGelvo&>(*nodes[3]->Rps);
    Browser().SelectNode(nodes[3]->FindPageNode({"Control Processes", "LVD2"}));
    auto* gelvoLvd = dynamic_cast<TGelvoLVD2Form*>(Browser().SystemPage());
    ASSERT_TRUE(gelvoLvd && gelvoLvd->SlaveModeValue && gelvo.LVD2 && gelvo.LVD2->SlaveModeEnable);
    gelvo.PollDataNow();
    EXPECT_TRUE(RunUntil([&] {
        return gelvoLvd->SlaveModeValue->text() != "?"
            && gelvoLvd->SlaveModeValue->text() == gelvo.LVD2->SlaveModeEnable->GetValueAsString();
    })) << gelvoLvd->SlaveModeValue->text().toStdString();
}

}  // namespace
}  // namespace ovd::test
