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
#include "devices/framework/FalseLogNumbers.h"
#include "db/facade/FullDiskDatabase.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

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
    // One data poll that read the log's numbers, and every upload it started.
    bool PollOnce(TMiniRps& rps, const TRyndoLogUpload& log)
    {
        const QString asked = QStringLiteral("Read %1").arg(log.FLatestIndex->GetSpec()->DataId);
        Device->Log.clear();
        rps.PollDataNow();
        return WaitForIdle(rps, [&] { return Device->Log.contains(asked) && !log.IsUploading(); });
    }
    // Data polls, and every upload they started, until the log stored that record: the device's
    // numbers are believed once the next read bears them out.
    bool Upload(TMiniRps& rps, const TRyndoLogUpload& log, std::int64_t last)
    {
        constexpr int kPolls = 3;
        bool done = false;
        for (int poll = 0; poll < kPolls && !done; ++poll)
            done = PollOnce(rps, log) && log.FLastRecord == last;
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
    };
    for (const TCase& c : {TCase{Hesta, 68, "HS-0068"}, TCase{Kemba, 56, "KB-0056"}}) {
        TMiniRps& rps = Start(c.Model, c.Version, c.Serial);
        TRyndoLogUpload& log = RyndoLogOf(rps, c.Model);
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
        // The records read leave no names behind in the interface.
        EXPECT_EQ(rps.MibSpec->GetColumnSpec(QStringLiteral("rEventLogEntry-Event-Log-Time")).SharedCellNameCount(), 0U)
            << c.Serial;

        // The device's log cleared and refilled (or the unit replaced): what it holds is read; the
        // rows of before stay, their numbers gone.
        HoldEvents(1, 5, 1);
        ASSERT_TRUE(Upload(rps, log, 5)) << Trail(rps);
        EXPECT_EQ(Numbers("EventLog", rps.RpsId), QStringList(56, QStringLiteral("-3")) + Range(1, 5)) << c.Serial;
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
            TRyndoLogUpload& log = RyndoLogOf(rps, c.Model);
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

// A log of each uploading model: where its numbers are and how its records are held.
struct TUploadedLog {
    TMonitorType Model;
    int Version;
    const char* Serial;
    const char* Earliest;
    const char* Latest;
    bool Data = false;
};
const TUploadedLog kUploadedLogs[] = {
    {Kemba, 56, "KB-0056", "rLogIndices-Event-Log-Earliest-Index", "rLogIndices-Event-Log-Latest-Index"},
    {Hesta, 68, "HS-0068", "rLogIndices-Event-Log-Earliest-Index", "rLogIndices-Event-Log-Latest-Index"},
    {Jarol, 14, "JR-0014", "rEventLogInformation-Earliest-Event-Log-Number", "rEventLogInformation-Latest-Event-Log-Number"},
    {Gelvo, 20, "GV-0020", "rlog-Earliest-Event-Log-Number", "rlog-Latest-Event-Log-Number"},
    {Kemba, 56, "KB-0056", "rLogIndices-Data-Log-Earliest-Index", "rLogIndices-Data-Log-Latest-Index", true},
};

// The logs above and the Hesta's data log, for the cases that go through every log.
std::vector<TUploadedLog> UploadedLogsWithTheHestasData()
{
    std::vector<TUploadedLog> logs(std::begin(kUploadedLogs), std::end(kUploadedLogs));
    logs.push_back({Hesta, 68, "HS-0068", "rLogIndices-Data-Log-Earliest-Index", "rLogIndices-Data-Log-Latest-Index", true});
    return logs;
}

class RyndoFalseLogNumbers : public RyndoLogsEndToEnd {
protected:
    static TRyndoLogUpload& LogOf(TMiniRps& rps, const TUploadedLog& l) { return RyndoLogOf(rps, l.Model, l.Data); }
    // The device holds records 1 to last.
    void Hold(const TUploadedLog& l, quint32 last)
    {
        for (quint32 n = FHeld + 1; n <= last; ++n) {
            if (l.Data)
                SetRyndoDataRecord(*Device, *Spec, n, kLogStart + 600 * n, 230, 50.0f + static_cast<float>(n));
            else if (l.Model == Gelvo)
                SetGelvoEventRecord(*Device, *Spec, n, 10 * n, 126, 0);
            else if (l.Model == Jarol)
                SetJarolEventRecord(*Device, *Spec, n, 60 * n, 4, 0);
            else
                SetRyndoEventRecord(*Device, *Spec, n, kLogStart + 60 * n, 4, 0);
        }
        FHeld = std::max(FHeld, last);
        SetRyndoLogNumbers(*Device, *Spec, QLatin1String(l.Earliest), QLatin1String(l.Latest), 1, last);
    }
    TMiniRps& StartLog(const TUploadedLog& l)
    {
        FHeld = 0;
        TMiniRps& rps = Start(l.Model, l.Version, l.Serial);
        Device->OnReply = [this](QByteArray& reply) {
            if (!Device->Log.isEmpty() && Rewrite)
                Rewrite(Device->Log.last(), reply);
        };
        return rps;
    }
    // The record numbers stored, in order, one line for each row.
    QStringList Stored(const TUploadedLog& l, int rpsId) { return Numbers(l.Data ? "DataLog" : "EventLog", rpsId); }
    // The device's log holds records 1 to last, the ones from first on written anew and shift
    // seconds later than with shift 0 (earlier for a shift below 0). The models whose records count
    // seconds since the unit started count them from a year in, so that one may be a year earlier.
    void Rewritten(const TUploadedLog& l, quint32 first, quint32 last, qint64 shift)
    {
        constexpr qint64 kYear = 365 * 86400;
        const auto at = [shift](qint64 time) { return static_cast<quint32>(time + shift); };
        for (quint32 n = first; n <= last; ++n) {
            if (l.Data)
                SetRyndoDataRecord(*Device, *Spec, n, at(kLogStart + 600 * n), 230, 50.0f + static_cast<float>(n));
            else if (l.Model == Gelvo)
                SetGelvoEventRecord(*Device, *Spec, n, at(kYear + 10 * n), 126, 0);
            else if (l.Model == Jarol)
                SetJarolEventRecord(*Device, *Spec, n, at(kYear + 60 * n), 4, 0);
            else
                SetRyndoEventRecord(*Device, *Spec, n, at(kLogStart + 60 * n), 4, 0);
        }
        FHeld = std::max(FHeld, last);
        SetRyndoLogNumbers(*Device, *Spec, QLatin1String(l.Earliest), QLatin1String(l.Latest), 1, last);
    }
    // A reply's value replaced, its status kept.
    static void Replace(QByteArray& reply, quint32 value)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        reply = reply.left(1) + bytes;
    }

    // Sees each reply with the request it answers.
    std::function<void(const QString& asked, QByteArray& reply)> Rewrite;

private:
    quint32 FHeld = 0;
};

