#pragma once
// The warning before an automatic purge: it counts 30 seconds down and then lets the purge start;
// the user may start it at once, delay it by the configured delay, or skip this run.

#include "db/forms/CountdownWarningFrm.h"

namespace ovd {

class TAutoPurgeWarningFM : public TCountdownWarningForm {
    Q_OBJECT
public:
    // The system menu's close and Escape skip the run, as "&Cancel" does.
    explicit TAutoPurgeWarningFM(QWidget* parent = nullptr);

    QPushButton* PurgeNowBtn = nullptr;

protected:
    void AfterTranslate() override;
};

// Registers the warning with the automatic purger; the main program does so at start-up.
void RegisterAutoPurgeWindows();

}  // namespace ovd
