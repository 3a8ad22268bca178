#pragma once
// The alarm notification failure dialog: a non-modal warning that offers to open the notification
// log. The notifier shows it through the hook this library registers; its OK runs the main
// window's notification-log viewer.

#include <QObject>
#include <functional>

namespace ovd {

class TIvMessageForm;

// Shown without waiting and on top; OK runs viewLog, and closing the dialog tells window.
TIvMessageForm* ShowNotificationFailureDialog(QObject* window, const std::function<void()>& viewLog);
// Makes it the shared notifier's failure dialog (the program, once at start-up).
void UseNotificationFailureDialog(std::function<void()> viewLog);
// The shared notifier in the main window: Alarm > "View Notification Log" opens the notifier's
// current log, the failure dialog's OK runs that item, and "&Alarm Notifications..." opens the
// notification options; a node's alarm behaviour menu item opens its behaviour page.
void UseNotifierInMainWindow();

}  // namespace ovd
