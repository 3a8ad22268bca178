// Every Abrin page in the real main window and browser over an Abrin placed with its tool and
// polled against the device simulator, as an operator uses them: each page of its tree shows the
// simulator's values; slot 1's threshold edited in place is written inside the device's database
// lock and read back; manual equalise started from its page runs on the simulator, its status going
// from Starting to Active; an alarm set on the simulator is listed and logged; a rectifier shut down
// from the rack logs its control function; and every real-time poll of the session leaves one
// data-log row. With OVD_RENDER_DIR set the pages are saved there as pictures.

#include "AbrinMapEditWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/TemperatureScale.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/pages/AbrinControlSummaryFrm.h"
#include "devices/abrin/pages/AbrinGridFrm.h"
#include "devices/abrin/pages/AbrinIdentityFrm.h"
#include "devices/abrin/pages/AbrinProcessFrm.h"
#include "devices/abrin/pages/AbrinRackLayoutFrm.h"
#include "devices/abrin/pages/AbrinSystemFrm.h"
#include "mib/MibSpec.h"
#include "polling/RpsPendingChangeList.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace ovd::test {
namespace {

class AbrinPagesEndToEnd : public AbrinMapEditWorld {
protected:
    void SetUp() override
    {
        AbrinMapEditWorld::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
    }
    void TearDown() override
    {
        AbrinMapEditWorld::TearDown();
        FreeGlobalAlarmList();
    }
    // The page of the node at that path below the device's node, selected in the browser.
    template <class TPage>
    TPage* Select(TNode& node, const QStringList& path)
    {
        TNode* target = &node;
        for (const QString& caption : path)
            if (target)
                target = target->FindChild(caption);
        if (!target)
            return nullptr;
        Browser().SelectNode(target);
        auto* page = dynamic_cast<TPage*>(Browser().SystemPage());
        if (page)
            page->GetRps().NotifyValuesChanged();
        return page;
    }
    void Render(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        Main->resize(1300, 800);
        if (QMdiSubWindow* window = Main->MdiArea()->subWindowList().value(0))
            window->showMaximized();
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/AbrinPages-MainWindow-") + name + QStringLiteral(".png"));
    }
    // The real-time polls the device has answered since that entry of its log: each reads the bus voltage once.
    int RealTimePolls(qsizetype from) const
    {
        const QString read = QStringLiteral("Read %1").arg(Spec->GetItemSpec(QStringLiteral("rana-Bus-Voltage")).DataId);
        return static_cast<int>(Device().Log.mid(from).count(read));
    }
    int DataLogRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT COUNT(*) FROM DataLog WHERE RpsID = %1").arg(rpsId)).value(0).toInt();
    }
    // "<state>|<priority>|<alarm number>|<description>" of the device's own alarm rows.
    QStringList AlarmRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT s.StateID, s.PriorityID, s.AlarmNumber, s.Description FROM EventLog e "
                                   "JOIN SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 AND s.AlarmNumber > 0 "
                                   "ORDER BY e.EventID")
                        .arg(rpsId));
    }
    QStringList ControlRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT c.StateID, c.Description FROM ControlFunction c JOIN EventLog e ON "
                                   "e.EventID = c.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                        .arg(rpsId));
    }
    // The device's database lock was held around the write of that item, since that entry of its log.
    ::testing::AssertionResult WrittenInsideLock(const QString& item, qsizetype from) const
    {
        const QStringList& log = Device().Log;
        const qsizetype open = log.indexOf(QStringLiteral("Open"), from);
        const qsizetype written = log.indexOf(QStringLiteral("Write %1").arg(Spec->GetItemSpec(item).DataId), from);
        const qsizetype closed = log.lastIndexOf(QStringLiteral("Close"));
        if (open >= 0 && open < written && written < closed)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << log.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(AbrinPagesEndToEnd, AnOperatorGoesThroughEveryPageEditsAThresholdRunsEqualiseAndShutsARectifierDown)
{
    StartEditingAs({ar_EditMapLayout, ar_ConfigChanges, ar_ControlProcesses, ar_RectifierShutdown});
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Abrin"));
    ASSERT_TRUE(def);
    auto* node = dynamic_cast<ovd::TAbrinNode*>(def->Node);
    ASSERT_TRUE(node);
    auto* rps = dynamic_cast<TAbrin*>(node->Rps);
    ASSERT_TRUE(rps);
    ASSERT_TRUE(ServeTo(*node));
    Simulate(QStringLiteral("ca-Low-Float-Threshold 46"));
    StopEditingAndSave();
    ASSERT_TRUE(RunUntil([&] { return rps->Registered; })) << rps->StatusText.toStdString();
    const int rowsAtRegistration = DataLogRows(rps->RpsId);
    const qsizetype logAtRegistration = Device().Log.size();
    ASSERT_GT(rowsAtRegistration, 0);

    // Every page of the tree shows the simulator's values.
    auto* system = Select<TAbrinSystemForm>(*node, {});
    ASSERT_TRUE(system);
    EXPECT_EQ(system->BusVoltageValue->text(), "53.5");
    Render(QStringLiteral("System"));
    auto* identity = Select<TAbrinIdentityForm>(*node, {"System Identification"});
    ASSERT_TRUE(identity);
    const auto value = [&](int i) { return identity->FPanel.Values()[static_cast<size_t>(i)]->text(); };
    EXPECT_EQ(value(0), "Abrin");
    EXPECT_EQ(value(1), "Hall");
    EXPECT_EQ(value(8), kAbrinSerial);
    EXPECT_EQ(value(9), "7.02");
    EXPECT_EQ(value(11), "7");
    Render(QStringLiteral("Identity"));
    auto* summary = Select<TAbrinControlSummaryForm>(*node, {"Control Processes"});
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->FPanel.FloatVoltageValue->text(), "54.5");
    EXPECT_EQ(summary->FPanel.BusVoltageValue->text(), "53.5");
    Render(QStringLiteral("ControlSummary"));
    struct TShown {
        const char* Caption;
        const char* Status;
    };
    for (const TShown& shown : {TShown{"Temperature Compensation", "Disabled"}, TShown{"Manual Equalise", "Enabled"},
                                TShown{"Fast Charge", "Active"}, TShown{"Battery Current Limit", "Disabled"},
                                TShown{"LVD", "Disabled"}, TShown{"Active Voltage Control", "Disabled"}}) {
        auto* page = Select<TAbrinProcessForm>(*node, {"Control Processes", shown.Caption});
        ASSERT_TRUE(page) << shown.Caption;
        EXPECT_EQ(page->StatusText->text(), shown.Status) << shown.Caption;
        Render(QString::fromLatin1(shown.Caption).remove(QLatin1Char(' ')));
    }
    auto* tempComp = Select<TAbrinTempCompForm>(*node, {"Control Processes", "Temperature Compensation"});
    ASSERT_TRUE(tempComp);
    // 25 °C in the scale the dictionary's locale chose.
    EXPECT_EQ(tempComp->BatteryTempValue->text(), QString::number(TemperatureToDisplay(25)));
    auto* limit = Select<TAbrinBatteryCurrentLimitForm>(*node, {"Control Processes", "Battery Current Limit"});
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->BatteryCurrentValue->text(), "-2");
    auto* lvd = Select<TAbrinLowVoltsDisconnectForm>(*node, {"Control Processes", "LVD"});
    ASSERT_TRUE(lvd);
    EXPECT_EQ(lvd->BusVoltageValue->text(), "53.5");
    auto* avc = Select<TAbrinActiveVoltageControlForm>(*node, {"Control Processes", "Active Voltage Control"});
    ASSERT_TRUE(avc);
    EXPECT_EQ(avc->BusVoltageValue->text(), "53.5");
    auto* inputs = Select<TAbrinDigitalInputsForm>(*node, {"Digital Inputs"});
    ASSERT_TRUE(inputs);
    EXPECT_TRUE(inputs->TitlesSet());
    EXPECT_EQ(inputs->Cell(0, 3).Text, "Digital Input 3");
    Render(QStringLiteral("DigitalInputs"));
    auto* relays = Select<TAbrinRelaysForm>(*node, {"Relays"});
    ASSERT_TRUE(relays);
    EXPECT_TRUE(relays->TitlesSet());
    EXPECT_EQ(relays->Cell(0, 7).Text, "Relay 7");
    Render(QStringLiteral("Relays"));

    // Slot 1's threshold edited in place: pending, written inside the database lock, read back.
    auto* alarms = Select<TAbrinAlarmConfigurationForm>(*node, {"Alarm Configuration"});
    ASSERT_TRUE(alarms);
    TEditableMibObject* threshold = alarms->EditableThreshold(1, 1);
    ASSERT_TRUE(threshold);
    const QString units = threshold->GetSpec()->GetUnitsText();
    const auto shown = [&units](const char* text) {
        return QString::fromLatin1(text) + (units.isEmpty() ? QString() : QStringLiteral(" ") + units);
    };
    EXPECT_EQ(alarms->Cell(1, 1).Text, shown("46"));
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    const QPoint at = alarms->Grid->CellRect(1, 1).center();
    QTest::mouseClick(alarms->Table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(alarms->Table->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(alarms->Grid->IsOpen());
    alarms->EditBox->selectAll();
    QTest::keyClicks(alarms->EditBox, QStringLiteral("45.5"));
    Render(QStringLiteral("AlarmConfigurationEditor"));
    QTest::keyClick(alarms->EditBox, Qt::Key_Return);
    ASSERT_EQ(rps->GetPendingChangeList()->GetCount(), 1);
    const qsizetype sentFrom = Device().Log.size();
    rps->SendPendingChanges();
    ASSERT_TRUE(RunUntil([&] { return !rps->IsSendingPendingChanges() && rps->GetPendingChangeList()->GetCount() == 0; }))
        << rps->StatusText.toStdString();
    EXPECT_TRUE(WrittenInsideLock(QStringLiteral("ca-Low-Float-Threshold"), sentFrom));
    ASSERT_TRUE(PollData(*rps, true));
    EXPECT_EQ(threshold->GetValueAsString(), "45.5");
    EXPECT_EQ(alarms->Cell(1, 1).Text, shown("45.5"));
    EXPECT_EQ(alarms->Cell(1, 1).Color, alarms->GetStateColor(TEditableItemState::pcsNormal));
    Render(QStringLiteral("AlarmConfiguration"));

    // Manual equalise started from its page: Starting while the command runs, then Active.
    auto* me = Select<TAbrinManualEqualiseForm>(*node, {"Control Processes", "Manual Equalise"});
    ASSERT_TRUE(me);
    ASSERT_TRUE(me->StartButton->isEnabled()) << me->StartButton->toolTip().toStdString();
    AnswerNextModal(QStringLiteral("Yes"));
    QTest::mouseClick(me->StartButton, Qt::LeftButton);
    ASSERT_TRUE(rps->ManualEqualise->StartPending);
    rps->NotifyValuesChanged();
    EXPECT_EQ(me->StatusText->text(), "Starting");
    EXPECT_FALSE(me->StartButton->isEnabled());
    ASSERT_TRUE(RunUntil([&] { return !rps->ManualEqualise->StartPending; }));
    EXPECT_NE(Device().Data(Spec->GetItemSpec(QStringLiteral("rme-Start")).DataId), QByteArray(1, '\0'));
    ASSERT_TRUE(PollData(*rps));
    EXPECT_EQ(me->StatusText->text(), "Active");
    EXPECT_TRUE(me->StopButton->isEnabled()) << me->StopButton->toolTip().toStdString();
    Render(QStringLiteral("ManualEqualiseActive"));

    // An urgent alarm set on the simulator: raised in the alarm list and stored in the event log.
    Simulate(QStringLiteral("cat-LED-Mapping 3 51"));
    Simulate(QStringLiteral("rsysa-Active 3 1"));
    ASSERT_TRUE(PollData(*rps, true));
    TSystemAlarm* alarm = rps->AlarmElement->OwnAlarms->FindSystemAlarm(3);
    ASSERT_TRUE(alarm);
    EXPECT_TRUE(alarm->IsActive() && alarm->IsUrgent());
    const TAlarmList& global = GetGlobalAlarmList();
    bool listed = false;
    for (int i = 0; i < global.GetCount(); ++i)
        listed = listed || global.GetAlarm(i) == alarm;
    EXPECT_TRUE(listed);
    EXPECT_EQ(AlarmRows(rps->RpsId).filter(QStringLiteral("|3|High Float")), QStringList{"1|3|3|High Float"})
        << AlarmRows(rps->RpsId).join(';').toStdString();

    // Rectifier 2 shut down from the rack's menu: its control function is logged after the equalise.
    auto* page = Select<TAbrinSystemForm>(*node, {});
    ASSERT_TRUE(page);
    TAbrinRackLayoutForm& rack = *page->RackLayout();
    rack.PopupOn(rack.Images()[2]);
    ASSERT_TRUE(rack.MDShutdown->isVisible());
    AnswerNextModal(QStringLiteral("Yes"));
    rack.MDShutdown->trigger();
    TAbrinRectifier& rectifier = rps->Rectifiers->GetRectifier(2);
    ASSERT_TRUE(RunUntil([&] { return rectifier.Command == TMiniRectifierCommand::None; }));
    ASSERT_TRUE(PollData(*rps));
    EXPECT_EQ(ControlRows(rps->RpsId), (QStringList{"1|Manual Equalise", "14|Rectifer 2 Shutdown"}));
    Render(QStringLiteral("SystemShutDown"));

    // One data-log row for every real-time poll of the session, none missing.
    const int polls = RealTimePolls(logAtRegistration);
    EXPECT_GE(polls, 4);
    EXPECT_EQ(DataLogRows(rps->RpsId), rowsAtRegistration + polls);
}

}  // namespace
}  // namespace ovd::test
