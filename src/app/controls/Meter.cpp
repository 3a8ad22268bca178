/*
 * Draws the needle gauge from stored settings. Setters store a value, clamped where needed, and
 * schedule a repaint; painting then calls Render, which computes the geometry anew from the
 * control's size and paints scale, caption, needle, cover, lamps and frame in that order, later
 * parts hiding earlier ones. Ticks and needle share ValueAngle, so both need a range that
 * RangeUsable accepts. SetValue alone changes the two range flags that light the lamps. While
 * loading, the value and bounds are stored unchecked until Loaded clamps the value.
 */
#include "app/controls/Meter.h"

#include "app/controls/DCommon.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <cmath>
#include <numbers>

namespace ovd {

namespace {

constexpr int kMinNrTicks = 2;
constexpr int kMaxNrTicks = 21;
constexpr int kMaxDecPlaces = 4;
// A scale never gets more marks than this, whatever its bounds and step do in floating point.
constexpr int kMaxScaleMarks = 1000;
constexpr int kMajorTickLength = 8;
constexpr int kMinorTickLength = 4;
constexpr int kNumberRadiusInset = 20;
constexpr int kNeedleRadiusInset = 4;
constexpr int kLampSize = 10;
constexpr int kLampInset = 8;
constexpr int kMinCaptionPointSize = 8;
constexpr int kMaxCaptionPointSize = 28;
const QColor kGrey = ColorFromBgr(0x808080);
const QColor kLightGrey = ColorFromBgr(0xC0C0C0);
const QColor kWhite = ColorFromBgr(0xFFFFFF);

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// The y term is subtracted because screen y grows downwards: angle 90 and distance 10 give the
// point 10 pixels above the centre.
QPoint PointAt(const TMeterGeometry& g, double angle, double distance)
{
    const double a = Radians(angle);
    return {static_cast<int>(std::lround(g.Cx + std::cos(a) * distance)),
            static_cast<int>(std::lround(g.Cy - std::sin(a) * distance))};
}

// The four edges of a rectangle's outline, top and left in one colour, bottom and right in another.
void DrawEdges(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}

}  // namespace

QColor ColorFromBgr(unsigned bgr)
{
    // Red is the lowest byte: 0x800000 gives red 0, green 0, blue 128.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

void TNeedleLayout::Assign(const TNeedleLayout& other)
{
    // The copy below also overwrites OnChange; without saving it, changes to this needle would
    // repaint the meter the other layout belongs to.
    auto onChange = std::move(OnChange);
    *this = other;
    OnChange = std::move(onChange);
    if (OnChange)
        OnChange();
}

TMeter::TMeter(QWidget* parent) : QWidget(parent)
{
    resize(kDefaultWidth, kDefaultHeight);
    // Set here to match the default csBWG, as SetColorScheme returns early for the scheme already
    // in force.
    FShadowColor = kGrey;
    FHighlightColor = kWhite;
    FNeedleLayout.OnChange = [this] { Changed(); };
}

void TMeter::SetValue(double value)
{
    if (FLoading) {
        FValue = value;
        return;
    }
    if (value == FValue)
        return;
    // Each branch sets only its own flag: in a range of 0..10, 12 and then -1 leave both lamps lit
    // until a value such as 5 arrives.
    if (value > FMeterMaxValue) {
        FValue = FMeterMaxValue;
        FOverRange = true;
    } else if (value < FMeterMinValue) {
        FValue = FMeterMinValue;
        FUnderRange = true;
    } else {
        FValue = value;
        // NaN fails both comparisons above and lands here; it is stored, which hides the needle,
        // but the lamps keep their state.
        if (!std::isnan(value))
            FOverRange = FUnderRange = false;
    }
    Changed();
}

void TMeter::SetMeterMinValue(double value)
{
    if (FLoading) {
        FMeterMinValue = value;
        return;
    }
    if (value == FMeterMinValue)
        return;
    FMeterMinValue = value;
    // Written as a negation so that a NaN bound takes this path too. In a range of 0..1, a minimum
    // of 5 moves the maximum to 6 and a value of 0 up to 5.
    if (!(FMeterMaxValue > FMeterMinValue))
        FMeterMaxValue = FMeterMinValue + 1;
    if (FValue < FMeterMinValue)
        FValue = FMeterMinValue;
    Changed();
}

void TMeter::SetMeterMaxValue(double value)
{
    if (FLoading) {
        FMeterMaxValue = value;
        return;
    }
    if (value == FMeterMaxValue)
        return;
    FMeterMaxValue = value;
    if (!(FMeterMinValue < FMeterMaxValue))
        FMeterMinValue = FMeterMaxValue - 1;
    if (FValue > FMeterMaxValue)
        FValue = FMeterMaxValue;
    Changed();
}

void TMeter::Loaded()
{
    FLoading = false;
    // Only the value is corrected. Bounds loaded in the wrong order stay as they are, and
    // RangeUsable then keeps ticks and needle from being drawn.
    if (FValue > FMeterMaxValue)
        FValue = FMeterMaxValue;
    else if (FValue < FMeterMinValue)
        FValue = FMeterMinValue;
    Changed();
}

// The lower limit of 0 matters: a negative count would make FormatScaleNumber switch to scientific
// text.
void TMeter::SetMeterDecPlaces(int value) { Store(FMeterDecPlaces, std::clamp(value, 0, kMaxDecPlaces)); }
void TMeter::SetMeterNrTicks(int value) { Store(FMeterNrTicks, std::clamp(value, kMinNrTicks, kMaxNrTicks)); }
void TMeter::SetMeterShortTicks(bool value) { Store(FMeterShortTicks, value); }
void TMeter::SetMeterScaleLine(bool value) { Store(FMeterScaleLine, value); }
void TMeter::SetMeterLayout(TMeterLayout value) { Store(FMeterLayout, value); }
void TMeter::SetCaption(const QString& value) { Store(FCaption, value.left(kMaxCaptionLength)); }
void TMeter::SetColorBakG(QColor value) { Store(FColorBakG, value); }
void TMeter::SetColorScale(QColor value) { Store(FColorScale, value); }
void TMeter::SetColorCover(QColor value) { Store(FColorCover, value); }
void TMeter::SetFrameStyle(TFrameStyle value) { Store(FFrameStyle, value); }
void TMeter::SetRimTop(int value) { Store(FRimTop, value); }
void TMeter::SetRimBottom(int value) { Store(FRimBottom, value); }
void TMeter::SetRimSide(int value) { Store(FRimSide, value); }
void TMeter::SetLimWatchHighOn(bool value) { Store(FLimWatchHighOn, value); }
void TMeter::SetLimWatchLowOn(bool value) { Store(FLimWatchLowOn, value); }
void TMeter::SetLimWatchActColor(QColor value) { Store(FLimWatchActColor, value); }
void TMeter::SetLimWatchPsvColor(QColor value) { Store(FLimWatchPsvColor, value); }

void TMeter::SetColorScheme(TColorScheme value)
{
    if (value == FColorScheme)
        return;
    FColorScheme = value;
    if (value == TColorScheme::csBWG) {
        FShadowColor = kGrey;
        FHighlightColor = kWhite;
    } else {
        FShadowColor = palette().color(QPalette::Dark);
        FHighlightColor = palette().color(QPalette::Light);
    }
    Changed();
}

TMeterGeometry TMeter::Geometry() const
{
    TMeterGeometry g;
    const int w = width();
    const int h = height();
    g.Cx = w / 2;
    g.Cy = h - FRimBottom - 8;
    const double byHeight = h - FRimBottom - FRimTop - 16;
    const double halfWidth = w / 2.0 - FRimSide - 8;
    // The factors are 1 / sin 45° and 1 / sin 60°: they give the largest radius whose arc ends
    // still fit the half width. At 297 × 209 with the default rims the height allows 175 and the
    // half width is 130.5, giving radii of 175, 150 and 130 for the three layouts.
    switch (FMeterLayout) {
    case TMeterLayout::mlCirc90:
        g.Sweep = 90;
        g.Radius = static_cast<int>(std::min(byHeight, halfWidth * 1.414));
        break;
    case TMeterLayout::mlCirc120:
        g.Sweep = 120;
        g.Radius = static_cast<int>(std::min(byHeight, halfWidth * 1.1547));
        break;
    case TMeterLayout::mlCirc180:
        g.Sweep = 180;
        g.Radius = std::min(w / 2 - (FRimSide + 8), static_cast<int>(byHeight));
        break;
    }
    return g;
}

double TMeter::ValueAngle(double v) const
{
    // With a sweep of 90 the minimum lies at 135°, the middle at 90° and the maximum at 45°. The
    // range is the divisor, so it must not be empty; v is not clamped.
    const int sweep = Geometry().Sweep;
    return sweep / 2.0 + 90 - sweep * (v - FMeterMinValue) / (FMeterMaxValue - FMeterMinValue);
}

bool TMeter::RangeUsable() const
{
    // The difference is tested as well because finite bounds can overflow: -1e308 and 1e308 lie
    // 2e308 apart, which becomes infinite. The last test matters for large bounds too, where
    // adding 1 can round back to the same number.
    return std::isfinite(FMeterMinValue) && std::isfinite(FMeterMaxValue) &&
           std::isfinite(FMeterMaxValue - FMeterMinValue) && FMeterMaxValue > FMeterMinValue;
}

TMeterTicks TMeter::ScaleTicks() const
{
    TMeterTicks ticks;
    if (!RangeUsable())
        return ticks;  // an empty range has no step to walk by
    double first = 0;
    double step = 0;
    int subdivisions = 1;
    CalcScaleTicks(FMeterNrTicks, FMeterMaxValue, FMeterMinValue, first, step, subdivisions);
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(first))
        return ticks;
    const double minor = step / subdivisions;
    if (FMeterShortTicks) {
        for (int i = 0; i < kMaxScaleMarks; ++i) {
            // Starts one major step early to reach the minor ticks between the minimum and the
            // first major one: with minimum 0.3 and step 0.2, first is 0.4 and the walk begins at
            // 0.2. Multiplying by i keeps rounding errors from adding up.
            const double v = first - step + i * minor;
            if (v - FMeterMaxValue > minor / 1000)
                break;
            // A position within 1e-5 of a step from a major tick is left to the major list, so it
            // is not drawn twice.
            const double inSteps = (v - first) / step;
            const bool onMajor = std::fabs(inSteps - std::round(inSteps)) * step <= 1e-5 * step;
            if (!onMajor && v >= FMeterMinValue)
                ticks.Minor.push_back(v);
        }
    }
    for (int i = 0; i < kMaxScaleMarks; ++i) {
        const double v = first + i * step;
        // The margin keeps a last tick that rounding pushed past the maximum: with step 0.1 and
        // maximum 0.3, 3 * 0.1 is 0.30000000000000004.
        if (v - FMeterMaxValue > step / 1000)
            break;
        ticks.Major.push_back(v);
    }
    return ticks;
}

QPixmap TMeter::Render() const
{
    QPixmap pixmap(size());
    pixmap.fill(FColorBakG);
    QPainter p(&pixmap);
    p.setFont(font());
    const TMeterGeometry g = Geometry();
    // A control too small for its rims gets a radius of 0 or less; cover, lamps and frame are
    // still painted.
    if (g.Radius > 0) {
        PaintScale(p, g);
        PaintCaption(p, g);
        PaintNeedle(p, g);
    }
    PaintCover(p, g);
    PaintLamps(p);
    PaintFrame(p);
    return pixmap;
}

void TMeter::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, Render());
}

