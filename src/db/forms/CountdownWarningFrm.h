#pragma once
// The base of the warnings that count 30 seconds down before a scheduled database job starts: a
// warning icon, one row of labels ("... will start in", the count, "seconds.") and three buttons
// (start now, delay, cancel), each sized to its translated caption and centred as a group.

#include "forms/MultilingualFrm.h"

class QLabel;
class QPushButton;
class QTimer;

namespace ovd {

class TCountdownWarningForm : public TMultilingualForm {
    Q_OBJECT
public:
    // The modal results of the three buttons, and of closing the window or pressing Escape.
    struct TResults {
        int Now = 1;
        int Delay = 2;
        int Cancel = 2;
        int Close = 2;
    };
    TCountdownWarningForm(const TResults& results, QWidget* parent);

    // One second of the countdown; at 0 the window closes with the "now" result.
    void Tick();
    void reject() override;

    int SecondsLeft = 30;
    QLabel* Image = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* SecondsLabel = nullptr;
    QLabel* UnitsLabel = nullptr;
    QPushButton* NowBtn = nullptr;
    QPushButton* DelayBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* CountdownTimer = nullptr;

protected:
    void AfterTranslate() override { Arrange(); }
    // Sizes and places the labels and buttons from their texts.
    void Arrange();

private:
    TResults FResults;
};

// The width of a warning's button: its caption without the accelerator, plus 24 pixels.
int WarningButtonWidth(const QPushButton* button);

}  // namespace ovd
