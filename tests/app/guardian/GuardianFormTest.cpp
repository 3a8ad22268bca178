/*
 * Drives TGuardianForm against TFakeGuardianWorld, so that clock, main lock, launching, killing
 * and answers to questions are set by the test. Make builds and starts the form, Run feeds it a
 * script of events and ticks, and the tests compare its state, controls and log with what the fake
 * world recorded. Moving the clock does nothing by itself; a time-out is noticed at a following
 * tick. A form has to be destroyed before W is replaced, because its destruction still makes calls
 * into W.
 */
#include "app/guardian/GuardianFrm.h"

#include "app/guardian/FakeGuardianWorld.h"
#include "app/guardian/TrayNotifyIcon.h"
#include "core/TempConfigDir.h"
#include "core/Translations.h"
#include "i18n/forms/MemoryDictionary.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::TFakeGuardianWorld;

class GuardianFormTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        // Written before a form exists, because the form takes its time-out from the
        // configuration; the 60000 and 60001 steps in the scripts rest on this one minute.
        WriteConfig("[Common]\nGuardian Timeout(min)=1\n");
    }
    void TearDown() override
    {
        // The form goes first: its destruction still writes to the log under the data path, so the
        // configuration has to be in place until then.
        Form.reset();
        TempConfigDir::TearDown();
    }

    // Leaves the form as it is after the first launch. Whatever should affect that launch, such as
    // W.LockHeld or W.Answer, has to be set beforehand, since Start already launches and may ask
    // its question. An earlier form has to be reset first, or it would be destroyed only once the
    // new one is constructed and its last calls would land in the W meant for the new form.
    TGuardianForm& Make(TIvDictionary* dictionary = nullptr)
    {
        TGuardianParameters parameters;
        parameters.Executable = QStringLiteral("/opt/ovidane/Ovidane");
        parameters.Parameters = {QStringLiteral("/Path=/srv/ovidane data")};
        Form = std::make_unique<TGuardianForm>(parameters, test::FakeEnvironment(W), dictionary);
        Form->DoCreate();
        Form->Start();
        return *Form;
    }

    // Events and ticks, one per word: c StartupCommence, o StartupComplete, b heartbeat,
    // x ClosedByUser, X ClosedByUser arrives but waits for the event loop, T a termination request, t watch tick, +N the clock moves N ms, L/l the main lock held/gone,
    // d the program ends, F the next launches fail, K killing fails.
    void Run(const QString& script)
    {
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Only the first character chooses the step; the rest of the word is read just for
            // '+', so "+10001" adds 10001 to W.Now. An empty script leaves the form as Make left
            // it.
            const QChar c = step.at(0);
            if (c == 'c') Form->StartupCommenced();
            else if (c == 'o') Form->StartupCompleted();
            else if (c == 'b') Form->HeartBeat();
            else if (c == 'x') Form->ClosedByUser();
            else if (c == 'T') Form->TerminationRequested();
            else if (c == 'X') W.Pending = [this] { Form->ClosedByUser(); };
            else if (c == 't') Form->WatchTick();
            else if (c == '+') W.Now += step.mid(1).toLongLong();
            else if (c == 'L') W.LockHeld = true;
            else if (c == 'l') W.LockHeld = false;
            else if (c == 'd') W.Active = false;
            else if (c == 'F') W.LaunchFails = true;
            else if (c == 'K') W.TerminateFails = true;
            else ADD_FAILURE() << "unknown step " << step.toStdString();
        }
    }

    // The texts of the log file's lines, without their time stamps.
    QStringList LoggedTexts() const
    {
        QStringList texts;
        // A line without the stamp's separator gives an empty text rather than being dropped, so
        // positions in the result still match the lines of the file.
        for (const QString& line : Form->LogFile().ReadAll().split(QLatin1Char('\n')))
            texts << line.section(QStringLiteral("  \t"), 1);
        return texts;
    }

    // Declared before Form so that it is destroyed after it; the form's destruction still calls
    // release, and for a hung program terminate, on this world.
    TFakeGuardianWorld W;
    std::unique_ptr<TGuardianForm> Form;
};

