// The identity and control summary pages of a Hesta, a Kemba and a Gelvo placed on a map in the
// real main window and polled from simulated controllers over loopback TCP: the identity page shows
// the identity texts the device read, the summary its voltages, and a float voltage typed on the
// Hesta's or the Gelvo's summary becomes a pending change that is written to the controller inside
// its lock and read back; a Hesta discharging shows its battery's time remaining.

#include "app/maps/endtoend/SimulatedMapEdit.h"
#include "devices/ryndo/RyndoWorld.h"

#include "core/AppConfig.h"

#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/common/RyndoSystem.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/pages/RyndoControlSummaryFrm.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "devices/ryndo/pages/RyndoPageParts.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "simulator/ItemText.h"
#include "simulator/RyndoDevices.h"
#include "simulator/RyndoMeasurements.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace ovd::test {
namespace {

using enum TMonitorType;

class RyndoOverviewPagesEndToEndTest : public SimulatedMapEditTest<TRyndoPontal> {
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
    void RegisterNodeClasses() override { RegisterRyndoNodes(); }

    // A node of the model placed in map editing, pointed at a new simulated controller.
    TRyndoRootNode* Place(TMonitorType model, const char* tool, int version, int place)
    {
        const QRect area = MapPage() ? MapPage()->PictureArea() : QRect();
        TMapHotSpotDef* def = PlaceWithTool(QLatin1String(tool), QString(),
                                            QPoint(area.width() * (1 + place) / 6, area.height() / 4));
        auto* node = def ? dynamic_cast<TRyndoRootNode*>(def->Node) : nullptr;
        if (!node || !node->Rps)
            return nullptr;
        const TMibSpec& spec = Fixtures.LoadInterface(model, version, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(spec));
        FillRyndoDevice(*Devices.back(), spec, SlaveDeviceTypeOf(model), version, "SN-" + QByteArray(tool));
        FillRyndoMeasurements(*Devices.back(), spec);
        const quint16 port = Devices.back()->ListenTcp();
        return PointAtSimulator(*node, port) ? node : nullptr;
    }
    TSystemForm* Select(TRyndoRootNode& node, std::initializer_list<const char*> path)
    {
        Browser().SelectNode(node.FindPageNode(path));
        return Browser().SystemPage();
    }
};

TEST_F(RyndoOverviewPagesEndToEndTest, IdentityAndSummaryShowWhatTheDevicePolledAndTheFloatVoltageIsWritten)
{
    struct TCase {
        TMonitorType Model;
        const char* Tool;
        int Version;
    };
    const TCase cases[] = {{Hesta, "Hesta", 137}, {Kemba, "Kemba", 56}, {Gelvo, "Gelvo", 20}};
    // An operator with the configuration right.
    auto user = std::make_unique<TUser>(Main->CurrentUser());
    user->SetUserId(QStringLiteral("Operator"));
    for (TUserAccessRights right : {ar_EditMapLayout, ar_ConfigChanges})
        user->SetRight(right, true);
    Main->SetCurrentUser(std::move(user));
    GetAppConfig().GetIniFile().WriteBool(QStringLiteral("Common"), QStringLiteral("Display Time Remaining Estimate"), true);
    std::vector<TRyndoRootNode*> nodes;
    Main->SetEditLayoutMode(true);
    Editing = true;
    for (const TCase& c : cases) {
        nodes.push_back(Place(c.Model, c.Tool, c.Version, static_cast<int>(nodes.size())));
        ASSERT_TRUE(nodes.back()) << c.Tool;
        if (c.Model != Hesta)
            continue;
        // Discharging at 40 A; the capacity is read with the configuration, at registration.
        for (const char* line :
             {"rDynamics-Battery-Current -40", "cConfigItems-Battery-Capacity 100", "rDynamics-Ampere-Hours-Discharged 20"}) {
            QString error;
            ASSERT_TRUE(SetItemFromText(*Devices.back(), Fixtures.LoadInterface(Hesta, 137, false),
                                        QString::fromLatin1(line), error))
                << line << " " << error.toStdString();
        }
    }
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    Editing = false;

    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Tool);
        TRyndoRootNode* node = nodes[i];
        TRps& rps = *node->Rps;
        ASSERT_TRUE(RunUntil([&] { return rps.Registered; })) << rps.StatusText.toStdString();

