/*
 * Steps a notification through its activation message and its clearing message. SentActive and
 * SentInactive record the steps taken, and FBusy keeps a second message from being sent while the
 * first is still out. Execute chooses the step, and OnSucceed, back on the main thread, runs
 * Execute again or reports the notification done.
 */
#include "alarms/notify/ClearingNotification.h"

#include "alarms/Alarm.h"

#include <QThread>

namespace ovd {

bool TClearingNotification::Execute()
{
    if (FBusy)
        return false;
    if (IsObsolete()) {
        FNotifier.NotificationDone(*this);
        return false;
    }
    if (!SentActive) {
        if (FNotifier.Now() < DueTime)
            return false;
        SentActive = true;
    } else if (FAlarm && !FAlarm->IsActive() && !SentInactive) {
        SentInactive = true;
    } else {
        return false;
    }
    // Set before Send, so that a report arriving early clears the flag after it was set, not
    // before.
    FBusy = true;
    Send();
    return true;
}

void TClearingNotification::Cancel()
{
    FCancelled = true;
    if (!IsObsolete())
        Execute();
    else if (!FBusy)
        FNotifier.NotificationDone(*this);
}

void TClearingNotification::OnSucceed()
{
    // The follow-up reads the alarm, which belongs to the main thread.
    if (QThread::currentThread() != FNotifier.LogWindow()->thread()) {
        QMetaObject::invokeMethod(FNotifier.LogWindow(), [this] { OnSucceed(); }, Qt::QueuedConnection);
        return;
    }
    FBusy = false;
    FNotifier.LogMessage(DateTimeToStr(FNotifier.Now()) + QStringLiteral(" : ") + GetSuccessText());
    if (IsObsolete())
        FNotifier.NotificationDone(*this);
    else
        Execute();
}

}  // namespace ovd
