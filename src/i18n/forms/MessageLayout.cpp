/*
 * Computes the geometry of a message box and prepares its text, without creating a widget.
 * MessageCharSize yields the character size from which LayOutMessageBox scales margins, spacings
 * and buttons through MulDiv; the caller measures the text beforehand, after OneKindOfLineBreak.
 */
#include "i18n/forms/MessageLayout.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdlib>

namespace ovd {

// Adds half the divisor to the absolute values and restores the sign last: 10 * 7 / 4 is (70 + 2)
// / 4 = 18, and -18 for -10. c must not be 0.
int MulDiv(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    return static_cast<int>((std::llabs(product) + half) / std::llabs(c) * (negative ? -1 : 1));
}

QString OneKindOfLineBreak(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            result += c;
            continue;
        }
        result += QLatin1Char('\n');
        // The other character of a pair belongs to the same break.
        const QChar partner = c == QLatin1Char('\r') ? QLatin1Char('\n') : QLatin1Char('\r');
        // Only the opposite character is skipped, so "\n\n" remains two breaks and "\r\n\r\n"
        // becomes two.
        if (i + 1 < text.size() && text[i + 1] == partner)
            ++i;
    }
    return result;
}

QSize MessageCharSize(const QFontMetrics& metrics)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {metrics.horizontalAdvance(letters) / 52, metrics.height()};
}

// Horizontal measures are in quarters of the character width, vertical ones in eighths of its
// height. With 7 x 16 characters a button is 88 x 28 and the margins are 14 and 16.
TMessageLayout LayOutMessageBox(QSize charSize, QSize textSize, bool hasIcon, int buttonCount, QSize screen)
{
    const int w = charSize.width();
    const int h = charSize.height();
    TMessageLayout l;
    l.HorzMargin = MulDiv(8, w, 4);
    l.VertMargin = MulDiv(8, h, 8);
    l.HorzSpacing = MulDiv(10, w, 4);
    l.VertSpacing = MulDiv(10, h, 8);
    l.ButtonWidth = MulDiv(50, w, 4);
    l.ButtonHeight = MulDiv(14, h, 8);
    l.ButtonSpacing = MulDiv(4, w, 4);

    l.IconText = textSize;
    if (hasIcon) {
        l.IconText.rwidth() += l.HorzSpacing + kMessageIconSize;
        l.IconText.setHeight(std::max(l.IconText.height(), kMessageIconSize));
    }
    // The gaps are one fewer than the buttons; without buttons the formula would give a negative
    // width.
    l.ButtonGroupWidth = buttonCount > 0 ? buttonCount * l.ButtonWidth + (buttonCount - 1) * l.ButtonSpacing : 0;
    l.Client = QSize(std::max(l.IconText.width(), l.ButtonGroupWidth) + 2 * l.HorzMargin,
                     l.IconText.height() + l.ButtonHeight + l.VertSpacing + 2 * l.VertMargin);
    l.Position = QPoint(screen.width() / 2 - l.Client.width() / 2, screen.height() / 2 - l.Client.height() / 2);
    if (hasIcon)
        l.Image = QRect(l.HorzMargin, l.VertMargin, kMessageIconSize, kMessageIconSize);
    // The text is aligned to the right end of the icon-and-text block: 200 wide with an icon, the
    // block is 250 and the text starts at 250 - 200 + 14 = 64.
    l.Message = QRect(l.IconText.width() - textSize.width() + l.HorzMargin, l.VertMargin, textSize.width(),
                      textSize.height());
    int left = (l.Client.width() - l.ButtonGroupWidth) / 2;
    const int top = l.IconText.height() + l.VertMargin + l.VertSpacing;
    for (int i = 0; i < buttonCount; ++i) {
        l.Buttons.append(QRect(left, top, l.ButtonWidth, l.ButtonHeight));
        left += l.ButtonWidth + l.ButtonSpacing;
    }
    return l;
}

}  // namespace ovd
