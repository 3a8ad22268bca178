// Every dialog and each page of the tabbed ones drawn into /tmp, for a user with the rights and one
// without, to be looked at, in the program's words and in the long-text language; no text is cut.

#include "DialogsFixture.h"
#include "../../i18n/forms/LongTexts.h"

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

// Each dialog, and each page of the tabbed ones, drawn and checked: no text shown cut. What they
// show is gathered for the long-text dictionary.
class TDialogSheet {
public:
    explicit TDialogSheet(QString suffix) : FSuffix(std::move(suffix)) {}
    void Save(QWidget* w, const QString& name)
    {
        SettleLayouts();
        EXPECT_EQ(ClippedTexts(*w), QStringList{}) << name.toStdString();
        Texts << ShownTexts(*w);
        EXPECT_TRUE(w->grab().save(QStringLiteral("/tmp/ovd-dialogs-%1%2.png").arg(name, FSuffix)));
    }
    void SavePages(QWidget* w, QTabWidget* pages, const QString& name)
    {
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            Save(w, QStringLiteral("%1-%2").arg(name, pages->widget(i)->objectName()));
        }
    }
    QStringList Texts;

private:
    QString FSuffix;
};

void RenderDialogs(TMainForm& form, TDialogSheet& sheet, const std::function<std::unique_ptr<TUser>(const QString&)>& user)
{
    {
        auto logon = CreateForm<TLogonForm>(form);
        logon->show();
        sheet.Save(logon.get(), QStringLiteral("logon"));
        form.SetCurrentUser(user(QStringLiteral("Administrator")));
        auto shutdown = TLogonForm::CreateForShutdown(form);
        shutdown->show();
        sheet.Save(shutdown.get(), QStringLiteral("logon-shutdown"));
        auto change = CreateForm<TChangePasswordForm>(QStringLiteral("Administrator"), &form);
        change->show();
        sheet.Save(change.get(), QStringLiteral("change-password"));
    }
    {
        auto details = CreateForm<TUserDetailsForm>(form);
        details->show();
        sheet.Save(details.get(), QStringLiteral("users-default-user"));
        details->UserListBox->setCurrentRow(1);
        sheet.SavePages(details.get(), details->PageControl, QStringLiteral("users-administrator"));
    }
    GetCallBackServerList().SetDevices({QStringLiteral("USB Modem 2")});
    const QStringList modems{QStringLiteral("USB Modem 1"), QStringLiteral("USB Modem 2")};
    for (bool right : {true, false}) {
        if (right) {
            GetAppConfig().SetCommsSuspended(true);
        } else {
            GetAppConfig().SetCommsSuspended(false);
            form.SetDefaultUser();
        }
        auto options = CreateForm<TCommsOptionsForm>(form, modems);
        options->show();
        const QString name = right ? QStringLiteral("comms") : QStringLiteral("comms-readonly");
        sheet.SavePages(options.get(), options->PageControl, name);
    }
    ResetCallBackServerList();
}

TEST_F(RenderTest, Dialogs)
{
    const auto user = [this](const QString& id) { return User(id); };
    TDialogSheet own({});
    RenderDialogs(*Form, own, user);
    // Again in a language whose words are longer than the program's own.
    Form.reset();
    Create(kFrench, LongerTextRows(own.Texts));
    TDialogSheet longer(QStringLiteral("-long"));
    RenderDialogs(*Form, longer, user);
    EXPECT_TRUE(longer.Texts.join(QLatin1Char('|')).contains(kLongerText));
}

}  // namespace
}  // namespace ovd::test
