#pragma once
// The user administration dialog: creates, renames and deletes users, sets their rights and edits
// the three security settings. Edits live in the shared user list until Apply or OK saves them;
// Cancel leaves them to be read again from the file.

#include "app/users/User.h"
#include "app/dialogs/UpDown.h"
#include "core/Exception.h"
#include "forms/MultilingualFrm.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace ovd {

class TIntegerEditWatcher;
class TMainForm;
class TUserList;

class ECannotSaveUserDetails : public Exception {
public:
    using Exception::Exception;
};

class TUserDetailsForm : public TMultilingualForm {
    Q_OBJECT
public:
    static constexpr int kMinInactivityMinutes = 1;
    static constexpr int kMaxInactivityMinutes = 120;

    explicit TUserDetailsForm(TMainForm& mainForm);
    ~TUserDetailsForm() override;

    bool UserEdited() const { return FUserEdited; }
    bool ListChanged() const { return FListChanged; }
    TUser* DisplayedUser() const { return FDisplayed; }

    // Takes the edits of the displayed user into the list; false, after a warning, when they break a rule.
    bool CommitUserEdits();
    // Saves the settings and the list when the list changed; raises ECannotSaveUserDetails, having
    // changed nothing, for an inactivity time out of its bounds.
    void SaveAll();
    void NewClick();
    void DeleteClick();
    void ApplyClick();
    void OKClick();
    void CancelClick();
    void reject() override;

    QTabWidget* PageControl = nullptr;
    QListWidget* UserListBox = nullptr;
    QLineEdit* UserIdEdit = nullptr;
    QCheckBox* ResetPasswordCheckBox = nullptr;
    std::array<QCheckBox*, kUserAccessRightCount> RightBoxes{};
    QPushButton* NewBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QCheckBox* ForceLogonCheckBox = nullptr;
    QCheckBox* PasswordForShutdownCheckBox = nullptr;
    QCheckBox* InactivityCheckBox = nullptr;
    QLabel* WaitLabel = nullptr;
    QLineEdit* WaitEdit = nullptr;
    QLabel* MinutesLabel = nullptr;
    TUpDown* WaitUpDown = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void SetHelpContexts() override;

private:
    void BuildUsersPage();
    void BuildOptionsPage();
    void FillOptions();
    void ShowUserDetails(TUser* user);
    QListWidgetItem* AddListItem(TUser& user);
    void SelectItem(QListWidgetItem* item);
    void UserSelected(QListWidgetItem* current, QListWidgetItem* previous);
    void PageChanged(int index);
    void UserChanged();
    void OptionChanged();
    void ShutdownRightToggled(bool on);
    void PasswordForShutdownToggled(bool on);
    void EnableWaitControls();
    void ResetIdEdit();
    bool IsDetailControl(const QWidget* w) const;
    bool ConfirmDiscard();

    TMainForm& FMainForm;
    TUserList& FList;
    TUser* FDisplayed = nullptr;
    TIntegerEditWatcher* FWaitWatcher = nullptr;
    bool FUserEdited = false;
    bool FListChanged = false;
    bool FLoading = false;
    bool FShown = false;
    int FUsersPage = 0;
};

}  // namespace ovd
