/*
 * Checks the mapping from locale names to locale ids, the locale data of TSystemLocaleProvider,
 * and the conversion of text to and from code pages. Names and conversions are tested through free
 * functions, the locale data through a provider object.
 */
#include "i18n/SystemLocaleProvider.h"

#include "i18n/CodePageConverter.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(SystemLocaleProvider, LocaleNamesMapToLocaleIds)
{
    // The encoding after the dot and the modifier after the @ sign do not count. "pt", which has
    // no country, gets sub id 1, while "C", an empty name and an unknown language all give US
    // English.
    const struct {
        const char* name;
        int localeId;
    } cases[] = {
        {"fr_CA.UTF-8", MakeLocaleId(12, 3)}, {"de_AT", MakeLocaleId(7, 3)},
        {"ru_RU.KOI8-R", MakeLocaleId(25, 1)}, {"en_GB.UTF-8@euro", MakeLocaleId(9, 2)},
        {"pt", MakeLocaleId(22, 1)},          {"C", MakeLocaleId(9, 1)},
        {"", MakeLocaleId(9, 1)},             {"xx_YY", MakeLocaleId(9, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocaleIdFromName(c.name), c.localeId) << c.name;
}

TEST(SystemLocaleProvider, LocaleDataComesFromQLocale)
{
    TSystemLocaleProvider provider;
    const auto us = provider.GetLocaleInfo(MakeLocaleId(9, 1));
    // Stops the test here, because the lines below dereference the optional.
    ASSERT_TRUE(us);
    EXPECT_EQ(us->EnglishLanguageName, "English");
    EXPECT_EQ(us->Iso3166, "US");
    EXPECT_EQ(us->CodePage, 1252);
    EXPECT_EQ(us->MeasurementSystem, 1);
    EXPECT_EQ(us->LongMonthNames[0], "January");
    // Sunday at index 6 means that the day names start with Monday.
    EXPECT_EQ(us->LongDayNames[6], "Sunday");

    const auto russian = provider.GetLocaleInfo(MakeLocaleId(25, 1));
    ASSERT_TRUE(russian);
    EXPECT_EQ(russian->CodePage, 1251);
    EXPECT_EQ(russian->MeasurementSystem, 0);
    EXPECT_EQ(russian->DecimalSeparator, QLatin1Char(','));

    // An unknown id gives an empty optional, whereas an unknown name falls back to US English.
    EXPECT_FALSE(provider.GetLocaleInfo(MakeLocaleId(0x7F, 1)));
    EXPECT_TRUE(provider.IsCodePageInstalled(1251));
    EXPECT_FALSE(provider.IsCodePageInstalled(4242));
}

TEST(CodePageConverter, RoundTripsAndMarksWhatTheCodePageLacks)
{
    // Code pages 932 and 950 store these characters in two bytes each, the other three in one.
    const struct {
        int codePage;
        QString text;
    } cases[] = {
        {1252, QStringLiteral("Caf\u00e9 \u20ac")}, {1251, QStringLiteral("Привет")},
        {1253, QStringLiteral("Καλημέρα")},       {932, QStringLiteral("日本語")},
        {950, QStringLiteral("中文")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(CodePageToString(StringToCodePage(c.text, c.codePage), c.codePage), c.text);
    }
    EXPECT_EQ(StringToCodePage(QStringLiteral("AЖ"), 1251), QByteArray("A\xC6"));
    // A character the code page lacks becomes a question mark, so the conversion goes on but
    // cannot be reversed.
    EXPECT_EQ(StringToCodePage(QStringLiteral("A日"), 1251), QByteArray("A?"));
    EXPECT_EQ(CodePageToString(QByteArray("\xC6"), 1251), QStringLiteral("Ж"));
    // A code page the system lacks reads as Windows-1252.
    EXPECT_EQ(CodePageToString(QByteArray("\xE9"), 4242), QStringLiteral("\u00e9"));
}

}  // namespace
}  // namespace ovd
