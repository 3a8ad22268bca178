// The Fyrna log management page on registered devices bound to the project's interfaces, with the
// facade on an upgraded copy of the database (and once without a database): the unavailable form,
// what the interface version, the log-management right, registration and comms enable, the check
// boxes and the RPS list file they save, the actions behind the right, the manual range, the
// progress messages and the view state.

#include "FyrnaPagesWorld.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaLogElements.h"
#include "devices/fyrna/FyrnaLogUploader.h"
#include "devices/fyrna/pages/FyrnaLogFrm.h"

#include <QCheckBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Sets up a device's two logs and the user's right, opens the log page, then works its widgets and
// checks both what they show and what the log elements did. Changes to the switches are noticed
// through the RPS list file: ForgetListFile clears any trace of an earlier save, the test acts,
// and ListSaved tells whether a new one was asked for. That order matters, because the list and
// its file are shared with whatever ran before. PollLogNumbers and Message stand in for the
// controller and the uploader. The test without a database builds its own world instead of using
// this fixture.
class FyrnaLogPage : public FyrnaPagesWorldOn<EventLogTest> {
protected:
    // A log's numbers polled twice alike: read once, a device's numbers are not yet believed.
    static void PollLogNumbers(TFyrna& rps, std::initializer_list<std::pair<TMibObject*, QString>> values)
    {
        Poll(rps, values);
        // Nothing changes between these two calls, so the second finds the same numbers as the
        // first and they are accepted.
        rps.RealTime1Changed();
        rps.RealTime1Changed();
    }
    using TPage = TFyrnaLogForm;

    TPage& OpenPage() { return Open<TPage>({"Log Management"}); }
    // Changes the user directly and does not refresh an open page. The tests use this to take the
    // right away while the controls still look enabled.
    void GrantLogManagement(bool granted) { Main->User.SetRight(ar_LogManagement, granted); }
    // Saved, or to be saved once the list's save timer runs out.
    static bool ListSaved() { return QFile::exists(GetAppConfig().GetRpsListFileName()) || GetRpsList().SavePending(); }
    // A save asked for before (registering a device sets its expected serial number) is made
    // first: its timer would otherwise run out in whatever event loop comes next.
    static void ForgetListFile()
    {
        // Flushed before the file is removed: the other way round, the pending save would write
        // the file again.
        GetRpsList().FlushSave();
        QFile::remove(GetAppConfig().GetRpsListFileName());
    }
    // Hands the message straight to the device's observers, so a page can be tested without a
    // running upload.
    static void Message(TFyrna& rps, unsigned msg, std::intptr_t lParam = 0)
    {
        TMessage message;
        message.Msg = msg;
        message.LParam_ = lParam;
        rps.NotifyObservers(message);
    }
};

TEST(FyrnaLogPageWithoutDatabase, ShowsOnlyThatLoggingIsUnavailableAndWhySizedToThePage)
{
    // A plain TEST has no fixture, so the world is made as a local object. TestBody is pure
    // virtual in the gtest base class and needs a body before the class can be instantiated; the
    // using declarations make the inherited members callable from outside. As gtest does not run
    // this object, SetUp and TearDown are called by hand below.
    class TWorld : public FyrnaPagesWorld {
    public:
        void TestBody() override {}
        using FyrnaPagesWorld::Online;
        using FyrnaPagesWorld::Open;
        using FyrnaPagesWorld::SetUp;
        using FyrnaPagesWorld::TearDown;
        using FyrnaPagesWorld::Render;
        using FyrnaPagesWorld::RenderDir;
    } world;
    world.SetUp();
    world.Online(130, 40);
    ASSERT_FALSE(GetDBQueuer().IsDatabaseReady());
    QString reason;
    GetDBQueuer().GetUnavailableReason(reason);
    auto& page = world.Open<TFyrnaLogForm>({"Log Management"});
    EXPECT_FALSE(page.LMPanel->isVisible());
    EXPECT_FALSE(page.ScrollPanel->isVisible());
    EXPECT_TRUE(page.NoDatabaseLable->isVisible());
    EXPECT_EQ(page.NoDatabaseLable->text(), "Logging Unavailable.");
    EXPECT_TRUE(page.ReasonLabel->isVisible());
    EXPECT_EQ(page.ReasonLabel->text(), reason);
    EXPECT_TRUE(page.ReasonLabel->wordWrap());
    // The label reaches to 20 pixels from the page's right edge, and likewise from the bottom: on
    // a page 600 wide with the label at x = 30, its width would be 550.
    EXPECT_EQ(page.ReasonLabel->width(), page.width() - page.ReasonLabel->x() - 20);
    EXPECT_EQ(page.ReasonLabel->height(), page.height() - page.ReasonLabel->y() - 20);
    if (!world.RenderDir().isEmpty())
        world.Render(page, QStringLiteral("FyrnaLog-Unavailable"));
    world.TearDown();
    // The queuer made here knows no database: the next test makes its own.
    FreeDBQueuer();
}

