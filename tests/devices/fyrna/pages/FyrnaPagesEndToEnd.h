#pragma once

// The real main window over real node-tree and RPS-list files and the facade on an upgraded embedded
// database, with the real global alarm list: a Fyrna placed on the map with the Fyrna tool, given the
// device simulator's address through its properties dialog and polled until registered.

#include "../FyrnaWorld.h"
#include "app/browser/ModalAnswer.h"
#include "app/maps/endtoend/MainWindowMapEdit.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/properties/CommsSettingsFrme.h"
#include "app/properties/PropertiesFrm.h"
#include "app/properties/RPSPropertiesFrm.h"
#include "app/properties/RpsCommsPropertiesFrm.h"
#include "app/users/User.h"
#include "comms/transactions/FyrnaTransaction.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaControlSummaryFrm.h"
#include "devices/fyrna/pages/FyrnaManualEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "devices/fyrna/pages/FyrnaRectifierFrm.h"
#include "devices/fyrna/pages/FyrnaRectifierOpener.h"
#include "devices/fyrna/pages/FyrnaSchematicFrm.h"
#include "mib/EditableMibObject.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

namespace ovd::test {

// Data ids of configuration 150 and real-time 107.
inline constexpr int kShutdownEnableId = 16425;
inline constexpr int kManualEqualiseConfigId = 16645;
inline constexpr int kRegistrationId = 16494;
inline constexpr int kRectOutputCurrentId = 16495;
inline constexpr int kRectOutputVoltageId = 16496;
inline constexpr int kRectAcVoltageId = 16497;
inline constexpr int kShutdownStatusId = 16504;
inline constexpr int kShutdownId = 16505;
inline constexpr int kRestartId = 16506;
inline constexpr int kManualEqualiseStateId = 16688;
inline constexpr int kManualEqualiseStartId = 16689;
inline constexpr int kManualEqualiseAllowedId = 16691;
// The rectifier the tests look at: magazine 1, column 2 of the first rack.
inline constexpr int kNumber = 2;

inline QByteArray Byte(int value)
{
    return QByteArray(1, static_cast<char>(value));
}

class FyrnaPagesEndToEnd : public FyrnaWorldOn<MainWindowMapEditTest> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn::SetUp();
        // The transaction's database-state polls on timers the test fires.
        GetCommManager().RegisterTransaction<TFyrnaTransaction>(TMonitorType::Fyrna, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
        FreeGlobalAlarmList();
        UseAlarmList();
        Host = std::make_unique<TMainFormAlarmHost>(*Main);
        FPreviousHost = SetAlarmListHost(Host.get());
        FPreviousCounts = SetAlarmCounts(Host.get());
    }
    void RegisterNodeClasses() override
    {
        RegisterFyrnaModel();
        RegisterFyrnaNode();
        RegisterFyrnaRectifierWindow();
    }
    void TearDown() override
    {
        SetFyrnaRectifierOpener({});
        SetAlarmListHost(FPreviousHost);
        SetAlarmCounts(FPreviousCounts);
        FyrnaWorldOn::TearDown();
        FreeGlobalAlarmList();
    }

