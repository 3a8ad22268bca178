/*
 * Edits the users, their rights and the security options in two stages. Widget changes set
 * FUserEdited, and CommitUserEdits checks them and copies them into the displayed TUser of the
 * shared list, which sets FListChanged. SaveAll then writes list and options to the file, updates
 * the configuration and replaces the main window's current user. Leaving a user or the Users page
 * commits first, and a refusal keeps the dialog where it was. FLoading is set while code fills the
 * widgets, so that their change signals do not count as edits.
 */
#include "app/dialogs/UserDetailsFrm.h"

#include "app/users/UserList.h"
#include "app/dialogs/DialogMessages.h"
#include "app/dialogs/DialogParts.h"
#include "app/forms/LogOffTimer.h"
#include "app/main/MainFrm.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "db/forms/IntegerEdits.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ovd {
namespace {

constexpr int kMaxUserIdLength = 15;
constexpr int kUserRole = Qt::UserRole;

// Together the two tables must name every right below kUserAccessRightCount. A right missing from
// both would leave its RightBoxes entry null, and ShowUserDetails calls through each entry.
constexpr TUserAccessRights kOperationRights[] = {ar_AcknowledgeAlarms, ar_ApplicationShutDown, ar_ControlProcesses,
                                                  ar_ConfigChanges,     ar_RectifierShutdown,   ar_LogManagement};
constexpr TUserAccessRights kSetupRights[] = {ar_EditComms, ar_EditAlarmNotifications, ar_EditDataLog,
                                              ar_EditMapLayout, ar_EditUserSecurity};

// The item holds the bare address of a TUser owned by the list, so it must be removed before that
// user is deleted, as DeleteClick does. A null item gives a null user.
TUser* UserOf(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<TUser*>(item->data(kUserRole).value<quintptr>()) : nullptr;
}

// The object name of a right's box: its name in the file without the prefix.
QString BoxName(TUserAccessRights right)
{
    // mid(3) drops the first three characters, so a Name of "ar_EditComms" would give
    // "EditCommsCheckBox".
    return QString::fromLatin1(GetUserAccessRightInfo(right).Name).mid(3) + QStringLiteral("CheckBox");
}

}  // namespace

// TUserDetailsForm -------------------------------------------------------------------------------