void TMeter::PaintScale(QPainter& p, const TMeterGeometry& g) const
{
    p.setPen(FColorScale);
    if (FMeterScaleLine) {
        const QRect circle(g.Cx - g.Radius, g.Cy - g.Radius, 2 * g.Radius, 2 * g.Radius);
        // Sixteenths of a degree: a sweep of 90 starts at 45° and ends at 135°, the same angles
        // ValueAngle gives for the bounds.
        p.drawArc(circle, (90 - g.Sweep / 2) * 16, g.Sweep * 16);
    }
    const TMeterTicks ticks = ScaleTicks();
    for (double v : ticks.Minor) {
        const double a = ValueAngle(v);
        p.drawLine(PointAt(g, a, g.Radius), PointAt(g, a, g.Radius - kMinorTickLength));
    }
    const QFontMetrics metrics(p.font());
    for (double v : ticks.Major) {
        const double a = ValueAngle(v);
        p.drawLine(PointAt(g, a, g.Radius), PointAt(g, a, g.Radius - kMajorTickLength));
        const QString text = FormatScaleNumber(1, FMeterDecPlaces, v).trimmed();
        const QPoint at = PointAt(g, a, g.Radius - kNumberRadiusInset);
        const QSize size(metrics.horizontalAdvance(text), metrics.height());
        p.drawText(QRect(at - QPoint(size.width() / 2, size.height() / 2), size), Qt::AlignCenter, text);
    }
}

