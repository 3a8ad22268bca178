// The log-on and change-password dialogs over the installation's security file.

#include "DialogsFixture.h"

#include "app/dialogs/ChangePasswordFrm.h"
#include "app/dialogs/CommsOptionsFrm.h"
#include "app/dialogs/LogonFrm.h"
#include "app/dialogs/UserDetailsFrm.h"
#include "app/shell/MainWindowShell.h"
#include "app/instance/AppInstance.h"
#include "platform/Messages.h"

#include <QCoreApplication>

namespace ovd::test {

namespace {

// Drives the log-on, shutdown and change-password dialogs through their own edits and buttons,
// then checks the current user, the dialog results and the saved file. A box or dialog raised by a
// click blocks that click until it is answered, so its answer has to be queued beforehand. The
// main window, the application's user list and the configuration are shared by the steps of a
// test, so each step starts from what the earlier ones left.
class LogonTest : public DialogsTest {
protected:
    // "Operator" (no rights) and "Chief" (may shut down) besides the installation's users.
    void AddUsers()
    {
        TUserList& list = GetUserList();
        for (auto [id, shutdown] : {std::pair{"Operator", false}, std::pair{"Chief", true}}) {
            auto user = std::make_unique<TUser>();
            user->IsDefault = false;
            user->SetUserId(QString::fromLatin1(id));
            // The id in lower case with "1" added, as "operator1" for "Operator": it differs from
            // the id, so these users are not asked to change it at log-on.
            user->SetPassword(QString::fromLatin1(id).toLower() + QStringLiteral("1"));
            user->SetRight(ar_ApplicationShutDown, shutdown);
            list.Add(std::move(user));
        }
        list.Save();
        list.Release();
    }
    // The steps that expect a readable file must come before this call, as nothing here restores
    // the file.
    void BreakUserFile() { WriteFile(GetAppConfig().GetUserListFileName(), "not a security file"); }
    // Logs on; the boxes the log-on shows are answered with OK.
    TSeenBox LogOn(TLogonForm& form, const QString& id, const QString& password, bool boxExpected = true)
    {
        form.UserIDEdit->setText(id);
        form.PasswordEdit->setText(password);
        // An answer is queued only for an expected box: an unused one would keep polling and take
        // a later box of the same test. Without one the returned Count stays 0.
        const auto seen = boxExpected ? AnswerBox() : std::make_shared<TSeenBox>();
        form.OKBtn->click();
        QCoreApplication::processEvents();
        return *seen;
    }
    // The main window opens the start-up form itself and hands out no pointer, so it is searched
    // for among the visible top-level windows. Null means that none is up.
    TLogonForm* StartupForm() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TLogonForm*>(w); form && form->isVisible())
                return form;
        return nullptr;
    }
};

TEST_F(LogonTest, TheDefaultUsersIdInAnyCaseAndAWrongPasswordAreRefusedBelowTheDialogsTop)
{
    auto form = CreateForm<TLogonForm>(*Form);
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Please Logon..."));
    // The default user has no password: without the rule the empty password would let anyone in.
    for (const char* id : {"<Default User>", "<DEFAULT USER>", "<default user>"}) {
        // The form stays open after a refusal, so one form serves every attempt; the id has to be
        // typed again each time because the refusal empties it.
        const TSeenBox seen = LogOn(*form, QString::fromLatin1(id), QString());
        EXPECT_EQ(seen.Text, QStringLiteral("Invalid User Id or Password.")) << id;
        EXPECT_EQ(seen.Pos.y(), form->frameGeometry().top() + kWarningBelowTop) << id;
        EXPECT_FALSE(form->Accepted());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->UserIDEdit->text(), QString());
    }
    const TSeenBox wrong = LogOn(*form, QStringLiteral("Administrator"), QStringLiteral("guess"));
    EXPECT_EQ(wrong.Text, QStringLiteral("Invalid User Id or Password."));
    EXPECT_EQ(form->PasswordEdit->text(), QString());
    EXPECT_TRUE(Form->CurrentUser().IsDefault);
}

