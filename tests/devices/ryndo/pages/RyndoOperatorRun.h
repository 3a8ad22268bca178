#pragma once
// Ryndo-family devices placed on a map in the real main window with their tools and polled against
// the device simulator over loopback TCP: an operator with the layout, comms, configuration and
// control rights places the node, whose device polls a simulated controller until registered; the
// fixture optionally hosts the real global alarm list and the log views, and has the steps the
// operator runs share (pages below a node, pictures, the records a log stored).

#include "app/maps/endtoend/SimulatedMapEdit.h"
#include "devices/ryndo/RyndoWorld.h"

#include "alarms/AlarmList.h"
#include "app/browser/ViewServices.h"
#include "app/maps/RyndoPasswordPropertiesFrm.h"
#include "app/properties/PropertiesFrm.h"
#include "app/users/CurrentUser.h"
#include "comms/transactions/HestaTransaction.h"
#include "core/AppConfig.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "mib/EditableMibObject.h"
#include "simulator/RyndoDevices.h"
#include "simulator/RyndoMeasurements.h"
#include "simulator/RyndoToggle.h"
#include "views/EventLogQuery.h"
#include "views/forms/EventLogFrm.h"
#include "views/forms/LogViews.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <initializer_list>

namespace ovd::test {

inline const QByteArray kPassword = "secret";
// The default delay between a toggle's state reads.
inline constexpr int kStateDelayMs = 5000;

class RyndoProcessPagesEndToEnd : public SimulatedMapEditTest<TRyndoPontal> {
protected:
    void InstallModels() override
    {
        InstallRyndoInterfaces(GetAppConfig().GetDataPath());
        RegisterRyndoModels();
    }
    void TearDown() override
    {
        Actions.reset();
        SimulatedMapEditTest::TearDown();
        if (Host) {
            FreeGlobalAlarmList();
            SetAlarmListHost(FPreviousHost);
            SetAlarmCounts(FPreviousCounts);
            ResetBrowserServices();
            ResetPasswordModels();
            Host.reset();
        }
    }
    // From SetUp: the main window hosts the real global alarm list, the log views open in the
    // browser, and the models' login passwords are typed on their properties pages.
    void HostAlarmsAndLogViews(std::initializer_list<TMonitorType> passwordModels)
    {
        FreeGlobalAlarmList();
        UseAlarmList();
        Host = std::make_unique<TMainFormAlarmHost>(*Main);
        FPreviousHost = SetAlarmListHost(Host.get());
        FPreviousCounts = SetAlarmCounts(Host.get());
        RegisterLogViews();
        for (TMonitorType model : passwordModels)
            RegisterPasswordModel(model);
        PasswordOnPage = true;
    }
    void RegisterNodeClasses() override { RegisterRyndoNodes(); }

    int Id(const char* item) const { return RyndoDataId(*Spec, QString::fromLatin1(item)); }
    void Set(const char* item, int value) { Device->SetData(Id(item), QByteArray(1, static_cast<char>(value))); }
    // The delay before the next state read passes, once a state check waits for it.
    bool CheckState()
    {
        return RunUntil([this] { return Timers.Fire(kStateDelayMs); });
    }
    bool StateCheckWaits() const
    {
        const std::vector<int> running = Timers.Running();
        return std::find(running.begin(), running.end(), kStateDelayMs) != running.end();
    }

    // An operator with the layout, configuration and control rights places the tool's node, whose
    // device then polls a simulated controller of that version (filled by fill) until registered.
    // A further node of the same tool (place above 0) goes beside the earlier ones.
    TRyndoRootNode* PlaceRegistered(const char* tool, TMonitorType model, int version,
                                    const std::function<void()>& fill, int place = 0)
    {
        auto user = std::make_unique<TUser>(Main->CurrentUser());
        user->SetUserId(QStringLiteral("Operator"));
        for (TUserAccessRights right : {ar_EditMapLayout, ar_EditComms, ar_ConfigChanges, ar_ControlProcesses})
            user->SetRight(right, true);
        Main->SetCurrentUser(std::move(user));
        Main->SetEditLayoutMode(true);
        Editing = true;
        Browser().SelectNode(GetNodeList().GetRoot());
        std::optional<QPoint> at;
        if (place > 0 && MapPage()) {
            const QRect area = MapPage()->PictureArea();
            at = QPoint(area.width() * (1 + place) / 6, area.height() / 4);
        }
        // The node's caption spells the tool's "_" as "-" (the "Eskel-00c Hotspot1").
        const QString name = QStringLiteral("%1 Hotspot%2").arg(QString::fromLatin1(tool).replace(u'_', u'-')).arg(place + 1);
        TMapHotSpotDef* def = PlaceWithTool(QString::fromLatin1(tool), name, at);
        auto* node = def ? dynamic_cast<TRyndoRootNode*>(def->Node) : nullptr;
        if (!node || !node->Rps)
            return nullptr;
        Spec = &Fixtures.LoadInterface(model, version, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(*Spec));
        Device = Devices.back().get();
        // Each device its own serial number: the program registers a serial number once.
        const QByteArray serial = "SN-" + QByteArray(tool) + (place > 0 ? "-" + QByteArray::number(place) : QByteArray());
        FillRyndoDevice(*Device, *Spec, SlaveDeviceTypeOf(model), version, serial);
        FillRyndoMeasurements(*Device, *Spec);
        if (!PasswordOnPage)
            dynamic_cast<TRyndoPontal&>(*node->Rps).Password = QString::fromLatin1(kPassword);
        LearnRyndoLogin(*Device, *Spec, kPassword);
        Actions = std::make_unique<TRyndoToggleActions>(*Device, *Spec);
        fill();
        const quint16 port = Device->ListenTcp();
        if (port == 0 || !PointAtSimulator(*node, port))
            return nullptr;
        if (PasswordOnPage && !TypePasswordOnPage(*node))
            return nullptr;
        Browser().SelectNode(GetNodeList().GetRoot());
        AnswerNextModal(QStringLiteral("Yes"));
        Main->SetEditLayoutMode(false);
        Editing = false;
        TRps& rps = *node->Rps;
        return RunUntil([&] { return rps.Registered; }) ? node : nullptr;
    }