void TMeter::PaintCaption(QPainter& p, const TMeterGeometry& g) const
{
    QFont font = p.font();
    font.setPointSize(std::clamp(static_cast<int>(std::lround(g.Radius / 8.0)), kMinCaptionPointSize,
                                 kMaxCaptionPointSize));
    p.save();
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(FCaption);
    const int top = g.Cy - static_cast<int>(std::lround(g.Radius / 3.0)) - metrics.height() / 2;
    p.setPen(FColorScale);
    p.drawText(QRect(g.Cx - w / 2, top, w, metrics.height()), Qt::AlignCenter, FCaption);
    p.restore();
}

void TMeter::PaintNeedle(QPainter& p, const TMeterGeometry& g) const
{
    if (std::isnan(FValue) || !RangeUsable())
        return;
    // Needed while loading, when the stored value may lie outside the bounds.
    const double shown = std::clamp(FValue, FMeterMinValue, FMeterMaxValue);
    const double a = Radians(ValueAngle(shown));
    const TNeedleLayout& n = FNeedleLayout;
    const double head = Radians(n.HeadAngle());
    // Half the thickness, at right angles to the needle. A thickness of 0 makes the shaft a single
    // line, still drawn by the outline pen.
    const double tx = std::sin(a) * n.Thickness() / 2;
    const double ty = std::cos(a) * n.Thickness() / 2;
    const QPoint tip = PointAt(g, ValueAngle(shown), g.Radius - kNeedleRadiusInset);
    auto point = [](double x, double y) {
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    };
    QPolygon needle;
    // One barb, the tip, the other barb, then down one side of the shaft and up the other. For a
    // needle pointing straight up, with head size 20 and angle 30, the barbs lie 5 pixels to
    // either side of the tip and 19 below it.
    needle << point(tip.x() - std::cos(a + head / 2) * n.HeadSize(), tip.y() + std::sin(a + head / 2) * n.HeadSize())
           << tip
           << point(tip.x() - std::cos(a - head / 2) * n.HeadSize(), tip.y() + std::sin(a - head / 2) * n.HeadSize())
           << point(tip.x() - tx - std::cos(a) * n.HeadMidLeng(), tip.y() - ty + std::sin(a) * n.HeadMidLeng())
           << point(g.Cx - tx, g.Cy - ty) << point(g.Cx + tx, g.Cy + ty)
           << point(tip.x() + tx - std::cos(a) * n.HeadMidLeng(), tip.y() + ty + std::sin(a) * n.HeadMidLeng());
    if (n.ShadowDx() != 0 || n.ShadowDy() != 0) {
        p.setPen(n.ShadowColor());
        p.setBrush(n.ShadowColor());
        // Positive offsets move the shadow left and up; it is drawn first so that the needle lies
        // over it.
        p.drawPolygon(needle.translated(-n.ShadowDx(), -n.ShadowDy()));
    }
    p.setPen(n.ColorOutline());
    p.setBrush(n.ColorBody());
    p.drawPolygon(needle);
    p.setBrush(Qt::NoBrush);
}

