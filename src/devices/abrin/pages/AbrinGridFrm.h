#pragma once
// The Abrin's grid pages: digital inputs, relays and alarm configuration. Each is a grid of one
// row per input, relay or alarm slot under a header row, the row's title with its LED in the first
// column; the titles are read once, when the device first has them. On the alarm configuration
// page the thresholds are edited in place.

#include "app/pages/AlarmThresholdGrid.h"
#include "devices/abrin/pages/AbrinFrm.h"

#include <QStringList>
#include <vector>

class QLineEdit;
class QTableWidget;

namespace ovd {

class TAbrinGridForm : public TAbrinForm {
    Q_OBJECT
public:
    // What shapes one grid page.
    struct TDesign {
        const char* PanelName;
        const char* TableName;
        std::vector<int> DesignWidths;
        std::vector<const char*> Headers;
        int Rows;
        int Help;
    };

    TAbrinGridForm(QWidget* owner, TNode& node, QWidget* parentControl, const TDesign& design);

    // What a cell (row 0 the header row) shows.
    TAlarmGridCell Cell(int col, int row) const;
    bool TitlesSet() const { return FTitlesSet; }

    QWidget* ContentPanel;
    TAlarmThresholdGrid* Grid;
    QTableWidget* Table;

protected:
    // Whether the device has the row titles yet.
    virtual bool TitlesReady() const;
    virtual QString RowTitle(int row) const = 0;
    virtual bool LedOn(int row) const = 0;
    // A cell right of the title column of a data row.
    virtual TAlarmGridCell DataCell(int col, int row) const = 0;

    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    const int FHelp;
    QStringList FTitles;
    bool FTitlesSet = false;
};

class TAbrinDigitalInputsForm : public TAbrinGridForm {
    Q_OBJECT
public:
    TAbrinDigitalInputsForm(QWidget* owner, TNode& node, QWidget* parentControl);

protected:
    QString RowTitle(int row) const override;
    bool LedOn(int row) const override;
    TAlarmGridCell DataCell(int col, int row) const override;
};

class TAbrinRelaysForm : public TAbrinGridForm {
    Q_OBJECT
public:
    TAbrinRelaysForm(QWidget* owner, TNode& node, QWidget* parentControl);

protected:
    QString RowTitle(int row) const override;
    bool LedOn(int row) const override;
    TAlarmGridCell DataCell(int col, int row) const override;
};

class TAbrinAlarmConfigurationForm : public TAbrinGridForm {
    Q_OBJECT
public:
    TAbrinAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl);

    // The threshold a cell edits in place; null when it edits none.
    TEditableMibObject* EditableThreshold(int col, int row) const;

    QLineEdit* EditBox;

protected:
    bool TitlesReady() const override;
    QString RowTitle(int row) const override;
    bool LedOn(int row) const override;
    TAlarmGridCell DataCell(int col, int row) const override;
    void BeginEdit() override;
    void StoreEdit() override;
    void EndEdit() override;
    bool event(QEvent* e) override;

};

}  // namespace ovd