TUserDetailsForm::TUserDetailsForm(TMainForm& mainForm)
    : TMultilingualForm(&mainForm), FMainForm(mainForm), FList(GetUserList())
{
    setObjectName(QStringLiteral("UserDetailsForm"));
    setWindowTitle(QStringLiteral("User Administration"));
    auto* outer = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl, 1);
    // The page builders come first because BuildOptionsPage creates FWaitWatcher, which is given
    // its CancelButton below.
    BuildUsersPage();
    BuildOptionsPage();

    const TDialogButtons buttons = AddDialogButtons(this, outer, true);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    ApplyBtn = buttons.Apply;
    FWaitWatcher->CancelButton = CancelBtn;

    // Saving may raise: the edge reports it and the dialog stays open.
    connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded("user administration", [this] { OKClick(); }); });
    connect(ApplyBtn, &QPushButton::clicked, this,
            [this] { RunGuarded("user administration", [this] { ApplyClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &TUserDetailsForm::CancelClick);
    // Connected after both tabs exist, because adding the first tab to a QTabWidget already emits
    // currentChanged.
    connect(PageControl, &QTabWidget::currentChanged, this, &TUserDetailsForm::PageChanged);
}

// Release is called however the dialog ended, with or without a save.
TUserDetailsForm::~TUserDetailsForm()
{
    FList.Release();
}

void TUserDetailsForm::BuildUsersPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("UsersTab"));
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("&User Id List:"), page);
    listLabel->setObjectName(QStringLiteral("UserListLabel"));
    UserListBox = new QListWidget(page);
    UserListBox->setObjectName(QStringLiteral("UserListBox"));
    // Sorting moves rows whenever an item is added or renamed, so a row number must not be kept as
    // a user's identity. The code searches by the stored TUser address instead.
    UserListBox->setSortingEnabled(true);
    UserListBox->setMinimumWidth(140);
    listLabel->setBuddy(UserListBox);
    left->addWidget(listLabel);
    left->addWidget(UserListBox, 1);
    auto* listButtons = new QHBoxLayout;
    NewBtn = new QPushButton(QStringLiteral("&New"), page);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    DeleteBtn = new QPushButton(QStringLiteral("&Delete"), page);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    listButtons->addWidget(NewBtn);
    listButtons->addWidget(DeleteBtn);
    left->addLayout(listButtons);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* idRow = new QHBoxLayout;
    auto* idLabel = new QLabel(QStringLiteral("User &Id :"), page);
    idLabel->setObjectName(QStringLiteral("UserIdLabel"));
    UserIdEdit = new QLineEdit(page);
    UserIdEdit->setObjectName(QStringLiteral("UserIdEdit"));
    UserIdEdit->setMaxLength(kMaxUserIdLength);
    idLabel->setBuddy(UserIdEdit);
    ResetPasswordCheckBox = new QCheckBox(QStringLiteral("Reset &Password"), page);
    ResetPasswordCheckBox->setObjectName(QStringLiteral("ResetPasswordCheckBox"));
    // The edit is made wide enough for 15 letters "n", matching the longest id it accepts.
    const QString widest(kMaxUserIdLength, QLatin1Char('n'));
    UserIdEdit->setMinimumWidth(UserIdEdit->fontMetrics().horizontalAdvance(widest));
    idRow->addWidget(idLabel);
    idRow->addWidget(UserIdEdit, 1);
    right->addLayout(idRow);
    right->addWidget(ResetPasswordCheckBox);
    // Builds one titled group and files each box in RightBoxes under its right, so the other
    // methods can loop over rights without knowing the grouping. The parameter is generic because
    // the two tables differ in length, six and five entries.
    auto group = [&](const char* name, const char* caption, const auto& rights) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        auto* boxLayout = new QVBoxLayout(box);
        for (TUserAccessRights r : rights) {
            auto* check = new QCheckBox(QString::fromLatin1(GetUserAccessRightInfo(r).Caption), box);
            check->setObjectName(BoxName(r));
            boxLayout->addWidget(check);
            RightBoxes[r] = check;
        }
        right->addWidget(box);
    };
    group("OperationGroupBox", "Ovidane Operation", kOperationRights);
    group("SetupGroupBox", "Ovidane Setup", kSetupRights);
    right->addStretch(1);
    layout->addLayout(right, 1);
    FUsersPage = PageControl->addTab(page, QStringLiteral("Users"));

    connect(UserListBox, &QListWidget::currentItemChanged, this, &TUserDetailsForm::UserSelected);
    connect(UserIdEdit, &QLineEdit::textChanged, this, &TUserDetailsForm::UserChanged);
    connect(ResetPasswordCheckBox, &QCheckBox::toggled, this, &TUserDetailsForm::UserChanged);
    // The shutdown right is left out because its own handler may refuse the change. That handler
    // calls UserChanged itself once the change stands.
    for (int r = 0; r < kUserAccessRightCount; ++r)
        if (r != ar_ApplicationShutDown)
            connect(RightBoxes[r], &QCheckBox::toggled, this, &TUserDetailsForm::UserChanged);
    connect(RightBoxes[ar_ApplicationShutDown], &QCheckBox::toggled, this, &TUserDetailsForm::ShutdownRightToggled);
    connect(NewBtn, &QPushButton::clicked, this, &TUserDetailsForm::NewClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TUserDetailsForm::DeleteClick);
}