// What each control is enabled by: the real-time interface version (above 38 for the remote data
// log), the log-management right, registration and comms enabled.
TEST_F(FyrnaLogPage, ControlsAreEnabledByVersionRightRegistrationAndComms)
{
    struct TCase {
        int RealTime;
        bool Right;
        bool Registered;
        bool Comms;
        // Expected.
        bool RemoteData;
        bool DataStart;
        bool EventStart;
    };
    // The first row has everything; each further row takes away one condition. Version 38 loses
    // the remote data log and the manual data upload but keeps the event upload. Without the right
    // the start buttons stay enabled, since the right is asked for at the click. Without
    // registration or comms both starts are disabled, while the remote data box stays usable.
    const TCase cases[] = {
        {39, true, true, true, true, true, true},
        {38, true, true, true, false, false, true},
        {39, false, true, true, false, true, true},
        {39, true, false, true, true, false, false},
        {39, true, true, false, true, false, false},
    };
    for (const TCase& c : cases) {
        TFyrna& rps = Online(130, c.RealTime);
        GrantLogManagement(c.Right);
        // The device's state is complete before the page opens, so the checks below are about its
        // first fill.
        rps.Registered = c.Registered;
        rps.CommsEnabled = c.Comms;
        rps.DataLog->EnableAutomatic();
        rps.EventLog->EnableAutomatic();
        // Real-time 38 has no record numbers: they stay unknown.
        const bool numbered = rps.EventLog->LatestObject != nullptr;
        if (numbered)
            PollLogNumbers(rps, {{rps.EventLog->LatestObject, "12"}, {rps.EventLog->EarliestObject, "3"}});
        auto& page = OpenPage();
        const std::string at = "rt " + std::to_string(c.RealTime) + " right " + std::to_string(c.Right) + " registered "
                               + std::to_string(c.Registered) + " comms " + std::to_string(c.Comms);
        EXPECT_EQ(page.LocalDataLogCb->isEnabled(), c.Right) << at;
        EXPECT_EQ(page.RemoteDataLogCb->isEnabled(), c.RemoteData) << at;
        // EnableAutomatic was called for the data log in each case, yet at version 38 the box has
        // to stay unchecked.
        EXPECT_EQ(page.RemoteDataLogCb->isChecked(), c.RealTime > 38) << at;
        EXPECT_EQ(page.DataRecordsLeftStatic->isEnabled(), c.RemoteData) << at;
        EXPECT_EQ(page.RemoteEventLogCb->isEnabled(), c.Right) << at;
        EXPECT_TRUE(page.RemoteEventLogCb->isChecked()) << at;
        // The skip buttons follow registration and not the right or comms: the row without the
        // right and the row without comms both expect them enabled. Both logs were made automatic
        // above.
        EXPECT_EQ(page.DataLogSkipButton->isEnabled(), c.RealTime > 38 && c.Registered) << at;
        EXPECT_EQ(page.EventLogSkipButton->isEnabled(), c.Registered) << at;
        EXPECT_EQ(page.DataManualStartButton->isEnabled(), c.DataStart) << at;
        EXPECT_FALSE(page.DataManualCancelButton->isEnabled()) << at;
        EXPECT_EQ(page.EventManualStartButton->isEnabled(), c.EventStart) << at;
        EXPECT_EQ(page.DataFromIndexEdit->isEnabled(), c.Right) << at;
        EXPECT_EQ(page.METoIndexEdit->isEnabled(), c.Right) << at;
        if (c.RealTime <= 38 || !c.Registered) {
            EXPECT_EQ(page.DataRecordsLeftStatic->text(), "?") << at;
            EXPECT_EQ(page.DataLatestFyrnaIndexStatic->text(), "?") << at;
        }
        // The earliest index is shown one above the polled number, the latest as it is: polled 3
        // and 12 appear as "4" and "12". Unregistered, the same polled numbers are shown as "?".
        EXPECT_EQ(page.EventEarliestFyrnaIndexStatic->text(), c.Registered && numbered ? "4" : "?") << at;
        EXPECT_EQ(page.EventLatestFyrnaIndexStatic->text(), c.Registered && numbered ? "12" : "?") << at;
        rps.DisableComms();
    }
}