TEST_F(LogonTest, APasswordEqualToTheIdMustBeChangedBeforeTheLogOnCompletes)
{
    auto form = CreateForm<TLogonForm>(*Form);
    form->show();
    form->UserIDEdit->setText(QStringLiteral("administrator"));
    form->PasswordEdit->setText(QStringLiteral("ADMINISTRATOR"));
    // Both answers can be queued at once: each polls until the active modal window is of its own
    // class, so the box is answered first and the password dialog after it.
    auto warning = AnswerBox();
    AnswerWindow<TChangePasswordForm>([](TChangePasswordForm* change) { change->CancelBtn->click(); });
    form->OKBtn->click();
    EXPECT_EQ(warning->Text,
              QStringLiteral("The password is still the same as the User Id. Please change the Password."));
    // Cancelled: still open and accepted, nobody logged on.
    EXPECT_TRUE(form->isVisible());
    // Accepted() tells that the id and password were right, not that the dialog has closed; the
    // user is switched only after the password change succeeds.
    EXPECT_TRUE(form->Accepted());
    EXPECT_TRUE(Form->CurrentUser().IsDefault);

    auto changed = std::make_shared<TSeenBox>();
    // The cancelled change left the password equal to the id, so the same warning comes again.
    auto again = AnswerBox();
    AnswerWindow<TChangePasswordForm>([changed](TChangePasswordForm* change) {
        change->OldPasswordEdit->setText(QStringLiteral("administrator"));
        change->NewPasswordEdit->setText(QStringLiteral("Secret7"));
        // Differs from the new password only in case and still matches.
        change->ConfirmEdit->setText(QStringLiteral("SECRET7"));
        // Queued only now that the first warning is gone. Queued outside, it would compete with
        // the other box answer for that warning.
        auto seen = AnswerBox();
        change->OKBtn->click();
        *changed = *seen;
    });
    form->OKBtn->click();
    EXPECT_EQ(again->Count, 1);
    EXPECT_EQ(changed->Text, QStringLiteral("The password has been changed."));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The id was typed in lower case; the current user carries the spelling of the security file.
    EXPECT_EQ(Form->CurrentUser().UserId(), QStringLiteral("Administrator"));
    EXPECT_EQ(GetAppConfig().GetLastUser(), QStringLiteral("Administrator"));
    form.reset();
    // Read from the file, so this shows that the change was saved and not just made in memory.
    EXPECT_TRUE(ReadUserList()->FindUser(QStringLiteral("Administrator"))->CheckPassword(QStringLiteral("secret7")));
}

TEST_F(LogonTest, TheChangePasswordChecksRunInOrderAndEmptyTheEdits)
{
    // Each row passes the checks before the one it should fail, and the first three would also
    // fail a later one. In the third, "ADMINISTRATOR" equals the id apart from case and "x" does
    // not confirm it, yet the message about the id is the one expected.
    struct {
        const char* Old;
        const char* New;
        const char* Confirm;
        const char* Message;
    } cases[] = {
        {"wrong", "", "", "The old password is incorrect."},
        {"Administrator", "", "", "The new password cannot be an empty string."},
        {"Administrator", "ADMINISTRATOR", "x", "The password cannot be the same as the User Id."},
        {"Administrator", "Secret7", "Secret8",
         "The new and confirmed passwords do not match. Please enter the same password twice."},
    };
    auto form = CreateForm<TChangePasswordForm>(QStringLiteral("Administrator"), Form.get());
    form->show();
    EXPECT_EQ(form->UserIdStaticText->text(), QStringLiteral("Administrator"));
    for (const auto& c : cases) {
        form->OldPasswordEdit->setText(QString::fromLatin1(c.Old));
        form->NewPasswordEdit->setText(QString::fromLatin1(c.New));
        form->ConfirmEdit->setText(QString::fromLatin1(c.Confirm));
        const auto seen = AnswerBox();
        form->OKBtn->click();
        EXPECT_EQ(seen->Text, QString::fromLatin1(c.Message));
        for (QLineEdit* edit : {form->OldPasswordEdit, form->NewPasswordEdit, form->ConfirmEdit})
            EXPECT_EQ(edit->text(), QString()) << c.Message;
        EXPECT_TRUE(form->isVisible());
    }
    // None of the refused attempts reached the file: the password is still the id.
    EXPECT_TRUE(ReadUserList()->FindUser(QStringLiteral("Administrator"))->PasswordIsUserId());
}

