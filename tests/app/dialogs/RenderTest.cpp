// Every dialog and each page of the tabbed ones drawn into /tmp, for a user with the rights and one
// without, to be looked at.

#include "DialogsFixture.h"

#include "app/dialogs/ChangePasswordFrm.h"
#include "app/dialogs/CommsOptionsFrm.h"
#include "app/dialogs/LogonFrm.h"
#include "app/dialogs/UserDetailsFrm.h"
#include "comms/CallBackServerList.h"

#include <QListWidget>
#include <QTabWidget>

namespace ovd::test {
namespace {

using RenderTest = DialogsTest;

void Save(QWidget* w, const QString& name)
{
    EXPECT_TRUE(w->grab().save(QStringLiteral("/tmp/ovd-dialogs-%1.png").arg(name)));
}

void SavePages(QWidget* w, QTabWidget* pages, const QString& name)
{
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        Save(w, QStringLiteral("%1-%2").arg(name, pages->widget(i)->objectName()));
    }
}

TEST_F(RenderTest, Dialogs)
{
    {
        auto logon = CreateForm<TLogonForm>(*Form);
        logon->show();
        Save(logon.get(), QStringLiteral("logon"));
        Form->SetCurrentUser(User(QStringLiteral("Administrator")));
        auto shutdown = TLogonForm::CreateForShutdown(*Form);
        shutdown->show();
        Save(shutdown.get(), QStringLiteral("logon-shutdown"));
        auto change = CreateForm<TChangePasswordForm>(QStringLiteral("Administrator"), Form.get());
        change->show();
        Save(change.get(), QStringLiteral("change-password"));
    }
    {
        auto details = CreateForm<TUserDetailsForm>(*Form);
        details->show();
        Save(details.get(), QStringLiteral("users-default-user"));
        details->UserListBox->setCurrentRow(1);
        SavePages(details.get(), details->PageControl, QStringLiteral("users-administrator"));
    }
    GetCallBackServerList().SetDevices({QStringLiteral("USB Modem 2")});
    const QStringList modems{QStringLiteral("USB Modem 1"), QStringLiteral("USB Modem 2")};
    for (bool right : {true, false}) {
        if (right) {
            GetAppConfig().SetCommsSuspended(true);
        } else {
            GetAppConfig().SetCommsSuspended(false);
            Form->SetDefaultUser();
        }
        auto options = CreateForm<TCommsOptionsForm>(*Form, modems);
        options->show();
        const QString name = right ? QStringLiteral("comms") : QStringLiteral("comms-readonly");
        SavePages(options.get(), options->PageControl, name);
    }
    ResetCallBackServerList();
}

}  // namespace
}  // namespace ovd::test
