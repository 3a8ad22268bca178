#pragma once
// A grid of a device's alarms drawn by its page, one row per alarm under a header row, whose
// threshold cells are edited in place: a second click on the same cell, a double click or Enter
// opens an edit box over the cell, which feeds the page's edit flow so that the typed value
// becomes a pending change like any other. Enter in the box stores the edit, Escape drops it; the
// focus goes back to the grid either way. A model's page supplies what each cell shows and which
// rows have a threshold editable in place; it keeps BeginEdit, StoreEdit and EndEdit and passes the
// latter to the grid.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QTableWidget;

namespace ovd {

class TEditableMibObject;
class TRPSForm;

// What one cell shows: its text, a LED picture of the page's LED images left of the text (none
// when negative), and the font colour when it is not the grid's.
struct TAlarmGridCell {
    QString Text;
    int Led = -1;
    std::optional<QColor> Color{};
};

// Design widths at 96 pixels per inch scaled to the screen's, in whole pixels (the fraction is
// dropped).
std::vector<int> ScaledColumnWidths(const std::vector<int>& designWidths, int pixelsPerInch);

class TAlarmThresholdGrid : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 19;
    // Cells are (column, row) with row 0 the header row.
    using TCellOf = std::function<TAlarmGridCell(int col, int row)>;
    // The threshold the cell edits in place; null for a cell that is not edited so.
    using TEditableOf = std::function<TEditableMibObject*(int col, int row)>;

    TAlarmThresholdGrid(TRPSForm& form, QWidget* parent, const std::vector<int>& designWidths,
                        const QStringList& headers, int pixelsPerInch);

    // Rows with the header row; the grid is sized to show them all.
    void SetRowCount(int rows);
    // Each column as wide as its design width, widened where its header or a cell's text needs
    // more (translated texts and the screen's font may be wider than the design's).
    void FitColumns();
    int RowCount() const;
    // The grid's width: its columns and their grid lines.
    int GridWidth() const;
    // The text and colour a cell is drawn with.
    TAlarmGridCell Cell(int col, int row) const;
    QRect CellRect(int col, int row) const;
    void Repaint();

    // The page is deactivated or the device changes: the page stores and ends an open edit.
    bool IsOpen() const { return FOpen; }
    TEditableMibObject* EditObject() const { return FEditObject; }
    QPoint EditCell() const { return FEditCell; }
    // The page's EndEdit: the box is hidden and the cell repainted at once.
    void Closed();

    QTableWidget* Table;
    QLineEdit* EditBox;
    TCellOf CellOf;
    TEditableOf EditableOf;
    // The page cancels an edit in progress and ends it.
    std::function<void()> Cancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Click(int col, int row);
    void DblClick(int col, int row);
    void Open(int col, int row);

    TRPSForm& FForm;
    std::vector<int> FDesignWidths;
    TEditableMibObject* FEditObject = nullptr;
    bool FOpen = false;
    QPoint FEditCell{-1, -1};
    QPoint FLastClick{-1, -1};
};

}  // namespace ovd
