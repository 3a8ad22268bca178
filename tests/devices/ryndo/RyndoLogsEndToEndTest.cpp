// The event and data logs of the Gelvo, Hesta, Kemba and Jarol polled against the device simulator
// over loopback TCP, stored through the real facade into an embedded database: every record once with
// its number, in background commands of ten, across new records, cleared logs and device restarts.

#include "RyndoEndToEndWorld.h"

#include "devices/ryndo/common/RyndoLogElement.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "platform/Messages.h"
#include "simulator/RyndoAlarms.h"
#include "simulator/RyndoLogs.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// 2026-03-01 00:00:00 UTC.
constexpr quint32 kLogStart = 1772323200;

// The outstanding count the log page would show at each redraw.
class TOutstandingWatch : public IRpsObserver {
public:
    TOutstandingWatch(TRps& rps, const TRyndoLogUpload& log) : FRps(rps), FLog(log) { rps.AddObserver(this); }
    ~TOutstandingWatch() override { FRps.RemoveObserver(this); }
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_RPS_LOG_STATUS_CHANGED)
            Counts.push_back(FLog.GetOutstandingCount());
    }
    std::vector<int> Counts;

private:
    TRps& FRps;
    const TRyndoLogUpload& FLog;
};

class RyndoLogsEndToEnd : public RyndoEndToEnd {
protected:
    // Registered, with that log switched on.
    bool Register(TMiniRps& rps, TRyndoLogUpload& log)
    {
        rps.EnableComms();
        if (!WaitForIdle(rps, [&] { return rps.Registered; }))
            return false;
        log.SetUploadEnabled(true);
        return true;
    }
    // A data poll, then every upload it started, until the log stored that record.
    bool Upload(TMiniRps& rps, const TRyndoLogUpload& log, std::int64_t last)
    {
        rps.PollDataNow();
        const bool done = WaitForIdle(rps, [&] { return log.FLastRecord == last && !log.IsUploading(); });
        WaitForWriter();
        return done;
    }
    QStringList Numbers(const char* table, int rpsId, const QString& where = QStringLiteral("1 = 1"))
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT RecordNumber FROM %1 WHERE RpsID = %2 AND %3 ORDER BY RecordNumber, %4")
                        .arg(QLatin1String(table))
                        .arg(rpsId)
                        .arg(where, QLatin1String(QByteArray(table) == "EventLog" ? "EventID" : "DataID")));
    }
    static QStringList Range(int first, int last)
    {
        QStringList numbers;
        for (int n = first; n <= last; ++n)
            numbers << QString::number(n);
        return numbers;
    }
    void HoldEvents(int first, int last, int type = 4)
    {
        for (int n = first; n <= last; ++n)
            SetRyndoEventRecord(*Device, *Spec, n, kLogStart + 60 * n, type, 0);
        SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Event-Log-Earliest-Index"),
                           QStringLiteral("rLogIndices-Event-Log-Latest-Index"), first, last);
    }
};

TEST_F(RyndoLogsEndToEnd, HestaAndKembaStoreEachRecordOnceInCommandsOfTen)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Serial;
        // Only the Hesta's event log restarts after the device's log was cleared.
        bool RestartsCleared;
    };
    for (const TCase& c : {TCase{Hesta, 68, "HS-0068", true}, TCase{Kemba, 56, "KB-0056", false}}) {
        TMiniRps& rps = Start(c.Model, c.Version, c.Serial);
        TRyndoLogUpload& log = c.Model == Hesta ? static_cast<TRyndoLogUpload&>(*dynamic_cast<THesta&>(rps).Eventlog)
                                                : *dynamic_cast<TKemba&>(rps).Eventlog;
        HoldEvents(100, 130);
        ASSERT_TRUE(Register(rps, log)) << Trail(rps);
        TOutstandingWatch watch(rps, log);
        ASSERT_TRUE(Upload(rps, log, 130)) << Trail(rps);
        EXPECT_EQ(Numbers("EventLog", rps.RpsId), Range(100, 130)) << c.Serial;
        EXPECT_EQ(watch.Counts, std::vector<int>({21, 11, 1, 0})) << c.Serial;

        // Only the new records are read.
        watch.Counts.clear();
        HoldEvents(100, 155);
        ASSERT_TRUE(Upload(rps, log, 155)) << Trail(rps);
        EXPECT_EQ(Numbers("EventLog", rps.RpsId), Range(100, 155)) << c.Serial;
        EXPECT_EQ(watch.Counts, std::vector<int>({15, 5, 0})) << c.Serial;

        // The device's log cleared and refilled.
        HoldEvents(1, 5, 1);
        if (c.RestartsCleared) {
            ASSERT_TRUE(Upload(rps, log, 5)) << Trail(rps);
            EXPECT_EQ(Numbers("EventLog", rps.RpsId), Range(1, 5) + Range(100, 155)) << c.Serial;
        } else {
            ASSERT_TRUE(Upload(rps, log, 155)) << Trail(rps);
            EXPECT_EQ(Numbers("EventLog", rps.RpsId), Range(100, 155)) << c.Serial;
        }
        rps.DisableComms();
    }
}

