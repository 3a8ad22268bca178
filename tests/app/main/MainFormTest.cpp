/*
 * Drives the main window through its menus, messages and close requests, and checks what the user
 * would see and what reaches the rest of the program. Most tests create the window with the
 * fixture's Create, put fakes in place through MainWindowOpeners or the register methods, trigger
 * an action and then read the fakes' records. Modal boxes are answered by a callback arranged
 * before the action that opens them. The openers, the configuration, the temperature scale and the
 * alarm counts are shared by the whole process, so a test that changes them relies on the fixture,
 * a guard object or its own last lines to put them back.
 */
#include "MainFormFixture.h"

#include "app/instance/AppInstance.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/TemperatureScale.h"
#include "db/DBUpgrade.h"
#include "platform/Messages.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <thread>

namespace ovd::test {

namespace {

// Fails to load the translations of one language.
class TFailingDictionary : public TMemoryDictionary {
public:
    // The base gets no rows, since only the success or failure of loading matters here. The second
    // index lets the fallback language fail as well.
    TFailingDictionary(int failOn, int failOn2 = -1) : TMemoryDictionary({}), FFailOn{failOn, failOn2} {}

protected:
    void LoadTranslations() override
    {
        // Thrown before the base class loads anything, so a failing language leaves no
        // translations of its own behind.
        if (CurrentLanguageIndex() == FFailOn[0] || CurrentLanguageIndex() == FFailOn[1])
            throw ERangeError(QStringLiteral("broken language"));
        TMemoryDictionary::LoadTranslations();
    }

private:
    int FFailOn[2];
};

TEST(MainFormLanguage, TheConfiguredLanguageIsKeptOrFallsBackToTheFirst)
{
    struct {
        int Configured;
        int Expected;  // -1: untranslated
    } cases[] = {{-1, kEnglish} /* the user's locale: en-US */, {kFrench, kFrench}, {0, kEnglish}, {-7, kEnglish},
                 {5, kEnglish}, {kRussian, kEnglish}};  // Russian: code page 1251 on a 1252 system
    // Values outside the list, such as -7 and 5, end at English just as 0 does; only a usable
    // choice like French is kept.
    for (const auto& c : cases) {
        TMemoryDictionary d({});
        StartDictionaryLanguage(d, c.Configured);
        EXPECT_EQ(d.GetActive(), c.Expected != -1) << c.Configured;
        if (c.Expected != -1) {
            EXPECT_EQ(d.Language(), c.Expected) << c.Configured;
        }
    }
    // German fails to load, so the start falls back to English and the dictionary stays active.
    TFailingDictionary brokenGerman(kGerman);
    StartDictionaryLanguage(brokenGerman, kGerman);
    EXPECT_TRUE(brokenGerman.GetActive());
    EXPECT_EQ(brokenGerman.Language(), kEnglish);
    // Here the fallback fails too. The exception must not leave StartDictionaryLanguage; the
    // dictionary is simply left inactive.
    TFailingDictionary brokenBoth(kGerman, kEnglish);
    StartDictionaryLanguage(brokenBoth, kGerman);
    EXPECT_FALSE(brokenBoth.GetActive());
}

TEST_F(MainFormTest, TheLocaleChoosesTheTemperatureScaleAndNoGuardianStopsTheHeartBeat)
{
    int beats = 0;
    // Set before Create, because the window already sends a beat while it is being created.
    MainWindowOpeners().SendHeartBeat = [&] { ++beats; };
    Create(kEnglish);  // en-US: U.S. measurement
    EXPECT_EQ(GetTemperatureScale().GetScale(), TTemperatureScale::kFahrenheit);
    EXPECT_TRUE(Form->HeartBeatEnabled());
    Form->ClockTick();
    Form->SendHeartBeatIfEnabled();
    // One beat from the creation, one from ClockTick and one from the direct call make three.
    EXPECT_EQ(beats, 3);  // the first clock tick of the creation too
    EXPECT_EQ(Form->CurrentUser().UserId(), TUser().UserId());
    EXPECT_EQ(Form->Frame()->menuBar()->actions().first()->text(), QStringLiteral("&File"));
    Form.reset();

    // The first window is gone and the switch is in force before the second one is created, so its
    // creation already runs without a guardian.
    UseSwitches({QStringLiteral("/NoGuardian")});
    Create(kFrench);
    EXPECT_EQ(GetTemperatureScale().GetScale(), TTemperatureScale::kCelsius);
    EXPECT_EQ(Form->Frame()->menuBar()->actions().first()->text(), QStringLiteral("&Fichier"));
    EXPECT_FALSE(Form->HeartBeatEnabled());
    Form->ClockTick();
    // Still three: neither the second window's creation nor its explicit tick added a beat.
    EXPECT_EQ(beats, 3);
    // The scale belongs to the process and outlives the window, so the test ends by setting it
    // explicitly.
    GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
}

// Records each call as a word, so a test can compare both the kind of refresh and the order: "new"
// reads only new rows, "all" reads everything.
class TRecordingEventView : public IEventLogView {
public:
    void RefreshLog(bool newRowsOnly) override { Calls << (newRowsOnly ? "new" : "all"); }
    void ResetLog() override { Calls << "reset"; }
    QStringList Calls;
};

// Does the same for a data log. The device id and the Pontal flag are what the window uses to
// decide which views a message concerns.
class TRecordingDataView : public IDataLogView {
public:
    TRecordingDataView(int rpsId, bool pontal) : FRpsId(rpsId), FPontal(pontal) {}
    bool IsPontal() const override { return FPontal; }
    int RpsId() const override { return FRpsId; }
    void RefreshLog() override { Calls << "new"; }
    void ReloadLog() override { Calls << "all"; }
    QStringList Calls;

private:
    int FRpsId;
    bool FPontal;
};

// BeginEventLogUpdate counts an announced update, and each WM_EVENT_UPDATES_SENT counts one back.
// While the count is above zero, the event views are not refreshed, so they do not read the log
// once for every update of a burst.
TEST_F(MainFormTest, EventViewsWaitForEveryAnnouncedUpdateAndDataViewsFollowTheirDevice)
{
    Create();
    TRecordingEventView events;
    TRecordingDataView device7(7, false), device8(8, false), pontal(0, true);
    Form->RegisterEventLogForm(&events);
    for (IDataLogView* v : {static_cast<IDataLogView*>(&device7), static_cast<IDataLogView*>(&device8),
                            static_cast<IDataLogView*>(&pontal)})
        Form->RegisterDataLogForm(v);
    // SendMessage runs the window's handler before it returns, so each expectation can follow its
    // message directly.
    auto deliver = [&](unsigned msg, WParam w = 0) { SendMessage(Form.get(), msg, w); };

    // Four updates are announced. The changed and purged messages arrive meanwhile and are held
    // back, and three tokens still leave a count of one.
    for (int i = 0; i < 4; ++i)
        Form->BeginEventLogUpdate();
    deliver(WM_EVENT_LOG_CHANGED);
    deliver(WM_EVENT_LOG_PURGED);
    for (int i = 0; i < 3; ++i)
        deliver(WM_EVENT_UPDATES_SENT);
    EXPECT_TRUE(events.Calls.isEmpty());
    // The fourth token brings the count to zero, and everything held back becomes a single "new"
    // refresh.
    deliver(WM_EVENT_UPDATES_SENT);
    EXPECT_EQ(events.Calls, QStringList{"new"});
    // With nothing pending, a purge acts at once and makes the view read all rows.
    deliver(WM_EVENT_LOG_PURGED);
    EXPECT_EQ(events.Calls, (QStringList{"new", "all"}));

    // With the database not ready the token is refused: counted back at once.
    events.Calls.clear();
    Form->BeginEventLogUpdate();
    Form->EndEventLogUpdate();
    EXPECT_EQ(Form->PendingEventLogUpdates(), 0);
    EXPECT_EQ(events.Calls, QStringList{"new"});
    // A lost connection drops the queued tokens; a reconnect resets the views.
    Form->BeginEventLogUpdate();
    // The tokens still queued will not arrive after a lost connection. Without dropping the count,
    // the views would wait for them for good.
    deliver(WM_DB_CONNECTION_LOST);
    EXPECT_EQ(Form->PendingEventLogUpdates(), 0);
    Form->BeginEventLogUpdate();
    // An update is pending again, yet the reload gets through: the view is reset first and then
    // refreshed. With the "new" left from before, that makes three calls.
    Form->SendToBrowsers(WM_RPS_LOGS_RELOADED);
    EXPECT_EQ(events.Calls, (QStringList{"new", "reset", "new"}));

    // The message parameter is the device id. Device 8 refreshes and device 7 does not, while the
    // Pontal view follows although its own id is 0.
    deliver(WM_DATA_LOG_CHANGED, 8);
    EXPECT_EQ(device7.Calls, QStringList{});
    EXPECT_EQ(device8.Calls, QStringList{"new"});
    EXPECT_EQ(pontal.Calls, QStringList{"new"});
    // A purge names no device, so it reaches device 7 as well, and the views read everything
    // again.
    deliver(WM_DATA_LOG_PURGED);
    EXPECT_EQ(device7.Calls, QStringList{"all"});
    // A Pontal's channels or groups changed: its pages alone read everything again.
    Form->RefreshPontalDataLogForms();
    EXPECT_EQ(pontal.Calls, (QStringList{"new", "all", "all"}));
    EXPECT_EQ(device8.Calls, (QStringList{"new", "all"}));
    // The window holds plain pointers to its views, so a view has to be unregistered before it
    // goes away. The call count stays at three afterwards.
    Form->UnregisterEventLogForm(&events);
    deliver(WM_EVENT_LOG_CHANGED);
    EXPECT_EQ(events.Calls.size(), 3);
}

TEST_F(MainFormTest, TheLostConnectionWarningDoesNotBlockTheWindow)
{
    Create();
    SendMessage(Form.get(), WM_DB_CONNECTION_LOST);
    QWidget* box = nullptr;
    // The box is recognised by its text among the visible top-level windows, because no modal call
    // hands it over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && WindowText(w).contains("The database has reported the following error:"))
            box = w;
    ASSERT_TRUE(box);
    // No active modal widget means the operator can go on using the main window while the warning
    // is shown.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    box->close();
    // Closing a widget may only hide it, so its deletion is requested as well.
    box->deleteLater();
}

TEST_F(MainFormTest, TheMenusFollowTheUsersRightsAndLogOffAsksFirst)
{
    Create();
    EXPECT_FALSE(Form->LogOffItem->isEnabled());
    EXPECT_FALSE(Form->ChangePasswordItem->isEnabled());
    EXPECT_FALSE(Form->EditLayoutItem->isVisible());
    EXPECT_FALSE(Form->UserAdministrationItem->isVisible());
    // Kept to show later that logging off brings back the default user and not an empty panel.
    const QString defaultId = Form->StatusPanel(4)->text();

    // The id is given in lower case while the panel shows the stored spelling. User returns a
    // copy, which the window takes over.
    Form->SetCurrentUser(User("administrator"));
    EXPECT_EQ(Form->StatusPanel(4)->text(), QStringLiteral("Administrator"));
    EXPECT_TRUE(Form->LogOffItem->isEnabled());
    EXPECT_TRUE(Form->ChangePasswordItem->isEnabled());
    EXPECT_TRUE(Form->EditLayoutItem->isVisible());
    EXPECT_TRUE(Form->UserAdministrationItem->isVisible());

    QString question;
    // Answering No must leave the user logged on; the second round answers Yes.
    AnswerModal([&](QWidget* w) {
        question = WindowText(w);
        ClickButton(w, "No");
    });
    Form->LogOffItem->trigger();
    EXPECT_TRUE(question.contains("Log off user 'Administrator'?")) << question.toStdString();
    EXPECT_EQ(Form->CurrentUser().UserId(), QStringLiteral("Administrator"));
    AnswerModal([&](QWidget* w) { ClickButton(w, "Yes"); });
    Form->LogOffItem->trigger();
    EXPECT_EQ(Form->StatusPanel(4)->text(), defaultId);
    EXPECT_FALSE(Form->LogOffItem->isEnabled());

    // The openers of windows that other parts of the program provide.
    int administered = 0;
    // The opener receives the main window as owner, so that the window it opens can belong to it.
    MainWindowOpeners().UserAdministration = [&](QWidget* owner) {
        EXPECT_EQ(owner, Form.get());
        ++administered;
    };
    Form->SetCurrentUser(User("administrator"));
    // The flag is set directly, without a browser window, because only the refusal is of interest
    // here. The count of 0 below shows that the opener was not called.
    Form->EditingLayout = true;
    QString warning;
    AnswerModal([&](QWidget* w) {
        warning = WindowText(w);
        ClickButton(w, "OK");
    });
    Form->UserAdministrationItem->trigger();
    EXPECT_TRUE(warning.contains("You cannot perform user administration while editing the map layout."));
    EXPECT_EQ(administered, 0);
    Form->EditingLayout = false;
    Form->UserAdministrationItem->trigger();
    EXPECT_EQ(administered, 1);
}

TEST_F(MainFormTest, DataLoggingItemsFollowTheSwitchTheRightAndTheDatabase)
{
    Create();
    Form->SetCurrentUser(User("administrator"));
    // Item states are recomputed by UpdateMenus, so it is called after a change that the window
    // does not notice by itself.
    Form->UpdateMenus();
    EXPECT_FALSE(Form->DataLoggingMenu->menuAction()->isEnabled());  // data logging is off
    EXPECT_TRUE(Form->ResetItem->isEnabled());
    EXPECT_FALSE(Form->PurgingItem->isEnabled());
    EXPECT_FALSE(Form->AcknowledgeItem->isEnabled());
    EXPECT_TRUE(Form->ClearLatchedItem->isVisible());
    // Alarm Notifications waits for its window.
    EXPECT_FALSE(Form->AlarmNotificationsItem->isEnabled());
    // An empty function is enough: the item becomes available because an opener is set, whatever
    // it does.
    MainWindowOpeners().AlarmNotificationOptions = [](QWidget*) {};
    Form->UpdateMenus();
    EXPECT_TRUE(Form->AlarmNotificationsItem->isEnabled());
}

// Stands in for the active alarms window. It always offers a selection unless told otherwise, and
// offers clearing for tags 2 and 8 only.
class TFakeAlarmsView : public IAlarmsView {
public:
    bool HasUnacknowledgedSelection() const override { return Selection; }
    void Acknowledge() override { ++Acknowledged; }
    void AcknowledgeWithNote() override {}
    void ClearLatchedAlarms(int tag) override { Cleared.push_back(tag); }
    bool ClearLatchedVisible(int tag) const override { return tag == 2 || tag == 8; }
    bool Selection = true;
    int Acknowledged = 0;
    std::vector<int> Cleared;
};

TEST_F(MainFormTest, TheAlarmMenuActsOnTheActiveAlarmsViewWithTheRight)
{
    Create();
    TFakeAlarmsView view;
    // The window asks for the active view through this function, so replacing the function changes
    // the view without touching the window.
    MainWindowOpeners().ActiveAlarmsView = [&] { return &view; };
    Form->UpdateMenus();  // the default user may not acknowledge
    EXPECT_FALSE(Form->AcknowledgeItem->isEnabled());
    Form->SetCurrentUser(User("administrator"));
    Form->UpdateMenus();
    ASSERT_TRUE(Form->AcknowledgeItem->isEnabled());
    Form->AcknowledgeItem->trigger();
    EXPECT_EQ(view.Acknowledged, 1);
    std::vector<int> shown;
    // Each item carries its tag as action data, and the view decides which tags are visible.
    for (QAction* a : Form->ClearLatchedModelItems)
        if (a->isVisible())
            shown.push_back(a->data().toInt());
    EXPECT_EQ(shown, (std::vector<int>{2, 8}));
    // The general item gives way while the view offers its own items, and comes back below once
    // there is no active view.
    EXPECT_FALSE(Form->ClearLatchedItem->isVisible());
    // The 3 is a position in the list. The view receives the item's tag instead, here 8.
    Form->ClearLatchedModelItems[3]->trigger();
    EXPECT_EQ(view.Cleared, std::vector<int>{8});
    MainWindowOpeners().ActiveAlarmsView = [] { return nullptr; };
    Form->UpdateMenus();
    EXPECT_TRUE(Form->ClearLatchedItem->isVisible());
}

// Installs itself as the source of alarm counts while it lives. The destructor puts the previous
// source back, so the fake cannot be reached after its test.
class TFakeCounts : public IAlarmCounts {
public:
    TFakeCounts() : FPrevious(SetAlarmCounts(this)) {}
    ~TFakeCounts() override { SetAlarmCounts(FPrevious); }
    int GetUnacknowledgedCount() const override { return Unacknowledged; }
    int GetAcknowledgedCount() const override { return Acknowledged; }
    int Unacknowledged = 0;
    int Acknowledged = 0;

private:
    IAlarmCounts* FPrevious;
};

TEST_F(MainFormTest, TheTaskBarFlashesOnlyInTheBackgroundWhileAlarmsWaitForAcknowledgement)
{
    Create();
    TFakeCounts counts;
    bool active = false;
    int flashes = 0;
    // Both the activity check and the flash are replaced, so the result does not depend on which
    // window the desktop has in front.
    Form->ApplicationActive = [&] { return active; };
    Form->OnFlash = [&] { ++flashes; };
    counts.Unacknowledged = 2;
    counts.Acknowledged = 10;
    // Two unacknowledged alarms start the timer. The ten acknowledged ones do not matter, as the
    // end of the test shows: it stops with them still there.
    Form->UpdateAlarmIndicators();
    EXPECT_TRUE(Form->FlashTaskbarIcon.isActive());
    Form->FlashTick();
    active = true;
    Form->FlashTick();
    // The tick in the background flashed and the one with the program active did not, so the count
    // is one while the timer keeps running.
    EXPECT_EQ(flashes, 1);
    EXPECT_TRUE(Form->FlashTaskbarIcon.isActive());  // activation acknowledges nothing
    counts.Unacknowledged = 0;
    Form->UpdateAlarmIndicators();
    EXPECT_FALSE(Form->FlashTaskbarIcon.isActive());
}

TEST_F(MainFormTest, ThePanelsShareTheBarWidthAndTheDataAgeHintFollowsItsText)
{
    Create();
    Form->resize(800, 500);
    Form->show();
    Form->LayoutStatusPanels();
    int others = 0;
    for (int i : {0, 1, 3, 4})
        others += Form->StatusPanel(i)->width();
    // Panel 2 takes what the others leave, less a margin of 20. If the others took 300 of the 800,
    // its maximum would be 480.
    EXPECT_EQ(Form->StatusPanel(2)->maximumWidth(), Form->width() - others - 20);
    EXPECT_TRUE(Form->StatusPanel(3)->toolTip().isEmpty());
    // The hint explains the figure in the panel, so it appears only once the panel has a text.
    Form->SetDataAgeText("00:01:02:03");
    EXPECT_EQ(Form->StatusPanel(3)->toolTip(), QStringLiteral("Age of Data (days:hrs:mins:sec)"));
    EXPECT_EQ(Form->StatusPanel(4)->toolTip(), QStringLiteral("Current User"));
    Form->resize(120, 500);
    // In a window this narrow the rest would be negative; the maximum stops at 0.
    EXPECT_EQ(Form->StatusPanel(2)->maximumWidth(), 0);
}

TEST_F(MainFormTest, ChoosingALanguageTranslatesTheWindowAndWritesIt)
{
    Create();
    AnswerModal([](QWidget* w) {
        auto* tree = w->findChild<QTreeWidget*>();
        // Matching part of the caption at every level finds the language wherever the tree nests
        // it.
        for (QTreeWidgetItem* item : tree->findItems(QStringLiteral("German"), Qt::MatchContains | Qt::MatchRecursive))
            tree->setCurrentItem(item);
        ClickButton(w, "OK");
    });
    Form->LanguageItem->trigger();
    EXPECT_EQ(GetAppConfig().GetLanguage(), kGerman);
    // The caption comes from the fixture's rows, so it shows that the open window was translated
    // again and not just the setting written.
    EXPECT_EQ(Form->Frame()->menuBar()->actions().first()->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(Form->StatusPanel(4)->toolTip(), QStringLiteral("Benutzer"));
}

// A new data directory has no language chosen: the first start opens the dictionary in the user's
// language and writes it, and a later start (the saved configuration read afresh) runs in the same
// language, scale and clock (the locale), whoever logs on.
TEST_F(MainFormTest, ASecondStartKeepsTheLanguageScaleAndClockOfTheFirst)
{
    // The fixture writes an empty configuration, and -1 stands for no language chosen yet. Create
    // is not used below because it would set one.
    ASSERT_EQ(GetAppConfig().GetLanguage(), -1);
    auto start = [&] {
        GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);  // as a new process has it
        auto dictionary = std::make_unique<TMemoryDictionary>(MainFormRows());
        // The window takes over the dictionary, so this plain pointer is good only until the
        // window is destroyed further down.
        const TMemoryDictionary* d = dictionary.get();
        Form = CreateForm<TMainForm>(std::move(dictionary));
        Form->SetCurrentUser(User("administrator"));
        // Everything a start must preserve goes into one string, so comparing two starts compares
        // all of it at once.
        const QString seen = QStringLiteral("%1 language %2 scale %3 locale %4 %5")
                                 .arg(d->GetActive())
                                 .arg(d->Language())
                                 .arg(GetTemperatureScale().GetScale())
                                 .arg(d->LocaleId())
                                 .arg(Form->Frame()->menuBar()->actions().first()->text());
        Form.reset();
        // Drops the configuration held in memory, so the next start has to read what the first one
        // saved.
        ResetAppConfig();
        return seen;
    };
    const QString first = start();
    EXPECT_EQ(first, QStringLiteral("1 language %1 scale %2 locale %3 &File")
                         .arg(kEnglish)
                         .arg(TTemperatureScale::kFahrenheit)
                         .arg(MakeLocaleId(9, 1)));
    EXPECT_TRUE(ReadFile(InstalledFile()).contains("\nLanguage=1\n")) << ReadFile(InstalledFile()).toStdString();
    // The first start chose the language from the locale; this one finds it in the file and must
    // reach the same state.
    EXPECT_EQ(start(), first);
    // Leaves the process-wide scale at the value each start began with.
    GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
}

// A dictionary that could not be opened at the start is opened by the language command, whose
// dialog then offers the languages instead of refusing.
TEST_F(MainFormTest, TheLanguageCommandOpensAClosedDictionary)
{
    auto dictionary = std::make_unique<TMemoryDictionary>(MainFormRows());
    // Kept because the test must change the dictionary after the window has taken it over.
    TMemoryDictionary* d = dictionary.get();
    d->Openable = false;
    GetAppConfig().SetLanguage(kFrench);
    Form = CreateForm<TMainForm>(std::move(dictionary));
    ASSERT_FALSE(d->GetActive());
    // Opening is allowed again only after the window was created, so the language command is what
    // opens the dictionary.
    d->Openable = true;
    QString asked;
    AnswerModal([&](QWidget* w) {
        asked = w->windowTitle() + QLatin1Char('|') + WindowText(w);
        auto* tree = w->findChild<QTreeWidget*>();
        // If a plain message box appears instead of the language dialog, it has no tree. It is
        // still answered, so the test fails on its text below and does not hang.
        if (tree) {
            for (QTreeWidgetItem* item : tree->findItems(QStringLiteral("German"), Qt::MatchContains | Qt::MatchRecursive))
                tree->setCurrentItem(item);
            ClickButton(w, "OK");
        } else {
            ClickButton(w, "OK");
        }
    });
    Form->LanguageItem->trigger();
    EXPECT_FALSE(asked.contains(QStringLiteral("not open"))) << asked.toStdString();
    EXPECT_EQ(GetAppConfig().GetLanguage(), kGerman);
    EXPECT_EQ(Form->Frame()->menuBar()->actions().first()->text(), QStringLiteral("&Datei"));
}

TEST_F(MainFormTest, TheCloseGateCanKeepTheWindowAndTheLayoutIsSavedWhenAsked)
{
    Create();
    bool allow = false;
    int saved = 0;
    // Reads the flag at each close, so the same function first refuses and later allows.
    MainWindowOpeners().CloseQuery = [&] { return allow; };
    MainWindowOpeners().SaveLayout = [&](QWidget*) { ++saved; };
    Form->show();
    QTest::keyClick(Form.get(), Qt::Key_Escape);  // not a way past the gates
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Form->close());
    // A refused close must leave the window fully working, including its clock.
    EXPECT_TRUE(Form->SecondsClock.isActive());
    allow = true;
    GetAppConfig().SetSaveLayoutOnExit(true);
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->SecondsClock.isActive());
    // One save over both attempts: the refused close saved nothing.
    EXPECT_EQ(saved, 1);
}

