#pragma once
// The log-on dialog. It makes a user the current user at start-up (non-modal, with the main
// window disabled while it is up), from the File menu, and as the password check of the shutdown,
// where only a user with the shutdown right passes. A password still equal to the id must be
// changed before the log-on completes.

#include "forms/MultilingualFrm.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace ovd {

class TMainForm;
class TUser;
class TUserList;

class TLogonForm : public TMultilingualForm {
    Q_OBJECT
public:
    enum TMode { lmMenu, lmStartup, lmShutdown };

    // Menu mode, no preset id, owned by the main window.
    explicit TLogonForm(TMainForm& mainForm, TMode mode = lmMenu);
    ~TLogonForm() override;

    // Preset id: [Common] "Last User"; shown without being modal and not owned by the main
    // window, which it disables.
    static std::unique_ptr<TLogonForm> CreateForStartup(TMainForm& mainForm);
    // Preset id: the current user's; the caption asks for the shutdown password.
    static std::unique_ptr<TLogonForm> CreateForShutdown(TMainForm& mainForm);

    // Callers release the dialog unshown while this is true.
    bool UserListFailed() const;
    bool Accepted() const { return FAccepted; }
    TMode Mode() const { return FMode; }

    QLineEdit* UserIDEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void OKClick();
    void done(int result) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void SetHelpContexts() override;

private:
    bool CheckUser();
    void CompleteLogon();
    void Warn(const QString& text);

    TMainForm& FMainForm;
    TUserList& FList;
    TMode FMode;
    QString FPresetId;
    TUser* FUser = nullptr;
    bool FAccepted = false;
};

}  // namespace ovd