TEST_F(FyrnaLogPage, CheckBoxesSwitchTheElementsAndSaveTheListButNotWhileThePageFillsItself)
{
    TFyrna& rps = Online(130, 40);
    GrantLogManagement(true);
    rps.EventLog->EnableAutomatic();
    // Comes after EnableAutomatic, so that a save caused by the setup is not taken for one caused
    // by opening the page.
    ForgetListFile();
    auto& page = OpenPage();
    EXPECT_TRUE(page.RemoteEventLogCb->isChecked());
    EXPECT_EQ(page.LocalDataLogCb->isChecked(), rps.DataLog->LocalLogging);
    EXPECT_FALSE(ListSaved()) << "showing the switches is no change";

    page.RemoteEventLogCb->click();
    EXPECT_FALSE(rps.EventLog->IsAutomatic());
    EXPECT_TRUE(ListSaved());
    ForgetListFile();
    page.RemoteDataLogCb->click();
    EXPECT_TRUE(rps.DataLog->IsAutomatic());
    EXPECT_TRUE(page.DataRecordsLeftLabel->isEnabled());
    EXPECT_TRUE(ListSaved());
    ForgetListFile();
    // Remembered because the test does not assume how local logging starts out; the click only has
    // to reverse it.
    const bool local = rps.DataLog->LocalLogging;
    page.LocalDataLogCb->click();
    EXPECT_NE(rps.DataLog->LocalLogging, local);
    EXPECT_TRUE(ListSaved());

    // A box enabled for a user who has lost the right by the time he clicks it switches nothing.
    ForgetListFile();
    GrantLogManagement(false);
    // Must hold for the next step to mean anything: click() does nothing on a disabled box, and
    // the checks after it would pass without the refusal having run.
    ASSERT_TRUE(page.RemoteEventLogCb->isEnabled());
    // The event log was switched off above, so this click first ticks the box; the refusal then
    // has to untick it and disable it as well.
    page.RemoteEventLogCb->click();
    EXPECT_FALSE(rps.EventLog->IsAutomatic());
    EXPECT_FALSE(page.RemoteEventLogCb->isChecked()) << "the box shows the log's setting again";
    EXPECT_FALSE(page.RemoteEventLogCb->isEnabled());
    EXPECT_FALSE(ListSaved());
    GrantLogManagement(true);

    // A display update that unchecks a box does not switch anything.
    ForgetListFile();
    // The data log has been automatic since the click above. It is switched off behind the page's
    // back, so the notification has to untick the box from code. If that counted as a click, the
    // list would be saved, which the last check would show.
    rps.DataLog->DisableAutomatic();
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.RemoteDataLogCb->isChecked());
    EXPECT_FALSE(rps.DataLog->IsAutomatic());
    EXPECT_FALSE(ListSaved());
}