TEST_F(MainFormTest, TheWindowMenuNumbersTheFirstNineBrowsersAndTilesThem)
{
    Create();
    Form->resize(900, 600);
    Form->show();
    // Twelve windows go past the nine that can have a digit as shortcut.
    for (int i = 1; i <= 12; ++i) {
        QMdiSubWindow* w = Form->MdiArea()->addSubWindow(new QWidget);
        w->setWindowTitle(QStringLiteral("Browser %1").arg(i));
        w->show();
    }
    emit Form->WindowMenu()->aboutToShow();
    // The list is rebuilt each time the menu is about to show. If it were appended to, the count
    // below would be larger than 13.
    emit Form->WindowMenu()->aboutToShow();  // rebuilt, not added to
    QStringList captions;
    const QList<QAction*> items = Form->WindowMenu()->actions();
    // Seven fixed items come first. The separator is item 7 and the first browser item 8, so 13
    // captions are the separator and twelve windows.
    for (qsizetype i = 7; i < items.size(); ++i)
        captions << items[i]->text();
    ASSERT_EQ(captions.size(), 13);
    EXPECT_EQ(captions[0], QString());  // the separator
    EXPECT_EQ(captions[1], QStringLiteral("&1 Browser 1"));
    EXPECT_EQ(captions[9], QStringLiteral("&9 Browser 9"));
    // From the tenth window on, spaces take the place of the number.
    EXPECT_EQ(captions[10], QStringLiteral("   Browser 10"));
    items[8]->trigger();
    EXPECT_EQ(Form->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("Browser 1"));

    // One window is maximised first, because tiling has to restore it before it can take its share
    // of the area.
    Form->MdiArea()->activeSubWindow()->showMaximized();
    Form->FindAction("Tile &Horizontally")->trigger();
    const QList<QMdiSubWindow*> windows = Form->MdiArea()->subWindowList();
    for (QMdiSubWindow* w : windows) {
        EXPECT_FALSE(w->isMaximized());
        // Tiled horizontally, the windows lie one above the other and each has the full width;
        // tiled vertically, each has the full height.
        EXPECT_EQ(w->width(), Form->MdiArea()->viewport()->width());
    }
    Form->FindAction("Tile &Vertically")->trigger();
    for (QMdiSubWindow* w : windows)
        EXPECT_EQ(w->height(), Form->MdiArea()->viewport()->height());
}

