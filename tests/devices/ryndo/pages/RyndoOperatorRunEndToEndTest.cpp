// The operator runs of the Gelvo, Dumar, Eskel_00c, Kemba and Jarol through the real main window, one
// table row each: the node placed with its tool, its comms and login password set in its properties,
// polled and registered against the simulator; every page of its tree shows the simulator's values;
// a setting typed on its page is written inside the device's lock and read back; commands clicked on
// their pages reach the simulator and the state shown follows it; an alarm state set at the simulator
// raises its alarm in the alarm view and its row in the event-log view; and the device's logs switched
// on at the log page are stored, every record once. Where the row's interface lacks the items of the
// setting, the alarm or the logs, a second node of the same model runs them on the closest interface
// that has them.

#include "RyndoOperatorRun.h"

#include "alarms/RpsAlarmList.h"
#include "app/maps/MapFrm.h"
#include "core/TemperatureScale.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "devices/ryndo/pages/RyndoLogManagementFrm.h"
#include "simulator/RyndoAlarms.h"
#include "simulator/RyndoLogs.h"
#include "views/AlarmQuery.h"
#include "views/forms/AlarmFrm.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTableView>

#include <optional>

namespace ovd::test {
namespace {

using enum TMonitorType;

// A value typed on a page: the edit on the page of that path, on the tab of that index (-1: none);
// the item's table row where Index is above 0. The value typed is the one shown plus Step; the
// device then holds Stored, where it is 0 or more.
struct TRunSetting {
    std::vector<const char*> Page;
    const char* Edit;
    const char* Item;
    int Tab = -1;
    int Index = 0;
    double Step = 1;
    int Stored = -1;
};

// A one-byte item of the simulator, a table cell where Index is above 0.
struct TRunValue {
    const char* Item;
    int Value;
    int Index = 0;
};

// A command button clicked on its page: the device acts on the toggle's write by setting the state
// to After, and the page then shows Shown (read by ShownText).
struct TRunCommand {
    std::vector<const char*> Page;
    const char* Button;
    const char* Toggle;
    std::vector<TRunValue> Before;
    TRunValue After;
    QString (*ShownText)(QWidget& page);
    const char* Shown;
};

struct TRunAlarm {
    const char* Column;
    int Index;
    int Active;
    int AlarmId;
    const char* Description;
};

enum class TRunLogs { None, Gelvo, Jarol, EventAndData };

struct TRunCase {
    const char* Tool;
    TMonitorType Model;
    int Version;
    // The closest interface of the model that has what Version lacks for the setting (when
    // SettingOnOther), the alarm and the logs; 0: Version has them all.
    int OtherVersion;
    bool SettingOnOther;
    TRunSetting Setting;
    std::vector<TRunCommand> Commands;
    std::optional<TRunAlarm> Alarm;
    TRunLogs Logs;
};

QString StatusText(QWidget& page)
{
    auto* status = page.findChild<QLabel*>(QStringLiteral("StatusText"));
    return status ? status->text() : QStringLiteral("(no status)");
}

QString GeneratorState(QWidget& page)
{
    auto* state = page.findChild<QLabel*>(QStringLiteral("EngineRunStatusValue"));
    return state ? state->text() : QStringLiteral("(no generator state)");
}

// The state column of the midpoint page's first string: the table's first row is its header.
QString FirstStringState(QWidget& page)
{
    auto* table = page.findChild<QTableView*>(QStringLiteral("StringTable"));
    if (!table || !table->model())
        return QStringLiteral("(no string table)");
    const QAbstractItemModel& model = *table->model();
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.index(0, column).data().toString() == QLatin1String("String State"))
            return model.index(1, column).data().toString();
    }
    return QStringLiteral("(no string state column)");
}

std::ostream& operator<<(std::ostream& out, const TRunCase& c)
{
    return out << c.Tool << " " << c.Version;
}

// The logs the device uploads: the event log, and the data log where the model uploads it.
struct TRunLogElements {
    TRyndoLogUpload* Event = nullptr;
    TRyndoLogUpload* Data = nullptr;
};

