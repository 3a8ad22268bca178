#pragma once
// The program's format operation: "%" [index ":"] ["-"] [width] ["." precision] type, with the
// types d, u, x, e, f, g, n, m, p and s and "%%", as the message templates of the dictionary
// are written. Reals use the decimal separator of the format settings.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

namespace ovd {

class FormatArg {
public:
    FormatArg(int v) : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long v) : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long long v) : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(double v) : FValue(v) {}
    FormatArg(long double v) : FValue(static_cast<double>(v)) {}
    FormatArg(const QString& v) : FValue(v) {}
    FormatArg(const char* v) : FValue(QString::fromUtf8(v)) {}
    FormatArg(const void* v) : FValue(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(v))) {}

    const std::variant<std::int64_t, double, QString>& Value() const { return FValue; }

private:
    std::variant<std::int64_t, double, QString> FValue;
};

using FormatArgs = std::vector<FormatArg>;


// Raises EConvertError for a template that does not match its arguments.
QString Format(const QString& fmt, const FormatArgs& args);

// The locale's number and date-time settings used by the program's formatting.
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
};

const TFormatSettings& GetFormatSettings();
void SetFormatSettings(const TFormatSettings& settings);
// Takes the settings from the system locale (done at program start; tests keep the defaults).
void LoadFormatSettingsFromSystem();

// Delphi-style float texts: general (precision significant digits, no trailing zeros) and fixed.
QString FloatToStrGeneral(double value, int precision = 15);
QString FloatToStrFixed(double value, int decimals);

}  // namespace ovd
