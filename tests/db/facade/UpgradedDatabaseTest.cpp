// The upgraded database that the suite's cases copy. The test run makes it with this case before any
// other case of the suite starts (a fixture setup in tests/CMakeLists.txt).

#include "FacadeFixture.h"

#include <QFile>

namespace ovd::test {
namespace {

using UpgradedDatabase = FacadeTest;

TEST_F(UpgradedDatabase, IsMadeOnceAndCopiedWhole)
{
    FPath = FFiles.path() + QStringLiteral("/DataLogv5.FDB");
    SetUpgradeItemFactory(FPreviousFactory);
    PlaceUpgradedDatabase();
    ASSERT_TRUE(QFile::exists(UpgradedDatabasePath()));
    EXPECT_EQ(QFile(FPath).size(), QFile(UpgradedDatabasePath()).size());
    Configure(true);
    EXPECT_TRUE(GetDBQueuer().IsDatabaseReady());
}

}  // namespace
}  // namespace ovd::test
