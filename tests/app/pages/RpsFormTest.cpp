// The device page base: observation, the edit flow against a poll, state colours and hints, the
// command flow, CanEdit, scrolling and the popup menu, over a Mini test model without comms.

#include "PageFixture.h"

#include "devices/framework/DeviceEventLog.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QMenu>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Drives one page with key strokes, focus changes and window activation, and checks both the
// control and the object behind it. Typed text stays in the control until Enter, a focus change or
// a deactivation stores it as the object's pending value. A poll goes the other way, from the
// object through the RPS's notification to a repaint, so a state set directly on an object needs
// NotifyValuesChanged before the page shows it. Message boxes block the call that opens them, so
// their answers are arranged beforehand. Voltages are held in hundredths: 5330 shows as 53.30.
const QColor kBlue(0, 0, 0xFF);

using RpsForm = PageFixture;

TEST_F(RpsForm, ThePageObservesItsRpsAndNeverTouchesADestroyedOne)
{
    EXPECT_EQ(Page->BoostEdit->text(), "55.20");
    const int repaints = Page->Repaints;
    Poll(*E().Output, 5330);
    EXPECT_EQ(Page->Repaints, repaints + 1);
    EXPECT_EQ(Page->OutputText->text(), "53.30");

    const int observers = Rps->ObserverCount();
    TMessage destroyed{.Msg = WM_RPS_DESTROYED};
    // The message makes the page let go of its RPS, so its destructor must not call back into it.
    // Here the RPS really still exists, which lets the test count its observers afterwards.
    Page->RpsMessage(destroyed);
    EXPECT_TRUE(Page->RpsGone());
    delete Page;
    // Had it unregistered, the count would have dropped.
    EXPECT_EQ(Rps->ObserverCount(), observers);
    // The page left its registration behind on purpose, so it is taken out here before a later
    // notification could reach the deleted page.
    Rps->RemoveObserver(Page);
}