TRunLogElements LogElementsOf(TRps& rps)
{
    if (auto* gelvo = dynamic_cast<TGelvo*>(&rps))
        return {gelvo->Eventlog, nullptr};
    if (auto* jarol = dynamic_cast<TJarol*>(&rps))
        return {jarol->Eventlog, nullptr};
    if (auto* kemba = dynamic_cast<TKemba*>(&rps))
        return {kemba->Eventlog, kemba->Datalog};
    if (auto* hesta = dynamic_cast<THesta*>(&rps))
        return {hesta->Eventlog, hesta->Datalog};
    return {};
}

class RyndoOperatorRun : public RyndoProcessPagesEndToEnd, public ::testing::WithParamInterface<TRunCase> {
protected:
    void SetUp() override
    {
        RyndoProcessPagesEndToEnd::SetUp();
        // The operator reads temperatures in Fahrenheit: every temperature the pages show converts.
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        // The operator works with the browser window maximised: the pictures show whole pages.
        auto* frame = qobject_cast<QMdiSubWindow*>(Window->parentWidget());
        if (frame)
            frame->showMaximized();
        else
            Window->showMaximized();
        HostAlarmsAndLogViews({GetParam().Model});
        LockStateOnTestTimers({Kemba});
    }
    void TearDown() override
    {
        RyndoProcessPagesEndToEnd::TearDown();
        ResetTemperatureScale();
    }

    TRyndoRootNode* Place(int version, int place)
    {
        const TRunCase& c = GetParam();
        Version = version;
        TRyndoRootNode* node = PlaceRegistered(c.Tool, c.Model, version, [] {}, place);
        if (node) {
            auto user = std::make_unique<TUser>(Main->CurrentUser());
            user->SetRight(ar_LogManagement, true);
            Main->SetCurrentUser(std::move(user));
        }
        return node;
    }
    void SetValue(const TRunValue& value)
    {
        const QByteArray byte(1, static_cast<char>(value.Value));
        if (value.Index > 0) {
            ASSERT_TRUE(SetRyndoCell(*Device, *Spec, QString::fromLatin1(value.Item), value.Index, byte)) << value.Item;
        } else {
            ASSERT_GE(Id(value.Item), 0) << value.Item;
            Device->SetData(Id(value.Item), byte);
        }
    }
    TSystemForm* Open(TRyndoRootNode& node, const std::vector<const char*>& path)
    {
        TRpsChildNode* page = nullptr;
        if (path.size() == 1)
            page = node.FindPageNode({path[0]});
        else if (path.size() == 2)
            page = node.FindPageNode({path[0], path[1]});
        if (!page)
            return nullptr;
        Browser().SelectNode(page);
        return Browser().SystemPage();
    }
    // The page shown, named by the interface version it runs on.
    void Picture(int version, const QString& name)
    {
        if (TSystemForm* page = Browser().SystemPage())
            RyndoProcessPagesEndToEnd::Picture(*page, GetParam().Tool, qPrintable(QStringLiteral("%1-%2").arg(version).arg(name)));
    }

    // The names of the page's values that still show "?"; a value whose hint says the device does
    // not support it keeps its "?" (the Gelvo family's AC metering without the phase items).
    static QStringList Unknown(QWidget& page)
    {
        QStringList unknown;
        for (QWidget* value : page.findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(value);
            auto* edit = qobject_cast<QLineEdit*>(value);
            const QString text = label ? label->text() : edit ? edit->text() : QString();
            if (value->isVisibleTo(&page) && text.trimmed() == QLatin1String("?")
                && !value->toolTip().contains(QLatin1String("not supported")))
                unknown << value->objectName();
        }
        return unknown;
    }

    // The interface version of the node placed last.
    int Version = 0;

    void EveryPageShowsTheSimulatorsValues(TRyndoRootNode& node)
    {
        std::vector<TNode*> pages;
        PageNodes(node, pages);
        ASSERT_GE(pages.size(), 10U);
        pages.insert(pages.begin(), &node);
        for (TNode* page : pages) {
            Browser().SelectNode(page);
            TSystemForm* form = Browser().SystemPage();
            EXPECT_TRUE(form) << page->Caption.toStdString();
            if (!form)
                continue;
            EXPECT_TRUE(RunUntil([&] { return Unknown(*form).isEmpty(); }, [&] { node.Rps->PollDataNow(); }))
                << page->Caption.toStdString() << ": " << Unknown(*form).join(' ').toStdString();
            Picture(Version, page->Caption.simplified().remove(' '));
        }
    }

