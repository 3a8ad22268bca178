// A Morra run as an operator runs it in the real main window against the simulated Morra:
// - placed from the map, polled and registered, every page (system, each string, a bloc,
//   identification, log management) shows the simulator's values, temperatures in Fahrenheit;
// - an urgent string alarm set at the simulator is raised in the alarm view and the event log and
//   marks its string on the pages;
// - no page writes a unit value; the unit's own writes, the clock set of a standalone unit and the
//   latched-alarm clear from the Alarm menu reach the simulator without the device's lock;
// - the uploads ticked on "Log Management" (the RPS list saved) store every record of the event log
//   and of each string's weekly and yearly logs once, in order, while the unit's logs grow; the
//   outstanding counts fall to 0 and the event counts follow each stored batch; the data-log view
//   shows a string's weekly rows with a column per bloc and a bloc's lifetime rows; restarted, the
//   program shows the same Morra with its settings and stores nothing twice, of these logs or of the
//   discharge logs a new device uploads.
// With OVD_RENDER_DIR set the main window is saved there at each step.

#include "MorraOperatorRun.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "app/properties/PropertiesFrm.h"
#include "app/properties/RpsCommsPropertiesFrm.h"
#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/VexUtils.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/ListedObserver.h"
#include "devices/framework/TestModels.h"
#include "devices/morra/MorraClock.h"
#include "devices/morra/MorraLogElements.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/pages/MorraBlocFrm.h"
#include "devices/morra/pages/MorraIdentificationFrm.h"
#include "devices/morra/pages/MorraLogManagementFrm.h"
#include "devices/morra/pages/MorraStringFrm.h"
#include "devices/morra/pages/MorraSystemFrm.h"
#include "polling/RpsPendingChangeList.h"
#include "views/AlarmQuery.h"
#include "views/DataQuery.h"
#include "views/EventLogQuery.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/EventLogFrm.h"

#include <QAction>
#include <QBarSet>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>
#include <algorithm>

namespace ovd::test {
namespace {

constexpr double kSecondOfDay = 1.0 / 86400;
// The event-log view's state column and the alarm view's description column.
constexpr int kEventStateColumn = 7;
constexpr int kAlarmDescriptionColumn = 5;

double ShownNumber(const QLabel* label)
{
    bool ok = false;
    const double value = label ? label->text().toDouble(&ok) : 0;
    return ok ? value : std::nan("");
}

class MorraOperatorRun : public MorraOperatorRunTest {
protected:
    TSystemForm* Open(TNode* node)
    {
        if (!node)
            return nullptr;
        Browser().SelectNode(node);
        return Browser().SystemPage();
    }
    TNode* PageNode(TMorraNode& node, const QString& path) const
    {
        return GetNodeList().FindNodeByPath(node.GetPath() + QLatin1Char('\\') + path);
    }
    // "<first>|<last>|<count>|<distinct>" of the device's event-log rows the unit numbered.
    QString EventNumbers(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT MIN(RecordNumber), MAX(RecordNumber), COUNT(*), COUNT(DISTINCT RecordNumber) "
                                   "FROM EventLog WHERE RpsID = %1 AND RecordNumber >= 0")
                        .arg(rpsId))
            .value(0);
    }
    // "<string>|<rows>|<distinct numbers>|<first>|<last>" of each string's stored log of that type.
    QStringList Stored(int rpsId, int logType)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT StringNumber, COUNT(*), COUNT(DISTINCT RecordNumber), MIN(RecordNumber), "
                                   "MAX(RecordNumber) FROM MorraAnalogValues WHERE RpsID = %1 AND LogTypeID = %2 GROUP BY "
                                   "StringNumber ORDER BY StringNumber")
                        .arg(rpsId)
                        .arg(logType));
    }
    // Which uploads are on, and the device's own logging.
    static QString Settings(const TMorra& rps)
    {
        QString on;
        for (int log = 0; log < kMorraUploadLogCount; ++log)
            on += rps.UploadLogSettings(static_cast<TMorraUploadLog>(log)).Enabled ? u'1' : u'0';
        return on + (rps.LogSettings->Enabled ? u'1' : u'0');
    }
    static QStringList EventStates(const TEventLogForm& view)
    {
        QStringList states;
        for (const TRowRef& row : view.Query()->ShownRows())
            states << row->GetFieldText(kEventStateColumn);
        return states;
    }
    // The data-log view's column titles, and the text of a row under one of them.
    static QStringList Titles(const TDataQuery& query)
    {
        QStringList titles;
        for (int c = 0; c < query.Model().columnCount(); ++c)
            titles << query.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return titles;
    }
    static QString Cell(const TDataQuery& query, int row, const QString& title)
    {
        const int column = static_cast<int>(Titles(query).indexOf(title));
        return column < 0 ? QStringLiteral("(no %1)").arg(title) : query.Model().index(row, column).data().toString();
    }
};

