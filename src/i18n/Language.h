#pragma once
// A language of the dictionary file and a locale, with the locale-id arithmetic of the platform:
// language id = primary id + 1024 * sublanguage id; locale id = language id (sort part 0).

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace ovd {

class ILocaleProvider;

constexpr int kUserDefaultLocaleId = 0x0400;
constexpr int kSystemDefaultLocaleId = 0x0800;

constexpr int MakeLocaleId(int primaryId, int subLanguageId)
{
    return (subLanguageId << 10) | (primaryId & 0x3FF);
}
constexpr int PrimaryLanguageId(int localeId) { return localeId & 0x3FF; }
constexpr int SubLanguageId(int localeId) { return (localeId >> 10) & 0x3F; }

// Primary ids that every code page can show (neutral, English, Indonesian).
bool IsCodePageNeutralPrimary(int primaryId);
// The Windows font character set that goes with a code page.
int CodePageToCharset(int codePage);
// The usual ANSI code page of a locale; also what this platform reports as a locale's code page.
int TableCodePage(int primaryId, int subLanguageId);

// The default ANSI code page of a locale id: the platform's, else the table's.
int DefaultCodePageOf(int localeId, const ILocaleProvider& provider);
// The platform's English language name cut to the language and qualified by the code page.
QString QualifiedEnglishName(const QString& platformName, int primaryId, int codePage);

enum class TIvLanguageType { ivltPlain, ivltRightToLeft, ivltFarEast };
TIvLanguageType LanguageTypeOf(int primaryId);

class TIvLanguage {
public:
    static constexpr std::uint8_t kFlagCarried = 0x01;
    static constexpr std::uint8_t kFlagCodePageNeutral = 0x02;

    int PrimaryId = 0;
    int DefaultSubId = 0;
    int CurrentSubId = 0;
    QList<int> SubLanguages;
    QString Iso639;
    QString Iso3166;
    QString EnglishName;
    QString NativeName;
    QString FontName;
    int FontSize = 0;
    int CodePage = 0;
    int Charset = 0;
    std::uint8_t Flags = 0;
    QStringList Names;

    bool IsCodePageNeutral() const { return (Flags & kFlagCodePageNeutral) != 0; }
    TIvLanguageType Type() const { return LanguageTypeOf(PrimaryId); }
    int LanguageLocaleId() const { return MakeLocaleId(PrimaryId, CurrentSubId); }
    int DefaultLocaleId() const;

    // Fills what the file left open from the platform's locale data.
    void Complete(const ILocaleProvider& provider);
};

class TIvLocale {
public:
    int PrimaryId = 0;
    int SubId = 0;
    int SortId = 0;
    QString Iso639;
    QString Iso3166;
    int Charset = 0;
    int CodePage = 0;
    std::uint8_t Custom = 0;
    QString EnglishLanguageName;
    QString EnglishCountryName;
    QString NativeLanguageName;
    QString NativeCountryName;
    QString AbbrevLanguageName;
    QString AbbrevCountryName;
    std::uint8_t MeasurementSystem = 0;  // 0 metric, 1 U.S.
    QString CurrencySymbol;
    std::uint8_t PositiveCurrencyFormat = 0;
    std::uint8_t NegativeCurrencyFormat = 0;
    std::uint8_t CurrencyDigits = 0;
    QChar ThousandSeparator;
    QChar DecimalSeparator;
    QChar DateSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QChar TimeSeparator;
    QString TimeAMString;
    QString TimePMString;
    std::uint8_t LeadingZeroInHours = 0;
    std::uint8_t Clock = 0;  // 0 twelve-hour, 1 twenty-four-hour
    std::uint8_t TimeMarkerPosition = 0;
    std::uint8_t CalendarType = 0;
    std::uint8_t OptionalCalendar = 0;
    std::uint8_t FirstDayOfWeek = 0;
    std::uint8_t FirstWeekOfYear = 0;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;  // Monday first
    std::array<QString, 7> LongDayNames;

    int LocaleId() const { return MakeLocaleId(PrimaryId, SubId); }
};

}  // namespace ovd
