// The rectifier window over a release-3 Fyrna polled against the device simulator, the real global
// alarm list and an upgraded copy of the installed database: values, caption and buttons as the
// rectifier reports them, shutdown and restart through the controller's handshake, the rectifier's
// own alarms kept in step, their acknowledgement from the popup with its event rows, and the
// window opened through the schematic's seam.

#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaWorld.h"

#include "alarms/AlarmList.h"
#include "alarms/AlarmNoteEditor.h"
#include "alarms/RpsAlarmList.h"
#include "app/users/CurrentUser.h"
#include "core/DateTime.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaRectifierFrm.h"
#include "devices/fyrna/pages/FyrnaRectifierOpener.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The four ids address per-rectifier data in the simulator through SetCell and Cell. The last
// constant is the cell the tests script and also the default of Rectifier() and Open(), so the
// scripted rectifier and the displayed one stay the same.
constexpr int kWindowRegistrationId = 16494;
constexpr int kRectifierShutdownStatusId = 16504;
constexpr int kWindowShutdownId = 16505;
constexpr int kWindowRestartId = 16506;
constexpr int kWindowRectifier = 10;

// English texts longer than the program's own, for the texts the tests look at.
TMemoryRow Longer(const char* native, const char* english)
{
    // The native text is both the key and the first entry of Texts, and the English text is the
    // second. A text without a row, such as "Rectifier %s Shutdown", is expected unchanged by the
    // tests.
    return {.Native = QString::fromUtf8(native), .Texts = {QString::fromUtf8(native), QString::fromUtf8(english)}};
}

// The main window: the current user and the dictionary the windows translate through.
class TRectifierMainForm : public TMultilingualForm, public ICurrentUserHolder {
public:
    TRectifierMainForm()
        : FDictionary(OpenDictionary({Longer("Rectifier %s Unregistered", "Rectifier %s is not registered"),
                                      Longer("Active States", "Active states of the rectifier"),
                                      Longer("N/A", "Not available"),
                                      Longer("Heatsink Temperature (dC)", "Temperature of the heatsink (dC)")},
                                     kEnglish))
    {
        // Both rights are granted at the start, so a test of a refusal has to withdraw one itself
        // and give it back.
        for (TUserAccessRights right : {ar_AcknowledgeAlarms, ar_RectifierShutdown})
            User.SetRight(right, true);
        // The refusal texts quote this id, so changing it changes the expected messages.
        User.SetUserId(QStringLiteral("Operator"));
        SetApplicationMainForm(this);
        SetMainWindowDictionary(FDictionary.get());
    }
    ~TRectifierMainForm() override
    {
        // The globals are cleared in the destructor body, while FDictionary and User still exist,
        // so neither global is left pointing at a destroyed form or dictionary.
        SetMainWindowDictionary(nullptr);
        SetApplicationMainForm(nullptr);
    }
    TIvDictionary* OwnDictionary() const override { return FDictionary.get(); }
    const TUser& CurrentUser() const override { return User; }
    void SetDefaultUser() override { User = TUser(); }
    // Public so that tests can switch rights while a window is open.
    TUser User;

private:
    std::unique_ptr<TMemoryDictionary> FDictionary;
};