// A widget that also implements the browser interface, so it can sit in the window area and be
// told about editing. It records the calls in order.
class TFakeBrowser : public QWidget, public IMainFormBrowser {
public:
    bool SetEditMode(bool editing) override
    {
        Calls << (editing ? "enter" : "leave");
        // True only when editing starts and is accepted; leaving edit mode returns false.
        return editing && Accepts;
    }
    void EndEditMode() override { Calls << "end"; }
    QStringList Calls;
    bool Accepts = true;
};

TEST_F(MainFormTest, EditingTheLayoutNeedsOneBrowserAndShowsTheEditToolBar)
{
    Create();
    Form->show();
    auto open = [&] {
        auto* b = new TFakeBrowser;
        // The sub-window takes ownership of the widget, so the returned pointer is valid only
        // while that sub-window exists.
        Form->MdiArea()->addSubWindow(b)->show();
        return b;
    };
    EXPECT_FALSE(Form->SetEditLayoutMode(true));  // no browser window: nothing changes
    TFakeBrowser* first = open();
    open();
    QString warning;
    AnswerModal([&](QWidget* w) {
        warning = WindowText(w);
        ClickButton(w, "OK");
    });
    EXPECT_FALSE(Form->SetEditLayoutMode(true));
    EXPECT_TRUE(warning.endsWith("The map layout cannot be edited while there are multiple browsers. Close all "
                                 "browsers except one and try again."))
        << warning.toStdString();
    // The refusal comes before any browser is asked, so the first one has recorded nothing.
    EXPECT_TRUE(first->Calls.isEmpty());
    // Deletes the newer window, which leaves the first browser as the only one.
    delete Form->MdiArea()->subWindowList().last();

    ASSERT_TRUE(Form->SetEditLayoutMode(true));
    EXPECT_TRUE(Form->EditToolBar()->isVisible());
    EXPECT_TRUE(Form->EditToolBar()->actions().first()->isChecked());
    EXPECT_FALSE(Form->SaveLayoutItem->isEnabled());
    Form->SetCurrentUser(User("administrator"));
    AnswerModal([&](QWidget* w) {
        warning = WindowText(w);
        ClickButton(w, "OK");
    });
    // The log-on item answers with a warning while editing, and the user stays as set above.
    Form->LogOnItem->trigger();
    EXPECT_TRUE(warning.endsWith("You cannot log on while editing the map layout."));

    // The log-off timer's message ends editing at once.
    SendMessage(Form.get(), WM_CLOSE_MODAL_DIALOGS);
    EXPECT_FALSE(Form->EditingLayout);
    EXPECT_FALSE(Form->EditToolBar()->isVisible());
    EXPECT_EQ(first->Calls, (QStringList{"enter", "end"}));
    Form->UpdateMenus();
    EXPECT_TRUE(Form->SaveLayoutItem->isEnabled());
}

