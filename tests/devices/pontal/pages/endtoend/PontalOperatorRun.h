#pragma once
// A Pontal placed from the map in the real main window, holding a release-4 Fyrna (configuration
// 203) and a Kemba 56 (and, where a run asks, a Belko 6) that an operator placed on the Pontal's
// page with their tools, each pointed at a simulator of its own over loopback TCP and polled until
// registered: the grouped channels fill the Pontal's groups and the group nodes appear. The steps
// the runs share: the group page of a group, a label typed on it, the simulators' logs, a group's
// alarm seen on its node and its hot spot.

#include "app/maps/endtoend/SimulatedMapEdit.h"
#include "devices/ryndo/RyndoWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/maps/AlarmFrame.h"
#include "app/maps/HotSpot.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoNode.h"
#include "devices/framework/RpsAlarmBehaviour.h"
#include "app/browser/ViewServices.h"
#include "app/model/GroupNameList.h"
#include "comms/transactions/FyrnaTransaction.h"
#include "comms/transactions/HestaTransaction.h"
#include "devices/fyrna/FyrnaModel.h"
#include "devices/fyrna/FyrnaPollingManager.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "devices/pontal/PontalChannel.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/PontalModel.h"
#include "devices/pontal/PontalRps.h"
#include "devices/pontal/pages/PontalFrm.h"
#include "devices/pontal/pages/PontalGroupFrm.h"
#include "devices/pontal/pages/PontalNode.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "mib/EditableMibObject.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/BelkoDevice.h"
#include "simulator/FyrnaDevice.h"
#include "simulator/RyndoDevices.h"
#include "simulator/RyndoToggle.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace ovd::test {

class PontalOperatorRun : public SimulatedMapEditTest<TRyndoPontal> {
protected:
    static inline const QByteArray kKembaPassword = "secret";
    // The Fyrna's digital state 1 (configuration 203): its status, group and label columns.
    static constexpr int kFyrnaStateStatusId = 16421;
    static constexpr int kFyrnaStateGroupId = 16422;
    static constexpr int kFyrnaStateLabelId = 16423;
    // The groups the simulators' channels are in.
    static constexpr int kFyrnaGroup = 3;
    static constexpr int kKembaGroup = 2;
    // The Belko's external analogue input 1 "Room" (with its high and low states) joins the Kemba's
    // group.
    static constexpr int kBelkoGroup = kKembaGroup;

