#pragma once
// The alarm configuration pages of a Belko: one per alarm table of the device (system, master,
// slave 1 to 3), each a grid of the table's alarms with their LED state, relay mappings and
// thresholds, the thresholds edited in place. A slave that is not present shows "N/A" in place of
// its thresholds and mappings.

#include "app/pages/AlarmThresholdPage.h"
#include "devices/belko/BelkoAlarmStates.h"
#include "devices/belko/pages/BelkoFrm.h"

class QLineEdit;
class QTableWidget;

namespace ovd {

class TNode;

class TBelkoAlarmConfigurationForm : public TAlarmThresholdPageOf<TBelkoForm> {
    Q_OBJECT
public:
    // Design widths of the columns at 96 pixels per inch.
    static const std::vector<int> kDesignWidths;

    TBelkoAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl, TBelkoAlarmTable table);

    // Alarms of the page's table; 0 while the device has no alarm tables.
    virtual int GetAlarmCount() const;
    // Zero-based.
    virtual TBelkoAlarmState& GetAlarmState(int index) const;

    // What a cell (row 0 the header row) shows.
    TAlarmGridCell Cell(int col, int row) const;
    // The threshold a cell edits in place; null when it edits none.
    TEditableMibObject* EditableThreshold(int col, int row) const;

    const TBelkoAlarmTable Table;
    QWidget* AlarmPanel;
    QTableWidget* AlarmTable;
    QLineEdit* EditBox;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    bool event(QEvent* e) override;
};

// The pages by table, for their nodes.
template <TBelkoAlarmTable T>
class TBelkoAlarmTableConfigurationForm : public TBelkoAlarmConfigurationForm {
public:
    TBelkoAlarmTableConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TBelkoAlarmConfigurationForm(owner, node, parentControl, T)
    {
    }
};
using TBelkoSystemAlarmConfigurationForm = TBelkoAlarmTableConfigurationForm<btSystem>;
using TBelkoMasterAlarmConfigurationForm = TBelkoAlarmTableConfigurationForm<btMaster>;
using TBelkoSlave1AlarmConfigurationForm = TBelkoAlarmTableConfigurationForm<btSlave1>;
using TBelkoSlave2AlarmConfigurationForm = TBelkoAlarmTableConfigurationForm<btSlave2>;
using TBelkoSlave3AlarmConfigurationForm = TBelkoAlarmTableConfigurationForm<btSlave3>;

// Gives the identity, control summary and alarm configuration nodes below a Belko's root node
// their pages; nodes already given one keep it.
void SetBelkoSummaryPages(TNode& root);

}  // namespace ovd
