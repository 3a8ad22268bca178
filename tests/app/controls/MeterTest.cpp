/*
 * Tests the analog meter from its scale arithmetic up to painted pixels. The free functions for
 * tick steps and number texts are checked with tables; the meter is then driven through its
 * setters and read back as values, flags, geometry, ticks and single pixels. Outside loading, a
 * setter moves a crossed bound away and pulls an outlying value back to the range, whereas between
 * BeginLoading and Loaded everything is stored as given. Render shows the state at the moment of
 * the call, so each pixel check comes after the setters it depends on.
 */
#include "app/controls/DCommon.h"
#include "app/controls/Meter.h"

#include <QDir>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace ovd {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One call of CalcScaleTicks with its expected results. The raw step, (Max - Min) / NrTicks, is
// rounded down to 1, 2 or 5 times a power of ten, so a scale can have more ticks than asked for:
// 0..100 with 3 gives 33.3, then 20, and so six ticks. A step of 2 is divided by 4 and a step of 1
// or 5 by 5, which keeps the minor steps round too.
struct TTickCase {
    int NrTicks;
    double Max;
    double Min;
    double FirstTick;
    double Step;
    int Subdivisions;
};

TEST(CalcScaleTicks, RoundStepsAndFirstTick)
{
    const TTickCase cases[] = {
        {3, 100, 0, 0, 20, 4},      // 33.3: between 2 and 5 times a power of ten
        {3, 1, 0, 0, 0.2, 4},
        {10, 1000, 0, 0, 100, 5},   // exactly a power of ten
        {5, 10, 0, 0, 2, 4},        // exactly 2: the step takes the 2
        {2, 100, 0, 0, 50, 5},      // exactly 5: the step takes the 5
        {3, 400, 0, 0, 100, 5},     // 133: below 2
        {3, 7, 0, 0, 2, 4},
        {3, 1.7, -1.3, -1, 1, 5},   // first multiple of the step not below the minimum
        {3, 45, 13, 20, 10, 5},
        {3, 100, -20, -20, 20, 4},  // the minimum itself when it is a multiple
        {3, 0.05, 0.02, 0.02, 0.01, 5},
        {3, 5, 5, 5, 0, 1},         // an empty range: no step
        {3, 15, 0, 0, 5, 5},        // exactly 5 again
        {3, 0.6, 0, 0, 0.2, 4},     // exactly 2 below one
    };
    for (const TTickCase& c : cases) {
        // Values that no case expects, so a result the function leaves unset shows up as a
        // failure.
        double first = -99;
        double step = -99;
        int subdivisions = -99;
        CalcScaleTicks(c.NrTicks, c.Max, c.Min, first, step, subdivisions);
        SCOPED_TRACE(testing::Message() << c.NrTicks << " ticks " << c.Min << ".." << c.Max);
        // Steps such as 0.2 have no exact binary form, hence the tolerances.
        EXPECT_NEAR(first, c.FirstTick, 1e-9);
        EXPECT_NEAR(step, c.Step, 1e-12);
        EXPECT_EQ(subdivisions, c.Subdivisions);
    }
}

TEST(CalcScaleTicks, StepTakesTheSignOfTheRangeAndOddBoundsEnd)
{
    double first = 0;
    double step = 0;
    int subdivisions = 0;
    // The range is 0 - 100 = -100, so the raw step of -33.3 becomes -20: the size is rounded as
    // for a rising scale and the sign is kept.
    CalcScaleTicks(3, 0, 100, first, step, subdivisions);
    EXPECT_EQ(step, -20);
    // A step far below the precision of the minimum, and bounds that are not numbers, still return.
    CalcScaleTicks(3, 1e15 + 0.3, 1e15, first, step, subdivisions);
    // Doubles near 1e15 lie 0.125 apart, so the maximum is really 1e15 + 0.25 and the step comes
    // out near 0.05. Adding that to 1e15 gives 1e15 again, so a search for the first tick by
    // repeated adding would never end.
    EXPECT_GT(step, 0);
    EXPECT_GE(first, 1e15);
    for (const auto& [max, min] : {std::pair{kNaN, 0.0}, {kInf, 0.0}, {0.0, -kInf}, {kInf, -kInf}}) {
        CalcScaleTicks(3, max, min, first, step, subdivisions);
        // Either a step of zero or one that is not finite tells the caller that there is no scale
        // to walk.
        EXPECT_FALSE(std::isfinite(step) && step != 0) << max << " " << min;
    }
}

