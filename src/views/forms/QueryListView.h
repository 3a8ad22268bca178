#pragma once
// The owner-data list of a log or list tab: a table view over a query's model. A click on a
// column header sorts by that column (Shift adds a key, Ctrl removes one), the header shows the
// sort arrows with their key numbers, and the selection is the one the query copies.

#include <QHash>
#include <QMap>
#include <QStyledItemDelegate>
#include <QTableView>

class QHelpEvent;
class QTextLayout;
#include <functional>
#include <limits>
#include <memory>

namespace ovd {

class ICommTimer;
class TDataQuery;

// Holds back repaints that come faster than one a frame: the first after a quiet frame runs at
// once, those within the frame run once at its end.
class TFramePacer {
public:
    static constexpr int kFrameMs = 100;
    explicit TFramePacer(std::function<void()> paint);
    ~TFramePacer();
    void Request();
    // A request now would wait for the frame's end.
    bool Holding() const;
    // A paint that happened anyway shows what a pending one would have.
    void Cancel();
    // Milliseconds of a steady clock, and the timer of the frame's end: tests set their own.
    std::function<qint64()> Now;
    void SetTimer(std::unique_ptr<ICommTimer> timer);

private:
    void Paint();

    std::function<void()> FPaint;
    std::unique_ptr<ICommTimer> FTimer;
    qint64 FLast = 0;
    bool FPainted = false;
};

// The whole text of a cell of the view that its column cuts; empty when it fits.
QString CutCellText(const QTableView& view, const QModelIndex& index);
// A table that is not a query list shows a cut cell's whole text as its tooltip, as the lists do.
void ShowCutCellsInTooltips(QTableView& view);
// For a tooltip event of the view's viewport: the cut cell's text shown, or no tooltip.
void ShowCutCellTooltip(const QTableView& view, const QHelpEvent& help);

// Measures each cell as the styled delegate does, once for each look: a fit measures every row
// that comes into sight, and the cells of a list mostly repeat each other's texts. A cell is known
// again by everything its measure is made of (text, font, decoration, style...), so a cell whose
// text or font changes is measured anew.
class TMeasuredCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints a cell of one line of text as the style does, with its text laid out once, not three
    // times (measured for the cell's layout, again for the elision, again to draw it).
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Measures, and laid out texts, kept at most; all are dropped when more would be.
    static constexpr qsizetype kMaxMeasures = 4096;

    struct TLook {
        const QStyle* Style = nullptr;
        QString Text;
        QFont Font;
        int Features = 0;
        int State = 0;
        int Alignment = 0;
        int DecorationPosition = 0;
        int Direction = 0;
        int CheckState = 0;
        QSize DecorationSize;
        // Only a wrapped text's measure depends on the cell's width.
        int WrapWidth = -1;
        bool operator==(const TLook&) const = default;
    };

    // A cell's one line of text as laid out for its text rectangle: cells of a list mostly repeat
    // each other's texts, and a page repainted shows the same texts again.
    struct TTextKey {
        QString Text;
        QFont Font;
        int Width = 0;
        int Alignment = 0;
        int Direction = 0;
        int Elide = 0;
        bool operator==(const TTextKey&) const = default;
    };

private:
    struct TLaidOutText {
        // Elided when the text is wider than the cell.
        std::unique_ptr<QTextLayout> Layout;
        // The whole text's, which places it in the cell.
        QSize Size;
    };
    const TLaidOutText& LaidOut(const TTextKey& key) const;

    mutable QHash<TLook, QSize> FMeasures;
    mutable QHash<TTextKey, std::shared_ptr<const TLaidOutText>> FTexts;
};

size_t qHash(const TMeasuredCellDelegate::TLook& look, size_t seed = 0);
size_t qHash(const TMeasuredCellDelegate::TTextKey& key, size_t seed = 0);

class TQueryListView : public QTableView {
    Q_OBJECT
public:
    TQueryListView(TDataQuery& query, QWidget* parent = nullptr);

    // Column widths from the catalogue, for the views that keep no saved widths.
    void SetDefaultColumnWidths();
    // Widens each column to its header and to the rows in sight. It runs by itself at the first
    // show, after a reset and when rows scroll into sight; rows that arrive or change are measured
    // alone, once an event loop pass, and only where they are in sight: a storm of alarms filed
    // out of sight costs no measuring at all. A column the user dragged to another width keeps it;
    // so does a column of no width (hidden).
    void FitColumnsToContents();
    // The widths set from now until the next fit are saved ones: each column starts from its saved
    // width, never narrower, and still widens for a row that needs more.
    void KeepColumnWidths();
    // The width a column needs for its header and for the rows in sight.
    int ColumnFitWidth(int section) const;
    // The whole text of a cell its column cuts, which its tooltip shows; empty when it fits.
    QString CutCellText(const QModelIndex& index) const;
    // Arrow of a sort image: 1 to 11 ascending, 12 to 22 descending; with its key number for
    // the numbered ones (2 to 10 and 13 to 21: keys 1 to 9; 11 and 22: every later key).
    static QPixmap SortImage(int image);
    // The pacer of a scroll bar's new looks while the rows change.
    TFramePacer& ScrollBarPacer(Qt::Orientation orientation) const;
    // The pacer of the repaints of rows that come and go.
    TFramePacer& RowsPacer() { return FRowsPacer; }

protected:
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Rows that come or go one at a time (the alarm list's) repaint from the first of them down to
    // the bottom of the list when in sight, not the whole list, and once a frame while they pour in.
    void RowsChanged(int first, bool removed);
    // The bottom of the last row in the list's viewport.
    int RowsBottom() const;
    void RepaintChangedRows();
    void HeaderClicked(int section);
    // Queues a fit of the rows first to last, or of every row in sight and the headers. Rows
    // inserted while the list holds its repaints back are measured at the frame's end, when they
    // are shown: a storm that fills the page measures it once a frame, not row by row.
    void RowsArrived(int first, int last, bool inserted = false);
    // The row is below the page, out of sight, as the scroll bar tells without asking the header.
    bool BelowPage(int row) const;
    void RowsArrived();
    void QueueFit();
    void RunFit();
    // Widens the columns to the rows first to last that are in sight.
    void FitRows(int first, int last);
    // Each column's fit as FitRows and FitColumnsToContents ask for it: the adopted widths taken.
    // The columns it widens are laid out and repainted at once, with the rows that came, in one
    // paint; the table's own handling of a resized column repaints a second time, an event loop
    // pass later.
    void FitColumns(const std::function<int(int section)>& wanted);
    void SectionResized(int section, int oldSize, int newSize);
    int CellFitWidth(int row, int section) const;

    TDataQuery& FQuery;
    bool FAdoptWidths = false;
    bool FShownOnce = false;
    bool FFitting = false;
    bool FFitQueued = false;
    // Rows wait to be measured, and the list to be laid out, at the frame's end.
    bool FFitAtFrame = false;
    bool FLayoutAtFrame = false;
    // What the queued fit measures: every row in sight, else the rows in this range.
    bool FFitAll = false;
    int FFitFirst = std::numeric_limits<int>::max();
    int FFitLast = -1;
    // The width each column had by default (from the catalogue, or as set before the first show)
    // or from the last fit; a column of another width was sized by someone else.
    QMap<int, int> FFitWidths;
    TFramePacer FRowsPacer;
    int FFirstChangedRow = std::numeric_limits<int>::max();
    bool FRowsRemoved = false;
};

}  // namespace ovd
