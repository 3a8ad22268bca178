#include "views/forms/QueryListView.h"

#include "comms/base/CommTimer.h"
#include "platform/Guarded.h"
#include "views/DataQuery.h"
#include "views/forms/ColumnWidthInSight.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace ovd {
namespace {

constexpr int kImagesPerDirection = 11;
constexpr int kImageSize = 16;

qint64 SteadyMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// A scroll bar that repaints only when what it shows changes: one row more among thousands moves
// neither its handle nor its ends, and the list sets both bars' ranges again at every row. While
// rows pour in, the handle that shrinks with each repaints once a frame, not at every row.
class TQuietScrollBar : public QScrollBar {
public:
    TQuietScrollBar(Qt::Orientation orientation, QWidget* parent)
        : QScrollBar(orientation, parent), Pacer([this] { QScrollBar::sliderChange(SliderRangeChange); })
    {
    }

    TFramePacer Pacer;

protected:
    void sliderChange(SliderChange change) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        const bool ends = minimum() < maximum();
        const std::tuple shown{handle, ends, value() == minimum(), value() == maximum()};
        const bool range = change == SliderRangeChange || change == SliderStepsChange;
        if (range && shown == FShown)
            return;
        FShown = shown;
        if (range)
            Pacer.Request();
        else
            QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (e->region().contains(rect()))
            Pacer.Cancel();
        // Hovered or pressed, the bar's look holds what only the bar knows.
        if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton) {
            QScrollBar::paintEvent(e);
            return;
        }
        // As the bar paints itself, within a clip of its own rectangle, which leaves every pixel
        // as it was. With no clip of the painter's, most of a bar's paint is Qt's raster engine
        // handing its fills to the thread pool and waiting for them: clipped, a bar along a list
        // of 1,000 pixels paints some twenty times sooner, a bar down it twice as soon.
        QPainter painter(this);
        painter.setClipRect(rect());
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    }

private:
    std::tuple<QRect, bool, bool, bool> FShown;
};

// The list's row header, hidden. Qt's header starts a zero timer at every insert of rows, to resize
// the sections to their contents or stretch them when some do, which a row header does not: an
// alarm storm paid an event loop timer for each alarm. Rows of the default height, none hidden
// or moved, are added as Qt adds sections to a header whose model grew, with no timer.
class TRowHeader : public QHeaderView {
public:
    explicit TRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    void RowsInserted(const QModelIndex& parent, int first, int last)
    {
        const bool uniform = parent == rootIndex() && hiddenSectionCount() == 0 && !sectionsMoved() && !stretchLastSection()
                             && !isSortIndicatorShown() && length() == count() * defaultSectionSize()
                             && (count() == 0 || sectionResizeMode(0) == Interactive || sectionResizeMode(0) == Fixed);
        if (uniform)
            initializeSections();
        else
            sectionsInserted(parent, first, last);
    }
};

}  // namespace

TFramePacer::TFramePacer(std::function<void()> paint) : Now(SteadyMs), FPaint(std::move(paint))
{
    SetTimer(CreateQtCommTimer());
}

TFramePacer::~TFramePacer() = default;

void TFramePacer::SetTimer(std::unique_ptr<ICommTimer> timer)
{
    FTimer = std::move(timer);
    FTimer->OnTimer = [this] { RunGuarded("list repaint", [&] { Paint(); }); };
}

void TFramePacer::Request()
{
    if (FTimer->IsActive())
        return;
    const qint64 since = Now() - FLast;
    if (!FPainted || since >= kFrameMs || since < 0)
        Paint();
    else
        FTimer->Start(static_cast<int>(kFrameMs - since));
}

bool TFramePacer::Holding() const
{
    if (FTimer->IsActive())
        return true;
    const qint64 since = Now() - FLast;
    return FPainted && since >= 0 && since < kFrameMs;
}

void TFramePacer::Cancel()
{
    FTimer->Stop();
}

void TFramePacer::Paint()
{
    FTimer->Stop();
    FLast = Now();
    FPainted = true;
    FPaint();
}

