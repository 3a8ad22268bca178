#pragma once
// The Kemba's "Midpoint Monitoring" page: the battery midpoint monitor's state, time in it,
// threshold and reference voltage, a table of eight battery strings (name, midpoint voltage,
// imbalance, state) and the "Clear String Fail" command. Only later interfaces offer them.

#include "devices/ryndo/pages/KembaCommandChecks.h"
#include "devices/ryndo/pages/RyndoSettingsFrm.h"

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace ovd {

class TKembaBatteryMidpointForm : public TRyndoProcessFormOf<TKembaForm> {
    Q_OBJECT
public:
    static constexpr int kStringRows = 8;
    static constexpr int kColumns = 5;

    TKembaBatteryMidpointForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TCommandCheck Check() const;
    // The text of a cell; row 0 is the header.
    QString CellText(int row, int column) const;

    QLabel* MPMStateValue;
    QLabel* TimeInStateValue;
    QLabel* CurrentMPMThresholdValue;
    QLabel* ReferenceVoltageValue;
    QTableView* StringTable;
    QPushButton* ClearStringFailButton;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    bool Available() const;
    void FillTable();
    // The header row grows, and the table with it, when its texts wrap.
    void FitHeaderRow();
    void ClearStringFail();

    QStandardItemModel* FModel;
    int FRowHeight = 0;
};

}  // namespace ovd