// From a first launch (state 3, restart count 0) through a script of events and ticks; the
// time-out is one minute.
TEST_F(GuardianFormTest, Transitions)
{
    // Limits have to be exceeded, not just reached: 10000 ms after a heartbeat the program still
    // counts as running, at 10001 it is not responding. From there it has 60000 ms and is
    // terminated at 60001, then another 10000 ms to give up the lock before gsTerminationFailed. A
    // restart after hanging raises the count, while a program that simply ended ('d') is started
    // again with the count unchanged.
    const struct {
        const char* Script;
        int State;
        int RestartCount;
        // The switch carries the count from before the launch raises it: after two restarts
        // RestartCount is 2, while the three launches were given 0, 0 and 1.
        QStringList RestartSwitches;  // of every launch
    } cases[] = {
        {"", gsLaunched, 0, {"0"}},
        {"+60000 t", gsLaunched, 0, {"0"}},
        {"c", gsStarting, 0, {"0"}},
        {"c o", gsStarted, 0, {"0"}},
        {"o", gsStarted, 0, {"0"}},
        {"c o b", gsRunning, 0, {"0"}},
        {"c b +5000 b +6000 t", gsRunning, 0, {"0"}},
        {"c o b +10000 t", gsRunning, 0, {"0"}},
        {"c o b +10001 t", gsNotResponding, 0, {"0"}},
        {"c +10001 t", gsNotResponding, 0, {"0"}},
        {"c o +10001 t", gsNotResponding, 0, {"0"}},
        {"c o b +10001 t b", gsRunning, 0, {"0"}},
        {"c o b L +10001 t +60000 t", gsNotResponding, 0, {"0"}},
        {"c o b L +10001 t +60001 t", gsTerminated, 0, {"0"}},
        {"c o b L +10001 t +60001 t +10000 t", gsTerminated, 0, {"0"}},
        {"c o b L +10001 t +60001 t +10001 t", gsTerminationFailed, 0, {"0"}},
        {"c o b L +10001 t +60001 t l t", gsLaunched, 1, {"0", "0"}},
        {"c o b L +10001 t K +60001 t", gsTerminationFailed, 0, {"0"}},
        {"c o b L +10001 t l t", gsLaunched, 1, {"0", "0"}},
        {"c o b L +10001 t l t c o b L +10001 t l t", gsLaunched, 2, {"0", "0", "1"}},
        {"c o b L +10001 t l F t", gsLaunchFailed, 0, {"0"}},
        {"c o b d t", gsLaunched, 0, {"0", "0"}},
        {"c o b d t c o b d t", gsLaunched, 0, {"0", "0", "0"}},
        {"c o b d L t", gsAlreadyRunning, 0, {"0"}},
        {"c o b d L t b +20000 t", gsAlreadyRunning, 0, {"0"}},
        {"c o b x", gsShutdownByUser, 0, {"0"}},
        // Closed by its user: the message is taken before the ended program would be restarted.
        {"c o b X d t", gsShutdownByUser, 0, {"0"}},
        {"c o b L +10001 t X l t", gsShutdownByUser, 0, {"0"}},
        {"c o b L +10001 t +60001 t X l t", gsShutdownByUser, 0, {"0"}},
    };
    for (const auto& c : cases) {
        W = {};
        Make();
        Run(QString::fromLatin1(c.Script));
        SCOPED_TRACE(c.Script);
        EXPECT_EQ(Form->State(), c.State);
        EXPECT_EQ(Form->RestartCount(), c.RestartCount);
        EXPECT_EQ(Form->RestartCountEdit->text(), QString::number(c.RestartCount));
        QStringList switches;
        for (const QStringList& launch : W.Launches) {
            EXPECT_EQ(launch.value(0), QStringLiteral("/opt/ovidane/Ovidane"));
            EXPECT_EQ(launch.mid(2), QStringList{"/Path=/srv/ovidane data"});
            switches << launch.value(1).section(QLatin1Char('='), 1);
        }
        // The loop after this check covers the first launch too: at index 0, value(-1) would give
        // an empty string, so a release has to come before that launch as well.
        EXPECT_EQ(switches, c.RestartSwitches);
        // The program started before is always let go (and so reaped) before the next start.
        for (qsizetype i = W.Calls.indexOf(QStringLiteral("launch")); i >= 0; i = W.Calls.indexOf(QStringLiteral("launch"), i + 1))
            EXPECT_EQ(W.Calls.value(i - 1), QStringLiteral("release")) << W.Calls.join(' ').toStdString();
        EXPECT_EQ(W.Quits, c.State == gsShutdownByUser ? 1 : 0);
        Form.reset();
    }
}