// Runs a real rectifier window over a simulated controller. SetUp builds the alarm list, the main
// form and a polled device in that order. Tests then change either the simulator and call
// PollData, or the device's objects directly, and look at what the window shows. Open must be used
// for a window whose observers are compared afterwards, since it records the count beforehand.
class FyrnaRectifierWindow : public FyrnaWorldOn<EventLogTest> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn::SetUp();
        // The global list is freed before a new one is put to use, so alarms left from an earlier
        // test cannot appear in this one.
        FreeGlobalAlarmList();
        UseAlarmList();
        MainForm = std::make_unique<TRectifierMainForm>();
        // The configuration interface with the rectifier summary alarms.
        CreateDevice(150, 40);
        // The id is looked up in the catalogue under the same 150 the device was created with, so
        // the cells below land on the item this interface uses.
        const int shutdownId = Catalogue.LoadInterface(TMonitorType::Fyrna, 150, false)
                                   .GetItemSpec(QStringLiteral("crects-Rectifier-Shutdown"))
                                   .DataId;
        // 20 is the setting under which the window offers shutdown and restart; the first test
        // shows that 10 disables both buttons.
        Device->SetData(shutdownId, QByteArray(1, 20));
        // Rectifiers per unit, two items on in the same group.
        Device->SetData(shutdownId + 2, QByteArray(1, 3));
        // With 2 the rectifier counts as registered. The first test later writes 0 here to make it
        // unregistered.
        Device->SetCell(kWindowRegistrationId, kWindowRectifier, QByteArray(1, 2));
        Id = EnableRegisteredDevice();
        // Gives the database a row for the device under the id it was listed with. The event rows
        // are later selected by that same id.
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(Id)});
        // One completed poll, so the rectifier already has values when a test opens its window.
        PollData();
    }
    void TearDown() override
    {
        // The window goes first, while its device, the alarm list and the main form's dictionary
        // all still exist. The main form goes last for the same reason.
        Window.reset();
        // A test's opener captures its local variables by reference, so it must not stay installed
        // once the test is over.
        SetAlarmNoteEditorOpener(nullptr);
        SetFyrnaRectifierOpener(nullptr);
        FyrnaWorldOn::TearDown();
        FreeGlobalAlarmList();
        MainForm.reset();
    }
    TFyrna& Rps() { return Listed(Id); }
    // The number must belong to an existing rectifier, as the result is dereferenced at once.
    TFyrnaRectifier& Rectifier(int number = kWindowRectifier) { return *Rps().Rectifiers->GetRectifier(number); }
    void PollData()
    {
        // The count of closed sessions is taken before the poll starts. With three "Close" entries
        // logged, the wait ends only when the device is idle and a fourth has appeared, so an
        // earlier session cannot pass for this one.
        const qsizetype sessions = Device->Log.count(QStringLiteral("Close"));
        Rps().PollDataNow();
        EXPECT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return Device->Log.count(QStringLiteral("Close")) > sessions; })) << Trail(Id);
    }
    TFyrnaRectifierForm& Open(int number = kWindowRectifier)
    {
        // Counted before the window exists, so a test can check that closing it brings the count
        // back to this value.
        ObserversBefore = Rps().ObserverCount();
        Window = CreateForm<TFyrnaRectifierForm>(nullptr, Rectifier(number), Rps());
        Window->show();
        return *Window;
    }
    // The controller turns the shutdown status once the command has been written and the status
    // read again; the fast poll is fired at once.
    bool RunController(int commandId, int newStatus, const std::function<bool()>& done)
    {
        // Minus one means no command is outstanding. Otherwise it holds the length of the log when
        // the command was written, from where the search for the status read begins.
        int writtenAt = -1;
        // Only a 1 in this rectifier's cell counts as the command. The 2 that later releases it
        // passes through here too and must not start a second turn.
        Device->OnWritten = [&](int dataId) {
            if (dataId == commandId && Device->Cell(dataId, kWindowRectifier) == QByteArray(1, 1))
                writtenAt = static_cast<int>(Device->Log.size());
        };
        const bool result = RunUntil(done, [&] {
            // A status read logged before the command does not count. The status turns only after
            // a read that follows it, so the device first sees the old status and has to poll
            // again to see the new one. Resetting writtenAt makes this happen once per command.
            if (writtenAt >= 0 && Device->Log.indexOf(QStringLiteral("Read %1").arg(kRectifierShutdownStatusId), writtenAt) >= 0) {
                Device->SetCell(kRectifierShutdownStatusId, kWindowRectifier, QByteArray(1, static_cast<char>(newStatus)));
                writtenAt = -1;
            }
            CommTimers.FireOne(500);
        });
        // The callback refers to writtenAt, a local variable, so it has to be removed before the
        // function returns.
        Device->OnWritten = nullptr;
        return result;
    }
    // Answers the next modal box with that button, keeping its text.
    void AnswerNextBox(const QString& button)
    {
        // To be called before the click that opens the box, because the modal box holds up that
        // click until it is answered.
        AnswerModal([this, button](QWidget* window) {
            auto* box = dynamic_cast<TIvMessageForm*>(window);
            ASSERT_TRUE(box);
            // Label texts are appended to what BoxText already holds, so a test clears it before a
            // second box whose text it compares.
            for (const QLabel* label : box->findChildren<QLabel*>())
                BoxText += label->text();
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
                // The mnemonic mark is dropped before comparing, so "&Yes" matches "Yes".
                if (b->text().remove(QLatin1Char('&')) == button) {
                    b->click();
                    return;
                }
            }
            FAIL() << "no button " << button.toStdString();
        });
    }
    // A rectifier alarm of the device, raised and listed.
    TRectifierAlarm& Raise(int alarmId, int number, TAlarmSeverity severity, const char* text = "Fail")
    {
        // The fixture keeps no ownership and does not delete the alarm. The returned reference is
        // good only until the alarm is removed, for example by being both acknowledged and
        // deactivated.
        auto* alarm = new TRectifierAlarm(Rps(), alarmId, number, Rectifier(number).Name());
        alarm->SetDescription(QString::fromLatin1(text));
        alarm->SetSeverity(severity);
        alarm->SetActivationTime(NowDateTime());
        // Activation comes last because it lists the alarm, and an open window then reads the
        // description and severity set above.
        alarm->Activate(true, -1, false);
        return *alarm;
    }
    void EnableRectifierSummary(bool enabled)
    {
        // Enabling sets index 3 to 20 and index 2 to 0, so one of the two summaries is enough for
        // the window to show alarms. Disabling sets both to 0.
        for (int index : {2, 3})
            Rps().AlarmConfig->GetSummaryAlarmConfig(index)->Status->SetIntegerValue(enabled && index == 3 ? 20 : 0);
    }
    static QStringList Texts(const QTreeWidget& list)
    {
        QStringList rows;
        // One string per row from columns 2 and 3, for example "Fan Fail|Urgent".
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            rows << list.topLevelItem(i)->text(2) + QLatin1Char('|') + list.topLevelItem(i)->text(3);
        return rows;
    }
    void Select(const QList<const TAlarm*>& alarms)
    {
        // The old selection is cleared so that exactly the given alarms are selected. Each must
        // have a row, since the found item is used without a check.
        Window->AlarmListView->clearSelection();
        for (const TAlarm* alarm : alarms)
            Window->FindAlarmItem(*alarm)->setSelected(true);
    }
    bool Enabled(QAction* action) { return action->isEnabled(); }

    // Declared before Window so that, even without TearDown, the window is destroyed before the
    // main form whose dictionary it translates through.
    std::unique_ptr<TRectifierMainForm> MainForm;
    std::unique_ptr<TFyrnaRectifierForm> Window;
    TModalSafety Safety;
    QString BoxText;
    int Id = 0;
    int ObserversBefore = 0;
};