TEST_F(RpsForm, APollWhileTypingLeavesTheEditAloneAndEnterMakesTheValuePending)
{
    Type(Page->BoostEdit, "55.4");
    ASSERT_TRUE(Page->Editing());
    EXPECT_EQ(Page->EditObject(), E().Boost);

    // The poll repaints every other control, not the one being typed in.
    Poll(*E().Float, 5320);
    EXPECT_EQ(Page->BoostEdit->text(), "55.4");
    EXPECT_EQ(Page->FloatEdit->text(), "53.20");

    // Enter ends the typing and stores the text: 55.4 becomes 5540, shown again with two decimals
    // as 55.40, while the hint keeps the polled 55.20.
    QTest::keyClick(Page->BoostEdit, Qt::Key_Return);
    EXPECT_FALSE(Page->Editing());
    EXPECT_EQ(Page->EditControl(), Page->BoostEdit) << "the control stays the edit control";
    EXPECT_EQ(E().Boost->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(Page->BoostEdit->text(), "55.40");
    EXPECT_EQ(FontColor(Page->BoostEdit), kGreen);
    EXPECT_EQ(Page->BoostEdit->toolTip(), "Pending change, old value: 55.20");
    EXPECT_TRUE(Page->isVisible()) << "Enter does not close the embedded page";
}

TEST_F(RpsForm, EscRestoresLeavingStoresAndDeactivationStores)
{
    Type(Page->BoostEdit, "56");
    // Esc drops the typed text before it reaches the object, so no change is left pending.
    QTest::keyClick(Page->BoostEdit, Qt::Key_Escape);
    EXPECT_EQ(E().Boost->GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(Page->BoostEdit->text(), "55.20");
    EXPECT_TRUE(Page->isVisible()) << "Esc does not close the embedded page";

    Type(Page->BoostEdit, "56");
    // Moving the focus ends the edit just as Enter does, but the edit control now becomes the one
    // that was entered.
    Page->FloatEdit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(E().Boost->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(Page->EditControl(), Page->FloatEdit);

    Type(Page->FloatEdit, "54");
    // Deactivation stores the text without moving the focus within the page, so FloatEdit remains
    // the edit control although nothing is being edited any more.
    Page->FormDeactivate();
    EXPECT_EQ(E().Float->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(Page->EditControl(), Page->FloatEdit);
    EXPECT_FALSE(Page->Editing());
}

// The page shown in the main window: the window losing the focus to another stores what was typed,
// so a refresh while the user is away cannot drop it.
TEST_F(RpsForm, AnEditIsStoredWhenTheMainWindowShowingThePageLosesTheFocus)
{
    Type(Page->FloatEdit, "54");
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation arrives through the event loop, so the test has to wait for it before looking at
    // what the page stored.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(Page->Editing());
    EXPECT_EQ(E().Float->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(E().Float->GetNewIntegerValue(), 5400);
    EXPECT_EQ(Page->EditControl(), Page->FloatEdit);
    // The poll brings 53.20 after 54.00 was stored. The control goes on showing the new value, not
    // the polled one.
    Poll(*E().Float, 5320);
    EXPECT_EQ(Page->FloatEdit->text(), "54.00");
}

// The windows around a page are dialogs underneath, as the browser window is: Enter typed into a
// page stops at the page, so that it never presses a button that once had the focus, which Qt keeps
// the default of a dialog it is no window of.
TEST_F(RpsForm, EnterInAnEditNeverPressesAButtonThatOnceHadTheFocus)
{
    QDialog host;
    Panel->setParent(&host);
    // The guard is declared after host and so runs before host is destroyed. Otherwise the dialog
    // would delete Panel as its child, although the fixture still uses it.
    const auto unhost = qScopeGuard([this] { Panel->setParent(nullptr); });
    host.resize(Panel->size());
    host.show();
    Panel->show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    auto* button = new QPushButton(QStringLiteral("Elsewhere"), Page);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // Taking the focus once makes the button the dialog's default, the one QDialog presses for an
    // Enter that no child has consumed.
    button->setFocus(Qt::TabFocusReason);

    Type(Page->BoostEdit, "55.4");
    QTest::keyClick(Page->BoostEdit, Qt::Key_Return);
    EXPECT_EQ(E().Boost->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(host.isVisible());
    // Enter on the button itself still presses it.
    button->setFocus(Qt::TabFocusReason);
    // This proves that the click counter is connected and the button works, without which the zero
    // above would mean little.
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST_F(RpsForm, ARefusedTextIsShownAsAWarningAndTheObjectKeepsItsValue)
{
    TModalSafety safety;
    Type(Page->FloatEdit, "70");
    QString text;
    // The answer has to be arranged before the key stroke, because the warning opens inside
    // keyClick and blocks it until it is closed.
    AnswerModal([&](QWidget* box) { text = AnswerBox(box, "OK"); });
    QTest::keyClick(Page->FloatEdit, Qt::Key_Return);
    EXPECT_TRUE(text.contains("is not within this range")) << text.toStdString();
    // The refused 70 never becomes a pending value, so the repaint brings back the polled 53.10.
    EXPECT_EQ(E().Float->GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(Page->FloatEdit->text(), "53.10");
}

TEST_F(RpsForm, AComboChoiceIsStoredAtOnceAndAValueOutsideTheListShowsAsItsNumber)
{
    TOurComboBox* combo = Page->AccessCombo;
    ASSERT_EQ(combo->count(), 3);
    // The list position is not the value: 20 is shown by index 1 and 80 by index 2.
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    EXPECT_TRUE(Page->DroppedDown());
    // A poll while the list is open leaves it alone.
    Poll(*E().Access, 0);
    // The poll brought another value, but moving the selection now would change the choice under
    // the user's hand.
    EXPECT_EQ(combo->currentIndex(), 1);

    // The keys go to the open list, not to the combo box itself. Down moves from index 1 to 2 and
    // Enter takes that item, which stores 80 without waiting for the focus to leave.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(E().Access->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(E().Access->GetNewIntegerValue(), 80);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(FontColor(combo), kGreen);
    EXPECT_EQ(Page->EditControl(), combo);

    // A value the enumeration does not list is still the device's: an item of its own.
    E().Access->CancelChange();
    // The pending 80 was cancelled first, so the polled 7 is shown as the value itself. Having no
    // entry, it is added as a fourth item with its number as the text.
    Poll(*E().Access, 7);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), "7");

    // The unknown item replaces the enumeration until a value is shown again.
    Page->ShowUnknownInComboBox(combo);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), "?");
    // Showing a listed value fills the list anew, which removes both the question mark and the
    // earlier extra 7 and brings the count back to 3.
    Poll(*E().Access, 20);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST_F(RpsForm, ASettingNeverReadShowsUnknownInItsComboBox)
{
    TOurComboBox* combo = Page->AccessCombo;
    // A null value of length 0 takes the object back to the state before its first poll.
    E().Access->SetRawValue(nullptr, 0);
    ASSERT_FALSE(E().Access->GetValueIsSet());
    // Clearing the value directly tells no observer, so the page is notified by hand.
    Rps->NotifyValuesChanged();
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), "?");
    Poll(*E().Access, 80);
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(RpsForm, PickersShowDaysSince1970AndSecondsOfTheDayAndEnterOnlyRefocuses)
{
    // Both objects hold 3: three days after 1 January 1970 is 4 January, and three seconds after
    // midnight is 0:00:03.
    EXPECT_EQ(Page->DatePicker->date(), QDate(1970, 1, 4));
    EXPECT_EQ(Page->TimePicker->time(), QTime(0, 0, 3));
    // The picker shows its state by coloured bars, which stay hidden as long as there is no change
    // to mark.
    EXPECT_FALSE(Page->DatePicker->Bar(TOurDateTimePicker::bTop)->isVisible());

    TOurDateTimePicker* picker = Page->DatePicker;
    picker->setFocus(Qt::MouseFocusReason);
    // The selected section decides what the Up key steps, here the day and below the minute.
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Up);
    ASSERT_TRUE(Page->Editing());
    QTest::keyClick(picker, Qt::Key_Return);
    // The focus went to the page and back: the picker's exit stored the date.
    EXPECT_TRUE(picker->hasFocus());
    EXPECT_EQ(Page->EditControl(), picker);
    EXPECT_EQ(E().Date->GetState(), TEditableItemState::pcsPending);
    // One day up from 4 January is 5 January, which is day 4.
    EXPECT_EQ(E().Date->GetNewIntegerValue(), 4);
    EXPECT_TRUE(picker->Bar(TOurDateTimePicker::bTop)->isVisible());
    EXPECT_EQ(picker->OurColor(), kGreen);

    // Leaving the time picker stores its time in seconds of the day.
    TOurDateTimePicker* time = Page->TimePicker;
    time->setFocus(Qt::MouseFocusReason);
    time->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClick(time, Qt::Key_Up);
    Page->BoostEdit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(E().Time->GetState(), TEditableItemState::pcsPending);
    // One minute up from 0:00:03 is 0:01:03, and 60 + 3 = 63 seconds.
    EXPECT_EQ(E().Time->GetNewIntegerValue(), 63);
}

TEST_F(RpsForm, ColourAndHintFollowTheStateAndAFailingRuleIsRedWhateverTheState)
{
    TEditableMibObject& boost = *E().Boost;
    QLineEdit* edit = Page->BoostEdit;
    const auto show = [&] { Rps->NotifyValuesChanged(); };

    EXPECT_EQ(FontColor(edit), kBlack);
    EXPECT_TRUE(edit->toolTip().isEmpty());

    // The change is made on the object without the page, so the control does not count as being
    // typed in and the next notification may repaint it.
    boost.BeginEdit();
    boost.SetNewIntegerValue(5600);
    boost.ChangeFailed(QStringLiteral("Device refused"));
    show();
    EXPECT_EQ(FontColor(edit), kRed);
    EXPECT_EQ(edit->toolTip(), "Download Failed: Device refused");

    // Retry followed by CancelChange clears the failure, so the next change starts again from the
    // polled 55.20.
    boost.Retry();
    boost.CancelChange();
    boost.BeginEdit();
    boost.SetNewIntegerValue(5600);
    // The poll moves the value from 55.20 to 55.30 while 56.00 is pending. The device changed
    // under the user's edit, and that makes the conflict.
    Poll(boost, 5530);
    ASSERT_EQ(boost.GetState(), TEditableItemState::pcsConflicting);
    EXPECT_EQ(FontColor(edit), kBlue);
    EXPECT_EQ(edit->toolTip(), "Conflict, polled value has changed from '55.20' to '55.30'");

    // Cancelling gives up the 56.00 and keeps the newly polled 55.30 as the value.
    boost.CancelChange();
    show();
    EXPECT_EQ(FontColor(edit), kBlack);
    EXPECT_TRUE(edit->toolTip().isEmpty());

    // The value is now 55.30 and breaks the limit of 55.00, so the text turns red although the
    // object itself has no change, failure or conflict.
    TLimitRule rule(boost, 5500);
    boost.AddRule(&rule);
    show();
    EXPECT_EQ(FontColor(edit), kRed);
    // The object holds a pointer to this local rule and outlives it, so the rule must be dropped
    // before the test returns.
    boost.DropRules();
}

TEST_F(RpsForm, CanEditNeedsOnlineNoMapEditTheConfigRightAndNoDownload)
{
    EXPECT_TRUE(Page->CanEdit());
    EXPECT_TRUE(Page->BoostEdit->isEnabled());

    Browser.Editing = true;
    // Setting the same browser again makes the page take up the changed edit mode and repaint,
    // which is what disables the control.
    Page->SetBrowser(&Browser);
    EXPECT_FALSE(Page->CanEdit());
    EXPECT_FALSE(Page->BoostEdit->isEnabled()) << "the edit mode repaints";
    Browser.Editing = false;
    Page->SetBrowser(&Browser);

    // CanEdit reads the right afresh at each call, so no repaint is needed before asking.
    Main->User.SetRight(ar_ConfigChanges, false);
    EXPECT_FALSE(Page->CanEdit());
    Main->User.SetRight(ar_ConfigChanges, true);

    Rps->Registered = false;
    EXPECT_FALSE(Page->CanEdit());
}

TEST_F(RpsForm, TheCommandFlowChecksTheRightAsksAndChecksTheRpsIsStillOnline)
{
    TModalSafety safety;
    QString text;

    AnswerModal([&](QWidget* box) { text = AnswerBox(box, "Yes"); });
    // The caption serves for both texts: the question appends a question mark to it, and the
    // refusals put it in lower case after "Cannot".
    EXPECT_TRUE(Page->ConfirmControlAction("Start Equalise"));
    EXPECT_EQ(text, "Start Equalise?");

    AnswerModal([&](QWidget* box) { text = AnswerBox(box, "No"); });
    EXPECT_FALSE(Page->ConfirmControlAction("Start Equalise"));

    // The device goes while the question is open.
    QString error;
    AnswerModal([&](QWidget* box) {
        Rps->Registered = false;
        AnswerBox(box, "Yes");
        // The second answer is arranged only after the first box has been answered, because the
        // error box opens once the question has closed.
        AnswerModal([&](QWidget* second) { error = AnswerBox(second, "OK"); });
    });
    EXPECT_FALSE(Page->ConfirmControlAction("Start Equalise"));
    EXPECT_EQ(error, "Cannot start equalise because the RPS is no longer connected!");

    // The user loses the right while the question is open (another user took his place): Yes
    // is refused with the rights message naming the user logged on now.
    QStringList texts;
    AnswerYesAsUserWithout(*Main, ar_ControlProcesses, texts);
    // Registered is still false from the step before, yet the refusal speaks of the right: after
    // the Yes the right is checked before the connection.
    EXPECT_FALSE(Page->ConfirmControlAction("Start Equalise"));
    EXPECT_EQ(texts, (QStringList{"Start Equalise?",
                                  "Cannot start equalise because user 'Viewer' does not have control process access "
                                  "rights."}));
    // The helper left "Viewer" logged on, and the messages below name the current user.
    Main->User.SetUserId(QStringLiteral("Operator"));

    // Without the right only the rights message shows.
    Main->User.SetRight(ar_ControlProcesses, false);
    AnswerModal([&](QWidget* box) { text = AnswerBox(box, "OK"); });
    EXPECT_FALSE(Page->ConfirmControlAction("Start Equalise"));
    EXPECT_EQ(text, "Cannot start equalise because user 'Operator' does not have control process access rights.");

    AnswerModal([&](QWidget* box) { text = AnswerBox(box, "OK"); });
    // Log management is a right of its own and involves no question: with the right the call
    // returns true without opening a box, so no answer is arranged for the second call.
    EXPECT_FALSE(Page->CheckLogManagementRight("Upload Logs"));
    EXPECT_EQ(text, "Cannot upload logs because user 'Operator' does not have log management access rights.");
    Main->User.SetRight(ar_LogManagement, true);
    EXPECT_TRUE(Page->CheckLogManagementRight("Upload Logs"));
}

// One page size set against one window size, with the scroll bars expected to show for it.
struct TScrollCase {
    QSize Natural;
    QSize Client;
    bool Horizontal;
    bool Vertical;
};

TEST_F(RpsForm, ScrollBarsShowForTheDirectionsThatDoNotFitInStepsOfEightRoundedUp)
{
    // The bar sizes depend on the widget style, so they are asked for instead of written down as
    // numbers.
    const int bar = Page->VScrollBar->sizeHint().width();
    const int barHeight = Page->HScrollBar->sizeHint().height();
    for (const TScrollCase& c : {TScrollCase{{400, 300}, {500, 400}, false, false},
                                 TScrollCase{{601, 300}, {500, 400}, true, false},
                                 TScrollCase{{400, 900}, {500, 400}, false, true},
                                 TScrollCase{{900, 900}, {500, 400}, true, true}}) {
        Page->NaturalSize = c.Natural;
        Page->ScrollPanel->resize(c.Natural);
        Panel->resize(c.Client);
        Page->UpdateScrollBars();
        SCOPED_TRACE(testing::Message() << c.Natural.width() << "x" << c.Natural.height());
        EXPECT_EQ(Page->HScrollBar->isVisible(), c.Horizontal);
        EXPECT_EQ(Page->VScrollBar->isVisible(), c.Vertical);
        // The mask covers the corner where the two bars meet, which exists only when both of them
        // show.
        EXPECT_EQ(Page->ScrollMaskPanel->isVisible(), c.Horizontal && c.Vertical);
        // A bar takes its thickness from the other direction. With a vertical bar of 16 pixels, a
        // 500 wide window leaves 484 for the page.
        const int visibleWidth = c.Client.width() - (c.Vertical ? bar : 0);
        const int visibleHeight = c.Client.height() - (c.Horizontal ? barHeight : 0);
        // Adding 7 before dividing by 8 rounds up, so the last few pixels can be reached too. A
        // page smaller than the window gives a negative number, which becomes 0.
        EXPECT_EQ(Page->HScrollBar->maximum(), std::max(0, (c.Natural.width() - visibleWidth + 7) / 8));
        EXPECT_EQ(Page->VScrollBar->maximum(), std::max(0, (c.Natural.height() - visibleHeight + 7) / 8));
        EXPECT_GE(Page->HScrollBar->pageStep(), 1);
        if (c.Horizontal && c.Vertical) {
            EXPECT_EQ(Page->ScrollMaskPanel->pos(), QPoint(Page->VScrollBar->x(), Page->HScrollBar->y()));
        }
    }
    // 601 - 500 = 101 pixels: 13 steps.
    Page->ScrollPanel->resize(601, 300);
    // NaturalSize still holds 900 x 900 from the last case, so the 13 steps below show that the
    // range follows the scroll panel's actual size.
    Panel->resize(500, 400);
    Page->UpdateScrollBars();
    // (101 + 7) / 8 = 13, where plain division would give 12 steps and leave the last 5 pixels out
    // of reach.
    EXPECT_EQ(Page->HScrollBar->maximum(), 13);
    EXPECT_EQ(Page->HScrollBar->pageStep(), 2);
    Page->HScrollBar->setValue(3);
    // Three steps of 8 pixels move the panel 24 pixels to the left.
    EXPECT_EQ(Page->ScrollPanel->x(), -24);
}

// Records the comms events the menu queues.
class TRecordingEventLog : public IDeviceEventLog {
public:
    // Creating the log installs it and keeps the one before, which the destructor puts back, so
    // its lifetime must lie inside one test.
    TRecordingEventLog() : FPrevious(SetDeviceEventLog(this)) {}
    ~TRecordingEventLog() override { SetDeviceEventLog(FPrevious); }
    int LogCommsEnabled(int rpsId) override { Log << QStringLiteral("enabled %1").arg(rpsId); return 1; }
    int LogCommsDisabled(int rpsId) override { Log << QStringLiteral("disabled %1").arg(rpsId); return 1; }
    // The other events are not recorded; they are answered with -1 and leave Log unchanged.
    int LogMonitorReset(int, TSystemAlarm*, std::uint8_t, int, TDateTime) override { return -1; }
    int LogConfigChange(int, std::uint8_t, TDateTime, const QString&, const QString&, const QString&, int,
                        TSystemAlarm*, int, bool) override
    {
        return -1;
    }
    // Declared ahead of FPrevious, so the list already exists when the initialiser of FPrevious
    // makes this log the current one.
    QStringList Log;

private:
    IDeviceEventLog* FPrevious;
};

TEST_F(RpsForm, ThePopupMenuFollowsRightAndStateAndRebuildsTheGoToSubmenu)
{
    // Each popup sets the items anew from the rights and the RPS's state, so the checks below hold
    // only until one of these changes.
    Page->systemMenuPopup();
    EXPECT_TRUE(Page->gotoHome->isEnabled());
    EXPECT_FALSE(Page->GotoNext->isEnabled());
    EXPECT_TRUE(Page->Properties->isVisible());
    EXPECT_TRUE(Page->EnableCommsMI->isVisible());
    // Comms are on already, so only the item that switches them off can be used.
    EXPECT_FALSE(Page->EnableCommsMI->isEnabled());
    EXPECT_TRUE(Page->DisableCommsMI->isEnabled());
    EXPECT_TRUE(Page->RefreshDataMenuItem->isEnabled());
    EXPECT_FALSE(Page->OpenWebViewMI->isVisible());

    // Parent first, a separator, then the children in order.
    QStringList items;
    for (QAction* a : Page->gotochildren->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Site", "-", "Alarms"}));
    Page->gotochildren->actions().last()->trigger();
    Page->gotochildren->actions().first()->trigger();
    EXPECT_EQ(Browser.Log, (QStringList{"goto Alarms", "goto Site"}));
    Page->systemMenuPopup();
    EXPECT_EQ(Page->gotochildren->actions().size(), 3) << "rebuilt, not appended";

    // The two causes show differently: a missing right hides the comms items, while a disabled RPS
    // leaves the refresh items in place but greyed.
    Main->User.SetRight(ar_EditComms, false);
    Rps->Enabled = false;
    Page->systemMenuPopup();
    EXPECT_FALSE(Page->EnableCommsMI->isVisible());
    EXPECT_FALSE(Page->RefreshDataMenuItem->isEnabled());
    EXPECT_FALSE(Page->RefreshAlarmsMenuItem->isEnabled());

    // An item made ready for a user with the right does nothing once he has lost it.
    Main->User.SetRight(ar_EditComms, true);
    Rps->Enabled = true;
    Page->systemMenuPopup();
    ASSERT_TRUE(Page->DisableCommsMI->isVisible() && Page->DisableCommsMI->isEnabled());
    Main->User.SetRight(ar_EditComms, false);
    // The item still looks usable from the last popup, so the refusal has to come from the click
    // handler, which checks the right again.
    Page->DisableCommsMI->trigger();
    EXPECT_TRUE(Rps->CommsEnabled);

    // The signal stands for the user opening the submenu, at which point the page turns to the
    // browser.
    emit Page->AlarmBehaviourMenu->aboutToShow();
    EXPECT_EQ(Browser.Log.last(), "behaviour Mini 1");
}

TEST_F(RpsForm, CommsSwitchingLogsTheEventAndMarksTheLayoutInMapEditMode)
{
    TRecordingEventLog events;
    Browser.Editing = true;
    Page->SetBrowser(&Browser);
    Page->DisableCommsMIClick();
    EXPECT_FALSE(Rps->CommsEnabled);
    // Comms are off already, so the second click neither logs an event nor marks the layout again;
    // the two lists below hold one entry each.
    Page->DisableCommsMIClick();
    EXPECT_EQ(events.Log, QStringList{QStringLiteral("disabled %1").arg(Rps->RpsId)});
    EXPECT_EQ(Browser.Log, QStringList{"modified"});

    // The properties dialog through its opener: OK marks the layout, the after-store call reaches the page.
    int stored = 0;
    // The opener replaces the real dialog. It runs the after-store call itself, and its true
    // stands for OK.
    const TPropertiesOpener previous = SetPropertiesOpener([&](QWidget*, TNode& node, std::function<void()> afterStore) {
        EXPECT_EQ(&node, Node);
        afterStore();
        ++stored;
        return true;
    });
    Page->PropertiesClick();
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(Browser.Log, (QStringList{"modified", "modified"}));

    // Outside map editing the RPS list file is saved at once.
    Browser.Editing = false;
    Page->SetBrowser(&Browser);
    const QString listFile = GetAppConfig().GetRpsListFileName();
    // The earlier OK in map edit mode must not have written the file, otherwise its presence below
    // would prove nothing.
    ASSERT_FALSE(QFile::exists(listFile));
    Page->PropertiesClick();
    // The opener refers to locals of this test, so the previous one is put back before they go.
    SetPropertiesOpener(previous);
    EXPECT_TRUE(QFile::exists(listFile));
    Page->EnableCommsMIClick();
    EXPECT_TRUE(Rps->CommsEnabled);
    EXPECT_EQ(events.Log.last(), QStringLiteral("enabled %1").arg(Rps->RpsId));
    // Outside map editing neither the properties nor the comms switch marks the layout, so the
    // count stays at the two entries from before.
    EXPECT_EQ(Browser.Log.size(), 2);
}

TEST_F(RpsForm, TheWebViewOpensTheHostUpToItsFirstBlank)
{
    // Leading blanks are skipped before the cut, otherwise the host would come out empty.
    EXPECT_EQ(WebViewUrl("  10.1.2.3 proxy=5 "), "http://10.1.2.3");
    EXPECT_EQ(WebViewUrl("device.example"), "http://device.example");
    QStringList opened;
    const TUrlOpener previous = SetUrlOpener([&](const QString& url) { opened << url; });
    Rps->WebInterface = true;
    Rps->CommsSettings->LinkType = ltDirect;
    Rps->CommsSettings->IpHost = QStringLiteral(" 10.1.2.3 -p 8080");
    Page->systemMenuPopup();
    EXPECT_TRUE(Page->OpenWebViewMI->isVisible());
    // The web interface flag makes the item visible, while the link type decides whether it can be
    // used.
    EXPECT_FALSE(Page->OpenWebViewMI->isEnabled());
    // Calling the handler directly goes past the greyed item and shows that the handler checks the
    // link type too.
    Page->OpenWebViewMIClick();
    EXPECT_TRUE(opened.isEmpty()) << "not over a serial line";

    Rps->CommsSettings->LinkType = ltEthernet;
    Page->systemMenuPopup();
    EXPECT_TRUE(Page->OpenWebViewMI->isEnabled());
    Page->OpenWebViewMI->trigger();
    SetUrlOpener(previous);
    EXPECT_EQ(opened, QStringList{"http://10.1.2.3"});
}

TEST_F(RpsForm, AlignLabelsPutsTheCaptionLeftAndTheUnitsRightOfTheControl)
{
    QWidget parent;
    // The children are declared after parent and so are destroyed before it. In the other order
    // parent would try to delete objects that live on the stack.
    QLineEdit edit(&parent);
    edit.setGeometry(200, 50, 80, 25);
    QLabel caption(QStringLiteral("Float Voltage"), &parent);
    QLabel units(QStringLiteral("V"), &parent);
    TRPSForm::AlignLabels(&caption, &edit, &units);
    // QRect::right() is x + width - 1, hence the + 1. The caption ends at 192, leaving 8 pixels
    // before the control.
    EXPECT_EQ(caption.geometry().right() + 1, 200 - 8);
    // The caption is centred on the control's middle at 62.5; a caption 17 high would start at 54.
    EXPECT_EQ(caption.y(), static_cast<int>(std::lround(50 + 25 / 2.0 - caption.height() / 2.0)));
    EXPECT_EQ(units.pos(), QPoint(200 + 80 + 6, 51));
    // The units are optional: a null label must be accepted.
    TRPSForm::AlignLabels(&caption, &edit, nullptr);
}

TEST_F(RpsForm, DisplayStateShowsTheStateAppearance)
{
    QLabel label;
    Page->DisplayState(&label, 9);
    EXPECT_EQ(label.text(), "Locked");
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(0xFF, 0, 0));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
}

}  // namespace
}  // namespace ovd::test

namespace ovd::test {
namespace {

// With OVD_RENDER_DIR set, the page is drawn there in each edit state for a person to look at.
TEST_F(RpsForm, Render)
{
    const QString dir = qEnvironmentVariable("OVD_RENDER_DIR");
    // Without a directory there is nowhere to draw to, so an ordinary run skips the test.
    if (dir.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    TEditableMibObject& boost = *E().Boost;
    const auto save = [&](const char* name) {
        EXPECT_TRUE(Panel->grab().save(dir + QStringLiteral("/page-%1.png").arg(QLatin1String(name))));
    };
    save("normal");
    Type(Page->BoostEdit, "55.4");
    save("typing");
    QTest::keyClick(Page->BoostEdit, Qt::Key_Return);
    Page->DatePicker->setFocus();
    Page->DatePicker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(Page->DatePicker, Qt::Key_Up);
    // Leaving the picker stores its date, so the picture shows a pending edit and a pending picker
    // together.
    Page->FloatEdit->setFocus();
    save("pending");
    boost.ChangeFailed(QStringLiteral("Device refused"));
    Rps->NotifyValuesChanged();
    save("failed");
    // Retry takes the change from failed back to pending, and the differing poll that follows then
    // turns it into a conflict.
    boost.Retry();
    Poll(boost, 5530);
    save("conflict");
    Browser.Editing = true;
    Page->SetBrowser(&Browser);
    // The window is made small so that the picture also shows the page with its scroll bars.
    Panel->resize(300, 200);
    save("mapedit-scrolled");
}

}  // namespace
}  // namespace ovd::test