size_t qHash(const TMeasuredCellDelegate::TLook& look, size_t seed)
{
    return qHashMulti(seed, look.Style, look.Text, look.Font, look.Features, look.State, look.Alignment,
                      look.DecorationPosition, look.Direction, look.CheckState, look.DecorationSize.width(),
                      look.DecorationSize.height(), look.WrapWidth);
}

QSize TMeasuredCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // As the styled delegate measures, with the measure kept.
    if (const QVariant size = index.data(Qt::SizeHintRole); size.isValid())
        return size.toSize();
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const bool wrapped = cell.features.testFlag(QStyleOptionViewItem::WrapText);
    const TLook look{.Style = style,
                     .Text = cell.text,
                     .Font = cell.font,
                     .Features = static_cast<int>(cell.features.toInt()),
                     .State = static_cast<int>(cell.state.toInt()),
                     .Alignment = static_cast<int>(cell.displayAlignment.toInt()),
                     .DecorationPosition = static_cast<int>(cell.decorationPosition),
                     .Direction = static_cast<int>(cell.direction),
                     .CheckState = static_cast<int>(cell.checkState),
                     .DecorationSize = cell.features.testFlag(QStyleOptionViewItem::HasDecoration) ? cell.decorationSize : QSize(),
                     .WrapWidth = wrapped ? cell.rect.width() : -1};
    if (const auto known = FMeasures.constFind(look); known != FMeasures.cend())
        return *known;
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), widget);
    if (FMeasures.size() >= kMaxMeasures)
        FMeasures.clear();
    FMeasures.insert(look, size);
    return size;
}

