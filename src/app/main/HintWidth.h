#pragma once
// Hints that wrap instead of running past the right edge of the window they are shown over: a
// hint is at most as wide as the window from the cursor to its right edge, and hides after a
// while.

#include <QObject>
#include <QString>

class QFont;
class QPoint;
class QWidget;

namespace ovd {

// How long a hint stays up.
constexpr int kHintHideMs = 4000;

// The text broken at word boundaries into lines no wider than maxWidth in font; a word wider than
// that stays whole on a line of its own, and the text's own line breaks are kept. A maxWidth of 0
// or less leaves the text as it is.
QString WrapHintText(const QString& text, const QFont& font, int maxWidth);

// The widest a hint's text may be with the cursor at globalCursor over widget: the width of its
// top-level window less the cursor's position in it and the hint's own frame.
int HintWidthLimit(const QWidget& widget, const QPoint& globalCursor);

// Installed on the application, it shows every plain-text hint wrapped to its limit.
class THintWidthFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ovd