TEST_F(FyrnaRectifierWindow, ShowsTheValuesStateAndButtonsAsTheRectifierReportsThem)
{
    TFyrnaRectifier& rectifier = Rectifier();
    ASSERT_TRUE(rectifier.HasValues());
    // 53.46 is chosen to show the rounding to one decimal, 53.5.
    rectifier.Value(TFyrnaRectifier::rvOutputVoltage)->SetRealValue(53.46f);
    rectifier.Value(TFyrnaRectifier::rvOutputCurrent)->SetRealValue(12.5f);
    // The system voltage differs from the output voltage on purpose. The expected power is 54.0 x
    // 12.5 = 675, while the rectifier's own output voltage would give 668.25.
    Rps().Voltages->Object(TFyrnaVoltages::voSystemVoltage)->SetRealValue(54.0f);
    TFyrnaRectifierForm& window = Open();
    const QString name = rectifier.Name();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Rectifier %1").arg(name));
    EXPECT_EQ(window.DCOut->text(), QStringLiteral("53.5"));
    EXPECT_EQ(window.RectPower->text(), QStringLiteral("675"));
    EXPECT_EQ(window.RectCurrent->text(), rectifier.Value(TFyrnaRectifier::rvOutputCurrent)->GetValueAsString());
    EXPECT_EQ(window.ACIn->text(), rectifier.Value(TFyrnaRectifier::rvAcVoltage)->GetValueAsString());
    EXPECT_EQ(window.RectHeatSinkTemp->text(),
              rectifier.Value(TFyrnaRectifier::rvHeatsinkTemperature)->GetValueAsString());
    // The dictionary's text is looked up with "dC" in it, and the unit is turned into the degree
    // sign after translation.
    EXPECT_EQ(window.HeatsinkLabel->text(), QStringLiteral("Temperature of the heatsink (\u00B0C)"));
    EXPECT_TRUE(window.ShutdownBtn->isEnabled());
    EXPECT_FALSE(window.RestartBtn->isEnabled());
    EXPECT_TRUE(window.ShutdownBtn->isVisible() && window.RestartBtn->isVisible());

    // Any other shutdown setting than 20 disables both.
    Rps().Rectifiers->ShutdownEnable()->SetIntegerValue(10);
    // The setting was changed on the object without a poll, so the window is refreshed by hand.
    window.UpdateValues();
    EXPECT_FALSE(window.ShutdownBtn->isEnabled());
    EXPECT_FALSE(window.RestartBtn->isEnabled());

    // The controller reports the rectifier gone: unregistered, nothing to show or do.
    Rps().Rectifiers->ShutdownEnable()->SetIntegerValue(20);
    // Changed in the simulator, not on the rectifier object, so the following poll has to bring
    // the news to the open window without a call to UpdateValues.
    Device->SetCell(kWindowRegistrationId, kWindowRectifier, QByteArray(1, 0));
    PollData();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Rectifier %1 is not registered").arg(name));
    for (const QLabel* value : {window.ACIn, window.DCOut, window.RectCurrent, window.RectPower, window.RectHeatSinkTemp})
        EXPECT_EQ(value->text(), QStringLiteral("Not available")) << value->objectName().toStdString();
    EXPECT_FALSE(window.ShutdownBtn->isEnabled());
    EXPECT_FALSE(window.RestartBtn->isEnabled());
}

