// The "Log Management" page of a Morra: its switches and the unit's counts with and without the
// right and before registration, a click switching its logs and saving the RPS list, the event
// counts following each stored batch, the help by tab, the saved tab, and its pictures.

#include "MorraPagesWorld.h"

#include "app/users/User.h"
#include "core/AppConfig.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/ShellState.h"
#include "devices/morra/MorraLogElements.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/pages/MorraLogManagementFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMorraUploadLog;

// The shared fixture opens the log page on a unit's node, sets the unit's numbers by hand and
// flattens what the page shows into short strings that a test can compare whole. The tests change
// either the unit's settings or the page's boxes and then look at the other side. Whether a change
// was saved is read from the RPS list file: it is removed first, and its presence afterwards means
// a save took place. The application's closing flag outlives a page, so teardown clears it before
// the base class cleans up.
class MorraLogManagementPage : public MorraPagesWorld {
protected:
    void TearDown() override
    {
        // One test leaves this flag set on purpose; left standing, it would keep the boxes in a
        // later test from saving the list.
        SetApplicationClosing(false);
        MorraPagesWorld::TearDown();
    }
    TMorraLogManagementForm& OpenPage()
    {
        // An existing node is reused, so a second call within a test opens the page for the same
        // unit. The page is taken to be the node's last child, so a child added after it would
        // break every test here.
        TNode& root = Node ? *Node : MakeNode();
        return Open<TMorraLogManagementForm>(root.GetChild(root.GetChildCount() - 1));
    }
    // The unit's numbers of one string's log: latest - earliest entries.
    static void Hold(TMorraDataLogElement& log, int string, int earliest, int latest)
    {
        // The string index counts from zero and must lie within Strings, as nothing here checks
        // it.
        log.Strings[static_cast<size_t>(string)]->Earliest->SetIntegerValue(earliest);
        log.Strings[static_cast<size_t>(string)]->Latest->SetIntegerValue(latest);
    }
    // Each group as "ticked enabled total outstanding" (the local group without counts).
    static QStringList Shown(const TMorraLogManagementForm& page)
    {
        QStringList shown;
        for (const auto& group : page.Groups) {
            // The bools are cast so that the text holds 1 or 0, as the expected strings do.
            QString text = QStringLiteral("%1 %2").arg(int(group.CheckBox->isChecked())).arg(int(group.CheckBox->isEnabled()));
            // A null TotalValue marks a group without counts, which then gives two fields instead
            // of four.
            if (group.TotalValue)
                text += QStringLiteral(" %1 %2").arg(group.TotalValue->text(), group.OutstandingValue->text());
            shown << text;
        }
        return shown;
    }
    static QString ListFile() { return GetAppConfig().GetRpsListFileName(); }
};