TEST_F(MainFormTest, EveryToolbarButtonHasItsPictureAndTheWindowRenders)
{
    Create();
    Form->resize(900, 500);
    Form->show();
    Form->SetStatusText("Polling Abrin 1");
    Form->SetDataAgeText("00:00:00:12");
    // findChildren also returns hidden bars, so the edit tool bar is checked although it is not
    // shown.
    for (QToolBar* bar : Form->Frame()->findChildren<QToolBar*>())
        for (const QAction* a : bar->actions())
            EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << a->text().toStdString();
    // The program's own icon, as the program sets it for every window, and not the toolkit's.
    const QImage icon = ProgramIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull());
    // A visible pixel in the middle shows that the picture was really drawn and is not just an
    // empty image of the right size.
    EXPECT_NE(icon.pixelColor(16, 16).alpha(), 0);
    QGuiApplication::setWindowIcon(ProgramIcon());
    EXPECT_EQ(Form->windowIcon().pixmap(32, 32).toImage(), icon);
    // The icon is set for the whole application, and a window without one of its own uses it. It
    // is cleared so that later tests start without it.
    QGuiApplication::setWindowIcon(QIcon());
    if (const QString dir = qEnvironmentVariable("OVD_RENDER_DIR"); !dir.isEmpty())
        icon.scaled(128, 128).save(dir + QStringLiteral("/program-icon.png"));
    const QString dir = qEnvironmentVariable("OVD_RENDER_DIR");
    // Pictures are written only when the variable names a directory; otherwise the test leaves no
    // files.
    if (!dir.isEmpty())
        Form->grab().save(dir + QStringLiteral("/main-window-default-user.png"));
    Form->SetCurrentUser(User("administrator"));
    Form->EditToolBar()->show();
    if (!dir.isEmpty())
        Form->grab().save(dir + QStringLiteral("/main-window-administrator-editing.png"));
}

}  // namespace
}  // namespace ovd::test