TEST_F(MorraOperatorRun, EveryPageShowsTheSimulatorAndAStringAlarmIsRaisedWithoutAnyWriteInTheLock)
{
    TMorraNode* node = PlaceRegistered();
    ASSERT_TRUE(node);
    TMorra& rps = *node->Morra();
    ASSERT_EQ(rps.GetNumberOfStrings(), kMorraSimulatedStrings);

    // The system page: the battery's values, the ambient temperature in Fahrenheit (21.5 °C).
    auto* system = dynamic_cast<TMorraSystemForm*>(Open(node));
    ASSERT_TRUE(system);
    EXPECT_EQ(system->ReserveTimeValue->text(), "300");
    EXPECT_EQ(system->NumberOfStringsValue->text(), "3");
    EXPECT_EQ(system->BlocsPerStringValue->text(), "12");
    EXPECT_NEAR(ShownNumber(system->AmbientTemperatureValue), 70.7, 0.05) << system->AmbientTemperatureValue->text().toStdString();
    EXPECT_TRUE(system->AmbientTemperatureUnits->text().contains(QLatin1String("F")))
        << system->AmbientTemperatureUnits->text().toStdString();
    Picture(QStringLiteral("System"));

    // Each string's page: its values, a bar and a table row per bloc, its lifetime dates.
    for (int s = 1; s <= kMorraSimulatedStrings; ++s) {
        SCOPED_TRACE(s);
        auto* page = dynamic_cast<TMorraStringForm*>(Open(PageNode(*node, QStringLiteral("String %1").arg(s))));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->StateOfHealthValue->text(), QString::number(90 + s));
        EXPECT_EQ(page->EstimatedCapacityValue->text(), QString::number(180 + s));
        EXPECT_EQ(page->PreciseCapacityValue->text(), QString::number(190 + s));
        EXPECT_NEAR(ShownNumber(page->CurrentValue), -1.5 * s, 1e-6) << page->CurrentValue->text().toStdString();
        // 20 + s °C.
        EXPECT_NEAR(ShownNumber(page->TemperatureValue), (20 + s) * 1.8 + 32, 0.05) << page->TemperatureValue->text().toStdString();
        EXPECT_EQ(page->RatedCapacityValue->text(), "200");
        ASSERT_EQ(page->Voltages->count(), TMorraStringForm::kBlocs);
        for (int b = 1; b <= TMorraStringForm::kBlocs; ++b)
            EXPECT_EQ(page->Voltages->at(b - 1), b <= kMorraSimulatedBlocs ? 2200 + 10 * s + b : 0) << b;
        ASSERT_EQ(page->BlocTable->rowCount(), 1 + kMorraSimulatedBlocs);
        EXPECT_EQ(page->BlocTable->item(kMorraSimulatedBlocs, 1)->text(), QString::number(2200 + 10 * s + kMorraSimulatedBlocs));
        EXPECT_TRUE(page->BlocInfos[kMorraSimulatedBlocs - 1].Button->isEnabled());
        EXPECT_FALSE(page->BlocInfos[kMorraSimulatedBlocs].Button->isEnabled());
        for (int row = 1; row <= 3; ++row)
            EXPECT_TRUE(page->LifetimeGrid->item(row, 1)->text().contains(QLatin1String("2026")))
                << page->LifetimeGrid->item(row, 1)->text().toStdString();
        Picture(QStringLiteral("String%1").arg(s));
    }

    // The last bloc of string 2: its values, the way back and no way on.
    auto* bloc = dynamic_cast<TMorraBlocForm*>(Open(PageNode(*node, QStringLiteral("String 2\\Bloc 12"))));
    ASSERT_TRUE(bloc);
    EXPECT_EQ(bloc->VoltageValue->text(), "2232");
    EXPECT_EQ(bloc->StateOfHealthValue->text(), "92");
    EXPECT_EQ(bloc->EstimatedCapacityValue->text(), "162");
    EXPECT_EQ(bloc->PreciseCapacityValue->text(), "172");
    EXPECT_EQ(bloc->RatedCapacityValue->text(), "200");
    EXPECT_FALSE(bloc->NextButton->isEnabled());
    EXPECT_EQ(bloc->NextButton->toolTip(), "Bloc Not Installed");
    EXPECT_EQ(bloc->PreviousButton->toolTip(), "Bloc 11");
    EXPECT_EQ(bloc->StringButton->toolTip(), "String 2");
    EXPECT_TRUE(bloc->LifetimeGrid->item(1, 1)->text().contains(QLatin1String("2026")));
    Picture(QStringLiteral("Bloc"));

    // Identification: the unit's identity and notes, nothing to edit.
    auto* identity = dynamic_cast<TMorraIdentificationForm*>(Open(PageNode(*node, TMorraNode::kIdentification)));
    ASSERT_TRUE(identity);
    QStringList values;
    for (const QLabel* value : identity->Panel().Values())
        values << value->text();
    EXPECT_EQ(values, (QStringList{kMorraSerial, "SYS-17", "Depot", "5.01", "B", "5"}));
    QStringList notes;
    for (const QPlainTextEdit* memo : identity->findChildren<QPlainTextEdit*>()) {
        notes << memo->toPlainText();
        EXPECT_TRUE(memo->isReadOnly());
    }
    for (const QTextEdit* memo : identity->findChildren<QTextEdit*>()) {
        notes << memo->toPlainText();
        EXPECT_TRUE(memo->isReadOnly());
    }
    EXPECT_TRUE(notes.contains("Fitted")) << notes.join(", ").toStdString();
    Picture(QStringLiteral("Identification"));

    // Log management: the unit's counts.
    auto* logs = dynamic_cast<TMorraLogManagementForm*>(Open(PageNode(*node, TMorraNode::kLogManagement)));
    ASSERT_TRUE(logs);
    EXPECT_NE(logs->Group(QStringLiteral("Events"))->TotalValue->text(), "?");
    EXPECT_NE(logs->Group(QStringLiteral("WeeklyFloat"))->OutstandingValue->text(), "?");
    Picture(QStringLiteral("LogManagement"));

    // An urgent low-voltage alarm of string 2 at the simulator.
    Simulate(QStringLiteral("rsua-String-Low-Voltage 2 1"));
    QList<TAlarm*> raised;
    ASSERT_TRUE(PollUntil(rps, [&] {
        raised.clear();
        rps.Strings->GetString(1).GetActiveAlarms(raised);
        return raised.size() == 1 && raised.front()->IsActive();
    }));
    const TAlarm& alarm = *raised.front();
    EXPECT_TRUE(alarm.IsUrgent());
    const QString description = alarm.GetDescription();
    EXPECT_FALSE(description.isEmpty());
    // On its string's page and the system page.
    auto* string2 = dynamic_cast<TMorraStringForm*>(Open(PageNode(*node, QStringLiteral("String 2"))));
    ASSERT_TRUE(string2);
    ASSERT_TRUE(PollUntil(rps, [&] { return string2->AlarmGrid->item(1, 2) && string2->AlarmGrid->item(1, 2)->text() == description; }));
    EXPECT_EQ(string2->AlarmStates[TMorraSystemForm::StringEntry(1)], 2);
    EXPECT_EQ(string2->AlarmGrid->rowCount(), 2);
    Picture(QStringLiteral("String2Alarm"));
    system = dynamic_cast<TMorraSystemForm*>(Open(node));
    ASSERT_TRUE(system);
    EXPECT_EQ(system->AlarmStates[TMorraSystemForm::StringEntry(1)], 2);
    EXPECT_FALSE(system->StringAlarmImages[1]->pixmap().isNull());
    EXPECT_TRUE(system->StringAlarmImages[0]->pixmap().isNull());
    // In the alarm view and the event log.
    ShowView(bvAlarms);
    auto* alarms = dynamic_cast<TAlarmForm*>(Browser().ViewPage());
    ASSERT_TRUE(alarms);
    QStringList descriptions;
    ASSERT_TRUE(RunUntil([&] {
        descriptions.clear();
        for (int row = 0; row < alarms->Query().Model().rowCount(); ++row)
            descriptions << alarms->Query().GetCellText(row, kAlarmDescriptionColumn);
        return descriptions.contains(description);
    })) << descriptions.join(", ").toStdString();
    Picture(QStringLiteral("AlarmView"));
    WaitForWriter();
    ShowView(bvEventLog);
    auto* events = dynamic_cast<TEventLogForm*>(Browser().ViewPage());
    ASSERT_TRUE(events);
    EXPECT_TRUE(RunUntil([&] { return EventStates(*events).contains(QStringLiteral("Active")); }))
        << EventStates(*events).join(", ").toStdString();
    Picture(QStringLiteral("EventLogView"));
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT s.StateID, s.String, s.Bloc, s.PriorityID FROM EventLog e JOIN "
                                  "MorraStringBlocAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1")
                       .arg(rps.RpsId)),
              QStringList{"1|2|0|3"});

    // The pages wrote nothing to the unit.
    EXPECT_EQ(rps.GetPendingChangeList()->GetCount(), 0);

    // The clock five minutes behind, clock updates on, and the unit made standalone on its properties:
    // the clock is set once and the correction logged.
    GetAppConfig().SetEnableRpsClockUpdates(true);
    SetMorraClock(Device(), *Spec, NowDateTime() - 300 * kSecondOfDay);
    {
        std::unique_ptr<TPropertiesForm> dialog = TPropertiesForm::CreateForNode(Main.get(), *node);
        TRPSCommsPropertiesForm* comms = nullptr;
        for (int i = 0; dialog && i < dialog->PageCount() && !comms; ++i) {
            comms = dynamic_cast<TRPSCommsPropertiesForm*>(dialog->Page(i));
            if (comms)
                dialog->ShowPage(i);
        }
        ASSERT_TRUE(comms);
        ASSERT_TRUE(comms->FyrnaAttachedToMorraCB->isVisibleTo(comms) && comms->FyrnaAttachedToMorraCB->isChecked());
        comms->FyrnaAttachedToMorraCB->click();
        ASSERT_TRUE(dialog->ApplyChanges());
    }
    EXPECT_TRUE(rps.GetStandalone());
    const QString clockWrite = QStringLiteral("Write %1").arg(DataId(QStringLiteral("rsv-Time-Date")));
    ASSERT_TRUE(PollUntil(rps, [&] { return Device().Log.contains(clockWrite) && !rps.Clock->SetPending; }))
        << DeviceLog().toStdString();
    EXPECT_EQ(Device().Log.count(clockWrite), 1);
    EXPECT_NEAR(MorraClock(Device(), *Spec), NowDateTime(), 5 * kSecondOfDay);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM EventLog e JOIN ConfigChange c ON c.EventID = e.EventID WHERE "
                                  "e.RpsID = %1 AND c.ConfigItem STARTING WITH 'Morra Clock Updated.'")
                       .arg(rps.RpsId)),
              QStringList{"1"});

    // Alarm > "Clear 'Latched' Morra Alarms" over the alarm view, answered Yes.
    ShowView(bvAlarms);
    Main->UpdateMenus();
    QAction* clear = nullptr;
    for (QAction* item : Main->ClearLatchedModelItems)
        if (item->text() == QLatin1String("&Clear 'Latched' Morra Alarms"))
            clear = item;
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->isVisible());
    const QString clearWrite = QStringLiteral("Write %1").arg(DataId(QStringLiteral("ra-Clear-All-Cap-and-SoH-Alarms")));
    AnswerNextModal(QStringLiteral("Yes"));
    clear->trigger();
    ASSERT_TRUE(PollUntil(rps, [&] { return Device().Log.contains(clearWrite); })) << DeviceLog().toStdString();
    EXPECT_EQ(Device().Log.count(clearWrite), 1);
    // The only writes the unit had; none of them inside the device's lock: a Morra has none.
    QStringList writes = Device().Log.filter(QRegularExpression(QStringLiteral("^Write ")));
    writes.removeDuplicates();
    writes.sort();
    QStringList expectedWrites{clockWrite, clearWrite};
    expectedWrites.sort();
    EXPECT_EQ(writes, expectedWrites);
    EXPECT_FALSE(Device().Log.contains(QStringLiteral("Open")));
    EXPECT_FALSE(Device().Log.contains(QStringLiteral("Update")));
    EXPECT_EQ(rps.GetPendingChangeList()->GetCount(), 0);
    ShowView(bvSystem);
}