TEST_F(RyndoFalseLogNumbers, OneFalseNumberNeitherStoresNorSkipsNorRepeatsARecord)
{
    for (const TUploadedLog& l : kUploadedLogs) {
        for (const TFalseLatest& f : FalseLatestNumbers()) {
            const std::string label = std::string(l.Serial) + (l.Data ? " data " : " events ") + f.Name;
            Rewrite = nullptr;
            TMiniRps& rps = StartLog(l);
            TRyndoLogUpload& log = LogOf(rps, l);
            Hold(l, 30);
            ASSERT_TRUE(Register(rps, log)) << label << Trail(rps);
            ASSERT_TRUE(Upload(rps, log, 30)) << label << Trail(rps);

            // The device made ten records; one reply of its latest number says otherwise.
            Hold(l, 40);
            const QString latest = Read(l.Latest);
            bool rewritten = false;
            const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
            Rewrite = [&](const QString& asked, QByteArray& reply) {
                if (asked == latest && !std::exchange(rewritten, true))
                    Replace(reply, f.Latest(40));
            };
            ASSERT_TRUE(PollOnce(rps, log)) << label << Trail(rps);
            ASSERT_TRUE(rewritten) << label;
            Hold(l, 60);
            ASSERT_TRUE(Upload(rps, log, 60)) << label << " " << Trail(rps);
            ASSERT_TRUE(PollOnce(rps, log)) << label << Trail(rps);
            EXPECT_EQ(log.FLastRecord, 60) << label;
            EXPECT_EQ(Stored(l, rps.RpsId), Range(1, 60)) << label;
            rps.DisableComms();
        }
    }
}

