/*
 * Lets one user replace their password after giving the old one. The constructor obtains the user
 * list, finds the user in it and builds the fields; the OK button runs the checks and, if they
 * pass, sets the password, saves the list and closes the dialog. A failed check leaves the dialog
 * open for another try. The list is held for the dialog's whole life and given back in the
 * destructor.
 */
#include "app/dialogs/ChangePasswordFrm.h"

#include "app/users/UserList.h"
#include "app/dialogs/DialogMessages.h"
#include "app/dialogs/DialogParts.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {

TChangePasswordForm::TChangePasswordForm(const QString& userId, QWidget* parent)
    : TMultilingualForm(parent), FList(GetUserList()), FUser(FList.FindUser(userId))
{
    setObjectName(QStringLiteral("ChangePasswordForm"));
    setWindowTitle(QStringLiteral("Change Password"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto password = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMinimumWidth(160);
        return edit;
    };
    grid->addWidget(label("UserIdLabel", "User Id:"), 0, 0);
    // An id not found in the list leaves FUser null; the dialog still opens with the id as passed,
    // and the null is dealt with when the passwords are checked.
    UserIdStaticText = new QLabel(FUser ? FUser->UserId() : userId, this);
    UserIdStaticText->setObjectName(QStringLiteral("UserIdStaticText"));
    grid->addWidget(UserIdStaticText, 0, 1);
    OldPasswordEdit = password("OldPasswordEdit");
    NewPasswordEdit = password("NewPasswordEdit");
    ConfirmEdit = password("ConfirmEdit");
    const struct {
        const char* Name;
        const char* Caption;
        QLineEdit* Edit;
    } rows[] = {{"OldPasswordLabel", "&Old Password:", OldPasswordEdit},
                {"NewPasswordLabel", "&New Password:", NewPasswordEdit},
                {"ConfirmLabel", "&Confirm:", ConfirmEdit}};
    // Row 0 holds the user id. The counter moves on only with the edit, so a label and its edit
    // share a row.
    int row = 1;
    for (const auto& r : rows) {
        QLabel* l = label(r.Name, r.Caption);
        // The ampersand in the caption gives a shortcut key that puts the focus in this edit.
        l->setBuddy(r.Edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(r.Edit, row++, 1);
    }
    outer->addLayout(grid);
    const TDialogButtons buttons = AddDialogButtons(this, outer, false);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    // Not resizable, yet as large as its texts in the user's language need.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // OK is not tied to accept directly, because OKClick must be able to refuse and keep the
    // dialog open.
    connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded("change password", [this] { OKClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TChangePasswordForm::~TChangePasswordForm()
{
    // Pairs with GetUserList in the constructor. FUser was found through this list and must not be
    // used after this point.
    FList.Release();
}

void TChangePasswordForm::SetHelpContexts()
{
    SetHelpContext(this, 9916);
}

bool TChangePasswordForm::event(QEvent* e)
{
    // A request to close modal dialogs counts as Cancel, so nothing is changed or saved.
    if (IsCloseModalDialogs(e)) {
        reject();
        return true;
    }
    return TMultilingualForm::event(e);
}

// Returns the message of the first rule broken, or an empty string when all hold. The test for a
// null user has to stay first: the later comparison with the user id dereferences FUser.
QString TChangePasswordForm::CheckPasswords() const
{
    const QString newPassword = NewPasswordEdit->text();
    if (!FUser || !FUser->CheckPassword(OldPasswordEdit->text()))
        return TranslateText(QStringLiteral("The old password is incorrect."));
    if (newPassword.isEmpty())
        return TranslateText(QStringLiteral("The new password cannot be an empty string."));
    if (SameUserText(newPassword, FUser->UserId()))
        return TranslateText(QStringLiteral("The password cannot be the same as the User Id."));
    if (!SameUserText(ConfirmEdit->text(), newPassword))
        return TranslateText(
            QStringLiteral("The new and confirmed passwords do not match. Please enter the same password twice."));
    return {};
}

void TChangePasswordForm::OKClick()
{
    if (const QString failure = CheckPasswords(); !failure.isEmpty()) {
        DialogWarning(failure);
        // Any failure clears all three fields, even if just the confirmation was wrong, so the
        // user starts again from the old password.
        for (QLineEdit* edit : {OldPasswordEdit, NewPasswordEdit, ConfirmEdit})
            edit->clear();
        OldPasswordEdit->setFocus();
        return;
    }
    // FUser is not null here, as the checks fail without a user. The list is saved before success
    // is reported, so an exception from saving skips both the message and the accept.
    FUser->SetPassword(NewPasswordEdit->text());
    FList.Save();
    DialogInformation(TranslateText(QStringLiteral("The password has been changed.")));
    accept();
}

}  // namespace ovd
