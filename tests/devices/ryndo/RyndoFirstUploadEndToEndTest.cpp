// A Hesta's and a Kemba's event logs with data polls left to their timer, as in a plant: the
// records a device holds are stored within seconds of its registration, and those it makes after
// by the first timed data poll, not a data interval later.

#include "RyndoEndToEndWorld.h"

#include "devices/ryndo/common/RyndoLogElement.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "simulator/RyndoLogs.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

using RyndoFirstUploadEndToEnd = RyndoEndToEnd;

TEST_F(RyndoFirstUploadEndToEnd, AnEventLogIsStoredBeforeTheFirstTimedDataPollAndRecordsMadeAfterAtIt)
{
    constexpr int kDataSeconds = 90;
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Serial;
    };
    for (const TCase& c : {TCase{Hesta, 68, "HS-0068"}, TCase{Kemba, 56, "KB-0056"}}) {
        TMiniRps& rps = Start(c.Model, c.Version, c.Serial);
        TRyndoLogUpload& log = RyndoLogOf(rps, c.Model);
        for (int n = 100; n <= 124; ++n)
            SetRyndoEventRecord(*Device, *Spec, n, 1772323200 + 60 * n, 4, 0);
        SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Event-Log-Earliest-Index"),
                           QStringLiteral("rLogIndices-Event-Log-Latest-Index"), 100, 124);
        rps.PollingRates.SetProperties(
            {.UseDefaults = false, .DataPollingEnabled = true, .DataInterval = kDataSeconds, .AlarmInterval = 3600});
        // Switched on as the RPS list file keeps it, before polling starts.
        log.SetUploadEnabled(true);
        rps.EnableComms();
        // No poll timer fires while this waits.
        EXPECT_TRUE(WaitForIdle(rps, [&] { return rps.Registered && log.FLastRecord == 124 && !log.IsUploading(); }))
            << c.Serial << " " << log.FLastRecord << " " << Trail(rps);
        WaitForWriter();
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), MIN(RecordNumber), MAX(RecordNumber) FROM EventLog WHERE RpsID = %1 "
                                      "AND RecordNumber >= 0")
                           .arg(rps.RpsId)),
                  QStringList{"25|100|124"})
            << c.Serial;

        // Records made after registration: the first timed data poll reads the numbers that moved
        // again at once and stores them, not the poll after it.
        for (int n = 125; n <= 131; ++n)
            SetRyndoEventRecord(*Device, *Spec, n, 1772323200 + 60 * n, 4, 0);
        SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Event-Log-Earliest-Index"),
                           QStringLiteral("rLogIndices-Event-Log-Latest-Index"), 100, 131);
        const int due = Timers.RunningWithin((kDataSeconds - 30) * 1000, kDataSeconds * 1000);
        ASSERT_NE(due, 0) << ::testing::PrintToString(Timers.Running());
        ASSERT_TRUE(Timers.Fire(due));
        ASSERT_TRUE(WaitForIdle(rps, [&] { return log.FLastRecord == 131 && !log.IsUploading(); }))
            << c.Serial << " " << log.FLastRecord << " " << Trail(rps);
        WaitForWriter();
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), MIN(RecordNumber), MAX(RecordNumber) FROM EventLog WHERE RpsID = %1 "
                                      "AND RecordNumber >= 0")
                           .arg(rps.RpsId)),
                  QStringList{"32|100|131"})
            << c.Serial;
        rps.DisableComms();
    }
}

}  // namespace
}  // namespace ovd::test
