/*
 * Decides whether closing the main window may end the program, and runs the shutdown if so. The
 * user's right comes first, then pending changes, then the password or a plain question, and last
 * the edit mode. A refusal at any stage returns false before anything is shut down.
 */
#include "app/shell/CloseGates.h"

#include "app/users/User.h"
#include "app/shell/AppGlobals.h"
#include "core/Format.h"
#include "core/Translations.h"

namespace ovd {

bool MainWindowCloseQuery(ICloseQuery& query)
{
    const TUser& user = query.CurrentUser();
    const bool password = query.PasswordForShutdown();
    // When a password is required, the default user is turned away even with the right.
    if (!user.HasRight(ar_ApplicationShutDown) || (password && query.IsDefaultUser())) {
        query.Warning(TranslateFormat(QStringLiteral("User '%s' does not have access rights for application shutdown."),
                                      {user.UserId()}));
        return false;
    }
    bool confirmed = false;
    if (query.HasPendingChanges()) {
        if (query.AnyRpsSendingPendingChanges()) {
            query.Warning(TranslateText(
                QStringLiteral("Ovidane cannot be shutdown while changes are being downloaded to an RPS.")));
            return false;
        }
        if (!query.Ask(TranslateText(QStringLiteral("There are some pending changes. These changes will be lost if "
                                                    "Ovidane is shutdown. Continue with the shutdown?"))))
            return false;
        // A yes to losing the changes also answers the plain shutdown question below, but does not
        // replace the password.
        confirmed = true;
    }
    if (password) {
        // An unreadable user file cannot ask for a password: the shutdown goes on.
        if (query.ShutdownLogon() == ICloseQuery::lrCancelled)
            return false;
    } else if (!confirmed && !query.Ask(TranslateText(QStringLiteral("Shutdown Ovidane?")))) {
        return false;
    }
    // A true result means the close must not go on.
    if (query.LeaveEditMode())
        return false;
    return ShutdownApplication();
}

}  // namespace ovd