void TUserDetailsForm::BuildOptionsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("OptionsTab"));
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("Security Options"), page);
    box->setObjectName(QStringLiteral("SecurityOptionsGroupBox"));
    auto* grid = new QGridLayout(box);
    ForceLogonCheckBox = new QCheckBox(QStringLiteral("&Log on dialog displayed at startup"), box);
    ForceLogonCheckBox->setObjectName(QStringLiteral("ForceLogonCheckBox"));
    PasswordForShutdownCheckBox = new QCheckBox(QStringLiteral("Application &shutdown requires password"), box);
    PasswordForShutdownCheckBox->setObjectName(QStringLiteral("PasswordForShutdownCheckBox"));
    InactivityCheckBox = new QCheckBox(QStringLiteral("Log &off current user after a period of inactivity"), box);
    InactivityCheckBox->setObjectName(QStringLiteral("InactivityCheckBox"));
    grid->addWidget(ForceLogonCheckBox, 0, 0, 1, 5);
    grid->addWidget(PasswordForShutdownCheckBox, 1, 0, 1, 5);
    grid->addWidget(InactivityCheckBox, 2, 0, 1, 5);
    WaitLabel = new QLabel(QStringLiteral("&Wait"), box);
    WaitLabel->setObjectName(QStringLiteral("WaitLabel"));
    WaitEdit = new QLineEdit(QStringLiteral("1"), box);
    WaitEdit->setObjectName(QStringLiteral("WaitEdit"));
    WaitEdit->setFixedWidth(WaitEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    WaitLabel->setBuddy(WaitEdit);
    WaitUpDown = new TUpDown(WaitEdit, kMinInactivityMinutes, kMaxInactivityMinutes, box);
    WaitUpDown->setObjectName(QStringLiteral("WaitUpDown"));
    MinutesLabel = new QLabel(QStringLiteral("minutes"), box);
    MinutesLabel->setObjectName(QStringLiteral("MinutesLabel"));
    // The empty 20 pixel cell in column 0 indents the wait row beneath its check box, and the
    // stretch on column 4 keeps the row to the left.
    grid->addItem(new QSpacerItem(20, 1), 3, 0);
    grid->addWidget(WaitLabel, 3, 1);
    auto* waitRow = new QHBoxLayout;
    waitRow->setSpacing(0);
    waitRow->addWidget(WaitEdit);
    waitRow->addWidget(WaitUpDown);
    grid->addLayout(waitRow, 3, 2);
    grid->addWidget(MinutesLabel, 3, 3);
    grid->setColumnStretch(4, 1);
    layout->addWidget(box);
    layout->addStretch(1);
    PageControl->addTab(page, QStringLiteral("Options"));

    FWaitWatcher = new TIntegerEditWatcher(this);
    FWaitWatcher->Watch(WaitEdit);
    connect(ForceLogonCheckBox, &QCheckBox::toggled, this, &TUserDetailsForm::OptionChanged);
    connect(PasswordForShutdownCheckBox, &QCheckBox::toggled, this, &TUserDetailsForm::PasswordForShutdownToggled);
    // The enabling runs even while FLoading is set, since it has to follow the box in any case.
    // OptionChanged filters out the loading case itself.
    connect(InactivityCheckBox, &QCheckBox::toggled, this, [this] {
        EnableWaitControls();
        OptionChanged();
    });
    connect(WaitEdit, &QLineEdit::textChanged, this, &TUserDetailsForm::OptionChanged);
}

void TUserDetailsForm::SetHelpContexts()
{
    SetHelpContext(this, 9921);
}

// Fills the dialog on its first showing. FShown stops a later show from adding each user a second
// time and from overwriting pending edits.
void TUserDetailsForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    if (FShown)
        return;
    FShown = true;
    FLoading = true;
    // Keeps currentItemChanged from reaching UserSelected while the list is half filled. The first
    // user is selected explicitly below, after FLoading is cleared, because UserSelected ignores
    // selections made during loading.
    UserListBox->blockSignals(true);
    for (int i = 0; i < FList.Count(); ++i)
        AddListItem(FList.GetUser(i));
    UserListBox->blockSignals(false);
    FDisplayed = nullptr;
    FUserEdited = false;
    FillOptions();
    FLoading = false;
    PageControl->setCurrentIndex(FUsersPage);
    if (UserListBox->count() > 0)
        SelectItem(UserListBox->item(0));
    UserListBox->setFocus();
}

