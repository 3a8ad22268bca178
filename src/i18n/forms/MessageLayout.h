#pragma once
// Where the parts of a message box go, from the character size of the message font: the
// arithmetic alone, so that it can be checked without a window.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;

namespace ovd {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);
// "\r\n", "\n\r" and a lone "\r" each become one "\n": messages come with any of them.
QString OneKindOfLineBreak(const QString& text);
// Average width of the 52 letters, truncated; and the character height.
QSize MessageCharSize(const QFontMetrics& metrics);

struct TMessageLayout {
    int HorzMargin = 0;
    int VertMargin = 0;
    int HorzSpacing = 0;
    int VertSpacing = 0;
    int ButtonWidth = 0;
    int ButtonHeight = 0;
    int ButtonSpacing = 0;
    QSize IconText;
    int ButtonGroupWidth = 0;
    QSize Client;
    QPoint Position;  // centred on the screen
    QRect Image;      // empty without an icon
    QRect Message;
    QList<QRect> Buttons;  // left to right
};

constexpr int kMessageIconSize = 32;

TMessageLayout LayOutMessageBox(QSize charSize, QSize textSize, bool hasIcon, int buttonCount, QSize screen);

}  // namespace ovd
