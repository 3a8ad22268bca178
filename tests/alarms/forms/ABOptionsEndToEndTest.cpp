// The notification options from the real main window, registered as the program registers them:
// "&Alarm Notifications..." opens the dialog; SMTP with a host and two managers with a heartbeat,
// confirmed with OK, are in the configuration and "SnmpManagers.bin", and the heartbeat trap
// reaches snmptrapd on loopback at once. A user without the right sees everything read-only.

#include "ABOptionsFixture.h"

#include "alarms/AlarmList.h"
#include "alarms/forms/NotificationFailureDlg.h"
#include "alarms/notify/NotificationKinds.h"
#include "alarms/notify/SnmpTrapd.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace ovd::test {
namespace {

class ABOptionsEndToEnd : public ABOptionsTest {
protected:
    void SetUp() override
    {
        ABOptionsTest::SetUp();
        // The batch of traps leaves at the next turn of the event loop.
        WriteConfig("[Notifications]\nPager Process Delay(sec)=0\n");
        UseAlarmNotifier();
        UseNotificationKinds();
        UseNotifierInMainWindow();
        Form->show();
    }
    void TearDown() override
    {
        SetAlarmNotifier(nullptr);
        ABOptionsTest::TearDown();
    }
    QAction* MenuItem() const
    {
        for (QAction* a : Form->findChildren<QAction*>())
            if (a->text() == QStringLiteral("&Alarm Notifications..."))
                return a;
        return nullptr;
    }
};

TEST_F(ABOptionsEndToEnd, OkStoresTheKeysAndTheManagersAndTheHeartbeatLeavesAtOnce)
{
    ASSERT_EQ(GetAppConfig().GetPagerProcessDelay(), 0);
    TSnmpTrapd first(QStringLiteral("127.0.0.1"));
    TSnmpTrapd second(QStringLiteral("127.0.0.2"), first.Port());
    ASSERT_TRUE(first.Ready && second.Ready);
    Form->SetCurrentUser(User(QStringLiteral("Administrator")));
    QAction* item = MenuItem();
    ASSERT_TRUE(item && item->isEnabled());
    bool answered = false;
    AnswerWindow<TABOptionsForm>([&](TABOptionsForm* f) {
        f->SmtpRB->click();
        Type(f->SmtpHostE, QStringLiteral("mail.site"));
        f->PageControl->setCurrentWidget(f->ManagersSheet);
        for (const char* address : {"127.0.0.1", "127.0.0.2"}) {
            f->NewBtn->click();
            Type(f->NameE, QStringLiteral("NOC ") + QString::fromLatin1(address));
            Type(f->IPAddressE, QString::fromLatin1(address));
            f->HeartbeatChkBox->click();
        }
        f->PageControl->setCurrentWidget(f->TrapSheet);
        Type(f->RemotePortE, QString::number(first.Port()));
        f->AgentIPcb->setEditText(QStringLiteral("192.0.2.7"));
        answered = true;
        f->OKBtn->click();
    });
    item->trigger();
    ASSERT_TRUE(answered);

    const QString config = QString::fromUtf8(ReadFile(InstalledFile()));
    EXPECT_TRUE(config.contains("Email Type=SMTP")) << config.toStdString();
    EXPECT_TRUE(config.contains("Email SMTP Host=mail.site"));
    EXPECT_TRUE(config.contains("SMS Gateway=DISABLED"));
    const auto stored = ReadManagersFile();
    ASSERT_EQ(stored->GetCount(), 2);
    EXPECT_EQ(stored->GetManager(0).Name, "NOC 127.0.0.1");
    EXPECT_EQ(stored->GetManager(1).Address, "127.0.0.2");
    EXPECT_TRUE(stored->GetManager(1).Heartbeat);
    EXPECT_EQ(stored->RemotePort, first.Port());

    ASSERT_TRUE(first.WaitForTraps(1));
    ASSERT_TRUE(second.WaitForTraps(1));
    for (TSnmpTrapd* trapd : {&first, &second}) {
        const QString trap = trapd->Lines().front();
        EXPECT_TRUE(trap.contains("|192.0.2.7|6|.25|")) << trap.toStdString();
        EXPECT_TRUE(trap.endsWith("|.1.3.6.1.4.1.32473.4.2.1.0 = STRING: \"Status OK\"")) << trap.toStdString();
    }
}

TEST_F(ABOptionsEndToEnd, AUserWithoutTheRightSeesEverythingReadOnly)
{
    GetSnmpManagers().AddManager().Name = QStringLiteral("NOC");
    Form->SetDefaultUser();
    QStringList enabled;
    QString title;
    AnswerWindow<TABOptionsForm>([&](TABOptionsForm* f) {
        title = f->windowTitle();
        for (QWidget* w : f->findChildren<QWidget*>())
            if (w->isEnabled() && !qobject_cast<QTabBar*>(w->parentWidget()) && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                   qobject_cast<QComboBox*>(w) || qobject_cast<QTreeWidget*>(w)))
                enabled << w->objectName();
        f->OKBtn->click();
    });
    MenuItem()->trigger();
    EXPECT_EQ(title, "Alarm Notification Options  (Read only)");
    enabled.sort();
    // The list itself scrolls and selects; nothing in it can be changed.
    EXPECT_EQ(enabled, QStringList({"CancelBtn", "OKBtn", "SnmpManagerLV"}));
}

}  // namespace
}  // namespace ovd::test
