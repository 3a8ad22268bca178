#include "app/controls/DCommon.h"

#include <algorithm>
#include <cmath>

namespace ovd {

namespace {

// Bounds the walk to the first tick: with a step far below the precision of Min adding a step
// changes nothing.
constexpr int kMaxFirstTickSteps = 1000;
// log10 of a range that is exactly 2 or 5 times a power of ten can come out a hair below the
// boundary (log10(50) - 1 < log10(5)): the nudge gives such a range the step it holds.
constexpr double kLogBoundaryNudge = 1e-12;

// The platform's scientific text of a real: sign or space, the mantissa, "E", the exponent's
// sign and four digits.
constexpr int kScientificFixedChars = 9;  // " d.E+dddd" less the mantissa's decimals
constexpr int kExponentDigits = 4;

}  // namespace

void CalcScaleTicks(int NrTicks, double Max, double Min, double& FirstTick, double& Step, int& Subdivisions)
{
    if (Max == Min) {
        FirstTick = Min;
        Step = 0;
        Subdivisions = 1;
        return;
    }
    const double f = std::log10(std::fabs(Max - Min) / std::max(NrTicks, 1)) + kLogBoundaryNudge;
    const double k = std::floor(f);
    const double r = f - k;
    if (r < std::log10(2.0)) {
        Step = std::pow(10.0, k);
        Subdivisions = 5;
    } else if (r < std::log10(5.0)) {
        Step = 2 * std::pow(10.0, k);
        Subdivisions = 4;
    } else {
        Step = 5 * std::pow(10.0, k);
        Subdivisions = 5;
    }
    if (Max < Min)
        Step = -Step;
    if (!std::isfinite(Step) || !std::isfinite(Min) || Step == 0) {
        FirstTick = Min;
        return;
    }
    FirstTick = (std::trunc(Min / Step) - 1) * Step;
    for (int i = 0; i < kMaxFirstTickSteps && Min - FirstTick > Step / 1000; ++i)
        FirstTick += Step;
}

QString FormatScaleNumber(int Width, int Decimals, double X)
{
    if (Decimals >= 0)
        return QString::asprintf("%*.*f", Width, Decimals, X);
    const int width = Width + 2;
    const int decimals = std::max(1, width - kScientificFixedChars);
    QString text = QString::asprintf("%.*E", decimals, X);
    if (!std::isfinite(X))
        return text.rightJustified(width);
    // The C library writes at least two exponent digits; the platform's form has four.
    const int e = static_cast<int>(text.lastIndexOf(QLatin1Char('E')));
    QString exponent = text.mid(e + 2).rightJustified(kExponentDigits, QLatin1Char('0'));
    const bool fits = exponent.startsWith(QStringLiteral("00"));
    text = text.left(e + 2) + exponent.mid(2);
    if (X >= 0)
        text.prepend(QLatin1Char(' '));
    text = text.rightJustified(width);
    if (!fits)
        text.fill(QLatin1Char('*'));
    return text;
}

}  // namespace ovd