void TMeter::PaintCover(QPainter& p, const TMeterGeometry& g) const
{
    const int w = width();
    const int h = height();
    p.setPen(Qt::NoPen);
    p.setBrush(FColorCover);
    p.drawRect(0, 0, FRimSide, h);
    p.drawRect(0, 0, w, FRimTop);
    p.drawRect(w - FRimSide, 0, FRimSide, h);
    p.drawRect(0, h - FRimBottom, w, FRimBottom);
    // The dial opening looks sunken: its edge is grey along the top and left, white along the
    // bottom and right.
    const QRect opening(FRimSide - 1, FRimTop - 1, w - 2 * FRimSide + 1, h - FRimTop - FRimBottom + 1);
    if (FNeedleLayout.AnchorCovered()) {
        const int r = FNeedleLayout.AnchorSize();
        p.setBrush(FColorCover);
        p.drawPie(QRect(g.Cx - r, g.Cy - r, 2 * r, 2 * r), 0, 180 * 16);
        // Cy lies 8 pixels above the bottom rim, so this strip is 8 pixels high; with the half
        // disc it hides the needle's lower end.
        p.drawRect(FRimSide, g.Cy, w - 2 * FRimSide, h - FRimBottom - g.Cy);
        p.setBrush(Qt::NoBrush);
        // The hub and the strip below the centre stand out of the dial: lit from the upper left.
        p.setPen(kWhite);
        p.drawArc(QRect(g.Cx - r, g.Cy - r, 2 * r, 2 * r), 90 * 16, 90 * 16);
        p.drawLine(FRimSide, g.Cy, g.Cx - r, g.Cy);
        p.setPen(kGrey);
        p.drawArc(QRect(g.Cx - r, g.Cy - r, 2 * r, 2 * r), 0, 90 * 16);
        p.setPen(kWhite);
        p.drawLine(g.Cx + r, g.Cy, w - FRimSide - 1, g.Cy);
        p.setPen(kGrey);
        p.drawLine(opening.left(), opening.top(), opening.right(), opening.top());
        p.drawLine(opening.left(), opening.top(), opening.left(), g.Cy);
        p.setPen(kWhite);
        p.drawLine(opening.right(), opening.top(), opening.right(), g.Cy);
    } else {
        DrawEdges(p, opening, kGrey, kWhite);
    }
    p.setBrush(Qt::NoBrush);
}