// Both partial logs tick one box; the local box shows the device's own logging; the counts read
// while the device is registered (nothing of a new unit's logs read yet: all outstanding), with
// or without the right, which only enables the boxes.
TEST_F(MorraLogManagementPage, ShowsEachLogsSwitchAndTheUnitsCounts)
{
    struct TCase {
        bool Right;
        bool Registered;
        QStringList Shown;
    };
    // The strings follow the page's order of groups: full, partial, weekly, yearly, events, local.
    // Full discharge gives 15 - 10 = 5 and events 109 - 100 = 9. The partial group adds both of
    // its logs, (4 - 0) + (23 - 20) = 7. Without registration the counts are question marks, while
    // the ticks and the enabling stay as they were.
    const TCase cases[] = {
        {true, true, {"1 1 5 5", "1 1 7 7", "0 1 0 0", "1 1 0 0", "1 1 9 9", "1 1"}},
        {false, true, {"1 0 5 5", "1 0 7 7", "0 0 0 0", "1 0 0 0", "1 0 9 9", "1 0"}},
        {true, false, {"1 1 ? ?", "1 1 ? ?", "0 1 ? ?", "1 1 ? ?", "1 1 ? ?", "1 1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "right " << c.Right << " registered " << c.Registered);
        // Without dropping the last case's node, OpenPage would reuse it and show the previous
        // unit.
        Panels.clear();
        Node.reset();
        Main->User.SetRight(ar_LogManagement, c.Right);
        TTestMorra& rps = c.Registered ? Online(2, 12) : Make(2, 12);
        // Of the two partial logs only B is switched on here, which shows that one of them is
        // enough to tick the shared box.
        for (TMorraUploadLog log : {EventLog, FullDischarge, YearlyFloat, PartialBDischarge})
            rps.UploadLogSettings(log).Enabled = true;
        for (TMorraUploadLog log : {WeeklyFloat, PartialADischarge})
            rps.UploadLogSettings(log).Enabled = false;
        rps.LogSettings->Enabled = true;
        if (c.Registered) {
            Hold(*rps.FullDischargeLog, 0, 10, 15);
            Hold(*rps.PartialADischargeLog, 0, 0, 4);
            Hold(*rps.PartialBDischargeLog, 1, 20, 23);
            rps.EventlogElement->Earliest->SetIntegerValue(100);
            rps.EventlogElement->Latest->SetIntegerValue(109);
        }
        // Removed only after the settings are in place, so a file found later can come only from
        // opening the page.
        QFile::remove(ListFile());
        TMorraLogManagementForm& page = OpenPage();
        EXPECT_EQ(Shown(page), c.Shown);
        // Showing the switches neither changes nor saves them.
        EXPECT_FALSE(rps.UploadLogSettings(PartialADischarge).Enabled);
        EXPECT_FALSE(QFile::exists(ListFile()));
    }
}

TEST_F(MorraLogManagementPage, TabsGroupsCaptionsAndNotes)
{
    Online(2, 12);
    TMorraLogManagementForm& page = OpenPage();
    QStringList tabs;
    for (int t = 0; t < page.PageControl->count(); ++t)
        tabs << page.PageControl->tabText(t);
    EXPECT_EQ(tabs, (QStringList{"Discharge Logs", "Float Logs", "Events", "Local Logging"}));
    QStringList groups;
    // The tab's own widget sits two parents above the group box; indexOf finds only that widget
    // and would give -1 for a nearer parent.
    for (const auto& group : page.Groups)
        groups << page.PageControl->tabText(page.PageControl->indexOf(group.Box->parentWidget()->parentWidget()))
                      + QStringLiteral(": ") + group.Box->title() + QStringLiteral(": ") + group.CheckBox->text();
    EXPECT_EQ(groups, (QStringList{
                          "Discharge Logs: Full Discharge: Upload full discharge information from Morra",
                          "Discharge Logs: Partial Discharge: Upload partial discharge information from Morra",
                          "Float Logs: Weekly Float: Upload weekly float log information from Morra",
                          "Float Logs: Yearly Float: Upload yearly float log information",
                          "Events: Events: Upload event log information from Morra",
                          "Local Logging: Local: Local datalogging enabled",
                      }));
    const auto* weekly = page.Group(QStringLiteral("WeeklyFloat"));
    ASSERT_TRUE(weekly);
    QStringList captions;
    // Only the captions have a buddy, which keeps the value labels out of the list.
    for (QLabel* label : weekly->Box->findChildren<QLabel*>())
        if (label->buddy())
            captions << label->text();
    EXPECT_EQ(captions, (QStringList{"Total event log entries in Morra", "Number of records outstanding"}));
    EXPECT_EQ(page.Group(QStringLiteral("Local"))->TotalValue, nullptr);
    const auto* yearlyNote = page.findChild<QLabel*>(QStringLiteral("YearlyFloatNote"));
    ASSERT_TRUE(yearlyNote);
    EXPECT_EQ(yearlyNote->text(), "All outstanding yearly log information will be uploaded if enabled.");
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("PartialDischargeNote"))->text(),
              "The entire partial discharge log will be uploaded if not in Ovidane's database.");
}