    // The setting typed on its page goes between the lock's opening and its update and is read back.
    void WritesTheSettingInTheLock(TRyndoRootNode& node)
    {
        const TRunSetting& setting = GetParam().Setting;
        TRps& rps = *node.Rps;
        TSystemForm* page = Open(node, setting.Page);
        ASSERT_TRUE(page);
        if (setting.Tab >= 0) {
            auto* tabs = page->findChild<QTabBar*>();
            ASSERT_TRUE(tabs);
            tabs->setCurrentIndex(setting.Tab);
        }
        auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(setting.Edit));
        ASSERT_TRUE(edit) << setting.Edit;
        ASSERT_TRUE(RunUntil([&] { return edit->isEnabled() && edit->text().trimmed() != QLatin1String("?"); },
                             [&] { rps.PollDataNow(); }))
            << edit->text().toStdString() << " " << edit->toolTip().toStdString();
        const int id = setting.Index > 0 ? RyndoColumnDataId(*Spec, QString::fromLatin1(setting.Item)) : Id(setting.Item);
        ASSERT_GE(id, 0) << setting.Item;
        const auto stored = [&] { return setting.Index > 0 ? Device->Cell(id, setting.Index) : Device->Data(id); };
        const QByteArray before = stored();
        // One more in the last digit shown.
        const QString shown = edit->text().trimmed();
        const qsizetype point = shown.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : static_cast<int>(shown.size() - point - 1);
        double step = setting.Step;
        for (int i = 0; i < decimals; ++i)
            step /= 10;
        const QString typed = QString::number(shown.toDouble() + step, 'f', decimals);
        ASSERT_TRUE(TypeInto(*edit, typed));