// Copies the configuration into the option widgets; showEvent calls it with FLoading set, so
// nothing is marked as changed.
void TUserDetailsForm::FillOptions()
{
    const TAppConfig& config = GetAppConfig();
    ForceLogonCheckBox->setChecked(config.ForceLogon);
    PasswordForShutdownCheckBox->setChecked(config.PasswordForShutdown);
    const int minutes = config.InactivityMinutes;
    InactivityCheckBox->setChecked(minutes > 0);
    // Zero or less means that the log-off is off: the box is cleared and the edit shows 1. A
    // stored 200 is shown as 120.
    WaitUpDown->SetPosition(minutes > 0 ? std::min(minutes, kMaxInactivityMinutes) : kMinInactivityMinutes);
    // Called directly because setChecked emits no signal when the state stays the same. With 0
    // minutes the box is clear before and after, and the wait controls would otherwise stay
    // enabled.
    EnableWaitControls();
}

void TUserDetailsForm::EnableWaitControls()
{
    const bool on = InactivityCheckBox->isChecked();
    // The list type is spelled out because the four pointers have different classes and no common
    // type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{WaitLabel, WaitEdit, MinutesLabel, WaitUpDown})
        w->setEnabled(on);
}

QListWidgetItem* TUserDetailsForm::AddListItem(TUser& user)
{
    auto* item = new QListWidgetItem(user.UserId());
    item->setData(kUserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&user)));
    UserListBox->addItem(item);
    return item;
}

// Makes an item current and ensures that its user is displayed. Normally setCurrentItem triggers
// UserSelected, which shows the user. Callers settle or drop pending edits beforehand, so that
// UserSelected has nothing to refuse.
void TUserDetailsForm::SelectItem(QListWidgetItem* item)
{
    UserListBox->setCurrentItem(item);
    // Selecting the item already current shows nothing new: show it here.
    if (UserOf(item) != FDisplayed)
        ShowUserDetails(UserOf(item));
}

// Replaces the contents of all the detail widgets with the user's stored state and drops any
// uncommitted edits. Null clears and disables the fields, for an empty list. The default user
// keeps editable rights, but cannot be renamed, deleted or have the password reset.
void TUserDetailsForm::ShowUserDetails(TUser* user)
{
    FLoading = true;
    // The guard clears FLoading on every way out; left set, it would make the change handlers
    // ignore the user's input.
    const auto done = qScopeGuard([this] { FLoading = false; });
    FDisplayed = user;
    UserIdEdit->setText(user ? user->UserId() : QString());
    for (int r = 0; r < kUserAccessRightCount; ++r)
        RightBoxes[r]->setChecked(user && user->HasRight(static_cast<TUserAccessRights>(r)));
    const bool named = user && !user->IsDefault;
    DeleteBtn->setEnabled(named);
    UserIdEdit->setEnabled(named);
    ResetPasswordCheckBox->setEnabled(named);
    // A ticked box therefore shows that the password equals the id at present, and committing with
    // it still ticked resets the password again.
    ResetPasswordCheckBox->setChecked(named && user->PasswordIsUserId());
    FUserEdited = false;
}

// Commits the edits of the user being left before showing the next. At this point the list has
// already moved on while FDisplayed still names the old user.
void TUserDetailsForm::UserSelected(QListWidgetItem* current, QListWidgetItem* previous)
{
    if (FLoading || UserOf(current) == FDisplayed)
        return;
    if (!CommitUserEdits()) {
        // The selection goes back to the refused user with signals blocked, so that the move back
        // does not start another commit.
        UserListBox->blockSignals(true);
        UserListBox->setCurrentItem(previous);
        UserListBox->blockSignals(false);
        return;
    }
    ShowUserDetails(UserOf(current));
}