    // A controller of configuration 150 and real-time 107: three rectifiers per unit, rectifiers 1
    // and 2 fitted, shutdown allowed, the rectifier summaries enabled, manual equalise enabled.
    void CreateController()
    {
        CreateDevice(150, 107);
        Device->SetData(kShutdownEnableId, Byte(20));
        Device->SetData(kFyrnaRectifiersPerUnitId, Byte(3));
        for (int number : {1, kNumber})
            Device->SetCell(kRegistrationId, number, Byte(2));
        Device->SetCell(kRectOutputCurrentId, kNumber, Single(10));
        Device->SetCell(kRectOutputVoltageId, kNumber, Single(53.44f));
        Device->SetCell(kRectAcVoltageId, kNumber, Single(231));
        Device->SetData(kFyrnaUrgentRectifierConfigId, Byte(20) + Byte(20));
        Device->SetData(kFyrnaNonUrgentRectifierConfigId, Byte(20) + Byte(21));
        Device->SetData(kFyrnaAlarmConfigurationBitsId, Byte(0x03) + Byte(0));
        Device->SetData(kManualEqualiseConfigId, Word(kFyrnaEnabled) + Word(60));
        Device->SetData(kManualEqualiseStateId, Word(0));
        Device->SetData(kManualEqualiseAllowedId, Byte(1));
    }
    // Browser > Edit Layout, the Fyrna tool, a click on the map; map editing is left (saving), the
    // node's properties dialog gives the device the simulator's address and enables its comms, and
    // the device polls until registered. The operator
    // then has every right these pages ask for.
    ovd::TFyrnaNode& PlaceRegisteredFyrna()
    {
        TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Fyrna"));
        auto* node = def ? dynamic_cast<ovd::TFyrnaNode*>(def->Node) : nullptr;
        if (!node || !node->Rps)
            throw Exception(QStringLiteral("No Fyrna placed"));
        Id = node->Rps->RpsId;
        Browser().SelectNode(GetNodeList().GetRoot());
        AnswerNextModal(QStringLiteral("Yes"));
        Main->SetEditLayoutMode(false);
        // The node's properties: the simulator's address on the local network, comms enabled.
        const quint16 port = Device->ListenTcp();
        AnswerModal([port](QWidget* modal) {
            auto* form = qobject_cast<TPropertiesForm*>(modal);
            ASSERT_TRUE(form);
            for (int i = 0; i < form->PageCount(); ++i) {
                if (auto* comms = dynamic_cast<TRPSCommsPropertiesForm*>(form->Page(i))) {
                    TCommsSettingsFrame& frame = *comms->CSFrame;
                    frame.ProtocolComboBox->setCurrentIndex(frame.ProtocolComboBox->findText(QStringLiteral("TarselP")));
                    ASSERT_EQ(frame.SelectedProtocol(), cpTarselP);
                    frame.TarselpConnectUsingComboBox->setCurrentIndex(0);
                    ASSERT_EQ(frame.SelectedLineKind(), TCommsSettingsFrame::TLineKind::Network);
                    frame.WinsockAddressEdit->setText(QStringLiteral("127.0.0.1"));
                    frame.WinsockPortEdit->setText(QString::number(port));
                    frame.TarselpAddressEdit->setText(QStringLiteral("1"));
                }
                if (auto* polling = dynamic_cast<TRPSPropertiesForm*>(form->Page(i)))
                    polling->CommsEnabledComboBox->setCurrentIndex(0);
            }
            form->okButton->click();
        });
        Browser().ShowProperties(*node);
        EXPECT_TRUE(Listed(Id).CommsEnabled);
        EXPECT_TRUE(WaitForIdle(Id, [](TFyrna& r) { return r.Registered; })) << Trail(Id);
        PollData();
        auto user = std::make_unique<TUser>(Main->CurrentUser());
        user->SetUserId(QStringLiteral("Operator"));
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses, ar_AcknowledgeAlarms, ar_RectifierShutdown})
            user->SetRight(right, true);
        Main->SetCurrentUser(std::move(user));
        return *node;
    }
    TFyrna& Rps() { return Listed(Id); }
    void PollData()
    {
        const qsizetype sessions = Device->Log.count(QStringLiteral("Close"));
        Rps().PollDataNow();
        EXPECT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return Device->Log.count(QStringLiteral("Close")) > sessions; })) << Trail(Id);
    }
    // The controller reports alarm 1 on that rectifier, or none, in its first packed table.
    void SetAlarmed(std::optional<int> rectifier)
    {
        const QByteArray entry = rectifier ? Byte(*rectifier - 1) + Byte(0) + Byte(1) : QByteArray();
        Device->SetData(kFyrnaRectifierTableIds[0], entry.leftJustified(135, '\0', true));
    }
    TRectifierAlarm* Alarm() { return Rps().GetRpsAlarmList()->FindRectifierAlarm(1, kNumber); }
    // A command cell written with 1 turns the controller's status cell once the status has been
    // read after the write; the fast poll is fired at once.
    bool RunHandshake(int commandId, int statusId, int cell, const QByteArray& status, const std::function<bool()>& done)
    {
        qsizetype writtenAt = -1;
        Device->OnWritten = [&](int dataId) {
            const QByteArray value = cell ? Device->Cell(dataId, cell) : Device->Data(dataId);
            if (dataId == commandId && value == Byte(1))
                writtenAt = Device->Log.size();
        };
        const bool result = RunUntil(done, [&] {
            if (writtenAt >= 0 && Device->Log.indexOf(QStringLiteral("Read %1").arg(statusId), writtenAt) >= 0) {
                cell ? Device->SetCell(statusId, cell, status) : Device->SetData(statusId, status);
                writtenAt = -1;
            }
            CommTimers.FireOne(500);
        });
        Device->OnWritten = nullptr;
        return result;
    }
    // The schematic shown for the node in the browser.
    TFyrnaSchematicForm* ShowSchematic(ovd::TFyrnaNode& node)
    {
        Browser().SelectNode(&node);
        return qobject_cast<TFyrnaSchematicForm*>(Browser().SystemPage());
    }
    static QPoint CellPoint(const TFyrnaRack& rack, int column)
    {
        return RackCellOrigin(rack.RectifierSize(), rack.MagazineCount(), 1, column) + QPoint(10, 30);
    }
    // Typed into the control and committed with Enter, as the operator does.
    void Type(QLineEdit* edit, const QString& text)
    {
        Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // A release-4 controller of that configuration and real-time 107: its site, configuration name,
    // two days and an hour on, and three external I/O modules reading 1 (working), 0 and 2.
    void CreateRelease4Controller(int configVersion)
    {
        CreateDevice(configVersion, 107);
        Device->SetData(kFyrnaSiteId, FyrnaText("Northgate") + FyrnaText("1 Quay Street"));
        Device->SetData(kFyrnaConfigNameId, FyrnaText("Standard"));
        Device->SetData(kFyrnaSecondsOnId, BigEndian32(kRelease4SecondsOn));
        Device->SetData(kFyrnaModuleCountId, Byte(3));
        for (int module : {1, 2, 3})
            Device->SetCell(kFyrnaModuleStatusId, module, Byte(module == 1 ? 1 : module == 2 ? 0 : 2));
    }
    // The node's page of that caption shown in the browser.
    template <class TPage>
    TPage* ShowPage(ovd::TFyrnaNode& node, const QString& caption)
    {
        TNode* child = node.FindChild(caption);
        if (!child)
            return nullptr;
        Browser().SelectNode(child);
        return qobject_cast<TPage*>(Browser().SystemPage());
    }

    static constexpr quint32 kRelease4SecondsOn = 2 * 86400 + 3600;
    std::unique_ptr<TMainFormAlarmHost> Host;
    IAlarmListHost* FPreviousHost = nullptr;
    IAlarmCounts* FPreviousCounts = nullptr;
    int Id = 0;
};

}  // namespace ovd::test
