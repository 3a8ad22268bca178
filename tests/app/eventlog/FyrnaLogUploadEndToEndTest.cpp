// A release-3 Fyrna polled against the device simulator, whose event log and data log are table
// cells: upload commands read ten records and the earliest record number in one request of a
// session, and the records become rows of an upgraded copy of the installed database.

#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaWorld.h"

#include "alarms/AlarmList.h"
#include "devices/fyrna/CUploadLogEntry.h"
#include "devices/fyrna/FyrnaEventLogSpecificFunctions.h"
#include "devices/fyrna/FyrnaLogEntry.h"

#include <bit>

namespace ovd::test {
namespace {

// Data ids of real-time interface 39's log commands; the two logs' own are the simulator's (FyrnaDevice.h).
constexpr int kEarliestEventId = 16764;
constexpr int kDatalogNumbersId = 16765;
constexpr int kFirstCode = 502;
constexpr int kLastCode = 520;

quint32 UploadUnixSeconds(TDateTime time)
{
    return static_cast<quint32>(std::llround((time - kUnixEpochDateTime) * 86400.0));
}

QByteArray Word(int value)
{
    return QByteArray(1, static_cast<char>(value >> 8)) + QByteArray(1, static_cast<char>(value & 0xFF));
}

class FyrnaLogUploadEndToEnd : public FyrnaWorldOn<EventLogTest> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
    }
    void TearDown() override
    {
        FyrnaWorldOn::TearDown();
        FreeGlobalAlarmList();
    }
    // Reads the records of the numbers in one command and stores them as the automatic upload does.
    void Upload(TFyrnaLogSpecificFunctions& log, TMibObject& earliest, int first, int last)
    {
        std::vector<std::unique_ptr<TFyrnaLogEntry>> entries;
        std::unique_ptr<TCUploadLogEntry> command = log.CreateUploadCommand(&earliest);
        for (int n = first; n <= last; ++n) {
            entries.push_back(log.CreateLogEntry(n));
            command->AddEntry(*entries.back());
        }
        command->SessionKind = skBackground;
        bool finished = false;
        bool succeeded = false;
        command->SetOnSuccess([&](TCommandHandle) { finished = succeeded = true; });
        command->SetOnFailure([&](TCommandHandle, const QString&) { finished = true; });
        Device->Log.clear();
        Listed(Id).AddCommand(std::move(command));
        ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return finished; })) << Trail(Id);
        ASSERT_TRUE(succeeded) << Trail(Id);
        log.BeginBatch();
        for (const std::unique_ptr<TFyrnaLogEntry>& entry : entries) {
            ASSERT_TRUE(entry->IsValid()) << entry->RecordNumber;
            log.StoreRecord(*entry, true);
        }
        log.EndBatch();
    }
    int Id = 0;
};