TEST_F(FyrnaRectifierWindow, ShutDownAndRestartedThroughTheHandshakeWithTheCaptionFollowing)
{
    TFyrnaRectifierForm& window = Open();
    const QString name = Rectifier().Name();
    QStringList captions;
    // The captions in between last only as long as the handshake, so they are recorded as they
    // occur. Repeats of the same caption in a row are kept once.
    QObject::connect(&window, &QWidget::windowTitleChanged, &window, [&](const QString& title) {
        if (captions.isEmpty() || captions.last() != title)
            captions << title;
    });

    AnswerNextBox(QStringLiteral("Yes"));
    QTest::mouseClick(window.ShutdownBtn, Qt::LeftButton);
    EXPECT_EQ(BoxText, QStringLiteral("Shut down this rectifier?"));
    // Being shut down is not enough: the pending flag must have dropped as well, otherwise the
    // test could look at the command before it is released.
    ASSERT_TRUE(RunController(kWindowShutdownId, 1, [&] { return Rectifier().IsShutDown() && !Rectifier().IsShutdownStartPending(); }))
        << Trail(Id);
    PollData();
    EXPECT_EQ(Device->Cell(kWindowShutdownId, kWindowRectifier), QByteArray(1, 2)) << "written and released";
    EXPECT_TRUE(captions.contains(QStringLiteral("Rectifier %1 Shutting Down").arg(name))) << captions.join(", ").toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Rectifier %1 Shutdown").arg(name));
    EXPECT_FALSE(window.ShutdownBtn->isEnabled());
    EXPECT_TRUE(window.RestartBtn->isEnabled());

    BoxText.clear();
    // Cleared so that the check for "Restarting" sees only captions from the restart.
    captions.clear();
    AnswerNextBox(QStringLiteral("Yes"));
    QTest::mouseClick(window.RestartBtn, Qt::LeftButton);
    EXPECT_EQ(BoxText, QStringLiteral("Restart this rectifier?"));
    // The same handshake in the other direction: the restart command is written and the controller
    // turns the status back to 0.
    ASSERT_TRUE(RunController(kWindowRestartId, 0, [&] { return !Rectifier().IsShutDown() && !Rectifier().IsShutdownStopPending(); }))
        << Trail(Id);
    PollData();
    EXPECT_TRUE(captions.contains(QStringLiteral("Rectifier %1 Restarting").arg(name))) << captions.join(", ").toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Rectifier %1").arg(name));
    EXPECT_TRUE(window.ShutdownBtn->isEnabled());
}

