/*
 * Converts temperatures between Celsius and the scale chosen for display, and rewrites unit texts
 * to match. One shared scale object holds a converter for each direction; the display functions
 * fetch it on every call, so a change through SetScale takes effect at once. The unit functions at
 * the end work on text alone and leave numbers to the caller.
 */
#include "core/TemperatureScale.h"

namespace ovd {

// Computed in extended precision, then rounded once to double, as the display expects.
double TCelsiusToFahrenheit::ConvertTemperature(double x) const
{
    return static_cast<double>(static_cast<long double>(x) * 1.8L + 32.0L);
}

double TCelsiusToFahrenheit::ConvertPerDegree(double x) const
{
    // A Fahrenheit degree is 5/9 of a Celsius degree, so an amount per degree shrinks by that
    // factor and the offset of 32 plays no part: 18 per °C is 10 per °F.
    return static_cast<double>(static_cast<long double>(x) * 5.0L / 9.0L);
}

double TFahrenheitToCelsius::ConvertTemperature(double x) const
{
    // The offset goes first, then the factor: 212 - 32 = 180, and 180 * 5 / 9 = 100.
    return static_cast<double>((static_cast<long double>(x) - 32.0L) * 5.0L / 9.0L);
}

double TFahrenheitToCelsius::ConvertPerDegree(double x) const
{
    return static_cast<double>(static_cast<long double>(x) * 1.8L);
}

void TTemperatureScale::SetScale(std::uint8_t value)
{
    FScale = value;
    // Clearing both first means an unknown value leaves no converter, and the display functions
    // then pass numbers through unchanged. Pointers taken from ToDisplay or FromDisplay earlier
    // are invalid from here on.
    FToDisplay.reset();
    FFromDisplay.reset();
    if (value == kCelsius) {
        FToDisplay = std::make_unique<TStayAsCelsius>();
        FFromDisplay = std::make_unique<TStayAsCelsius>();
    } else if (value == kFahrenheit) {
        FToDisplay = std::make_unique<TCelsiusToFahrenheit>();
        FFromDisplay = std::make_unique<TFahrenheitToCelsius>();
    }
}

namespace {
std::unique_ptr<TTemperatureScale>& Instance()
{
    static std::unique_ptr<TTemperatureScale> instance;
    return instance;
}
}  // namespace

TTemperatureScale& GetTemperatureScale()
{
    if (!Instance())
        Instance() = std::make_unique<TTemperatureScale>();
    return *Instance();
}

void ResetTemperatureScale()
{
    // The next GetTemperatureScale builds a new object, which starts in Celsius. References to the
    // old one must not be used after this.
    Instance().reset();
}

double TemperatureToDisplay(double celsius)
{
    const TTemperatureScaleConverter* convert = GetTemperatureScale().ToDisplay();
    return convert ? convert->ConvertTemperature(celsius) : celsius;
}

double TemperatureFromDisplay(double value)
{
    const TTemperatureScaleConverter* convert = GetTemperatureScale().FromDisplay();
    return convert ? convert->ConvertTemperature(value) : value;
}

QString TemperatureUnitText()
{
    const bool fahrenheit = GetTemperatureScale().GetScale() == TTemperatureScale::kFahrenheit;
    return QString(QChar(0x00B0)) + QLatin1Char(fahrenheit ? 'F' : 'C');
}

QString WithTemperatureUnit(const QString& text)
{
    // Replaces each "dC" in a copy, matching case; on the Fahrenheit scale "25 dC" becomes "25
    // °F", so the number must already be converted.
    return QString(text).replace(QLatin1String("dC"), TemperatureUnitText());
}

namespace {

// Every way an interface writes degrees Celsius as a unit: two in words, and the sign itself, which
// a source in the 8-bit code page (or an object-stream file written from one) keeps as it is.
const QLatin1String kCelsiusSpellings[] = {
    QLatin1String("degrees C"),
    QLatin1String("degrees-Celsius"),
    QLatin1String("\xB0" "C"),
};

bool NamesCelsius(const QString& units)
{
    for (const QLatin1String spelling : kCelsiusSpellings)
        if (units.contains(spelling))
            return true;
    return false;
}

}  // namespace

bool IsTemperatureUnits(const QString& units)
{
    // The whole text has to be the unit, apart from blanks around it; "mV/°C" is refused here and
    // accepted by IsPerDegreeUnits.
    const QString t = units.trimmed();
    for (const QLatin1String spelling : kCelsiusSpellings)
        if (t == spelling)
            return true;
    return false;
}

bool IsPerDegreeUnits(const QString& units)
{
    return NamesCelsius(units) && units.contains(QLatin1Char('/'));
}

QString WithDegreeUnit(const QString& units, const QString& degree)
{
    QString text = units;
    for (const QLatin1String spelling : kCelsiusSpellings)
        text.replace(spelling, degree);
    return text;
}

}  // namespace ovd
