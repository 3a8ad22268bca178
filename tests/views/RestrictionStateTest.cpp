/*
 * Checks a query's date restriction: the window each kind gives, the text that describes it, and
 * its form in a stream. Kind 0 is no restriction, 1 a number of days back from now, and 2 an
 * explicit range.
 */
#include "FormatSettingsGuard.h"
#include "app/browser/ViewServices.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "views/DataQuery.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

TEST(RestrictionStateTest, DateRangeByKind)
{
    // With this fixed now and Days = 3, kind 1 runs from 7 March 14:30 to 12 March 14:30, so its
    // upper end lies two days ahead of now.
    const TDateTime now = EncodeDate(2026, 3, 10) + EncodeTime(14, 30, 0);
    struct TRow {
        int Kind;
        TDateTime GreaterThan;
        TDateTime LessThan;
    } rows[] = {
        {0, -1000.0, EncodeDate(5000, 1, 1)},
        {1, now - 3, now + 2.0},
        {2, 46000.25, 46010.5},
    };
    for (const TRow& row : rows) {
        TRestrictionState r;
        // Days, From and To are filled in for every kind, so only Kind can decide which of them
        // count.
        r.Kind = row.Kind;
        r.Days = 3;
        r.From = 46000.25;
        r.To = 46010.5;
        TDateTime gt = 0;
        TDateTime lt = 0;
        r.GetDateRange(gt, lt, now);
        EXPECT_DOUBLE_EQ(gt, row.GreaterThan) << row.Kind;
        EXPECT_DOUBLE_EQ(lt, row.LessThan) << row.Kind;
        // The copy a read takes says the same.
        TDateTime readGt = 0;
        TDateTime readLt = 0;
        ToDateRestriction(r).GetDateRange(now, readGt, readLt);
        EXPECT_DOUBLE_EQ(readGt, gt);
        EXPECT_DOUBLE_EQ(readLt, lt);
    }
}

TEST(RestrictionStateTest, Descriptions)
{
    TFormatSettingsGuard guard;
    TRestrictionState r;
    // A new state is already active, with a window of two days.
    EXPECT_TRUE(r.IsActive());
    EXPECT_EQ(r.GetDescription(), QStringLiteral("Previous 2 days"));
    r.Days = 1;
    EXPECT_EQ(r.GetDescription(), QStringLiteral("Previous one day"));
    r.Kind = 2;
    r.From = EncodeDate(2026, 1, 5) + EncodeTime(8, 0, 0);
    r.To = EncodeDate(2026, 1, 6) + EncodeTime(17, 15, 30);
    EXPECT_EQ(r.GetDescription(), QStringLiteral("05/01/2026 08:00:00 - 06/01/2026 17:15:30"));
    // Only the date pattern is changed in the copied settings; the time part of the description
    // must stay as it was.
    TFormatSettings settings = GetFormatSettings();
    settings.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    SetFormatSettings(settings);
    EXPECT_EQ(r.GetDescription(), QStringLiteral("2026-01-05 08:00:00 - 2026-01-06 17:15:30"));
    r.Kind = 0;
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(r.GetDescription(), QString());
}

TEST(RestrictionStateTest, StreamsRoundTripAndRejectAKindOutOfRange)
{
    TRestrictionState r;
    r.Kind = 2;
    r.Days = 7;
    r.From = 46000.5;
    r.To = 46001.75;
    QByteArray bytes;
    {
        TWriter w(bytes);
        r.SaveToWriter(w);
    }
    TReader reader(bytes);
    // SaveToWriter puts the class name first, and it has to be consumed before CreateFromReader,
    // which starts at the fields.
    EXPECT_EQ(reader.ReadIdent(), TRestrictionState::kClassName);
    EXPECT_EQ(*TRestrictionState::CreateFromReader(reader), r);

    // These are the nearest values outside 0 to 2. The stream is written without the class name,
    // and its other fields are well formed, so only the kind can cause the error.
    for (int kind : {3, -1}) {
        QByteArray bad;
        {
            TWriter w(bad);
            w.WriteInteger(kind);
            w.WriteInteger(2);
            w.WriteDate(0);
            w.WriteDate(0);
        }
        TReader badReader(bad);
        try {
            TRestrictionState::CreateFromReader(badReader);
            FAIL() << kind;
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Text(), QStringLiteral("Error streaming in TRestrictionState."));
        }
    }
}

}  // namespace
}  // namespace ovd::test
