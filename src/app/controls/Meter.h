#pragma once
// The analogue needle gauge of the device pages: a scale arc with major and minor ticks and
// numbers, a caption, a needle with an optional shadow, a cover with a hub, two limit lamps and a
// 3-D frame, all painted into an off-screen pixmap that is then copied onto the control.
// Colours are given as the form resources give them: $BBGGRR.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace ovd {

enum class TMeterLayout { mlCirc90, mlCirc120, mlCirc180 };
enum class TFrameStyle { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };
enum class TColorScheme { csBWG, csSytem };

// A colour written as the form resources write it ($BBGGRR).
QColor ColorFromBgr(unsigned bgr);

// The shape of a meter's needle; every change calls OnChange, which the meter sets to its repaint.
class TNeedleLayout {
public:
    int HeadSize() const { return FHeadSize; }
    void SetHeadSize(int value) { Store(FHeadSize, value); }
    // Degrees, kept within 0..180.
    int HeadAngle() const { return FHeadAngle; }
    void SetHeadAngle(int value) { Store(FHeadAngle, std::clamp(value, 0, 180)); }
    int HeadMidLeng() const { return FHeadMidLeng; }
    void SetHeadMidLeng(int value) { Store(FHeadMidLeng, value); }
    int AnchorSize() const { return FAnchorSize; }
    void SetAnchorSize(int value) { Store(FAnchorSize, value); }
    bool AnchorCovered() const { return FAnchorCovered; }
    void SetAnchorCovered(bool value) { Store(FAnchorCovered, value); }
    int Thickness() const { return FThickness; }
    void SetThickness(int value) { Store(FThickness, value); }
    QColor ColorBody() const { return FColorBody; }
    void SetColorBody(QColor value) { Store(FColorBody, value); }
    QColor ColorOutline() const { return FColorOutline; }
    void SetColorOutline(QColor value) { Store(FColorOutline, value); }
    int ShadowDx() const { return FShadowDx; }
    void SetShadowDx(int value) { Store(FShadowDx, value); }
    int ShadowDy() const { return FShadowDy; }
    void SetShadowDy(int value) { Store(FShadowDy, value); }
    QColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(QColor value) { Store(FShadowColor, value); }

    // Takes every shape value of the other layout, keeps its own OnChange, and calls it once.
    void Assign(const TNeedleLayout& other);

    std::function<void()> OnChange;

private:
    template <class T>
    void Store(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        if (OnChange)
            OnChange();
    }

    int FHeadSize = 20;
    int FHeadAngle = 30;
    int FHeadMidLeng = 20;
    int FAnchorSize = 24;
    bool FAnchorCovered = true;
    int FThickness = 0;
    QColor FColorBody = ColorFromBgr(0xC0C0C0);
    QColor FColorOutline = ColorFromBgr(0x000000);
    int FShadowDx = 0;
    int FShadowDy = 0;
    QColor FShadowColor = ColorFromBgr(0x808080);
};

// Where the scale lies in the control, recomputed from its size at every paint.
struct TMeterGeometry {
    int Cx = 0;
    int Cy = 0;
    int Sweep = 90;
    int Radius = 0;
};

// The values where the scale has ticks; empty when the range gives no usable step.
struct TMeterTicks {
    std::vector<double> Major;
    std::vector<double> Minor;
};

class TMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 297;
    static constexpr int kDefaultHeight = 209;
    static constexpr int kMaxCaptionLength = 10;

    explicit TMeter(QWidget* parent = nullptr);

    double Value() const { return FValue; }
    // Beyond the range the needle stops at the bound and that bound's lamp lights; only a value
    // within the range puts both lamps out. A value that is not a number hides the needle.
    void SetValue(double value);
    double MeterMinValue() const { return FMeterMinValue; }
    // The maximum moves to minimum + 1 when it is not above the new minimum.
    void SetMeterMinValue(double value);
    double MeterMaxValue() const { return FMeterMaxValue; }
    // The minimum moves to maximum - 1 when it is not below the new maximum.
    void SetMeterMaxValue(double value);
    int MeterDecPlaces() const { return FMeterDecPlaces; }
    void SetMeterDecPlaces(int value);
    int MeterNrTicks() const { return FMeterNrTicks; }
    void SetMeterNrTicks(int value);
    bool MeterShortTicks() const { return FMeterShortTicks; }
    void SetMeterShortTicks(bool value);
    bool MeterScaleLine() const { return FMeterScaleLine; }
    void SetMeterScaleLine(bool value);
    TMeterLayout MeterLayout() const { return FMeterLayout; }
    void SetMeterLayout(TMeterLayout value);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    QColor ColorBakG() const { return FColorBakG; }
    void SetColorBakG(QColor value);
    QColor ColorScale() const { return FColorScale; }
    void SetColorScale(QColor value);
    QColor ColorCover() const { return FColorCover; }
    void SetColorCover(QColor value);
    TColorScheme ColorScheme() const { return FColorScheme; }
    void SetColorScheme(TColorScheme value);
    TFrameStyle FrameStyle() const { return FFrameStyle; }
    void SetFrameStyle(TFrameStyle value);
    int RimTop() const { return FRimTop; }
    void SetRimTop(int value);
    int RimBottom() const { return FRimBottom; }
    void SetRimBottom(int value);
    int RimSide() const { return FRimSide; }
    void SetRimSide(int value);
    bool LimWatchHighOn() const { return FLimWatchHighOn; }
    void SetLimWatchHighOn(bool value);
    bool LimWatchLowOn() const { return FLimWatchLowOn; }
    void SetLimWatchLowOn(bool value);
    QColor LimWatchActColor() const { return FLimWatchActColor; }
    void SetLimWatchActColor(QColor value);
    QColor LimWatchPsvColor() const { return FLimWatchPsvColor; }
    void SetLimWatchPsvColor(QColor value);
    TNeedleLayout& NeedleLayout() { return FNeedleLayout; }
    const TNeedleLayout& NeedleLayout() const { return FNeedleLayout; }
    void SetNeedleLayout(const TNeedleLayout& value) { FNeedleLayout.Assign(value); }

    bool OverRange() const { return FOverRange; }
    bool UnderRange() const { return FUnderRange; }

    // Loading from a page's description: between the two the value and the bounds are only
    // stored; Loaded then brings the value within the range.
    void BeginLoading() { FLoading = true; }
    void Loaded();

    TMeterGeometry Geometry() const;
    // Degrees counter-clockwise from the positive x axis; the minimum lies left, the maximum right.
    double ValueAngle(double v) const;
    TMeterTicks ScaleTicks() const;
    // The whole gauge as painted.
    QPixmap Render() const;

    QSize sizeHint() const override { return {kDefaultWidth, kDefaultHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <class T>
    void Store(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }
    void Changed() { update(); }
    bool RangeUsable() const;

    void PaintScale(QPainter& p, const TMeterGeometry& g) const;
    void PaintCaption(QPainter& p, const TMeterGeometry& g) const;
    void PaintNeedle(QPainter& p, const TMeterGeometry& g) const;
    void PaintCover(QPainter& p, const TMeterGeometry& g) const;
    void PaintLamps(QPainter& p) const;
    void PaintFrame(QPainter& p) const;

    double FValue = 0;
    double FMeterMinValue = 0;
    double FMeterMaxValue = 1;
    int FMeterDecPlaces = 1;
    int FMeterNrTicks = 3;
    bool FMeterShortTicks = true;
    bool FMeterScaleLine = true;
    TMeterLayout FMeterLayout = TMeterLayout::mlCirc90;
    QString FCaption = QStringLiteral("V");
    QColor FColorBakG = ColorFromBgr(0xFFFFFF);
    QColor FColorScale = ColorFromBgr(0x800000);
    QColor FColorCover = ColorFromBgr(0xC0C0C0);
    TColorScheme FColorScheme = TColorScheme::csBWG;
    TFrameStyle FFrameStyle = TFrameStyle::fsRaised;
    int FRimTop = 8;
    int FRimBottom = 10;
    int FRimSide = 10;
    bool FLimWatchHighOn = true;
    bool FLimWatchLowOn = true;
    QColor FLimWatchActColor = ColorFromBgr(0x0000FF);
    QColor FLimWatchPsvColor = ColorFromBgr(0x808080);
    TNeedleLayout FNeedleLayout;

    bool FLoading = false;
    bool FOverRange = false;
    bool FUnderRange = false;
    QColor FShadowColor;
    QColor FHighlightColor;
};

}  // namespace ovd