TEST_F(FyrnaLogPage, ActionsNeedTheRightAndAManualRangeIsTakenTheRightWayRound)
{
    TFyrna& rps = Online(130, 39);
    GrantLogManagement(true);
    auto& page = OpenPage();
    // Taken away after the page has opened, so the refusal has to come from the click itself and
    // not from a disabled control.
    GrantLogManagement(false);
    struct {
        QPushButton* Button;
        const char* Action;
    } const refused[] = {
        {page.DataLogSkipButton, "skip automatic data log records"},
        {page.EventLogSkipButton, "skip automatic event log records"},
        {page.DataManualStartButton, "start manual data log upload"},
        {page.EventManualCancelButton, "cancel manual event log upload"},
    };
    for (const auto& c : refused) {
        QString text;
        // Arranged before the click, because the message box is modal and click() does not return
        // until it is answered. For the same reason the captured text is still alive when the
        // answer fills it in.
        AnswerModal([&](QWidget* box) { text = AnswerBox(box, "OK"); });
        // Forced on, as a disabled button ignores click() and no message would appear; the cancel
        // button, for one, has no upload to cancel.
        c.Button->setEnabled(true);
        c.Button->click();
        EXPECT_EQ(text, QStringLiteral("Cannot %1 because user 'Operator' does not have log management access rights.")
                            .arg(QLatin1String(c.Action)));
    }
    EXPECT_FALSE(rps.DataLog->IsManualBusy());

    GrantLogManagement(true);
    // Gives the data log known limits, so that the range from 100 to 500 lies within the
    // controller's records.
    PollLogNumbers(rps, {{rps.DataLog->LatestObject, "1000"}, {rps.DataLog->EarliestObject, "0"}});
    page.DataFromIndexEdit->setValue(500);
    page.DataToIndexEdit->setValue(100);
    page.DataManualStartButton->setEnabled(true);
    // From 500 to 100 is entered backwards; the uploader has to receive From = 100 and To = 500.
    // The buttons change over at once, with no poll in between.
    page.DataManualStartButton->click();
    ASSERT_NE(rps.DataLog->ManualUploader, nullptr);
    EXPECT_EQ(rps.DataLog->ManualUploader->From, 100);
    EXPECT_EQ(rps.DataLog->ManualUploader->To, 500);
    EXPECT_TRUE(rps.DataLog->IsManualBusy());
    EXPECT_TRUE(page.DataManualCancelButton->isEnabled());
    EXPECT_FALSE(page.DataManualStartButton->isEnabled());
}

TEST_F(FyrnaLogPage, ProgressMessagesSetTheBarOfTheirLogOnly)
{
    TFyrna& rps = Online(130, 40);
    auto& page = OpenPage();
    // Kind 0 belongs to the event bar and 1 to the data bar; 2 and 3 must move neither.
    for (std::intptr_t kind : {2, 3, 0, 1}) {
        // Both bars are put back to 37 in each round, so a bar still at 37 afterwards was not
        // touched.
        page.ManualEventProgressBar->setValue(37);
        page.ManualDataProgressBar->setValue(37);
        Message(rps, WM_FYRNA_LOG_UPLOAD_KIND, kind);
        EXPECT_EQ(page.ManualEventProgressBar->value(), kind == 0 ? rps.EventLog->GetManualProgress() : 37) << kind;
        EXPECT_EQ(page.ManualDataProgressBar->value(), kind == 1 ? rps.DataLog->GetManualProgress() : 37) << kind;
    }
    // Without this the data bar's check would prove nothing: if the real progress were 37 too, an
    // ignored message would look like a handled one.
    ASSERT_NE(rps.DataLog->GetManualProgress(), 37);
}