void TMeter::PaintLamps(QPainter& p) const
{
    auto lamp = [&p](int left, int top, const QColor& fill) {
        const QRect r(left, top, kLampSize, kLampSize);
        p.fillRect(r.adjusted(2, 2, -2, -2), fill);
        DrawEdges(p, r, kGrey, kWhite);
        DrawEdges(p, r.adjusted(1, 1, -1, -1), kLightGrey, kLightGrey);
    };
    const int top = FRimTop + kLampInset;
    // High is on the right and low on the left, like the ends of the scale.
    if (FLimWatchHighOn)
        lamp(width() - FRimSide - kLampInset - kLampSize, top, FOverRange ? FLimWatchActColor : FLimWatchPsvColor);
    if (FLimWatchLowOn)
        lamp(FRimSide + kLampInset, top, FUnderRange ? FLimWatchActColor : FLimWatchPsvColor);
}

void TMeter::PaintFrame(QPainter& p) const
{
    const QRect outer = rect();
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    switch (FFrameStyle) {
    case TFrameStyle::fsNone:
        break;
    case TFrameStyle::fsSimple:
        DrawEdges(p, outer, FColorBakG, FColorBakG);
        break;
    case TFrameStyle::fsLowered:
        DrawEdges(p, outer, FShadowColor, FHighlightColor);
        break;
    case TFrameStyle::fsRaised:
        DrawEdges(p, outer, FHighlightColor, FShadowColor);
        break;
    case TFrameStyle::fsEmbossed:
        // The double styles draw two one-pixel outlines, the inner one in the opposite colour.
        DrawEdges(p, outer, FHighlightColor, FHighlightColor);
        DrawEdges(p, inner, FShadowColor, FShadowColor);
        break;
    case TFrameStyle::fsEngraved:
        DrawEdges(p, outer, FShadowColor, FShadowColor);
        DrawEdges(p, inner, FHighlightColor, FHighlightColor);
        break;
    }
}

}  // namespace ovd
