/*
 * Answers locale questions from QLocale, with two fixed tables translating between the numeric ids
 * of the dictionary and the ISO codes that QLocale takes. LocaleIdFromName goes from name to id,
 * QLocaleFromLocaleId from id to QLocale. They are not exact inverses, since an unknown language
 * falls back to English and an unknown country to sublanguage 1. The provider keeps no state of
 * its own: the environment is read again whenever the user's locale is asked for.
 */
#include "i18n/SystemLocaleProvider.h"

#include "i18n/CodePageConverter.h"

#include <QDate>
#include <QTime>
#include <QtGlobal>

namespace ovd {

namespace {

constexpr int kEnglishUnitedStates = MakeLocaleId(9, 1);

struct TLanguageRow {
    int PrimaryId;
    const char* Iso639;
};

// The platform's primary language ids.
constexpr TLanguageRow kLanguages[] = {
    {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x04, "zh"}, {0x05, "cs"}, {0x06, "da"},
    {0x07, "de"}, {0x08, "el"}, {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"},
    {0x0D, "he"}, {0x0E, "hu"}, {0x0F, "is"}, {0x10, "it"}, {0x11, "ja"}, {0x12, "ko"},
    {0x13, "nl"}, {0x14, "nb"}, {0x15, "pl"}, {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"},
    {0x1A, "hr"}, {0x1B, "sk"}, {0x1C, "sq"}, {0x1D, "sv"}, {0x1E, "th"}, {0x1F, "tr"},
    {0x20, "ur"}, {0x21, "id"}, {0x22, "uk"}, {0x23, "be"}, {0x24, "sl"}, {0x25, "et"},
    {0x26, "lv"}, {0x27, "lt"}, {0x29, "fa"}, {0x2A, "vi"}, {0x2B, "hy"}, {0x2C, "az"},
    {0x2D, "eu"}, {0x2F, "mk"}, {0x36, "af"}, {0x37, "ka"}, {0x38, "fo"}, {0x39, "hi"},
    {0x3E, "ms"}, {0x3F, "kk"}, {0x41, "sw"}, {0x43, "uz"}, {0x44, "tt"},
};

// Row order matters. Language 0x0A lists ES for sublanguages 1 and 3; CountryOf gives ES for both,
// but SubOfCountry stops at the first row and gives 1.
struct TCountryRow {
    int PrimaryId;
    int SubId;
    const char* Iso3166;
};

// Sublanguages that name a country; any other sublanguage takes the language's main country.
constexpr TCountryRow kCountries[] = {
    {0x09, 1, "US"}, {0x09, 2, "GB"}, {0x09, 3, "AU"}, {0x09, 4, "CA"}, {0x09, 5, "NZ"},
    {0x09, 6, "IE"}, {0x09, 7, "ZA"}, {0x07, 1, "DE"}, {0x07, 2, "CH"}, {0x07, 3, "AT"},
    {0x07, 4, "LU"}, {0x07, 5, "LI"}, {0x0C, 1, "FR"}, {0x0C, 2, "BE"}, {0x0C, 3, "CA"},
    {0x0C, 4, "CH"}, {0x0C, 5, "LU"}, {0x0A, 1, "ES"}, {0x0A, 2, "MX"}, {0x0A, 3, "ES"},
    {0x16, 1, "BR"}, {0x16, 2, "PT"}, {0x04, 1, "TW"}, {0x04, 2, "CN"}, {0x04, 3, "HK"},
    {0x04, 4, "SG"}, {0x04, 5, "MO"}, {0x10, 1, "IT"}, {0x10, 2, "CH"}, {0x13, 1, "NL"},
    {0x13, 2, "BE"}, {0x1D, 1, "SE"}, {0x1D, 2, "FI"}, {0x01, 1, "SA"}, {0x01, 5, "EG"},
};

const char* IsoOfPrimary(int primaryId)
{
    for (const auto& row : kLanguages)
        if (row.PrimaryId == primaryId)
            return row.Iso639;
    return nullptr;
}

int PrimaryOfIso(const QString& iso)
{
    for (const auto& row : kLanguages)
        if (iso == QLatin1String(row.Iso639))
            return row.PrimaryId;
    return -1;
}

const char* CountryOf(int primaryId, int subId)
{
    for (const auto& row : kCountries)
        if (row.PrimaryId == primaryId && row.SubId == subId)
            return row.Iso3166;
    return nullptr;
}

// An empty country or one without a row gives 1 as well: "pl_PL" ends up there, and so does a bare
// "pt", whose sublanguage 1 is BR.
int SubOfCountry(int primaryId, const QString& country)
{
    for (const auto& row : kCountries)
        if (row.PrimaryId == primaryId && country == QLatin1String(row.Iso3166))
            return row.SubId;
    return 1;
}

// "dd/MM/yyyy" gives "/" and "h:mm" gives ":"; a format of letters alone gives a null character.
QChar FirstSeparator(const QString& format)
{
    for (QChar c : format)
        if (!c.isLetter())
            return c;
    return QChar();
}

// The platform's currency format codes: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
std::uint8_t PositiveCurrencyFormatOf(const QLocale& locale)
{
    // The code is a sum: 1 when the symbol does not come first, 2 when there is a space. "$1"
    // gives 0 and "1 $" gives 1 + 2 = 3. The amount 1 is too small for a group separator, which is
    // a space in some locales and would be counted here.
    const QString sample = locale.toCurrencyString(1);
    const QString symbol = locale.currencySymbol();
    const bool before = sample.startsWith(symbol);
    const bool spaced = sample.contains(QChar(' ')) || sample.contains(QChar(0xA0)) || sample.contains(QChar(0x202F));
    return static_cast<std::uint8_t>((before ? 0 : 1) + (spaced ? 2 : 0));
}

}  // namespace

// "fr_CA.UTF-8" is cut at the dot and split into fr and CA, which are primary id 0x0C and
// sublanguage 3, so the result is 3 * 1024 + 12 = 0x0C0C.
int LocaleIdFromName(const QString& name)
{
    QString base = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QString language = base.section(QLatin1Char('_'), 0, 0).toLower();
    const QString country = base.section(QLatin1Char('_'), 1, 1).toUpper();
    int primary = PrimaryOfIso(language);
    // The table has Norwegian under nb alone, so these two codes borrow its id.
    if (language == QLatin1String("no") || language == QLatin1String("nn"))
        primary = PrimaryOfIso(QStringLiteral("nb"));
    if (primary < 0)
        return kEnglishUnitedStates;
    return MakeLocaleId(primary, SubOfCountry(primary, country));
}

// A neutral id such as 0x0400 has primary id 0, which has no row, and so gives none.
std::optional<QLocale> QLocaleFromLocaleId(int localeId)
{
    const char* iso = IsoOfPrimary(PrimaryLanguageId(localeId));
    if (!iso)
        return std::nullopt;
    QString name = QLatin1String(iso);
    if (const char* country = CountryOf(PrimaryLanguageId(localeId), SubLanguageId(localeId)))
        name += QLatin1Char('_') + QLatin1String(country);
    QLocale locale(name);
    // QLocale answers a name it does not know with the C locale, not with an error.
    if (locale.language() == QLocale::C)
        return std::nullopt;
    return locale;
}

// An empty variable counts as unset. The first one that is set decides even if its language is
// unknown, so LC_ALL=C gives English whatever LANG says.
int TSystemLocaleProvider::UserDefaultLocaleId() const
{
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return LocaleIdFromName(value);
    }
    return kEnglishUnitedStates;
}

int TSystemLocaleProvider::SystemAnsiCodePage() const
{
    const int localeId = SystemDefaultLocaleId();
    return TableCodePage(PrimaryLanguageId(localeId), SubLanguageId(localeId));
}

bool TSystemLocaleProvider::IsCodePageInstalled(int codePage) const
{
    return IsCodePageConvertible(codePage);
}

// The ids stay those asked for, even where QLocale settles on a country of its own choice. Fields
// not assigned here, such as Charset and NegativeCurrencyFormat, keep their defaults.
std::optional<TIvLocale> TSystemLocaleProvider::GetLocaleInfo(int localeId) const
{
    const auto found = QLocaleFromLocaleId(localeId);
    if (!found)
        return std::nullopt;
    const QLocale& q = *found;
    TIvLocale l;
    l.PrimaryId = PrimaryLanguageId(localeId);
    l.SubId = SubLanguageId(localeId);
    l.Iso639 = QLocale::languageToCode(q.language(), QLocale::ISO639Part1);
    l.Iso3166 = QLocale::territoryToCode(q.territory());
    l.CodePage = TableCodePage(l.PrimaryId, l.SubId);
    l.EnglishLanguageName = QLocale::languageToString(q.language());
    l.EnglishCountryName = QLocale::territoryToString(q.territory());
    l.NativeLanguageName = q.nativeLanguageName();
    l.NativeCountryName = q.nativeTerritoryName();
    l.AbbrevLanguageName = QLocale::languageToCode(q.language(), QLocale::ISO639Part2).toUpper();
    l.AbbrevCountryName = l.Iso3166;
    l.MeasurementSystem = q.measurementSystem() == QLocale::ImperialUSSystem ? 1 : 0;
    l.CurrencySymbol = q.currencySymbol();
    l.PositiveCurrencyFormat = PositiveCurrencyFormatOf(q);
    l.CurrencyDigits = 2;
    l.ThousandSeparator = q.groupSeparator().isEmpty() ? QChar() : q.groupSeparator().at(0);
    l.DecimalSeparator = q.decimalPoint().isEmpty() ? QChar() : q.decimalPoint().at(0);
    l.ShortDateFormat = q.dateFormat(QLocale::ShortFormat);
    l.LongDateFormat = q.dateFormat(QLocale::LongFormat);
    l.DateSeparator = FirstSeparator(l.ShortDateFormat);
    const QString timeFormat = q.timeFormat(QLocale::ShortFormat);
    l.TimeSeparator = FirstSeparator(timeFormat);
    l.TimeAMString = q.amText();
    l.TimePMString = q.pmText();
    // A capital H in a Qt format means hours 0 to 23. "HH:mm" gives Clock 1 and a leading zero;
    // "h:mm AP" gives 0 for the clock, the leading zero and the marker position.
    const bool twentyFour = timeFormat.contains(QLatin1Char('H'));
    l.Clock = twentyFour ? 1 : 0;
    l.LeadingZeroInHours = timeFormat.contains(QLatin1String("HH")) || timeFormat.contains(QLatin1String("hh")) ? 1 : 0;
    l.TimeMarkerPosition = timeFormat.startsWith(QLatin1Char('a'), Qt::CaseInsensitive) ? 1 : 0;
    l.CalendarType = 1;  // Gregorian
    // Qt numbers Monday 1 to Sunday 7, so this yields 0 to 6.
    l.FirstDayOfWeek = static_cast<std::uint8_t>(q.firstDayOfWeek() - Qt::Monday);
    for (int m = 0; m < 12; ++m) {
        l.ShortMonthNames[m] = q.monthName(m + 1, QLocale::ShortFormat);
        l.LongMonthNames[m] = q.monthName(m + 1, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        l.ShortDayNames[d] = q.dayName(d + 1, QLocale::ShortFormat);
        l.LongDayNames[d] = q.dayName(d + 1, QLocale::LongFormat);
    }
    return l;
}

// Acts on the whole program, not on one thread: QLocale objects default-constructed from now on
// use the new locale. An id without a QLocale changes nothing.
void TSystemLocaleProvider::SetThreadLocale(int localeId)
{
    if (const auto locale = QLocaleFromLocaleId(localeId))
        QLocale::setDefault(*locale);
}

// The one shared instance, built at the first call.
TSystemLocaleProvider& GetSystemLocaleProvider()
{
    static TSystemLocaleProvider provider;
    return provider;
}

}  // namespace ovd
