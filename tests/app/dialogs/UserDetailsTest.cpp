// The user administration dialog over the installation's security file: "<Default User>", who may
// shut down, and "Administrator", the only administrator.

#include "DialogsFixture.h"

#include "app/dialogs/UserDetailsFrm.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

namespace ovd::test {
namespace {

// Works the user administration dialog through its own widgets and checks the edited list, the
// configuration and the saved file behind it. Changes pass through two stages: ticks and text
// first belong to the displayed user (UserEdited), and a commit moves them to the list
// (ListChanged). A commit is also tried when a test selects another user, adds one or leaves the
// page, and a refused commit holds the dialog where it was. Tests move with Select and wrap a step
// that raises a message box in Answered.
class UserDetailsTest : public DialogsTest {
protected:
    void TearDown() override
    {
        Details.reset();  // before the main window, its owner
        DialogsTest::TearDown();
    }
    void Open()
    {
        Details = CreateForm<TUserDetailsForm>(*Form);
        Details->show();
        // Focus only moves inside an active window; the tests that leave the wait field or read
        // focusWidget() depend on it.
        QApplication::setActiveWindow(Details.get());
    }
    // Changing the current item makes the dialog commit the displayed user, so this can raise a
    // box and leave the selection where it was. A failed ASSERT returns from this helper only; the
    // calling test runs on with the old selection.
    void Select(const QString& id)
    {
        const QList<QListWidgetItem*> found = Details->UserListBox->findItems(id, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << id.toStdString();
        Details->UserListBox->setCurrentItem(found.front());
    }
    QStringList Ids() const
    {
        QStringList ids;
        for (int i = 0; i < Details->UserListBox->count(); ++i)
            ids << Details->UserListBox->item(i)->text();
        return ids;
    }
    QCheckBox* Box(TUserAccessRights right) const { return Details->RightBoxes[right]; }
    // Runs the action; the box it shows is answered with the button and its text returned.
    QString Answered(const std::function<void()>& action, const QString& button = QStringLiteral("OK"))
    {
        // Arranged before the action, because a modal box keeps the action from returning until it
        // is answered.
        const auto seen = AnswerBox(button);
        action();
        // Gives a box opened from a queued event the chance to appear and be answered before its
        // text is read.
        QCoreApplication::processEvents();
        return seen->Text;
    }

    std::unique_ptr<TUserDetailsForm> Details;
};

TEST_F(UserDetailsTest, ShowingDisplaysTheFirstUserAndTheSettingsAndEditsEnableApply)
{
    Details = CreateForm<TUserDetailsForm>(*Form);
    // Set between creating and showing, which Open would not allow: the dialog takes the value
    // when it is shown. 200 lies above the limit of 120 and is displayed as 120.
    GetAppConfig().InactivityMinutes = 200;
    Details->show();
    EXPECT_EQ(Ids(), (QStringList{TUser().UserId(), "Administrator"}));
    ASSERT_TRUE(Details->DisplayedUser()->IsDefault);
    EXPECT_FALSE(Details->DeleteBtn->isEnabled());
    EXPECT_FALSE(Details->UserIdEdit->isEnabled());
    EXPECT_FALSE(Details->ResetPasswordCheckBox->isEnabled());
    EXPECT_TRUE(Box(ar_ApplicationShutDown)->isChecked());
    EXPECT_TRUE(Details->InactivityCheckBox->isChecked());
    EXPECT_EQ(Details->WaitEdit->text(), QStringLiteral("120"));
    EXPECT_FALSE(Details->ApplyBtn->isEnabled());

    Select(QStringLiteral("Administrator"));
    EXPECT_TRUE(Details->DeleteBtn->isEnabled());
    EXPECT_TRUE(Details->ResetPasswordCheckBox->isChecked());  // the password is still the id
    EXPECT_FALSE(Details->UserEdited());
    EXPECT_FALSE(Details->ApplyBtn->isEnabled());
    Box(ar_EditMapLayout)->click();
    EXPECT_TRUE(Details->UserEdited());
    EXPECT_FALSE(Details->ListChanged());
    EXPECT_TRUE(Details->ApplyBtn->isEnabled());

    // The options: off shows 1 minute and disables the wait; a change counts for the list.
    Details.reset();
    GetAppConfig().InactivityMinutes = 0;
    Open();
    EXPECT_FALSE(Details->InactivityCheckBox->isChecked());
    EXPECT_EQ(Details->WaitEdit->text(), QStringLiteral("1"));
    EXPECT_FALSE(Details->WaitEdit->isEnabled());
    Details->WaitUpDown->Step(1);  // only while loading
    Details->InactivityCheckBox->click();
    EXPECT_TRUE(Details->WaitEdit->isEnabled());
    EXPECT_TRUE(Details->ListChanged());
    // The wait was loaded as 1, Step(1) made it 2 and this click makes it 3.
    Details->WaitUpDown->UpBtn->click();
    EXPECT_EQ(Details->WaitEdit->text(), QStringLiteral("3"));

    // Leaving the wait with a text that is no number puts back the value it had on entering.
    Details->PageControl->setCurrentIndex(1);
    // The page is switched first, since a widget on a hidden page cannot take the focus; entering
    // the field is what notes the 3 to return to.
    Details->WaitEdit->setFocus();
    Details->WaitEdit->setText(QStringLiteral("ten"));
    EXPECT_EQ(Answered([&] { Details->ForceLogonCheckBox->setFocus(); }),
              QStringLiteral("'ten' is not a valid integer value."));
    EXPECT_EQ(Details->WaitEdit->text(), QStringLiteral("3"));
}

TEST_F(UserDetailsTest, EditsThatBreakARuleAreRefusedAndTheSelectionStays)
{
    Open();
    Select(QStringLiteral("Administrator"));
    Details->NewClick();
    EXPECT_EQ(Details->DisplayedUser()->UserId(), QStringLiteral("New User 1"));
    struct {
        const char* Id;
        TUserAccessRights Untick;  // ar_LogManagement: nothing unticked
        const char* Message;
        const char* IdAfter;
    } cases[] = {
        {"   ", ar_LogManagement, "User Id cannot be empty. Cannot save changes.", "New User 1"},
        {"ADMINISTRATOR", ar_LogManagement,
         "User Id must be unique. ADMINISTRATOR already exists. Cannot save changes.",
         "New User 1"},
    };
    for (const auto& c : cases) {
        // Three spaces count as empty, and ADMINISTRATOR clashes with Administrator because ids
        // are compared without regard to case. Each refusal puts the old id back, so the second
        // case again starts from New User 1.
        Details->UserIdEdit->setText(QString::fromLatin1(c.Id));
        EXPECT_EQ(Answered([&] { Select(QStringLiteral("Administrator")); }), QString::fromLatin1(c.Message));
        EXPECT_EQ(Details->UserListBox->currentItem()->text(), QStringLiteral("New User 1"));
        EXPECT_EQ(Details->UserIdEdit->text(), QString::fromLatin1(c.IdAfter));
    }
    // Leaving the page needs the edits committed too.
    Details->UserIdEdit->setText(QString());
    EXPECT_EQ(Answered([&] { Details->PageControl->setCurrentIndex(1); }),
              QStringLiteral("User Id cannot be empty. Cannot save changes."));
    EXPECT_EQ(Details->PageControl->currentIndex(), 0);

    Select(QStringLiteral("Administrator"));
    // The click takes the right from the only user who has it, which would leave nobody to
    // administer users.
    Box(ar_EditUserSecurity)->click();
    EXPECT_EQ(Answered([&] { Details->CommitUserEdits(); }),
              QStringLiteral("At least one user must have user administration rights. Cannot save changes."));
    // Neither the box nor the user object keeps the refused change.
    EXPECT_TRUE(Box(ar_EditUserSecurity)->isChecked());
    EXPECT_TRUE(Details->DisplayedUser()->HasRight(ar_EditUserSecurity));
}

TEST_F(UserDetailsTest, RenamingCarriesAPasswordEqualToTheIdNewNumbersAndDeletingKeepsAnAdministrator)
{
    Open();
    Details->NewClick();
    TUser* first = Details->DisplayedUser();
    EXPECT_EQ(first->Password(), QStringLiteral("New User 1"));
    Details->UserIdEdit->setText(QStringLiteral("Alice"));
    ASSERT_TRUE(Details->CommitUserEdits());
    EXPECT_EQ(first->UserId(), QStringLiteral("Alice"));
    EXPECT_EQ(first->Password(), QStringLiteral("Alice"));
    EXPECT_TRUE(Details->ListChanged());

    // A changed password stays when its owner is renamed.
    first->SetPassword(QStringLiteral("own"));
    Details->UserIdEdit->setText(QStringLiteral("Alicia"));
    // SetPassword went past the dialog, so the box is unticked by hand; committed while ticked, it
    // sets the password to the id, as the next step shows.
    Details->ResetPasswordCheckBox->setChecked(false);
    ASSERT_TRUE(Details->CommitUserEdits());
    EXPECT_EQ(first->Password(), QStringLiteral("own"));
    Details->ResetPasswordCheckBox->click();
    ASSERT_TRUE(Details->CommitUserEdits());
    EXPECT_EQ(first->Password(), QStringLiteral("Alicia"));

    for (const char* expected : {"New User 1", "New User 2"}) {
        Details->NewClick();
        EXPECT_EQ(Details->DisplayedUser()->UserId(), QString::fromLatin1(expected));
    }
    Select(QStringLiteral("New User 1"));
    // Not committed here: the next NewClick does that before it looks for a free number; otherwise
    // New User 1 would still be taken.
    Details->UserIdEdit->setText(QStringLiteral("Bob"));
    // The number freed by the rename first, then the one after the two taken.
    for (const char* expected : {"New User 1", "New User 3"}) {
        Details->NewClick();
        EXPECT_EQ(Details->DisplayedUser()->UserId(), QString::fromLatin1(expected));
    }

    Select(QStringLiteral("Administrator"));
    EXPECT_EQ(Answered([&] { Details->DeleteBtn->click(); }),
              QStringLiteral(
                  "Cannot delete user 'Administrator'. This is the only user with user administration rights."));
    EXPECT_TRUE(Ids().contains(QStringLiteral("Administrator")));
    Select(QStringLiteral("Bob"));
    EXPECT_EQ(Answered([&] { Details->DeleteBtn->click(); }, QStringLiteral("Cancel")),
              QStringLiteral("Delete user 'Bob'?"));
    EXPECT_TRUE(Ids().contains(QStringLiteral("Bob")));
    Answered([&] { Details->DeleteBtn->click(); });
    EXPECT_FALSE(Ids().contains(QStringLiteral("Bob")));
    EXPECT_EQ(Details->UserListBox->currentItem()->text(), QStringLiteral("Alicia"));
    EXPECT_EQ(Details->DisplayedUser()->UserId(), QStringLiteral("Alicia"));
}

TEST_F(UserDetailsTest, TheDefaultUserAndTheShutdownPasswordExcludeEachOther)
{
    Open();
    // The default user starts with the shutdown right, so the option is refused at the click: the
    // tick is taken back and nothing counts as changed.
    EXPECT_EQ(Answered([&] { Details->PasswordForShutdownCheckBox->click(); }),
              QStringLiteral("Application shutdown can not require a password because the default user has application "
                             "shutdown rights."));
    EXPECT_FALSE(Details->PasswordForShutdownCheckBox->isChecked());
    EXPECT_FALSE(Details->ListChanged());

    Box(ar_ApplicationShutDown)->click();  // the default user is displayed
    // The rule holds in both directions. With the right committed away the option is accepted;
    // from then on the same right is refused to the default user.
    ASSERT_TRUE(Details->CommitUserEdits());
    Details->PasswordForShutdownCheckBox->click();
    EXPECT_TRUE(Details->PasswordForShutdownCheckBox->isChecked());
    EXPECT_EQ(Answered([&] { Box(ar_ApplicationShutDown)->click(); }),
              QStringLiteral("The default user cannot have application shutdown rights because the options page "
                             "specifies that application shutdown requires a password."));
    EXPECT_FALSE(Box(ar_ApplicationShutDown)->isChecked());
    EXPECT_FALSE(Details->UserEdited());
}

TEST_F(UserDetailsTest, AnInactivityTimeOutOfBoundsSavesNothingAndAGoodSaveRefreshesTheUserAndTheTimer)
{
    Form->SetCurrentUser(User(QStringLiteral("Administrator")));
    Open();
    // Without dropping this right from the default user first, the shutdown password option would
    // be refused.
    Box(ar_ApplicationShutDown)->click();
    ASSERT_TRUE(Details->CommitUserEdits());
    Details->PasswordForShutdownCheckBox->click();
    // The time was 0, which means off; ticking the box makes the wait count.
    Details->InactivityCheckBox->click();
    const QByteArray stored = ReadFile(GetAppConfig().GetUserListFileName());
    for (const char* minutes : {"0", "121", "x"}) {
        Details->WaitEdit->setText(QString::fromLatin1(minutes));
        // click() does not move the focus, so the correction made on leaving the field stays out
        // of play and the text reaches the save as typed.
        Details->ApplyBtn->click();
        EXPECT_EQ(Faults.value(0), QStringLiteral("The inactivity time must be between 1 and 120 minutes.")) << minutes;
        // Emptied so that value(0) in the next round is that round's own message.
        Faults.clear();
        // Nothing changed: the close gates still see no shutdown password.
        EXPECT_FALSE(GetAppConfig().PasswordForShutdown) << minutes;
        EXPECT_EQ(GetAppConfig().InactivityMinutes, 0);
        // The committed change to the default user is held back as well: the file is byte for byte
        // the same.
        EXPECT_EQ(ReadFile(GetAppConfig().GetUserListFileName()), stored);
        EXPECT_TRUE(Details->ApplyBtn->isEnabled());
    }

    Details->WaitEdit->setText(QStringLiteral("5"));
    Select(QStringLiteral("Administrator"));
    Box(ar_EditMapLayout)->click();
    // Apply commits the pending edit of Administrator before it saves.
    Details->ApplyBtn->click();
    EXPECT_TRUE(Faults.isEmpty());
    EXPECT_FALSE(Details->ApplyBtn->isEnabled());
    EXPECT_FALSE(Details->ListChanged());
    EXPECT_TRUE(GetAppConfig().PasswordForShutdown);
    EXPECT_EQ(GetAppConfig().InactivityMinutes, 5);
    EXPECT_TRUE(GetLogOffTimer().IsActive());
    // 5 minutes times 60 seconds.
    EXPECT_EQ(GetLogOffTimer().LimitSeconds(), 300);
    // Administrator was made the current user before the change, yet loses the right as soon as
    // the list is saved.
    EXPECT_FALSE(Form->CurrentUser().HasRight(ar_EditMapLayout));
    Details.reset();
    const auto reread = ReadUserList();
    EXPECT_FALSE(reread->GetDefaultUser()->HasRight(ar_ApplicationShutDown));
    EXPECT_FALSE(reread->FindUser(QStringLiteral("Administrator"))->HasRight(ar_EditMapLayout));
    EXPECT_TRUE(GetAppConfig().PasswordForShutdown);

    // Renamed, the current user is gone: the default user takes over.
    Open();
    Select(QStringLiteral("Administrator"));
    Details->UserIdEdit->setText(QStringLiteral("Boss"));
    Details->OKBtn->click();
    EXPECT_EQ(Details->result(), QDialog::Accepted);
    EXPECT_TRUE(Form->CurrentUser().IsDefault);
}

TEST_F(UserDetailsTest, CancelDiscardsEscapeRestoresAndOtherClosesAsk)
{
    Open();
    Select(QStringLiteral("Administrator"));
    Details->UserIdEdit->setFocus();
    Details->UserIdEdit->setText(QStringLiteral("Renamed"));
    // With the focus in an edited field Escape takes back the edit and moves the focus to the
    // list; it does not close the dialog. Pressed in the list, as further down, it asks to close.
    QTest::keyClick(Details->UserIdEdit, Qt::Key_Escape);
    EXPECT_EQ(Details->UserIdEdit->text(), QStringLiteral("Administrator"));
    EXPECT_FALSE(Details->UserEdited());
    EXPECT_FALSE(Details->ApplyBtn->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Details->UserListBox);
    EXPECT_TRUE(Details->isVisible());

    // A change in the list: closing asks, Cancel keeps it open.
    Details->NewClick();
    EXPECT_EQ(Answered([&] { QTest::keyClick(Details->UserListBox, Qt::Key_Escape); }, QStringLiteral("Cancel")),
              QStringLiteral("Discard changes to administration rights?"));
    EXPECT_TRUE(Details->isVisible());
    Answered([&] { Details->close(); });
    EXPECT_FALSE(Details->isVisible());
    EXPECT_EQ(Details->result(), QDialog::Rejected);

    // Cancel asks nothing, and what it dropped is read again once nobody holds the list.
    Open();
    Details->NewClick();
    Details->CancelBtn->click();
    EXPECT_FALSE(Details->isVisible());
    Details.reset();
    Open();
    // The default user and Administrator; a third entry would be the dropped New User 1 surviving
    // in memory.
    EXPECT_EQ(Ids().size(), 2);
}

}  // namespace
}  // namespace ovd::test