TEST_F(FyrnaRectifierWindow, ShutdownAndRestartNeedTheRightAndAYes)
{
    TFyrnaRectifierForm& window = Open();
    struct TCase {
        bool Shutdown;
        QString Refusal;
    };
    const TCase cases[] = {
        {true, "Cannot shut down the rectifier because user 'Operator' does not have rectifier shutdown access rights."},
        {false, "Cannot restart the rectifier because user 'Operator' does not have rectifier shutdown access rights."},
    };
    for (const TCase& c : cases) {
        // The handlers are called directly because the restart button is disabled while the
        // rectifier runs, and a mouse click on it would do nothing.
        const auto click = [&] { c.Shutdown ? window.ShutdownBtnClick() : window.RestartBtnClick(); };
        MainForm->User.SetRight(ar_RectifierShutdown, false);
        BoxText.clear();
        AnswerNextBox(QStringLiteral("OK"));
        click();
        EXPECT_EQ(BoxText, c.Refusal);
        MainForm->User.SetRight(ar_RectifierShutdown, true);
        AnswerNextBox(QStringLiteral("No"));
        click();
        // Checked after the "No", with the right given back, so that only the answer can have
        // stopped the command.
        EXPECT_FALSE(Rectifier().IsShutdownStartPending() || Rectifier().IsShutdownStopPending());
    }
}