// A termination request is passed on to the program started, and the Guardian ends once that has
// ended (its closing message alone is not its end), never starting it again; one that does not end
// within the time-out is killed. With no program of its own running the Guardian ends at once.
TEST_F(GuardianFormTest, ATerminationRequestEndsTheProgramFirst)
{
    // The time-out counts from the request: at 60000 ms the Guardian still waits, at 60001 it
    // kills. The 20000 and 50000 ms steps lie beyond the heartbeat limit, yet lead to neither a
    // restart nor a kill. In the case with two ticks the second must not quit again.
    const struct {
        const char* Script;
        int Quits;
        const char* Calls;  // after the first launch
    } cases[] = {
        {"c o b T", 0, "ask to end"},
        {"c o b T x +50000 t", 0, "ask to end"},
        {"c o b T x d t", 1, "ask to end"},
        {"c o b T d +20000 t t", 1, "ask to end"},
        {"c o b T +60000 t", 0, "ask to end"},
        {"c o b T +60001 t", 1, "ask to end terminate release"},
        {"c o b d T", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        W = {};
        Make();
        Run(QString::fromLatin1(c.Script));
        EXPECT_EQ(W.Quits, c.Quits);
        EXPECT_EQ(W.Launches.size(), 1);
        EXPECT_EQ(W.Calls.mid(W.Calls.indexOf(QStringLiteral("launch")) + 1).join(QLatin1Char(' ')), QLatin1String(c.Calls));
        Form.reset();
    }
}

TEST_F(GuardianFormTest, AlreadyRunningOrFailedAtStartIsWarnedAndOkEndsTheGuardian)
{
    const QString warning = QStringLiteral("Ovidane is already running. Please shutdown Ovidane and try again.");
    // Both causes give the same warning, so only the state tells them apart. OK quits, while
    // Cancel leaves the Guardian open in that state.
    const struct {
        bool LockHeld;
        bool LaunchFails;
        int Answer;
        int State;
    } cases[] = {{true, false, mrOk, gsAlreadyRunning},
                 {true, false, mrCancel, gsAlreadyRunning},
                 {false, true, mrOk, gsLaunchFailed}};
    for (const auto& c : cases) {
        W = {};
        W.LockHeld = c.LockHeld;
        W.LaunchFails = c.LaunchFails;
        W.Answer = c.Answer;
        Make();
        EXPECT_EQ(Form->State(), c.State);
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(W.Questions, QStringList{warning});
        EXPECT_EQ(W.Quits, c.Answer == mrOk ? 1 : 0);
        // A heartbeat of a program started by someone else changes nothing.
        Run("b +20000 t");
        EXPECT_EQ(Form->State(), c.State);
        Form.reset();
    }
}

TEST_F(GuardianFormTest, LogLinesGoToTheFileAndTheMemo)
{
    Make();
    const QStringList lines = Form->LogFile().ReadAll().split(QLatin1Char('\n'));
    EXPECT_EQ(Form->LogMemo->toPlainText(), Form->LogFile().ReadAll());
    // Two words for the stamp, two blanks, a tab and then text; LoggedTexts cuts at the same
    // separator.
    const QRegularExpression stamped(QStringLiteral("^\\S+ \\S+  \\t\\S"));
    EXPECT_TRUE(stamped.match(lines.at(0)).hasMatch()) << lines.at(0).toStdString();
    // The fourth line is compared with itself here, as it names the computer; its fixed parts are
    // checked right after.
    EXPECT_EQ(LoggedTexts().mid(0, 7),
              (QStringList{QStringLiteral("Log file created: ") + Form->LogFile().FileName(), "", "",
                           LoggedTexts().at(3), "Guardian - Started", "Application - Launching",
                           "Application - Launched"}));
    EXPECT_TRUE(LoggedTexts().at(3).startsWith(QStringLiteral("Application version ")));
    EXPECT_TRUE(LoggedTexts().at(3).contains(QStringLiteral(")           ComputerName: ")));
    EXPECT_EQ(Form->LogFile().FileName(), GetAppConfig().GetDataPath() + QStringLiteral("Guardian.Log"));

    // Running: heartbeats renew the stamp without a line.
    Run("c o b");
    const int count = Form->LogFile().ReadAll().count(QLatin1Char('\n'));
    Run("+3000 b +3000 b");
    EXPECT_EQ(Form->LogFile().ReadAll().count(QLatin1Char('\n')), count);
    // The kill is tried and refused, so the log holds the attempt, the reason and the resulting
    // state, in that order.
    Run("L +10001 t K +60001 t");
    EXPECT_EQ(LoggedTexts().mid(LoggedTexts().size() - 3),
              (QStringList{"Application - Terminating", "Termination error: Operation not permitted",
                           "Application - Termination Failed"}));

    // The next Guardian shows the whole log first, and starts no new file.
    const QString before = Form->LogFile().ReadAll();
    Form.reset();
    W = {};
    Make();
    EXPECT_TRUE(Form->LogMemo->toPlainText().startsWith(before));
    EXPECT_EQ(Form->LogFile().ReadAll().count(QStringLiteral("Log file created")), 1);

    // ClearLog removes the file itself. The next logged line creates it anew without the heading
    // lines, which is why the log then holds a single line.
    Form->ClearLog();
    EXPECT_FALSE(Form->LogFile().Exists());
    EXPECT_TRUE(Form->LogMemo->toPlainText().isEmpty());
    EXPECT_FALSE(Form->ClearLogBtn->isEnabled());
    Run("c");
    EXPECT_TRUE(Form->ClearLogBtn->isEnabled());
    EXPECT_EQ(LoggedTexts(), QStringList{"Ovidane - Starting"});
}

TEST_F(GuardianFormTest, TimeOutComesFromTheConfigurationAndIsWrittenWhenChanged)
{
    // A value between two positions moves up to the next one and is written back, so 4 becomes 5
    // minutes. A value above the last position comes down to it, 100 to 30, and with nothing
    // configured 15 is taken.
    const struct {
        const char* Configured;
        int Position;
        const char* Label;
        int Written;
    } cases[] = {{"4", 3, "5 min", 5}, {"100", 7, "30 min", 30}, {"15", 5, "15 min", 15}, {"", 5, "15 min", 15}};
    for (const auto& c : cases) {
        ResetAppConfig();
        WriteConfig(*c.Configured ? QByteArray("[Common]\nGuardian Timeout(min)=") + c.Configured + "\n" : QByteArray());
        Make();
        SCOPED_TRACE(c.Configured);
        EXPECT_EQ(Form->TimeOutTrackBar->value(), c.Position);
        EXPECT_EQ(Form->TimeoutLabel->text(), QString::fromLatin1(c.Label));
        EXPECT_EQ(GetAppConfig().GetGuardianTimeout(), c.Written);
        Form.reset();
    }
    Make();
    // Position 1 stands for 2 minutes. Moving the bar changes the running form's time-out at once,
    // to 120000 ms, and reaches the configuration file without a separate save.
    Form->TimeOutTrackBar->setValue(1);
    EXPECT_EQ(GetAppConfig().GetGuardianTimeout(), 2);
    EXPECT_EQ(Form->TimeoutMs(), 2 * 60000);
    EXPECT_TRUE(ReadFile(InstalledFile()).contains("Guardian Timeout(min)=2"));
}

TEST_F(GuardianFormTest, ADraggedTrackBarKeepsTheGuardianRunning)
{
    Make();
    Form->show();
    Run("c o b");
    // The press has to hit the handle itself for the slider to count as down, so its rectangle is
    // asked from the style, with the bar's own range and value.
    QStyleOptionSlider option;
    option.initFrom(Form->TimeOutTrackBar);
    option.orientation = Qt::Horizontal;
    option.minimum = Form->TimeOutTrackBar->minimum();
    option.maximum = Form->TimeOutTrackBar->maximum();
    option.sliderPosition = option.sliderValue = Form->TimeOutTrackBar->value();
    const QRect handle =
        Form->TimeOutTrackBar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, Form->TimeOutTrackBar);
    QTest::mousePress(Form->TimeOutTrackBar, Qt::LeftButton, {}, handle.center());
    ASSERT_TRUE(Form->TimeOutTrackBar->isSliderDown());
    // Three times the 10000 ms heartbeat limit has passed, but while the bar is held the tick does
    // not act on the old heartbeat.
    Run("+30000 t");
    EXPECT_EQ(Form->State(), gsRunning);
    QTest::mouseRelease(Form->TimeOutTrackBar, Qt::LeftButton, {}, handle.center());
    // No clock step is needed: the last heartbeat is still 30000 ms old, so the first tick after
    // the release reports it.
    Run("t");
    EXPECT_EQ(Form->State(), gsNotResponding);
}

