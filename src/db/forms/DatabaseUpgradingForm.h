#pragma once
// The small waiting window of the database upgrade: a title strip, the application's icon, a line
// of text and a progress bar, borderless and on top in the middle of the screen. The upgrade reaches
// it, and its confirmation boxes, through the interface that RegisterUpgradeWindows registers.

#include "forms/MultilingualFrm.h"

class QLabel;
class QProgressBar;

namespace ovd {

class TDatabaseUpgradingForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TDatabaseUpgradingForm(QWidget* parent = nullptr);

    void SetProgress(int position);

    QLabel* Title = nullptr;
    QLabel* Icon = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar = nullptr;

protected:
    void SetHelpContexts() override {}
};

// Registers the windows and translated confirmation boxes with the upgrade; the main program does
// so at start-up.
void RegisterUpgradeWindows();

}  // namespace ovd