TEST_F(FyrnaRectifierWindow, ListsOnlyItsRectifiersAlarmsAndKeepsThemInStep)
{
    TRectifierAlarm& urgent = Raise(1, kWindowRectifier, asUrgent, "Fan Fail");
    // Same alarm id on rectifier 1. The window must tell the two apart by rectifier number, not by
    // alarm id.
    Raise(1, 1, asUrgent, "Other Rectifier");
    EnableRectifierSummary(true);
    TFyrnaRectifierForm& window = Open();
    EXPECT_EQ(Texts(*window.AlarmListView), QStringList{urgent.GetDescription() + QStringLiteral("|Urgent")});
    EXPECT_EQ(window.AlarmListLabel->text(), QStringLiteral("Alarms"));
    EXPECT_EQ(window.AlarmListView->contextMenuPolicy(), Qt::CustomContextMenu);

    // Added while open, with the image of each state.
    TRectifierAlarm& minor = Raise(2, kWindowRectifier, asNonUrgent, "Over Temperature");
    ASSERT_EQ(window.AlarmListView->topLevelItemCount(), 2);
    // The expected indexes are 0 for non-urgent and 1 for urgent, 2 and 3 for the same two once
    // acknowledged, and 5 for an urgent alarm that cleared unacknowledged.
    const auto image = [&](const TAlarm& alarm) { return FyrnaAlarmImageIndex(alarm); };
    EXPECT_EQ(image(urgent), 1);
    EXPECT_EQ(image(minor), 0);
    minor.Acknowledge();
    urgent.Acknowledge();
    EXPECT_EQ(image(minor), 2);
    EXPECT_EQ(image(urgent), 3);
    // The row keeps its image index in column 0 under this role, so 3 here shows that the row
    // itself was refilled and not just that the function gives a new answer.
    EXPECT_EQ(window.FindAlarmItem(urgent)->data(0, Qt::UserRole + 1).toInt(), 3) << "refilled on the change";
    TRectifierAlarm& cleared = Raise(3, kWindowRectifier, asUrgent, "Mains");
    cleared.Deactivate(true, -1);
    ASSERT_TRUE(GetGlobalAlarmList().Contains(cleared)) << "an unacknowledged urgent alarm stays until acknowledged";
    EXPECT_EQ(image(cleared), 5);
    EXPECT_EQ(window.FindAlarmItem(cleared)->data(0, Qt::UserRole + 1).toInt(), 5);
    EXPECT_EQ(window.FindAlarmItem(cleared)->text(3), QStringLiteral("Urgent"));

    // Removed with the alarm.
    cleared.Acknowledge();
    EXPECT_EQ(window.AlarmListView->topLevelItemCount(), 2);
    // This alarm was acknowledged earlier, so deactivating it removes it at once, unlike the
    // urgent one above that waited for its acknowledgement.
    minor.Deactivate(true, -1);
    EXPECT_EQ(window.AlarmListView->topLevelItemCount(), 1);

    // Closed, it hears no more.
    window.reject();
    Raise(4, kWindowRectifier, asUrgent, "After");
    EXPECT_EQ(window.AlarmListView->topLevelItemCount(), 1);
    // An unchanged row count alone could hide a window that still listens, so the device's
    // observer count is compared too.
    EXPECT_EQ(Rps().ObserverCount(), ObserversBefore);
}