TEST_F(FyrnaLogPage, TheViewStateKeepsTheSheetCodeAndTheRangesAndIgnoresSheetTwo)
{
    Online(130, 40);
    auto& page = OpenPage();
    // The saved codes are not the tab positions: they run 0, 1, 3, and 2 belongs to no sheet.
    const struct {
        QWidget* Sheet;
        int Code;
    } sheets[] = {{page.AutomaticLogSheet, 0}, {page.ManualDataLogSheet, 1}, {page.ManualEventLogSheet, 3}};
    // Four different numbers, so that two ranges or two ends mixed up in saving would show.
    page.DataFromIndexEdit->setValue(5);
    page.DataToIndexEdit->setValue(6);
    page.MEFromIndexEdit->setValue(7);
    page.METoIndexEdit->setValue(8);
    for (const auto& s : sheets) {
        page.PageControl->setCurrentWidget(s.Sheet);
        QByteArray bytes;
        {
            // The inner block ends the writer's life before the bytes are read.
            TWriter writer(bytes);
            page.CreateFormState()->SaveToWriter(writer);
        }
        TReader reader(bytes);
        // This check also moves the reader on: the class name comes first in the stream, and
        // CreateRpsFormState is given the name and reads on from behind it.
        ASSERT_EQ(reader.ReadIdent(), TFyrnaLogFormState::kClassName);
        std::unique_ptr<TRpsFormState> state = CreateRpsFormState(reader, TFyrnaLogFormState::kClassName);
        ASSERT_NE(state, nullptr) << "registered with the node";
        const auto& log = dynamic_cast<const TFyrnaLogFormState&>(*state);
        EXPECT_EQ(log.ActiveSheet, s.Code);
        EXPECT_EQ((QList<int>{log.DataFrom, log.DataTo, log.EventFrom, log.EventTo}), (QList<int>{5, 6, 7, 8}));
    }
    TPage& again = OpenPage();
    // The widgets are taken again from the page just opened; the pointers in the first table came
    // from the earlier one.
    const struct {
        QWidget* Sheet;
        int Code;
    } againSheets[] = {{again.AutomaticLogSheet, 0}, {again.ManualDataLogSheet, 1}, {again.ManualEventLogSheet, 3}};
    for (const auto& s : againSheets) {
        TFyrnaLogFormState state;
        state.ActiveSheet = s.Code;
        // Differs from the 8 entered earlier, so the spin box can only show 99 if the state's
        // ranges were applied along with the sheet.
        state.EventTo = 99;
        again.ApplyFormState(state);
        EXPECT_EQ(again.PageControl->currentWidget(), s.Sheet) << s.Code;
        EXPECT_EQ(again.METoIndexEdit->value(), 99);
    }
    // The loop ended on code 3, so an ignored code 2 leaves the manual event sheet in front. This
    // check depends on the order of the table above.
    TFyrnaLogFormState unused;
    unused.ActiveSheet = 2;
    again.ApplyFormState(unused);
    EXPECT_EQ(again.PageControl->currentWidget(), again.ManualEventLogSheet);
}

// The three sheets, in a language whose texts are longer; to PNGs under OVD_RENDER_DIR.
TEST_F(FyrnaLogPage, Render)
{
    if (RenderDir().isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    UseLongerTexts({"Automatic Log", "Manual Data Log", "Manual Event Log", "&Local Data Log", "Remote &Data Log",
                    "Outstanding Records", "&Skip records", "Upload data log records from index number",
                    " To index number", "&Start", "&Cancel", "Data Log Information ", "Index of latest record in Fyrna",
                    "Upload progress"});
    TFyrna& rps = Online(130, 39);
    GrantLogManagement(true);
    rps.EventLog->EnableAutomatic();
    // Polled so that the event log's index labels have numbers to show in the pictures.
    PollLogNumbers(rps, {{rps.EventLog->LatestObject, "120"}, {rps.EventLog->EarliestObject, "3"}});
    auto& page = OpenPage();
    // Set by hand after the page has opened, to draw a partly filled bar without an upload.
    page.ManualDataProgressBar->setValue(40);
    for (QWidget* sheet : {page.AutomaticLogSheet, page.ManualDataLogSheet, page.ManualEventLogSheet}) {
        page.PageControl->setCurrentWidget(sheet);
        // The sheet's object name goes into the picture's name, which keeps the three pictures
        // apart.
        Render(*Panel, QStringLiteral("FyrnaLog-") + sheet->objectName());
    }
}

}  // namespace
}  // namespace ovd::test
