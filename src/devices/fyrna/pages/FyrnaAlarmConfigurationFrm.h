#pragma once
// The "Alarm Configuration" page of a Fyrna device: two tables on two tabs, the thresholds of the
// active analogue states and the report setting of every alarm the device can report. The
// editable cells are edited in place: an edit box or a drop-down list opens over the cell (on a
// second click on the same cell, a double click or Enter) and feeds the page's edit flow, so that
// a change becomes a pending change like any other. The tables are sized to the page area and get
// their own scroll bar when it is shorter than they are.

#include "app/pages/RpsFormState.h"
#include "devices/fyrna/pages/FyrnaFrm.h"

#include <QPoint>

class QLineEdit;
class QTableWidget;
class QTabWidget;

namespace ovd {

class TEditableMibObject;
class TOurComboBox;

// The active tab: 0 thresholds, 1 reporting.
class TFyrnaAlarmConfigurationFormState : public TRpsFormStateOf<TFyrnaAlarmConfigurationFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TFyrnaAlarmConfigurationFormState");
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader);
    QString ClassName() const override { return kClassName; }

    int ActiveTab = 0;

protected:
    void WriteFields(TWriter& writer) const override;
};

class TFyrnaAlarmConfigurationForm : public TFyrnaForm {
    Q_OBJECT
public:
    TFyrnaAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl);

    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;

    // Cells are (column, row) with row 0 the header row, as the tables draw them.
    TEditableMibObject* GetThresholdObject(int col, int row) const;
    TEditableMibObject* GetReportObject(int col, int row) const;
    // The text and font colour a cell is drawn with.
    QString CellText(const QTableWidget* table, int col, int row) const;
    QColor CellColor(const QTableWidget* table, int col, int row) const;
    // Rows with the header row.
    int RowCount(const QTableWidget* table) const;
    // The rectangle of a cell in the table's viewport.
    QRect CellRect(const QTableWidget* table, int col, int row) const;
    bool InPlaceOpen() const { return FInPlaceOpen; }
    TEditableMibObject* InPlaceObject() const { return FInPlaceObject; }

    QWidget* CBPanel;
    QTabWidget* PageControl1;
    QWidget* AnalogStateSheet;
    QTableWidget* ThresholdTable;
    QLineEdit* ThresholdEditBox;
    QWidget* ReportingSheet;
    QTableWidget* CallbackTable;
    TOurComboBox* CallbackComboBox;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void CommitEdit(QWidget* control) override;
    void BeginEdit() override;
    void StoreEdit() override;
    void EndEdit() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct TTableState {
        // Column and row of the open editor and of the last click; (-1, -1) for none.
        QPoint Editor{-1, -1};
        QPoint LastClick{-1, -1};
        int DesignWidth = 0;
    };

    void FormCreate();
    void TableClick(QTableWidget* table, int col, int row);
    void TableDblClick(QTableWidget* table, int col, int row);
    void TableKeyPress(QTableWidget* table);
    // Enter stores, Escape cancels; the focus goes back to the editor's table. True when handled.
    bool OnInPlaceKeyPress(QWidget* editor, int key);
    void OpenEditor(QTableWidget* table, int col, int row);
    void OpenThresholdEditor(int col, int row) { OpenEditor(ThresholdTable, col, row); }
    void OpenReportEditor(int col, int row) { OpenEditor(CallbackTable, col, row); }
    void AdjustRowCounts();
    void FillTable(QTableWidget* table);
    void SizeGrid(QTableWidget* table, int height);
    // The larger full height of the two tables.
    int GetTablesHeight() const;
    // The table's full height with all its rows.
    int GetGridHeight(const QTableWidget* table) const;
    QWidget* EditorOf(const QTableWidget* table) const;
    QTableWidget* TableOf(const QWidget* editor) const;
    TTableState& StateOf(const QTableWidget* table);
    // The screen's pixels per inch over 96.
    double Scale() const;

    TEditableMibObject* FInPlaceObject = nullptr;
    bool FInPlaceOpen = false;
    TTableState FThreshold;
    TTableState FReporting;
    int FRowHeight = 0;
    int FDesignHeight = 0;
    int FMinWidth = 0;
    // Height of the panel around the tables (tabs and margins).
    int FFrameHeight = 0;
};

}  // namespace ovd