TEST(FormatScaleNumber, FixedAndScientificTexts)
{
    // Width is a minimum: 3.14159 in 5 places is padded on the left, while 1.0000 in 1 place is
    // not cut. Negative decimals choose the scientific form, which keeps a column for the sign and
    // has room for two exponent digits; a greater width gives it more decimals, one at width 1 and
    // five at width 12. What does not fit becomes eight asterisks.
    const struct {
        int Width;
        int Decimals;
        double X;
        const char* Text;
    } cases[] = {
        {1, 1, 0.2, "0.2"},
        {1, 0, 20, "20"},
        {1, 1, -0.5, "-0.5"},
        {5, 2, 3.14159, " 3.14"},
        {1, 4, 1, "1.0000"},
        {1, 2, 1234567.5, "1234567.50"},  // no grouping
        {1, -1, 100, " 1.0E+02"},
        {1, -1, 0, " 0.0E+00"},
        {1, -1, -2.5e-3, "-2.5E-03"},
        {12, -1, 12345, "   1.23450E+04"},
        {1, -1, 1e123, "********"},       // a three-digit exponent does not fit
        {1, -1, -1e-200, "********"},
        {1, -1, 1e-320, "********"},      // a denormal
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatScaleNumber(c.Width, c.Decimals, c.X), QString::fromLatin1(c.Text))
            << c.Width << " " << c.Decimals << " " << c.X;
}

TEST(Meter, DefaultsAndClampedProperties)
{
    TMeter meter;
    EXPECT_EQ(meter.size(), QSize(297, 209));
    EXPECT_EQ(meter.Value(), 0);
    EXPECT_EQ(meter.MeterMinValue(), 0);
    EXPECT_EQ(meter.MeterMaxValue(), 1);
    EXPECT_EQ(meter.Caption(), QStringLiteral("V"));
    EXPECT_EQ(meter.ColorScale(), QColor(0, 0, 0x80));          // $800000 is navy
    EXPECT_EQ(meter.LimWatchActColor(), QColor(0xFF, 0, 0));    // $0000FF is red
    EXPECT_FALSE(meter.OverRange());
    EXPECT_FALSE(meter.UnderRange());

    // One number goes into three properties, each with limits of its own: 2 to 21 ticks, 0 to 4
    // decimals and 0 to 180 degrees. So 50 is cut to 21 and 4 but is a valid angle, and -3 gives
    // 2, 0 and 0.
    const struct {
        int Set;
        int NrTicks;
        int DecPlaces;
        int HeadAngle;
    } cases[] = {{50, 21, 4, 50}, {-3, 2, 0, 0}, {7, 7, 4, 7}, {200, 21, 4, 180}};
    for (const auto& c : cases) {
        meter.SetMeterNrTicks(c.Set);
        meter.SetMeterDecPlaces(c.Set);
        meter.NeedleLayout().SetHeadAngle(c.Set);
        EXPECT_EQ(meter.MeterNrTicks(), c.NrTicks) << c.Set;
        EXPECT_EQ(meter.MeterDecPlaces(), c.DecPlaces) << c.Set;
        EXPECT_EQ(meter.NeedleLayout().HeadAngle(), c.HeadAngle) << c.Set;
    }
    // A caption is cut to ten characters, here losing the final h.
    meter.SetCaption(QStringLiteral("Battery kWh"));
    EXPECT_EQ(meter.Caption(), QStringLiteral("Battery kW"));
}