namespace ovd::test {

TEST_F(MainFormTest, InTheProgramTheHeartBeatGoesToTheReporterAndTheCloseAsksTheShutdownGates)
{
    Create();
    TAppInstanceReporter reporter(QStringLiteral("OvidaneMainFormTest"));
    // Attaching fills the openers that the other tests set by hand: the heartbeat goes to the
    // reporter, and the close query asks the shutdown gates.
    Form->AttachToShell(reporter);
    EXPECT_TRUE(MainWindowOpeners().SendHeartBeat);
    {
        // A database upgrade's own thread keeps the heartbeat going while it blocks the window.
        const auto toReporter = MainWindowOpeners().SendHeartBeat;
        int beats = 0;
        MainWindowOpeners().SendHeartBeat = [&] { ++beats; };
        // The free function is called from a thread other than the window's. Joining before the
        // check makes the count safe to read.
        std::thread([] { ovd::SendHeartBeatIfEnabled(); }).join();
        EXPECT_EQ(beats, 1);
        MainWindowOpeners().SendHeartBeat = toReporter;
    }
    EXPECT_FALSE(Form->LeaveEditMode());  // not editing: nothing keeps the window
    Form->show();
    ASSERT_NE(Form->Shell(), nullptr);
    QString asked;
    AnswerModal([&](QWidget* box) {
        asked = WindowText(box);
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("No"))
                return button->click();
    });
    // Answering No at the shutdown question makes close return false and keeps the window visible.
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(asked.contains(QStringLiteral("Shutdown Ovidane?"))) << asked.toStdString();
    Form.reset();
    // Destroying the window also empties the close query, which would otherwise go on referring to
    // a window that no longer exists.
    EXPECT_FALSE(MainWindowOpeners().CloseQuery);
}

}  // namespace ovd::test