// The partial box switches both partial logs; each click saves the list, except while the program
// closes; a change of the device's settings shows without saving.
TEST_F(MorraLogManagementPage, AClickSwitchesItsLogsAndSavesTheList)
{
    Main->User.SetRight(ar_LogManagement, true);
    TTestMorra& rps = Online(2, 12);
    TMorraLogManagementForm& page = OpenPage();
    QCheckBox* partial = page.Group(QStringLiteral("PartialDischarge"))->CheckBox;
    // Set while the page is already open, so the box can take up this mixed state only through the
    // poll below.
    rps.UploadLogSettings(PartialADischarge).Enabled = false;
    rps.UploadLogSettings(PartialBDischarge).Enabled = true;
    QFile::remove(ListFile());
    LaterPoll();
    ASSERT_TRUE(partial->isChecked());
    EXPECT_FALSE(QFile::exists(ListFile()));

    // The box was ticked, so the click clears both logs. Flipping each log by itself would have
    // turned A on instead.
    partial->click();
    EXPECT_FALSE(rps.UploadLogSettings(PartialADischarge).Enabled);
    EXPECT_FALSE(rps.UploadLogSettings(PartialBDischarge).Enabled);
    EXPECT_FALSE(partial->isChecked());
    EXPECT_TRUE(QFile::exists(ListFile()));

    QFile::remove(ListFile());
    partial->click();
    EXPECT_TRUE(rps.UploadLogSettings(PartialADischarge).Enabled);
    EXPECT_TRUE(rps.UploadLogSettings(PartialBDischarge).Enabled);
    EXPECT_TRUE(QFile::exists(ListFile()));

    QFile::remove(ListFile());
    // The starting value is not set in this test, so the setting is compared with the box and not
    // with a fixed value.
    page.Group(QStringLiteral("Local"))->CheckBox->click();
    EXPECT_EQ(rps.LogSettings->Enabled, page.Group(QStringLiteral("Local"))->CheckBox->isChecked());
    EXPECT_TRUE(QFile::exists(ListFile()));

    QFile::remove(ListFile());
    // From here a click still changes the setting, but the list must not be written.
    SetApplicationClosing(true);
    QCheckBox* events = page.Group(QStringLiteral("Events"))->CheckBox;
    const bool was = rps.UploadLogSettings(EventLog).Enabled;
    events->click();
    EXPECT_EQ(rps.UploadLogSettings(EventLog).Enabled, !was);
    EXPECT_FALSE(QFile::exists(ListFile()));
}

// Each stored batch of the event log refreshes its counts without a poll.
TEST_F(MorraLogManagementPage, AStoredEventBatchRefreshesTheEventCounts)
{
    TTestMorra& rps = Online(2, 12);
    TMorraLogManagementForm& page = OpenPage();
    QLabel* total = page.Group(QStringLiteral("Events"))->TotalValue;
    EXPECT_EQ(total->text(), "0");
    rps.EventlogElement->Earliest->SetIntegerValue(40);
    rps.EventlogElement->Latest->SetIntegerValue(52);
    // New numbers alone do not reach the label; the notification below brings in 52 - 40 = 12.
    EXPECT_EQ(total->text(), "0");
    rps.NotifyEventsUploaded();
    EXPECT_EQ(total->text(), "12");
}

TEST_F(MorraLogManagementPage, HelpFollowsTheTabWhichIsSavedWithTheView)
{
    Online(2, 12);
    TMorraLogManagementForm& page = OpenPage();
    for (int tab : {0, 1, 2, 3}) {
        page.PageControl->setCurrentIndex(tab);
        // The help numbers rise by ten with each tab, from 9020 on the first to 9050 on the
        // fourth.
        EXPECT_EQ(HelpContextOf(page.ContentPanel), 9020 + 10 * tab);
    }
    page.PageControl->setCurrentIndex(2);
    QByteArray bytes;
    TWriter writer(bytes);
    page.CreateFormState()->SaveToWriter(writer);
    TReader reader(bytes);
    // The identifier at the front of the bytes is read first and tells the factory which kind of
    // state to build from the reader.
    std::unique_ptr<TRpsFormState> saved = CreateRpsFormState(reader, reader.ReadIdent());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ClassName(), "TMorraLogManagementFormState");
    // The state is applied to a newly opened page, so the tab must come from the saved bytes.
    TMorraLogManagementForm& again = OpenPage();
    again.ApplyFormState(*saved);
    EXPECT_EQ(again.PageControl->currentIndex(), 2);
}

// Pictures to look at: each tab with and without the right.
TEST_F(MorraLogManagementPage, Renders)
{
    TTestMorra& rps = Online(2, 12);
    Hold(*rps.FullDischargeLog, 0, 10, 15);
    rps.EventlogElement->Earliest->SetIntegerValue(100);
    rps.EventlogElement->Latest->SetIntegerValue(109);
    for (bool right : {true, false}) {
        // The right is set before the page opens, and each value gets a page of its own.
        Main->User.SetRight(ar_LogManagement, right);
        TMorraLogManagementForm& page = OpenPage();
        for (int tab = 0; tab < page.PageControl->count(); ++tab) {
            page.PageControl->setCurrentIndex(tab);
            // The name carries the right and the tab index, as in LogManagement-NoRight-2, so no
            // picture overwrites another.
            SaveRender(page, QStringLiteral("LogManagement-%1-%2").arg(right ? "Right" : "NoRight").arg(tab));
        }
    }
}

}  // namespace
}  // namespace ovd::test