// Leaving the Users page commits the displayed user. PasswordForShutdownToggled depends on this,
// as it reads the default user's stored rights and not the check boxes.
void TUserDetailsForm::PageChanged(int index)
{
    if (FLoading || index == FUsersPage || CommitUserEdits())
        return;
    FLoading = true;
    PageControl->setCurrentIndex(FUsersPage);
    FLoading = false;
}

// Marks the widgets as differing from the stored user. FListChanged stays as it is until
// CommitUserEdits accepts the edits.
void TUserDetailsForm::UserChanged()
{
    if (FLoading)
        return;
    FUserEdited = true;
    ApplyBtn->setEnabled(true);
}

void TUserDetailsForm::OptionChanged()
{
    if (FLoading)
        return;
    // The options share the flag of the user list, because SaveAll writes both together and tests
    // this flag alone.
    FListChanged = true;
    ApplyBtn->setEnabled(true);
}

// Keeps one half of a rule: the default user may not hold the shutdown right while shutdown
// requires a password. PasswordForShutdownToggled keeps the other half, so whichever is ticked
// second is refused.
void TUserDetailsForm::ShutdownRightToggled(bool on)
{
    if (FLoading)
        return;
    if (on && FDisplayed && FDisplayed->IsDefault && PasswordForShutdownCheckBox->isChecked()) {
        DialogWarning(TranslateText(QStringLiteral(
            "The default user cannot have application shutdown rights because the options page specifies that "
            "application shutdown requires a password.")));
        // Clearing the box emits toggled again; FLoading makes that nested call return at once,
        // and the refused tick leaves no edit behind.
        FLoading = true;
        RightBoxes[ar_ApplicationShutDown]->setChecked(false);
        FLoading = false;
        return;
    }
    UserChanged();
}

void TUserDetailsForm::PasswordForShutdownToggled(bool on)
{
    if (FLoading)
        return;
    const TUser* defaultUser = FList.GetDefaultUser();
    if (on && defaultUser && defaultUser->HasRight(ar_ApplicationShutDown)) {
        DialogWarning(TranslateText(QStringLiteral(
            "Application shutdown can not require a password because the default user has application shutdown "
            "rights.")));
        FLoading = true;
        PasswordForShutdownCheckBox->setChecked(false);
        FLoading = false;
        return;
    }
    OptionChanged();
}

// Puts the stored id back after a refused one and leads the user to the field. FDisplayed must not
// be null, which CommitUserEdits has checked. FUserEdited stays set, so changes to the rights are
// still pending.
void TUserDetailsForm::ResetIdEdit()
{
    FLoading = true;
    UserIdEdit->setText(FDisplayed->UserId());
    FLoading = false;
    PageControl->setCurrentIndex(FUsersPage);
    UserIdEdit->setFocus();
}

// All checks come before the first change to the user, so a refusal leaves the stored user
// untouched. With nothing edited it succeeds without marking the list as changed.
bool TUserDetailsForm::CommitUserEdits()
{
    if (!FUserEdited || !FDisplayed)
        return true;
    const QString id = UserIdEdit->text().trimmed();
    if (id.isEmpty()) {
        DialogWarning(TranslateText(QStringLiteral("User Id cannot be empty. Cannot save changes.")));
        ResetIdEdit();
        return false;
    }
    // The first test lets a user keep an id that counts as the same text, which would otherwise be
    // found taken by that very user.
    if (!SameUserText(id, FDisplayed->UserId()) && !FList.IsUserIdFree(id)) {
        DialogWarning(
            TranslateFormat(QStringLiteral("User Id must be unique. %s already exists. Cannot save changes."), {id}));
        ResetIdEdit();
        return false;
    }
    // Guards the last administrator. With a count of 1, clearing this user's right is refused and
    // the box ticked again; with 2 it passes. The count is taken from the stored rights, which
    // still include this user.
    if (FDisplayed->HasRight(ar_EditUserSecurity) && !RightBoxes[ar_EditUserSecurity]->isChecked()
        && FList.CountAdministrators() <= 1) {
        DialogWarning(TranslateText(
            QStringLiteral("At least one user must have user administration rights. Cannot save changes.")));
        FLoading = true;
        RightBoxes[ar_EditUserSecurity]->setChecked(true);
        FLoading = false;
        return false;
    }
    for (int r = 0; r < kUserAccessRightCount; ++r)
        FDisplayed->SetRight(static_cast<TUserAccessRights>(r), RightBoxes[r]->isChecked());
    if (!FDisplayed->IsDefault) {
        if (id != FDisplayed->UserId()) {
            FDisplayed->SetUserId(id);
            for (int i = 0; i < UserListBox->count(); ++i)
                if (UserOf(UserListBox->item(i)) == FDisplayed)
                    UserListBox->item(i)->setText(id);
        }
        // The reset follows SetUserId so that it acts on the new id, also when rename and reset
        // are committed together.
        if (ResetPasswordCheckBox->isChecked())
            FDisplayed->ResetPassword();
    }
    FListChanged = true;
    FUserEdited = false;
    return true;
}