    // The node's properties dialog, its Password page given the login password, applied.
    bool TypePasswordOnPage(TRpsNode& node)
    {
        std::unique_ptr<TPropertiesForm> dialog = TPropertiesForm::CreateForNode(Main.get(), node);
        for (int i = 0; dialog && i < dialog->PageCount(); ++i) {
            if (auto* page = dynamic_cast<TRyndoPasswordPropertiesForm*>(dialog->Page(i))) {
                dialog->ShowPage(i);
                page->PasswordEdit->setFocus();
                QTest::keyClicks(page->PasswordEdit, QString::fromLatin1(kPassword));
                return dialog->ApplyChanges();
            }
        }
        return false;
    }


    // The battery test's duration typed on the model's page is written between the simulator's Open
    // and Update and read back, on the page and in the device's element.
    template <class TModel, class TPage>
    void DurationIsWrittenInTheLock(TRyndoRootNode* node)
    {
        ASSERT_TRUE(node);
        auto& rps = dynamic_cast<TModel&>(*node->Rps);
        Browser().SelectNode(node->FindPageNode({"Control Processes", "Battery Test"}));
        auto* page = dynamic_cast<TPage*>(Browser().SystemPage());
        ASSERT_TRUE(page);
        auto& duration = dynamic_cast<TEditableMibObject&>(*rps.BatteryTest->Duration);
        rps.PollDataNow();
        ASSERT_TRUE(RunUntil([&] { return page->DurationValue->isEnabled() && HasReading(&duration); }));
        const QString typed = QString::number(duration.GetIntegerValue() + 1);
        ASSERT_TRUE(TypeInto(*page->DurationValue, typed));
        ASSERT_EQ(duration.GetState(), TEditableItemState::pcsPending) << page->DurationValue->text().toStdString();

        TDeviceSimulator& device = *Device;
        device.Log.clear();
        const int durationId = duration.GetSpec()->DataId;
        rps.SendPendingChanges();
        ASSERT_TRUE(RunUntil([&] {
            return !rps.IsSendingPendingChanges() && duration.GetState() == TEditableItemState::pcsNormal;
        })) << device.Log.join(' ').toStdString();
        EXPECT_TRUE(WrittenInTheLock(device.Log, durationId)) << device.Log.join(' ').toStdString();
        rps.PollDataNow();
        EXPECT_TRUE(RunUntil([&] { return page->DurationValue->text() == typed; }))
            << page->DurationValue->text().toStdString() << " " << typed.toStdString();
        EXPECT_EQ(duration.GetValueAsString(), typed);
    }

    // With OVD_RENDER_DIR set, the page as the main window shows it.
    static void Picture(QWidget& page, const char* tool, const char* name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            page.window()->grab().save(out + QStringLiteral("/RyndoMonitoringEndToEnd-%1-%2.png")
                                                 .arg(QLatin1String(tool), QLatin1String(name)));
    }
    // The record numbers of the device's rows in that table.
    QStringList Numbers(const char* table, int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT RecordNumber FROM %1 WHERE RpsID = %2 AND RecordNumber >= 0 ORDER BY RecordNumber")
                        .arg(QLatin1String(table))
                        .arg(rpsId));
    }
    static QStringList Range(int first, int last)
    {
        QStringList numbers;
        for (int n = first; n <= last; ++n)
            numbers << QString::number(n);
        return numbers;
    }

    // The page nodes below node, depth first.
    static void PageNodes(TNode& node, std::vector<TNode*>& pages)
    {
        for (int i = 0; i < node.GetChildCount(); ++i) {
            pages.push_back(node.GetChild(i));
            PageNodes(*node.GetChild(i), pages);
        }
    }
    static QStringList States(const TEventLogForm& view)
    {
        QStringList states;
        for (const TRowRef& row : view.Query()->ShownRows())
            states << row->GetFieldText(kEventStateColumn);
        return states;
    }

    // The state column of the event-log rows and the description column of the alarm rows.
    static constexpr int kEventStateColumn = 7;
    static constexpr int kAlarmDescriptionColumn = 5;

    const TMibSpec* Spec = nullptr;
    TDeviceSimulator* Device = nullptr;
    std::unique_ptr<TRyndoToggleActions> Actions;
    // The login password goes in through the properties dialog rather than straight into the device.
    bool PasswordOnPage = false;
    std::unique_ptr<TMainFormAlarmHost> Host;

private:
    IAlarmListHost* FPreviousHost = nullptr;
    IAlarmCounts* FPreviousCounts = nullptr;
};

}  // namespace ovd::test