TEST_F(LogonTest, TheShutdownPasswordNeedsTheShutdownRightAndSwitchesOnlyToAnotherUser)
{
    AddUsers();
    Form->SetCurrentUser(User(QStringLiteral("Administrator")));
    auto form = TLogonForm::CreateForShutdown(*Form);
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Password for Shutdown..."));
    EXPECT_EQ(form->UserIDEdit->text(), QStringLiteral("Administrator"));

    // The password is right, so only the missing right can refuse this user.
    const TSeenBox refused = LogOn(*form, QStringLiteral("operator"), QStringLiteral("operator1"));
    EXPECT_EQ(refused.Text, QStringLiteral("User 'Operator' does not have access rights for application shutdown."));
    EXPECT_EQ(form->UserIDEdit->text(), QStringLiteral("Administrator"));
    EXPECT_TRUE(form->isVisible());

    // The same user: no switch, no password change asked.
    const TUser* before = &Form->CurrentUser();
    const TSeenBox same = LogOn(*form, QStringLiteral("Administrator"), QStringLiteral("administrator"), false);
    EXPECT_EQ(same.Count, 0);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(&Form->CurrentUser(), before);

    form = TLogonForm::CreateForShutdown(*Form);
    form->show();
    // The password was stored as "chief1"; capitals are accepted here too.
    LogOn(*form, QStringLiteral("Chief"), QStringLiteral("CHIEF1"), false);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Form->CurrentUser().UserId(), QStringLiteral("Chief"));
    form.reset();

    // Through the close gates' opener: Cancel stops the shutdown, an unreadable file lets it pass.
    AnswerWindow<TLogonForm>([](TLogonForm* f) { f->CancelBtn->click(); });
    // The call returns only after the queued answer has clicked Cancel.
    EXPECT_EQ(MainWindowOpeners().ShutdownLogOn(Form.get()), ICloseQuery::lrCancelled);
    // Comes last, as the log-ons above need the readable file.
    BreakUserFile();
    EXPECT_EQ(MainWindowOpeners().ShutdownLogOn(Form.get()), ICloseQuery::lrUnreadable);
    EXPECT_EQ(Form->ShutdownLogon(), ICloseQuery::lrUnreadable);
}

TEST_F(LogonTest, AtStartUpTheMainWindowIsDisabledWhileTheLogOnIsUpAndAnUnreadableFileShowsNone)
{
    GetAppConfig().SetLastUser(QStringLiteral("Administrator"));
    GetAppConfig().SetCommsSuspended(true);  // no soft start
    TAppInstanceReporter reporter(QStringLiteral("OvidaneDialogsTest"));
    Form->AttachToShell(reporter);
    // Has to be set before the main window is shown, as showing it brings up the log-on.
    GetAppConfig().ForceLogon = true;
    Form->show();
    TLogonForm* form = StartupForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Mode(), TLogonForm::lmStartup);
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(Form->isEnabled());
    EXPECT_EQ(form->UserIDEdit->text(), QStringLiteral("Administrator"));
    // Another window taking the focus gives it back.
    QApplication::setActiveWindow(form);
    QApplication::setActiveWindow(Form.get());
    // The focus is handed back through queued events, which have to run before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), form);
    // Becomes null when the form is destroyed, where a plain pointer would dangle.
    QPointer<TLogonForm> alive(form);
    form->CancelBtn->click();
    // Delete-on-close only posts the deletion, so it is carried out here before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(Form->isEnabled());

    BreakUserFile();
    // The opener is called directly, as the main window is already shown.
    MainWindowOpeners().StartupLogOn(Form.get());
    EXPECT_EQ(StartupForm(), nullptr);
    EXPECT_TRUE(Form->isEnabled());
    Form->hide();
}

TEST_F(LogonTest, TheInactivityLogOffCancelsEveryDialog)
{
    Form->SetCurrentUser(User(QStringLiteral("Administrator")));
    // The dialogs are owned here and all exist together, but each is shown only when its turn
    // comes.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(CreateForm<TLogonForm>(*Form));
    dialogs.push_back(TLogonForm::CreateForStartup(*Form));
    dialogs.push_back(CreateForm<TChangePasswordForm>(QStringLiteral("Administrator"), Form.get()));
    dialogs.push_back(CreateForm<TUserDetailsForm>(*Form));
    dialogs.push_back(CreateForm<TCommsOptionsForm>(*Form, QStringList()));
    for (auto& dialog : dialogs) {
        dialog->show();
        if (auto* details = qobject_cast<TUserDetailsForm*>(dialog.get()))
            details->NewClick();  // a change that Cancel would ask about
        // Delivered at once, so the result can be checked on the next line. No answer is queued: a
        // question about the unsaved new user would block the test here.
        SendMessage(dialog.get(), WM_CLOSE_MODAL_DIALOGS);
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << dialog->objectName().toStdString();
    }
    // The start-up log-on was among the dialogs, and cancelling it must not leave the main window
    // disabled.
    EXPECT_TRUE(Form->isEnabled());
}

}  // namespace
}  // namespace ovd::test