TEST_F(GuardianFormTest, CaptionsColoursHintsAndPictures)
{
    Make();
    // The scripts build on each other within one form: the lock taken in the third stays held, so
    // the later steps lead on to termination and its failure.
    const struct {
        const char* Script;
        const char* Caption;
        const char* Hint;
        QRgb Back;
        QRgb Font;
    } cases[] = {
        {"", "Launched", "Application - Launched", 0x0000FF, 0x000000},
        {"c o b", "Running", "Ovidane - Running", 0x00FF00, 0x000000},
        {"L +10001 t", "Not Responding", "Ovidane - Not Responding", 0x800000, 0xFFFFFF},
        {"+60001 t", "Terminated", "Application - Terminated", 0x800080, 0xFFFFFF},
        {"+10001 t", "Termination Failed", "Application - Termination Failed", 0xFF0000, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        Run(QString::fromLatin1(c.Script));
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(Form->StateLabel->text(), QString::fromLatin1(c.Caption));
        EXPECT_EQ(Form->TrayNotifyIcon->Hint(), QString::fromLatin1(c.Hint));
        EXPECT_EQ(Form->StateLabel->palette().color(QPalette::Window).rgb() & 0xFFFFFF, c.Back);
        EXPECT_EQ(Form->StateLabel->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, c.Font);
    }
    // States are set directly here, which also covers captions that the scripts above do not
    // reach.
    for (int state = 0; state < kGuardianStateCount; ++state) {
        Form->SetState(state);
        EXPECT_EQ(Form->StateLabel->text(), QString::fromLatin1(GuardianStateDescription(state).Caption));
    }

    TTrayNotifyIcon icon;
    // A longer hint is cut, not refused: 100 characters become 63.
    icon.SetHint(QString(100, QLatin1Char('h')));
    EXPECT_EQ(icon.Hint().size(), 63);
}

TEST(TrayNotifyIconTest, AClickCountsOnlyWhenNoDoubleClickFollows)
{
    TTrayNotifyIcon icon;
    QStringList events;
    icon.OnClick = [&] { events << QStringLiteral("click"); };
    icon.OnDblClick = [&] { events << QStringLiteral("double"); };
    // ButtonDown only starts the timer, and the click is reported when that fires. A double click
    // in between cancels it, so the firing that follows adds nothing. The test fires the timer by
    // hand instead of waiting.
    icon.ButtonDown();
    EXPECT_TRUE(icon.ClickTimer.isActive());
    icon.DoubleClick();
    icon.ClickTimerFired();
    EXPECT_EQ(events, QStringList{"double"});
    icon.ButtonDown();
    icon.ClickTimerFired();
    EXPECT_EQ(events, (QStringList{"double", "click"}));
}

TEST_F(GuardianFormTest, CountdownAndBlinkingFollowTheState)
{
    Make();
    // isVisible is false for a child of a window that is not shown, so the checks on the countdown
    // need the form to be shown.
    Form->show();
    Run("t");
    const int tray = Form->TrayImageIndex();
    const int picture = Form->StateImageIndex();
    // Before the program has reported anything, a tick flips the tray picture between 0 and 1 and
    // the state picture between 4 and 5.
    Run("t");
    EXPECT_EQ(Form->TrayImageIndex(), 1 - tray);
    EXPECT_EQ(Form->StateImageIndex(), picture == 4 ? 5 : 4);
    EXPECT_FALSE(Form->RestartInEdit->isVisible());

    Run("c o b t");
    EXPECT_EQ(Form->TrayImageIndex(), 0);
    // While running, the state picture goes through 0 to 3, one step per heartbeat and from 3 back
    // to 0, and ticks leave the tray picture at 0.
    const int beat = Form->StateImageIndex();
    Run("b");
    EXPECT_EQ(Form->StateImageIndex(), (beat + 1) % 4);
    Run("t t");
    EXPECT_EQ(Form->TrayImageIndex(), 0);

    Run("L +10001 t");
    EXPECT_TRUE(Form->RestartInEdit->isVisible());
    EXPECT_TRUE(Form->LabelRestartIn->isVisible());
    // 15000 of the 60000 ms are used up, which leaves 45 seconds on display.
    Run("+15000 t");
    EXPECT_EQ(Form->RestartInEdit->text(), QStringLiteral("00:00:45"));
    Run("b");
    EXPECT_FALSE(Form->RestartInEdit->isVisible());
}

TEST_F(GuardianFormTest, ClosingAsksUnlessRunningAndDestructionEndsAHungProgram)
{
    Make();
    Form->show();
    Run("c o b");
    Form->close();
    EXPECT_TRUE(W.Questions.isEmpty());
    EXPECT_TRUE(!Form->isVisible() || Form->isMinimized());
    EXPECT_EQ(Form->State(), gsRunning);

    Form->ShowWindow();
    // Once the program hangs, closing asks and warns that the program ends too; No keeps the
    // window open and does not quit.
    Run("L +10001 t");
    W.Answer = mrNo;
    Form->close();
    EXPECT_EQ(W.Questions.value(0),
              QStringLiteral("Do you want to shutdown Ovidane guardian?\r\n\r\nThis will terminate Ovidane application as well."));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(W.Quits, 0);

    W.Answer = mrYes;
    Form->close();
    EXPECT_EQ(W.Quits, 1);
    // Cleared so that only the destructor's calls are compared: closing merely asks to quit, and
    // the hung program is killed when the form is destroyed.
    W.Calls.clear();
    Form.reset();
    EXPECT_EQ(W.Calls, (QStringList{"terminate", "release"}));
    ResetAppConfig();
    WriteConfig({});
    TGuardianLog log(GetAppConfig().GetDataPath() + QStringLiteral("Guardian.Log"));
    const QStringList lines = log.ReadAll().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.at(lines.size() - 3).endsWith(QStringLiteral("\tApplication - Terminating")));
    EXPECT_TRUE(lines.at(lines.size() - 2).endsWith(QStringLiteral("\tApplication - Terminated")));
    EXPECT_TRUE(lines.at(lines.size() - 1).endsWith(QStringLiteral("\tGuardian - Shutdown")));

    W = {};
    W.Answer = mrYes;
    // A program that was launched but has sent nothing yet is not treated as hung: the question
    // has no second paragraph, and destruction lets the program go without killing it.
    Make();
    Form->show();
    Form->close();
    EXPECT_EQ(W.Questions, QStringList{"Do you want to shutdown Ovidane guardian?"});
    W.Calls.clear();
    Form.reset();
    EXPECT_EQ(W.Calls, QStringList{"release"});
}