TEST_F(RyndoLogsEndToEnd, AGelvoThatRestartedClearsItsStoredNumbersAndReadsFromItsEarliest)
{
    auto& gelvo = dynamic_cast<TGelvo&>(Start(Gelvo, 20, "GV-0020"));
    TGelvoEventlog& log = *gelvo.Eventlog;
    for (int n = 1; n <= 3; ++n)
        SetGelvoEventRecord(*Device, *Spec, n, 100 * n, 126, 0);
    SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rlog-Earliest-Event-Log-Number"),
                       QStringLiteral("rlog-Latest-Event-Log-Number"), 1, 3);
    ASSERT_TRUE(Register(gelvo, log)) << Trail(gelvo);
    ASSERT_TRUE(Upload(gelvo, log, 3)) << Trail(gelvo);
    EXPECT_EQ(Numbers("EventLog", gelvo.RpsId), Range(1, 3));

    // The device restarted: it has been on for a minute and numbers its log anew.
    Device->SetData(RyndoDataId(*Spec, QStringLiteral("rsv-Seconds-On")), QByteArray::fromHex("0000003C"));
    for (int n = 1; n <= 2; ++n)
        SetGelvoEventRecord(*Device, *Spec, n, 10 * n, 126, 0);
    SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rlog-Earliest-Event-Log-Number"),
                       QStringLiteral("rlog-Latest-Event-Log-Number"), 1, 2);
    ASSERT_TRUE(Upload(gelvo, log, 2)) << Trail(gelvo);
    EXPECT_EQ(Numbers("EventLog", gelvo.RpsId), QStringList({"-3", "-3", "-3", "1", "2"}));
}

TEST_F(RyndoLogsEndToEnd, AJarolStartsAtItsLastRestartNumber)
{
    auto& jarol = dynamic_cast<TJarol&>(Start(Jarol, 14, "JR-0014"));
    TJarolEventlog& log = *jarol.Eventlog;
    for (int n = 1; n <= 12; ++n)
        SetJarolEventRecord(*Device, *Spec, n, 60 * n, 4, 0);
    SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rEventLogInformation-Earliest-Event-Log-Number"),
                       QStringLiteral("rEventLogInformation-Latest-Event-Log-Number"), 1, 12);
    Device->SetData(RyndoDataId(*Spec, QStringLiteral("rEventLogInformation-Last-Restart-Event-Log-Number")),
                    QByteArray::fromHex("00000008"));
    ASSERT_TRUE(Register(jarol, log)) << Trail(jarol);
    ASSERT_TRUE(Upload(jarol, log, 12)) << Trail(jarol);
    EXPECT_EQ(Numbers("EventLog", jarol.RpsId), Range(8, 12));
}

TEST_F(RyndoLogsEndToEnd, ALatestNumberBeyondReasonIsNeitherReadNorKept)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Serial;
        const char* Prefix;
    };
    const TCase cases[] = {
        {Kemba, 56, "KB-0056", "rLogIndices-Event-Log-"},
        {Hesta, 68, "HS-0068", "rLogIndices-Event-Log-"},
        {Jarol, 14, "JR-0014", "rEventLogInformation-"},
        {Gelvo, 20, "GV-0020", "rlog-"},
    };
    for (const TCase& c : cases) {
        for (const quint32 hostile : {0xFFFFFFFFu, 30u + (1u << 31)}) {
            TMiniRps& rps = Start(c.Model, c.Version, c.Serial);
            TRyndoLogUpload& log = c.Model == Kemba   ? static_cast<TRyndoLogUpload&>(*dynamic_cast<TKemba&>(rps).Eventlog)
                                   : c.Model == Hesta ? *dynamic_cast<THesta&>(rps).Eventlog
                                   : c.Model == Jarol ? static_cast<TRyndoLogUpload&>(*dynamic_cast<TJarol&>(rps).Eventlog)
                                                      : *dynamic_cast<TGelvo&>(rps).Eventlog;
            const bool numbered = c.Model == Jarol || c.Model == Gelvo;
            const QString earliest = QLatin1String(c.Prefix) + (numbered ? "Earliest-Event-Log-Number" : "Earliest-Index");
            const QString latest = QLatin1String(c.Prefix) + (numbered ? "Latest-Event-Log-Number" : "Latest-Index");
            const auto hold = [&](quint32 last, quint32 reported) {
                for (quint32 n = 1; n <= last; ++n) {
                    if (c.Model == Gelvo)
                        SetGelvoEventRecord(*Device, *Spec, n, 10 * n, 126, 0);
                    else if (c.Model == Jarol)
                        SetJarolEventRecord(*Device, *Spec, n, 60 * n, 4, 0);
                    else
                        SetRyndoEventRecord(*Device, *Spec, n, kLogStart + 60 * n, 4, 0);
                }
                SetRyndoLogNumbers(*Device, *Spec, earliest, latest, 1, reported);
            };
            const std::string label = std::string(c.Serial) + " latest " + std::to_string(hostile);
            hold(30, 30);
            ASSERT_TRUE(Register(rps, log)) << Trail(rps);
            ASSERT_TRUE(Upload(rps, log, 30)) << Trail(rps);

            // One faulty reply: nothing past the device's records is read and the mark stays.
            hold(30, hostile);
            ASSERT_TRUE(PollData(rps, latest.toLatin1().constData())) << Trail(rps);
            ASSERT_TRUE(WaitForIdle(rps, [&] { return !log.IsUploading(); })) << Trail(rps);
            EXPECT_EQ(log.FLastRecord, 30) << label;
            EXPECT_EQ(Numbers("EventLog", rps.RpsId), Range(1, 30)) << label;

            // The records made afterwards under the next numbers are all read, each once.
            hold(40, 40);
            ASSERT_TRUE(Upload(rps, log, 40)) << label << " " << Trail(rps);
            EXPECT_EQ(Numbers("EventLog", rps.RpsId), Range(1, 40)) << label;
            rps.DisableComms();
        }
    }
}

