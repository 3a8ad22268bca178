/*
 * Fills the main window's table of openers with lambdas that create and run the dialogs. Each
 * lambda looks up its main form, manager or port list when it is called, so registering creates no
 * dialog. Those that need the main form do nothing, or report a cancelled log-on, when there is
 * none.
 */
#include "app/dialogs/AppDialogs.h"

#include "app/dialogs/ChangePasswordFrm.h"
#include "app/dialogs/CommsOptionsFrm.h"
#include "app/dialogs/LogonFrm.h"
#include "app/dialogs/UserDetailsFrm.h"
#include "app/main/MainFrm.h"
#include "comms/devices/AvailablePorts.h"
#include "db/DBBackup.h"
#include "db/forms/DataBackupFrm.h"
#include "db/forms/DataPurgeFrm.h"
#include "db/purge/AutoPurger.h"

namespace ovd {

void RegisterAppDialogs()
{
    // The reference matters: the assignments must land in the shared table, not in a copy.
    TMainWindowOpeners& openers = MainWindowOpeners();
    openers.LogOn = [](QWidget*) {
        if (TMainForm* main = GetMainForm()) {
            // The form loads its user list while being created, so a failure is tested before it
            // is shown.
            const auto form = CreateForm<TLogonForm>(*main);
            if (!form->UserListFailed())
                form->exec();
        }
    };
    openers.StartupLogOn = [](QWidget*) {
        TMainForm* main = GetMainForm();
        if (!main)
            return;
        std::unique_ptr<TLogonForm> form = TLogonForm::CreateForStartup(*main);
        if (form->UserListFailed())
            return;
        // This log-on is not modal and outlives the call, so ownership passes from the pointer to
        // the form itself. On the early return above, the pointer still deletes it.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        form.release();  // frees itself when closed
    };
    openers.ShutdownLogOn = [](QWidget*) {
        TMainForm* main = GetMainForm();
        if (!main)
            return ICloseQuery::lrCancelled;
        // The caller can tell a user who backed out from a user list that failed, which has a
        // result of its own.
        const std::unique_ptr<TLogonForm> form = TLogonForm::CreateForShutdown(*main);
        if (form->UserListFailed())
            return ICloseQuery::lrUnreadable;
        return form->exec() == QDialog::Accepted ? ICloseQuery::lrOk : ICloseQuery::lrCancelled;
    };
    openers.ChangePassword = [](QWidget*) {
        if (TMainForm* main = GetMainForm())
            CreateForm<TChangePasswordForm>(main->CurrentUser().UserId(), main)->exec();
    };
    openers.UserAdministration = [](QWidget*) {
        if (TMainForm* main = GetMainForm())
            CreateForm<TUserDetailsForm>(*main)->exec();
    };
    openers.CommunicationOptions = [](QWidget*) {
        TMainForm* main = GetMainForm();
        if (!main)
            return;
        QStringList modems;
        GetAvailablePorts().GetModems(modems);
        CreateForm<TCommsOptionsForm>(*main, modems)->exec();
    };
    openers.Backup = [](QWidget* owner) { CreateForm<TDataBackupForm>(GetDBBackupManager(), owner)->exec(); };
    openers.Purging = [](QWidget* owner) {
        CreateForm<TDataPurgeForm>(GetPurgeManager(), GetAutoPurger(), owner)->exec();
    };
    // The selection of a log view is purged only while no other purge or deletion runs.
    openers.PurgeRunning = [] { return PurgeManagerExists() && GetPurgeManager().State() != pmsIdle; };
}

}  // namespace ovd