TEST_F(MorraOperatorRun, TickedUploadsStoreEveryRecordOnceAsTheLogsGrowAndAcrossARestart)
{
    // The unit has kept its logs a while: records 0 to 4 of each.
    const std::uint32_t now = DateTimeToUnixTime(NowDateTime());
    TMorraNode* node = PlaceRegistered([&] { ASSERT_TRUE(AddMorraLogRecords(Device(), *Spec, 5, now - 3600)); });
    ASSERT_TRUE(node);
    TMorra* rps = node->Morra();
    const int id = rps->RpsId;

    // The weekly, yearly and event uploads ticked on "Log Management": each tick saves the RPS list.
    auto* page = dynamic_cast<TMorraLogManagementForm*>(Open(PageNode(*node, TMorraNode::kLogManagement)));
    ASSERT_TRUE(page);
    const std::pair<const char*, TMorraUploadLog> ticked[] = {{"WeeklyFloat", TMorraUploadLog::WeeklyFloat},
                                                              {"YearlyFloat", TMorraUploadLog::YearlyFloat},
                                                              {"Events", TMorraUploadLog::EventLog}};
    for (const auto& [group, log] : ticked) {
        QCheckBox* box = page->Group(QLatin1String(group))->CheckBox;
        ASSERT_TRUE(box->isEnabled() && !box->isChecked()) << group;
        box->click();
        TRpsList saved;
        saved.LoadFromFile();
        const auto* kept = dynamic_cast<const TMorra*>(saved.FindRps(id));
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->UploadLogSettings(log).Enabled) << group;
    }
    // A new unit: the yearly logs are read whole; the weekly and event logs from their newest record on.
    const QStringList yearlyAtStart{"1|5|5|0|4", "2|5|5|0|4", "3|5|5|0|4"};
    ASSERT_TRUE(PollUntil(*rps, [&] { return Stored(id, ltYearlyFloat) == yearlyAtStart; }))
        << Stored(id, ltYearlyFloat).join(", ").toStdString();

    // Each stored batch of events tells the page, which shows the counts left then.
    QStringList shownAtBatches;
    QStringList leftAtBatches;
    TRecordingObserver batches;
    batches.OnMessage = [&](TMessage& message) {
        if (message.Msg != WM_MORRA_EVENTS_UPLOADED)
            return;
        // The page heard it first: it observed the device before this observer.
        shownAtBatches << page->Group(QStringLiteral("Events"))->OutstandingValue->text();
        leftAtBatches << QString::number(rps->EventlogElement->GetOutstanding());
    };
    TListedObserver listed(*rps, batches);

    // The unit logs 30 more records of each log: batches of at most 11 read them.
    ASSERT_TRUE(AddMorraLogRecords(Device(), *Spec, 30, now - 1800));
    const auto uploaded = [&](int latest) {
        return Stored(id, ltYearlyFloat).join(',') == QStringLiteral("1|%1|%1|0|%2,2|%1|%1|0|%2,3|%1|%1|0|%2").arg(latest + 1).arg(latest)
               && Stored(id, ltWeeklyFloat).join(',') == QStringLiteral("1|%1|%1|5|%2,2|%1|%1|5|%2,3|%1|%1|5|%2").arg(latest - 4).arg(latest)
               && EventNumbers(id) == QStringLiteral("5|%1|%2|%2").arg(latest).arg(latest - 4);
    };
    const auto storedSoFar = [&] {
        return static_cast<std::size_t>(qHash(Stored(id, ltYearlyFloat).join(',') + Stored(id, ltWeeklyFloat).join(',') + EventNumbers(id)));
    };
    ASSERT_TRUE(PollWhileAdvancing(*rps, storedSoFar, [&] { return uploaded(34); }))
        << Stored(id, ltYearlyFloat).join(", ").toStdString() << " / " << Stored(id, ltWeeklyFloat).join(", ").toStdString()
        << " / " << EventNumbers(id).toStdString();
    listed.Remove();
    const TMorraLogManagementForm::TGroup* eventsGroup = page->Group(QStringLiteral("Events"));
    for (const char* group : {"WeeklyFloat", "YearlyFloat", "Events"})
        EXPECT_TRUE(PollUntil(*rps, [&] { return page->Group(QLatin1String(group))->OutstandingValue->text() == "0"; }))
            << group << ": " << page->Group(QLatin1String(group))->OutstandingValue->text().toStdString();
    EXPECT_EQ(eventsGroup->TotalValue->text(), "34");
    // 30 records: three batches, each shown with what it left.
    EXPECT_EQ(shownAtBatches, leftAtBatches);
    EXPECT_EQ(leftAtBatches, (QStringList{"19", "8", "0"}));
    Picture(QStringLiteral("LogsUploaded"));

    // The data-log view on string 2: its weekly rows, a column per bloc.
    Browser().SelectNode(PageNode(*node, QStringLiteral("String 2")));
    ShowView(bvDataLog);
    auto* dataLog = dynamic_cast<TDatalogForm*>(Browser().ViewPage());
    ASSERT_TRUE(dataLog);
    ASSERT_TRUE(RunUntil([&] { return dataLog->Query() && !dataLog->IsWaiting() && dataLog->Query()->Model().rowCount() > 0; }));
    const TDataQuery& analog = *dataLog->Query();
    const QStringList titles = Titles(analog);
    EXPECT_TRUE(titles.contains("Bloc 1 (V)") && titles.contains("Bloc 12 (V)") && !titles.contains("Bloc 13 (V)"))
        << titles.join(", ").toStdString();
    QStringList weekly;
    for (int row = 0; row < analog.Model().rowCount(); ++row) {
        if (Cell(analog, row, "Data Source") != QLatin1String("Weekly Float"))
            continue;
        EXPECT_EQ(Cell(analog, row, "String"), "2");
        // Logged at 20 °C.
        EXPECT_EQ(Cell(analog, row, "String Temperature (°F)"), "68.0");
        const int record = Cell(analog, row, "Record Number").toInt();
        // Bloc b of record r logged 2000 + r + b mV.
        EXPECT_EQ(Cell(analog, row, "Bloc 12 (V)"), QString::number((2000 + record + 12) / 1000.0, 'f', 3)) << record;
        weekly << QString::number(record);
    }
    std::sort(weekly.begin(), weekly.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    QStringList expected;
    for (int record = 5; record <= 34; ++record)
        expected << QString::number(record);
    EXPECT_EQ(weekly, expected);
    Picture(QStringLiteral("DataLogString"));

    // Bloc 7's lifetime rows: the first poll's measurement, and one more when string 2 measures again.
    Browser().SelectNode(PageNode(*node, QStringLiteral("String 2\\Bloc 7")));
    dataLog = dynamic_cast<TDatalogForm*>(Browser().ViewPage());
    ASSERT_TRUE(dataLog);
    for (QAction* item : dataLog->ModelLogMIs)
        if (item->text() == QLatin1String("Bloc Life Time"))
            item->trigger();
    ASSERT_TRUE(RunUntil([&] { return dataLog->Query() && !dataLog->IsWaiting() && dataLog->Query()->Model().rowCount() == 1; }));
    SetMorraLifeTimes(Device(), *Spec, 2, kMorraMeasuredAt + 7200, kMorraMeasuredAt + 7201, kMorraMeasuredAt + 7202);
    ASSERT_TRUE(PollUntil(*rps, [&] { return !dataLog->IsWaiting() && dataLog->Query()->Model().rowCount() == 2; }));
    const TDataQuery& life = *dataLog->Query();
    QStringList lifetimes;
    for (int row = 0; row < life.Model().rowCount(); ++row)
        lifetimes << QStringList{Cell(life, row, "String"), Cell(life, row, "Bloc"), Cell(life, row, "Estimated Capacity (Ah)"),
                                 Cell(life, row, "Precise Capacity (Ah)"), Cell(life, row, "State of Health")}
                         .join('|');
    EXPECT_EQ(lifetimes, (QStringList{"2|7|157|167|87", "2|7|157|167|87"}));
    Picture(QStringLiteral("DataLogBlocLifeTime"));
    ShowView(bvSystem);

    // Restarted: the same Morra with its uploads ticked, and only what the unit logged since is stored.
    const QString settings = Settings(*rps);
    const QString nodePath = node->GetPath();
    rps = Restart(id);
    ASSERT_TRUE(rps);
    EXPECT_EQ(Settings(*rps), settings);
    EXPECT_EQ(rps->GetNumberOfStrings(), kMorraSimulatedStrings);
    node = dynamic_cast<TMorraNode*>(GetNodeList().FindNodeByPath(nodePath));
    ASSERT_TRUE(node && node->Morra() == rps);
    ASSERT_TRUE(PageNode(*node, QStringLiteral("String 3\\Bloc 12")));
    page = dynamic_cast<TMorraLogManagementForm*>(Open(PageNode(*node, TMorraNode::kLogManagement)));
    ASSERT_TRUE(page);
    for (const char* group : {"WeeklyFloat", "YearlyFloat", "Events", "FullDischarge", "PartialDischarge"})
        EXPECT_TRUE(page->Group(QLatin1String(group))->CheckBox->isChecked()) << group;
    EXPECT_FALSE(page->Group(QStringLiteral("Local"))->CheckBox->isChecked());
    ASSERT_TRUE(RunUntil([&] { return rps->IsDataValid(); }));
    ASSERT_TRUE(AddMorraLogRecords(Device(), *Spec, 15, now - 600));
    ASSERT_TRUE(PollUntil(*rps, [&] { return uploaded(49); }))
        << Stored(id, ltYearlyFloat).join(", ").toStdString() << " / " << Stored(id, ltWeeklyFloat).join(", ").toStdString()
        << " / " << EventNumbers(id).toStdString();
    // The discharge uploads, on for a new device, read every string's logs whole, once.
    const QStringList whole{"1|50|50|0|49", "2|50|50|0|49", "3|50|50|0|49"};
    for (int logType : {ltFullDischarge, ltPartialDischargeA, ltPartialDischargeB})
        EXPECT_TRUE(PollUntil(*rps, [&] { return Stored(id, logType) == whole; }))
            << logType << ": " << Stored(id, logType).join(", ").toStdString();
    for (const char* group : {"FullDischarge", "PartialDischarge", "WeeklyFloat", "YearlyFloat", "Events"})
        EXPECT_TRUE(PollUntil(*rps, [&] { return page->Group(QLatin1String(group))->OutstandingValue->text() == "0"; }))
            << group;
    EXPECT_EQ(page->Group(QStringLiteral("Events"))->TotalValue->text(), "49");
    Picture(QStringLiteral("Restarted"));

    // isql-fb, with the program's connections closed, finds every log of every string (log type 0 is
    // the program's own logging) and the event log stored without gaps or doubles.
    rps->DisableComms();
    ASSERT_TRUE(RunUntil([&] { return !rps->Stopping; }));
    WaitForWriter();
    const QStringList runs = Isql(QStringLiteral("SELECT LogTypeID, StringNumber, COUNT(*), COUNT(DISTINCT RecordNumber), "
                                                 "MAX(RecordNumber) - MIN(RecordNumber) + 1 FROM MorraAnalogValues WHERE "
                                                 "RpsID = %1 AND LogTypeID > 0 GROUP BY LogTypeID, StringNumber;\n"
                                                 "SELECT 9, 0, COUNT(*), COUNT(DISTINCT RecordNumber), MAX(RecordNumber) - "
                                                 "MIN(RecordNumber) + 1 FROM EventLog WHERE RpsID = %1 AND RecordNumber >= 0;\n")
                                      .arg(id));
    EXPECT_EQ(runs.size(), 5 * kMorraSimulatedStrings + 1) << runs.join(" / ").toStdString();
    for (const QString& run : runs) {
        const QStringList n = run.split(u' ');
        ASSERT_EQ(n.size(), 5) << run.toStdString();
        EXPECT_TRUE(n[2] == n[3] && n[3] == n[4]) << run.toStdString();
    }
}

}  // namespace
}  // namespace ovd::test