namespace {

// One line of text laid out in a cell's text rectangle as the style lays it out.
void LayOutLine(QTextLayout& layout, const QTextOption& option, int width)
{
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

}  // namespace

const TMeasuredCellDelegate::TLaidOutText& TMeasuredCellDelegate::LaidOut(const TTextKey& key) const
{
    if (const auto known = FTexts.constFind(key); known != FTexts.cend())
        return **known;
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    const auto direction = static_cast<Qt::LayoutDirection>(key.Direction);
    textOption.setTextDirection(direction);
    textOption.setAlignment(QStyle::visualAlignment(direction, Qt::Alignment::fromInt(key.Alignment)));
    auto text = std::make_shared<TLaidOutText>();
    text->Layout = std::make_unique<QTextLayout>(key.Text, key.Font);
    // The glyphs are kept for the paint, not shaped a second time to draw them.
    text->Layout->setCacheEnabled(true);
    LayOutLine(*text->Layout, textOption, key.Width);
    text->Size = text->Layout->boundingRect().size().toSize();
    if (text->Layout->lineCount() > 0 && text->Layout->lineAt(0).naturalTextWidth() > key.Width) {
        const QString elided = QFontMetrics(key.Font).elidedText(key.Text, static_cast<Qt::TextElideMode>(key.Elide), key.Width);
        text->Layout = std::make_unique<QTextLayout>(elided, key.Font);
        text->Layout->setCacheEnabled(true);
        LayOutLine(*text->Layout, textOption, key.Width);
    }
    if (FTexts.size() >= kMaxMeasures)
        FTexts.clear();
    return **FTexts.insert(key, std::move(text));
}

size_t qHash(const TMeasuredCellDelegate::TTextKey& key, size_t seed)
{
    return qHashMulti(seed, key.Text, key.Font, key.Width, key.Alignment, key.Direction, key.Elide);
}

void TMeasuredCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Wrapped, several lines, being edited or under or over its image: as the styled delegate paints.
    const bool beside = cell.decorationPosition == QStyleOptionViewItem::Left || cell.decorationPosition == QStyleOptionViewItem::Right;
    const bool oneLine = beside && !cell.features.testFlag(QStyleOptionViewItem::WrapText) && !cell.state.testFlag(QStyle::State_Editing)
                         && !cell.text.contains(QLatin1Char('\n')) && !cell.text.contains(QChar::LineSeparator)
                         && !cell.text.contains(QChar(0x9c));
    if (!oneLine || cell.text.isEmpty()) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    // The style paints the background, check and image; with no text it measures none. The text's
    // rectangle does not hang on the text unless it wraps. The focus frame goes over the text.
    QStyleOptionViewItem frame = cell;
    frame.text.clear();
    frame.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &frame, painter, widget);
    const int margin = style->proxy()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect =
        style->proxy()->subElementRect(QStyle::SE_ItemViewItemText, &frame, widget).adjusted(margin, 0, -margin, 0);
    const TTextKey key{.Text = cell.text,
                       .Font = cell.font,
                       .Width = textRect.width(),
                       .Alignment = static_cast<int>(cell.displayAlignment.toInt()),
                       .Direction = static_cast<int>(cell.direction),
                       .Elide = static_cast<int>(cell.textElideMode)};
    const TLaidOutText& text = LaidOut(key);
    // Placed by the whole text's height; a text wider than the cell is drawn elided.
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, cell.displayAlignment, text.Size, textRect);
    const QPointF at(textRect.x(), placed.top());
    QPalette::ColorGroup group = cell.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !cell.state.testFlag(QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setPen(cell.palette.color(group, cell.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    text.Layout->draw(painter, at);
    if (cell.state.testFlag(QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(cell);
        focus.rect = style->proxy()->subElementRect(QStyle::SE_ItemViewItemFocusRect, &frame, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup = cell.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            cell.palette.color(focusGroup, cell.state.testFlag(QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->proxy()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

TQueryListView::TQueryListView(TDataQuery& query, QWidget* parent)
    : QTableView(parent), FQuery(query), FRowsPacer([this] { RepaintChangedRows(); })
{
    setVerticalScrollBar(new TQuietScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new TQuietScrollBar(Qt::Horizontal, this));
    auto* rows = new TRowHeader(this);
    setVerticalHeader(rows);
    setModel(&query.Model());
    // The row header learns of new rows from the list (its own handling is Qt's less its timer),
    // where it did, before the list's own handlers that place them.
    if (QObject::disconnect(&query.Model(), SIGNAL(rowsInserted(QModelIndex, int, int)), rows,
                            SLOT(sectionsInserted(QModelIndex, int, int))))
        connect(&query.Model(), &QAbstractItemModel::rowsInserted, rows, &TRowHeader::RowsInserted);
    query.SetSelectionModel(selectionModel());
    query.Model().HeaderImages = [](int image) -> QVariant { return SortImage(image); };
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setItemDelegate(new TMeasuredCellDelegate(this));
    // The rows stay where they are when the list is narrowed or shortened (a scroll bar comes):
    // nothing to repaint then, where a whole page would be. Right to left, the columns move with
    // the right edge, and a resize repaints all (viewportEvent).
    viewport()->setAttribute(Qt::WA_StaticContents);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A fit measures the rows in sight only: it runs after every change, and a list may hold a
    // million rows.
    horizontalHeader()->setResizeContentsPrecision(0);
    disconnect(horizontalHeader(), SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TQueryListView::SectionResized);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { RunGuarded("list header click", [&] { HeaderClicked(section); }); });
    connect(&query.Model(), &QAbstractItemModel::modelReset, this, [this] { RowsArrived(); });
    // A changed row count would lay out and repaint the whole list: a reset still does that (through
    // the view's own reset), rows inserted or removed repaint from where they are.
    disconnect(verticalHeader(), &QHeaderView::sectionCountChanged, this, nullptr);
    // The fit of the rows first: its queued call then runs before the repaint the rows ask for,
    // and the widened columns are shown by that same paint.
    connect(&query.Model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Rows waiting to be measured that these push down.
        const int count = last - first + 1;
        if (FFitLast >= first) {
            FFitLast += count;
            if (FFitFirst >= first)
                FFitFirst += count;
        }
        RowsArrived(first, last, true);
        RowsChanged(first, false);
    });
    // Rows removed bring others into sight.
    connect(&query.Model(), &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) {
        RowsChanged(first, true);
        RowsArrived();
    });
    // Rows that change or scroll into sight may need wider columns than the first ones did.
    connect(&query.Model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { RowsArrived(topLeft.row(), bottomRight.row()); });
    connect(&query.Model(), &QAbstractItemModel::layoutChanged, this, [this] { RowsArrived(); });
    connect(&query.Model(), &QAbstractItemModel::headerDataChanged, this, [this] { RowsArrived(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RowsArrived(); });
}

void TQueryListView::RowsChanged(int first, bool removed)
{
    FRowsRemoved = FRowsRemoved || removed;
    // With rows of one height the list's scroll range is the row count less a page. While the bar
    // stays needed and its value in range, setting just that spares the scroll area a layout of
    // its children, which repaints the whole list.
    QScrollBar* bar = verticalScrollBar();
    const int rows = model()->rowCount();
    const int maximum = rows - bar->pageStep();
    const bool perItem = verticalScrollMode() == QAbstractItemView::ScrollPerItem;
    if (perItem && bar->maximum() > 0 && maximum > 0 && bar->value() <= maximum) {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, maximum);
        if (BelowPage(first))
            return;
    } else if (FRowsPacer.Holding()) {
        // Laid out with the frame's repaint: the scroll bar that the rows bring comes with them.
        FLayoutAtFrame = true;
    } else {
        updateGeometries();
    }
    FFirstChangedRow = std::min(FFirstChangedRow, first);
    FRowsPacer.Request();
}

void TQueryListView::RepaintChangedRows()
{
    if (std::exchange(FLayoutAtFrame, false))
        updateGeometries();
    // The columns widen first, in the same paint.
    if (FFitAtFrame && !FFitQueued)
        RunFit();
    const int first = std::exchange(FFirstChangedRow, std::numeric_limits<int>::max());
    const int rows = model()->rowCount();
    int top = 0;
    if (first < rows)
        top = rowViewportPosition(first);
    else if (rows > 0)
        top = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    // Below the last row the list shows nothing, unless rows went from there.
    const int bottom = std::exchange(FRowsRemoved, false) ? viewport()->height() : RowsBottom();
    QWidget* area = viewport();
    if (top < bottom)
        area->update(0, std::max(top, 0), area->width(), bottom - std::max(top, 0));
}

int TQueryListView::RowsBottom() const
{
    const int rows = model()->rowCount();
    const int height = viewport()->height();
    if (rows == 0)
        return 0;
    // Rows hidden or moved: the last one need not be the lowest.
    if (verticalHeader()->hiddenSectionCount() > 0 || verticalHeader()->sectionsMoved())
        return height;
    const int last = rows - 1;
    return std::clamp(rowViewportPosition(last) + rowHeight(last), 0, height);
}

QString CutCellText(const QTableView& view, const QModelIndex& index)
{
    if (!index.isValid() || view.sizeHintForIndex(index).width() <= view.columnWidth(index.column()))
        return {};
    return index.data(Qt::DisplayRole).toString();
}

void ShowCutCellTooltip(const QTableView& view, const QHelpEvent& help)
{
    const QModelIndex index = view.indexAt(help.pos());
    if (const QString text = CutCellText(view, index); !text.isEmpty())
        QToolTip::showText(help.globalPos(), text, view.viewport(), view.visualRect(index));
    else
        QToolTip::hideText();
}

namespace {

// Answers the tooltip events of a table's viewport.
class TCutCellTips : public QObject {
public:
    explicit TCutCellTips(QTableView& view) : QObject(&view), FView(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FView.viewport() || event->type() != QEvent::ToolTip)
            return false;
        ShowCutCellTooltip(FView, *static_cast<QHelpEvent*>(event));
        return true;
    }

private:
    QTableView& FView;
};

}  // namespace

void ShowCutCellsInTooltips(QTableView& view)
{
    view.viewport()->installEventFilter(new TCutCellTips(view));
}

QString TQueryListView::CutCellText(const QModelIndex& index) const
{
    return ovd::CutCellText(*this, index);
}

bool TQueryListView::viewportEvent(QEvent* event)
{
    // A column narrower than its text (dragged so, or saved so) still lets the text be read whole.
    if (event->type() == QEvent::ToolTip) {
        ShowCutCellTooltip(*this, *static_cast<QHelpEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::Resize && isRightToLeft())
        viewport()->update();
    // A paint of the whole list shows what the pending repaint would have.
    if (event->type() == QEvent::Paint && static_cast<QPaintEvent*>(event)->region().contains(viewport()->rect())) {
        FRowsPacer.Cancel();
        FFirstChangedRow = std::numeric_limits<int>::max();
        // Rows it shows that wait to be measured are measured after it.
        if (std::exchange(FFitAtFrame, false))
            QueueFit();
    }
    return QTableView::viewportEvent(event);
}

void TQueryListView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        // Widths set before the list was first seen are its defaults.
        for (int section = 0; section < FQuery.Model().columnCount(); ++section)
            if (!FFitWidths.contains(section))
                FFitWidths[section] = columnWidth(section);
        RowsArrived();
    }
}

void TQueryListView::RowsArrived()
{
    FFitAll = true;
    QueueFit();
}

bool TQueryListView::BelowPage(int row) const
{
    // The bar's value is the top row: rows below the page are out of sight. Only while the header
    // holds every row in its own place, or a row's number would not be its place on the page.
    const QScrollBar* bar = verticalScrollBar();
    const QHeaderView* rows = verticalHeader();
    return verticalScrollMode() == QAbstractItemView::ScrollPerItem && bar->maximum() > 0
           && rows->hiddenSectionCount() == 0 && !rows->sectionsMoved() && row > bar->value() + bar->pageStep() + 1;
}

void TQueryListView::RowsArrived(int first, int last, bool inserted)
{
    // Rows that arrive below the page have nothing to measure (a fit measures the rows in sight,
    // and rows that scroll into sight are measured then): no fit is queued for them, and none
    // asks the header for the rows in sight, which after rows came in counts every row again.
    if (BelowPage(first))
        return;
    FFitFirst = std::min(FFitFirst, first);
    FFitLast = std::max(FFitLast, last);
    if (inserted && !FFitQueued && FShownOnce && FRowsPacer.Holding()) {
        FFitAtFrame = true;
        return;
    }
    QueueFit();
}

void TQueryListView::QueueFit()
{
    if (FFitQueued || !FShownOnce)
        return;
    // After the event that filled the list: its view puts its remembered widths back first.
    FFitQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FFitQueued = false;
            RunFit();
        },
        Qt::QueuedConnection);
}

void TQueryListView::RunFit()
{
    FFitAtFrame = false;
    const bool all = std::exchange(FFitAll, false);
    const int first = std::exchange(FFitFirst, std::numeric_limits<int>::max());
    const int last = std::exchange(FFitLast, -1);
    RunGuarded("list column fit", [&] {
        if (all || FAdoptWidths)
            FitColumnsToContents();
        else
            FitRows(first, last);
    });
}

void TQueryListView::KeepColumnWidths()
{
    // Taken at the next fit, once the caller has set them.
    FAdoptWidths = true;
    RowsArrived();
}

int TQueryListView::ColumnFitWidth(int section) const
{
    return ColumnWidthInSight(*this, section);
}

int TQueryListView::CellFitWidth(int row, int section) const
{
    // As the table's own column hint measures a cell.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = model()->index(row, section, rootIndex());
    option.rect = QRect(columnViewportPosition(section), rowViewportPosition(row), columnWidth(section), rowHeight(row));
    return itemDelegateForIndex(index)->sizeHint(option, index).width() + (showGrid() ? 1 : 0);
}

void TQueryListView::FitColumnsToContents()
{
    FitColumns([this](int section) { return ColumnFitWidth(section); });
}

void TQueryListView::FitRows(int first, int last)
{
    const int top = rowAt(0);
    if (top < 0 || last < 0)
        return;
    const int bottom = rowAt(viewport()->height() - 1);
    first = std::max(first, top);
    last = std::min(last, bottom < 0 ? model()->rowCount() - 1 : bottom);
    if (first > last)
        return;
    FitColumns([&](int section) {
        int wanted = 0;
        for (int row = first; row <= last; ++row)
            if (!isRowHidden(row))
                wanted = std::max(wanted, CellFitWidth(row, section));
        return wanted;
    });
}

void TQueryListView::FitColumns(const std::function<int(int section)>& wanted)
{
    const bool adopt = std::exchange(FAdoptWidths, false);
    int firstWidened = -1;
    for (int section = 0; section < FQuery.Model().columnCount(); ++section) {
        const int width = columnWidth(section);
        if (adopt)
            FFitWidths[section] = width;
        if (FFitWidths.value(section, -1) != width || width == 0 || isColumnHidden(section))
            continue;
        const int fit = wanted(section);
        if (fit > width) {
            FFitting = true;
            setColumnWidth(section, fit);
            FFitting = false;
            FFitWidths[section] = fit;
            const int at = horizontalHeader()->visualIndex(section);
            if (firstWidened < 0 || at < horizontalHeader()->visualIndex(firstWidened))
                firstWidened = section;
        }
    }
    if (firstWidened < 0)
        return;
    updateGeometries();
    // The widened column and those after it move; below the last row is nothing to move.
    QWidget* area = viewport();
    const int x = columnViewportPosition(firstWidened);
    const int bottom = RowsBottom();
    if (isRightToLeft())
        area->update(0, 0, x + columnWidth(firstWidened), bottom);
    else
        area->update(x, 0, area->width() - x, bottom);
}

void TQueryListView::SectionResized(int section, int oldSize, int newSize)
{
    // A fit lays out and repaints once for all it widens; other resizes (a drag) as the table does.
    if (!FFitting)
        columnResized(section, oldSize, newSize);
}

void TQueryListView::SetDefaultColumnWidths()
{
    for (int section = 0; section < FQuery.Model().columnCount(); ++section) {
        const int width = FQuery.GetDefaultColumnWidth(FQuery.GetColumnId(FQuery.Model().ColumnPosition(section)));
        setColumnWidth(section, width);
        FFitWidths[section] = width;
    }
}

void TQueryListView::HeaderClicked(int section)
{
    const int column = FQuery.GetColumnId(FQuery.Model().ColumnPosition(section));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const struct TRestoreCursor {
        ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    FQuery.SortByColumn(column, TDataQuery::GetSortModifier(QGuiApplication::keyboardModifiers()));
}

TFramePacer& TQueryListView::ScrollBarPacer(Qt::Orientation orientation) const
{
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    return static_cast<TQuietScrollBar*>(bar)->Pacer;
}

QPixmap TQueryListView::SortImage(int image)
{
    static std::array<QPixmap, 2 * kImagesPerDirection + 1> cache;
    if (image < 1 || image > 2 * kImagesPerDirection)
        return {};
    QPixmap& pixmap = cache[static_cast<std::size_t>(image)];
    if (!pixmap.isNull())
        return pixmap;
    const bool descending = image > kImagesPerDirection;
    const int step = descending ? image - kImagesPerDirection : image;
    pixmap = QPixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    if (descending) {
        arrow.moveTo(1, 5);
        arrow.lineTo(9, 5);
        arrow.lineTo(5, 11);
    } else {
        arrow.moveTo(1, 11);
        arrow.lineTo(9, 11);
        arrow.lineTo(5, 5);
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(64, 64, 64));
    if (step > 1) {
        QFont font = painter.font();
        font.setPixelSize(8);
        painter.setFont(font);
        const QString number = step == kImagesPerDirection ? QStringLiteral("+") : QString::number(step - 1);
        painter.drawText(QRect(9, 6, 7, 10), Qt::AlignCenter, number);
    }
    return pixmap;
}

}  // namespace ovd
