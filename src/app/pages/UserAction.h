#pragma once
// The questions and rights of what a user does on a page or a view. A question is put to the user
// logged on when it opens, so a log-off (the inactivity log-off among them) closes it as
// cancelled. A right is asked of the user logged on when the action runs, after its question:
// a button or menu item made ready for one user may be used after another has taken his place.

#include "app/users/User.h"
#include "i18n/forms/MessageFrm.h"

#include <QString>
#include <functional>

namespace ovd {

class TIvDictionary;

// The user logged on at the application's main window; a user without rights when there is none.
// Not to be kept across a question: the log-off replaces it.
const TUser& MainFormCurrentUser();

// A message box of a page or view, closed as cancelled when the user is logged off.
int UserMessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, TIvDictionary* dictionary = nullptr);

struct TUserAction {
    TUserAccessRights Right = ar_ControlProcesses;
    // The warning for a user without the right, from his id; without one the action is refused
    // silently (its menu item was disabled for him).
    std::function<QString(const QString& userId)> Refusal{};
    // Asked with Yes and No when not empty.
    QString Question{};
};

// True when the user logged on holds the right, answers Yes to the question and, when he has
// answered, still holds the right. A user without the right is refused without being asked.
bool ConfirmUserAction(const TUserAction& action, TIvDictionary* dictionary = nullptr);

}  // namespace ovd