        Device->Log.clear();
        rps.SendPendingChanges();
        ASSERT_TRUE(RunUntilWritten([&] { return !rps.IsSendingPendingChanges() && stored() != before; }))
            << typed.toStdString() << ": " << Device->Log.join(' ').toStdString();
        EXPECT_TRUE(WrittenInTheLock(Device->Log, id)) << Device->Log.join(' ').toStdString();
        if (setting.Stored >= 0) {
            const QByteArray bytes = stored();
            ASSERT_EQ(bytes.size(), 2);
            EXPECT_EQ((static_cast<quint8>(bytes[0]) << 8) | static_cast<quint8>(bytes[1]), setting.Stored) << typed.toStdString();
        }
        EXPECT_TRUE(RunUntil([&] { return edit->text().trimmed() == typed; }, [&] { rps.PollDataNow(); }))
            << edit->text().toStdString() << " " << typed.toStdString();
        Picture(Version, QStringLiteral("Setting"));
    }

    void CommandsReachTheDevice(TRyndoRootNode& node)
    {
        TRps& rps = *node.Rps;
        for (const TRunCommand& command : GetParam().Commands) {
            SCOPED_TRACE(command.Button);
            for (const TRunValue& value : command.Before)
                SetValue(value);
            const int toggle = Id(command.Toggle);
            ASSERT_GE(toggle, 0) << command.Toggle;
            const int state = command.After.Index > 0 ? -1 : Id(command.After.Item);
            if (state >= 0)
                Actions->Add(toggle, state, QByteArray(1, static_cast<char>(command.After.Value)));
            TSystemForm* page = Open(node, command.Page);
            ASSERT_TRUE(page);
            auto* button = page->findChild<QPushButton*>(QString::fromLatin1(command.Button));
            ASSERT_TRUE(button);
            ASSERT_TRUE(RunUntil([&] { return button->isEnabled(); }, [&] { rps.PollDataNow(); }))
                << button->toolTip().toStdString();
            Device->Log.clear();
            AnswerNextModal(QStringLiteral("Yes"));
            button->click();
            const QString write = QStringLiteral("Write %1").arg(toggle);
            ASSERT_TRUE(RunUntil([&] { return Device->Log.contains(write); }, [&] { Timers.Fire(kStateDelayMs); }))
                << Device->Log.join(' ').toStdString();
            // The device acts; a table cell changes here as the device would change it.
            if (state >= 0)
                EXPECT_EQ(Actions->Act(), 1);
            else
                SetValue(command.After);
            EXPECT_TRUE(RunUntil([&] { return command.ShownText(*page) == QLatin1String(command.Shown); },
                                 [&] {
                                     Timers.Fire(kStateDelayMs);
                                     rps.PollDataNow();
                                 }))
                << command.ShownText(*page).toStdString();
            Picture(Version, QString::fromLatin1(command.Button));
        }
    }

    // An alarm state at the simulator: the map flashes, the alarm view and the event log show it.
    void RaisesTheAlarm(TRyndoRootNode& node)
    {
        const TRunAlarm& alarm = *GetParam().Alarm;
        TRps& rps = *node.Rps;
        Browser().SelectNode(GetNodeList().GetRoot());
        ASSERT_TRUE(MapPage());
        ASSERT_TRUE(SetRyndoCell(*Device, *Spec, QString::fromLatin1(alarm.Column), alarm.Index,
                                 QByteArray(1, static_cast<char>(alarm.Active))));
        ASSERT_TRUE(RunUntil(
            [&] {
                const TSystemAlarm* raised = rps.GetRpsAlarmList()->FindSystemAlarm(alarm.AlarmId);
                return raised && raised->IsActive();
            },
            [&] {
                rps.PollAlarmsNow();
                rps.PollDataNow();
            }));
        EXPECT_TRUE(RunUntil([&] { return MapPage()->BlinkTimerActive(); }));
        EXPECT_TRUE(IsUnacknowledgedAlarmState(node.AlarmState));
        Browser().SetViewType(bvAlarms);
        auto* alarms = dynamic_cast<TAlarmForm*>(Browser().ViewPage());
        ASSERT_TRUE(alarms);
        QStringList descriptions;
        for (int row = 0; row < alarms->Query().Model().rowCount(); ++row)
            descriptions << alarms->Query().GetCellText(row, kAlarmDescriptionColumn);
        EXPECT_TRUE(descriptions.contains(QString::fromLatin1(alarm.Description))) << descriptions.join(", ").toStdString();
        WaitForWriter();
        Browser().SetViewType(bvEventLog);
        auto* events = dynamic_cast<TEventLogForm*>(Browser().ViewPage());
        ASSERT_TRUE(events);
        EXPECT_TRUE(RunUntil([&] { return States(*events).contains(QStringLiteral("Active")); }))
            << States(*events).join(", ").toStdString();
        RyndoProcessPagesEndToEnd::Picture(*events, GetParam().Tool, "EventLogView");
        Browser().SetViewType(bvSystem);
    }

    // The logs switched on at the log page: every record of the simulator is stored once.
    void UploadsTheLogs(TRyndoRootNode& node)
    {
        const TRunLogs kind = GetParam().Logs;
        TRps& rps = *node.Rps;
        const TRunLogElements logs = LogElementsOf(rps);
        ASSERT_TRUE(logs.Event);
        int first = 1;
        int last = 12;
        if (kind == TRunLogs::Gelvo) {
            for (int n = first; n <= last; ++n)
                SetGelvoEventRecord(*Device, *Spec, n, 10 * n, 126, 0);
            SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rlog-Earliest-Event-Log-Number"),
                               QStringLiteral("rlog-Latest-Event-Log-Number"), first, last);
        } else if (kind == TRunLogs::Jarol) {
            for (int n = first; n <= last; ++n)
                SetJarolEventRecord(*Device, *Spec, n, 60 * n, 4, 0);
            SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rEventLogInformation-Earliest-Event-Log-Number"),
                               QStringLiteral("rEventLogInformation-Latest-Event-Log-Number"), first, last);
            // The Jarol reads from its last restart on.
            Device->SetData(Id("rEventLogInformation-Last-Restart-Event-Log-Number"), QByteArray::fromHex("00000001"));
        } else {
            constexpr quint32 kLogStart = 1772323200;
            first = 100;
            last = 123;
            for (int n = first; n <= last; ++n)
                SetRyndoEventRecord(*Device, *Spec, n, kLogStart + 60 * n, 4, 0);
            SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Event-Log-Earliest-Index"),
                               QStringLiteral("rLogIndices-Event-Log-Latest-Index"), first, last);
            for (int n = 1; n <= 12; ++n)
                SetRyndoDataRecord(*Device, *Spec, n, kLogStart + 600 * n, 230, 53.5f);
            SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Data-Log-Earliest-Index"),
                               QStringLiteral("rLogIndices-Data-Log-Latest-Index"), 1, 12);
        }
        TSystemForm* page = Open(node, {"Log Management"});
        ASSERT_TRUE(page);
        std::vector<TRyndoLogUpload*> switched{logs.Event};
        auto* eventBox = page->findChild<QCheckBox*>(QStringLiteral("RemoteEventLogCb"));
        ASSERT_TRUE(eventBox && eventBox->isEnabled());
        eventBox->click();
        EXPECT_TRUE(logs.Event->FUploadEnabled);
        if (kind == TRunLogs::EventAndData) {
            auto* dataBox = page->findChild<QCheckBox*>(QStringLiteral("RemoteDataLogCb"));
            ASSERT_TRUE(dataBox && dataBox->isEnabled() && logs.Data);
            dataBox->click();
            EXPECT_TRUE(logs.Data->FUploadEnabled);
        }
        // A poll asked for while another runs is dropped: ask until the uploads have run.
        ASSERT_TRUE(RunUntil(
            [&] {
                return logs.Event->FLastRecord == last && !logs.Event->IsUploading()
                       && (kind != TRunLogs::EventAndData || (logs.Data->FLastRecord == 12 && !logs.Data->IsUploading()));
            },
            [&] { rps.PollDataNow(); }))
            << logs.Event->FLastRecord;
        EXPECT_EQ(Numbers("EventLog", rps.RpsId), Range(first, last));
        if (kind == TRunLogs::EventAndData) {
            EXPECT_EQ(Numbers("DataLog", rps.RpsId), Range(1, 12));
        }
        auto* left = page->findChild<QLabel*>(QStringLiteral("EventRecordsLeftStatic"));
        ASSERT_TRUE(left);
        EXPECT_TRUE(RunUntil([&] { return left->text() == QLatin1String("0"); })) << left->text().toStdString();
        Picture(Version, QStringLiteral("LogsUploaded"));
    }
};

