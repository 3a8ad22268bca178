#pragma once
// The Lisko's "Alarm Configuration" page: a grid of the controller's 24 alarms, each with a lamp
// that lights while it is active, its threshold (edited in place where it has one), and whether it
// is fitted, urgent and latched; and the button that resets the latched alarms. The grid fills
// the page's height and scrolls when the page is lower than the whole grid.

#include "app/pages/AlarmThresholdPage.h"
#include "app/pages/CommandCheck.h"
#include "devices/lisko/pages/LiskoFrm.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ovd {

class TLiskoAlarmConfigurationForm : public TAlarmThresholdPageOf<TLiskoForm> {
    Q_OBJECT
public:
    // Design widths of the columns at 96 pixels per inch.
    static const std::vector<int> kDesignWidths;
    static constexpr int kRows = 25;

    TLiskoAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void PropertiesChanged() override {}
    // What a cell (row 0 the header row) shows.
    TAlarmGridCell Cell(int col, int row) const;
    // The threshold a cell edits in place; null when it edits none.
    TEditableMibObject* EditableThreshold(int col, int row) const;
    TCommandCheck ResetCheck() const;
    void ResetButtonClick();

    QWidget* ContentPanel;
    QTableWidget* AlarmTable;
    QLineEdit* EditBox;
    QPushButton* ResetButton;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool FNamesSet = false;
    // The grid's size showing every row, and the panel's below it.
    QSize FDesignedGrid;
    int FButtonsHeight = 0;
};

}  // namespace ovd
