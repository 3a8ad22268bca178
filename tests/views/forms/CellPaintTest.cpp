// The list's cells are painted pixel for pixel as the styled delegate paints them.

#include "views/forms/QueryListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace ovd {
namespace {

// Renders one table cell at a time into an off-screen image, once with QStyledItemDelegate and
// once with TMeasuredCellDelegate, and requires both images to be equal. A case holds the text and
// the style option values; PaintCell turns them into a QStyleOptionViewItem and paints through the
// base class reference, so both delegates get the same input. The model, the view and both
// delegates live through the whole run, so whatever a delegate keeps from one cell is still there
// for the next.
struct TCellCase {
    const char* Name;
    QString Text;
    int Width = 120;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStyle::State State = QStyle::State_Enabled | QStyle::State_Active;
    Qt::TextElideMode Elide = Qt::ElideRight;
    bool Bold = false;
    bool Image = false;
    Qt::LayoutDirection Direction = Qt::LeftToRight;
    bool Wrap = false;
    bool Check = false;
};

QImage PaintCell(const QStyledItemDelegate& delegate, QTableView& view, const QModelIndex& index, const TCellCase& cell)
{
    // The image is 8 pixels wider and higher than the cell, which starts at (4, 4). That leaves a
    // 4-pixel margin on each side, where paint that strays outside the cell shows up in the
    // comparison. A cell 70 wide gives an image 78 wide, with the cell in columns 4 to 73.
    const int height = view.fontMetrics().height() + 6;
    QImage image(cell.Width + 8, height + 8, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without the fill two equal paintings could still
    // compare as different.
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    // Takes palette, font metrics, state, rectangle and direction from the view, so it has to come
    // before the case's own values, which it would otherwise overwrite.
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(4, 4, cell.Width, height);
    option.state = cell.State;
    option.direction = cell.Direction;
    option.displayAlignment = cell.Alignment;
    option.textElideMode = cell.Elide;
    option.decorationSize = QSize(16, 16);
    // Only wrapping is set here. The delegate adds the features for text, image and check box
    // itself, from the roles of the index.
    option.features = cell.Wrap ? QStyleOptionViewItem::WrapText : QStyleOptionViewItem::None;
    option.showDecorationSelected = true;
    QPainter painter(&image);
    // A clip of the painter's own, as the view's paint has, which the cell must keep inside.
    painter.setClipRect(image.rect());
    delegate.paint(&painter, option, index);
    return image;
}

TEST(CellPaintTest, ACellOfTheListLooksAsTheStyledDelegatePaintsIt)
{
    // Members a case leaves out keep the defaults of the struct, so "plain" is 120 wide,
    // left-aligned, enabled and active. Designated initialisers must follow the order of
    // declaration.
    const QList<TCellCase> cases{
        {.Name = "plain", .Text = QStringLiteral("RPS-000100")},
        {.Name = "cut at the right", .Text = QStringLiteral("Remote Communications Lost"), .Width = 70},
        {.Name = "cut in the middle", .Text = QStringLiteral("Remote Communications Lost"), .Width = 70, .Elide = Qt::ElideMiddle},
        {.Name = "cut at the left", .Text = QStringLiteral("Remote Communications Lost"), .Width = 70, .Elide = Qt::ElideLeft},
        {.Name = "narrower than the ellipsis", .Text = QStringLiteral("14:47:07"), .Width = 6},
        {.Name = "right", .Text = QStringLiteral("1234"), .Alignment = Qt::AlignRight | Qt::AlignVCenter},
        {.Name = "centred", .Text = QStringLiteral("Major"), .Alignment = Qt::AlignCenter},
        {.Name = "top", .Text = QStringLiteral("Major"), .Alignment = Qt::AlignLeft | Qt::AlignTop},
        {.Name = "selected", .Text = QStringLiteral("\\Storm"), .State = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected},
        {.Name = "selected with focus, cut",
         .Text = QStringLiteral("17/12/2026"),
         .Width = 40,
         .State = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected | QStyle::State_HasFocus},
        {.Name = "focus", .Text = QStringLiteral("17/12/2026"), .State = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus},
        {.Name = "selected, window inactive", .Text = QStringLiteral("Major"), .State = QStyle::State_Enabled | QStyle::State_Selected},
        {.Name = "disabled", .Text = QStringLiteral("Major"), .State = QStyle::State_None},
        {.Name = "bold", .Text = QStringLiteral("Acknowledged"), .Bold = true},
        {.Name = "image and text", .Text = QStringLiteral("Minor"), .Image = true},
        {.Name = "image, selected, cut",
         .Text = QStringLiteral("Remote Communications Lost"),
         .Width = 60,
         .State = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected | QStyle::State_HasFocus,
         .Image = true},
        {.Name = "checked, image, cut", .Text = QStringLiteral("Remote Communications Lost"), .Width = 90, .Image = true, .Check = true},
        {.Name = "right to left", .Text = QStringLiteral("RPS-000100"), .Direction = Qt::RightToLeft},
        {.Name = "right to left, cut", .Text = QStringLiteral("Remote Communications Lost"), .Width = 70, .Direction = Qt::RightToLeft},
        {.Name = "two lines", .Text = QStringLiteral("first\nsecond")},
        {.Name = "wrapped", .Text = QStringLiteral("Remote Communications Lost"), .Width = 70, .Wrap = true},
    };
    QStandardItemModel model(1, 1);
    QTableView view;
    view.setModel(&model);
    const TMeasuredCellDelegate measured;
    const QStyledItemDelegate styled;
    // The same size as the decorationSize in PaintCell, so the image is drawn unscaled.
    QPixmap image(16, 16);
    image.fill(Qt::darkRed);
    // Twice, the second time backwards: each cell is then painted from texts laid out for the
    // cells before it (the same text selected, bold, cut), as a list's repaint paints them.
    QList<TCellCase> twice = cases;
    // The 21 cases become 42 paintings per delegate: "wrapped" is both the 21st and the 22nd,
    // "plain" the first and the last.
    std::reverse(twice.begin(), twice.end());
    twice = cases + twice;
    for (const TCellCase& cell : twice) {
        // Names the case in a failure message. The name is the same in both passes, so it doesn't
        // tell which of them failed.
        SCOPED_TRACE(cell.Name);
        auto* item = new QStandardItem(cell.Text);
        QFont font = view.font();
        font.setBold(cell.Bold);
        item->setFont(font);
        if (cell.Image)
            item->setData(image, Qt::DecorationRole);
        if (cell.Check)
            item->setData(Qt::Checked, Qt::CheckStateRole);
        // The model takes ownership of the item and deletes the one it replaces, so the bare new
        // above needs no delete.
        model.setItem(0, 0, item);
        const QModelIndex index = model.index(0, 0);
        const QImage expected = PaintCell(styled, view, index, cell);
        EXPECT_EQ(PaintCell(measured, view, index, cell), expected);
        // The case shows something the delegate draws (a cell narrower than the ellipsis shows nothing).
        QImage blank = expected;
        // Two delegates that both painted nothing would pass the equality above; comparing with an
        // all-white image of the same size rules that out.
        blank.fill(Qt::white);
        // Only the 6-pixel case falls below this limit; the next narrowest is 40.
        if (cell.Width > 10) {
            EXPECT_NE(expected, blank);
        }
    }
}

}  // namespace
}  // namespace ovd
