#pragma once
// A speed button whose caption may wrap over several lines: the glyph and the caption are laid out
// as on a standard speed button (centred when Margin is -1, evenly spaced when Spacing is -1, the
// glyph before or after the text by Layout, a pressed button shifted by a pixel), but a wrapped
// caption is measured within the client width less twice WordWrapMargin, less the glyph beside it,
// the spacing and the margin, and its lines are aligned by WordWrapAlignment. A disabled button
// draws its caption embossed.

#include <QToolButton>

namespace ovd {

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Where the glyph and the caption go inside the button's client rectangle.
struct TButtonGlyphLayout {
    QPoint GlyphPos;
    QRect TextBounds;
    // The width the caption was measured in.
    int MeasureWidth = 0;
};

struct TButtonLayoutInput {
    QRect Client;
    QPoint Offset;
    QString Caption;
    QSize GlyphSize;
    TButtonLayout Layout = TButtonLayout::blGlyphLeft;
    int Margin = -1;
    int Spacing = 4;
    bool WordWrap = false;
    int WordWrapMargin = 0;
};

TButtonGlyphLayout CalcButtonLayout(const TButtonLayoutInput& in, const QFontMetrics& metrics);

class TOurSpeedButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kDefaultSize = 25;

    explicit TOurSpeedButton(QWidget* parent = nullptr);

    bool Flat() const { return autoRaise(); }
    void SetFlat(bool value) { setAutoRaise(value); }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    int WordWrapMargin() const { return FWordWrapMargin; }
    void SetWordWrapMargin(int value);
    Qt::Alignment WordWrapAlignment() const { return FWordWrapAlignment; }
    // Left, right or centred.
    void SetWordWrapAlignment(Qt::Alignment value);

    // The layout of the current caption and glyph, as the next paint draws it.
    TButtonGlyphLayout CurrentLayout() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect ClientRect() const;
    QPixmap Glyph() const;

    TButtonLayout FLayout = TButtonLayout::blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    bool FWordWrap = false;
    int FWordWrapMargin = 0;
    Qt::Alignment FWordWrapAlignment = Qt::AlignLeft;
};

}  // namespace ovd
