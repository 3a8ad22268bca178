/*
 * Computes where a glyph and a caption go on a button face and paints them there. The computation
 * is a free function fed by a plain input struct, so it needs font metrics but no widget. The
 * button gathers its state into that struct for each paint and each layout query and keeps no
 * cached result, which is why a changed property needs nothing more than a repaint.
 */
#include "app/controls/OurSpeedButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace ovd {
namespace {

// The border a button face keeps around its client area.
constexpr int kFlatBorder = 1;
constexpr int kRaisedBorder = 2;

bool GlyphBeside(TButtonLayout layout)
{
    return layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
}

int WrapFlags(Qt::Alignment alignment)
{
    // Measuring and painting both build their flags here. Only the horizontal part of the
    // alignment passes, so wrapped lines start at the top of their bounds.
    return static_cast<int>(Qt::TextWordWrap | Qt::AlignTop | (alignment & Qt::AlignHorizontal_Mask));
}

}  // namespace

TButtonGlyphLayout CalcButtonLayout(const TButtonLayoutInput& in, const QFontMetrics& metrics)
{
    TButtonGlyphLayout out;
    const QSize client = in.Client.size();
    const QSize glyph = in.GlyphSize;
    int margin = in.Margin;
    int spacing = in.Spacing;

    QSize text;
    if (!in.Caption.isEmpty()) {
        if (in.WordWrap) {
            // For a client 100 wide, a wrap margin of 2, a 16-pixel glyph at the left, spacing 4
            // and margin -1, the caption gets 100 - 4 - 16 - 4 = 76. Automatic values of -1 take
            // nothing off, as they are worked out only after the text is measured.
            int width = client.width() - 2 * in.WordWrapMargin;
            if (GlyphBeside(in.Layout))
                width -= glyph.width();
            if (spacing > 0)
                width -= spacing;
            if (margin > 0)
                width -= margin;
            out.MeasureWidth = width;
            // The zero height does not limit the result: the returned rectangle grows downwards
            // with the number of lines.
            text = metrics.boundingRect(QRect(0, 0, width, 0), WrapFlags(Qt::AlignLeft), in.Caption).size();
        } else {
            out.MeasureWidth = client.width();
            text = QSize(metrics.horizontalAdvance(in.Caption), metrics.height());
        }
    }

    QPoint glyphPos;
    QPoint textPos;
    const bool beside = GlyphBeside(in.Layout);
    if (beside) {
        // Adding 1 rounds an odd remainder up: a 16-pixel glyph in a height of 21 goes to (21 - 16
        // + 1) / 2 = 3.
        glyphPos.setY((client.height() - glyph.height() + 1) / 2);
        textPos.setY((client.height() - text.height() + 1) / 2);
    } else {
        glyphPos.setX((client.width() - glyph.width() + 1) / 2);
        textPos.setX((client.width() - text.width() + 1) / 2);
    }
    // With just a glyph or just a caption there is no gap to keep. This also replaces a spacing of
    // -1, so a lone item with an automatic margin is centred and not put at a third.
    if (text.width() == 0 || glyph.width() == 0)
        spacing = 0;
    const int clientExtent = beside ? client.width() : client.height();
    const int glyphExtent = beside ? glyph.width() : glyph.height();
    const int textExtent = beside ? text.width() : text.height();
    if (margin == -1) {
        if (spacing == -1) {
            // Margin, gap and far margin are equal: extent 100, glyph 16 and text 54 leave 30, so
            // the glyph starts at 10 and the text at 36, ending at 90.
            margin = (clientExtent - (glyphExtent + textExtent)) / 3;
            spacing = margin;
        } else {
            // The glyph, gap and text are centred as one block: with the same sizes and spacing 4,
            // the margin is (100 - 74 + 1) / 2 = 13.
            margin = (clientExtent - (glyphExtent + spacing + textExtent) + 1) / 2;
        }
    } else if (spacing == -1) {
        // The text is centred in what the fixed margin and the glyph leave: with margin 5, (100 -
        // 21 - 54) / 2 gives a gap of 12.
        spacing = (clientExtent - (margin + glyphExtent) - textExtent) / 2;
    }
    switch (in.Layout) {
    case TButtonLayout::blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + glyph.width() + spacing);
        break;
    case TButtonLayout::blGlyphRight:
        glyphPos.setX(client.width() - margin - glyph.width());
        textPos.setX(glyphPos.x() - spacing - text.width());
        break;
    case TButtonLayout::blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + glyph.height() + spacing);
        break;
    case TButtonLayout::blGlyphBottom:
        glyphPos.setY(client.height() - margin - glyph.height());
        textPos.setY(glyphPos.y() - spacing - text.height());
        break;
    }
    const QPoint origin = in.Client.topLeft() + in.Offset;
    out.GlyphPos = glyphPos + origin;
    out.TextBounds = QRect(textPos + origin, text);
    return out;
}