TEST_F(RyndoFalseLogNumbers, RandomFalseNumbersForAWhileThenASoundLineStoreEveryRecordOnce)
{
    constexpr int kPolls = 60;
    constexpr double kSharePercent = 3.0;
    for (const TUploadedLog& l : kUploadedLogs) {
        const std::string label = std::string(l.Serial) + (l.Data ? " data" : " events");
        Rewrite = nullptr;
        TMiniRps& rps = StartLog(l);
        TRyndoLogUpload& log = LogOf(rps, l);
        Hold(l, 10);
        ASSERT_TRUE(Register(rps, log)) << label << Trail(rps);

        // Replies of both numbers rewritten now and then: a value of any size, one far ahead, one
        // behind, or a byte changed.
        QRandomGenerator random(176);
        const QStringList numbers{Read(l.Earliest), Read(l.Latest)};
        int rewritten = 0;
        quint32 held = 10;
        const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
        Rewrite = [&](const QString& asked, QByteArray& reply) {
            if (!numbers.contains(asked) || reply.size() != 5 || random.bounded(100.0) >= kSharePercent)
                return;
            ++rewritten;
            switch (random.bounded(4)) {
            case 0:
                Replace(reply, random.generate());
                break;
            case 1:
                Replace(reply, held + random.bounded(1u, 70000u));
                break;
            case 2:
                Replace(reply, random.bounded(held));
                break;
            default:
                reply[1 + random.bounded(4)] ^= static_cast<char>(1 + random.bounded(255));
                break;
            }
        };
        for (int poll = 0; poll < kPolls; ++poll) {
            if (poll % 3 == 0)
                Hold(l, ++held);
            ASSERT_TRUE(PollOnce(rps, log)) << label << " poll " << poll << Trail(rps);
        }
        EXPECT_GT(rewritten, 0) << label;

        Rewrite = nullptr;
        ASSERT_TRUE(Upload(rps, log, held)) << label << " " << Trail(rps);
        EXPECT_EQ(Stored(l, rps.RpsId), Range(1, static_cast<int>(held))) << label;
        rps.DisableComms();
    }
}

// A log that went back (cleared, or another unit in the device's place) holds new records under
// numbers already stored, a little later than the old ones or from a clock a year behind: each is
// stored once, and the old log's rows stay, no longer numbered as the new log's records.
TEST_F(RyndoFalseLogNumbers, ALogThatWentBackStoresEveryNewRecordOnceAndKeepsTheOldRows)
{
    constexpr qint64 kYear = 365 * 86400;
    struct TShift {
        const char* Name;
        qint64 Seconds;
    };
    const std::vector<TUploadedLog> logs = UploadedLogsWithTheHestasData();
    for (const TUploadedLog& l : logs) {
        for (const TShift shift : {TShift{"30 s later", 30}, TShift{"a year behind", -kYear}}) {
            const std::string label = std::string(l.Serial) + (l.Data ? " data " : " events ") + shift.Name;
            Rewrite = nullptr;
            TMiniRps& rps = StartLog(l);
            TRyndoLogUpload& log = LogOf(rps, l);
            Rewritten(l, 1, 130, 0);
            ASSERT_TRUE(Register(rps, log)) << label << Trail(rps);
            ASSERT_TRUE(Upload(rps, log, 130)) << label << Trail(rps);
            ASSERT_EQ(Stored(l, rps.RpsId), Range(1, 130)) << label;

            Rewritten(l, 1, 20, shift.Seconds);
            ASSERT_TRUE(Upload(rps, log, 20)) << label << " " << Trail(rps);
            Rewritten(l, 21, 40, shift.Seconds);
            ASSERT_TRUE(Upload(rps, log, 40)) << label << " " << Trail(rps);
            EXPECT_EQ(Stored(l, rps.RpsId), QStringList(130, QStringLiteral("-3")) + Range(1, 40)) << label;
            rps.DisableComms();
        }
    }
}

