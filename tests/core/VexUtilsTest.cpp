/*
 * Checks the small helpers shared by the program: command line switches, strict number parsing,
 * address checks, text operations, display formats and date arithmetic. Most are plain calls with
 * fixed answers. The command line parameters are global state, which its fixture clears after each
 * test, and one test changes the decimal separator through a guard object.
 */
#include "FormatSettingsGuard.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/VexUtils.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void TearDown() override { SetCommandLineParameters({}); }
};

TEST_F(CommandLineTest, SwitchesMatchByPrefixWithoutRegardToCase)
{
    // The name asked for has to be a prefix of the switch given: "NoGuardian" matches
    // "/NoGuardianPlease", while "/Pa" is too short for "Path". A value is what follows the equals
    // sign, and a missing switch gives an empty one.
    SetCommandLineParameters({QStringLiteral("/path=/Data/Ovd"), QStringLiteral("/NoGuardianPlease"),
                              QStringLiteral("/Pa")});
    EXPECT_EQ(GetCommandLineValue(QStringLiteral("Path")), QStringLiteral("/Data/Ovd"));
    EXPECT_TRUE(HasCommandLineSwitch(QStringLiteral("NoGuardian")));
    EXPECT_TRUE(HasCommandLineSwitch(QStringLiteral("path")));
    EXPECT_FALSE(HasCommandLineSwitch(QStringLiteral("Restart")));
    EXPECT_EQ(GetCommandLineValue(QStringLiteral("cfg")), QString());

    // With "/Pa" alone, no longer switch can supply the match.
    SetCommandLineParameters({QStringLiteral("/Pa")});
    EXPECT_FALSE(HasCommandLineSwitch(QStringLiteral("Path")));
}