// A meter with the range 0..100 and readers for its two lamps: the one for the maximum at the top
// right, the one for the minimum at the top left. The lamp positions are taken from the rim on
// each call, so they stay right after a change of size or frame.
class MeterRange : public ::testing::Test {
protected:
    void SetUp() override
    {
        Meter.SetMeterMaxValue(100);
        Meter.SetMeterMinValue(0);
    }

    // The colour in the middle of a lamp, or of the cover where it would be.
    QColor HighLamp() const { return Pixel(Meter.width() - Meter.RimSide() - 13, Meter.RimTop() + 13); }
    QColor LowLamp() const { return Pixel(Meter.RimSide() + 13, Meter.RimTop() + 13); }
    // Paints the whole meter for one pixel, so the answer reflects the setters called just before.
    QColor Pixel(int x, int y) const { return Meter.Render().toImage().pixelColor(x, y); }

    TMeter Meter;
};

TEST_F(MeterRange, ValuesBeyondTheRangeStopAtTheBoundAndLightItsLamp)
{
    const QColor red(0xFF, 0, 0);
    const QColor grey(0x80, 0x80, 0x80);
    Meter.SetValue(150);
    EXPECT_EQ(Meter.Value(), 100);
    EXPECT_TRUE(Meter.OverRange());
    EXPECT_EQ(HighLamp(), red);
    EXPECT_EQ(LowLamp(), grey);
    // A flag goes out only by a value within the range: after a jump to below the minimum both lamps are lit.
    Meter.SetValue(-5);
    EXPECT_EQ(Meter.Value(), 0);
    EXPECT_TRUE(Meter.OverRange());
    EXPECT_TRUE(Meter.UnderRange());
    EXPECT_EQ(LowLamp(), red);
    Meter.SetValue(50);
    EXPECT_EQ(Meter.Value(), 50);
    EXPECT_FALSE(Meter.OverRange());
    EXPECT_FALSE(Meter.UnderRange());
    EXPECT_EQ(HighLamp(), grey);
    EXPECT_EQ(LowLamp(), grey);
    // Infinities are treated like other values beyond the range: stopped at the bound, with the
    // flag set.
    Meter.SetValue(kInf);
    EXPECT_EQ(Meter.Value(), 100);
    EXPECT_TRUE(Meter.OverRange());
    Meter.SetValue(-kInf);
    EXPECT_EQ(Meter.Value(), 0);
    EXPECT_TRUE(Meter.UnderRange());
    // Not a number: kept, the lamps as they were, no needle.
    Meter.SetValue(kNaN);
    EXPECT_TRUE(std::isnan(Meter.Value()));
    EXPECT_TRUE(Meter.OverRange());
    Meter.Render();

    // The value sets the over-range flag again, so the missing lamp below is due to the switch and
    // not to an unlit state.
    Meter.SetValue(150);
    Meter.SetLimWatchHighOn(false);
    EXPECT_EQ(HighLamp(), Meter.ColorBakG()) << "no lamp: the dial shows";
}

TEST_F(MeterRange, BoundsNeverCrossAndPullTheValueAlong)
{
    TMeter fresh;
    // The maximum lands on the minimum of 0, and equal bounds count as crossed: the minimum moves
    // to one below the new maximum, 0 - 1 = -1.
    fresh.SetMeterMaxValue(0);
    EXPECT_EQ(fresh.MeterMinValue(), -1);

    Meter.SetValue(80);
    Meter.SetMeterMaxValue(60);
    EXPECT_EQ(Meter.Value(), 60);
    EXPECT_FALSE(Meter.OverRange()) << "moving a bound leaves the flags";
    // 70 passes the maximum of 60, which moves to 70 + 1 = 71; the value of 60 is now too low and
    // is pulled up to 70 without lighting a lamp.
    Meter.SetMeterMinValue(70);
    EXPECT_EQ(Meter.MeterMaxValue(), 71);
    EXPECT_EQ(Meter.Value(), 70);
    EXPECT_FALSE(Meter.UnderRange());
    // The same from the other side: the minimum goes to -10 - 1 = -11 and the value comes down
    // from 70 to -10.
    Meter.SetMeterMaxValue(-10);
    EXPECT_EQ(Meter.MeterMinValue(), -11);
    EXPECT_EQ(Meter.Value(), -10);
}