// Adds a user with a free numbered id and no rights set here, then displays it. Pending edits are
// committed first, because showing the new user overwrites the widgets.
void TUserDetailsForm::NewClick()
{
    if (!CommitUserEdits())
        return;
    const QString prefix = TranslateText(QStringLiteral("New User "));
    int number = 1;
    // With numbers 1 and 2 taken, the loop stops at 3.
    while (!FList.IsUserIdFree(prefix + QString::number(number)))
        ++number;
    auto user = std::make_unique<TUser>();
    user->IsDefault = false;
    user->SetUserId(prefix + QString::number(number));
    user->ResetPassword();
    // The list takes ownership, and the reference it returns is the address stored in the item.
    TUser& added = FList.Add(std::move(user));
    // Signals are blocked so that the insertion alone cannot change the displayed user; SelectItem
    // does that afterwards.
    UserListBox->blockSignals(true);
    QListWidgetItem* item = AddListItem(added);
    UserListBox->blockSignals(false);
    SelectItem(item);
    FListChanged = true;
    ApplyBtn->setEnabled(true);
}

// Deletes the displayed user from the shared list after a confirmation; the file keeps the user
// until SaveAll. Uncommitted edits of that user are dropped. The default user and the last
// administrator, judged by the stored right, are not deleted.
void TUserDetailsForm::DeleteClick()
{
    TUser* user = FDisplayed;
    if (!user || user->IsDefault)
        return;
    if (user->HasRight(ar_EditUserSecurity) && FList.CountAdministrators() <= 1) {
        DialogWarning(TranslateFormat(
            QStringLiteral("Cannot delete user '%s'. This is the only user with user administration rights."),
            {user->UserId()}));
        return;
    }
    if (!DialogConfirm(TranslateFormat(QStringLiteral("Delete user '%s'?"), {user->UserId()})))
        return;
    int row = 0;
    while (row < UserListBox->count() && UserOf(UserListBox->item(row)) != user)
        ++row;
    // Removing the current item makes the list choose another. Unblocked, that would reach
    // UserSelected, which would try to commit edits to the user being deleted.
    UserListBox->blockSignals(true);
    delete UserListBox->takeItem(row);
    UserListBox->blockSignals(false);
    // The item and FDisplayed let go of the user before Delete, so no dangling address remains for
    // SelectItem to compare.
    FDisplayed = nullptr;
    FUserEdited = false;
    FList.Delete(*user);
    // The row above is selected next: after row 3 it is row 2, and after row 0 it is the new row
    // 0.
    if (UserListBox->count() > 0)
        SelectItem(UserListBox->item(std::max(row - 1, 0)));
    else
        ShowUserDetails(nullptr);
    FListChanged = true;
    ApplyBtn->setEnabled(true);
}

