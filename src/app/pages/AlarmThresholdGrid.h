#pragma once
// A grid of a device's alarms drawn by its page, one row per alarm under a header row, whose
// threshold cells are edited in place: a second click on the same cell, a double click or Enter
// opens an edit box over the cell, which feeds the page's edit flow so that the typed value
// becomes a pending change like any other. Enter in the box stores the edit, Escape drops it; the
// focus goes back to the grid either way. A model's page supplies what each cell shows and which
// rows have a threshold editable in place; it keeps BeginEdit, StoreEdit and EndEdit and passes the
// latter to the grid. A grid whose values are picked from a list (True or False) opens a drop-down
// list in place of the edit box, on the same click rules.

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
class QWidget;

namespace ovd {

class TEditableMibObject;
class TOurComboBox;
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
    // Cells open a drop-down list of items (named name) in place of the edit box; showIn selects
    // the item of the object being edited.
    TOurComboBox* UseList(const QStringList& items, const char* name,
                          std::function<void(TOurComboBox*, const TEditableMibObject&)> showIn);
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

    // While the page is deactivated an open edit is stored and ended; the device changing, the page
    // stores and ends it itself.
    bool IsOpen() const { return FOpen; }
    // The threshold being edited in the edit box, when it holds a number (integer or real).
    TEditableMibObject* NumericEditObject() const;
    TEditableMibObject* EditObject() const { return FEditObject; }
    QPoint EditCell() const { return FEditCell; }
    // The page's EndEdit: the box is hidden and the cell repainted at once.
    void Closed();

    QTableWidget* Table;
    QLineEdit* EditBox;
    // What opens over a cell: the edit box, or the list UseList made.
    QWidget* Editor;
    // Column 0 leaves room for a LED left of its text.
    bool NameLeds = true;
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
    std::function<void(TOurComboBox*, const TEditableMibObject&)> FShowInList;
};

}  // namespace ovd