TEST_F(MeterRange, LoadingStoresAndLoadedBringsTheValueWithinTheRange)
{
    // Stored properties can arrive in an order where the value precedes its range. Without the
    // loading state, 500 would be cut to 100 here and the equal bounds below would be pushed
    // apart.
    Meter.BeginLoading();
    Meter.SetValue(500);
    Meter.SetMeterMinValue(10);
    Meter.SetMeterMaxValue(10);  // not coupled while loading
    EXPECT_EQ(Meter.Value(), 500);
    EXPECT_EQ(Meter.MeterMinValue(), 10);
    EXPECT_EQ(Meter.MeterMaxValue(), 10);
    Meter.Loaded();
    // The value is brought from 500 to 10 without setting the flag, and the equal bounds stay as
    // they were loaded.
    EXPECT_EQ(Meter.Value(), 10);
    EXPECT_FALSE(Meter.OverRange());
    // An empty range has no scale to walk and still paints.
    EXPECT_TRUE(Meter.ScaleTicks().Major.empty());
    EXPECT_FALSE(Meter.Render().isNull());
}

TEST_F(MeterRange, GeometryOfTheThreeSweeps)
{
    // The radius is the smaller of what height and width allow. A needle turned by half the sweep
    // reaches sideways by radius x sin(sweep / 2), so at 120 degrees the 130.5 pixels of half
    // width allow 130.5 / 0.866 = 150. At 90 degrees they would allow 184, and the height stops it
    // at 175.
    const struct {
        TMeterLayout Layout;
        int Sweep;
        int Radius;
    } cases[] = {
        {TMeterLayout::mlCirc90, 90, 175},    // by the height: 209 - 10 - 8 - 16
        {TMeterLayout::mlCirc120, 120, 150},  // by the width: (148.5 - 18) x 1.1547
        {TMeterLayout::mlCirc180, 180, 130},  // by the width: 148 - 18
    };
    for (const auto& c : cases) {
        Meter.SetMeterLayout(c.Layout);
        const TMeterGeometry g = Meter.Geometry();
        EXPECT_EQ(g.Cx, 148);
        EXPECT_EQ(g.Cy, 191);
        EXPECT_EQ(g.Sweep, c.Sweep);
        EXPECT_EQ(g.Radius, c.Radius);
        // Angles are in degrees with 90 straight up, and they fall as the value rises: on the 120
        // degree sweep the values 0, 50 and 100 lie at 150, 90 and 30.
        EXPECT_DOUBLE_EQ(Meter.ValueAngle(0), 90 + c.Sweep / 2.0);
        EXPECT_DOUBLE_EQ(Meter.ValueAngle(50), 90);
        EXPECT_DOUBLE_EQ(Meter.ValueAngle(100), 90 - c.Sweep / 2.0);
    }
    Meter.resize(300, 100);
    EXPECT_EQ(Meter.Geometry().Radius, 100 - 10 - 8 - 16) << "a wide gauge: the height limits the half circle";
    // 20 - 10 - 8 - 16 is negative: too small for a dial, but painting must cope with such a
    // radius.
    Meter.resize(20, 20);
    EXPECT_LE(Meter.Geometry().Radius, 0);
    EXPECT_FALSE(Meter.Render().isNull());
}