// Writes what has been committed, and returns at once if nothing has changed. Edits still in the
// user widgets are not looked at, so callers run CommitUserEdits first.
void TUserDetailsForm::SaveAll()
{
    if (!FListChanged)
        return;
    // Checked before anything is taken, so that a refused save changes nothing.
    int minutes = 0;
    // With the box clear the text is not parsed and minutes stays 0, the value that FillOptions
    // reads back as off.
    if (InactivityCheckBox->isChecked()
        && (!IsIntegerText(WaitEdit->text(), &minutes) || minutes < kMinInactivityMinutes
            || minutes > kMaxInactivityMinutes))
        throw ECannotSaveUserDetails(
            TranslateFormat(QStringLiteral("The inactivity time must be between %d and %d minutes."),
                            {kMinInactivityMinutes, kMaxInactivityMinutes}));
    const TSecuritySettings settings{.ForceLogon = ForceLogonCheckBox->isChecked(),
                                     .PasswordForShutdown = PasswordForShutdownCheckBox->isChecked(),
                                     .InactivityMinutes = minutes};
    // The file is written before the configuration is touched, so an exception from the write
    // leaves the running settings as they were. FListChanged is cleared at the very end, so a
    // failed save can be repeated.
    FList.SaveToFile(GetAppConfig().GetUserListFileName(), settings);
    settings.ToConfig();
    // The main window gets a clone, not the list's own object, which a later DeleteClick could
    // destroy. When no user has the current id, for instance after a deletion, the default user
    // takes over.
    if (const TUser* current = FList.FindUser(FMainForm.CurrentUser().UserId()))
        FMainForm.SetCurrentUser(current->Clone());
    else
        FMainForm.SetDefaultUser();
    // Runs after the new settings and the current user are in place.
    GetLogOffTimer().Configure();
    FListChanged = false;
    ApplyBtn->setEnabled(false);
}

void TUserDetailsForm::ApplyClick()
{
    if (CommitUserEdits())
        SaveAll();
}

void TUserDetailsForm::OKClick()
{
    if (!CommitUserEdits())
        return;
    // An exception here skips accept, which keeps the dialog open with its edits.
    SaveAll();
    accept();
}

// Clearing both flags first makes reject close without its question, since pressing Cancel is
// already a clear answer.
void TUserDetailsForm::CancelClick()
{
    FUserEdited = false;
    FListChanged = false;
    reject();
}

bool TUserDetailsForm::ConfirmDiscard()
{
    return DialogConfirm(TranslateText(QStringLiteral("Discard changes to administration rights?")));
}

// Other ways of dismissing the dialog, such as Escape, come here directly and are asked to confirm
// if anything is unsaved. Declining leaves the dialog and both flags unchanged.
void TUserDetailsForm::reject()
{
    if ((FUserEdited || FListChanged) && !ConfirmDiscard())
        return;
    FUserEdited = false;
    FListChanged = false;
    TMultilingualForm::reject();
}

bool TUserDetailsForm::event(QEvent* e)
{
    if (IsCloseModalDialogs(e)) {
        // Takes the Cancel path so that no confirmation holds up a close requested by the program.
        CancelClick();
        return true;
    }
    return TMultilingualForm::event(e);
}

bool TUserDetailsForm::IsDetailControl(const QWidget* w) const
{
    return w && (w == UserIdEdit || w == ResetPasswordCheckBox
                 || std::find(RightBoxes.begin(), RightBoxes.end(), w) != RightBoxes.end());
}

// Escape works in steps. In a detail control it undoes the uncommitted edits and moves to the
// list; elsewhere on the Users page it just moves to the list. From the list, or on the Options
// page where the list is hidden, it dismisses the dialog.
void TUserDetailsForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier) {
        TMultilingualForm::keyPressEvent(e);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (IsDetailControl(focus)) {
        // The displayed user's stored state comes back.
        if (FUserEdited)
            ShowUserDetails(FDisplayed);
        // After the undo, Apply stays enabled only if committed changes are still waiting to be
        // saved.
        ApplyBtn->setEnabled(FListChanged);
        UserListBox->setFocus();
    } else if (focus != UserListBox && UserListBox->isVisible()) {
        UserListBox->setFocus();
    } else {
        reject();
    }
}

}  // namespace ovd
