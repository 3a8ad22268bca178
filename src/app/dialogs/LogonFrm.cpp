/*
 * Asks for a user id and password, either to log on or to authorise a shutdown. The two factories
 * create the dialog for its mode and preset the id. OK checks the entry against the user list,
 * insists on a new password where it equals the id, and then hands a copy of the user to the main
 * window. A successful check is remembered until either text changes.
 */
#include "app/dialogs/LogonFrm.h"

#include "app/users/UserList.h"
#include "app/dialogs/ChangePasswordFrm.h"
#include "app/dialogs/DialogMessages.h"
#include "app/dialogs/DialogParts.h"
#include "app/main/MainFrm.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ovd {
namespace {

const QString kDefaultUserText = QStringLiteral("<Default User>");

// The default user's id in either language names nobody who can log on.
bool IsDefaultUserText(const QString& id)
{
    // Compares with both the English text and its translation, so the entry is recognised
    // whichever of them was typed.
    return SameUserText(id, kDefaultUserText) || SameUserText(id, TranslateText(kDefaultUserText));
}

}  // namespace

// Start-up mode has no parent window; showEvent disables the main window for that time. The user
// list obtained here is released in the destructor.
TLogonForm::TLogonForm(TMainForm& mainForm, TMode mode)
    : TMultilingualForm(mode == lmStartup ? nullptr : &mainForm), FMainForm(mainForm), FList(GetUserList()), FMode(mode)
{
    setObjectName(QStringLiteral("LogonForm"));
    setWindowTitle(QStringLiteral("Please Logon..."));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* idLabel = new QLabel(QStringLiteral("User Id:"), this);
    idLabel->setObjectName(QStringLiteral("UserIdLabel"));
    UserIDEdit = new QLineEdit(this);
    UserIDEdit->setObjectName(QStringLiteral("UserIDEdit"));
    UserIDEdit->setMinimumWidth(160);
    auto* passwordLabel = new QLabel(QStringLiteral("Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("PasswordLabel"));
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    grid->addWidget(idLabel, 0, 0);
    grid->addWidget(UserIDEdit, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    outer->addLayout(grid);
    const TDialogButtons buttons = AddDialogButtons(this, outer, false);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    // Not resizable, yet as large as its texts in the user's language need.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // An accepted check holds only for the texts it was made with, so any edit forces OK to check
    // again.
    connect(UserIDEdit, &QLineEdit::textChanged, this, [this] { FAccepted = false; });
    connect(PasswordEdit, &QLineEdit::textChanged, this, [this] { FAccepted = false; });
    connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded("log-on", [this] { OKClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TLogonForm::~TLogonForm()
{
    FList.Release();
}

std::unique_ptr<TLogonForm> TLogonForm::CreateForStartup(TMainForm& mainForm)
{
    auto form = CreateForm<TLogonForm>(mainForm, lmStartup);
    form->FPresetId = GetAppConfig().GetLastUser();
    return form;
}

std::unique_ptr<TLogonForm> TLogonForm::CreateForShutdown(TMainForm& mainForm)
{
    auto form = CreateForm<TLogonForm>(mainForm, lmShutdown);
    form->FPresetId = mainForm.CurrentUser().UserId();
    // Set after creation to replace the log-on title from the constructor.
    form->setWindowTitle(TranslateText(QStringLiteral("Password for Shutdown...")));
    return form;
}

bool TLogonForm::UserListFailed() const
{
    return FList.LoadFailed();
}

void TLogonForm::SetHelpContexts()
{
    SetHelpContext(this, 9915);
}

void TLogonForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Paired with done, which enables the main window again.
    if (FMode == lmStartup)
        FMainForm.setEnabled(false);
    if (!FPresetId.isEmpty()) {
        UserIDEdit->setText(FPresetId);
        PasswordEdit->setFocus();
    }
}

// Accept and reject both end here, so the main window is enabled again however the start-up dialog
// is closed.
void TLogonForm::done(int result)
{
    if (FMode == lmStartup)
        FMainForm.setEnabled(true);
    TMultilingualForm::done(result);
}

bool TLogonForm::event(QEvent* e)
{
    if (IsCloseModalDialogs(e)) {
        reject();
        return true;
    }
    // While it is up at start-up nothing else may have the focus; its own boxes may.
    if (e->type() == QEvent::WindowDeactivate && FMode == lmStartup && isVisible())
        QTimer::singleShot(0, this, [this] {
            // The zero timer delays this until the event loop runs again, when the new active
            // window is settled. An active modal widget, such as a warning box, keeps the focus.
            if (isVisible() && !QApplication::activeModalWidget() && !isActiveWindow())
                activateWindow();
        });
    return TMultilingualForm::event(e);
}

void TLogonForm::mouseDoubleClickEvent(QMouseEvent*)
{
    reject();
}

void TLogonForm::Warn(const QString& text)
{
    DialogWarning(text, this);
}

void TLogonForm::OKClick()
{
    // The check is skipped when the same entry was already accepted, which happens after a
    // password change that was not completed.
    if (!FAccepted && !CheckUser())
        return;
    if (FMode == lmShutdown) {
        // Another user who may shut down takes over for the shutdown.
        if (FUser->UserId() != FMainForm.CurrentUser().UserId()) {
            // The main window receives a clone, as the found user belongs to the list that this
            // dialog releases. If the current user confirms, nothing is switched or logged.
            FMainForm.SetCurrentUser(FUser->Clone());
            GetDBQueuer().LogUserLogon(FUser->UserId());
        }
        accept();
        return;
    }
    if (FUser->PasswordIsUserId()) {
        Warn(TranslateText(
            QStringLiteral("The password is still the same as the User Id. Please change the Password.")));
        // The result of exec is not used; asking FUser again tells whether the password really
        // changed.
        auto change = CreateForm<TChangePasswordForm>(FUser->UserId(), this);
        change->exec();
        // Still equal: the dialog stays open, accepted, and OK offers the change again.
        if (FUser->PasswordIsUserId())
            return;
    }
    CompleteLogon();
}

// Sets FUser and FAccepted together on success. On failure it warns, clears the password, puts the
// preset id back and focuses the field to be filled in next.
bool TLogonForm::CheckUser()
{
    QString id = UserIDEdit->text();
    if (IsDefaultUserText(id))
        id.clear();
    TUser* user = FList.FindUser(id);
    // An unknown id and a wrong password give the same message. The shutdown right is tested last,
    // so its message appears only after a correct password.
    if (!user || !user->CheckPassword(PasswordEdit->text()))
        Warn(TranslateText(QStringLiteral("Invalid User Id or Password.")));
    else if (FMode == lmShutdown && !user->HasRight(ar_ApplicationShutDown))
        Warn(TranslateFormat(QStringLiteral("User '%s' does not have access rights for application shutdown."),
                             {user->UserId()}));
    else {
        FUser = user;
        FAccepted = true;
        return true;
    }
    FUser = nullptr;
    PasswordEdit->clear();
    UserIDEdit->setText(FPresetId);
    if (FPresetId.isEmpty())
        UserIDEdit->setFocus();
    else
        PasswordEdit->setFocus();
    return false;
}

void TLogonForm::CompleteLogon()
{
    // CreateForStartup reads this id back as the preset for a later log-on.
    GetAppConfig().SetLastUser(FUser->UserId());
    FMainForm.SetCurrentUser(FUser->Clone());
    GetDBQueuer().LogUserLogon(FUser->UserId());
    accept();
}

}  // namespace ovd