TEST_P(RyndoOperatorRun, PlacedPolledShownWrittenCommandedAlarmedAndLogsUploaded)
{
    const TRunCase& c = GetParam();
    TRyndoRootNode* node = Place(c.Version, 0);
    ASSERT_TRUE(node);
    EXPECT_EQ(dynamic_cast<TRyndoPontal&>(*node->Rps).Password, QString::fromLatin1(kPassword));
    EveryPageShowsTheSimulatorsValues(*node);
    CommandsReachTheDevice(*node);
    if (!c.SettingOnOther)
        WritesTheSettingInTheLock(*node);
    if (c.OtherVersion != 0) {
        node = Place(c.OtherVersion, 1);
        ASSERT_TRUE(node);
        if (c.SettingOnOther)
            WritesTheSettingInTheLock(*node);
    }
    if (c.Alarm)
        RaisesTheAlarm(*node);
    if (c.Logs != TRunLogs::None)
        UploadsTheLogs(*node);
}

const TRunCase kRuns[] = {
    // The Gelvo 39 interface has no alarm items, thresholds or event log: the Gelvo 20's have.
    {.Tool = "Gelvo",
     .Model = Gelvo,
     .Version = 39,
     .OtherVersion = 20,
     .SettingOnOther = true,
     .Setting = {{"Alarm Settings"}, "LowFloatThresholdValue", "ca-Low-Float-Threshold"},
     .Commands = {{{"Control Processes", "Equalise"},
                   "StartButton",
                   "req-Start",
                   {{"req-Equalise-State", 101}, {"req-Start-Allowed", 191}},
                   {"req-Equalise-State", 102},
                   StatusText,
                   "Active"}},
     .Alarm = TRunAlarm{"rat-State", 2, 157, 2, "Battery Low"},
     .Logs = TRunLogs::Gelvo},
    // The Kemba 65 interface has no alarm items or logs: the Kemba 56's have.
    {.Tool = "Kemba",
     .Model = Kemba,
     .Version = 65,
     .OtherVersion = 56,
     .SettingOnOther = false,
     .Setting = {{"Control Processes", "LVD"}, "ReconnectVoltageValue", "c-LVD-Reconnect-Voltage", 1, 2},
     .Commands = {{{"Control Processes", "Generator"},
                   "StartManualRunButton",
                   "r-Manual-Generator-Start",
                   {{"rControlProcesses-Engine-Run-State", 86}},
                   {"rControlProcesses-Engine-Run-State", 85},
                   GeneratorState,
                   "85"},
                  {{"Batteries", "Midpoint Monitoring"},
                   "ClearStringFailButton",
                   "r-Clear-String-Fail",
                   {{"rMidpointMonitoringValues-String-State", 1, 1}},
                   {"rMidpointMonitoringValues-String-State", 0, 1},
                   FirstStringState,
                   "0"}},
     .Alarm = TRunAlarm{"r-Alarm-State", 1, 5, 2, "Battery Low"},
     .Logs = TRunLogs::EventAndData},
    {.Tool = "Jarol",
     .Model = Jarol,
     .Version = 14,
     .OtherVersion = 0,
     .SettingOnOther = false,
     // The device keeps whole degrees Celsius: 0 shows as 32 °F, and 41 °F typed is stored as 5.
     .Setting = {{"Control Processes", "Auxiliary Temperature Disconnect"},
                 "highOffValue",
                 "cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-Off-Threshold",
                 -1,
                 0,
                 9,
                 5},
     .Commands = {{{"Control Processes", "Battery Test"},
                   "StartButton",
                   "r-Battery-test-Start",
                   {{"rControlProcess-Battery-Test-State", 1}, {"rControlProcess-Battery-Test-Start-Allowed", 1}},
                   {"rControlProcess-Battery-Test-State", 2},
                   StatusText,
                   "Active"}},
     .Alarm = TRunAlarm{"r-System-Alarm-State", 1, 4, 2, "Battery Low"},
     .Logs = TRunLogs::Jarol},
    // The Dumar 20 interface has no event log; the Gelvo's is uploaded above.
    {.Tool = "Dumar",
     .Model = Dumar,
     .Version = 20,
     .OtherVersion = 0,
     .SettingOnOther = false,
     .Setting = {{"Alarm Settings"}, "LowLoadThresholdValue", "ca-Low-Load-Threshold"},
     .Commands = {{{"Control Processes", "Battery Test"},
                   "StartButton",
                   "rbt-Start",
                   {{"rbt-Battery-Test-State", 96}, {"rbt-Start-Allowed", 191}},
                   {"rbt-Battery-Test-State", 97},
                   StatusText,
                   "Active"}},
     .Alarm = TRunAlarm{"rat-State", 2, 157, 2, "Battery Low"},
     .Logs = TRunLogs::None},
    {.Tool = "Eskel_00c",
     .Model = Eskel_00c,
     .Version = 44,
     .OtherVersion = 0,
     .SettingOnOther = false,
     .Setting = {{"Alarm Settings"}, "HighFloatThresholdValue", "ca-High-Float-Threshold"},
     .Commands = {{{"Control Processes", "Fast Charge"},
                   "StopButton",
                   "rfc-Stop",
                   {{"rfc-Fast-Charge-State", 107}},
                   {"rfc-Fast-Charge-State", 106},
                   StatusText,
                   "Inactive"}},
     .Alarm = TRunAlarm{"rat-State", 2, 157, 2, "Battery Low"},
     .Logs = TRunLogs::Gelvo},
};

INSTANTIATE_TEST_SUITE_P(Models, RyndoOperatorRun, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<TRunCase>& info) {
                             return QStringLiteral("%1%2").arg(QLatin1String(info.param.Tool)).arg(info.param.Version).toStdString();
                         });

}  // namespace
}  // namespace ovd::test
