// A Fyrna polled against the device simulator registers through the program's own store: its
// serial number and software version land in its Rps row of an upgraded copy of the installed
// database and read back from there.

#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaWorld.h"

#include "app/eventlog/FacadeRegisteredSerialStore.h"

namespace ovd::test {
namespace {

class FyrnaRegistration : public FyrnaWorldOn<EventLogTest> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn::SetUp();
        FPrevious = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
    }
    void TearDown() override
    {
        SetRegisteredSerialStore(FPrevious);
        FyrnaWorldOn::TearDown();
    }

private:
    IRegisteredSerialStore* FPrevious = nullptr;
};

TEST_F(FyrnaRegistration, TheSerialNumberAndSoftwareVersionAreWrittenToTheDevicesRow)
{
    CreateDevice(200, 106);
    TFyrna& created = AddFyrna();
    const int id = created.RpsId;
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(id)});
    ASSERT_TRUE(Connect(created));
    created.EnableComms();
    ASSERT_TRUE(WaitForIdle(id, [](TFyrna& rps) { return rps.Registered; })) << Trail(id);

    EXPECT_TRUE(Store.Writes.isEmpty()) << Store.Writes.join(", ").toStdString();
    EXPECT_EQ(GetDBAccess().LastErrorText(), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT LastRegisteredSerialNumber, LastRegisteredAppVersion FROM Rps WHERE RpsID = %1")
                       .arg(id)),
              QStringList{"FY-0001|CPU 4.1"});
    EXPECT_EQ(GetRegisteredSerialStore().GetLastRegisteredSerialNumber(id), QStringLiteral("FY-0001"));
    EXPECT_EQ(GetRegisteredSerialStore().GetLastRegisteredAppVersion(id), QStringLiteral("CPU 4.1"));
}

}  // namespace
}  // namespace ovd::test
