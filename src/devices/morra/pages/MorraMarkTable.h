#pragma once
// The value tables of the Morra pages: a grid whose first row and column are captions, and whose
// cells carry their drawing mark in their text: "///" before the text to draw, "/UA" for the
// urgent picture, "/NA" for the non-urgent one, "/NI" for none. A cell with a mark draws its text
// after the picture's place.

#include <QStyledItemDelegate>

class QTableWidget;

namespace ovd {

inline const QString kMorraUrgentCellMark = QStringLiteral("/UA");
inline const QString kMorraNonUrgentCellMark = QStringLiteral("/NA");
inline const QString kMorraNoCellMark = QStringLiteral("/NI");
inline const QString kMorraTextCellMark = QStringLiteral("///");

// The mark of a worst alarm state: 2 urgent, 1 non-urgent, else none.
QString MorraAlarmCellMark(int state);

class TMorraMarkDelegate : public QStyledItemDelegate {
public:
    // The picture indexes (MorraImage) the two alarm marks draw; the first fixedColumns columns
    // (and row 0) are captions.
    TMorraMarkDelegate(QObject* parent, int urgentImage, int nonUrgentImage, int fixedColumns);

    bool IsFixed(int row, int column) const { return row == 0 || column < FFixedColumns; }

    // The picture index a cell's text draws, -1 for none; the text it shows.
    int ImageOf(const QString& cellText) const;
    static QString TextOf(const QString& cellText);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kTextIndent = 20;

private:
    int FUrgentImage;
    int FNonUrgentImage;
    int FFixedColumns;
};

// A read-only grid without headers, drawn through the delegate.
QTableWidget* NewMorraTable(QWidget* parent, const char* name, int urgentImage, int nonUrgentImage,
                            int fixedColumns = 1);
// The cell's text; nothing for a cell outside the grid.
void SetMorraCell(QTableWidget& table, int row, int column, const QString& text);
// Column widths from their captions: the widest text of the column's fixed cells (of every cell
// with everyCell) plus the padding, at least the default width.
void FitMorraColumns(QTableWidget& table, const QString& padding, bool everyCell = false);
// The grid's width is that of its columns plus 2; its height shows every row up to visibleRows,
// scrolling beyond.
void FitMorraTable(QTableWidget& table, int visibleRows);

}  // namespace ovd
