#pragma once
// A text kind that sends one message when it falls due and, where it is asked to, a second one
// when its alarm clears (pager, command line). A worker's report is handed to the main thread,
// whose follow-up reads the alarm and may send the clearing message at once.

#include "alarms/notify/TextNotification.h"

namespace ovd {

class TClearingNotification : public TTextNotification {
public:
    using TTextNotification::TTextNotification;

    bool Execute() override;
    void Cancel() override;
    void OnSucceed() override;
    bool SendsClearingMessage() const override { return true; }

    bool SentActive = false;
    bool SentInactive = false;

protected:
    // Makes the message from the alarm as it is now and hands it to the kind's worker.
    virtual void Send() = 0;
};

}  // namespace ovd
