/*
 * Checks the polling intervals of a device: where they come from, how they are stored, which
 * values are allowed, and how they are converted to and from text. The fixture writes a
 * configuration with known defaults, which the rates fall back on when a device has no values of
 * its own. The text conversions are static and need no configuration, so their tests do without
 * the fixture.
 */
#include "core/TempConfigDir.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/RpsPollingRates.h"
#include "devices/framework/ValidationError.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

class RpsPollingRatesTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        // Written after the base class has set up its directory. The intervals differ from the own
        // values used in the tests, so a result shows which source it came from.
        WriteConfig("[Polling]\nAlarm Poll Interval(sec)=45\nPoll Interval(sec)=900\nRegular Data Polling=1\n");
    }
};

// The message of the validation error the text raises, or the seconds it converts to.
QString DataInterval(const QString& text)
{
    try {
        // Success and failure both become a string, so one table can hold both. Other kinds of
        // exception are not caught and fail the test.
        return QString::number(TRpsPollingRates::StringToDataInterval(text));
    } catch (const EValidationError& e) {
        return e.Text();
    }
}

TEST_F(RpsPollingRatesTest, DefaultsOrOwnValues)
{
    TRpsPollingRates rates;
    EXPECT_EQ(rates.GetAlarmPollInterval(), 45);
    EXPECT_EQ(rates.GetDataPollInterval(), 900);
    rates.SetProperties({.UseDefaults = false, .DataPollingEnabled = true, .DataInterval = 120, .AlarmInterval = 30});
    EXPECT_EQ(rates.GetAlarmPollInterval(), 30);
    EXPECT_EQ(rates.GetDataPollInterval(), 120);
    // With data polling off the interval reads 0, whatever DataInterval holds; the stored 120 is
    // not reported.
    rates.SetProperties({.UseDefaults = false, .DataPollingEnabled = false, .DataInterval = 120, .AlarmInterval = 30});
    EXPECT_EQ(rates.GetDataPollInterval(), 0);
    // The same rule holds for the defaults: once the configuration turns regular data polling off,
    // its 900 seconds are reported as 0.
    GetAppConfig().SetRegularDataPolling(false);
    rates.SetProperties({});
    EXPECT_EQ(rates.GetDataPollInterval(), 0);
}

TEST_F(RpsPollingRatesTest, StreamRoundTrip)
{
    TRpsPollingRates rates;
    // UseDefaults is false because a new object starts on the defaults, and neither interval
    // matches the configuration, so a field lost on the way would show.
    rates.SetProperties({.UseDefaults = false, .DataPollingEnabled = false, .DataInterval = 3600, .AlarmInterval = 90});
    QByteArray data;
    {
        TWriter w(data);
        rates.WriteToStream(w);
    }
    TReader reader(data);
    TRpsPollingRates back;
    back.ReadFromStream(reader);
    const TRpsPollingRatesProperties& p = back.GetProperties();
    EXPECT_FALSE(p.UseDefaults);
    EXPECT_FALSE(p.DataPollingEnabled);
    EXPECT_EQ(p.DataInterval, 3600);
    EXPECT_EQ(p.AlarmInterval, 90);
}

TEST_F(RpsPollingRatesTest, ValidateProperties)
{
    // Takes the alarm interval first, the reverse of the order in the structure. Both intervals
    // are in seconds; 0 is refused for either, and 604800, which is seven days, is still accepted.
    const auto valid = [](int alarm, int data) {
        return TRpsPollingRates::ValidateProperties({.UseDefaults = false, .DataInterval = data, .AlarmInterval = alarm});
    };
    EXPECT_FALSE(valid(0, 600));
    EXPECT_FALSE(valid(604801, 600));
    EXPECT_TRUE(valid(604800, 604800));
    EXPECT_FALSE(valid(60, 0));
}

TEST(RpsPollingRatesText, DataIntervalToString)
{
    // Seconds are left out when they are zero and otherwise padded to two digits: 605 is 10 times
    // 60 plus 5, giving "10:05". Alarm intervals stay in plain seconds.
    EXPECT_EQ(TRpsPollingRates::DataIntervalToString(600), "10");
    EXPECT_EQ(TRpsPollingRates::DataIntervalToString(605), "10:05");
    EXPECT_EQ(TRpsPollingRates::DataIntervalToString(59), "0:59");
    EXPECT_EQ(TRpsPollingRates::DataIntervalToString(90), "1:30");
    EXPECT_EQ(TRpsPollingRates::AlarmIntervalToString(90), "90");
}

TEST(RpsPollingRatesText, StringToDataInterval)
{
    // A number without a colon is minutes, and a part missing beside a colon counts as 0. Sixty
    // seconds are accepted, so "1:60" is 60 + 60 = 120. The limit applies to the sum: "10080:1" is
    // one second too long. Messages are compared whole, so a change of wording must be made here
    // too.
    const std::pair<const char*, QString> rows[] = {
        {"10", "600"},
        {"0:30", "30"},
        {":30", "30"},
        {"5:", "300"},
        {"1:60", "120"},
        {"10080", "604800"},
        {" : ", "The data poll interval is not in a valid mins:secs format."},
        {"0:0", "The data poll interval cannot be 0 minutes and 0 seconds."},
        {"0", "The data poll interval cannot be less than 1."},
        {"10081", "The data poll interval cannot be greater than 10080."},
        {"10080:1", "The data poll interval cannot greater than 10080."},
        {"1:61", "The seconds in the data poll interval cannot be greater than 60."},
        {"-1:5", "The minutes in the data poll interval cannot be less than 0."},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(DataInterval(QString::fromLatin1(text)), expected) << text;
    EXPECT_TRUE(DataInterval(QStringLiteral("ten")).startsWith("Error in the data poll interval: ten is not a valid"));
}

TEST(RpsPollingRatesText, StrToIntInRangeRaisesByKind)
{
    // Text that is no number, a value too high and a value too low raise different types, so
    // callers can tell them apart. The upper limit itself is accepted, as 604800 shows.
    EXPECT_EQ(StrToIntInRange(QStringLiteral("7"), QStringLiteral("count"), 1, 9), 7);
    EXPECT_THROW(StrToIntInRange(QStringLiteral("x"), QStringLiteral("count"), 1, 9), EConvertValidationError);
    EXPECT_THROW(StrToIntInRange(QStringLiteral("10"), QStringLiteral("count"), 1, 9), EOverRangeValidationError);
    EXPECT_THROW(StrToIntInRange(QStringLiteral("0"), QStringLiteral("count"), 1, 9), EUnderRangeValidationError);
    EXPECT_THROW(TRpsPollingRates::StringToAlarmInterval(QStringLiteral("604801")), EOverRangeValidationError);
    EXPECT_EQ(TRpsPollingRates::StringToAlarmInterval(QStringLiteral("604800")), 604800);
}

}  // namespace
}  // namespace ovd