TEST(IntegerConversion, AcceptsTheWholeRangeAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    // The limits of 32 bits are tested from both sides. Eleven digits are refused even when their
    // value is 1, yet "-1000000000" passes, so the sign does not count towards the length.
    const Case signedCases[] = {
        {"2147483647", true, 2147483647},      {"2147483648", false, 0},
        {"-999999999", true, -999999999},      {"-1000000000", true, -1000000000},
        {"-2147483648", true, -2147483648LL},  {"-2147483649", false, 0},
        {"+12", true, 12},                     {"12a", false, 0},
        {"", false, 0},                        {"-", false, 0},
        {"00000000001", false, 0},
    };
    for (const auto& c : signedCases) {
        SCOPED_TRACE(c.text);
        const QString s = QString::fromLatin1(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToSignedInt(s), c.value);
        } else {
            // Caught by hand because the text matters too: it must begin with the refused input.
            try {
                StrToSignedInt(s);
                ADD_FAILURE();
            } catch (const EConvertError& e) {
                EXPECT_EQ(TruncateExceptionMessage(e.Message()), s + QStringLiteral(" is not a valid signed integer value."));
            }
        }
    }
    EXPECT_EQ(StrToUnsignedInt(QStringLiteral("4294967295")), 4294967295u);
    EXPECT_THROW(StrToUnsignedInt(QStringLiteral("4294967296")), EConvertError);
    try {
        StrToUnsignedInt(QStringLiteral("-1"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(TruncateExceptionMessage(e.Message()), QStringLiteral("-1 is not a valid unsigned integer value."));
    }
}

TEST(IPAddress, NeedsFourPartsOfZeroTo255)
{
    EXPECT_TRUE(IsValidIPAddress(QStringLiteral("10.0.0.1")));
    EXPECT_TRUE(IsValidIPAddress(QStringLiteral("255.255.255.0")));
    // A trailing or doubled dot makes an empty part, which is refused like a missing one.
    for (const char* bad : {"10.0.0", "10.0.0.1.", "1.2.3.4.5", "256.1.1.1", "", "1..2.3", "a.b.c.d", "-1.2.3.4"})
        EXPECT_FALSE(IsValidIPAddress(QString::fromLatin1(bad))) << bad;
}

TEST(TextOperations, SplitTruncateCollapseReplace)
{
    QStringList parts{QStringLiteral("kept")};
    // The pieces are added behind what the list already holds, and empty pieces are kept. Even an
    // empty text yields one piece.
    SplitString(QStringLiteral("a,,b"), QLatin1Char(','), parts);
    EXPECT_EQ(parts, (QStringList{"kept", "a", "", "b"}));
    QStringList one;
    SplitString(QString(), QLatin1Char(','), one);
    EXPECT_EQ(one, QStringList{QString()});

    // Sixty characters with a line break at the tenth: the text is cut there and gets dots.
    // Without a break the first 50 characters remain, with no dots.
    const QString sixty = QStringLiteral("123456789\r") + QString(50, QLatin1Char('x'));
    EXPECT_EQ(TruncateToFirstLine(sixty), QStringLiteral("123456789..."));
    EXPECT_EQ(TruncateToFirstLine(QString(60, QLatin1Char('y'))), QString(50, QLatin1Char('y')));

    EXPECT_EQ(CollapseWhitespace(QStringLiteral(" \ta \r\n b  ")), QStringLiteral("a b"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")), QStringLiteral("a+b-c"));

    QString path = QStringLiteral("/data");
    IncludeTrailingBackslash(path);
    // The second call must not add another separator.
    IncludeTrailingBackslash(path);
    EXPECT_EQ(path, QStringLiteral("/data/"));
}

TEST(Formatters, SizesDurationsAndNumbers)
{
    // The unit changes only above 1024, not at it, so 1048576 is still 1024 KB. "B" is padded to
    // the width of "KB", and -1 stands for an unknown size.
    EXPECT_EQ(FormatByteSize(1024), QStringLiteral("1024  B"));
    EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1.5 KB"));
    EXPECT_EQ(FormatByteSize(1048576), QStringLiteral("1024 KB"));
    EXPECT_EQ(FormatByteSize(0), QStringLiteral("0  B"));
    EXPECT_EQ(FormatByteSize(-1), QStringLiteral("Not available"));

    EXPECT_EQ(FormatDuration(86399), QStringLiteral("23:59:59"));
    // 3909 is 3600 + 5 * 60 + 9. Hours carry no leading zero, minutes and seconds do.
    EXPECT_EQ(FormatDuration(3909), QStringLiteral("1:05:09"));
    EXPECT_EQ(FormatDuration(86400), QStringLiteral("1 day, 0:00:00"));
    EXPECT_EQ(FormatDuration(86400 + 3661), QStringLiteral("1 day, 1:01:01"));
    EXPECT_EQ(FormatDuration(2 * 86400), QStringLiteral("2 days, 0:00:00"));
    // Hours run on past 24 instead of turning into days, and the 59 seconds are dropped, not
    // rounded up.
    EXPECT_EQ(FormatHoursMinutes(31 * 3600 + 5 * 60 + 59), QStringLiteral("31:05"));

    EXPECT_EQ(FormatFloatOrNA(2, 3.14159), QStringLiteral("3.14"));
    EXPECT_EQ(FormatFloatOrNA(-1, 3.14159), QStringLiteral("3.1416"));
    EXPECT_EQ(FormatFloatOrNA(1, std::numeric_limits<double>::infinity()), QStringLiteral("N/A"));
    EXPECT_EQ(FormatFloatOrNA(1, std::numeric_limits<double>::quiet_NaN()), QStringLiteral("N/A"));

    EXPECT_DOUBLE_EQ(StrToFloatDot(QStringLiteral("2.5")), 2.5);
    // A comma is refused outright, both as decimal and as thousands separator.
    EXPECT_THROW(StrToFloatDot(QStringLiteral("2,5")), EConvertError);
    EXPECT_THROW(StrToFloatDot(QStringLiteral("1,000")), EConvertError);
}

TEST(Formatters, FollowTheLocaleDecimalSeparator)
{
    const test::TFormatSettingsGuard guard;
    guard.UseDecimalComma();
    EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1,5 KB"));
    EXPECT_EQ(FormatFloatOrNA(1, 2.25), QStringLiteral("2,3"));
    // Reading ignores the setting, so text stored with a dot still parses where numbers are shown
    // with a comma.
    EXPECT_DOUBLE_EQ(StrToFloatDot(QStringLiteral("2.5")), 2.5);
}

TEST(Time, UnixAndUtcConversions)
{
    EXPECT_EQ(UnixTimeToDateTime(0), kUnixEpochDateTime);
    // Date values count days: 1.5 days is 86400 + 43200 seconds.
    EXPECT_EQ(DateTimeToUnixTime(kUnixEpochDateTime + 1.5), 86400u + 43200u);
    EXPECT_EQ(DateTimeToUnixTime(UnixTimeToDateTime(1234567890)), 1234567890u);
    // Zero stays zero instead of being shifted by the time zone.
    EXPECT_EQ(LocalToUtcDateTime(0), 0);

    const TDateTime utc = EncodeDate(2024, 7, 1) + EncodeTime(12, 0, 0);
    // The tolerance is one second, written as a fraction of a day.
    EXPECT_NEAR(LocalToUtcDateTime(UtcToLocalDateTime(utc)), utc, 1.0 / 86400);
}

TEST(Time, DateTimeNumbersMatchQtDates)
{
    // Day 0 is 30 December 1899, which puts 1 January 1970 at 25569.
    EXPECT_EQ(QDateTimeToDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0))), 25569);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    const QDateTime noon(QDate(2026, 12, 12), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(DateTimeToQDateTime(QDateTimeToDateTime(noon), Qt::UTC), noon);
    // Before the epoch the fraction still counts forward from midnight.
    EXPECT_EQ(DateTimeToQDateTime(-1.25, Qt::UTC), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
}

}  // namespace
}  // namespace ovd
