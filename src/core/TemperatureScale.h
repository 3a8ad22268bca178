#pragma once
// The process-wide temperature scale of the display, with converters to and from Celsius, in
// which devices hold every temperature.

#include <QString>
#include <cstdint>
#include <memory>

namespace ovd {

class TTemperatureScaleConverter {
public:
    virtual ~TTemperatureScaleConverter() = default;
    virtual double ConvertTemperature(double x) const = 0;
    // A quantity per degree, such as a compensation slope.
    virtual double ConvertPerDegree(double x) const = 0;
};

class TStayAsCelsius : public TTemperatureScaleConverter {
public:
    double ConvertTemperature(double x) const override { return x; }
    double ConvertPerDegree(double x) const override { return x; }
};

class TCelsiusToFahrenheit : public TTemperatureScaleConverter {
public:
    double ConvertTemperature(double x) const override;
    double ConvertPerDegree(double x) const override;
};

class TFahrenheitToCelsius : public TTemperatureScaleConverter {
public:
    double ConvertTemperature(double x) const override;
    double ConvertPerDegree(double x) const override;
};

class TTemperatureScale {
public:
    static constexpr std::uint8_t kCelsius = 0;
    static constexpr std::uint8_t kFahrenheit = 1;

    TTemperatureScale() { SetScale(kCelsius); }

    void SetScale(std::uint8_t value);
    std::uint8_t GetScale() const { return FScale; }
    // Absent only after SetScale with a value other than 0 or 1.
    const TTemperatureScaleConverter* ToDisplay() const { return FToDisplay.get(); }
    const TTemperatureScaleConverter* FromDisplay() const { return FFromDisplay.get(); }

private:
    std::uint8_t FScale = kCelsius;
    std::unique_ptr<TTemperatureScaleConverter> FToDisplay;
    std::unique_ptr<TTemperatureScaleConverter> FFromDisplay;
};

TTemperatureScale& GetTemperatureScale();
void ResetTemperatureScale();

// Every temperature the user sees or types goes through these, in the one scale that the
// dictionary's locale chose: degrees Celsius to the user's scale and back.
double TemperatureToDisplay(double celsius);
double TemperatureFromDisplay(double value);
// The unit of the user's scale: "°C" or "°F".
QString TemperatureUnitText();
// The text with its stored degree unit "dC" shown as the user's unit.
QString WithTemperatureUnit(const QString& text);

// Units that are degrees Celsius, whichever way the interface writes them ("degrees C",
// "degrees-Celsius", "°C"), alone or in a quantity per degree ("mV/°C/Cell").
bool IsTemperatureUnits(const QString& units);
bool IsPerDegreeUnits(const QString& units);
// The units with each spelling of degrees Celsius written as degree, such as "°F".
QString WithDegreeUnit(const QString& units, const QString& degree);

}  // namespace ovd