        TSystemForm* identity = Select(*node, {"System Identification"});
        ASSERT_TRUE(identity);
        const auto* system = c.Model == Hesta ? static_cast<const TRyndoSystem*>(dynamic_cast<THesta&>(rps).System)
                                              : nullptr;
        auto* systemType = identity->findChild<QLabel*>(QStringLiteral("SystemType"));
        ASSERT_TRUE(systemType);
        EXPECT_NE(systemType->text(), "?");
        if (system) {
            EXPECT_EQ(systemType->text(), system->SystemType->GetValueAsString());
        }
        EXPECT_EQ(identity->findChild<QLabel*>(QStringLiteral("InterfaceVersion"))->text(), QString::number(c.Version));

        TSystemForm* summary = Select(*node, {"Control Processes"});
        ASSERT_TRUE(summary);
        auto* bus = summary->findChild<QLabel*>(QStringLiteral("BusVoltageValue"));
        auto* floatValue = summary->findChild<QLineEdit*>(QStringLiteral("FloatVoltageValue"));
        ASSERT_TRUE(bus && floatValue);
        rps.PollDataNow();
        ASSERT_TRUE(RunUntil([&] { return bus->text() == QLatin1String("5400"); })) << bus->text().toStdString();
        if (c.Model == Kemba)
            continue;

        // The float voltage typed on the summary is written inside the device's lock and read back.
        const TRyndoPageParts parts = c.Model == Hesta ? RyndoPagePartsOf(dynamic_cast<THesta&>(rps))
                                                       : RyndoPagePartsOf(dynamic_cast<TGelvo&>(rps));
        auto* floatVoltage = dynamic_cast<TEditableMibObject*>(parts.Voltages->FloatVoltage);
        ASSERT_TRUE(floatVoltage);
        ASSERT_TRUE(RunUntil([&] { return floatValue->isEnabled(); }));
        const QString typed = QString::number(floatVoltage->GetIntegerValue() + 1);
        Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
        floatValue->setFocus(Qt::MouseFocusReason);
        floatValue->selectAll();
        QTest::keyClicks(floatValue, typed);
        QTest::keyClick(floatValue, Qt::Key_Return);
        ASSERT_EQ(floatVoltage->GetState(), TEditableItemState::pcsPending)
            << floatValue->text().toStdString() << " " << typed.toStdString();
        const int dataId = floatVoltage->GetSpec()->DataId;
        TDeviceSimulator& device = *Devices[i];
        device.Log.clear();
        rps.SendPendingChanges();
        ASSERT_TRUE(RunUntilWritten([&] { return floatVoltage->GetState() == TEditableItemState::pcsNormal; }))
            << static_cast<int>(floatVoltage->GetState());
        EXPECT_EQ(floatVoltage->GetValueAsString(), typed);
        const int open = device.Log.indexOf(QStringLiteral("Open"));
        const int written = device.Log.indexOf(QStringLiteral("Write %1").arg(dataId));
        const int update = device.Log.indexOf(QStringLiteral("Update"));
        EXPECT_TRUE(open >= 0 && open < written && written < update) << device.Log.join(' ').toStdString();
        const QByteArray stored = device.Data(dataId);
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(static_cast<quint16>((static_cast<quint8>(stored[0]) << 8) | static_cast<quint8>(stored[1])),
                  typed.toUInt());
        rps.PollDataNow();
        EXPECT_TRUE(RunUntil([&] { return floatValue->text() == typed; }));
        if (c.Model != Hesta)
            continue;

        // With the estimate switched on, the Hesta discharging at 40 A shows the time its battery lasts:
        // 80 Ah left, less the default 20 %.
        TSystemForm* batteries = Select(*node, {"Batteries"});
        ASSERT_TRUE(batteries);
        auto* remaining = batteries->findChild<QLabel*>(QStringLiteral("TimeRemaining"));
        ASSERT_TRUE(remaining);
        rps.PollDataNow();
        EXPECT_TRUE(RunUntil([&] { return remaining->text() == QLatin1String("01:36"); }))
            << remaining->text().toStdString();
    }
}

}  // namespace
}  // namespace ovd::test
