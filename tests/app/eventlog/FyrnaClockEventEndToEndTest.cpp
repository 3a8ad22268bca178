// A Fyrna controller whose clock is behind, polled against the device simulator with clock updates
// on: the correction is logged through the program's own event log and reads back from its
// database as one configuration change.

#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaWorld.h"

#include "comms/transactions/FyrnaTransaction.h"
#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/fyrna/FyrnaClockElement.h"

#include <QDateTime>

namespace ovd::test {
namespace {

// "csys-Date-Set" and "csys-Time-Set" of configuration interface 140.
constexpr int kDateSet = 16659;
constexpr int kTimeSet = 16660;
// EventLog.EventTypeID of a configuration change.
constexpr int kConfigChangeEvent = 10;

class FyrnaClockEvent : public FyrnaWorldOn<EventLogTest> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn::SetUp();
        // The call returns the log that was set before, and TearDown needs it to put things back.
        // From here on, device events go to the facade's log and so into the database.
        FPrevious = SetDeviceEventLog(&FacadeDeviceEventLog());
        GetCommManager().RegisterTransaction<TFyrnaTransaction>(TMonitorType::Fyrna, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
    }
    void TearDown() override
    {
        SetDeviceEventLog(FPrevious);
        FyrnaWorldOn::TearDown();
    }

private:
    IDeviceEventLog* FPrevious = nullptr;
};

TEST_F(FyrnaClockEvent, AClockThreeMinutesBehindIsSetAndTheCorrectionReadsBackFromTheDatabase)
{
    GetAppConfig().SetEnableRpsClockUpdates(true);
    CreateDevice(140, 41);
    const QDateTime behind = QDateTime::currentDateTime().addSecs(-180);
    // The date item holds days since 1970-01-01 and the time item seconds since midnight. Both
    // come from the same value, so a run just after midnight still gives a matching pair: at
    // 00:01:00 the device gets yesterday's day number and 23:58:00, which is 86280.
    Device->SetData(kDateSet, BigEndian32(static_cast<quint32>(QDate(1970, 1, 1).daysTo(behind.date()))));
    Device->SetData(kTimeSet, BigEndian32(static_cast<quint32>(behind.time().msecsSinceStartOfDay() / 1000)));
    TFyrna& created = AddFyrna();
    const int id = created.RpsId;
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(id)});
    ASSERT_TRUE(Connect(created));
    created.EnableComms();
    // Registration alone would be too early. The logged write of the time item shows that the
    // correction was sent, and the clock element must have nothing pending before its difference
    // is read.
    ASSERT_TRUE(WaitForIdle(id, [this](TFyrna& rps) {
        return rps.Registered && Device->Log.contains(QStringLiteral("Write %1").arg(kTimeSet)) && !rps.Clock->IsPending();
    })) << Trail(id);
    WaitForWriter();

    // The difference is in days, so 180 seconds is about 0.00208. The tolerance of five seconds
    // covers the time that passes between setting up the device and polling it.
    const double difference = Listed(id).Clock->GetDifference();
    EXPECT_NEAR(difference * 86400, 180, 5);
    EXPECT_EQ(GetDBAccess().LastErrorText(), QString());
    // The expected text is formatted from the measured difference, so a second of drift cannot
    // break the comparison. The list holds one row, so a correction logged twice fails too.
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.RpsID, e.EventTypeID, e.GroupId, e.RecordNumber, c.InitiatedFromID, "
                                  "c.ConfigItem, c.OldValue, c.NewValue FROM EventLog e JOIN ConfigChange c "
                                  "ON c.EventID = e.EventID WHERE e.RpsID = %1")
                       .arg(id)),
              QStringList{QStringLiteral("%1|%2|0|-1|4|Fyrna Clock Updated. %3|N/A|N/A")
                              .arg(id)
                              .arg(kConfigChangeEvent)
                              .arg(FormatClockError(difference))});
}

}  // namespace
}  // namespace ovd::test