TEST_F(MeterRange, TicksOfTheScale)
{
    TMeterTicks ticks = Meter.ScaleTicks();
    EXPECT_EQ(ticks.Major, (std::vector<double>{0, 20, 40, 60, 80, 100}));
    // A step of 20 in 4 parts puts minors 5 apart. The five gaps between the six majors hold three
    // each, which makes 15.
    EXPECT_EQ(ticks.Minor.size(), 15u) << "three between each pair of majors, none outside";
    EXPECT_DOUBLE_EQ(ticks.Minor.front(), 5);
    EXPECT_DOUBLE_EQ(ticks.Minor.back(), 95);
    Meter.SetMeterShortTicks(false);
    EXPECT_TRUE(Meter.ScaleTicks().Minor.empty());

    Meter.SetMeterMinValue(13);
    Meter.SetMeterMaxValue(45);
    ticks = Meter.ScaleTicks();
    // The bounds 13 and 45 get no ticks of their own; only multiples of the step inside the range
    // do.
    EXPECT_EQ(ticks.Major, (std::vector<double>{20, 30, 40}));

    TMeter unit;
    // Steps of 0.2 add up with rounding errors, so the walk must not lose the sixth tick when it
    // lands a hair beyond 1.
    EXPECT_EQ(unit.ScaleTicks().Major.size(), 6u);
    EXPECT_NEAR(unit.ScaleTicks().Major.back(), 1.0, 1e-12);
    EXPECT_EQ(FormatScaleNumber(1, unit.MeterDecPlaces(), unit.ScaleTicks().Major[3]), QStringLiteral("0.6"));
}

TEST_F(MeterRange, BoundsThatAreNotNumbersOrEndlessDrawNoScale)
{
    // Besides bounds that are not finite, -1e308..1e308 is a finite pair whose difference
    // overflows to infinity, and the last pair has a step too small to move a double of that size.
    const std::pair<double, double> bounds[] = {
        {kNaN, 100}, {0, kNaN}, {0, kInf}, {-kInf, 0}, {-1e308, 1e308}, {1e15, 1e15 + 0.3}};
    for (const auto& [min, max] : bounds) {
        TMeter meter;
        // Loading lets these bounds in as they are; the ordinary setters would compare and shift
        // them one by one.
        meter.BeginLoading();
        meter.SetMeterMinValue(min);
        meter.SetMeterMaxValue(max);
        meter.SetValue(5);
        meter.Loaded();
        const TMeterTicks ticks = meter.ScaleTicks();
        // The limit is far above a real scale: it is there to catch a walk that runs away.
        EXPECT_LE(ticks.Major.size() + ticks.Minor.size(), 2000u) << min << ".." << max;
        EXPECT_FALSE(meter.Render().isNull());
        // The same kind of bounds through the ordinary setters, outside loading.
        meter.SetMeterMaxValue(kNaN);
        meter.SetMeterMinValue(kInf);
        EXPECT_FALSE(meter.Render().isNull());
    }
}

TEST(NeedleLayout, ChangesAreReportedOnceAndAssignKeepsTheOwner)
{
    TNeedleLayout layout;
    int changes = 0;
    layout.OnChange = [&] { ++changes; };
    // 20 is the default head size, so nothing changes and nothing is reported.
    layout.SetHeadSize(20);
    EXPECT_EQ(changes, 0);
    layout.SetHeadSize(25);
    layout.SetShadowColor(Qt::black);
    EXPECT_EQ(changes, 2);

    TNeedleLayout other;
    other.SetThickness(6);
    other.SetShadowDx(3);
    // Several fields differ, yet the copy is reported as one change. The head size goes back from
    // 25 to the other layout's 20, and OnChange stays with this layout, as the count of 4 below
    // shows.
    layout.Assign(other);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(layout.Thickness(), 6);
    EXPECT_EQ(layout.HeadSize(), 20);
    layout.SetShadowDy(2);
    EXPECT_EQ(changes, 4);
}