    void InstallModels() override
    {
        InstallRyndoInterfaces(GetAppConfig().GetDataPath());
        for (const QString& file : QDir(FixturesPath("interfaces")).entryList({"Fyrna-*-MIB-*.xml"}))
            QFile::copy(FixturesPath("interfaces/") + file, GetAppConfig().GetDataPath() + file);
        QFile::copy(BuiltFixturesPath("interfaces/Belko-MIB-6.bin"), GetAppConfig().GetDataPath() + "Belko-MIB-6.bin");
        RegisterRyndoModels();
        RegisterFyrnaModel();
        RegisterBelkoModel();
        RegisterPontalModel();
    }
    void RegisterNodeClasses() override
    {
        RegisterRyndoNodes();
        RegisterFyrnaNode();
        RegisterBelkoNode();
        RegisterPontalNode();
    }
    void SetUp() override
    {
        SimulatedMapEditTest::SetUp();
        TFyrna::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
        TBelko::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
        // The configuration locks' state reads wait on the test's timers.
        GetCommManager().RegisterTransaction<THestaTransaction>(TMonitorType::Kemba, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<THestaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
        GetCommManager().RegisterTransaction<TFyrnaTransaction>(TMonitorType::Fyrna, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
        // The real global alarm list, hosted by the main window.
        FreeGlobalAlarmList();
        UseAlarmList();
        Host = std::make_unique<TMainFormAlarmHost>(*Main);
        FPreviousHost = SetAlarmListHost(Host.get());
        FPreviousCounts = SetAlarmCounts(Host.get());
        // The program's behaviour class reads the tree back at a restart: the root gets one of it.
        GetNodeList().GetRoot()->AlarmBehaviour = TRpsAlarmBehaviour::Create();
    }
    void TearDown() override
    {
        if (Pontal) {
            TRpsPendingChangeList& pending = *Pontal->GetPendingChangeList();
            for (int i = pending.GetCount() - 1; i >= 0; --i)
                pending.GetItem(i).CancelChange();
        }
        SimulatedMapEditTest::TearDown();
        // A group renamed by one run is not the next run's.
        GetGroupNameList().Clear();
        TFyrna::SetNextServices(std::nullopt);
        TBelko::SetNextServices(std::nullopt);
        ResetBrowserServices();
        FreeGlobalAlarmList();
        SetAlarmListHost(FPreviousHost);
        SetAlarmCounts(FPreviousCounts);
        Host.reset();
    }

    // The Fyrna's simulator: a digital state in kFyrnaGroup labelled "Door".
    void StartFyrnaSimulator()
    {
        const TMibSpec& config = Fixtures.LoadInterface(TMonitorType::Fyrna, 203, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(config));
        FyrnaDevice = Devices.back().get();
        FyrnaDevice->AddInterface(Fixtures.LoadInterface(TMonitorType::Fyrna, 106, true));
        FillFyrnaDevice(*FyrnaDevice, 203, 106);
        for (const auto& [command, counts] : {std::pair{18, 1}, std::pair{24, 5}, std::pair{25, 3}, std::pair{26, 2},
                                                   std::pair{27, 1}})
            FyrnaDevice->SetData(0x4000 + command, QByteArray(counts, 4));
        FyrnaDevice->SetCell(kFyrnaStateStatusId, 1, QByteArray(1, 20));
        FyrnaDevice->SetCell(kFyrnaStateGroupId, 1, QByteArray(1, kFyrnaGroup));
        FyrnaDevice->SetCell(kFyrnaStateLabelId, 1, FyrnaText("Door"));
    }
    // The Kemba's simulator: analogue input 1 "Fuel", digital output 1 and smart alarm 1 in
    // kKembaGroup.
    void StartKembaSimulator()
    {
        KembaSpec = &Fixtures.LoadInterface(TMonitorType::Kemba, 56, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(*KembaSpec));
        KembaDevice = Devices.back().get();
        FillRyndoDevice(*KembaDevice, *KembaSpec, SlaveDeviceTypeOf(TMonitorType::Kemba), 56, "KB-0110");
        LearnRyndoLogin(*KembaDevice, *KembaSpec, kKembaPassword);
        KembaDevice->SetCell(KembaId("cAIConfig-AI-Name"), 1, RyndoText("Fuel"));
        KembaDevice->SetCell(KembaId("cAIConfig-AI-Status"), 1, QByteArray(1, '\x01'));
        KembaDevice->SetCell(KembaId("cAIConfig-AI-Group"), 1, QByteArray(1, kKembaGroup));
        KembaDevice->SetCell(KembaId("cDOConfig-DO-Status"), 1, QByteArray(1, '\x01'));
        KembaDevice->SetCell(KembaId("cDOConfig-DO-Group"), 1, QByteArray(1, kKembaGroup));
        // Smart alarm 1, major, in the same group, inactive.
        KembaDevice->SetCell(KembaId("cSmartAlarmConfig1-Smart-Alarm-Group"), 1, QByteArray(1, kKembaGroup));
        KembaDevice->SetCell(KembaId("cSmartAlarmConfig1-Smart-Alarm-Name"), 1, RyndoText("Smart"));
        KembaDevice->SetCell(KembaId("c-Smart-Alarm-Severity"), 1, QByteArray(1, 2));
        KembaDevice->SetCell(KembaId("r-Smart-Alarm-State"), 1, QByteArray(1, 0));
        // Its mode on, and so under control; the mode follows a manual output written, as the
        // controller's does (output 0 off, 2 on).
        const int mode = KembaId("r-DO-State");
        const int control = KembaId("r-DO-Control-State");
        KembaDevice->SetCell(mode, 1, QByteArray(1, 1));
        KembaDevice->OnWritten = [device = KembaDevice, previous = KembaDevice->OnWritten, mode, control](int dataId) {
            if (previous)
                previous(dataId);
            const QByteArray written = device->Cell(control, 1);
            if (dataId == control && !written.isEmpty() && (written[0] == 0 || written[0] == 2))
                device->SetCell(mode, 1, QByteArray(1, static_cast<char>(written[0] == 2 ? 1 : 0)));
        };
    }
    int KembaId(const char* column) const
    {
        return KembaSpec->FindMibTableColumn(QString::fromLatin1(column))->DataId;
    }
    // The Belko's simulator: external analogue input 1 "Room" reading 21.5 in kBelkoGroup.
    void StartBelkoSimulator()
    {
        BelkoSpec = &Fixtures.LoadInterface(TMonitorType::Belko, 6, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(*BelkoSpec));
        BelkoDevice = Devices.back().get();
        FillBelkoDevice(*BelkoDevice, *BelkoSpec, 6);
        SetBelkoItem(*BelkoDevice, *BelkoSpec, QStringLiteral("caie-Group-Tag 1 %1").arg(kBelkoGroup));
        SetBelkoItem(*BelkoDevice, *BelkoSpec, QStringLiteral("reat-Value 1 21.5"));
    }

    // An operator with the layout, comms, configuration and control rights places a Pontal on the
    // root map and, on its page, a Kemba and a Fyrna; their properties point at the simulators;
    // leaving map editing saves and the members poll until registered. False when a step fails.
    bool PlacePontalWithMembers()
    {
        StartFyrnaSimulator();
        StartKembaSimulator();
        if (WithBelko)
            StartBelkoSimulator();
        StartEditingAs({ar_EditMapLayout, ar_EditComms, ar_ConfigChanges, ar_ControlProcesses});
        Browser().SelectNode(GetNodeList().GetRoot());
        TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Pontal"), QStringLiteral("Pontal Hotspot1"));
        PontalNode = def ? dynamic_cast<TPontalNode*>(def->Node) : nullptr;
        if (!PontalNode || !PontalNode->GetPontal())
            return false;
        Pontal = PontalNode->GetPontal();
        Browser().GoToNode(*PontalNode);
        KembaNode = PlaceOnPontalPage("Kemba", {1, 3});
        FyrnaNode = PlaceOnPontalPage("Fyrna", {2, 3});
        if (!KembaNode || !FyrnaNode)
            return false;
        dynamic_cast<TRyndoPontal&>(*KembaNode->Rps).Password = QString::fromLatin1(kKembaPassword);
        const quint16 kembaPort = KembaDevice->ListenTcp();
        const quint16 fyrnaPort = FyrnaDevice->ListenTcp();
        if (!kembaPort || !fyrnaPort || !PointAtSimulator(*KembaNode, kembaPort) || !PointAtSimulator(*FyrnaNode, fyrnaPort))
            return false;
        if (WithBelko) {
            BelkoNode = PlaceOnPontalPage("Belko", {3, 3});
            const quint16 belkoPort = BelkoDevice->ListenTcp();
            if (!BelkoNode || !belkoPort || !PointAtSimulator(*BelkoNode, belkoPort))
                return false;
        }
        StopEditingAndSave();
        return PollUntilGroupsShow();
    }
    // Both members polled until registered and their group nodes shown.
    bool PollUntilGroupsShow()
    {
        return RunUntil([this] { return Kemba() && Kemba()->Registered && Fyrna() && Fyrna()->Registered && GroupNode(kFyrnaGroup) && GroupNode(kKembaGroup)
                                        && (!WithBelko || (Belko() && Belko()->Registered)); },
                        [this] {
                            CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
                            Timers.Fire(1000);
                        });
    }
    // The program restarted over the same files and database: the Pontal and its members found again
    // on the maps, polled until their group nodes are back; false when any is missing.
    bool RestartAndPollAgain()
    {
        PontalNode = nullptr;
        Pontal = nullptr;
        KembaNode = FyrnaNode = BelkoNode = nullptr;
        if (!RestartProgram())
            return false;
        PontalNode = dynamic_cast<TPontalNode*>(GetNodeList().GetRoot()->FindChild(QStringLiteral("Pontal Hotspot1")));
        if (!PontalNode || !PontalNode->GetPontal())
            return false;
        Pontal = PontalNode->GetPontal();
        KembaNode = MemberNode("Kemba");
        FyrnaNode = MemberNode("Fyrna");
        BelkoNode = WithBelko ? MemberNode("Belko") : nullptr;
        return KembaNode && FyrnaNode && (!WithBelko || BelkoNode) && PollUntilGroupsShow();
    }
    // The member placed with that tool on the Pontal's page.
    TRpsRootNode* MemberNode(const char* tool) const
    {
        const TMapHotSpotDef* def = PontalNode->FindMapHotSpotDef(QString::fromLatin1(tool) + QStringLiteral(" Hotspot1"));
        return def ? dynamic_cast<TRpsRootNode*>(def->Node) : nullptr;
    }
    // A device tool on the Pontal's page, a click at (x, y) sixths of its picture.
    TRpsRootNode* PlaceOnPontalPage(const char* tool, QPoint sixths)
    {
        auto* page = dynamic_cast<TPontalForm*>(Browser().SystemPage());
        QAction* button = ToolButton(QString::fromLatin1(tool));
        if (!page || !button)
            return nullptr;
        button->setChecked(true);
        const QRect area = page->PictureArea();
        QTest::mouseClick(page, Qt::LeftButton, {}, area.topLeft() + QPoint(area.width() * sixths.x() / 6, area.height() * sixths.y() / 6));
        const TMapHotSpotDef* def = PontalNode->FindMapHotSpotDef(QString::fromLatin1(tool) + QStringLiteral(" Hotspot1"));
        return def ? dynamic_cast<TRpsRootNode*>(def->Node) : nullptr;
    }
    TRps* Kemba() const { return KembaNode ? KembaNode->Rps : nullptr; }
    TRps* Fyrna() const { return FyrnaNode ? FyrnaNode->Rps : nullptr; }
    TRps* Belko() const { return BelkoNode ? BelkoNode->Rps : nullptr; }
    TPontalChildNode* GroupNode(int group) const { return PontalNode ? PontalNode->FindGroupNode(group) : nullptr; }

    // The group's node selected in the browser: its page.
    TPontalGroupForm* OpenGroupPage(int group)
    {
        TPontalChildNode* node = GroupNode(group);
        if (!node)
            return nullptr;
        Browser().SelectNode(node);
        return dynamic_cast<TPontalGroupForm*>(Browser().SystemPage());
    }
    // The alarm of the Pontal's list in that group, if any.
    const TAlarm* GroupAlarm(int group) const
    {
        TRpsAlarmList& alarms = *Pontal->GetRpsAlarmList();
        for (int i = 0; i < alarms.GetCount(); ++i)
            if (alarms.GetAlarm(i)->GroupId() == group)
                return alarms.GetAlarm(i);
        return nullptr;
    }
    // The group's alarm state as the operator sees it: its node's, and on the Pontal's page its hot
    // spot's alarm frame filled in that state's colour (hidden without an alarm); -1 when the two
    // disagree or the hot spot is missing. The Pontal's page is shown for it.
    int GroupAlarmShown(int group)
    {
        TPontalChildNode* node = GroupNode(group);
        if (!node)
            return -1;
        Browser().SelectNode(PontalNode);
        auto* page = dynamic_cast<TPontalForm*>(Browser().SystemPage());
        const THotSpot* spot = page ? page->FindHotSpot(node->Caption) : nullptr;
        if (!spot)
            return -1;
        const QColor colour = AlarmFrameColour(node->AlarmState);
        const bool shown = colour.isValid() ? spot->AlarmFrame->palette().color(QPalette::Window) == colour
                                            : spot->AlarmFrame->isHidden();
        return shown ? node->AlarmState : -1;
    }
    // The widget (the main window when none) drawn where OVD_RENDER_DIR asks.
    void Render(const QString& name, QWidget* widget = nullptr) const
    {
        const QString dir = qEnvironmentVariable("OVD_RENDER_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        (widget ? widget : Main.get())->grab().save(dir + QLatin1Char('/') + name);
    }
    // Every member idle (the polls of the moment done) and the condition holding.
    bool Settle(const std::function<bool()>& condition)
    {
        return RunUntil(condition, [this] {
            CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
            Timers.Fire(1000);
        });
    }

    TDeviceSimulator* FyrnaDevice = nullptr;
    TDeviceSimulator* KembaDevice = nullptr;
    TDeviceSimulator* BelkoDevice = nullptr;
    const TMibSpec* KembaSpec = nullptr;
    const TMibSpec* BelkoSpec = nullptr;
    // The run places a Belko beside the Fyrna and the Kemba.
    bool WithBelko = false;
    TPontalNode* PontalNode = nullptr;
    TPontalRps* Pontal = nullptr;
    TRpsRootNode* KembaNode = nullptr;
    TRpsRootNode* FyrnaNode = nullptr;
    TRpsRootNode* BelkoNode = nullptr;
    std::unique_ptr<TMainFormAlarmHost> Host;

private:
    IAlarmListHost* FPreviousHost = nullptr;
    IAlarmCounts* FPreviousCounts = nullptr;
};

}  // namespace ovd::test
