#pragma once
// The "Control Processes" page of a Lisko: the battery temperature and the voltage adjustments the
// controller applies now, one LED button per control process leading to its page, and the way
// back to the schematic.

#include "app/pages/ControlSummaryPanel.h"
#include "app/pages/SizedPage.h"
#include "devices/lisko/pages/LiskoFrm.h"

namespace ovd {

// The adjustments as the page shows them: the compensation in volts (the device gives
// millivolts), the equalise increment and their sum, 2 decimals or "N/A".
struct TLiskoAdjustmentTexts {
    QString TempComp;
    QString Equalise;
    QString Offset;
    bool operator==(const TLiskoAdjustmentTexts&) const = default;
};
TLiskoAdjustmentTexts LiskoAdjustmentTexts(double tempCompMillivolts, double equaliseVolts);

class TLiskoControlSummaryForm : public TSizedPageOf<TLiskoForm> {
    Q_OBJECT
public:
    TLiskoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TLiskoControlSummaryForm() override;

    void FixDegreeSigns() override;
    void PropertiesChanged() override {}
    // The state the lamp of a button shows.
    std::uint8_t LedState(int button) const;

private:
    // Filled while the panel is made, as are the values: before it.
    TUnknownValueTexts FValues;

public:
    QLabel* BatteryTempValue = nullptr;
    QLabel* OffsetAValue = nullptr;
    QLabel* TempCompAdjustmentValue = nullptr;
    QLabel* EqualiseAdjustmentValue = nullptr;
    QLabel* OffsetBValue = nullptr;
    TControlSummaryPanel FPanel;
    QWidget* const LiskoScrollPanel;
    TOurSpeedButton* const EButton;
    TOurSpeedButton* const CBButton;
    TOurSpeedButton* const TCButton;
    TOurSpeedButton* const BTButton;
    TOurSpeedButton* const LVDButton;
    QPushButton* const GoToSystemSummary;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    void AddRows(TCaptionedRows& rows);
};

}  // namespace ovd
