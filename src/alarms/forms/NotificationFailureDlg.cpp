/*
 * Builds the non-modal failure warning and connects the shared notifier to the main window.
 * UseNotifierInMainWindow registers the openers and hands a log-viewing callback to
 * UseNotificationFailureDialog, which wraps it in the hook the notifier holds. When that hook
 * runs, ShowNotificationFailureDialog makes the box and gives the callback to its OK button. The
 * box's destruction posts a message back to the window the hook was called with.
 */
#include "alarms/forms/NotificationFailureDlg.h"

#include "alarms/AlarmNotifier.h"
#include "alarms/forms/ABOptionsFrm.h"
#include "alarms/forms/AlarmBehaviourPropertiesFrm.h"
#include "app/main/MainFrm.h"
#include "app/main/MainWindowServices.h"
#include "forms/MultilingualFrm.h"
#include "i18n/forms/MessageDlg.h"

#include <QPointer>
#include <QPushButton>

namespace ovd {

TIvMessageForm* ShowNotificationFailureDialog(QObject* window, const std::function<void()>& viewLog)
{
    TMultilingualForm* main = ApplicationMainForm();
    auto box = IvCreateTranslatedMessageDialog(
        QStringLiteral("An alarm notification has failed. Would you like to check the Log?"),
        QStringLiteral("Alarm Notification Failure"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel,
        0, main ? main->OwnDictionary() : nullptr);
    QPushButton* ok = box->Button(TMsgDlgBtn::mbOK);
    QPushButton* cancel = box->Button(TMsgDlgBtn::mbCancel);
    // Removes whatever the clicked signals were connected to, so that the two handlers below alone
    // decide what a click does.
    QObject::disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    QObject::disconnect(cancel, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(ok, &QPushButton::clicked, ok, [ok, viewLog] {
        if (viewLog)
            viewLog();
        TEventHandlerSkeleton::ReleaseDialog(ok);
    });
    QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { TEventHandlerSkeleton::ReleaseDialog(cancel); });
    // However it goes, the notifier may show it again.
    QPointer<QObject> receiver(window);
    // Tied to destruction and not to a button, so closing by the window frame reports too. If the
    // window goes first, the QPointer is null and nothing is posted.
    QObject::connect(box.get(), &QObject::destroyed, [receiver] {
        if (receiver)
            PostMessage(receiver, WM_NOTIFICATION_DIALOG_CLOSED);
    });
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setModal(false);
    box->show();
    // WA_DeleteOnClose makes Qt delete the box, so the smart pointer must give it up here or it
    // would be deleted twice.
    return box.release();
}

void UseNotificationFailureDialog(std::function<void()> viewLog)
{
    GetAlarmNotifier().SetFailureDialog(
        [viewLog = std::move(viewLog)](QObject* window) { ShowNotificationFailureDialog(window, viewLog); });
}

void UseNotifierInMainWindow()
{
    UseAlarmBehaviourPage();
    MainWindowOpeners().NotificationLogFileName = [] { return GetAlarmNotifier().GetLogFileName(); };
    MainWindowOpeners().AlarmNotificationOptions = [](QWidget*) {
        if (TMainForm* main = GetMainForm())
            CreateForm<TABOptionsForm>(*main)->exec();
    };
    UseNotificationFailureDialog([] {
        if (TMainForm* form = GetMainForm())
            form->ViewNotificationLogClick();
    });
}

}  // namespace ovd