TEST_F(FyrnaRectifierWindow, WithoutARectifierSummaryTheListShowsActiveStatesWithoutAPopup)
{
    EnableRectifierSummary(false);
    TFyrnaRectifierForm& window = Open();
    EXPECT_EQ(window.AlarmListLabel->text(), QStringLiteral("Active states of the rectifier"));
    EXPECT_EQ(window.AlarmListView->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(FyrnaRectifierWindow, ThePopupAcknowledgesTheSelectionInOneBatchWithItsEventRows)
{
    TRectifierAlarm& first = Raise(1, kWindowRectifier, asUrgent, "Fan Fail");
    TRectifierAlarm& masked = Raise(2, kWindowRectifier, asUrgent, "Masked");
    masked.SetMasked(true);
    TRectifierAlarm& third = Raise(3, kWindowRectifier, asNonUrgent, "Over Temperature");
    EnableRectifierSummary(true);
    TFyrnaRectifierForm& window = Open();

    // Nothing without the right; the masked one alone offers nothing; no note editor, no notes.
    Select({&first, &masked, &third});
    MainForm->User.SetRight(ar_AcknowledgeAlarms, false);
    // The popup handler sets the enabled state of the actions from the right and the selection, so
    // it is run again after each change of either.
    window.PopupMenu1Popup();
    EXPECT_FALSE(Enabled(window.Acknowledge1) || Enabled(window.AcknowledgeWithNoteMI) || Enabled(window.EditNoteMI));
    MainForm->User.SetRight(ar_AcknowledgeAlarms, true);
    Select({&masked});
    window.PopupMenu1Popup();
    EXPECT_FALSE(Enabled(window.Acknowledge1));
    Select({&masked, &third});
    window.PopupMenu1Popup();
    EXPECT_TRUE(Enabled(window.Acknowledge1));
    // This test installs no note editor, which keeps the note actions disabled even though an
    // alarm can be acknowledged.
    EXPECT_FALSE(Enabled(window.AcknowledgeWithNoteMI) || Enabled(window.EditNoteMI));
    EXPECT_FALSE(window.DeleteNoteMI->isVisible());

    int batches = 0;
    // Counts only the starts of batches. Acknowledging three selected alarms one by one would give
    // more than one.
    struct TBatchCounter : IAlarmView {
        int& Count;
        explicit TBatchCounter(int& count) : Count(count) {}
        void BeginAlarmBatch() override { ++Count; }
        void EndAlarmBatch(bool) override {}
        void AlarmAdded(TAlarm&) override {}
        void AlarmChanged(TAlarm&) override {}
        void AlarmRemoved(TAlarm&) override {}
    } counter(batches);
    GetGlobalAlarmList().RegisterAlarmForm(&counter);
    Select({&first, &masked, &third});
    window.Acknowledge1->trigger();
    // The list was given the address of a local object, so it is taken out again before the test
    // ends.
    GetGlobalAlarmList().UnregisterAlarmForm(&counter);
    EXPECT_EQ(batches, 1);
    EXPECT_TRUE(first.Acknowledged());
    EXPECT_TRUE(third.Acknowledged());
    EXPECT_FALSE(masked.Acknowledged());
    // The event rows are written in the background, so the query has to wait for the writer.
    WaitForWriter();
    // Each row reads state, alarm number, priority: urgent alarm 1 has priority 3 and non-urgent
    // alarm 3 has priority 5. Alarm 2 is absent because it was masked and not acknowledged.
    EXPECT_EQ(Rows(QStringLiteral("SELECT r.StateID, r.AlarmNumber, r.PriorityID FROM EventLog e JOIN RectifierAlarm r "
                                  "ON r.EventID = e.EventID WHERE e.RpsID = %1 AND r.StateID = 3 ORDER BY r.AlarmNumber")
                       .arg(Id)),
              (QStringList{QStringLiteral("3|1|3"), QStringLiteral("3|3|5")}));
}

TEST_F(FyrnaRectifierWindow, AcknowledgingAfterTheNoteLeavesAnAlarmMadeSinceTheSelectionAlone)
{
    // A pointer rather than a reference, because the alarm is freed in the middle of the test.
    TRectifierAlarm* selected = &Raise(1, kWindowRectifier, asUrgent, "Fan Fail");
    EnableRectifierSummary(true);
    TFyrnaRectifierForm& window = Open();
    TRectifierAlarm* replacement = nullptr;
    std::vector<std::uint64_t> edited;
    // While the note is edited the selected alarm goes and another is raised (perhaps at its address).
    SetAlarmNoteEditorOpener([&](QWidget*, const std::vector<std::uint64_t>& handles, bool withApply) {
        edited = handles;
        EXPECT_FALSE(withApply);
        // The new alarm has the same id, rectifier, severity and text, and may even get the same
        // address. Only its handle tells it from the selected one.
        selected->RemoveAndFree();
        replacement = &Raise(1, kWindowRectifier, asUrgent, "Fan Fail");
        return true;
    });
    // Read before the action is triggered, since the alarm no longer exists afterwards.
    const std::uint64_t handle = selected->EventAlarmHandle();
    Select({selected});
    window.PopupMenu1Popup();
    ASSERT_TRUE(Enabled(window.AcknowledgeWithNoteMI));
    EXPECT_TRUE(Enabled(window.EditNoteMI));
    window.AcknowledgeWithNoteMI->trigger();
    EXPECT_EQ(edited, std::vector<std::uint64_t>{handle});
    // Also proves that the note editor was reached; without it the check on the replacement would
    // mean nothing.
    ASSERT_NE(replacement, nullptr);
    EXPECT_FALSE(replacement->Acknowledged());
    EXPECT_EQ(window.AlarmListView->topLevelItemCount(), 1);
}

TEST_F(FyrnaRectifierWindow, OpensModallyInTheScreenCentreThroughTheSchematicsSeam)
{
    RegisterFyrnaRectifierWindow();
    Raise(1, kWindowRectifier, asUrgent, "Fan Fail");
    // Counted by hand because this window is made by the registered opener and not by Open.
    const int observers = Rps().ObserverCount();
    // The checks below run only if a modal window appears, so the flag makes the test fail when
    // none does.
    bool seen = false;
    AnswerModal([&](QWidget* modal) {
        auto* window = dynamic_cast<TFyrnaRectifierForm*>(modal);
        ASSERT_TRUE(window);
        seen = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Rectifier %1").arg(Rectifier().Name()));
        EXPECT_EQ(window->ACIn->text(), Rectifier().Value(TFyrnaRectifier::rvAcVoltage)->GetValueAsString());
        EXPECT_EQ(window->AlarmListView->topLevelItemCount(), 1);
        EXPECT_GE(window->width(), TFyrnaRectifierForm::kWidth);
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Within the few pixels by which the platform settles the laid-out size.
        EXPECT_LE((window->geometry().center() - centre).manhattanLength(), 6);
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            window->grab().save(out + QStringLiteral("/FyrnaRectifierWindow.png"));
        QTest::mouseClick(window->CloseBtn, Qt::LeftButton);
    });
    // Returns only once the window is closed, which the click at the end of the callback does.
    OpenFyrnaRectifier(Rps(), Rectifier());
    EXPECT_TRUE(seen);
    EXPECT_EQ(Rps().ObserverCount(), observers);
}

// For looking at: every rectifier picture with data, a rectifier without data, a shut-down one,
// and alarms in every state.
TEST_F(FyrnaRectifierWindow, RendersForEverySizeAndState)
{
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    // The pictures are for a person to look at, so without a target directory there is nothing to
    // do.
    if (out.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    EnableRectifierSummary(true);
    TRectifierAlarm& acknowledged = Raise(1, kWindowRectifier, asUrgent, "Fan Fail");
    acknowledged.Acknowledge();
    Raise(2, kWindowRectifier, asUrgent, "Over Voltage");
    Raise(3, kWindowRectifier, asNonUrgent, "Over Temperature");
    TRectifierAlarm& ackMinor = Raise(4, kWindowRectifier, asNonUrgent, "Current Limit");
    ackMinor.Acknowledge();
    Raise(5, kWindowRectifier, asUrgent, "Mains Fail").Deactivate(true, -1);
    // In the order of TRectifierSize, because the loop uses the same number for the enum value and
    // the file name.
    const char* names[] = {"Medium", "Large", "Tovik", "Kremm", "MarsuV", "MarsuH"};
    for (int size = 0; size < kRectifierSizeCount; ++size) {
        Rps().RackLayout->RectifierSize = static_cast<TRectifierSize>(size);
        TFyrnaRectifierForm& window = Open();
        window.grab().save(out + QStringLiteral("/FyrnaRectifier-%1.png").arg(QLatin1String(names[size])));
        // Released before the next size, because Open builds the new window before assigning over
        // the old one, and both would otherwise observe the device for a while.
        Window.reset();
    }
    Rps().RackLayout->RectifierSize = TRectifierSize::rsMedium;
    Open(11).grab().save(out + QStringLiteral("/FyrnaRectifier-NoData.png"));
    Window.reset();
    // The status is set directly in the simulator and then polled, which gives a shut-down
    // rectifier without going through the command handshake.
    Device->SetCell(kRectifierShutdownStatusId, kWindowRectifier, QByteArray(1, 1));
    PollData();
    ASSERT_TRUE(Rectifier().IsShutDown());
    Open().grab().save(out + QStringLiteral("/FyrnaRectifier-ShutDown.png"));
}

}  // namespace
}  // namespace ovd::test