TEST_F(RyndoLogsEndToEnd, AlarmAndOutputEventsBecomeTheirRows)
{
    auto& kemba = dynamic_cast<TKemba&>(Start(Kemba, 56, "KB-0056"));
    TKembaEventlog& log = *kemba.Eventlog;
    SetRyndoCell(*Device, *Spec, QStringLiteral("cDOConfig-DO-Name"), 1, RyndoText("Door relay"));
    SetRyndoEventRecord(*Device, *Spec, 1, kLogStart, 2, (3u << 16) | 5);
    SetRyndoEventRecord(*Device, *Spec, 2, kLogStart + 60, 21, 1);
    SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Event-Log-Earliest-Index"),
                       QStringLiteral("rLogIndices-Event-Log-Latest-Index"), 1, 2);
    ASSERT_TRUE(Register(kemba, log)) << Trail(kemba);
    ASSERT_TRUE(Upload(kemba, log, 2)) << Trail(kemba);
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.RecordNumber, s.StateID, s.PriorityID, s.AlarmNumber FROM EventLog e JOIN "
                                  "SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1")
                       .arg(kemba.RpsId)),
              QStringList({"1|1|2|6"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.RecordNumber, r.RealtimeItem, r.NewValue, r.OldValue FROM EventLog e JOIN "
                                  "RealtimeChange r ON r.EventID = e.EventID WHERE e.RpsID = %1")
                       .arg(kemba.RpsId)),
              QStringList({"2|Door relay|Active Manual|Unknown"}));
}

TEST_F(RyndoLogsEndToEnd, AHestaDataLogStoresItsRecordsAndALocalRowFollowsEveryPollWhileOn)
{
    auto& hesta = dynamic_cast<THesta&>(Start(Hesta, 68, "HS-0068"));
    THestaDatalog& log = *hesta.Datalog;
    SetRyndoDataRecord(*Device, *Spec, 1, kLogStart, 0xFFFF, 52.5f);
    SetRyndoDataRecord(*Device, *Spec, 2, kLogStart + 600, 231, 53.5f);
    SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Data-Log-Earliest-Index"),
                       QStringLiteral("rLogIndices-Data-Log-Latest-Index"), 1, 2);
    ASSERT_TRUE(Register(hesta, log)) << Trail(hesta);
    ASSERT_TRUE(Upload(hesta, log, 2)) << Trail(hesta);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RecordNumber, DataSourceID, ACVoltage, BusVoltage, AuxTemp FROM DataLog WHERE "
                                  "RpsID = %1 ORDER BY RecordNumber")
                       .arg(hesta.RpsId)),
              QStringList({"1|2|nan|52.5|52.5", "2|2|231|53.5|53.5"}));

    const auto localRows = [&] { return Numbers("DataLog", hesta.RpsId, QStringLiteral("DataSourceID = 1")).size(); };
    ASSERT_EQ(localRows(), 0);
    log.FLocalLogging = true;
    for (int poll = 1; poll <= 2; ++poll) {
        ASSERT_TRUE(PollData(hesta, "rDynamics-Bus-Voltage")) << Trail(hesta);
        EXPECT_EQ(localRows(), poll);
    }
    log.FLocalLogging = false;
    ASSERT_TRUE(PollData(hesta, "rDynamics-Bus-Voltage")) << Trail(hesta);
    EXPECT_EQ(localRows(), 2);
}

}  // namespace
}  // namespace ovd::test
