/*
 * Checks that Assign copies the fields a source and a target log entry share, and that a string
 * and bloc filter expands into lists of numbers. Fill gives the analogue part of an entry set
 * values and ExpectSameAnalog compares that part field by field, so the copy test adds just the
 * discharge fields itself.
 */
#include "devices/framework/MorraLogEntry.h"
#include "devices/framework/StringBlocFilter.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

void Fill(TAnalogLogEntry& entry)
{
    entry.RecordNumber = 400000;
    entry.StringNumber = 3;
    entry.TimeStamp = 45000.25;
    entry.Current = -12.5f;
    entry.StringTemperature = 21.5f;
    entry.AmbientTemperature = 19.0f;
    // The voltages run 2100, 2110, 2120 and so on, so a copy that shifts or repeats blocs shows as
    // a difference.
    for (int i = 0; i < kMorraBlocsPerString; ++i)
        entry.BlocVoltages[i] = 2100 + 10 * i;
}

void ExpectSameAnalog(const TAnalogLogEntry& a, const TAnalogLogEntry& b)
{
    EXPECT_EQ(a.RecordNumber, b.RecordNumber);
    EXPECT_EQ(a.StringNumber, b.StringNumber);
    EXPECT_EQ(a.TimeStamp, b.TimeStamp);
    EXPECT_EQ(a.Current, b.Current);
    EXPECT_EQ(a.StringTemperature, b.StringTemperature);
    EXPECT_EQ(a.AmbientTemperature, b.AmbientTemperature);
    EXPECT_EQ(a.BlocVoltages, b.BlocVoltages);
}

TEST(MorraLogEntry, ANewEntryHasNoBlocs)
{
    const TAnalogLogEntry entry;
    for (int voltage : entry.BlocVoltages)
        EXPECT_EQ(voltage, kMorraMissingValue);
}

TEST(MorraLogEntry, AssignCopiesEveryFieldOfTheSourcesClass)
{
    TDischargeLogEntry discharge;
    Fill(discharge);
    discharge.DischargeNumber = 7;
    discharge.AmpHoursDischarged = 4000000000u;

    TDischargeLogEntry copy;
    // Assign is called through the base type, so the discharge fields arrive only if the copy goes
    // by the real classes of both objects.
    TAnalogLogEntry& asAnalog = copy;
    asAnalog.Assign(discharge);
    ExpectSameAnalog(copy, discharge);
    EXPECT_EQ(copy.DischargeNumber, 7);
    EXPECT_EQ(copy.AmpHoursDischarged, 4000000000u);

    // An analogue source has no discharge fields: those of the target stay.
    TAnalogLogEntry analog;
    Fill(analog);
    analog.StringNumber = 1;
    copy.Assign(analog);
    ExpectSameAnalog(copy, analog);
    EXPECT_EQ(copy.DischargeNumber, 7);

    TAnalogLogEntry plain;
    plain.Assign(discharge);
    ExpectSameAnalog(plain, discharge);
}

TEST(StringBlocFilter, ZeroSelectsAllUpToTheCount)
{
    struct Case {
        TStringBlocFilter filter;
        QList<int> strings;
        QList<int> blocs;
    };
    // A number of 0 stands for 1 up to the count: StringNumber 0 with StringCount 4 gives 1, 2, 3,
    // 4. A nonzero number gives itself alone, as bloc 5 of 24. A default filter selects nothing.
    const Case cases[] = {
        {{.StringNumber = 0, .BlocNumber = 0, .StringCount = 4, .BlocCount = 3}, {1, 2, 3, 4}, {1, 2, 3}},
        {{.StringNumber = 2, .BlocNumber = 0, .StringCount = 4, .BlocCount = 2}, {2}, {1, 2}},
        {{.StringNumber = 0, .BlocNumber = 5, .StringCount = 1, .BlocCount = 24}, {1}, {5}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        TStringBlocFilter copy;
        copy.Assign(c.filter);
        EXPECT_EQ(copy.SelectedStrings(), c.strings);
        EXPECT_EQ(copy.SelectedBlocs(), c.blocs);
    }
}

}  // namespace
}  // namespace ovd