TOurSpeedButton::TOurSpeedButton(QWidget* parent) : QToolButton(parent)
{
    resize(kDefaultSize, kDefaultSize);
}

void TOurSpeedButton::SetLayout(TButtonLayout value)
{
    // The exchange stores the new value and yields the old one, so setting the same value again
    // causes no repaint.
    if (std::exchange(FLayout, value) != value)
        update();
}

void TOurSpeedButton::SetMargin(int value)
{
    if (std::exchange(FMargin, value) != value)
        update();
}

void TOurSpeedButton::SetSpacing(int value)
{
    if (std::exchange(FSpacing, value) != value)
        update();
}

void TOurSpeedButton::SetWordWrap(bool value)
{
    if (std::exchange(FWordWrap, value) != value)
        update();
}

void TOurSpeedButton::SetWordWrapMargin(int value)
{
    if (std::exchange(FWordWrapMargin, value) != value)
        update();
}

void TOurSpeedButton::SetWordWrapAlignment(Qt::Alignment value)
{
    if (std::exchange(FWordWrapAlignment, value) != value)
        update();
}

QRect TOurSpeedButton::ClientRect() const
{
    const int border = autoRaise() ? kFlatBorder : kRaisedBorder;
    return rect().adjusted(border, border, -border, -border);
}

QPixmap TOurSpeedButton::Glyph() const
{
    if (icon().isNull())
        return {};
    return icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

TButtonGlyphLayout TOurSpeedButton::CurrentLayout() const
{
    const QPixmap glyph = Glyph();
    const bool pressed = isDown() || isChecked();
    // The glyph size is taken in device-independent pixels, the unit of the client rectangle; raw
    // pixmap pixels would misplace it on a scaled display.
    return CalcButtonLayout({.Client = ClientRect(),
                             .Offset = pressed ? QPoint(1, 1) : QPoint(0, 0),
                             .Caption = text(),
                             .GlyphSize = glyph.isNull() ? QSize(0, 0) : glyph.deviceIndependentSize().toSize(),
                             .Layout = FLayout,
                             .Margin = FMargin,
                             .Spacing = FSpacing,
                             .WordWrap = FWordWrap,
                             .WordWrapMargin = FWordWrapMargin},
                            fontMetrics());
}

void TOurSpeedButton::paintEvent(QPaintEvent* e)
{
    (void)e;
    QStylePainter painter(this);
    QStyleOptionToolButton face;
    initStyleOption(&face);
    // The style draws the face alone. Left in the option, the caption and icon would be drawn a
    // second time at the style's own positions.
    face.text.clear();
    face.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, face);

    const TButtonGlyphLayout layout = CurrentLayout();
    const QPixmap glyph = Glyph();
    if (!glyph.isNull())
        painter.drawPixmap(layout.GlyphPos, glyph);
    if (text().isEmpty())
        return;
    // Wrapped lines are aligned within the measured bounds, as wide as the longest line, and not
    // across the whole button.
    const int flags = FWordWrap ? WrapFlags(FWordWrapAlignment) : static_cast<int>(Qt::AlignCenter | Qt::TextSingleLine);
    if (isEnabled()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(layout.TextBounds, flags, text());
    } else {
        // Embossed: the highlight one pixel right and down, then the shadow in place.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(layout.TextBounds.translated(1, 1), flags, text());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(layout.TextBounds, flags, text());
    }
}

}  // namespace ovd