// A log that restarted and grew past the stored mark before a poll saw it holds new records under
// the numbers stored and beyond: the mark's record, read again with another time, tells it, and
// the new log is read from its start, the old rows kept without their numbers.
TEST_F(RyndoFalseLogNumbers, ALogThatRestartedAndGrewPastTheMarkIsReadFromItsStart)
{
    constexpr qint64 kYear = 365 * 86400;
    const std::vector<TUploadedLog> logs = UploadedLogsWithTheHestasData();
    for (const TUploadedLog& l : logs) {
        for (const qint64 shift : {qint64{30}, -kYear}) {
            const std::string label = std::string(l.Serial) + (l.Data ? " data " : " events ") + std::to_string(shift);
            Rewrite = nullptr;
            TMiniRps& rps = StartLog(l);
            TRyndoLogUpload& log = LogOf(rps, l);
            Rewritten(l, 1, 60, 0);
            ASSERT_TRUE(Register(rps, log)) << label << Trail(rps);
            ASSERT_TRUE(Upload(rps, log, 60)) << label << Trail(rps);
            ASSERT_EQ(Stored(l, rps.RpsId), Range(1, 60)) << label;

            Rewritten(l, 1, 100, shift);
            ASSERT_TRUE(Upload(rps, log, 100)) << label << " " << Trail(rps);
            EXPECT_EQ(Stored(l, rps.RpsId), QStringList(60, QStringLiteral("-3")) + Range(1, 100)) << label;
            rps.DisableComms();
        }
    }
}

// The disk fills under the database while the device gains records, and once it is freed the writer
// is slower than the upload while it writes what waited: no record the device still holds is given
// up, and each is stored once when the writer has room again.
TEST_F(RyndoFalseLogNumbers, AFullDiskGivesUpNoRecordTheDeviceHoldsAndEachIsStoredOnce)
{
    TFullDisk disk(64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_TRUE(MoveDatabaseOnto(disk, FPath, [this](const QString& path) { Configure(true, path); }))
        << GetDBAccess().GetErrorText().toStdString();
    const std::vector<TUploadedLog> logs = UploadedLogsWithTheHestasData();
    for (const TUploadedLog& l : logs) {
        const std::string label = std::string(l.Serial) + (l.Data ? " data" : " events");
        Rewrite = nullptr;
        TMiniRps& rps = StartLog(l);
        TRyndoLogUpload& log = LogOf(rps, l);
        Hold(l, 30);
        ASSERT_TRUE(Register(rps, log)) << label << Trail(rps);
        ASSERT_TRUE(Upload(rps, log, 30)) << label << Trail(rps);

        TDBQueuer& db = GetDBQueuer();
        db.MaxWaitingLogItems = 20;
        const auto restoreRoom = qScopeGuard([&db] { db.MaxWaitingLogItems = kMaxWaitingLogItems; });
        ASSERT_TRUE(disk.Fill());
        LogFillerAlarms(2000);
        ASSERT_TRUE(WaitFor([&] { return db.KeepingLogItems(); })) << label;
        EXPECT_FALSE(db.WaitingLogItemsText().isEmpty()) << label;
        Hold(l, 60);
        ASSERT_TRUE(PollOnce(rps, log)) << label << Trail(rps);

        // Once the disk is freed the writer, held behind a full queue, is slower than the upload.
        TWriterHeldBehindAFullQueue writer;
        disk.Free();
        ASSERT_TRUE(ReconnectTimer);
        ReconnectTimer->Fire();
        ASSERT_TRUE(db.IsDatabaseReady()) << label << GetDBAccess().GetErrorText().toStdString();
        ASSERT_TRUE(WaitFor([&] { return writer.Held(); })) << label;
        Hold(l, 90);
        for (int poll = 0; poll < 3; ++poll)
            ASSERT_TRUE(PollOnce(rps, log)) << label << " poll " << poll << Trail(rps);

        writer.Release();
        WaitForWriter();
        ASSERT_TRUE(WaitFor([&] { return !db.KeepingLogItems(); })) << label;
        ASSERT_TRUE(Upload(rps, log, 90)) << label << " " << Trail(rps);
        EXPECT_EQ(Stored(l, rps.RpsId), Range(1, 90)) << label;
        rps.DisableComms();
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
