#pragma once
// The "Control Processes" page of a Lisko: the battery temperature and the voltage adjustments the
// controller applies now, one LED button per control process leading to its page, and the way
// back to the schematic.

#include "app/pages/CaptionedRows.h"
#include "app/pages/UnknownValueTexts.h"
#include "devices/lisko/pages/LiskoFrm.h"

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace ovd {

class TLedSpeedButtonState;
class TOurSpeedButton;

// The adjustments as the page shows them: the compensation in volts (the device gives
// millivolts), the equalise increment and their sum, 2 decimals or "N/A".
struct TLiskoAdjustmentTexts {
    QString TempComp;
    QString Equalise;
    QString Offset;
    bool operator==(const TLiskoAdjustmentTexts&) const = default;
};
TLiskoAdjustmentTexts LiskoAdjustmentTexts(double tempCompMillivolts, double equaliseVolts);

class TLiskoControlSummaryForm : public TLiskoForm {
    Q_OBJECT
public:
    TLiskoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TLiskoControlSummaryForm() override;

    void FixDegreeSigns() override;
    void PropertiesChanged() override {}
    // The state the lamp of a button shows.
    std::uint8_t LedState(int button) const;

    QWidget* LiskoScrollPanel;
    QLabel* BatteryTempValue;
    QLabel* OffsetAValue;
    QLabel* TempCompAdjustmentValue;
    QLabel* EqualiseAdjustmentValue;
    QLabel* OffsetBValue;
    TOurSpeedButton* EButton;
    TOurSpeedButton* CBButton;
    TOurSpeedButton* TCButton;
    TOurSpeedButton* BTButton;
    TOurSpeedButton* LVDButton;
    QPushButton* GoToSystemSummary;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    struct TLamp {
        TOurSpeedButton* Button;
        std::unique_ptr<TLedSpeedButtonState> Led;
        std::function<std::uint8_t()> State;
    };

    std::unique_ptr<TCaptionedRows> FRows;
    TUnknownValueTexts FValues;
    std::vector<TLamp> FLamps;
};

}  // namespace ovd