TEST_F(FyrnaLogUploadEndToEnd, EventsAndDataRecordsReadInOneRequestBecomeTheirRows)
{
    CreateDevice(150, 39);
    const TDateTime start = EncodeDate(2026, 7, 1) + EncodeTime(6, 0, 0);
    // One record per event code, numbers 1 to 19, a minute apart.
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        const int n = code - kFirstCode + 1;
        const QByteArray data = code == 518 ? BigEndian32(UploadUnixSeconds(start)) + QByteArray(4, '\0')
                                            : Word(2) + Word(1) + Word(1) + Word(1);
        Device->SetCell(kEventLogId, n, BigEndian32(UploadUnixSeconds(start + n / 1440.0)) + Word(code) + data);
    }
    Device->SetData(kEarliestEventId, BigEndian32(1));
    Device->SetData(kFyrnaLatestEventId, BigEndian32(kLastCode - kFirstCode + 1));
    // Data records 31 to 35; their layout follows the command's items.
    for (int n = 31; n <= 35; ++n)
        Device->SetCell(kDatalogId, n,
                        Single(230 + n) + BigEndian32(UploadUnixSeconds(start + n / 1440.0)) + Single(53.5f) + Single(20) + Single(-2)
                            + Single(25) + Single(80));
    Device->SetData(kDatalogNumbersId, BigEndian32(35) + BigEndian32(30));

    Id = AddFyrna().RpsId;
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(Id)});
    ASSERT_TRUE(Connect(Listed(Id)));
    Listed(Id).EnableComms();
    ASSERT_TRUE(WaitForIdle(Id, [](TFyrna& rps) { return rps.Registered; })) << Trail(Id);
    TFyrna& rps = Listed(Id);

    std::unique_ptr<TMibObject> earliestEvent = rps.RealTimeSpec->CreateMibObject(QStringLiteral("re-Earliest-Event"));
    TFyrnaEventLogSpecificFunctions events(rps);
    Upload(events, *earliestEvent, 1, 10);
    // After the session's own reads: the earliest number and ten records, one after the other.
    QStringList expected(10, QStringLiteral("Read %1").arg(kEventLogId));
    expected.prepend(QStringLiteral("Read %1").arg(kEarliestEventId));
    const QStringList reads = Device->Log.filter(QStringLiteral("Read "));
    EXPECT_EQ(reads.mid(reads.indexOf(expected.front())), expected) << Trail(Id);
    EXPECT_EQ(earliestEvent->GetIntegerValue(), 1);
    Upload(events, *earliestEvent, 11, kLastCode - kFirstCode + 1);

    std::unique_ptr<TMibObject> earliestData = rps.RealTimeSpec->CreateMibObject(QStringLiteral("rdl-Earliest-Datalog"));
    TFyrnaDataLogSpecificFunctions data(rps);
    Upload(data, *earliestData, 31, 35);
    EXPECT_EQ(earliestData->GetIntegerValue(), 30);
    WaitForWriter();

    // One event row per code with its type, in record order, and a detail row where the type has one.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RecordNumber, EventTypeID FROM EventLog WHERE RpsID = %1 AND RecordNumber > 0 "
                                  "ORDER BY RecordNumber")
                       .arg(Id)),
              (QStringList{"1|11", "2|5",  "3|6",  "4|30", "5|30", "6|7",  "7|8",  "8|6",  "9|9",  "10|9",
                           "11|9", "12|9", "13|9", "14|9", "15|9", "16|9", "17|10", "18|20", "19|20"}));
    const QString details = QStringLiteral("SELECT e.RecordNumber FROM EventLog e JOIN %1 d ON d.EventID = e.EventID "
                                           "WHERE e.RpsID = %2 ORDER BY e.RecordNumber");
    EXPECT_EQ(Rows(details.arg("SystemAlarm").arg(Id)), QStringList{"2"});
    EXPECT_EQ(Rows(details.arg("RectifierAlarm").arg(Id)), (QStringList{"3", "8"}));
    EXPECT_EQ(Rows(details.arg("SummaryAlarm").arg(Id)), (QStringList{"4", "5"}));
    EXPECT_EQ(Rows(details.arg("ControlFunction").arg(Id)), (QStringList{"9", "10", "11", "12", "13", "14", "15", "16"}));
    EXPECT_EQ(Rows(details.arg("ConfigChange").arg(Id)), QStringList{"17"});
    EXPECT_EQ(Rows(details.arg("RealtimeChange").arg(Id)), (QStringList{"18", "19"}));
    EXPECT_EQ(events.GetLatestNumber(), kLastCode - kFirstCode + 1);

    // Remote data rows with their numbers, values and the two not-available values.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RecordNumber, DataSourceID, ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, "
                                  "BatteryTemperature, CapacityRemaining FROM DataLog WHERE RpsID = %1 AND DataSourceID = 2 "
                                  "ORDER BY RecordNumber")
                       .arg(Id)),
              (QStringList{"31|2|261|53.5|20|-2|25|80", "32|2|262|53.5|20|-2|25|80", "33|2|263|53.5|20|-2|25|80",
                           "34|2|264|53.5|20|-2|25|80", "35|2|265|53.5|20|-2|25|80"}));
    TTestSession session(FPath);
    session.Transaction.StartTransaction();
    session.Sql.SetSQL(QStringLiteral("SELECT AhDischarged, AuxTemp FROM DataLog WHERE RpsID = %1 AND DataSourceID = 2").arg(Id));
    session.Sql.ExecQuery();
    int rows = 0;
    for (; !session.Sql.Eof(); session.Sql.Next(), ++rows) {
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(std::bit_cast<quint32>(static_cast<float>(session.Sql.Fields(i).AsDouble())), 0x7FFFFFFFu);
    }
    session.Transaction.Commit();
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(data.GetLatestNumber(), 35);
}

}  // namespace
}  // namespace ovd::test