TEST(Meter, FrameStylesAndNeedle)
{
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor grey(0x80, 0x80, 0x80);
    const QColor cover(0xC0, 0xC0, 0xC0);
    // Colours along the outermost pixel line at two opposite corners, and one pixel further in.
    // The two single bevels are told apart by swapped corners, the two double ones by the order of
    // white and grey from the outside in.
    const struct {
        TFrameStyle Style;
        QColor TopLeft;
        QColor BottomRight;
        QColor Inner;  // one pixel in, at the top left
    } cases[] = {
        {TFrameStyle::fsNone, cover, cover, cover},
        {TFrameStyle::fsSimple, white, white, cover},
        {TFrameStyle::fsLowered, grey, white, cover},
        {TFrameStyle::fsRaised, white, grey, cover},
        {TFrameStyle::fsEmbossed, white, white, grey},
        {TFrameStyle::fsEngraved, grey, grey, white},
    };
    TMeter meter;
    meter.SetMeterMaxValue(100);
    meter.SetValue(50);
    for (const auto& c : cases) {
        meter.SetFrameStyle(c.Style);
        const QImage image = meter.Render().toImage();
        EXPECT_EQ(image.pixelColor(0, 0), c.TopLeft) << int(c.Style);
        EXPECT_EQ(image.pixelColor(meter.width() - 1, meter.height() - 1), c.BottomRight) << int(c.Style);
        EXPECT_EQ(image.pixelColor(1, 1), c.Inner) << int(c.Style);
    }
    // The system's colour scheme shades the frame with the palette's colours.
    meter.SetFrameStyle(TFrameStyle::fsRaised);
    meter.SetColorScheme(TColorScheme::csSytem);
    EXPECT_EQ(meter.Render().toImage().pixelColor(0, 0), meter.palette().color(QPalette::Light));
    meter.SetColorScheme(TColorScheme::csBWG);
    EXPECT_EQ(meter.Render().toImage().pixelColor(0, 0), white);

    // Value 50 on the half circle: the needle points straight up, its head just below the tip.
    meter.SetMeterLayout(TMeterLayout::mlCirc180);
    const TMeterGeometry g = meter.Geometry();
    const QImage image = meter.Render().toImage();
    // Twelve pixels below the top of the arc the needle covers the dial, and 30 pixels to the side
    // at the same height the dial is bare.
    EXPECT_NE(image.pixelColor(g.Cx, g.Cy - g.Radius + 4 + 8), meter.ColorBakG());
    EXPECT_EQ(image.pixelColor(g.Cx + 30, g.Cy - g.Radius + 4 + 8), meter.ColorBakG());

    // Pictures for the eye when asked for.
    const QString dir = qEnvironmentVariable("OVD_RENDER_DIR");
    if (dir.isEmpty())
        return;
    // Numbers the pictures 0 to 5 and varies the settings with it. Even numbers are raised with
    // the range 40..60 and the value 55; odd ones are embossed with -50..250 and 300, which lights
    // the upper lamp.
    int n = 0;
    for (TMeterLayout layout : {TMeterLayout::mlCirc90, TMeterLayout::mlCirc120, TMeterLayout::mlCirc180}) {
        for (TFrameStyle style : {TFrameStyle::fsRaised, TFrameStyle::fsEmbossed}) {
            TMeter m;
            m.SetMeterLayout(layout);
            m.SetFrameStyle(style);
            m.SetMeterMaxValue(n % 2 ? 250 : 60);
            m.SetMeterMinValue(n % 2 ? -50 : 40);
            m.SetMeterDecPlaces(n % 3);
            m.SetCaption(n % 2 ? QStringLiteral("Amps") : QStringLiteral("Volts"));
            m.NeedleLayout().SetAnchorCovered(n < 4);
            m.NeedleLayout().SetThickness(n);
            m.NeedleLayout().SetShadowDx(n % 2 ? 3 : 0);
            m.NeedleLayout().SetShadowDy(n % 2 ? 3 : 0);
            m.SetValue(n % 2 ? 300 : 55);
            m.Render().save(QStringLiteral("%1/meter-%2.png").arg(dir).arg(n));
            ++n;
        }
    }
}

}  // namespace
}  // namespace ovd
