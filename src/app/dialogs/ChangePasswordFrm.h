#pragma once
// The change-password dialog: the old password, the new one twice; the security file is saved
// when the change passes its checks.

#include "forms/MultilingualFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovd {

class TUser;
class TUserList;

class TChangePasswordForm : public TMultilingualForm {
    Q_OBJECT
public:
    TChangePasswordForm(const QString& userId, QWidget* parent = nullptr);
    ~TChangePasswordForm() override;

    QLabel* UserIdStaticText = nullptr;
    QLineEdit* OldPasswordEdit = nullptr;
    QLineEdit* NewPasswordEdit = nullptr;
    QLineEdit* ConfirmEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void OKClick();

protected:
    bool event(QEvent* e) override;
    void SetHelpContexts() override;

private:
    // The first failed check's message, or empty.
    QString CheckPasswords() const;

    TUserList& FList;
    TUser* FUser;
};

}  // namespace ovd
