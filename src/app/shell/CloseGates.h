#pragma once
// The main window's close query: the gates an operator passes before the program shuts down, in
// order. The main window answers the questions and shows the boxes.

#include <QString>

namespace ovd {

class TUser;

class ICloseQuery {
public:
    virtual ~ICloseQuery() = default;
    enum TLogonResult { lrUnreadable, lrOk, lrCancelled };

    virtual const TUser& CurrentUser() const = 0;
    virtual bool IsDefaultUser() const = 0;
    virtual bool PasswordForShutdown() const = 0;
    virtual bool HasPendingChanges() const = 0;
    virtual bool AnyRpsSendingPendingChanges() const = 0;
    // An OK box.
    virtual void Warning(const QString& text) = 0;
    // A Yes/No box; true for Yes.
    virtual bool Ask(const QString& text) = 0;
    // The log-on dialog in shutdown mode, modal.
    virtual TLogonResult ShutdownLogon() = 0;
    // Leaves map-layout edit mode; true while the window is still in it.
    virtual bool LeaveEditMode() = 0;
};

// True when the program has been shut down and the window may close.
bool MainWindowCloseQuery(ICloseQuery& query);

}  // namespace ovd
