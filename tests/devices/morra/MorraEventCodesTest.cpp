// What a Morra event-log record becomes: its kind and parameters by its code, and the alarm it
// names through the interface file's two enumerations.

#include "MorraWorld.h"

#include "devices/morra/MorraEventCodes.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Takes ints so that a case can hold values above 127, such as 255, without a narrowing error.
// Each one is cut down to a single byte.
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray result;
    for (int b : bytes)
        result.append(static_cast<char>(b));
    return result;
}

TEST(MorraEventCodes, EachCodeItsKindAndParameters)
{
    using K = TMorraEventKind;
    struct Case {
        QByteArray Description;
        K Kind;
        int String, Bloc, AlarmId;
        bool Urgent, Raised;
    };
    // The first byte is the code. Codes 104, 105 and 107 have the string in the second byte, and
    // 107 the bloc in the third. Alarm codes have the alarm id second, then an ignored byte, then
    // string and bloc, so {109, 7, 9, 2, 5} is alarm 7 on string 2, bloc 5. The 9s fill bytes that
    // must be ignored.
    const Case cases[] = {
        {Bytes({100, 9, 9, 9, 9}), K::SystemRestart, 0, 0, 0, false, false},
        {Bytes({101, 9, 9, 9, 9}), K::ConfigDatabaseInitialised, 0, 0, 0, false, false},
        {Bytes({104, 3, 9, 9, 9}), K::PartialDischargeComplete, 3, 0, 0, false, false},
        {Bytes({105, 2, 9, 9, 9}), K::FullDischargeComplete, 2, 0, 0, false, false},
        {Bytes({106, 9, 9, 9, 9}), K::RealTimeClockSet, 0, 0, 0, false, false},
        {Bytes({107, 4, 17, 9, 9}), K::DischargeTableInitialised, 4, 17, 0, false, false},
        {Bytes({108, 7, 9, 0, 0}), K::Alarm, 0, 0, 7, true, true},
        {Bytes({109, 7, 9, 2, 5}), K::Alarm, 2, 5, 7, true, false},
        {Bytes({110, 3, 9, 1, 12}), K::Alarm, 1, 12, 3, false, true},
        {Bytes({111, 3, 9, 1, 0}), K::Alarm, 1, 0, 3, false, false},
        {Bytes({103, 1, 2, 3, 4}), K::NumberOnly, 0, 0, 0, false, false},
        {Bytes({255}), K::NumberOnly, 0, 0, 0, false, false},
        {QByteArray(), K::NumberOnly, 0, 0, 0, false, false},
        // Short descriptions read their missing bytes as 0.
        {Bytes({108, 7}), K::Alarm, 0, 0, 7, true, true},
        {Bytes({107, 2}), K::DischargeTableInitialised, 2, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        const TMorraEvent e = DecodeMorraEvent(c.Description);
        // The bytes in hex tell which case failed, since the loop has no other label.
        const std::string what = c.Description.toHex().toStdString();
        EXPECT_EQ(e.Kind, c.Kind) << what;
        EXPECT_EQ(e.String, c.String) << what;
        EXPECT_EQ(e.Bloc, c.Bloc) << what;
        EXPECT_EQ(e.AlarmId, c.AlarmId) << what;
        EXPECT_EQ(e.Urgent, c.Urgent) << what;
        EXPECT_EQ(e.Raised, c.Raised) << what;
    }
    EXPECT_TRUE(DecodeMorraEvent(Bytes({108, 7, 0, 0, 0})).IsSystemAlarm());
    // String 0 alone does not make a system alarm: the bloc has to be 0 as well, and here it is 5.
    EXPECT_FALSE(DecodeMorraEvent(Bytes({108, 7, 0, 0, 5})).IsSystemAlarm());
}

class MorraEventAlarms : public MorraWorld {};

TEST_F(MorraEventAlarms, AlarmsAreNamedAndNumberedByTheInterfaceFile)
{
    TTestMorra& rps = Make(3, 12);
    TMorraAlarmName name;
    // The description and the number come from separate enumerations, so both must have the id for
    // the call to succeed.
    ASSERT_TRUE(DescribeMorraAlarm(rps.MibSpec, 7, name));
    EXPECT_EQ(name.Description, QStringLiteral("System-Fault"));
    EXPECT_EQ(name.Number, 60);
    ASSERT_TRUE(DescribeMorraAlarm(rps.MibSpec, 2, name));
    EXPECT_EQ(name.Number, 21);
    // An id neither enumeration has, one without a number, and no interface file at all.
    EXPECT_FALSE(DescribeMorraAlarm(rps.MibSpec, 99, name));
    // Id 8 lacks only its number, and that is enough to fail the whole lookup.
    EXPECT_FALSE(DescribeMorraAlarm(rps.MibSpec, 8, name));
    EXPECT_FALSE(DescribeMorraAlarm(nullptr, 7, name));
}

}  // namespace
}  // namespace ovd::test
