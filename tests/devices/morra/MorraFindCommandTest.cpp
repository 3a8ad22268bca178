// The search for a Morra log record by time runs over the unfolded ring: a wrapped log is searched
// up to Latest + 65536 and every probed position read as its 16-bit log number.

#include "MorraWorld.h"

#include "devices/morra/MorraFindCommands.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class MorraFindCommand : public MorraWorld {};

TEST_F(MorraFindCommand, AWrappedLogIsSearchedUnfoldedAndProbedByItsLogNumbers)
{
    TTestMorra& rps = Make(3, 12);
    // Any two integer objects stand for the log's Earliest and Latest.
    std::unique_ptr<TMibObject> earliest = rps.MibSpec->CreateMibObject(QStringLiteral("rsb-Battery-Reserve-Charge"));
    std::unique_ptr<TMibObject> latest = rps.MibSpec->CreateMibObject(QStringLiteral("rsb-Battery-Reserve-Time"));
    ASSERT_TRUE(earliest && latest);
    TMorraWeeklylogFindAgedLogEntryCommand find(*rps.MibSpec, 2, earliest.get(), latest.get());
    EXPECT_TRUE(find.PreferLater);

    earliest->SetIntegerValue(65530);
    latest->SetIntegerValue(5);
    find.InitSearch();
    EXPECT_TRUE(find.IsWrapped());
    EXPECT_EQ(find.Low, 65530);
    EXPECT_EQ(find.High, 65541);
    EXPECT_EQ(find.ToLogNumber(65540), 4);
    EXPECT_EQ(find.ToLogNumber(65535), 65535);

    earliest->SetIntegerValue(100);
    latest->SetIntegerValue(140);
    find.InitSearch();
    EXPECT_FALSE(find.IsWrapped());
    EXPECT_EQ(find.High, 140);
    EXPECT_EQ(find.ToLogNumber(120), 120);

    TMorraEventlogFindAgedLogEntryCommand events(*rps.MibSpec, earliest.get(), latest.get());
    EXPECT_FALSE(events.PreferLater);

    // A probe's cell leaves no name behind in the interface.
    EXPECT_EQ(find.CreateTimeObject(120)->GetInstanceName().section(QLatin1Char('.'), -2), QStringLiteral("2.120"));
    EXPECT_EQ(events.CreateTimeObject(60000)->GetInstanceName().section(QLatin1Char('.'), -1), QStringLiteral("60000"));
    EXPECT_EQ(rps.MibSpec->GetColumnSpec(QStringLiteral("rlwflg-Time-Stamp")).SharedCellNameCount(), 0U);
    EXPECT_EQ(rps.MibSpec->GetColumnSpec(QStringLiteral("rel-Time-Stamp")).SharedCellNameCount(), 0U);
}

}  // namespace
}  // namespace ovd::test
