/*
 * Pins the fixed tables that turn device numbers into what is shown or asked for: state colours
 * and captions, threshold names, state names and rack size codes. The cases pick rows at the edges
 * of each table and just outside it, where a shifted or missing row shows first. They need no
 * device and share no state.
 */
#include "devices/framework/DeviceLookupTables.h"
#include "devices/framework/RackLayoutDefs.h"
#include "devices/framework/StateAppearance.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(StateAppearance, RowsGiveColoursAndUntranslatedCaptions)
{
    // The state is an int so that a failure prints it as a number; a std::uint8_t would be printed
    // as a character.
    struct Case {
        int state;
        TRgb back;
        TRgb font;
        const char* caption;
    };
    const Case cases[] = {
        {0, 0x808080, 0xFFFFFF, "Unknown"},   {3, 0x00FFFF, 0x000080, "Pending"},
        {5, 0x008080, 0xFFFFFF, "Starting"},  {8, 0x00FF00, 0x000000, "Active"},
        {10, 0xFF0000, 0xFFFFFF, "Failed"},   {19, 0x808080, 0xFFFFFF, "Unknown"},
        {20, 0x0000FF, 0xFFFFFF, "Idle"},     {22, 0x00FF00, 0x000000, "Disconnected"},
        {25, 0x808080, 0xFFFFFF, "No Contactors"},
        // Bit 7 does not select the row; states beyond the table show as unknown.
        {0x80 | 9, 0xFF0000, 0xFFFFFF, "Locked"}, {26, 0x808080, 0xFFFFFF, "Unknown"},
        {255, 0x808080, 0xFFFFFF, "Unknown"},
    };
    for (const Case& c : cases) {
        // The row comes from the low seven bits: 0x80 | 9 gives row 9, "Locked", and 255 gives
        // 127, which is past the table and so "Unknown".
        const TStateAppearance& row = GetStateAppearance(static_cast<std::uint8_t>(c.state));
        EXPECT_EQ(row.BackColor, c.back) << c.state;
        EXPECT_EQ(row.FontColor, c.font) << c.state;
        EXPECT_STREQ(row.Caption, c.caption) << c.state;
    }
}

// Alarm numbers start at 1. An alarm without a threshold, and a number outside the table such as 0
// or 23, gives an empty name.
TEST(BelkoThresholds, NamedByAlarmNumberWithSlavesDerivedFromSlaveOne)
{
    using enum TBelkoAlarmTable;
    struct Case {
        TBelkoAlarmTable table;
        int alarm;
        const char* name;
    };
    const Case cases[] = {
        {System, 1, "ca-Low-Float-Threshold"},
        {System, 5, "ca-High-Current-Threshold"},
        {System, 6, ""},
        {System, 22, ""},
        {Master, 17, ""},
        {Master, 18, "cam-Batt-Temp-Threshold"},
        {Master, 21, "cam-Low-AC-Volts-Threshold"},
        {Master, 22, ""},
        {Slave1, 16, ""},
        {Slave1, 17, "cas1-High-Volts-Threshold"},
        {Slave2, 19, "cas2-Temp-1-Threshold"},
        {Slave3, 22, "cas3-Low-AC-Volts-Threshold"},
        {Slave3, 0, ""},
        {Slave2, 23, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBelkoThresholdName(c.table, c.alarm), QString::fromLatin1(c.name)) << c.alarm;
    // Counts alarms, not thresholds: System has 22 although its alarms 6 and 22 have no name
    // above.
    EXPECT_EQ(GetBelkoAlarmCount(System), 22);
    EXPECT_EQ(GetBelkoAlarmCount(Master), 21);
    EXPECT_EQ(GetBelkoAlarmCount(Slave3), 22);
}

// These arrays are indexed directly by the state number, so an entry inserted or moved would
// rename the states after it.
TEST(LookupTables, NameTablesInStateOrder)
{
    EXPECT_STREQ(kRegistrationStateNames[0], "Not Registered");
    EXPECT_STREQ(kRegistrationStateNames[3], "Resetting");
    EXPECT_STREQ(kDigitalOutputStateNames[2], "Missing");
    EXPECT_STREQ(kDigitalOutputStateNames[7], "Automatic");
    EXPECT_STREQ(kRectifierSizeNames[static_cast<int>(TRectifierSize::rsKremm)], "Ivvar (Quorrel, Zarnel)");
}

// The two tables are not exact inverses: code 2 reads as rsMedium, yet no size is written as 2, so
// rsMedium has another code as well.
TEST(RackLayoutDefs, SizeCodesConvertBothWays)
{
    using enum TRectifierSize;
    EXPECT_EQ(kSizeCodeToRectifierSize[2], rsMedium);
    EXPECT_EQ(kSizeCodeToRectifierSize[6], rsMarsuH);
    // Size to code and back must return the same size for every size.
    for (int s = 0; s < kRectifierSizeCount; ++s) {
        const auto size = static_cast<TRectifierSize>(s);
        const int code = kRectifierSizeToSizeCode[s];
        EXPECT_NE(code, 2);
        EXPECT_EQ(kSizeCodeToRectifierSize[code], size) << s;
    }
}

}  // namespace
}  // namespace ovd
