#pragma once
// The Kemba's "LVD" page: the device-wide LVD settings and, on one tab per low-voltage disconnect,
// the settings and state of that LVD. Interfaces with an LVD table show one tab per LVD of the
// table (trailing LVDs reporting state 4 left out, two tabs at least), older ones LVD1 and LVD2.
// The selected tab is kept with the window layout.

#include "app/pages/EditCells.h"
#include "app/pages/TabFormState.h"
#include "devices/ryndo/pages/RyndoFrm.h"

#include <vector>

class QLabel;
class QLineEdit;
class QTabBar;

namespace ovd {

class TKembaLVD;

class TKembaLvdFormState : public TTabFormStateOf<TKembaLvdFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TKembaLvdFormState");
    explicit TKembaLvdFormState(std::int32_t tabIndex = 0) : TabIndex(tabIndex) {}
    std::int32_t Index() const { return TabIndex; }

    std::int32_t TabIndex;
};

class TKembaLVDForm : public TEditCellsPageOf<TKembaForm> {
    Q_OBJECT
public:
    // The state value of an LVD that the table lists but the device does not have.
    static constexpr int kAbsentLvdState = 4;

    TKembaLVDForm(QWidget* owner, TNode& node, QWidget* parentControl);

    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;
    // The user chose another tab: a running edit ends (into the LVD it began on) and the page shows
    // the new tab's LVD.
    void TabControl1Change();
    // The LVD of the selected tab; null when there is none.
    TKembaLVD* SelectedLvd() const;

    QWidget* LVDPanel;
    QLabel* InhibitPeriodValue;
    QLabel* FrontPanelControlValue;
    QLabel* BusVoltageValue;
    QTabBar* TabControl1;
    QWidget* TabPanel;
    QLabel* StatusText;
    QLabel* VoltageDisconnectValue;
    QLineEdit* DisconnectVoltageValue;
    QLineEdit* ReconnectVoltageValue;
    QLineEdit* RecognitionTimeValue;
    QLabel* ACTimerDisconnectValue;
    QLineEdit* ACTimerDelayValue;
    QLabel* AnalogInputTriggerValue;
    QLabel* AnalogInputNumberValue;
    QLabel* SlaveToLVD1Value;
    // The caption beside a tab control's value.
    QLabel* CaptionOf(const QWidget* control) const;
    bool TableLayoutMade() const { return FTableLayoutMade; }

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    // The edit's object is that of the LVD shown now; it is stored there whatever tab is shown then.
    TEditCells& Cells() override { return FEdits; }
    virtual void EnableControls();

private:
    struct TRow {
        QLabel* Caption;
        QWidget* Control;
    };
    QLabel* AddTabValue(const char* caption, const char* name);
    QLineEdit* AddTabEdit(const char* caption, const char* name, TMibObject* TKembaLVD::*item);
    // Tabs "LVD 1".."LVD n", the selection kept where it was if it still exists, else the first.
    void SetTabCount(int count);
    void SelectTab(int index);
    // The rows one below another under the status, each caption centred on its control.
    void StackRows(const std::vector<QWidget*>& controls);
    void ShowLvdUnknown();

    TEditCells FEdits;
    std::vector<TRow> FRows;
    bool FTableLayoutMade = false;
    // A saved tab not among the tabs yet, selected once they exist; -1 when none.
    int FPendingTab = -1;
    bool FRebuildingTabs = false;
};

}  // namespace ovd
