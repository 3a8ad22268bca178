// Start-up and shutdown of the main program through its real parts, on an upgraded copy of the
// installed database in a data directory of the test's own: the RPS list read from its file, the
// node tree's file missing, the Rps table checked, the start-up and shutdown events read back.

#include "db/facade/RpsTableFixture.h"

#include "app/NodeTreeFixture.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/ShellParts.h"
#include "db/DBBackup.h"
#include "db/purge/AutoPurger.h"

namespace ovd::test {
namespace {

class StartupShutdownTest : public RpsTableTest {
protected:
    void SetUp() override
    {
        RpsTableTest::SetUp();
        ResetAppGlobals();
        ResetNodeClassTable();
        RegisterTestDeviceNodes();
        QDir().mkpath(GetAppConfig().GetMapPath());
        FPrevious = SetShellParts(&Parts);
    }
    void TearDown() override
    {
        SetShellParts(FPrevious);
        FreeAutoPurger();
        FreeDBBackupManager();
        ReleaseNodeList();
        ResetNodeClassTable();
        UnregisterTestNodeClasses();
        ResetAppGlobals();
        RpsTableTest::TearDown();
    }

    QStringList Events() const
    {
        return Rows(QStringLiteral("SELECT RpsID, EventTypeID FROM EventLog ORDER BY EventID"));
    }

    TShellParts Parts;
    IShellParts* FPrevious = nullptr;
};

TEST_F(StartupShutdownTest, StartsWithEveryDeviceSuspendedAndShutsDownWritingBothEvents)
{
    LoadList({{105, TMonitorType::Abrin, "one-o-five", ""}, {106, TMonitorType::Abrin, "one-o-six", ""}});
    GetRpsList().Clear();

    ASSERT_TRUE(StartupApplication());
    EXPECT_FALSE(ApplicationStartingUp());
    // The missing node tree removes no device.
    ASSERT_EQ(GetRpsList().GetCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(GetRpsList().GetRps(i)->Suspended) << i;
    EXPECT_TRUE(AutoPurgerExists());
    EXPECT_TRUE(DBBackupManagerExists());
    WaitForWriter();
    EXPECT_EQ(Events(), QStringList{"-1|1"});

    ASSERT_TRUE(ShutdownApplication());
    EXPECT_TRUE(GetDBQueuer().ThreadsFinished());
    EXPECT_EQ(Events(), (QStringList{"-1|1", "-1|2"}));
}

}  // namespace
}  // namespace ovd::test