TEST_F(GuardianFormTest, AnotherGuardianStartingShowsTheWindowUnlessRunning)
{
    Make();
    Run("c o b");
    Form->OtherGuardianStarting();
    EXPECT_FALSE(Form->isVisible());
    Run("L +10001 t");
    Form->OtherGuardianStarting();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("OvidaneII Guardian"));
    EXPECT_EQ(Form->State(), gsNotResponding);
}

TEST_F(GuardianFormTest, TranslatedThroughItsDictionary)
{
    using test::Row;
    auto dictionary = test::OpenDictionary({Row("Close", "Fermer"), Row("Restart In:", "Relance dans :"),
                                            Row("Running", "En marche"), Row("Ovidane - Running", "Ovidane - En marche"),
                                            Row("%d min", "%d mn")},
                                           test::kFrench);
    SetGuardianDictionary(dictionary.get());
    Make(dictionary.get());
    Run("c o b");
    EXPECT_EQ(Form->CloseButton->text(), QStringLiteral("Fermer"));
    EXPECT_EQ(Form->LabelRestartIn->text(), QStringLiteral("Relance dans :"));
    EXPECT_EQ(Form->StateLabel->text(), QStringLiteral("En marche"));
    EXPECT_EQ(Form->TrayNotifyIcon->Hint(), QStringLiteral("Ovidane - En marche"));
    EXPECT_EQ(Form->TimeoutLabel->text(), QStringLiteral("1 mn"));
    EXPECT_TRUE(LoggedTexts().contains(QStringLiteral("Ovidane - En marche")));
    // TearDown runs only after the local dictionary is gone, so the form and the shared pointer
    // have to let go of it here, in this function.
    Form.reset();
    SetGuardianDictionary(nullptr);
}

}  // namespace
}  // namespace ovd
