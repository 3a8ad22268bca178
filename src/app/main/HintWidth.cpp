/*
 * Takes over the tooltip event of widgets with plain text, measures the room from the cursor to
 * the window's right edge, wraps the text to it and shows the result. Other events and hints go on
 * to their usual handling.
 */
#include "app/main/HintWidth.h"

#include <QHelpEvent>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

namespace ovd {

namespace {

QStringList WrapParagraph(const QString& paragraph, const QFont& font, int maxWidth)
{
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxWidth);
        // The layout keeps the blank at a break in the line before it, which is why the blanks at
        // line ends are cut off below.
        lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    for (QString& line : lines) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    }
    // An empty paragraph gives one empty string, so that blank lines in the hint survive the join.
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

}  // namespace

QString WrapHintText(const QString& text, const QFont& font, int maxWidth)
{
    if (maxWidth <= 0)
        return text;
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines << WrapParagraph(paragraph, font, maxWidth);
    return lines.join(QLatin1Char('\n'));
}

int HintWidthLimit(const QWidget& widget, const QPoint& globalCursor)
{
    const QWidget* window = widget.window();
    // The hint's label has a margin of one pixel and the style's frame on each side.
    const int frame = 2 * (1 + widget.style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, &widget));
    // With a window 800 wide, the cursor at 600 and a frame width of 1, this is 800 - 600 - 4 =
    // 196.
    return window->width() - window->mapFromGlobal(globalCursor).x() - frame;
}

bool THintWidthFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QString text = widget->toolTip();
    // Rich text wraps by itself; widgets without a hint of their own (item views) show their items'.
    if (text.isEmpty() || Qt::mightBeRichText(text))
        return false;
    const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
    QToolTip::showText(at, WrapHintText(text, QToolTip::font(), HintWidthLimit(*widget, at)), widget, {}, kHintHideMs);
    return true;
}

}  // namespace ovd
