// The shared alarm notifier in the real main window, registered as the program registers it: a
// Critical alarm whose node wants an e-mail under "Email Type" "DISABLED" writes the failure report
// into the notification log of the data directory, the failure dialog comes up once until it is
// closed, and its OK opens the main window's notification-log viewer on that log.

#include "app/main/MainFormFixture.h"

#include "alarms/NotifierFixture.h"
#include "alarms/forms/NotificationFailureDlg.h"
#include "app/forms/AlarmNotificationLogFrm.h"
#include "i18n/forms/MessageFrm.h"
#include "platform/EventWaits.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace ovd::test {
namespace {

class NotifierInMainWindow : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // As the program registers the alarms.
        UseAlarmList();
        UseAlarmNotifier();
        UseNotifierInMainWindow();
        Create();
        Form->show();
    }
    void TearDown() override
    {
        for (TIvMessageForm* dialog : FailureDialogs())
            delete dialog;
        QCoreApplication::sendPostedEvents();
        SetAlarmNotifier(nullptr);
        FreeGlobalAlarmList();
        RegisterRpsAlarmBehaviourClass({});
        MainFormTest::TearDown();
    }

    static QList<TIvMessageForm*> FailureDialogs()
    {
        QList<TIvMessageForm*> dialogs;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TIvMessageForm*>(w);
                dialog && dialog->isVisible() && dialog->windowTitle() == QStringLiteral("Alarm Notification Failure"))
                dialogs << dialog;
        return dialogs;
    }
};

TEST_F(NotifierInMainWindow, TheFailureDialogsOkOpensTheNotificationLogInTheMainWindowsViewer)
{
    TAlarmNotifier& notifier = GetAlarmNotifier();
    EXPECT_EQ(notifier.GetLogFileName(), GetAppConfig().GetDataPath() + QStringLiteral("Alarm Notification Log 1.log"));
    GetAppConfig().SetEmailType(QStringLiteral("DISABLED"));
    TTestNode node(QStringLiteral("Plant"));
    auto behaviour = std::make_unique<TNodeAlarmBehaviour>();
    behaviour->Critical.Immediate.EmailEnabled = true;
    behaviour->Critical.Immediate.EmailSendTo = QStringLiteral("ops@site");
    behaviour->Critical.Immediate.EmailTextFile = QStringLiteral("alarm.txt");
    node.AlarmBehaviour = std::move(behaviour);
    TAlarmedRps rps(7, QStringLiteral("Plant"));
    auto* alarm = new TBehavedAlarm(rps, 1, &node);
    alarm->SetSeverityValue(asCritical);
    alarm->SetDescription(QStringLiteral("Load High"));
    {
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return FailureDialogs().size() == 1; }, kEventBoundMs));
    QPointer<TIvMessageForm> dialog = FailureDialogs().front();
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    if (const QString out = qEnvironmentVariable("OVD_RENDER_DIR"); !out.isEmpty())
        dialog->grab().save(out + QStringLiteral("/NotificationFailureDialog.png"));

    // A second failure while it is open is logged without a second dialog.
    notifier.LogFailure(QStringLiteral("PRINTER NOT INSTALLED"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(notifier.GetLogFileName()).contains("PRINTER NOT INSTALLED"); }, kEventBoundMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(FailureDialogs().size(), 1);

    QTest::mouseClick(dialog->Button(TMsgDlgBtn::mbOK), Qt::LeftButton);
    auto* viewer = Form->findChild<TAlarmNotificationLog*>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->FileName(), notifier.GetLogFileName());
    const QString shown = viewer->Memo->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("EMAIL SETUP DISABLED\nSend to : ops@site\nText file : alarm.txt")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("PRINTER NOT INSTALLED"))) << shown.toStdString();

    // Closed, the dialog may come again with the next failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kEventBoundMs));
    EXPECT_TRUE(FailureDialogs().isEmpty());
    notifier.LogFailure(QStringLiteral("PAGER FAILED"));
    EXPECT_TRUE(QTest::qWaitFor([] { return FailureDialogs().size() == 1; }, kEventBoundMs));
}

}  // namespace
}  // namespace ovd::test
